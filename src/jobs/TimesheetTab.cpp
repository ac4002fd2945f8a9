/*
 * Shows one month of hours as a grid of people by days and edits the row behind the current cell
 * in a panel. Two data sets work side by side: m_view feeds the grid, m_record holds the month's
 * stored rows, and SetPeriod gives both the same month before either opens. A change of cell
 * queues CellRecord, which finds the stored row through an index by person and day, or adds one,
 * and attaches it to the panel's editors. Posting that row refreshes the view, and focus leaving
 * the panel posts a pending edit.
 */
#include "jobs/TimesheetTab.h"

#include "access/ZundADODataSet.h"
#include "database/DatabaseCreator.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "jobs/FrozenColumn.h"
#include "jobs/HoursEdit.h"
#include "jobs/PeopleList.h"
#include "jobs/RecordTab.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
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

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>

namespace {

// Makes the index key from a person and a day that may arrive as a date, a date with time or ISO
// text. The time is dropped, so person 7 at any hour of 1 January 2000 gives {7, 2451545}, the
// second number being the Julian day. A null person or an unreadable day gives {0, 0}, which
// IndexRows leaves out.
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

// A narrow face of the grid's size where the system has one.
QFont DayFont(const QFont& base)
{
    QFont f = base;
    for (const QString& family : {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow")})
        if (QFontDatabase::hasFamily(family)) {
            f.setFamilies({family});
            return f;
        }
    // Neither family is installed: the grid's own font is kept and asked for in a condensed
    // stretch.
    f.setStretch(QFont::Condensed);
    return f;
}

// The wider of two samples, the hours in the cell font and the day number in the header font, each
// with 6 pixels added. Samples of 22 and 14 pixels give 28 and 20, so the column is 28 wide.
int DayColumnWidth(const QFont& dayFont, const QFontMetrics& header)
{
    const QFontMetrics cells(dayFont);
    return std::max(cells.horizontalAdvance(QStringLiteral("10.5")) + 6,
                    header.horizontalAdvance(QStringLiteral("31")) + 6);
}

} // namespace

TTimesheetTab::TTimesheetTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
    , m_sheet(sheet)
{
    setObjectName(sheet->objectName() + QStringLiteral("Tab"));
    m_view = NewTabDataSet(this, frame.JobConnection(), QStringLiteral("dsTabelView"), tabelViewSql());
    m_viewSource = NewTabSource(m_view, QStringLiteral("srcTabelView"), this);
    // The cells only ever ask for rows of the month shown: reading every
    // month's rows would make opening the timesheet grow with its history.
    m_record = NewTabDataSet(this, frame.JobConnection(), QStringLiteral("dsTabel"),
                             QStringLiteral("select * from Tabel where NDate >= :first and NDate < :next;"));
    m_recordSource = NewTabSource(m_record, QStringLiteral("srcTabel"), this);
    // The widgets come first, as BindRules connects to the grid, the month picker and the hours
    // editor.
    BuildWidgets();
    BindRules();
    connect(&people, &TPeopleList::filterAsked, this,
            [this](const QString& value) { TogglePersonFilter(m_grid, value); });
    // The month shown first.
    m_month->setValue(QDateTime::currentDateTime());
}

kit::DataSet* TTimesheetTab::view() const
{
    return m_view;
}

QWidget* TTimesheetTab::grid() const
{
    return m_grid;
}

QList<kit::DataSet*> TTimesheetTab::lists() const
{
    return {m_view, m_record};
}

void TTimesheetTab::BuildWidgets()
{
    const RecordPage page = BuildRecordPage(m_sheet, QStringLiteral("ScrollBoxTabel"),
                                            QStringLiteral("Panel8"), QStringLiteral("ScrollBoxTabelForm"));
    m_gridPanel = page.gridPanel;
    m_form = page.form;
    m_month = new kit::DbDateEdit(m_gridPanel);
    m_month->setObjectName(QStringLiteral("editTabelDate"));
    m_month->setDateOnly(true);
    m_month->setMaximumWidth(160);
    m_gridPanel->layout()->addWidget(m_month);
    m_grid = NewViewGrid(m_gridPanel, QStringLiteral("gridTabel"), m_viewSource, false);
    m_grid->setFilterRowVisible(true);
    // A whole month side by side: the hours take a narrow face, so "10.5"
    // fits a column of which a 1280-pixel screen shows 31.
    m_dayFont = DayFont(m_grid->font());
    const int dayWidth = DayColumnWidth(m_dayFont, m_grid->horizontalHeader()->fontMetrics());
    {
        const kit::DataGrid::ColumnBatch batch(m_grid);
        m_grid->addColumn(QStringLiteral("FIO"), QString(), 120);
        // All 31 columns exist in every month. Cell reads the day back from the field name, so the
        // "ext" prefix and the number after it must stay in step with it.
        for (int day = 1; day <= 31; ++day)
            m_grid->addColumn(QStringLiteral("ext%1").arg(day), QString::number(day), dayWidth);
        m_grid->addColumn(QStringLiteral("extSum"), QString(), 44);
    }
    // The header would otherwise hold narrow day columns at its own minimum. A dayWidth of 28
    // gives a minimum of 20, one of 18 gives 18.
    m_grid->horizontalHeader()->setMinimumSectionSize(std::min(20, dayWidth));
    new TFrozenColumn(m_grid, m_grid->columnByField(QStringLiteral("FIO"))->index());
    // The day columns and the total take no filter.
    for (int c = 1; c < m_grid->columnCount(); ++c)
        if (kit::FilterCell* cell = m_grid->filterRow()->cell(c)) {
            cell->setEnabled(false);
            cell->setFocusPolicy(Qt::NoFocus);
            cell->setOffered(false);
        }
    // The painter already on the grid is kept and called first. The day font is set after it, so
    // the earlier painter cannot override it.
    auto paint = m_grid->onDrawColumnCell;
    m_grid->onDrawColumnCell = [this, paint](const kit::DataGrid::CellInfo& c, QStyleOptionViewItem& o) {
        if (paint)
            paint(c, o);
        if (c.field && c.field->fieldName() != QLatin1String("FIO")) {
            o.font = m_dayFont;
            // The column is as wide as "10.5"; the style's margins would cut it short.
            o.textElideMode = Qt::ElideNone;
        }
    };

    QWidget* panel = m_form->widget();
    m_hoursLabel = new QLabel(panel);
    m_hoursLabel->setObjectName(QStringLiteral("labTabelHours"));
    m_hoursLabel->move(16, 8);
    m_hours = new THoursEdit(m_recordSource, QStringLiteral("Hours"), panel);
    m_hours->setObjectName(QStringLiteral("editTabelHours"));
    m_hours->setGeometry(16, 26, 120, 24);
    m_commentsLabel = new QLabel(panel);
    m_commentsLabel->setObjectName(QStringLiteral("labTabelComments"));
    m_commentsLabel->move(16, 62);
    m_comments = new kit::DbEdit(m_recordSource, QStringLiteral("Comments"), panel);
    m_comments->setObjectName(QStringLiteral("editTabelComments"));
    m_comments->setGeometry(16, 80, 400, 24);
    panel->setMinimumSize(440, 116);
    QWidget::setTabOrder(m_hours, m_comments);
    FollowPanelWidth(m_form, {m_comments});
}

void TTimesheetTab::BindRules()
{
    // Both data sets take their parameters here, so either may open first and still match the
    // month of the other.
    m_view->beforeOpen = kit::bound(this, [this](kit::DataSet&) {
        if (!m_frame.Closing())
            SetPeriod();
    });
    m_record->beforeOpen = kit::bound(this, [this](kit::DataSet&) {
        if (!m_frame.Closing())
            SetPeriod();
    });
    // The day cell and the month's total show the new hours.
    m_record->afterPost = kit::bound(this, [this](kit::DataSet&) {
        // Posting can happen while the view is closed; there is nothing to refresh then, and its
        // next opening reads the new hours.
        if (m_view->isActive())
            RefreshKeepPosition(m_view, false);
    });
    connect(m_view, &kit::DataSet::opened, this, [this] { ApplyLabels(); });
    // The index of the Tabel rows is read again after each opening.
    connect(m_record, &kit::DataSet::opened, this, [this] { m_indexed = false; });
    // Row numbers mean nothing once the rows are gone, so the index goes with them.
    connect(m_record, &kit::DataSet::closed, this, [this] {
        m_indexed = false;
        m_rows.clear();
    });
    // The row of the cell is found once the cell has changed, never while
    // the grid paints: a post and a refresh there would re-enter its model.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { QueueCellRecord(); });
    connect(m_grid, &kit::DataGrid::dblClicked, this, [this] { EditHours(); });
    m_month->onChange = kit::bound(this, [this] {
        if (!m_frame.Closing())
            MonthChanged();
    });
    m_hours->setBeforeLeave(kit::bound(this, [this] {
        if (!m_frame.Closing())
            kit::runGuarded([this] { HoursLeft(); });
    }));
    // Leaving the record panel posts it; the connection ends with this tab.
    connect(qApp, &QApplication::focusChanged, this, &TTimesheetTab::FocusChanged);
}

void TTimesheetTab::Translate()
{
    m_hoursLabel->setText(TranslateKey(QStringLiteral("TNS_WORK_HOURS")));
    // The labels are placed by hand, not by a layout, so they must be resized for a longer text or
    // it would be cut off.
    m_hoursLabel->adjustSize();
    m_commentsLabel->setText(TranslateKey(QStringLiteral("TNS_COMMENTS")));
    m_commentsLabel->adjustSize();
    ApplyLabels();
}

void TTimesheetTab::ApplyLabels()
{
    if (m_view->fieldCount() == 0)
        return;
    if (kit::Field* f = m_view->findField(QStringLiteral("FIO")))
        f->setDisplayLabel(TranslateKey(QStringLiteral("TNS_FIO")));
    if (kit::Field* f = m_view->findField(QStringLiteral("extSum")))
        f->setDisplayLabel(TranslateKey(QStringLiteral("TNS_SUM")));
    for (int day = 1; day <= 31; ++day)
        if (kit::Field* f = m_view->findField(QStringLiteral("ext%1").arg(day)))
            f->setDisplayLabel(QString::number(day));
}

void TTimesheetTab::FocusChanged(QWidget* old, QWidget* now)
{
    if (!old || m_frame.Closing())
        return;
    // The signal reports focus changes of the whole application. Moving between two editors of the
    // panel posts nothing; only a move from inside to outside does.
    if (IsInside(old, m_form) && !IsInside(now, m_form))
        kit::runGuarded([this] {
            if (m_record->isActive() && m_record->isEditing())
                m_record->post();
        });
}

// --- the month ------------------------------------------------------------------------------------

void TTimesheetTab::SetPeriod()
{
    // The picker's date comes first, then the month last shown, then today, so the parameters get
    // a valid date even from a cleared picker.
    QDate d = m_month->date();
    if (!d.isValid())
        d = m_shownMonth.isValid() ? m_shownMonth : QDate::currentDate();
    m_shownMonth = d;
    m_view->setParam(QStringLiteral("mon"), d.month());
    m_view->setParam(QStringLiteral("year"), d.year());
    // The range includes its first day and excludes the next month's: 15 December 2024 gives 1
    // December 2024 and 1 January 2025. Rows of the 31st that carry a time of day still fall
    // inside.
    const QDate first(d.year(), d.month(), 1);
    m_record->setParam(QStringLiteral("first"), first);
    m_record->setParam(QStringLiteral("next"), first.addMonths(1));
}

void TTimesheetTab::MonthChanged()
{
    const QDate d = m_month->date();
    if (!d.isValid()) {
        // A cleared picker keeps the month shown.
        if (m_shownMonth.isValid())
            m_month->setDate(m_shownMonth);
        return;
    }
    // Picking another day of the month shown, say the 20th after the 3rd, reads nothing again.
    // This also ends the call if restoring a cleared picker reports a change of its own.
    const bool sameMonth =
        m_shownMonth.isValid() && m_shownMonth.year() == d.year() && m_shownMonth.month() == d.month();
    m_shownMonth = d;
    if (sameMonth)
        return;
    // A closed view on a hidden sheet stays closed; SetPeriod takes the picker's month when it is
    // opened later.
    if (m_view->isActive())
        RefreshKeepPosition(m_view, false);
    else if (m_sheet->isShowing())
        m_view->open();
    // The rows of the new month.
    if (m_record->isActive()) {
        // The pending edit belongs to a row of the old month and must be stored before closing
        // drops that row.
        if (m_record->isEditing())
            m_record->post();
        // Closing empties the index, and opening runs SetPeriod through beforeOpen, which moves
        // the date range to the new month.
        m_record->close();
        m_record->open();
        // The cursor may still be on the same cell, which gives no signal, yet that cell now
        // stands for another date.
        QueueCellRecord();
    }
}

// --- the cell under the cursor -------------------------------------------------------------------

void TTimesheetTab::Shown()
{
    if (m_sheet->isShowing() && m_view->isActive()) {
        // The focus is set before the call is queued because CellRecord does nothing while the
        // grid lacks it.
        m_grid->setFocus(Qt::OtherFocusReason);
        if (kit::GridColumn* today =
                m_grid->columnByField(QStringLiteral("ext%1").arg(QDate::currentDate().day())))
            m_grid->setCurrentColumn(today);
    }
    QueueCellRecord();
}

void TTimesheetTab::QueueCellRecord()
{
    // Several cell changes before the event loop runs end in one call, which looks at the cell
    // current by then.
    if (m_queued || m_frame.Closing())
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        this, [this] { kit::runGuarded([this] { CellRecord(); }); }, Qt::QueuedConnection);
}

// Tells three cases apart. The name or the total gives false with dayColumn false; a day column
// without a valid date or person gives false with dayColumn true; a usable cell gives true with
// day and person set.
bool TTimesheetTab::Cell(QDate& day, qint64& person, bool& dayColumn) const
{
    dayColumn = false;
    kit::GridColumn* column = m_grid->currentColumn();
    if (!column)
        return false;
    const QString name = column->fieldName();
    if (!name.contains(QLatin1String("ext"), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("extSum"), Qt::CaseInsensitive) == 0)
        return false;
    dayColumn = true;
    bool ok = false;
    // Two characters after the prefix are enough: "ext7" gives 7 and "ext31" gives 31.
    const int n = name.mid(3, 2).toInt(&ok);
    if (!ok || !m_view->isActive() || m_view->isEmpty())
        return false;
    // The month the view shows, not the picker's (it may have been cleared).
    day =
        QDate(m_view->param(QStringLiteral("year")).toInt(), m_view->param(QStringLiteral("mon")).toInt(), n);
    // Column 30 in February makes an invalid date, which CellRecord answers by emptying the panel.
    if (!day.isValid())
        return false;
    person = m_view->fieldByName(QStringLiteral("ID_Person"))->asInteger();
    return person > 0;
}

// Connects the panel's editors to m_record or cuts them off. The data set itself stays open, and a
// source already in the wanted state is left alone.
void TTimesheetTab::ShowRecord(bool shown)
{
    kit::DataSet* want = shown ? m_record : nullptr;
    if (m_recordSource->dataSet() != want)
        m_recordSource->setDataSet(want);
}

void TTimesheetTab::IndexRows()
{
    m_rows.clear();
    // Set before the field check, so a data set without these fields is not scanned again on each
    // lookup.
    m_indexed = true;
    kit::Field* p = m_record->findField(QStringLiteral("IPerson"));
    kit::Field* d = m_record->findField(QStringLiteral("NDate"));
    if (!p || !d)
        return;
    const int n = m_record->recordCount();
    m_rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        const auto key = tabelKey(m_record->valueAt(r, p->index()), m_record->valueAt(r, d->index()));
        // valueAt counts rows from 0 and setRecNo from 1, hence r + 1. When two rows share a
        // person and day, the first one is kept.
        if (key.first != 0 && !m_rows.contains(key))
            m_rows.insert(key, r + 1);
    }
}

// Gives the record number of a person's day, from 1, or 0 when there is none.
int TTimesheetTab::RowOf(qint64 person, const QDate& day)
{
    if (!m_record->isActive())
        return 0;
    const QPair<qint64, qint64> key {person, day.toJulianDay()};
    kit::Field* p = m_record->findField(QStringLiteral("IPerson"));
    kit::Field* d = m_record->findField(QStringLiteral("NDate"));
    if (!p || !d)
        return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_indexed)
            IndexRows();
        const auto it = m_rows.constFind(key);
        // A key not in the index counts as no row at once, without a second scan. Rows added while
        // the data set is open must therefore be put into the index, as CellRecord does, or a
        // second row would be added for the same day.
        if (it == m_rows.constEnd())
            return 0;
        const int row = *it;
        // The index may be out of date, so the row is compared with the key, after a range test
        // that keeps valueAt within the rows. If the index says 5 but the row now stands at 4, the
        // first pass drops the index and the second rebuilds it and returns 4.
        if (row <= m_record->recordCount() &&
            tabelKey(m_record->valueAt(row - 1, p->index()), m_record->valueAt(row - 1, d->index())) == key)
            return row;
        m_indexed = false; // rows moved: read the index again
    }
    return 0;
}

void TTimesheetTab::CellRecord()
{
    // Cleared before any return or exception, or no later cell change could queue a call again.
    m_queued = false;
    // Without the grid's focus the record stays put, so a refresh that moves the current cell
    // while the user is in the panel does not switch rows.
    if (m_frame.Closing() || !m_sheet->isShowing() || !m_record->isActive() || !m_grid->hasFocus())
        return;
    QDate day;
    qint64 person = 0;
    bool dayColumn = false;
    const bool cell = Cell(day, person, dayColumn);
    // The name and the total leave the panel where it was; a pending edit
    // of the panel stays until it is posted.
    if (!dayColumn || m_record->isEditing())
        return;
    if (!cell) {
        // A day the month does not have: no row, nothing to edit.
        ShowRecord(false);
        return;
    }
    if (const int row = RowOf(person, day)) {
        // The row is chosen before the source is attached, so editors that were cut off come back
        // on the right one.
        m_record->setRecNo(row);
        ShowRecord(true);
        return;
    }
    // Without the add right the cell has no row: the panel shows none
    // rather than another day's.
    if (!m_frame.GrantsRight(QStringLiteral("A"))) {
        ShowRecord(false);
        return;
    }
    // With the add right, just moving to an empty day stores a row of 0 hours, which gives the
    // editors a record to work on. Its post also refreshes the view through afterPost.
    m_record->append();
    try {
        m_record->fieldByName(QStringLiteral("NDate"))->setValue(QDateTime(day, QTime(0, 0)));
        m_record->fieldByName(QStringLiteral("IPerson"))->setValue(person);
        m_record->fieldByName(QStringLiteral("Hours"))->setValue(0);
        m_record->post();
    } catch (...) {
        // The row that was not stored goes; the error goes on to the guard
        // of the queued call, which shows it.
        if (m_record->isEditing())
            m_record->cancel();
        ShowRecord(false);
        throw;
    }
    // RowOf has just built the index without this key; adding it here saves a full scan at the
    // next cell.
    m_rows.insert({person, day.toJulianDay()}, m_record->recNo());
    ShowRecord(true);
}

// --- the record panel ---------------------------------------------------------------------------------

void TTimesheetTab::EditHours()
{
    if (m_hours->isEnabled())
        m_hours->setFocus(Qt::OtherFocusReason);
}

// Checks a changed entry and returns false only for a number outside 0 to 24, both ends allowed.
// So 8.5 and 24 pass, text that is no number becomes "0.0" and passes, and 25 shows the error and
// restores the field.
bool TTimesheetTab::HoursLeft()
{
    if (!m_hours->isModified())
        return true;
    bool ok = false;
    const double hours = kit::format::textToNumber(m_hours->text(), &ok);
    if (!ok) {
        m_hours->setText(QStringLiteral("0.0"));
        return true;
    }
    if (hours < 0 || hours > 24) {
        ShowError(TranslateKey(QStringLiteral("TNS_TABEL_HOURS_RANGE")));
        m_hours->reset();
        // With the entry taken back, an edit that changed nothing else is dropped. A changed
        // comment keeps the record in editing, so it is not lost.
        if (m_record->isEditing() && !m_record->isModified())
            m_record->cancel();
        return false;
    }
    return true;
}
