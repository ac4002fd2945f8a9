#include "reports/MaterialRpt.h"

#include "kit/data/DataSet.h"
#include "kit/report/ReportFont.h"
#include "reports/ReportHelpers.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

using kit::BandKind;
using kit::reportFont;

TMaterialReport* MaterialReport = nullptr;

TMaterialReport::TMaterialReport(QObject* parent) : kit::Report(parent)
{
    setObjectName(QStringLiteral("MaterialReport"));
    ADODataSet2 = new kit::DataSet(this);
    ADODataSet2->setObjectName(QStringLiteral("ADODataSet2"));
    ADODataSet2->setCommandText(
        QStringLiteral("select  *  from PivotView where Category = \"Material distribution\";"));
    build();
}

void TMaterialReport::build()
{
    kit::ReportBand* b1 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand1"), 15.7);
    b1->addHLine(QStringLiteral("QRShape1"), 0);
    b1->addHLine(QStringLiteral("QRShape2"), 10.2);
    b1->addLabel(QStringLiteral("labMat"), QString(), 3.4, 3.4, reportFont(8, true));
    AddPivotHeads(b1, QStringLiteral(""), {0, 91.4, 15.5, 110.1, 125.3}, 3.9);
    b1->addLabel(QStringLiteral("labSum"), QString(), 162.6, 1.0, reportFont(8, true));
    AddMoneyLabel(b1, QStringLiteral("labDoll"), 0, 5.9, 8, true);
    AddMoneyLabel(b1, QStringLiteral("labEuro"), 1, 5.9, 8, true);
    AddMoneyLabel(b1, QStringLiteral("labUE"), 2, 5.9, 8, true);

    kit::ReportBand* d2 = AddPivotDetailBand(*this, QStringLiteral("QRSubDetail2"), ADODataSet2, {56.1, 91.4, 15.5, 110.1, 125.3});

    kit::ReportBand* b3 = addBand(BandKind::GroupFooter, QStringLiteral("QRBand3"), 3.8);
    b3->setColor(QColor(192, 220, 192));
    b3->addLabel(QStringLiteral("labTotal"), QString(), 118.5, 0.7, reportFont(6, true));
    AddMoneyLabel(b3, QStringLiteral("labSum3Doll"), 0, 0.7, 6, true);
    AddMoneyLabel(b3, QStringLiteral("labSum3Euro"), 1, 0.7, 6, true);
    AddMoneyLabel(b3, QStringLiteral("labSum3UE"), 2, 0.7, 6, true);

    addSection(QStringLiteral("Materials"), b1, d2, b3);
    addPageLabel(QStringLiteral("labObject"), QString(), 10.2, 6.8, reportFont(6));

    using namespace std::placeholders;
    beforePrint = std::bind(&TMaterialReport::QuickRepBeforePrint, this, _1, _2);
    label(QStringLiteral("labSum3Doll"))->onPrint = std::bind(&TMaterialReport::labSum3DollPrint, this, _1, _2);
    label(QStringLiteral("labSum3Euro"))->onPrint = std::bind(&TMaterialReport::labSum3EuroPrint, this, _1, _2);
    label(QStringLiteral("labSum3UE"))->onPrint = std::bind(&TMaterialReport::labSum3UEPrint, this, _1, _2);
}

kit::ReportPreview* TMaterialReport::Preview(QWidget* parent)
{
    setTitle(TranslateKey(QStringLiteral("TNS_MATERIAL_REPORT")));
    ApplyPreviewTexts();
    return preview(parent);
}

void TMaterialReport::QuickRepBeforePrint(kit::Report&, bool& PrintReport)
{
    const ReportObject object = CurrentReportObject();
    SetPivotStatement(*ADODataSet2, QStringLiteral("TNS_CATEGORY_MATERIAL_DISTRIBUTION"), object);
    ADODataSet2->setConnection(MainConnection());
    ADODataSet2->open();
    label(QStringLiteral("labObject"))->setCaption(ReportObjectText(object));

    static const char* captions[][2] = {
        {"labMat", "TNS_MATERIAL_NAME"},
        {"labTotal", "TNS_PIVOT_TOTAL"},
        {"labUnitWhat", "TNS_PIVOTREPORT_UNITWHAT"},
        {"labUnits", "TNS_PIVOTREPORT_UNITS"},
        {"labTaxUnit", "TNS_PIVOTREPORT_PRICE"},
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

void TMaterialReport::labSum3DollPrint(kit::ReportLabel&, QString& Value) { Value = SumColumnText(ADODataSet2, MoneyField(0)); }
void TMaterialReport::labSum3EuroPrint(kit::ReportLabel&, QString& Value) { Value = SumColumnText(ADODataSet2, MoneyField(1)); }
void TMaterialReport::labSum3UEPrint(kit::ReportLabel&, QString& Value) { Value = SumColumnText(ADODataSet2, MoneyField(2)); }
