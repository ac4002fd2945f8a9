#pragma once
// The job window's summary tab: every active money movement of every object
// in the base form's grid on its first tab sheet, with the sums of the three
// currency columns in the grid's footer. The sheet and the grid stay the
// base form's; the tab owns the summary's data set and what it sets on the
// grid (columns, footer, painting), and opens and closes the summary as the
// sheet shows and hides.

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class TBaseGrid;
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

    // The sheet was shown or hidden: the summary opens or closes.
    void Activate(bool shown);
    // The column labels, from the language file.
    void Translate();

private:
    void CreateColumns();
    void ApplyLabels();

    kit::TabSheet* m_sheet = nullptr;
    TBaseGrid* m_grid = nullptr;
    TZundADODataSet* m_summary = nullptr;
    kit::DataSource* m_summarySource = nullptr;
    QList<std::pair<QString, QString>> m_labels;
};
