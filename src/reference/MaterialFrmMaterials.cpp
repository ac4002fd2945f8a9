// The materials tab: the list, the record panel, new, copied and deleted
// materials, and the name editor's list.

#include "kit/ui/Application.h"
#include "reference/MaterialFrm.h"

#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/DataChanges.h"
#include "framework/ZundDBGrid.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The background of the record panels.
const QColor RecordPanelColour(240, 251, 255);

} // namespace

// Prepares the given scroll area and returns the widget the labels and editors are placed on. That
// widget is created without a parent because setWidget hands it to the scroll area, which then
// deletes it. Being resizable, the content follows the viewport's width but not below 300 pixels;
// with the horizontal bar off, anything beyond a narrower view is cut off.
QWidget* TMaterialForm::NewRecordPanel(QScrollArea* box, const QString& name)
{
    box->setObjectName(name);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(name + QStringLiteral("Content"));
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, RecordPanelColour);
    content->setPalette(pal);
    // The height follows the rows (StackRows).
    content->setMinimumWidth(300);
    box->setWidget(content);
    box->viewport()->installEventFilter(this);
    return content;
}

// Sets only the vertical positions and the heights; x and width stay as they were. Nothing is
// accumulated between calls, so it can run again after a font or text change.
void TMaterialForm::StackRows(QScrollArea* box, const QList<PanelRow>& rows)
{
    // A label sits just above its editor; the rows keep a little air between
    // them. Editors are as high as their font needs, never lower than designed.
    constexpr int top = 8, labelGap = 2, rowGap = 10;
    // With labels 16 high and editors 24, the first label sits at 8 and its editor at 8 + 16 + 2 =
    // 26. The next row then starts at 8 + 16 + 2 + 24 + 10 = 60.
    int y = top;
    for (const PanelRow& row : rows) {
        int labelHeight = 0, editorHeight = 0;
        for (const PanelCell& c : row) {
            labelHeight = qMax(labelHeight, c.label->sizeHint().height());
            // A cell designed taller than EditorHeight counts as two lines of text. At a line
            // spacing of 18 it needs 2 * 18 + 10 = 46, so a designed height of 41 grows to 46.
            const int lines = c.designHeight > EditorHeight ? 2 : 1;
            const int needed =
                lines == 1 ? c.editor->sizeHint().height() : 2 * c.editor->fontMetrics().lineSpacing() + 10;
            editorHeight = qMax(editorHeight, qMax(c.designHeight, needed));
        }
        // A second pass is needed because the row's largest label and editor heights are known
        // only after all its cells were measured. Cells side by side, such as the two lives, thus
        // share one baseline and one height.
        for (const PanelCell& c : row) {
            c.label->adjustSize();
            c.label->move(c.label->x(), y);
            c.editor->setGeometry(c.editor->x(), y + labelHeight + labelGap, c.editor->width(), editorHeight);
        }
        y += labelHeight + labelGap + editorHeight + rowGap;
    }
    // The minimum height makes the scroll area show its vertical bar once the view is lower than
    // the rows. It includes the gap after the last row, which leaves some air at the bottom.
    box->widget()->setMinimumHeight(y);
}

// Both record panels and all their editors must exist before this is called. Cells in the same
// inner list stand side by side, and the order of the lists is the order down the panel. The list
// panels are fitted last, when the record panels have their new minimum heights.
void TMaterialForm::LayOutRecordPanels()
{
    StackRows(ScrollBox9,
              {{{labName, editName, EditorHeight}},
               {{labMark, editMark, EditorHeight}},
               {{labConstruct, editConstruct, EditorHeight}},
               {{labMaker, editMaker, EditorHeight}},
               {{labSrokGod, editSrokGod, EditorHeight}, {labSrokSlu, editSrokSlu, EditorHeight}},
               {{labComments, editComments, 41}}});
    StackRows(ScrollBoxPersonForm,
              {{{labPersonFIO, editPersonFIO, EditorHeight}},
               {{labPersonAddress, editPersonAddress, EditorHeight}},
               {{labPersonPhone, editPersonPhone, EditorHeight}},
               {{labPersonStatus, editPersonStatus, EditorHeight}},
               {{labPersonComments, editPersonComments, 41}}});
    FitListPanel(m_materialList);
    FitListPanel(m_personList);
}

// The label is a child of the panel and is deleted with it. For labels passed to StackRows only
// the left position lasts; the top is set anew there.
QLabel* TMaterialForm::NewLabel(QWidget* panel, const QString& name, const QString& designText, int left,
                                int top)
{
    auto* l = new QLabel(designText, panel);
    l->setObjectName(name);
    l->move(left, top);
    return l;
}

// A height of zero or less means the standard EditorHeight. StackRows later replaces the top and
// the height, while left and width remain.
void TMaterialForm::PlaceEditor(QWidget* editor, const QString& name, int left, int top, int width,
                                int height)
{
    editor->setObjectName(name);
    editor->setGeometry(left, top, width, height > 0 ? height : EditorHeight);
}

// Two datasets work together on this tab: the read-only list shows dsMaterialView through
// srcMaterialView, while the editors write to dsMaterials through srcMaterials, which normally
// follows the list's current row. What is saved in the record therefore appears in the list only
// after dsMaterialView is refreshed.
void TMaterialForm::CreateMaterialsTab()
{
    // The base grid shows all materials in the table view; hidden at design.
    GridPanel->setVisible(false);
    const char* baseColumns[] = {"Name_MatName",   "Name_Material", "Mark_Material",
                                 "Name_Construct", "Name_Maker",    "SrokGod",
                                 "SrokSlu",        "Comments",      "ID_Material"};
    // Designed widths; the stored layout replaces them.
    const QHash<QString, int> widths {{"Name_MatName", 165},   {"Name_Material", 200}, {"Mark_Material", 120},
                                      {"Name_Construct", 150}, {"Name_Maker", 130},    {"SrokGod", 110},
                                      {"SrokSlu", 110},        {"Comments", 200},      {"ID_Material", 60}};
    // The name serves as both field and key into the widths; a column added without a designed
    // width gets 100.
    for (const char* c : baseColumns)
        gridPasport->addColumn(QLatin1String(c), QString(), widths.value(QLatin1String(c), 100));

    // ScrollBox1 holds the list over the record panel.
    ScrollBox1->setWidgetResizable(true);
    QWidget* holder = ScrollBox1->widget();
    // The scroll box may already have a content widget and a layout. They are reused, as setWidget
    // would delete the old content and a widget takes only one layout.
    if (!holder) {
        holder = new QWidget;
        ScrollBox1->setWidget(holder);
    }
    auto* lay = qobject_cast<QVBoxLayout*>(holder->layout());
    if (!lay) {
        lay = new QVBoxLayout(holder);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    lay->setSpacing(0);

    // The list keeps its height (stored with the layout); the record panel
    // takes the rest, and the bar between them moves the border.
    PanelRasMatView = new QWidget(holder);
    PanelRasMatView->setObjectName(QStringLiteral("PanelRasMatView"));
    PanelRasMatView->setFixedHeight(220);
    auto* listLay = new QVBoxLayout(PanelRasMatView);
    listLay->setContentsMargins(0, 0, 0, 0);
    gridMaterialView = new TZundDBGrid(PanelRasMatView);
    gridMaterialView->setObjectName(QStringLiteral("gridMaterialView"));
    gridMaterialView->setDataSource(srcMaterialView);
    gridMaterialView->setReadOnly(true);
    gridMaterialView->setIndicatorVisible(true);
    gridMaterialView->setFilterRowVisible(true);
    // ID_Material has no column here. Copying, deleting and locating read the key from the dataset
    // field, so they don't depend on which columns the list shows.
    const char* listColumns[] = {"Name_Material", "Mark_Material", "Name_MatName", "Name_Construct",
                                 "Name_Maker",    "SrokGod",       "SrokSlu",      "Comments"};
    for (const char* c : listColumns)
        gridMaterialView->addColumn(QLatin1String(c), QString(), widths.value(QLatin1String(c), 100));
    listLay->addWidget(gridMaterialView);
    lay->addWidget(PanelRasMatView);
    Splitter2 = NewPanelSplitter(holder, QStringLiteral("Splitter2"));
    lay->addWidget(Splitter2);

    ScrollBox9 = new QScrollArea(holder);
    QWidget* panel = NewRecordPanel(ScrollBox9, QStringLiteral("ScrollBox9"));
    lay->addWidget(ScrollBox9, 1);
    // Gathered only now because the list panel, splitter, record panel and grid must all exist.
    // LayOutRecordPanels hands this record to FitListPanel; its 220 repeats the fixed height given
    // to PanelRasMatView above.
    m_materialList = {PanelRasMatView, holder, Splitter2, ScrollBox9, gridMaterialView, 220};

    // The tops here and in the PlaceEditor calls below are design positions that StackRows
    // overwrites. The left values count: 24 and 224 put the two lives next to each other.
    labName = NewLabel(panel, QStringLiteral("labName"), QStringLiteral("Наименование"), 24, 8);
    labMark = NewLabel(panel, QStringLiteral("labMark"), QStringLiteral("Марка"), 24, 72);
    labConstruct = NewLabel(panel, QStringLiteral("labConstruct"), QStringLiteral("Условия"), 24, 136);
    labMaker = NewLabel(panel, QStringLiteral("labMaker"), QStringLiteral("Изготовитель"), 24, 200);
    labSrokGod = NewLabel(panel, QStringLiteral("labSrokGod"), QStringLiteral("Срок годности"), 24, 262);
    labSrokSlu = NewLabel(panel, QStringLiteral("labSrokSlu"), QStringLiteral("Срок службы"), 224, 262);
    labComments = NewLabel(panel, QStringLiteral("labComments"), QStringLiteral("Заметки"), 24, 326);

    // Bound to the text field Name_Material, not to the key IMatName. The catalogue only supplies
    // the entries of its list, which editNameEnter loads.
    editName = new kit::DbComboBox(srcMaterials, QStringLiteral("Name_Material"), panel);
    PlaceEditor(editName, QStringLiteral("editName"), 24, 32, 529);
    editMark = new kit::DbEdit(srcMaterials, QStringLiteral("Mark_Material"), panel);
    PlaceEditor(editMark, QStringLiteral("editMark"), 24, 96, 529);
    // The record stores the key in IConstruct, while the combo shows Name_Construct of the row
    // whose ID_Construct equals it. The maker below works the same way with IMaker and ID_Maker.
    editConstruct = new kit::DbLookupCombo(srcMaterials, QStringLiteral("IConstruct"), panel);
    editConstruct->setLookup(srcConstruct, QStringLiteral("ID_Construct"), QStringLiteral("Name_Construct"));
    PlaceEditor(editConstruct, QStringLiteral("editConstruct"), 24, 160, 529);
    editMaker = new kit::DbLookupCombo(srcMaterials, QStringLiteral("IMaker"), panel);
    editMaker->setLookup(srcMaker, QStringLiteral("ID_Maker"), QStringLiteral("Name_Maker"));
    // The catalogues keep their own rows: they are tabs of their own too.
    editConstruct->setSyncListPosition(false);
    editMaker->setSyncListPosition(false);
    PlaceEditor(editMaker, QStringLiteral("editMaker"), 24, 222, 529);
    editSrokGod = new kit::DbEdit(srcMaterials, QStringLiteral("SrokGod"), panel);
    PlaceEditor(editSrokGod, QStringLiteral("editSrokGod"), 24, 286, 169);
    editSrokSlu = new kit::DbEdit(srcMaterials, QStringLiteral("SrokSlu"), panel);
    PlaceEditor(editSrokSlu, QStringLiteral("editSrokSlu"), 224, 286, 169);
    editComments = new kit::DbMemo(srcMaterials, QStringLiteral("Comments"), panel);
    PlaceEditor(editComments, QStringLiteral("editComments"), 24, 350, 529, 41);

    // Tab order: mark, conditions, maker, the two lives, name, notes.
    QWidget::setTabOrder(editMark, editConstruct);
    QWidget::setTabOrder(editConstruct, editMaker);
    QWidget::setTabOrder(editMaker, editSrokGod);
    QWidget::setTabOrder(editSrokGod, editSrokSlu);
    QWidget::setTabOrder(editSrokSlu, editName);
    QWidget::setTabOrder(editName, editComments);

    // Loading on entry rather than once here means that names added on the material names tab are
    // offered the next time the editor gets the focus.
    editName->onEnter = [this] { editNameEnter(); };
    editName->addEditButton();
    editName->onEditButtonClick = [this](int) { editNameEditButtons0Click(); };
    editConstruct->addEditButton();
    editConstruct->onEditButtonClick = [this](int) { editConstructEditButtons0Click(); };
    editMaker->addEditButton();
    editMaker->onEditButtonClick = [this](int) { editMakerEditButtons0Click(); };

    // NewMaterial passes a failed save on as an exception. The guard stands between it and Qt,
    // whose signal delivery must not be left by an exception.
    connect(Insert2, &QAction::triggered, this, [this] { kit::runGuarded([this] { Insert2Execute(); }); });
    connect(Same, &QAction::triggered, this, [this] { kit::runGuarded([this] { SameExecute(); }); });
}

// --- new and copied materials ------------------------------------------------------------

void TMaterialForm::Insert2Execute()
{
    // Without a source the record keeps what the insert itself gives it.
    NewMaterial(nullptr);
}

// Copies the current material by reading its full row from Materials. The list shows names,
// whereas the copy needs the keys behind them, such as IConstruct and IMaker. The query must stay
// open until NewMaterial returns, since its fields are read there. Having a Qt parent as well is
// no double ownership: a deleted child leaves its parent's list.
void TMaterialForm::SameExecute()
{
    // Owned by the window, without a rights handler; freed in every case.
    std::unique_ptr<TZundADOQuery> q(new TZundADOQuery(this));
    q->setObjectName(QStringLiteral("SameQuery"));
    // The query runs on the connection of the list it takes the key from.
    q->setConnection(dsMaterialView->connection());
    QString id;
    if (dsMaterialView->isActive() && !dsMaterialView->isEmpty())
        id = dsMaterialView->fieldByName(QStringLiteral("ID_Material"))->asString();
    // The key is the list's own integer, never typed text.
    q->setSql({QStringLiteral("select * from Materials where id_Material = ") + id + QLatin1Char(';')});
    q->open();
    NewMaterial(q.get());
}

// Inserts and saves a material at once, then moves the list to it; a null source makes a blank
// one, otherwise the fields are copied. The steps depend on each other: detach the record from the
// list, insert, fill, post, refresh the list, locate the new key, and finally attach again.
void TMaterialForm::NewMaterial(kit::DataSet* source)
{
    if (!dsMaterials->isActive())
        dsMaterials->open();
    // Not tied to the list's current row while it is made.
    dsMaterials->setMasterSource(nullptr);
    // A guard object, because the link must be restored on a normal return and on an exception
    // alike. On success its destructor runs after the final locate, so the reopened record is that
    // of the new material.
    struct Reattach {
        TMaterialForm* f;
        ~Reattach()
        {
            // Back on the list whatever happened, showing its current row.
            f->dsMaterials->setMasterSource(f->srcMaterialView);
            // An exception leaving a destructor while another one is unwinding would end the
            // program, so everything is caught and logged here.
            try {
                f->dsMaterials->checkBrowseMode();
                if (f->dsMaterials->isActive()) {
                    f->dsMaterials->close();
                    f->dsMaterials->open();
                }
            } catch (...) {
                // Runs while another error is on its way to the user.
                kit::logException(QStringLiteral("reopening the materials list"));
            }
        }
    } reattach {this};
    // The new material is shown on the whole list (a refused one changes nothing).
    if (HasRight(QStringLiteral("A")))
        ClearListFilter(gridMaterialView);

    // The insert comes before the copying, so the source's Name_Material replaces the placeholder
    // name set by dsMaterialsAfterInsert.
    dsMaterials->insert();
    if (source) {
        // Comments and ID_Material are left out: a copy starts without the notes, and it must get
        // a key of its own. A new field that copies should carry has to be added to this list.
        for (const char* name :
             {"IMatName", "Name_Material", "Mark_Material", "IConstruct", "IMaker", "SrokGod", "SrokSlu"}) {
            const QString f = QLatin1String(name);
            dsMaterials->fieldByName(f)->setValue(source->fieldByName(f)->value());
        }
    }
    try {
        dsMaterials->post();
    } catch (...) {
        // An unsaved copy must not stay behind in the record.
        dsMaterials->cancel();
        // Rethrowing keeps the original error for the caller's guard. On the way out the reattach
        // object puts the record back on the list's current row.
        throw;
    }
    // The key is read after the post and before the list is touched. It is the only sure way to
    // find the row again, since several materials may bear the same placeholder name.
    const QVariant id = dsMaterials->fieldByName(QStringLiteral("ID_Material"))->value();
    RefreshKeepPosition(dsMaterialView, false);
    if (dsMaterialView->isActive())
        dsMaterialView->locate(QStringLiteral("ID_Material"), id);
}

void TMaterialForm::dsMaterialsAfterInsert()
{
    // Gives a new record a name in the language in use, so a blank material can be posted before
    // the user has typed anything.
    dsMaterials->fieldByName(QStringLiteral("Name_Material"))
        ->setValue(TranslateKey(QStringLiteral("TNS_MATERIAL_NEW")));
}

void TMaterialForm::dsMaterialsAfterPost()
{
    // The list has its own dataset and would go on showing the old values. It is refreshed before
    // other windows are told of the change.
    RefreshKeepPosition(dsMaterialView, false);
    RefreshJobMaterials();
}

void TMaterialForm::dsMatNameAfterPost()
{
    // Name_MatName is also a column of the materials list, so a renamed catalogue entry has to be
    // read again there, although no material record was changed.
    RefreshKeepPosition(dsMaterialView, false);
    RefreshJobMaterials();
}

void TMaterialForm::RefreshJobMaterials()
{
    // The objects and jobs window picks materials from its own list.
    TDataChanges::instance()->MaterialsChanged();
}

// --- delete -------------------------------------------------------------------------------

void TMaterialForm::dsMaterialsBeforeDelete()
{
    // Runs while the record still exists, the last moment its key can be read. An empty text from
    // MaterialDependentsText lets the delete go on; any other text is shown to the user and the
    // delete is aborted, with DeletedMaterialNeighbour left as it was.
    const int id = int(dsMaterials->fieldByName(QStringLiteral("ID_Material"))->asInteger());
    const QString text = MaterialDependentsText(id);
    if (!text.isEmpty()) {
        ShowWarning(text + TranslateKey(QStringLiteral("TNS_MESSAGE_CANCEL")));
        kit::abort();
    }
    // The row above the deleted one is shown afterwards; the first row has none.
    DeletedMaterialNeighbour = id;
    if (dsMaterialView->isActive() && dsMaterialView->recNo() > 1) {
        kit::Field* key = dsMaterialView->fieldByName(QStringLiteral("ID_Material"));
        // recNo counts from 1 and valueAt from 0. For the fifth row, recNo is 5 and its own index
        // 4, so 5 - 2 = 3 is the row above. The key is fetched without moving the list, which
        // would make the record follow to another material in the middle of the delete.
        DeletedMaterialNeighbour = dsMaterialView->valueAt(dsMaterialView->recNo() - 2, key->index()).toInt();
    }
}

void TMaterialForm::dsMaterialsAfterDelete()
{
    // The refresh has to come first, as the list still holds the deleted row until then. If the
    // first row was deleted, DeletedMaterialNeighbour is the deleted key itself; locate finds
    // nothing and the position left by the refresh stands.
    RefreshKeepPosition(dsMaterialView, false);
    if (dsMaterialView->isActive())
        dsMaterialView->locate(QStringLiteral("ID_Material"), DeletedMaterialNeighbour);
    RefreshJobMaterials();
}

// --- editors -------------------------------------------------------------------------------

void TMaterialForm::editNameEnter()
{
    // Reads the names from the MatName table itself, so a filter set on the material names tab
    // does not shorten the list.
    editName->setItems(DistinctValues(QStringLiteral("MatName"), QStringLiteral("Name_MatName")));
}

void TMaterialForm::editNameEditButtons0Click()
{
    // The button opens the tab where the names are edited; nothing is carried back from there into
    // the material.
    FormPanel->setActivePage(TabSheetMatName);
}

void TMaterialForm::editConstructEditButtons0Click()
{
    // The combo and the grid on this tab share srcConstruct, so a condition added there needs no
    // separate reload for the drop-down. Since the combo does not sync the list position, the tab
    // opens on its own row, not on the material's condition.
    FormPanel->setActivePage(TabSheetConstruct);
}

void TMaterialForm::editMakerEditButtons0Click()
{
    // As with the conditions, srcMaker serves both the combo and the grid, and the tab keeps its
    // own current row.
    FormPanel->setActivePage(TabSheetMaker);
}
