#include "jobs/RecordTab.h"

#include "access/ZundADODataSet.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Money.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/TabSheet.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The record panels' background (a very light blue, 16776176 as a colour value).
const QColor RecordPanelColour(0xF0, 0xFA, 0xFF);

// w lies in container, or in a popup (a list, a calendar) of a control in it.
bool InsideOrItsPopup(const QWidget* w, const QWidget* container)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (IsInside(p, container))
            return true;
        if (p->isWindow() && p->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

// The window of the tabs: the outermost parent short of a frame.
const QWidget* FormOf(const QWidget* w)
{
    while (w && !w->isWindow() && w->parentWidget() && !w->parentWidget()->inherits("QMdiSubWindow"))
        w = w->parentWidget();
    return w;
}

} // namespace

QString FilterLineSql(const QString& head, const QString& tail)
{
    return head + QLatin1Char('\r') + QStringLiteral("1=1") + QLatin1Char('\r') + tail;
}

TZundADODataSet* NewTabDataSet(QObject* owner, kit::Connection* c, const QString& name, const QString& sql)
{
    auto* ds = new TZundADODataSet(owner);
    ds->setObjectName(name);
    ds->setConnection(c);
    ds->setCommandText(sql);
    return ds;
}

kit::DataSource* NewTabSource(kit::DataSet* ds, const QString& name, QObject* owner)
{
    auto* s = new kit::DataSource(ds, owner);
    s->setObjectName(name);
    return s;
}

RecordPage BuildRecordPage(QWidget* sheet, const QString& box, const QString& gridPanel, const QString& form)
{
    RecordPage p;
    p.box = new QWidget(sheet);
    p.box->setObjectName(box);
    BareColumn(sheet)->addWidget(p.box);
    p.splitter = new QSplitter(Qt::Vertical, p.box);
    p.splitter->setObjectName(box + QStringLiteral("Splitter"));
    p.splitter->setChildrenCollapsible(false);
    BareColumn(p.box)->addWidget(p.splitter);

    p.gridPanel = new QWidget(p.splitter);
    p.gridPanel->setObjectName(gridPanel);
    BareColumn(p.gridPanel);
    p.splitter->addWidget(p.gridPanel);

    p.form = new QScrollArea(p.splitter);
    p.form->setObjectName(form);
    p.form->setWidgetResizable(true);
    p.form->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(form + QStringLiteral("Content"));
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, RecordPanelColour);
    content->setPalette(pal);
    p.form->setWidget(content);
    p.splitter->addWidget(p.form);
    // The grid panel keeps its height (the stored one); the record panel
    // takes what the window gains or loses.
    p.splitter->setStretchFactor(0, 0);
    p.splitter->setStretchFactor(1, 1);
    p.splitter->setSizes({320, 280});
    return p;
}

QVBoxLayout* BareColumn(QWidget* w)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// --- rules several tables share -----------------------------------------------------------------

void CountSumOf(kit::DataSet* ds, const char* units, const char* price)
{
    if (!ds->isActive() || ds->isEmpty())
        return;
    if (!ds->isEditing())
        ds->edit();
    // What the editors hold but have not written yet counts.
    ds->updateRecord();
    const kit::Money sum = kit::Money::fromValue(ds->fieldByName(QLatin1String(price))->value())
                               .times(ds->fieldByName(QLatin1String(units))->value());
    ds->fieldByName(QStringLiteral("Summa"))->setAsString(sum.toString());
    if (ds->isEditing())
        ds->post();
}

void DeleteWithDependents(bool allowed, kit::DataSet* ds, const QString& keyField,
                          QString (*dependents)(int, bool), const QString& dependentTable,
                          const QString& dependentColumn, const QString& deleteRow)
{
    if (!allowed)
        return;
    const int id = int(ds->fieldByName(keyField)->asInteger());
    const QString text = dependents(id, false);
    if (text.isEmpty())
        return;
    if (AppMessageBox(text + TranslateKey(QStringLiteral("TNS_MESSAGE_CONTINUE")),
                      TranslateKey(QStringLiteral("TNS_WARNING")),
                      kit::MB_YESNO | kit::MB_ICONWARNING) != kit::IDYES)
        kit::abort();
    kit::Connection* c = ds->connection();
    int deleted = 0;
    c->writeTransaction([&] {
        // A row another user changed since it was read stays, with its dependents.
        ds->checkRowAsRead();
        DeleteWhere(dependentTable, dependentColumn, id);
        deleted = c->exec(deleteRow, {{QStringLiteral("id"), id}});
    });
    // The data set's own delete would find the row gone and blame another
    // user; a row already gone is left for it to tell.
    if (deleted > 0)
        ds->rowDeletedByHandler();
}

void ApplyShowAll(bool all, kit::DataSet* view, TZundDBGrid* grid, kit::DataSource* objectSource,
                  const QString& allSql, const QString& ownSql, const QString& indexField)
{
    const bool wasOpen = view->isActive();
    view->close();
    if (all) {
        view->setCommandText(allSql);
        view->setMasterSource(nullptr);
        view->setMasterFields(QString());
        view->setIndexFieldNames(QString());
    } else {
        view->setCommandText(ownSql);
        view->setMasterSource(objectSource);
        view->setMasterFields(QStringLiteral("ID"));
        view->setIndexFieldNames(indexField);
    }
    // The object column shows only with every object's rows.
    if (kit::Field* f = view->findField(QStringLiteral("Title")))
        f->setVisible(all);
    if (kit::GridColumn* c = grid->columnByField(QStringLiteral("Title")))
        c->setVisible(all);
    if (wasOpen)
        view->open();
}

TZundDBGrid* NewViewGrid(QWidget* panel, const QString& name, kit::DataSource* source, bool filterRow)
{
    auto* g = new TZundDBGrid(panel);
    g->setObjectName(name);
    g->setDataSource(source);
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setRowSelect(true);
    g->setIndicatorVisible(true);
    g->setFilterRowVisible(filterRow);
    panel->layout()->addWidget(g);
    return g;
}

void AddGridColumns(kit::DataGrid* grid, const char* spec)
{
    const kit::DataGrid::ColumnBatch batch(grid);
    for (const QString& column : QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = column.indexOf(QLatin1Char(':'));
        grid->addColumn(column.left(colon), QString(), column.mid(colon + 1).toInt());
    }
}

namespace {
enum class RowMark { Plain, Off, NotCommitted };

// A row that is not active is off whatever its other flag; an active one not
// yet committed is marked as such.
RowMark rowMark(kit::DataGrid* grid, int row)
{
    kit::DataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->isActive() || row < 0 || row >= ds->recordCountSoFar())
        return RowMark::Plain;
    auto text = [&](const char* name) {
        kit::Field* f = ds->findField(QLatin1String(name));
        return f ? ds->displayTextAt(row, f->index()) : QString();
    };
    if (text("Active") == QLatin1String("-"))
        return RowMark::Off;
    if (text("Commited") == QLatin1String("-"))
        return RowMark::NotCommitted;
    return RowMark::Plain;
}
} // namespace

void ExplainRecordRows(kit::DataGrid* grid)
{
    grid->onRowHint = [grid](int row) {
        switch (rowMark(grid, row)) {
        case RowMark::Off:
            return TranslateKey(QStringLiteral("TNS_ROW_OFF_HINT"));
        case RowMark::NotCommitted:
            return TranslateKey(QStringLiteral("TNS_ROW_NOT_COMMITTED_HINT"));
        case RowMark::Plain:
            break;
        }
        return QString();
    };
}

void PaintRecordCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option)
{
    static const QColor Silver(192, 192, 192);
    const RowMark mark = rowMark(cell.grid, cell.row);
    if (mark == RowMark::Off) {
        option.palette.setColor(QPalette::Text, Silver);
        option.font.setItalic(true);
    } else if (mark == RowMark::NotCommitted) {
        option.palette.setColor(QPalette::Text, Qt::red);
        option.font.setItalic(false);
    }
    if (cell.currentRow && cell.grid->hasFocus() && !cell.focusedCell) {
        option.backgroundBrush = MoneyGreen;
        option.palette.setColor(QPalette::Highlight, MoneyGreen);
        option.palette.setColor(QPalette::HighlightedText, option.palette.color(QPalette::Text));
    }
}

QString FieldLabelText(const QString& spec)
{
    for (const char* sep : {": ", "|"}) {
        const int at = int(spec.indexOf(QLatin1String(sep)));
        if (at > 0)
            return TranslateKey(spec.left(at)) + QLatin1String(sep) +
                TranslateKey(spec.mid(at + int(qstrlen(sep))));
    }
    return TranslateKey(spec);
}

QList<std::pair<QString, QString>> FieldLabels(const char* spec)
{
    QList<std::pair<QString, QString>> out;
    for (const QString& label : QString::fromUtf8(spec).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype at = label.indexOf(QLatin1Char('='));
        out.append({label.left(at), label.mid(at + 1)});
    }
    return out;
}

void ApplyFieldLabels(kit::DataSet* ds, const QList<std::pair<QString, QString>>& labels)
{
    for (const auto& [field, spec] : labels)
        if (kit::Field* f = ds->findField(field))
            f->setDisplayLabel(FieldLabelText(spec));
}

// --- the tab ------------------------------------------------------------------------------------------

TRecordTab::Names TRecordTab::StemNames(const QString& stem, const QString& box, const QString& gridPanel,
                                        const QString& form, const QString& grid)
{
    Names n;
    n.box = box;
    n.gridPanel = gridPanel;
    n.form = form;
    n.grid = grid;
    n.pathStrip = QStringLiteral("Panel%1Top").arg(stem);
    n.pathEdit = QStringLiteral("editWorkName") + stem;
    n.showAllBox = QStringLiteral("cbShowAll") + stem;
    n.view = QStringLiteral("ds%1View").arg(stem);
    n.viewSource = QStringLiteral("src%1View").arg(stem);
    n.record = QStringLiteral("ds") + stem;
    n.recordSource = QStringLiteral("src") + stem;
    return n;
}

TRecordTab::Table TRecordTab::ObjectRowsTable(const QString& view, const QString& table,
                                              const QString& keyField)
{
    return {FilterLineSql(QStringLiteral("select * from %1 where").arg(view)),
            QStringLiteral("select * from %1 where %2 = :%2;").arg(table, keyField), table, keyField};
}

TRecordTab::TRecordTab(TJobContext& frame, kit::TabSheet* sheet, const Names& names, const Table& table,
                       QObject* parent)
    : QObject(parent)
    , m_frame(frame)
    , m_sheet(sheet)
    , m_table(table)
{
    setObjectName(sheet->objectName() + QStringLiteral("Tab"));
    auto set = [&](TZundADODataSet*& ds, const QString& name, const QString& sql) {
        ds = new TZundADODataSet(this);
        ds->setObjectName(name);
        ds->setConnection(frame.JobConnection());
        ds->setCommandText(sql);
    };
    set(m_view, names.view, table.viewSql);
    m_view->setReadOnly(true);
    m_viewSource = new kit::DataSource(m_view, this);
    m_viewSource->setObjectName(names.viewSource);
    set(m_record, names.record, table.recordSql);
    m_recordSource = new kit::DataSource(m_record, this);
    m_recordSource->setObjectName(names.recordSource);
    m_record->setMasterSource(m_viewSource);
    m_record->setMasterFields(table.keyField);
    connect(m_view, &kit::DataSet::opened, this, [this] { ApplyLabels(); });
    BuildWidgets(names);
    m_actions = new TRecordActions(*this);
    m_panel = new TRecordPanel(*this, m_form, *m_actions);
    BindRules();
    // Leaving the record panel posts it; the connection ends with this tab.
    connect(qApp, &QApplication::focusChanged, this, &TRecordTab::FocusChanged);
    connect(m_viewSource, &kit::DataSource::scrolled, this, &TRecordTab::RowShown);
}

// The widgets live in the tab sheet and the data sets under this object;
// their hooks are bound to it, so nothing needs clearing here.
TRecordTab::~TRecordTab() = default;

void TRecordTab::BuildWidgets(const Names& names)
{
    const RecordPage page = BuildRecordPage(m_sheet, names.box, names.gridPanel, names.form);
    m_box = page.box;
    m_gridPanel = page.gridPanel;
    m_form = page.form;
    m_splitter = page.splitter;
    m_form->viewport()->installEventFilter(this);
    // A split the user chose is kept as it is.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_splitChosen = true; });

    if (!names.pathStrip.isEmpty()) {
        auto* strip = new QWidget(m_gridPanel);
        strip->setObjectName(names.pathStrip);
        auto* l = new QHBoxLayout(strip);
        l->setContentsMargins(4, 3, 4, 3);
        l->setSpacing(8);
        auto* path = new kit::DbEdit(m_frame.ObjectSource(), QStringLiteral("Path"), strip);
        path->setObjectName(names.pathEdit);
        path->setReadOnly(true);
        path->setFrame(false);
        path->setFocusPolicy(Qt::ClickFocus);
        path->setAutoFillBackground(true);
        QPalette green = path->palette();
        green.setColor(QPalette::Base, MoneyGreen);
        path->setPalette(green);
        l->addWidget(path, 1);
        m_path = path;
        m_showAll = new QCheckBox(strip);
        m_showAll->setObjectName(names.showAllBox);
        l->addWidget(m_showAll);
        m_gridPanel->layout()->addWidget(strip);
    }

    m_grid = NewViewGrid(m_gridPanel, names.grid, m_viewSource, false);
    m_grid->onDrawColumnCell = &PaintRecordCell;
    ExplainRecordRows(m_grid);
    // Insert and Delete in the grid edit the tab's record, as the buttons do.
    m_grid->onKeyDown = kit::bound(this, [this](QKeyEvent* e) {
        if (e->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (e->key() != Qt::Key_Insert && e->key() != Qt::Key_Delete)
            return false;
        return m_frame.RecordKey(this, e->key() == Qt::Key_Insert);
    });
}

void TRecordTab::BindRules()
{
    kit::DataSet* r = m_record;
    r->beforeInsert = kit::bound(this, [this](kit::DataSet&) { OnBeforeInsert(); });
    r->afterInsert = kit::bound(this, [this](kit::DataSet&) { OnAfterInsert(); });
    r->afterPost = kit::bound(this, [this](kit::DataSet&) { OnAfterPost(); });
    r->afterCancel = kit::bound(this, [this](kit::DataSet&) { Attach(); });
    r->afterDelete = kit::bound(this, [this](kit::DataSet&) { RefreshKeepPosition(m_view, false); });
    // Another user's change refused the post: the list shows it too.
    r->afterConflict = kit::bound(this, [this](kit::DataSet&) { RefreshKeepPosition(m_view, false); });
    r->beforePost = kit::bound(this, [this](kit::DataSet&) { BeforePost(); });
    r->beforeDelete = kit::bound(this, [this](kit::DataSet&) { BeforeDelete(); });
    m_view->beforeClose = kit::bound(this, [this](kit::DataSet&) { m_savedKey = viewKey(); });
    m_view->afterOpen = kit::bound(this, [this](kit::DataSet&) {
        if (m_view->isEmpty())
            return;
        try {
            if (m_savedKey.isValid() && !m_savedKey.isNull())
                m_view->locate(m_table.keyField, m_savedKey);
        } catch (...) {
            // A row that has gone leaves the view on its first row.
        }
    });
}

kit::DataSet* TRecordTab::view() const
{
    return m_view;
}

kit::DataSet* TRecordTab::record() const
{
    return m_record;
}

QString TRecordTab::caption() const
{
    return m_sheet->caption();
}

QAction* TRecordTab::duplicateAction() const
{
    return m_actions->duplicateAction();
}

void TRecordTab::FitEditors()
{
    m_panel->FitEditors();
}

QList<kit::DataSet*> TRecordTab::lists() const
{
    return {m_view, m_record};
}

QStringList TRecordTab::storedProperties() const
{
    // The grid panel's height and the grid's column widths.
    const QString panel =
        m_box->objectName() + QLatin1Char('.') + m_gridPanel->objectName() + QLatin1Char('.');
    return {panel + QStringLiteral("<P>.Height"),
            panel + m_grid->objectName() + QStringLiteral(".<P>.Columns.<ForAllItems>.Width")};
}

void TRecordTab::Translate()
{
    m_panel->Translate();
    if (m_showAll)
        m_showAll->setText(TranslateKey(QStringLiteral("TNS_SHOWALL")));
    // For screen readers: nothing on screen names the path strip (it shows
    // the selected object).
    if (m_path)
        m_path->setAccessibleName(TranslateKey(QStringLiteral("TNS_OBJECT")));
    m_actions->Translate();
    ApplyLabels();
}

// --- activation ---------------------------------------------------------------------------------------

void TRecordTab::Activate(bool shown)
{
    const QString what = caption();
    if (shown) {
        // After a list that cannot be opened the ones that follow it (the
        // record over the view) are not tried: one message says it.
        for (kit::DataSet* ds : lists())
            if (!OpenList(ds, what))
                break;
        return;
    }
    // What was typed is saved before the data sets close; an error of that
    // post is shown and the tab keeps its data.
    PostPending();
    // The record before its view: closed after it, the record would first
    // be read again for no row.
    const auto sets = lists();
    for (auto it = sets.crbegin(); it != sets.crend(); ++it)
        CloseList(*it, what);
}

// --- insert and post ---------------------------------------------------------------------------------

bool TRecordTab::isAttached() const
{
    return m_record->masterSource() != nullptr;
}

void TRecordTab::Attach()
{
    if (!isAttached())
        m_record->setMasterSource(m_viewSource);
}

void TRecordTab::Detach()
{
    m_record->setMasterSource(nullptr);
}

QVariant TRecordTab::viewKey() const
{
    if (!m_view->isActive() || m_view->isEmpty())
        return {};
    kit::Field* f = m_view->findField(m_table.keyField);
    return f ? f->value() : QVariant();
}

QVariant TRecordTab::recordKey() const
{
    if (!m_record->isActive() || m_record->isEmpty())
        return {};
    kit::Field* f = m_record->findField(m_table.keyField);
    return f ? f->value() : QVariant();
}

void TRecordTab::OnBeforeInsert()
{
    // The right is asked after this event: a refused insert must find the
    // record still on its view.
    if (m_frame.GrantsRight(QStringLiteral("A")))
        Detach();
}

void TRecordTab::OnAfterInsert()
{
    m_newKey = QVariant();
    try {
        NewRowDefaults();
        m_record->post();
    } catch (...) {
        // Never left on its own with a row that was not stored.
        if (m_record->isEditing())
            m_record->cancel();
        Attach();
        throw;
    }
    LocateInView(m_newKey);
    ShowFirstEditor(true);
    // A default the row starts with ("Новая работа …") is there to be typed over.
    QLineEdit* line = qobject_cast<QLineEdit*>(m_firstEditor);
    if (auto* combo = qobject_cast<QComboBox*>(m_firstEditor))
        line = combo->lineEdit();
    if (line && line->hasFocus())
        line->selectAll();
}

void TRecordTab::ShowFirstEditor(bool focus)
{
    m_form->verticalScrollBar()->setValue(0);
    m_form->horizontalScrollBar()->setValue(0);
    if (!m_firstEditor || !m_firstEditor->isVisible())
        return;
    if (focus)
        m_firstEditor->setFocus(Qt::OtherFocusReason);
    m_form->ensureWidgetVisible(m_firstEditor, 16, 8);
}

void TRecordTab::RowShown()
{
    const QVariant key = viewKey();
    if (key == m_shownKey)
        return;
    m_shownKey = key;
    // Typing goes on in the row now shown, from its first editor.
    ShowFirstEditor(InsideOrItsPopup(QApplication::focusWidget(), m_form));
}

bool TRecordTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_form->viewport() && !m_fitQueued) {
        m_fitQueued = true;
        QMetaObject::invokeMethod(this, &TRecordTab::FitRecordPanel, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TRecordTab::FitRecordPanel()
{
    m_fitQueued = false;
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2 || !m_form->isVisible() || m_splitChosen ||
        m_gridPanel->property(kit::PropStorage::RestoredExtent).toBool())
        return;
    QScrollBar* sideways = m_form->horizontalScrollBar();
    const int need = m_form->widget()->minimumHeight() + (sideways->isVisible() ? sideways->height() : 0);
    if (sizes[1] >= need)
        return;
    // The grid keeps its titles and three rows.
    const int rows = 3 * m_grid->verticalHeader()->defaultSectionSize();
    const int gridLeast = m_gridPanel->height() - m_grid->viewport()->height() + rows;
    const int total = sizes[0] + sizes[1];
    const int grid = qMax(gridLeast, total - need);
    if (grid < sizes[0])
        m_splitter->setSizes({grid, total - grid});
}

void TRecordTab::OnAfterPost()
{
    if (isAttached()) {
        RefreshKeepPosition(m_view, false);
        return;
    }
    // The new row's own key, read back from the insert: the largest key of
    // the table may be another user's row.
    m_newKey = recordKey();
    Attach();
    RefreshKeepPosition(m_view, true);
}

void TRecordTab::PostPending()
{
    if (m_record->isActive() && m_record->isEditing())
        m_record->post();
}

bool TRecordTab::LocateInView(const QVariant& key)
{
    if (!m_view->isActive() || !key.isValid() || key.isNull())
        return false;
    if (m_view->locate(m_table.keyField, key))
        return true;
    // A condition of the filter row (or a client filter) hides the new row:
    // the record panel would show another row than the one being typed into.
    bool cleared = false;
    if (!m_grid->filterCondition().isEmpty()) {
        m_grid->clearFilter(true);
        cleared = true;
    }
    if (m_view->isFiltered()) {
        m_view->setFiltered(false);
        cleared = true;
    }
    return cleared && m_view->isActive() && m_view->locate(m_table.keyField, key);
}

void TRecordTab::FocusChanged(QWidget* old, QWidget* now)
{
    if (!old)
        return;
    if (InsideOrItsPopup(old, m_form) && !InsideOrItsPopup(now, m_form)) {
        // Another window (the reference one behind an editor's button, a
        // message) or none taking the focus does not leave the record.
        if (now && IsInside(now, FormOf(m_form)) && !m_frame.Closing())
            kit::runGuarded([this] { RecordLeft(); });
        kit::runGuarded([this] { PostPending(); });
    }
    if (IsInside(old, m_grid) && !IsInside(now, m_grid)) {
        if (m_actions->copiesSelection())
            m_grid->clearGridSelection();
        GridLeft();
    }
}

// --- show all, labels -------------------------------------------------------------------------------------

void TRecordTab::ShowAll(const QString& allSql, const QString& ownSql, const QString& indexField)
{
    ApplyShowAll(m_showAll && m_showAll->isChecked(), m_view, m_grid, m_frame.ObjectSource(), allSql, ownSql,
                 indexField);
}

void TRecordTab::LinkShowAll(const QString& allSql, const QString& ownSql, const QString& indexField)
{
    auto apply = [this, allSql, ownSql, indexField] { ShowAll(allSql, ownSql, indexField); };
    apply();
    connect(m_showAll, &QCheckBox::clicked, this, [apply] { kit::runGuarded(apply); });
}

void TRecordTab::setFieldLabels(const QList<std::pair<QString, QString>>& labels)
{
    m_labels = labels;
    ApplyLabels();
}

void TRecordTab::setFieldLabels(const char* spec)
{
    setFieldLabels(FieldLabels(spec));
}

void TRecordTab::ApplyLabels()
{
    if (m_view->fieldCount() == 0)
        return;
    ApplyFieldLabels(m_view, m_labels);
    // The object column shows only while the view holds every object's rows.
    if (m_showAll)
        if (kit::Field* f = m_view->findField(QStringLiteral("Title")))
            f->setVisible(m_showAll->isChecked());
}

// --- what several tables' rules share ------------------------------------------------------------------

void TRecordTab::AddColumns(std::initializer_list<Column> columns, bool titleButtons)
{
    const kit::DataGrid::ColumnBatch batch(m_grid);
    for (const Column& c : columns) {
        m_grid->addColumn(QLatin1String(c.field), QString(), c.width)->setTitleButton(titleButtons);
        m_labels.append({QLatin1String(c.field), QLatin1String(c.label)});
    }
    if (kit::GridColumn* c = m_grid->columnByField(QStringLiteral("Title")))
        c->setVisible(false);
    ApplyLabels();
}

void TRecordTab::BeforePost()
{
    if (!m_rowObjectField.isEmpty())
        SetRecordObject(m_rowObjectField);
}

void TRecordTab::SetRecordObject(const QString& viewField)
{
    if (m_record->state() != kit::DataSetState::Insert)
        return;
    QVariant object;
    if (m_view->isActive() && !m_view->isEmpty())
        object = m_view->fieldByName(viewField)->value();
    if (!object.isValid() || object.isNull() || object.toLongLong() <= 0) {
        const int selected = m_frame.CurrentObjectId();
        if (selected <= 0)
            kit::abort();
        object = selected;
    }
    m_record->fieldByName(QStringLiteral("IObject"))->setValue(object);
}

void TRecordTab::IdleUpdate()
{
    m_actions->IdleUpdate();
}

void TRecordTab::AddColumns(const char* spec)
{
    AddGridColumns(m_grid, spec);
}

TRecordTab::Names TRecordTab::Names::Of(const QString& box, const QString& gridPanel, const QString& grid,
                                        const QString& view, const QString& record)
{
    Names n;
    n.box = box;
    n.gridPanel = gridPanel;
    n.form = box + QStringLiteral("Form");
    n.grid = grid;
    n.view = view;
    n.viewSource = QStringLiteral("src") + view.mid(2);
    n.record = record;
    n.recordSource = QStringLiteral("src") + record.mid(2);
    return n;
}

void TRecordTab::AddColumn(const char* field, int width)
{
    m_grid->addColumn(QLatin1String(field), QString(), width);
}
