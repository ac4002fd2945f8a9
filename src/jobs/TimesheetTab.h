#pragma once
// The timesheet sub-tab of the personnel tab: the hours of each person on
// each day of a month, one Tabel row per person and day, found or (with
// the add right) made for the cell under the cursor and edited in the
// panel below the grid. Its record does not follow the view by a key, so
// it is no record tab: the frame opens its lists like a plain tab's.

#include <QDate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>

class QLabel;
class QScrollArea;
class QWidget;
class TJobContext;
class THoursEdit;
class TPeopleList;
class TZundADODataSet;
class TZundDBGrid;

namespace kit {
class DataSet;
class DataSource;
class DbDateEdit;
class DbEdit;
class TabSheet;
} // namespace kit

class TTimesheetTab : public QObject {
    Q_OBJECT
public:
    TTimesheetTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent);

    kit::TabSheet* sheet() const { return m_sheet; }
    // Where a page beside the grid goes (the hours chart), and the grid it
    // takes turns with.
    QWidget* gridPanel() const { return m_gridPanel; }
    QWidget* grid() const;
    // The grid's view, and the lists opened on showing, in order.
    kit::DataSet* view() const;
    QList<kit::DataSet*> lists() const;
    // The tab was shown (after its lists opened): the cursor goes to
    // today's column and the cell's row is found.
    void Shown();
    void Translate();

private:
    void BuildWidgets();
    void BindRules();
    void ApplyLabels();
    void SetPeriod();
    void MonthChanged();
    void QueueCellRecord();
    // Finds, or with the add right creates, the Tabel row of the cell under
    // the cursor; run queued after the current cell changes.
    void CellRecord();
    // The day and person of the current cell; false on a column that is no
    // day, or a day the month does not have.
    bool Cell(QDate& day, qint64& person, bool& dayColumn) const;
    // The record panel shows the row of the record, or (no row for the
    // cell) nothing and takes no input.
    void ShowRecord(bool shown);
    // The row number of the record for (person, day), from an index built
    // once per opening; 0 when there is none.
    int RowOf(qint64 person, const QDate& day);
    void IndexRows();
    void EditHours();
    // The hours typed: "0.0" for text that is no number; false (after a
    // message, the hours as they were) for a number outside 0 to 24.
    bool HoursLeft();
    void FocusChanged(QWidget* old, QWidget* now);

    TJobContext& m_frame;
    kit::TabSheet* m_sheet;
    TZundADODataSet* m_view = nullptr;
    TZundADODataSet* m_record = nullptr;
    kit::DataSource* m_viewSource = nullptr;
    kit::DataSource* m_recordSource = nullptr;
    QWidget* m_gridPanel = nullptr;
    QScrollArea* m_form = nullptr;
    kit::DbDateEdit* m_month = nullptr;
    TZundDBGrid* m_grid = nullptr;
    QFont m_dayFont;
    QLabel* m_hoursLabel = nullptr;
    THoursEdit* m_hours = nullptr;
    QLabel* m_commentsLabel = nullptr;
    kit::DbEdit* m_comments = nullptr;
    QHash<QPair<qint64, qint64>, int> m_rows; // (person, Julian day) -> row number
    bool m_indexed = false;
    bool m_queued = false;
    QDate m_shownMonth; // the picker's last date: the month shown
};
