#pragma once
// The timesheet's chart: the hours of each person in the month the
// timesheet shows, or of the year by month (a stack of the people). It
// takes the grid's place while its page is chosen, and follows the month
// the timesheet's view was last read for.

#include "jobs/ChartPanel.h"

#include <QDate>

class QComboBox;
class QTabBar;
class TTimesheetTab;

namespace kit {
class Connection;
}

struct PersonHours {
    qint64 person = 0;
    QString name;
    QList<double> hours; // one per category: the month alone, or its year's twelve
};

class THoursChart : public TChartPanel {
    Q_OBJECT
public:
    THoursChart(TTimesheetTab& timesheet, kit::Connection* connection);

    // The people's hours: in the month of `month`, or (year) in each month
    // of its year; by name.
    static QList<PersonHours> Read(kit::Connection& connection, const QDate& month, bool year);
    void Refresh();
    bool yearView() const;
    void setYearView(bool year);
    // Shows the grid (0) or the chart (1).
    void ShowPage(int page);
    void Translate();

private:
    QDate ShownMonth() const;

    TTimesheetTab& m_timesheet;
    kit::Connection* m_connection;
    QComboBox* m_mode = nullptr;
    QTabBar* m_pages = nullptr;
    QWidget* m_grid = nullptr;
};
