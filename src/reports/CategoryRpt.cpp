/*
 * Prints one category of PivotView as a single section: a head band, a line per row and a band of
 * totals. build() makes the bands once with empty captions; before printing, QuickRepBeforePrint
 * selects the rows, translates the captions and adds the money columns those rows need. Its steps
 * depend on each other: rows before totals, totals before column widths, widths before the paper's
 * orientation, and the orientation before anything that reads a column's position.
 */
#include "reports/CategoryRpt.h"

#include "kit/data/DataSet.h"
#include "kit/report/ReportFont.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

using kit::BandKind;
using kit::reportFont;

namespace {
QString L(const char* s)
{
    return QString::fromLatin1(s);
}
constexpr double HeadTop = 5.9;
} // namespace

// Only a reference to the layout is kept, so the layout must outlive the report.
TCategoryReport::TCategoryReport(const CategoryReportLayout& layout, QObject* parent)
    : kit::Report(parent)
    , m_layout(layout)
{
    setObjectName(L(layout.objectName));
    m_rows = new kit::DataSet(this);
    m_rows->setObjectName(L(layout.dataSetName));
    m_rows->setCommandText(QString::fromUtf8(layout.designSql));
    build();
}

void TCategoryReport::build()
{
    const CategoryReportLayout& l = m_layout;
    AddReportHeading(*this);
    m_head = addBand(BandKind::GroupHeader, QStringLiteral("QRBand1"), l.headHeight);
    m_head->addHLine(QStringLiteral("QRShape1"), 0);
    m_head->addHLine(QStringLiteral("QRShape2"), 10.2);
    m_head->addLabel(L(l.nameLabel), QString(), 3.4, 3.4, reportFont(8, true));
    // The layout varies only the name's width. The name starts at 3.4, so a width of 88.0 or more
    // leaves no gap before the next column at 91.4.
    const PivotColumns columns {l.nameWidth, 91.4, 15.5, 110.1, 125.3};
    AddPivotHeads(m_head, QString(), columns, 3.9);
    m_head->addLabel(QStringLiteral("labSum"), QString(), 162.6, 1.0, reportFont(8, true));

    m_detail = AddPivotDetailBand(*this, L(l.detailBand), m_rows, columns);
    m_lines = PivotLineColumns(m_head, QString(), m_detail, columns);

    m_foot = addBand(BandKind::GroupFooter, QStringLiteral("QRBand3"), l.footHeight);
    m_foot->setColor(MoneyGreen);
    m_foot->addLabel(L(l.totalLabel), QString(), l.totalLeft, l.footTop, reportFont(6, true));

    addSection(L(l.section), m_head, m_detail, m_foot);

    beforePrint = [this](kit::Report& r, bool& print) { QuickRepBeforePrint(r, print); };
}

kit::ReportPreview* TCategoryReport::Preview(QWidget* parent)
{
    setTitle(TranslateKey(L(m_layout.titleKey)));
    ApplyPreviewTexts();
    return preview(parent);
}

void TCategoryReport::QuickRepBeforePrint(kit::Report&, bool& PrintReport)
{
    const ReportObject object = CurrentReportObject();
    SetPivotStatement(*m_rows, L(m_layout.categoryKey), object);
    m_rows->setConnection(MainConnection());
    m_rows->open();

    const char* const captions[][2] = {
        {m_layout.nameLabel, m_layout.nameKey},      {m_layout.totalLabel, "TNS_PIVOT_TOTAL"},
        {"labUnitWhat", "TNS_PIVOTREPORT_UNITWHAT"}, {"labUnits", "TNS_PIVOTREPORT_UNITS"},
        {"labTaxUnit", m_layout.priceKey},           {"labSum", "TNS_SUM"},
    };
    for (const auto& c : captions)
        label(L(c[0]))->setCaption(TranslateKey(L(c[1])));

    // A column for each currency the rows have, on paper wide enough for them.
    const MoneyRows rows {m_rows, QStringLiteral("Summa")};
    const CurrencyTotals totals = SumByCurrency(rows);
    // The money items of the last print go first; otherwise they would stay on the bands beside
    // the new ones.
    m_money.clear();
    m_money.choose({rows}, {totals});
    // This fixes the left edge of each money column, which the three calls below copy into their
    // items.
    ChooseOrientation(*this, m_money, [this](double right) { return PlaceLineColumns(m_lines, right); });
    m_money.addHeads(m_head, HeadTop);
    m_money.addFields(m_detail, rows, 0.5);
    m_money.addTotals(m_foot, L(m_layout.sumPrefix), totals, m_layout.footTop);
    PlaceMoneyHead(label(QStringLiteral("labSum")), m_money);
    // The caption's width is measured here, so its translated text must be set by now.
    PlaceTotalCaption(label(L(m_layout.totalLabel)), m_layout.totalLeft, m_money.left());

    SetReportHeading(*this, TranslateKey(L(m_layout.titleKey)), ReportObjectText(object));
    PrintReport = true;
}
