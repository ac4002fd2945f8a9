// The actions of a table window: navigation, sorting, the filter row's value
// lists and date filter, find, export, print, the table/record toggle and the
// table properties dialog.
#include "framework/BaseFrm.h"
#include "framework/FormSupport.h"
#include "framework/GridExport.h"
#include "kit/ui/Application.h"

#include "framework/BaseGrid.h"
#include "framework/ChildPlacement.h"
#include "framework/FrameHost.h"
#include "framework/InputDateFrm.h"
#include "framework/TablePropFrm.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/ExportTable.h>
#include <kit/grid/FilterCondition.h>
#include <kit/grid/FindDialog.h>
#include <kit/grid/GridPrinter.h>
#include <kit/grid/PrintPreview.h>
#include <kit/grid/TableSource.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>
#include <kit/ui/WaitCursor.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QToolButton>

namespace {

QString tr_(const char* key)
{
    // The keys are plain Latin-1 literals such as "TNS_PREVIEW"; the text shown is looked up at
    // the time of the call.
    return TranslateKey(QLatin1String(key));
}

// A table source that keeps what it was made of alive for the preview.
struct PreviewHolder : QObject {
    // Members are destroyed in reverse order, so the printer, which points at the table, goes
    // before the table does. Keep this order of declaration.
    std::unique_ptr<kit::TableSource> table;
    std::unique_ptr<kit::GridPrinter> printer;
};

} // namespace

// Makes the actions first and only then hands them to the tool buttons, because make() is what
// fills the action pointers that the buttons need.
void TBaseForm::CreateActions()
{
    // Creates one action, stores it through the reference and adds it to both the window and
    // ActionListPasport. An action made without a run function gets no handler here and only emits
    // triggered. The run function is captured by value, since the local one is gone by the time
    // the action fires; runGuarded keeps an exception from a command out of Qt's signal delivery.
    auto make = [this](QAction*& a, const char* name, const char* caption, std::function<void()> run = {}) {
        a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        // The shortcut works while the focus is in this window or one of its children, so several
        // open windows can use the same keys without clashing.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (run)
            connect(a, &QAction::triggered, this, [run] { kit::runGuarded(run); });
        addAction(a);
        ActionListPasport << a;
    };
    // Turns a DataSet member function into a handler. The data set is looked up through srcMain at
    // each trigger, not at creation, so a data set attached later is followed; a missing or closed
    // one makes the step do nothing.
    auto nav = [this](void (kit::DataSet::*step)()) {
        return [this, step] {
            if (kit::DataSet* ds = srcMain->dataSet(); ds && ds->isActive())
                (ds->*step)();
        };
    };
    make(Swap, "Swap", "Table/Form", [this] { SwapExecute(); });
    make(ActionStatusBar, "ActionStatusBar", "ActionStatusBar");
    make(Twice, "Twice", "The same");
    make(Undo, "Undo", "Undo");
    make(Print, "Print", "Print", [this] { PrintExecute(); });
    make(Scroll, "Scroll", "Device form");
    make(Last, "Last", "Last", nav(&kit::DataSet::last));
    make(First, "First", "First", nav(&kit::DataSet::first));
    make(Prior, "Prior", "Prior", nav(&kit::DataSet::prior));
    make(Next, "Next", "Next", nav(&kit::DataSet::next));
    // Insert and Delete go through their own sources rather than srcMain, and both the source and
    // its data set are checked when the command runs.
    make(Insert, "Insert", "Insert", [this] {
        if (InsertSource && InsertSource->dataSet())
            InsertSource->dataSet()->insert();
    });
    make(Delete, "Delete", "Delete", [this] {
        if (DeleteSource && DeleteSource->dataSet())
            DeleteSource->dataSet()->deleteRecord();
    });
    make(Insert2, "Insert2", "Insert");
    make(Move, "Move", "Move date");
    make(SortAsc, "SortAsc", "Sort Ascending", [this] { SortAscExecute(); });
    make(SortDesc, "SortDesc", "Sort Descending", [this] { SortDescExecute(); });
    make(GroupCol, "GroupCol", "Group By This Column", [this] { GroupColExecute(); });
    make(UngroupCol, "UngroupCol", "Ungroup By This Column", [this] { UngroupColExecute(); });
    make(SortNone, "SortNone", "None Sort", [this] { SortNoneExecute(); });
    make(Preview, "Preview", "Preview");
    // Only line and text editors can cut. With another control focused, or none, both casts give
    // null and the command does nothing.
    make(EditCut1, "EditCut1", "Cu&t", [this] {
        QWidget* f = ActiveControl();
        if (auto* e = qobject_cast<QLineEdit*>(f))
            e->cut();
        else if (auto* t = qobject_cast<QTextEdit*>(f))
            t->cut();
    });
    EditCut1->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    make(Same, "Same", "Same");
    make(Find, "Find", "Find", [this] { FindExecute(); });
    make(OpenPropForm, "OpenPropForm", "Table properties", [this] { OpenPropFormExecute(); });
    // Ctrl+P opens the table properties here; Print gets no shortcut in this function.
    OpenPropForm->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    make(Save, "Save", "Save As", [this] { SaveExecute(); });
    make(SelectAll, "SelectAll", "Select All", [this] { SelectAllExecute(); });
    make(CustFilter, "CustFilter", "Custom Date Filter", [this] { CustFilterExecute(); });

    // A tool button takes its text and enabled state from its default action, so enabling or
    // disabling the action is enough to update the button.
    btnFirst->setDefaultAction(First);
    btnPrior->setDefaultAction(Prior);
    btnNext->setDefaultAction(Next);
    btnLast->setDefaultAction(Last);
    btnInsert->setDefaultAction(Insert2);
    btnSame->setDefaultAction(Same);
    btnDelete->setDefaultAction(Delete);
    btnPrint->setDefaultAction(Print);
    btnSwap->setDefaultAction(Swap);
}

// --- sorting --------------------------------------------------------------------------------
// The kit's markers: Down sorts ascending, Up descending (" DESC"), and the
// title cycle none -> down -> up -> none starts ascending. The commands say
// what they do: Sort Ascending gives the ascending marker.

void TBaseForm::gridPasportTitleBtnClick(int column)
{
    kit::GridColumn* c = gridPasport->column(column);
    if (!c)
        return;
    gridPasport->cycleSortMarker(c); // emits sortMarkingChanged
}

// Rebuilds the whole sort text from the marked columns, in the order the grid returns them. With
// Name marked Up and City marked Down, the loop gives "Name DESC , City, "; cutting two characters
// leaves "Name DESC , City". With no marked column the text is empty, and that empty text is set
// as the sort.
void TBaseForm::gridPasportSortMarkingChanged()
{
    if (!dsMain)
        return;
    QString order;
    for (kit::GridColumn* c : gridPasport->sortMarkedColumns())
        order += c->fieldName() +
            (c->sortMarker() == kit::SortMarker::Up ? QStringLiteral(" DESC , ") : QStringLiteral(", "));
    // Both endings close with a comma and a space, so two characters are right for either. After a
    // last " DESC , " one space remains, which trimmed() removes; chopping an empty string changes
    // nothing.
    order.chop(2);
    dsMain->setSort(order.trimmed());
}

// gridPasport sorts on its marking signal; another grid as its title click does.
void TBaseForm::SortCommandColumn(kit::SortMarker marker)
{
    kit::DataGrid* grid = CommandGrid();
    kit::GridColumn* c = grid->currentColumn();
    if (!c)
        return;
    grid->setSortMarker(c, marker);
    if (grid != static_cast<kit::DataGrid*>(gridPasport))
        grid->applySortMarkers();
}

void TBaseForm::SortAscExecute()
{
    SortCommandColumn(kit::SortMarker::Down);
}

void TBaseForm::SortDescExecute()
{
    SortCommandColumn(kit::SortMarker::Up);
}

void TBaseForm::SortNoneExecute()
{
    SortCommandColumn(kit::SortMarker::None);
}

// Each of the three sort commands is disabled when there is no column or when the column already
// has the marker it would set. For a column marked Down, Sort Ascending is off while Sort
// Descending and None Sort are on.
void TBaseForm::SortAscUpdate()
{
    kit::GridColumn* c = CommandColumn();
    SortAsc->setEnabled(c && c->sortMarker() != kit::SortMarker::Down);
}

void TBaseForm::SortDescUpdate()
{
    kit::GridColumn* c = CommandColumn();
    SortDesc->setEnabled(c && c->sortMarker() != kit::SortMarker::Up);
}

void TBaseForm::SortNoneUpdate()
{
    kit::GridColumn* c = CommandColumn();
    SortNone->setEnabled(c && c->sortMarker() != kit::SortMarker::None);
}

// --- filter row ---------------------------------------------------------------------------------

void TBaseForm::gridPasportColEnter()
{
    kit::GridColumn* c = CurrentColumn();
    if (!c || !Connection || !dsMain)
        return;
    // Read when the list is first dropped down: a column passed on the way
    // to another reads nothing.
    m_listColumn = c->index();
    // Marks the list as not yet read for the new column; gridPasportListRequested does the reading
    // and sets the flag.
    m_listBuilt = false;
    ListSource->setDataSet(nullptr);
    ListQuery->close();
}

// Fills the drop-down of a filter cell once per visit to the column. A request is ignored if it is
// for a column other than the one gridPasportColEnter noted, or if the list was already built.
void TBaseForm::gridPasportListRequested(int column)
{
    kit::GridColumn* c = CurrentColumn();
    if (!c || column != m_listColumn || m_listBuilt || !Connection || !dsMain)
        return;
    // Set before the query runs, so a query that fails is not repeated at each drop-down; entering
    // the column again resets it.
    m_listBuilt = true;
    const QString f = c->fieldName();
    ListSource->setDataSet(nullptr);
    ListQuery->close();
    ListQuery->setConnection(Connection);
    // Text values that differ in case only are one entry, in the user's alphabet.
    const kit::Field* listed = dsMain->findField(f);
    const QString g = listed && listed->dataType() == kit::FieldType::String ? kit::text::collate(f) : f;
    // The grouping leaves one row per distinct value. For a numeric column Price in table Goods
    // the text is "select Price from Goods where Price is not null group by Price order by
    // Price;". A text column uses its collated term in the group and order parts, but the plain
    // name is still selected.
    ListQuery->setSql({QStringLiteral("select ") + f + QStringLiteral(" from ") + TableName +
                       QStringLiteral(" where ") + f + QStringLiteral(" is not null") +
                       QStringLiteral(" group by ") + g + QStringLiteral(" order by ") + g +
                       QStringLiteral(";")});
    ListQuery->open();
    QStringList values;
    try {
        ListSource->setDataSet(ListQuery);
        kit::Field* target = dsMain->findField(f);
        for (int r = 0; r < ListQuery->recordCount(); ++r) {
            const QVariant v = ListQuery->valueAt(r, 0);
            // Text values are turned into condition literals by sqlString. Other values pass
            // through the main field's conversion, so that they read as that field writes them; a
            // value that does not convert keeps its raw text.
            if (target && target->dataType() == kit::FieldType::String)
                values << kit::FilterCondition::sqlString(v.toString());
            else if (target) {
                bool ok = false;
                const QVariant typed = target->convert(v, &ok);
                values << (ok ? target->textOf(typed) : v.toString());
            } else
                values << v.toString();
        }
    } catch (...) {
        // The rows are read already (an open that fails is passed on); a list
        // that cannot be attached only leaves the cell without its drop-down,
        // and the filter still takes what is typed.
        kit::logException(QStringLiteral("value list of a filter cell"));
    }
    // Reached after the catch as well, then with the values gathered before the exception, which
    // is none when the attaching itself failed.
    gridPasport->setFilterValueList(m_listColumn, values);
}

// Empties the cell's list and sets the index to -1, so a second exit touches no cell and a late
// list request matches no column until one is entered again.
void TBaseForm::gridPasportColExit()
{
    if (m_listColumn >= 0)
        gridPasport->setFilterValueList(m_listColumn, {});
    m_listColumn = -1;
    m_listBuilt = false;
    ListSource->setDataSet(nullptr);
    ListQuery->close();
}

void TBaseForm::CustFilterExecute()
{
    // The dialog's own event loop may outlive the menu's hold on its grid.
    QPointer<kit::DataGrid> grid(CommandGrid());
    kit::GridColumn* c = grid->currentColumn();
    if (!c)
        return;
    // Only the index is kept across the dialog. The column pointer is not used after exec(),
    // because the grid's columns may change while the dialog's event loop runs.
    const int column = c->index();
    TInputDateForm* dialog = InputDateForm;
    // When there is no InputDateForm, a dialog is made for this one call and freed on return. It
    // must live to the end of the function, since FilterText() is read after exec() comes back.
    std::unique_ptr<TInputDateForm> own;
    if (!dialog) {
        own = std::make_unique<TInputDateForm>(this);
        dialog = own.get();
    }
    dialog->exec();
    if (!grid)
        return;
    // The condition shows in its cell.
    if (!dialog->FilterText().isEmpty() && !grid->filterRowVisible())
        grid->setFilterRowVisible(true);
    // An empty text is passed on too; only showing the filter row depends on the text being
    // filled.
    grid->setFilterText(column, dialog->FilterText(), true);
}

// The date filter is offered for DateTime columns alone. Without a column, or for a column without
// a field, the action is disabled.
void TBaseForm::CustFilterUpdate()
{
    kit::GridColumn* c = CommandColumn();
    kit::Field* f = c ? c->field() : nullptr;
    CustFilter->setEnabled(f && f->dataType() == kit::FieldType::DateTime);
}

void TBaseForm::HideColumn1Click()
{
    // The column stays in the grid and is only invisible, and FindExecute leaves it out of its
    // list.
    if (kit::GridColumn* c = CommandColumn())
        c->setVisible(false);
}

// --- grid events ------------------------------------------------------------------------------------

void TBaseForm::gridPasportDblClick()
{
    if (kit::GridColumn* c = CurrentColumn())
        EditField(c->fieldName());
}

// Enter on the main keys or the keypad does what a double click does. The result is true even if
// the edit fails, because runGuarded has dealt with the exception by then.
bool TBaseForm::gridPasportKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        kit::runGuarded([this] { gridPasportDblClick(); });
        return true;
    }
    return false;
}

void TBaseForm::gridPasportDrawColumnCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option)
{
    // Colours the rest of the current row while the grid has the focus; the focused cell is left
    // alone so that it stands out.
    if (cell.currentRow && gridPasport->hasFocus() && !cell.focusedCell) {
        option.backgroundBrush = MoneyGreen;
        // A selected cell is painted with the Highlight roles instead of the normal ones, so both
        // pairs are set to give the row one look.
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::HighlightedText, Qt::black);
        option.palette.setColor(QPalette::Highlight, MoneyGreen);
    }
}

// --- commands ---------------------------------------------------------------------------------------

void TBaseForm::FindExecute()
{
    kit::DataGrid* grid = CommandGrid();
    kit::DataSet* ds = grid->dataSet();
    if (!ds)
        return;
    // One find dialog is shared: it is created on first use, and each call points it at the grid
    // of the moment by replacing onFound and showing it for that data set.
    kit::FindDialog* dlg = kit::FindDialog::instance();
    if (!dlg)
        dlg = new kit::FindDialog(window());
    // The two lists run in parallel, so an index reported by the dialog can be turned back into a
    // grid column. With columns A, B and C and B hidden, C has index 1 in both. The current index
    // stays -1 if the current column is hidden or there is none.
    QList<kit::FindColumn> columns;
    QList<kit::GridColumn*> shown;
    int current = -1;
    kit::GridColumn* cur = grid->currentColumn();
    for (kit::GridColumn* c : grid->columnsInPosition()) {
        if (!c->isVisible())
            continue;
        if (c == cur)
            current = int(columns.size());
        columns << kit::FindColumn {c->title(), c->fieldName()};
        shown << c;
    }
    // The search starts with the text of the current cell, read only when there is a row to read
    // it from.
    QString text;
    if (cur && ds->isActive() && !ds->isEmpty())
        if (kit::Field* f = cur->field())
            text = f->displayText();
    // The dialog may stay open after the grid is gone, so the callback holds a guarded pointer and
    // checks it before moving to the found column.
    QPointer<kit::DataGrid> target(grid);
    dlg->onFound = [target, shown](int, int column) {
        if (target && column >= 0 && column < shown.size())
            target->setCurrentColumn(shown[column]);
    };
    dlg->showFor(ds, columns, current, text);
}

void TBaseForm::SelectAllExecute()
{
    // Uses ActiveGrid, not CommandGrid, and does nothing when there is no active grid.
    if (kit::DataGrid* g = ActiveGrid())
        g->selectAll();
}

void TBaseForm::SaveExecute()
{
    ExportGridSelection(CommandGrid(), windowTitle());
}

// The order matters: table, font and words are set on PrintDBGridEh1 before it is copied, because
// the preview works from the copy.
void TBaseForm::PrintExecute()
{
    kit::DataGrid* grid = CommandGrid();
    kit::WaitCursor wait;
    auto* holder = new PreviewHolder;
    // The whole grid is printed, whatever is selected in it.
    holder->table = grid->toTableSource(kit::DataGrid::SelectionKind::All);
    PrintDBGridEh1->setTable(holder->table.get());
    PrintDBGridEh1->setFont(grid->font());
    PrintDBGridEh1->setTodayWord(tr_("TNS_TODAY"));
    // The preview owns a copy of the printer set-up so that it outlives a
    // later print of this window.
    holder->printer = std::make_unique<kit::GridPrinter>(*PrintDBGridEh1);
    auto* preview = new kit::PrintPreview(holder->printer.get(), this);
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The holder becomes a child of the preview, which deletes itself on close. QObject children
    // are deleted after the preview's own destructor has run, so the printer and table are still
    // there while it is torn down.
    holder->setParent(preview);
    kit::PrintPreview::Texts t = preview->texts();
    t.caption = tr_("TNS_PREVIEW");
    t.print = tr_("TNS_BUTTON_PRINT");
    t.printSetup = tr_("TNS_PRINT_SETUP");
    t.savePdf = tr_("TNS_SAVE_PDF");
    t.close = tr_("TNS_BUTTON_CLOSE");
    t.savePdfCaption = tr_("TNS_SAVEAS");
    t.pdfFileName = QStringLiteral("file1.pdf");
    preview->setTexts(t);
    preview->updatePreview();
    preview->show();
}

// Reuses the open properties form if there is one and attaches it to this window; if Attach
// refuses, nothing is shown. A form already in an MDI frame is only brought forward, and a new one
// is placed by where this window lives.
void TBaseForm::OpenPropFormExecute()
{
    if (!PropForm) {
        PropForm = new TTablePropForm(nullptr);
        PropForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!PropForm->Attach(this))
        return;
    QWidget* w = PropForm;
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!sub) {
        // A child of the frame this window lives in (the main window's).
        QMdiArea* area = nullptr;
        // Climbs the parents until one is an MDI frame with an area. The area stays null for a
        // window outside any MDI area.
        for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget())
            if (auto* s = qobject_cast<QMdiSubWindow*>(p))
                area = s->mdiArea();
        TFrameHost* host = FrameHost();
        // It opens over the window it belongs to, never past the area's edge.
        if (host && (!area || area == host->WorkingArea())) {
            CentreOverOwner(host->AddChildWindow(w), this);
            return;
        }
        // This window sits in an area other than the host's working area, so the form joins it
        // there. The frame is deleted on close so that no empty one is left behind.
        if (area) {
            sub = area->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            CentreOverOwner(sub, this);
            area->setActiveSubWindow(sub);
            return;
        }
    }
    if (sub) {
        sub->show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        // With neither an area nor a host the form opens as a window of its own.
        w->show();
        w->raise();
        w->activateWindow();
    }
}

// Shows either the grid of the first tab or the record panel of the active
// tab, never neither: GridPanel and ScrollBox1 swap when the active page is
// the grid's tab; on another tab the toggle only re-runs its handlers.
void TBaseForm::SwapExecute()
{
    // isHidden() tells whether the panel itself was hidden, even when the whole window is not on
    // screen; isVisible() would mix the two.
    const bool showGrid = GridPanel->isHidden();
    if (showGrid) {
        GridPanel->show();
        ScrollBox1->hide();
        // The edited record is posted before the requery below reads the rows again, so the grid
        // shows what was just entered.
        if (dsMain && dsMain->isActive() && dsMain->isEditing())
            dsMain->post();
        // The row is kept by number: on row 7 the requery goes to the first row and then moves on
        // by 6.
        RequeryKeepPosition();
    } else {
        ScrollBox1->show();
        GridPanel->hide();
    }
    if (kit::TabSheet* page = FormPanel->activePage()) {
        if (!FormPanel->isHidden())
            page->doShow();
        else
            page->doHide();
    }
}
