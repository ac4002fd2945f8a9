#include "reports/PivotRpt.h"

#include "kit/data/DataSet.h"
#include "kit/data/Money.h"
#include "kit/report/ReportFont.h"
#include "reports/ReportHelpers.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

using kit::BandKind;
using kit::reportFont;

TPivotReport* PivotReport = nullptr;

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
    build();
}

void TPivotReport::build()
{
    // Works section.
    kit::ReportBand* b1 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand1"), 12.3);
    b1->addHLine(QStringLiteral("QRShape1"), 0);
    b1->addHLine(QStringLiteral("QRShape2"), 12.3);
    b1->addLabel(QStringLiteral("labWork"), QString(), 5.1, 4.5, reportFont(8, true));
    AddPivotHeads(b1, QStringLiteral(""), {0, 62.7, 15.5, 81.3, 96.5}, 5.0);
    b1->addLabel(QStringLiteral("labSum"), QString(), 162.6, 1.2, reportFont(8, true));
    AddCurrencyHead(b1, QStringLiteral("labDoll"), 0, 6.6);
    AddCurrencyHead(b1, QStringLiteral("labEuro"), 1, 6.6);
    AddCurrencyHead(b1, QStringLiteral("labUE"), 2, 6.6);

    kit::ReportBand* d1 = AddPivotDetailBand(*this, QStringLiteral("QRSubDetail1"), ADODataSet1,
                                             {56.1, 62.7, 15.5, 81.3, 96.5});

    // Materials section, with the totals of works and materials.
    kit::ReportBand* b2 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand2"), 10.2);
    b2->addHLine(QStringLiteral("QRShape3"), 0);
    b2->addHLine(QStringLiteral("QRShape4"), 10.2);
    b2->addLabel(QStringLiteral("labMat"), QString(), 3.4, 3.4, reportFont(8, true));
    AddPivotHeads(b2, QStringLiteral("2"), {0, 62.7, 17.1, 81.3, 96.5}, 3.9);

    kit::ReportBand* d2 = AddPivotDetailBand(*this, QStringLiteral("QRSubDetail2"), ADODataSet2,
                                             {56.1, 62.7, 17.1, 81.3, 96.5});

    kit::ReportBand* b3 = addBand(BandKind::GroupFooter, QStringLiteral("QRBand3"), 11.0);
    b3->setColor(MoneyGreen);
    const double lineTop[3] = {0.8, 4.3, 7.8};
    const char* caption[3] = {"labTotalWork", "labTotalMat", "labTotal"};
    for (int l = 0; l < 3; ++l) {
        b3->addLabel(QString::fromLatin1(caption[l]), QString(), 118.5, lineTop[l], reportFont(6, true));
        for (int c = 0; c < 3; ++c) {
            static const char* suffix[3] = {"Doll", "Euro", "UE"};
            AddMoneyLabel(b3, QStringLiteral("labSum%1%2").arg(l + 1).arg(QLatin1String(suffix[c])), c,
                          lineTop[l], 6, true);
        }
    }

    // Pays section and what is left.
    kit::ReportBand* b4 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand4"), 7.6);
    b4->addHLine(QStringLiteral("QRShape5"), 0);
    b4->addHLine(QStringLiteral("QRShape6"), 7.6);
    b4->addLabel(QStringLiteral("labPay"), QString(), 3.4, 2.2, reportFont(8, true));
    b4->addLabel(QStringLiteral("labPay_Date"), QString(), 62.7, 2.6, reportFont(6, true));
    b4->addLabel(QStringLiteral("labPay_FIO"), QString(), 89.7, 2.6, reportFont(6, true));

    kit::ReportBand* d3 = addBand(BandKind::SubDetail, QStringLiteral("QRSubDetail3"), 3.4);
    d3->setDataSet(ADODataSet3);
    d3->addField(QStringLiteral("Name_Pay"), 3.4, 0.5, 56.1, reportFont(6));
    d3->addField(QStringLiteral("Date_Pay"), 62.7, 0.5, 23.9, reportFont(6));
    d3->addField(QStringLiteral("FIO"), 89.7, 0.5, 51.0, reportFont(6));
    AddMoneyFields(d3, 0.5, 6);

    kit::ReportBand* b5 = addBand(BandKind::GroupFooter, QStringLiteral("QRBand5"), 3.4);
    b5->setColor(MoneyGreen);
    b5->addLabel(QStringLiteral("labRest"), QString(), 118.5, 0.5, reportFont(6, true));
    AddMoneyLabel(b5, QStringLiteral("labSum4Doll"), 0, 0.5, 6, true);
    AddMoneyLabel(b5, QStringLiteral("labSum4Euro"), 1, 0.5, 6, true);
    AddMoneyLabel(b5, QStringLiteral("labSum4UE"), 2, 0.5, 6, true);

    addSection(QStringLiteral("Works"), b1, d1, nullptr);
    addSection(QStringLiteral("Materials"), b2, d2, b3);
    addSection(QStringLiteral("Pays"), b4, d3, b5);

    // Outside every band in the design; printed at the top of the first page.
    AddObjectLabel(*this);

    using namespace std::placeholders;
    beforePrint = std::bind(&TPivotReport::QuickRepBeforePrint, this, _1, _2);
    label(QStringLiteral("labSum1Doll"))->onPrint = std::bind(&TPivotReport::labSum1DollPrint, this, _1, _2);
    label(QStringLiteral("labSum1Euro"))->onPrint = std::bind(&TPivotReport::labSum1EuroPrint, this, _1, _2);
    label(QStringLiteral("labSum1UE"))->onPrint = std::bind(&TPivotReport::labSum1UEPrint, this, _1, _2);
    label(QStringLiteral("labSum2Doll"))->onPrint = std::bind(&TPivotReport::labSum2DollPrint, this, _1, _2);
    label(QStringLiteral("labSum2Euro"))->onPrint = std::bind(&TPivotReport::labSum2EuroPrint, this, _1, _2);
    label(QStringLiteral("labSum2UE"))->onPrint = std::bind(&TPivotReport::labSum2UEPrint, this, _1, _2);
    label(QStringLiteral("labSum3Doll"))->onPrint = std::bind(&TPivotReport::labSum3DollPrint, this, _1, _2);
    label(QStringLiteral("labSum3Euro"))->onPrint = std::bind(&TPivotReport::labSum3EuroPrint, this, _1, _2);
    label(QStringLiteral("labSum3UE"))->onPrint = std::bind(&TPivotReport::labSum3UEPrint, this, _1, _2);
    label(QStringLiteral("labSum4Doll"))->onPrint = std::bind(&TPivotReport::labSum4DollPrint, this, _1, _2);
    label(QStringLiteral("labSum4Euro"))->onPrint = std::bind(&TPivotReport::labSum4EuroPrint, this, _1, _2);
    label(QStringLiteral("labSum4UE"))->onPrint = std::bind(&TPivotReport::labSum4UEPrint, this, _1, _2);
}

kit::ReportPreview* TPivotReport::Preview(QWidget* parent)
{
    setTitle(TranslateKey(QStringLiteral("TNS_PIVOT_REPORT")));
    ApplyPreviewTexts();
    return preview(parent);
}

void TPivotReport::QuickRepBeforePrint(kit::Report&, bool& PrintReport)
{
    ADODataSet1->close();
    ADODataSet2->close();
    ADODataSet3->close();
    const ReportObject object = CurrentReportObject();
    SetPivotStatement(*ADODataSet1, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), object);
    SetPivotStatement(*ADODataSet2, QStringLiteral("TNS_CATEGORY_MATERIAL_DISTRIBUTION"), object);
    for (kit::DataSet* ds : {ADODataSet1, ADODataSet2, ADODataSet3}) {
        ds->setConnection(MainConnection());
        ds->open();
    }

    setTitle(TranslateKey(QStringLiteral("TNS_PIVOT_REPORT")));
    label(QStringLiteral("labObject"))->setCaption(ReportObjectText(object));

    static const char* captions[][2] = {
        {"labRest", "TNS_REST"},
        {"labPay", "TNS_PAY"},
        {"labPay_Date", "TNS_DATE"},
        {"labPay_FIO", "TNS_WHOM"},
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
    for (const auto& c : captions)
        label(QString::fromLatin1(c[0]))->setCaption(TranslateKey(QString::fromLatin1(c[1])));

    const CurrencyHeads heads = ReadCurrencyHeads();
    label(QStringLiteral("labDoll"))->setCaption(heads.doll);
    label(QStringLiteral("labEuro"))->setCaption(heads.euro);
    label(QStringLiteral("labUE"))->setCaption(heads.ue);
    PrintReport = true;
}

QString TPivotReport::worksAndMaterials(int column) const
{
    const QString f = MoneyField(column);
    return (kit::Money(SumColumnCents(ADODataSet1, f)) + kit::Money(SumColumnCents(ADODataSet2, f)))
        .toReportText();
}

QString TPivotReport::rest(int column) const
{
    const QString f = MoneyField(column);
    return (kit::Money(SumColumnCents(ADODataSet1, f)) + kit::Money(SumColumnCents(ADODataSet2, f)) -
            kit::Money(SumColumnCents(ADODataSet3, f)))
        .toReportText();
}

void TPivotReport::labSum1DollPrint(kit::ReportLabel&, QString& Value)
{
    Value = SumColumnText(ADODataSet1, MoneyField(0));
}
void TPivotReport::labSum1EuroPrint(kit::ReportLabel&, QString& Value)
{
    Value = SumColumnText(ADODataSet1, MoneyField(1));
}
void TPivotReport::labSum1UEPrint(kit::ReportLabel&, QString& Value)
{
    Value = SumColumnText(ADODataSet1, MoneyField(2));
}
void TPivotReport::labSum2DollPrint(kit::ReportLabel&, QString& Value)
{
    Value = SumColumnText(ADODataSet2, MoneyField(0));
}
void TPivotReport::labSum2EuroPrint(kit::ReportLabel&, QString& Value)
{
    Value = SumColumnText(ADODataSet2, MoneyField(1));
}
void TPivotReport::labSum2UEPrint(kit::ReportLabel&, QString& Value)
{
    Value = SumColumnText(ADODataSet2, MoneyField(2));
}
void TPivotReport::labSum3DollPrint(kit::ReportLabel&, QString& Value)
{
    Value = worksAndMaterials(0);
}
void TPivotReport::labSum3EuroPrint(kit::ReportLabel&, QString& Value)
{
    Value = worksAndMaterials(1);
}
void TPivotReport::labSum3UEPrint(kit::ReportLabel&, QString& Value)
{
    Value = worksAndMaterials(2);
}
void TPivotReport::labSum4DollPrint(kit::ReportLabel&, QString& Value)
{
    Value = rest(0);
}
void TPivotReport::labSum4EuroPrint(kit::ReportLabel&, QString& Value)
{
    Value = rest(1);
}
void TPivotReport::labSum4UEPrint(kit::ReportLabel&, QString& Value)
{
    Value = rest(2);
}
