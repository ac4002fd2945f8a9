#include "reports/JobRpt.h"

#include "kit/data/DataSet.h"
#include "kit/report/ReportFont.h"
#include "reports/ReportHelpers.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

using kit::BandKind;
using kit::reportFont;

TJobReport* JobReport = nullptr;

TJobReport::TJobReport(QObject* parent) : kit::Report(parent)
{
    setObjectName(QStringLiteral("JobReport"));
    ADODataSet1 = new kit::DataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->setCommandText(QStringLiteral("select  *  from PivotView where Category = \"Work payments\";"));
    build();
}

void TJobReport::build()
{
    kit::ReportBand* b1 = addBand(BandKind::GroupHeader, QStringLiteral("QRBand1"), 12.3);
    b1->addHLine(QStringLiteral("QRShape1"), 0);
    b1->addHLine(QStringLiteral("QRShape2"), 10.2);
    b1->addLabel(QStringLiteral("labWork"), QString(), 3.4, 3.4, reportFont(8, true));
    AddPivotHeads(b1, QStringLiteral(""), {0, 91.4, 15.5, 110.1, 125.3}, 3.9);
    b1->addLabel(QStringLiteral("labSum"), QString(), 162.6, 1.0, reportFont(8, true));
    AddMoneyLabel(b1, QStringLiteral("labDoll"), 0, 5.9, 8, true);
    AddMoneyLabel(b1, QStringLiteral("labEuro"), 1, 5.9, 8, true);
    AddMoneyLabel(b1, QStringLiteral("labUE"), 2, 5.9, 8, true);

    kit::ReportBand* d1 = AddPivotDetailBand(*this, QStringLiteral("QRSubDetail1"), ADODataSet1, {84.9, 91.4, 15.5, 110.1, 125.3});

    kit::ReportBand* b3 = addBand(BandKind::GroupFooter, QStringLiteral("QRBand3"), 3.4);
    b3->setColor(QColor(192, 220, 192));
    b3->addLabel(QStringLiteral("labTotalWork"), QString(), 128.7, 0.5, reportFont(6, true));
    AddMoneyLabel(b3, QStringLiteral("labSum1Doll"), 0, 0.5, 6, true);
    AddMoneyLabel(b3, QStringLiteral("labSum1Euro"), 1, 0.5, 6, true);
    AddMoneyLabel(b3, QStringLiteral("labSum1UE"), 2, 0.5, 6, true);

    addSection(QStringLiteral("Works"), b1, d1, b3);
    addPageLabel(QStringLiteral("labObject"), QString(), 10.2, 6.8, reportFont(6));

    using namespace std::placeholders;
    beforePrint = std::bind(&TJobReport::QuickRepBeforePrint, this, _1, _2);
    label(QStringLiteral("labSum1Doll"))->onPrint = std::bind(&TJobReport::labSum1DollPrint, this, _1, _2);
    label(QStringLiteral("labSum1Euro"))->onPrint = std::bind(&TJobReport::labSum1EuroPrint, this, _1, _2);
    label(QStringLiteral("labSum1UE"))->onPrint = std::bind(&TJobReport::labSum1UEPrint, this, _1, _2);
}

kit::ReportPreview* TJobReport::Preview(QWidget* parent)
{
    setTitle(TranslateKey(QStringLiteral("TNS_WORK_REPORT")));
    ApplyPreviewTexts();
    return preview(parent);
}

void TJobReport::QuickRepBeforePrint(kit::Report&, bool& PrintReport)
{
    const ReportObject object = CurrentReportObject();
    SetPivotStatement(*ADODataSet1, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), object);
    ADODataSet1->setConnection(MainConnection());
    ADODataSet1->open();
    label(QStringLiteral("labObject"))->setCaption(ReportObjectText(object));

    static const char* captions[][2] = {
        {"labWork", "TNS_WORK_NAME"},
        {"labTotalWork", "TNS_PIVOT_TOTAL"},
        {"labUnitWhat", "TNS_PIVOTREPORT_UNITWHAT"},
        {"labUnits", "TNS_PIVOTREPORT_UNITS"},
        {"labTaxUnit", "TNS_PIVOTREPORT_TAXUNIT"},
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

void TJobReport::labSum1DollPrint(kit::ReportLabel&, QString& Value) { Value = SumColumnText(ADODataSet1, MoneyField(0)); }
void TJobReport::labSum1EuroPrint(kit::ReportLabel&, QString& Value) { Value = SumColumnText(ADODataSet1, MoneyField(1)); }
void TJobReport::labSum1UEPrint(kit::ReportLabel&, QString& Value) { Value = SumColumnText(ADODataSet1, MoneyField(2)); }
