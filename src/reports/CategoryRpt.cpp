#include "reports/CategoryRpt.h"

#include "kit/data/DataSet.h"
#include "kit/report/ReportFont.h"
#include "reports/ReportHelpers.h"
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
const char* const kMoneySuffix[3] = {"Doll", "Euro", "UE"};
} // namespace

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
    kit::ReportBand* head = addBand(BandKind::GroupHeader, QStringLiteral("QRBand1"), l.headHeight);
    head->addHLine(QStringLiteral("QRShape1"), 0);
    head->addHLine(QStringLiteral("QRShape2"), 10.2);
    head->addLabel(L(l.nameLabel), QString(), 3.4, 3.4, reportFont(8, true));
    AddPivotHeads(head, QString(), {0, 91.4, 15.5, 110.1, 125.3}, 3.9);
    head->addLabel(QStringLiteral("labSum"), QString(), 162.6, 1.0, reportFont(8, true));
    AddCurrencyHead(head, QStringLiteral("labDoll"), 0, 5.9);
    AddCurrencyHead(head, QStringLiteral("labEuro"), 1, 5.9);
    AddCurrencyHead(head, QStringLiteral("labUE"), 2, 5.9);

    kit::ReportBand* detail =
        AddPivotDetailBand(*this, L(l.detailBand), m_rows, {l.nameWidth, 91.4, 15.5, 110.1, 125.3});

    kit::ReportBand* foot = addBand(BandKind::GroupFooter, QStringLiteral("QRBand3"), l.footHeight);
    foot->setColor(MoneyGreen);
    foot->addLabel(L(l.totalLabel), QString(), l.totalLeft, l.footTop, reportFont(6, true));
    for (int c = 0; c < 3; ++c) {
        kit::ReportLabel* sum =
            AddMoneyLabel(foot, L(l.sumPrefix) + L(kMoneySuffix[c]), c, l.footTop, 6, true);
        sum->onPrint = [this, c](kit::ReportLabel&, QString& value) {
            value = SumColumnText(m_rows, MoneyField(c));
        };
    }

    addSection(L(l.section), head, detail, foot);
    AddObjectLabel(*this);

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
    label(QStringLiteral("labObject"))->setCaption(ReportObjectText(object));

    const char* const captions[][2] = {
        {m_layout.nameLabel, m_layout.nameKey},      {m_layout.totalLabel, "TNS_PIVOT_TOTAL"},
        {"labUnitWhat", "TNS_PIVOTREPORT_UNITWHAT"}, {"labUnits", "TNS_PIVOTREPORT_UNITS"},
        {"labTaxUnit", m_layout.priceKey},           {"labSum", "TNS_SUM"},
    };
    for (const auto& c : captions)
        label(L(c[0]))->setCaption(TranslateKey(L(c[1])));

    const CurrencyHeads heads = ReadCurrencyHeads();
    label(QStringLiteral("labDoll"))->setCaption(heads.doll);
    label(QStringLiteral("labEuro"))->setCaption(heads.euro);
    label(QStringLiteral("labUE"))->setCaption(heads.ue);
    PrintReport = true;
}
