/*
 * Builds and fills the summary report, whose works and materials sections are followed by either
 * the pays or the incomes. The constructor makes four data sets and build() makes all the bands,
 * with empty captions. Before printing, QuickRepBeforePrint opens three of the data sets, enables
 * one of the two last sections and lays one shared set of money columns across the enabled
 * sections, so that amounts of a currency stand under each other. Preview also offers an option
 * that appends charts for a single object.
 */
#include "reports/PivotRpt.h"

#include "jobs/MoneyChart.h"
#include "kit/data/DataSet.h"
#include "kit/report/ReportFont.h"
#include "kit/report/ReportPreview.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/ui/Application.h>

#include <QCheckBox>
#include <QPointer>

using kit::BandKind;
using kit::reportFont;

TPivotReport* PivotReport = nullptr;

namespace {
constexpr double CaptionLeft = 118.5;
// The three total lines lie 3.5 apart in a footer 11.0 high. The index means the same here, in
// TotalCaption and in labSum1 to labSum3: works, materials, both together.
constexpr double TotalTop[3] = {0.8, 4.3, 7.8};
const char* const TotalCaption[3] = {"labTotalWork", "labTotalMat", "labTotal"};

// A section of dated money rows: name, date, person.
QList<LineColumn> datedLines(kit::ReportBand* head, const char* headPrefix, kit::ReportBand* detail,
                             const char* nameField, const char* dateField)
{
    auto item = [](kit::ReportBand* band, const QString& name) {
        return static_cast<kit::ReportTextItem*>(band->item(name));
    };
    // The items are looked up by name and cast without a check, so addDatedSection must have made
    // them with the same prefix and field names.
    const QString prefix = QLatin1String(headPrefix);
    using Kind = LineColumn::Kind;
    // These positions repeat those in addDatedSection and must change with them, because
    // PlaceLineColumns takes the gaps from them: 62.7 - (3.4 + 56.1) = 3.2 before the date and
    // 89.7 - (62.7 + 23.9) = 3.1 before the person. The name's head is not listed; the first
    // column keeps its left edge at 3.4, so that head never has to move.
    return {
        {Kind::Text, 3.4, 56.1, {item(detail, QLatin1String(nameField))}, {}, {}},
        {Kind::Text,
         62.7,
         23.9,
         {item(detail, QLatin1String(dateField))},
         {item(head, prefix + QStringLiteral("_Date"))},
         {}},
        {Kind::Text,
         89.7,
         51.0,
         {item(detail, QStringLiteral("FIO"))},
         {item(head, prefix + QStringLiteral("_FIO"))},
         {}},
    };
}

// Header, lines and rest line of pays or incomes.
struct DatedBands {
    kit::ReportBand* head;
    kit::ReportBand* detail;
    kit::ReportBand* foot;
};
// Adds the three bands of one section without any money columns, since which currencies occur is
// known only when the rows are read. The prefix names the head of the name column, and with _Date
// and _FIO added it names the other two heads; the caption table and datedLines rely on that.
DatedBands addDatedSection(kit::Report& r, const char* headBand, const char* prefix, const char* detailBand,
                           kit::DataSet* ds, const char* nameField, const char* dateField,
                           const char* footBand, const char* restLabel)
{
    const QString p = QLatin1String(prefix);
    kit::ReportBand* head = r.addBand(BandKind::GroupHeader, QLatin1String(headBand), 7.6);
    head->addHLine(QLatin1String(headBand) + QStringLiteral("Top"), 0);
    head->addHLine(QLatin1String(headBand) + QStringLiteral("Bottom"), 7.6);
    head->addLabel(p, QString(), 3.4, 2.2, reportFont(8, true));
    head->addLabel(p + QStringLiteral("_Date"), QString(), 62.7, 2.6, reportFont(6, true));
    head->addLabel(p + QStringLiteral("_FIO"), QString(), 89.7, 2.6, reportFont(6, true));

    kit::ReportBand* detail = r.addBand(BandKind::SubDetail, QLatin1String(detailBand), 3.4);
    detail->setDataSet(ds);
    detail->addField(QLatin1String(nameField), 3.4, 0.5, 56.1, reportFont(6));
    // The day is what counts; the time of entry is no part of a statement.
    detail->addField(QLatin1String(dateField), 62.7, 0.5, 23.9, reportFont(6))->setDateOnly(true);
    detail->addField(QStringLiteral("FIO"), 89.7, 0.5, 51.0, reportFont(6));

    kit::ReportBand* foot = r.addBand(BandKind::GroupFooter, QLatin1String(footBand), 3.4);
    foot->setColor(MoneyGreen);
    foot->addLabel(QLatin1String(restLabel), QString(), CaptionLeft, 0.5, reportFont(6, true));
    return {head, detail, foot};
}
} // namespace

// The statements for works and materials are replaced before each print, and the one for
// ADODataSet3 stays as it is. ADODataSet4 has none until a single object is printed.
TPivotReport::TPivotReport(QObject* parent)
    : kit::Report(parent)
{
    setObjectName(QStringLiteral("PivotReport"));
    ADODataSet1 = new kit::DataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->setCommandText(
        QStringLiteral("select  *  from PivotView where Category = \"Work payments\";"));
    ADODataSet2 = new kit::DataSet(this);
    ADODataSet2->setObjectName(QStringLiteral("ADODataSet2"));
    ADODataSet2->setCommandText(
        QStringLiteral("select  *  from PivotView where Category = \"Material distribution\";"));
    ADODataSet3 = new kit::DataSet(this);
    ADODataSet3->setObjectName(QStringLiteral("ADODataSet3"));
    ADODataSet3->setCommandText(QStringLiteral("select  *  from PayReport;"));
    ADODataSet4 = new kit::DataSet(this);
    ADODataSet4->setObjectName(QStringLiteral("ADODataSet4"));
    build();
}

void TPivotReport::build()
{
    AddReportHeading(*this);

    // Works section.
    kit::ReportBand* b1 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand1"), 12.3);
    b1->addHLine(QStringLiteral("QRShape1"), 0);
    b1->addHLine(QStringLiteral("QRShape2"), 12.3);
    b1->addLabel(QStringLiteral("labWork"), QString(), 5.1, 4.5, reportFont(8, true));
    // The two sections differ in the What column, 15.5 here and 17.1 for materials, but their
    // amounts and costs start at the same places, 81.3 and 96.5.
    const PivotColumns works {56.1, 62.7, 15.5, 81.3, 96.5};
    AddPivotHeads(b1, QStringLiteral(""), works, 5.0);
    b1->addLabel(QStringLiteral("labSum"), QString(), 162.6, 1.2, reportFont(8, true));

    kit::ReportBand* d1 = AddPivotDetailBand(*this, QStringLiteral("QRSubDetail1"), ADODataSet1, works);
    m_works = PivotLineColumns(b1, QString(), d1, works);

    // Materials section, with the totals of works and materials.
    kit::ReportBand* b2 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand2"), 10.2);
    b2->addHLine(QStringLiteral("QRShape3"), 0);
    b2->addHLine(QStringLiteral("QRShape4"), 10.2);
    b2->addLabel(QStringLiteral("labMat"), QString(), 3.4, 3.4, reportFont(8, true));
    const PivotColumns materials {56.1, 62.7, 17.1, 81.3, 96.5};
    // The suffix 2 keeps these heads apart from those of the works section, because label() finds
    // them by name in the whole report.
    AddPivotHeads(b2, QStringLiteral("2"), materials, 3.9);

    kit::ReportBand* d2 = AddPivotDetailBand(*this, QStringLiteral("QRSubDetail2"), ADODataSet2, materials);
    m_materials = PivotLineColumns(b2, QStringLiteral("2"), d2, materials);
    // Quantities and prices as wide in both sections, so that they line up.
    for (int c : {2, 3}) {
        // Indexes 2 and 3 are Amount and Cost in the list PivotLineColumns returns. The works list
        // first takes in the source of the materials, then the merged list is copied back, so both
        // sections measure the same numbers and get the same width. If the longest cost is a
        // material's, the works' cost column widens with it.
        m_works[c].values += m_materials[c].values;
        m_materials[c].values = m_works[c].values;
    }

    kit::ReportBand* b3 = addBand(BandKind::GroupFooter, QStringLiteral("QRBand3"), 11.0);
    b3->setColor(MoneyGreen);
    for (int l = 0; l < 3; ++l)
        b3->addLabel(QString::fromLatin1(TotalCaption[l]), QString(), CaptionLeft, TotalTop[l],
                     reportFont(6, true));

    // The whole firm: the pays and what is left after them.
    const DatedBands pays = addDatedSection(*this, "QRBand4", "labPay", "QRSubDetail3", ADODataSet3,
                                            "Name_Pay", "Date_Pay", "QRBand5", "labRest");
    m_pays = datedLines(pays.head, "labPay", pays.detail, "Name_Pay", "Date_Pay");
    // One object: the money received for it and what it still owes.
    const DatedBands incomes = addDatedSection(*this, "QRBand6", "labIncom", "QRSubDetail4", ADODataSet4,
                                               "Name_Incom", "Date_Incom", "QRBand7", "labRestObject");
    m_incomes = datedLines(incomes.head, "labIncom", incomes.detail, "Name_Incom", "Date_Incom");

    // The works have no footer of their own: their total is the first line of the footer that
    // closes the materials.
    addSection(QStringLiteral("Works"), b1, d1, nullptr);
    addSection(QStringLiteral("Materials"), b2, d2, b3);
    addSection(QStringLiteral("Pays"), pays.head, pays.detail, pays.foot);
    addSection(QStringLiteral("Incomes"), incomes.head, incomes.detail, incomes.foot);

    using namespace std::placeholders;
    // The report calls back into this object, so the captions, rows and money columns are made
    // anew for the print instead of once in build().
    beforePrint = std::bind(&TPivotReport::QuickRepBeforePrint, this, _1, _2);
}

kit::ReportPreview* TPivotReport::Preview(QWidget* parent)
{
    setTitle(TranslateKey(QStringLiteral("TNS_PIVOT_REPORT")));
    ApplyPreviewTexts();
    kit::ReportPreview* shown = preview(parent);
    // preview() may return a window that already has the check box, and a second one must not be
    // added. The remembered pointer clears itself when that window is destroyed, so a later window
    // gets its own box.
    if (shown && shown != m_optionShownIn) {
        m_optionShownIn = shown;
        auto* box = new QCheckBox(TranslateKey(QStringLiteral("TNS_CHART_REPORT_OPTION")));
        box->setObjectName(QStringLiteral("cbChartOnLastPage"));
        // The state is set before the signal is connected, so restoring it does not prepare the
        // report a second time.
        box->setChecked(ChartOnLastPage);
        shown->addOption(box);
        // The handler belongs to the report, which can outlive the preview; the guarded pointer is
        // tested after prepare(), just before it is used.
        QPointer<kit::ReportPreview> at(shown);
        connect(box, &QCheckBox::toggled, this, [this, at](bool on) {
            ChartOnLastPage = on;
            kit::runGuarded([this, at] {
                if (prepare() && at)
                    at->reload();
            });
        });
    }
    return shown;
}

// Draws the object's chart once for each currency in its data, in the order of currencies(). The
// chart is a local object that reads its data once and is only switched between pictures; without
// currencies the list is empty.
QList<std::shared_ptr<const kit::ReportPicture>> TPivotReport::ChartPictures(const ReportObject& object) const
{
    QList<std::shared_ptr<const kit::ReportPicture>> pictures;
    TMoneyChart chart;
    chart.Translate();
    chart.Refresh(MainConnection(), object.id, ReportObjectText(object));
    // Wider than high, as on the screen; the page scales it to its width.
    const QSize size(1000, 620);
    for (int currency : chart.data().currencies()) {
        chart.setCurrency(currency);
        pictures << std::make_shared<const kit::ReportPicture>(chart.Picture(size));
    }
    return pictures;
}

void TPivotReport::QuickRepBeforePrint(kit::Report&, bool& PrintReport)
{
    // All four are closed, not just the three opened below. Otherwise the pays of an earlier print
    // for all objects would stay open during a print for one object.
    for (kit::DataSet* ds : {ADODataSet1, ADODataSet2, ADODataSet3, ADODataSet4})
        ds->close();
    const ReportObject object = CurrentReportObject();
    const bool oneObject = ReportCoversOneObject(object);
    SetPivotStatement(*ADODataSet1, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), object);
    SetPivotStatement(*ADODataSet2, QStringLiteral("TNS_CATEGORY_MATERIAL_DISTRIBUTION"), object);
    kit::DataSet* money = oneObject ? ADODataSet4 : ADODataSet3;
    if (oneObject)
        SetIncomeStatement(*ADODataSet4, object);
    // The data set of the section not printed stays closed.
    for (kit::DataSet* ds : {ADODataSet1, ADODataSet2, money}) {
        ds->setConnection(MainConnection());
        ds->open();
    }
    // Both last sections exist in the report at all times; exactly one of them is enabled, and
    // this is set both ways because the choice can change between prints.
    for (const char* band : {"QRBand4", "QRSubDetail3", "QRBand5"})
        this->band(QLatin1String(band))->setEnabled(!oneObject);
    for (const char* band : {"QRBand6", "QRSubDetail4", "QRBand7"})
        this->band(QLatin1String(band))->setEnabled(oneObject);

    setTitle(TranslateKey(QStringLiteral("TNS_PIVOT_REPORT")));

    static const char* captions[][2] = {
        {"labRest", "TNS_REST"},
        {"labPay", "TNS_PAY"},
        {"labPay_Date", "TNS_DATE"},
        {"labPay_FIO", "TNS_WHOM"},
        {"labIncom", "TNS_PIVOT_INCOMES"},
        {"labIncom_Date", "TNS_DATE"},
        {"labIncom_FIO", "TNS_PIVOT_FROM"},
        {"labRestObject", "TNS_PIVOT_REST_OBJECT"},
        {"labWork", "TNS_WORK_NAME"},
        {"labMat", "TNS_MATERIAL_NAME"},
        {"labTotal", "TNS_PIVOT_TOTAL"},
        {"labTotalWork", "TNS_PIVOT_TOTAL_WORK"},
        {"labTotalMat", "TNS_PIVOT_TOTAL_MATERIAL"},
        {"labUnitWhat", "TNS_PIVOTREPORT_UNITWHAT"},
        {"labUnitWhat2", "TNS_PIVOTREPORT_UNITWHAT"},
        {"labUnits", "TNS_PIVOTREPORT_UNITS"},
        {"labUnits2", "TNS_PIVOTREPORT_UNITS"},
        {"labTaxUnit", "TNS_PIVOTREPORT_TAXUNIT"},
        {"labTaxUnit2", "TNS_PRICE"},
        {"labSum", "TNS_SUM"},
    };
    // Captions come before the layout below, because PlaceTotalCaption measures the translated
    // text.
    for (const auto& c : captions)
        label(QString::fromLatin1(c[0]))->setCaption(TranslateKey(QString::fromLatin1(c[1])));

    // Totals per currency, to the cent: works, materials, both, and the rest
    // after the pays (or after what the object's customer paid).
    const MoneyRows works {ADODataSet1, QStringLiteral("Summa")};
    const MoneyRows materials {ADODataSet2, QStringLiteral("Summa")};
    // The last section differs in source and amount field only; from here on both cases go through
    // the same steps as paid.
    const MoneyRows paid = oneObject ? MoneyRows {ADODataSet4, QStringLiteral("Value_Incom")}
                                     : MoneyRows {ADODataSet3, QStringLiteral("Value_Pay")};
    const CurrencyTotals s1 = SumByCurrency(works);
    const CurrencyTotals s2 = SumByCurrency(materials);
    const CurrencyTotals both = s1 + s2;
    // With works of 100.00, materials of 50.00 and 120.00 paid in one currency, both is 150.00 and
    // rest 30.00. A currency that occurs only in the payments gives a negative rest.
    const CurrencyTotals rest = both - SumByCurrency(paid);

    m_money.clear();
    // All rows go in together, so a currency found in one section gets a column in each printed
    // one. The totals are passed too because they are bold and can be wider than any row.
    m_money.choose({works, materials, paid}, {s1, s2, both, rest});
    ChooseOrientation(*this, m_money, [this](double right) {
        bool fits = true;
        // The placing stands before && on purpose: every list must be placed for this paper, even
        // after an earlier one did not fit.
        for (QList<LineColumn>* lines : {&m_works, &m_materials, &m_pays, &m_incomes})
            fits = PlaceLineColumns(*lines, right) && fits;
        return fits;
    });
    m_money.addHeads(band(QStringLiteral("QRBand1")), 6.6);
    // The prefix makes the item names differ from those in QRBand1, which use the bare currency
    // suffix.
    m_money.addHeads(band(QStringLiteral("QRBand2")), 3.4, QStringLiteral("labMat"));
    m_money.addFields(band(QStringLiteral("QRSubDetail1")), works, 0.5);
    m_money.addFields(band(QStringLiteral("QRSubDetail2")), materials, 0.5);
    const CurrencyTotals* lines[3] = {&s1, &s2, &both};
    // For l = 0 this writes the works' totals at 0.8 as labSum1 plus the currency suffix, and
    // moves labTotalWork clear of the leftmost money column.
    for (int l = 0; l < 3; ++l) {
        m_money.addTotals(band(QStringLiteral("QRBand3")), QStringLiteral("labSum%1").arg(l + 1), *lines[l],
                          TotalTop[l]);
        PlaceTotalCaption(label(QString::fromLatin1(TotalCaption[l])), CaptionLeft, m_money.left());
    }
    // Only the enabled section gets money items; those the other one had from an earlier print
    // were removed by clear() above.
    const char* head = oneObject ? "QRBand6" : "QRBand4";
    m_money.addHeads(band(QLatin1String(head)), 2.2,
                     oneObject ? QStringLiteral("labIncom") : QStringLiteral("labPay"));
    m_money.addFields(band(QLatin1String(oneObject ? "QRSubDetail4" : "QRSubDetail3")), paid, 0.5);
    m_money.addTotals(band(QLatin1String(oneObject ? "QRBand7" : "QRBand5")),
                      oneObject ? QStringLiteral("labSum5") : QStringLiteral("labSum4"), rest, 0.5);
    PlaceTotalCaption(label(oneObject ? QStringLiteral("labRestObject") : QStringLiteral("labRest")),
                      CaptionLeft, m_money.left());
    // The one sum head spans all money columns, so it is placed after their final positions are
    // known.
    PlaceMoneyHead(label(QStringLiteral("labSum")), m_money);

    SetReportHeading(*this, title(), ReportObjectText(object));
    // The list is set on every print, empty when no chart is wanted, so that pictures of an
    // earlier print do not stay at the end.
    setEndPictures(oneObject && ChartOnLastPage ? ChartPictures(object)
                                                : QList<std::shared_ptr<const kit::ReportPicture>> {});
    PrintReport = true;
}
