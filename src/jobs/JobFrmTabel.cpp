// The timesheet sub-tab: the hours of each person on each day of a month,
// one Tabel row per person and day, found or made for the cell under the
// cursor and edited in the panel below the grid.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Field.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/FilterCell.h>
#include <kit/grid/FilterRow.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Application.h>
#include <kit/ui/TabSheet.h>

#include <QDateTime>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <functional>

namespace {

// The hours editor looks at what was typed before the kit writes it.
class HoursEdit : public kit::DbEdit {
public:
    using kit::DbEdit::DbEdit;
    // Called before the base class sees a loss of focus or the Enter key, while the typed text can
    // still be corrected. It may be left unset.
    std::function<void()> beforeLeave;

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        // A context menu or a switch to another window also takes the focus, but the user has not
        // left the editor then, so the text is not judged yet.
        if (beforeLeave && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
            beforeLeave();
        kit::DbEdit::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter does not move the focus, so it needs its own check; the numeric keypad sends
        // Key_Enter and the main key Key_Return.
        if (beforeLeave && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
            beforeLeave();
        kit::DbEdit::keyPressEvent(e);
    }
};

// The names stay in view while the day columns scroll: a column of its own
// over the grid's left edge, on the grid's model and selection, shown while
// the grid is scrolled sideways.
class FrozenColumn : public QTableView {
public:
    // The grid is the parent and so destroys this view with itself. Model and selection are
    // shared, not copied, so both show the same rows and the same selected cell.
    FrozenColumn(kit::DataGrid* grid, int column)
        : QTableView(grid)
        , m_grid(grid)
        , m_column(column)
    {
        setObjectName(grid->objectName() + QStringLiteral("Frozen"));
        setModel(grid->model());
        // Must come after setModel, which gives the view a selection model of its own.
        setSelectionModel(grid->selectionModel());
        setSelectionBehavior(grid->selectionBehavior());
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A click on the names must not take the focus from the grid, because TabelCellRecord does
        // nothing without it.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both scroll bars must count in the same unit, rows or pixels, since their values are
        // passed across unchanged.
        setVerticalScrollMode(grid->verticalScrollMode());
        verticalHeader()->hide();
        horizontalHeader()->setSectionsClickable(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The bars are joined both ways. This does not run in circles, because a scroll bar
        // signals only when its value really changes.
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place(); });
        connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { place(); });
        // New columns come up visible, so after a reset or an insertion all but the frozen one
        // have to be hidden again.
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { columns(); });
        connect(grid->model(), &QAbstractItemModel::columnsInserted, this, [this] { columns(); });
        grid->viewport()->installEventFilter(this);
        hide();
        columns();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type first: while the grid is taken down its viewport still
        // sends events, and the grid must not be asked for anything then.
        if (event->type() == QEvent::Resize && watched == m_grid->viewport())
            place();
        return QTableView::eventFilter(watched, event);
    }

private:
    void columns()
    {
        for (int c = 0; c < model()->columnCount(); ++c)
            setColumnHidden(c, c != m_column);
        // Equal row heights keep each name level with its row of hours.
        verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
        place();
    }

    void place()
    {
        // At position 0 the grid's own name column is in view, and a hidden one has nothing to
        // stand in for.
        if (m_grid->horizontalScrollBar()->value() == 0 || m_grid->isColumnHidden(m_column)) {
            hide();
            return;
        }
        QHeaderView* titles = m_grid->horizontalHeader();
        const int width = m_grid->columnWidth(m_column);
        const QRect rows = m_grid->viewport()->geometry();
        horizontalHeader()->setFixedHeight(titles->height());
        setColumnWidth(m_column, width);
        // Covers the title and the rows together: with titles 24 high and a viewport of 300 the
        // view is 324 high. Both rectangles are in the grid's coordinates, as this view is the
        // grid's child.
        setGeometry(rows.x(), titles->geometry().y(), width, titles->height() + rows.height());
        // Set after the geometry, because a scroll bar cuts a value down to its range and the
        // range depends on the view's height.
        verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
        show();
        raise();
    }

    kit::DataGrid* m_grid;
    int m_column;
};

// The key of a person and day, used both to build the index and to check it. The time of day is
// dropped, so midnight and 08:30 of one day give the same key. {0, 0} means that there is no
// usable person or day.
QPair<qint64, qint64> tabelKey(const QVariant& person, const QVariant& day)
{
    QDate d;
    if (day.typeId() == QMetaType::QDateTime)
        d = day.toDateTime().date();
    else if (day.typeId() == QMetaType::QDate)
        d = day.toDate();
    else if (!day.isNull())
        d = kit::format::isoToDateTime(day.toString()).date();
    if (!d.isValid() || person.isNull())
        return {0, 0};
    return {person.toLongLong(), d.toJulianDay()};
}

} // namespace

// --- the widgets --------------------------------------------------------------------------------

void TJobForm::CreateTabelPanel(QWidget* panel)
{
    gridTabel->addColumn(QStringLiteral("FIO"), QString(), 150);
    // All 31 day columns exist in every month; TabelCell turns down the days that the month shown
    // lacks.
    for (int day = 1; day <= 31; ++day)
        gridTabel->addColumn(QStringLiteral("ext%1").arg(day), QString::number(day), 34);
    gridTabel->addColumn(QStringLiteral("extSum"), QString(), 48);
    // Lowered so that the header's own minimum does not force the narrow day columns wider than
    // asked.
    gridTabel->horizontalHeader()->setMinimumSectionSize(20);
    new FrozenColumn(gridTabel, gridTabel->columnByField(QStringLiteral("FIO"))->index());
    // The day columns and the total take no filter.
    for (int c = 1; c < gridTabel->columnCount(); ++c)
        if (kit::FilterCell* cell = gridTabel->filterRow()->cell(c)) {
            cell->setEnabled(false);
            cell->setFocusPolicy(Qt::NoFocus);
        }

    labTabelHours = NewLabel(panel, QStringLiteral("labTabelHours"), 16, 8);
    auto* hours = new HoursEdit(srcTabel, QStringLiteral("Hours"), panel);
    // The result is dropped: a refused value is undone inside editTabelHoursExit, not by holding
    // the focus.
    hours->beforeLeave = [this] {
        if (!m_closing)
            kit::runGuarded([this] { editTabelHoursExit(); });
    };
    editTabelHours = hours;
    Place(editTabelHours, QStringLiteral("editTabelHours"), 16, 26, 120);
    labTabelComments = NewLabel(panel, QStringLiteral("labTabelComments"), 16, 62);
    editTabelComments = new kit::DbEdit(srcTabel, QStringLiteral("Comments"), panel);
    Place(editTabelComments, QStringLiteral("editTabelComments"), 16, 80, 400);
    panel->setMinimumSize(440, 116);
    QWidget::setTabOrder(editTabelHours, editTabelComments);
    FollowPanelWidth(ScrollBoxTabelForm, {editTabelComments});
}

// --- the month ------------------------------------------------------------------------------------

void TJobForm::SetTabelPeriod()
{
    // A cleared picker falls back on the month last used, and on today when there is none yet.
    QDate d = editTabelDate->date();
    if (!d.isValid())
        d = m_tabelDate.isValid() ? m_tabelDate : QDate::currentDate();
    m_tabelDate = d;
    dsTabelView->setParam(QStringLiteral("mon"), d.month());
    dsTabelView->setParam(QStringLiteral("year"), d.year());
    // addMonths carries over the year's end, so December is followed by the first of January. Both
    // data sets are set together to stay on one month.
    const QDate first(d.year(), d.month(), 1);
    dsTabel->setParam(QStringLiteral("first"), first);
    dsTabel->setParam(QStringLiteral("next"), first.addMonths(1));
}

void TJobForm::dsTabelViewBeforeOpen()
{
    // This also sets the parameters of dsTabel, which must therefore be opened after the view to
    // read the same month.
    SetTabelPeriod();
}

void TJobForm::editTabelDateChange()
{
    const QDate d = editTabelDate->date();
    if (!d.isValid()) {
        // A cleared picker keeps the month shown.
        if (m_tabelDate.isValid())
            editTabelDate->setDate(m_tabelDate);
        return;
    }
    const bool sameMonth =
        m_tabelDate.isValid() && m_tabelDate.year() == d.year() && m_tabelDate.month() == d.month();
    // Kept within the same month too, so a cleared picker gets back the day chosen last.
    m_tabelDate = d;
    if (sameMonth)
        return;
    if (dsTabelView->isActive())
        RefreshKeepPosition(dsTabelView, false);
    else if (TabSheetTabel->isShowing())
        dsTabelView->open();
    // The rows of the new month.
    if (dsTabel->isActive()) {
        // Posted before the close, which would lose the hours still being edited.
        if (dsTabel->isEditing())
            dsTabel->post();
        dsTabel->close();
        dsTabel->open();
        QueueTabelCellRecord();
    }
}

// --- the cell under the cursor -------------------------------------------------------------------

void TJobForm::TabelShown()
{
    QueueTabelCellRecord();
}

void TJobForm::QueueTabelCellRecord()
{
    // Several cursor moves before the event loop runs end in one call, which looks at the cell
    // where the cursor finally stands.
    if (m_tabelQueued || m_closing)
        return;
    m_tabelQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { kit::runGuarded([this] { TabelCellRecord(); }); }, Qt::QueuedConnection);
}

// There are three outcomes: false with dayColumn false for the name or total, false with dayColumn
// true for a day without a usable record, and true with day and person filled in.
bool TJobForm::TabelCell(QDate& day, qint64& person, bool& dayColumn) const
{
    dayColumn = false;
    kit::GridColumn* column = gridTabel->currentColumn();
    if (!column)
        return false;
    const QString name = column->fieldName();
    if (!name.contains(QLatin1String("ext"), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("extSum"), Qt::CaseInsensitive) == 0)
        return false;
    dayColumn = true;
    bool ok = false;
    // "ext7" gives 7 and "ext31" gives 31; mid copes with the shorter name.
    const int n = name.mid(3, 2).toInt(&ok);
    if (!ok || !dsTabelView->isActive() || dsTabelView->isEmpty())
        return false;
    // The month the view shows, not the picker's (it may have been cleared).
    day = QDate(dsTabelView->param(QStringLiteral("year")).toInt(),
                dsTabelView->param(QStringLiteral("mon")).toInt(), n);
    // Column 31 in a month of 30 days makes an invalid date and ends here.
    if (!day.isValid())
        return false;
    person = dsTabelView->fieldByName(QStringLiteral("ID_Person"))->asInteger();
    return person > 0;
}

void TJobForm::ShowTabelRecord(bool shown)
{
    // The panel is emptied by taking the data set off its source; dsTabel itself stays open with
    // its rows.
    kit::DataSet* want = shown ? dsTabel : nullptr;
    if (srcTabel->dataSet() != want)
        srcTabel->setDataSet(want);
}

void TJobForm::IndexTabelRows()
{
    m_tabelRows.clear();
    // Set even if a field is missing below: the index then counts as built and stays empty.
    m_tabelIndexed = true;
    kit::Field* p = dsTabel->findField(QStringLiteral("IPerson"));
    kit::Field* d = dsTabel->findField(QStringLiteral("NDate"));
    if (!p || !d)
        return;
    const int n = dsTabel->recordCount();
    m_tabelRows.reserve(n);
    for (int r = 0; r < n; ++r) {
        const auto key = tabelKey(dsTabel->valueAt(r, p->index()), dsTabel->valueAt(r, d->index()));
        // Index entries count from 1, as setRecNo expects, while valueAt counts from 0. If a
        // person has two rows for a day, the first one is kept.
        if (key.first != 0 && !m_tabelRows.contains(key))
            m_tabelRows.insert(key, r + 1);
    }
}

int TJobForm::TabelRowOf(qint64 person, const QDate& day)
{
    if (!dsTabel->isActive())
        return 0;
    const QPair<qint64, qint64> key {person, day.toJulianDay()};
    kit::Field* p = dsTabel->findField(QStringLiteral("IPerson"));
    kit::Field* d = dsTabel->findField(QStringLiteral("NDate"));
    if (!p || !d)
        return 0;
    // The first pass trusts the index at hand. If the row found no longer holds the key, the index
    // is rebuilt and tried once more, and a second mismatch gives 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_tabelIndexed)
            IndexTabelRows();
        const auto it = m_tabelRows.constFind(key);
        if (it == m_tabelRows.constEnd())
            return 0;
        const int row = *it;
        if (row <= dsTabel->recordCount() &&
            tabelKey(dsTabel->valueAt(row - 1, p->index()), dsTabel->valueAt(row - 1, d->index())) == key)
            return row;
        m_tabelIndexed = false; // rows moved: read the index again
    }
    return 0;
}

void TJobForm::TabelCellRecord()
{
    // Cleared before the early returns, or one of them would block every later request.
    m_tabelQueued = false;
    if (m_closing || !TabSheetTabel->isShowing() || !dsTabel->isActive() || !gridTabel->hasFocus())
        return;
    QDate day;
    qint64 person = 0;
    bool dayColumn = false;
    const bool cell = TabelCell(day, person, dayColumn);
    // The name and the total leave the panel where it was; a pending edit
    // of the panel stays until it is posted.
    if (!dayColumn || dsTabel->isEditing())
        return;
    if (!cell) {
        // A day the month does not have: no row, nothing to edit.
        ShowTabelRecord(false);
        return;
    }
    // Record numbers start at 1, so 0 can stand for no row.
    if (const int row = TabelRowOf(person, day)) {
        dsTabel->setRecNo(row);
        ShowTabelRecord(true);
        return;
    }
    // Without the add right the cell has no row: the panel shows none
    // rather than another day's.
    if (!HasRight(QStringLiteral("A"))) {
        ShowTabelRecord(false);
        return;
    }
    // Visiting an empty day cell is enough to store a row with 0 hours, which gives the panel a
    // record to edit.
    dsTabel->append();
    try {
        dsTabel->fieldByName(QStringLiteral("NDate"))->setValue(QDateTime(day, QTime(0, 0)));
        dsTabel->fieldByName(QStringLiteral("IPerson"))->setValue(person);
        dsTabel->fieldByName(QStringLiteral("Hours"))->setValue(0);
        dsTabel->post();
    } catch (...) {
        // A failed row is cancelled, since a data set left in edit would stop every later cell
        // change above. The error then goes on to runGuarded.
        if (dsTabel->isEditing())
            dsTabel->cancel();
        ShowTabelRecord(false);
        throw;
    }
    // Adding the new row to the index avoids reading all rows again for the next cell.
    m_tabelRows.insert({person, day.toJulianDay()}, dsTabel->recNo());
    ShowTabelRecord(true);
}

void TJobForm::dsTabelAfterPost()
{
    // The day cell and the month's total show the new hours.
    if (dsTabelView->isActive())
        RefreshKeepPosition(dsTabelView, false);
}

// --- the record panel ---------------------------------------------------------------------------------

void TJobForm::gridTabelDblClick()
{
    if (editTabelHours->isEnabled())
        editTabelHours->setFocus(Qt::OtherFocusReason);
}

// False means only that the hours were out of range; untouched text passes without being read.
bool TJobForm::editTabelHoursExit()
{
    if (!editTabelHours->isModified())
        return true;
    bool ok = false;
    const double hours = kit::format::textToNumber(editTabelHours->text(), &ok);
    if (!ok) {
        // Text that is no number becomes zero and passes, so it is written as zero hours and not
        // refused.
        editTabelHours->setText(QStringLiteral("0.0"));
        return true;
    }
    // Both ends are allowed: 24 passes, 24.5 is refused and the editor goes back to the field's
    // value.
    if (hours < 0 || hours > 24) {
        ShowError(TranslateKey(QStringLiteral("TNS_TABEL_HOURS_RANGE")));
        editTabelHours->reset();
        // Typing alone may have opened the edit. It is cancelled only when no field has changed,
        // so a new comment is kept.
        if (dsTabel->isEditing() && !dsTabel->isModified())
            dsTabel->cancel();
        return false;
    }
    return true;
}

void TJobForm::ScrollBoxTabelFormExit()
{
    // Leaving the panel stores the row; while it stayed in edit, TabelCellRecord would not follow
    // the cursor to another cell.
    if (dsTabel->isActive() && dsTabel->isEditing())
        dsTabel->post();
}
