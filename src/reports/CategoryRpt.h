#pragma once
// A report of one category of the summary view (the works, or the materials
// given out) for the current object or all objects, with totals per currency.
// The works and the materials reports are this one form with other names,
// texts and positions.

#include "kit/report/Report.h"
#include "reports/ReportHelpers.h"

namespace kit {
class DataSet;
class ReportPreview;
} // namespace kit

struct CategoryReportLayout {
    const char* objectName;  // "JobReport"
    const char* dataSetName; // "ADODataSet1"
    const char* designSql;   // the statement of the design, replaced before printing
    const char* categoryKey; // the translated Category the rows have
    const char* titleKey;    // the report's title
    double headHeight;       // the column header band
    const char* nameLabel;   // head of the name column, and its text
    const char* nameKey;
    const char* priceKey; // head of the price column
    const char* detailBand;
    double nameWidth;
    double footHeight; // the totals band
    double footTop;    // the top of its line of totals
    const char* totalLabel;
    double totalLeft;
    const char* sumPrefix; // "labSum1": labSum1Doll, labSum1Rub, ...
    const char* section;
};

class TCategoryReport : public kit::Report {
    Q_OBJECT
public:
    TCategoryReport(const CategoryReportLayout& layout, QObject* parent);

    // What the print command runs: the title, then the preview.
    kit::ReportPreview* Preview(QWidget* parent = nullptr);

    void QuickRepBeforePrint(kit::Report& sender, bool& PrintReport);

protected:
    kit::DataSet* rows() const { return m_rows; }

private:
    void build();
    const CategoryReportLayout& m_layout;
    kit::DataSet* m_rows = nullptr;
    kit::ReportBand* m_head = nullptr;
    kit::ReportBand* m_detail = nullptr;
    kit::ReportBand* m_foot = nullptr;
    QList<LineColumn> m_lines;
    MoneyColumns m_money;
};
