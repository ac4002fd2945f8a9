#pragma once
// The job window's summary tab: every active money movement of every object
// in the base form's grid on its first tab sheet, with a column per currency
// summed in the grid's footer. The sheet and the grid stay the
// base form's; the tab owns the summary's data set and what it sets on the
// grid (columns, footer, painting), and opens and closes the summary as the
// sheet shows and hides.

#include "jobs/MoneyColumns.h"

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class QTabBar;
class TBaseGrid;
class TJobContext;
class TMoneyChart;
class TZundADODataSet;

namespace kit {
class Connection;
class DataSet;
class DataSource;
class TabSheet;
} // namespace kit

class TSummaryTab : public QObject {
    Q_OBJECT
public:
    TSummaryTab(kit::Connection* connection, kit::TabSheet* sheet, TBaseGrid* grid, QObject* parent);

    kit::TabSheet* sheet() const { return m_sheet; }
    // The summary: the window's main data set.
    kit::DataSet* view() const;

    // The sheet was shown or hidden: the summary opens or closes. Shown, it
    // reads the currencies first, for a column of each one added meanwhile.
    void Activate(bool shown);
    // The column labels, from the language file.
    void Translate();
    // The chart page beside the grid: money by month of the tree's object.
    void AddChart(TJobContext& frame);
    TMoneyChart* chart() const { return m_chart; }
    // Shows the grid (0) or the chart (1).
    void ShowPage(int page);

Q_SIGNALS:
    // The summary reads from another source (a currency's column came or
    // went): the window's value lists and grouping follow.
    void statementChanged();

private:
    void CreateColumns();
    void ApplyLabels();
    // Reads the chart again, now or (queued) once the tree's row settles.
    void RefreshChart();
    void QueueChartRefresh();

    kit::Connection* m_connection = nullptr;
    kit::TabSheet* m_sheet = nullptr;
    TBaseGrid* m_grid = nullptr;
    TZundADODataSet* m_summary = nullptr;
    kit::DataSource* m_summarySource = nullptr;
    QList<std::pair<QString, QString>> m_labels;
    TMoneyColumns m_money;
    TJobContext* m_frame = nullptr;
    QTabBar* m_pages = nullptr;
    TMoneyChart* m_chart = nullptr;
    bool m_chartQueued = false;
};
