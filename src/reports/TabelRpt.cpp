/*
 * Builds a printable month sheet whose empty lines come from a query that yields constant rows.
 * The constructor composes the query text and lays out the bands once; the query is opened later,
 * by the handler that build() hangs on beforePrint. Day captions and vertical rules both take
 * their places from RuleX, so the head and the lines below it stay aligned.
 */
#include "reports/TabelRpt.h"

#include "kit/data/DataSet.h"
#include "kit/report/ReportFont.h"
#include "reports/ReportHelpers.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

using kit::BandKind;
using kit::reportFont;

TTabelReport* TabelReport = nullptr;

namespace {
constexpr int DayColumns = 31;
constexpr double FullWidth = 190.0;
} // namespace

TTabelReport::TTabelReport(QObject* parent)
    : kit::Report(parent)
{
    setObjectName(QStringLiteral("TabelReport"));
    ADOQuery1 = new kit::Query(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // Nine selects joined by union all: with four rows in currency the blank gets 36 lines. A
    // plain union would merge the equal rows into one.
    QStringList lines;
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            lines << QStringLiteral("union all ");
        lines << QStringLiteral("select '1' from [currency]");
    }
    lines.last() += QLatin1Char(';');
    ADOQuery1->setSql(lines);
    build();
}

void TTabelReport::build()
{
    // The report's own heading first, then the blank's column heads.
    AddReportHeading(*this);
    // Captions are fixed texts of the blank, not translated.
    kit::ReportBand* b1 = addBand(BandKind::Title, QStringLiteral("QRBand1"), 7.2);
    b1->addRect(QStringLiteral("QRShape1"), QRectF(0, 0, FullWidth, 7.5));
    const QFont font = reportFont(8);
    b1->addLabel(QStringLiteral("QRLabel1"), QStringLiteral("ФИО"), 6.8, 2.0, font);
    // QRLabel2 to QRLabel32 hold the days, each centred between its two rules: day 1 spans 21.2 to
    // 26.28.
    for (int d = 0; d < DayColumns; ++d) {
        kit::ReportLabel* l = b1->addLabel(QStringLiteral("QRLabel%1").arg(d + 2), QString::number(d + 1),
                                           RuleX(d), 2.0, font, Qt::AlignHCenter, RuleX(d + 1) - RuleX(d));
        l->setAutoSize(true);
    }
    b1->addLabel(QStringLiteral("QRLabel33"), QStringLiteral("Итого"), 181.2, 2.0, font);

    kit::ReportBand* b2 = addBand(BandKind::Detail, QStringLiteral("QRBand2"), 7.0);
    b2->setDataSet(ADOQuery1);
    b2->addRect(QStringLiteral("QRShape34"), QRectF(0, 0, FullWidth, 7.0));
    // 31 columns need 32 rules, hence <=. The last stands at 21.2 + 31 * 5.08 = 178.68 and opens
    // the total column.
    for (int k = 0; k <= DayColumns; ++k) {
        b1->addVLine(QStringLiteral("QRShape%1").arg(k + 2), RuleX(k));
        b2->addVLine(QStringLiteral("QRShape%1").arg(k + 35), RuleX(k));
    }
    addSection(QStringLiteral("Lines"), nullptr, b2, nullptr);

    using namespace std::placeholders;
    beforePrint = std::bind(&TTabelReport::QuickRepBeforePrint, this, _1, _2);
}

kit::ReportPreview* TTabelReport::Preview(QWidget* parent)
{
    // Set on each call, so a language switched since the last preview shows.
    setTitle(TranslateKey(QStringLiteral("TNS_TABEL")));
    ApplyPreviewTexts();
    return preview(parent);
}

void TTabelReport::QuickRepBeforePrint(kit::Report&, bool& PrintReport)
{
    // Open since the first preview; the blank keeps its number of lines.
    if (!ADOQuery1->isActive()) {
        ADOQuery1->setConnection(MainConnection());
        ADOQuery1->open();
    }
    // A blank for any object: no object line.
    SetReportHeading(*this, TranslateKey(QStringLiteral("TNS_TABEL")), QString());
    PrintReport = true;
}
