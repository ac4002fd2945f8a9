#pragma once
// The summary tab's chart: works, materials and income of the object
// chosen in the tree and the objects below it (or of all objects) by month,
// in one currency at a time, with the running balance as a line.

#include "jobs/ChartPanel.h"
#include "jobs/MoneyChartData.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace kit {
class Connection;
}

class TMoneyChart : public TChartPanel {
    Q_OBJECT
public:
    explicit TMoneyChart(QWidget* parent = nullptr);

    // Reads the sums again: of the object and those below it, or of all
    // objects while the show-all box is ticked (or no object is chosen).
    void Refresh(kit::Connection* connection, qint64 objectId, const QString& objectTitle);
    const TMoneyChartData& data() const { return m_data; }
    // The currency shown (0: none has an amount).
    int currency() const;
    void setCurrency(int id);
    QCheckBox* showAllBox() const { return m_showAll; }
    void Translate();

Q_SIGNALS:
    // The show-all box changed: the chart wants reading again.
    void scopeChanged();

private:
    void Draw();

    TMoneyChartData m_data;
    QLabel* m_currencyLabel = nullptr;
    QComboBox* m_currency = nullptr;
    QCheckBox* m_showAll = nullptr;
    QString m_objectTitle;
    bool m_all = true;
    bool m_filling = false;
};
