#include "reports/ReportHelpers.h"

#include "framework/ObjectSubtree.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "kit/report/Report.h"
#include "kit/report/ReportFont.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

namespace {
CurrentObjectProvider& provider()
{
    static CurrentObjectProvider p;
    return p;
}
} // namespace

void SetCurrentObjectProvider(CurrentObjectProvider p)
{
    provider() = std::move(p);
}

ReportObject CurrentReportObject()
{
    return provider() ? provider()() : ReportObject {};
}

QString ReportObjectText(const ReportObject& object)
{
    return object.jobFormOpen ? object.title : TranslateKey(QStringLiteral("TNS_ALL_OBJECTS"));
}

void SetPivotStatement(kit::DataSet& ds, const QString& categoryKey, const ReportObject& object)
{
    ds.close();
    QString sql = QStringLiteral("select  *  from PivotView where Category = :category");
    // The subtree's keys are read first and listed: a list reaches the
    // view's branches and their object indexes, a subquery is looked up
    // row by row over the whole view.
    if (object.limited())
        sql += QStringLiteral(" and ") +
            InKeysSql(QStringLiteral("ID_Object"), ReadObjectSubtree(*ds.connection(), object.id));
    sql += QLatin1Char(';');
    ds.setCommandText(sql);
    ds.setParam(QStringLiteral("category"), TranslateKey(categoryKey));
}

CurrencyHeads ReadCurrencyHeads()
{
    kit::Field* sd = QueryField(
        QStringLiteral("select sum(SummaDoll) as sd, sum(SummaEuro) as se, sum(SummaUE) as su from "
                       "( select SummaDoll, SummaEuro, SummaUE from PivotView union all "
                       "select SummaDoll, SummaEuro, SummaUE from PayReport );"),
        QStringLiteral("sd"), false);
    kit::DataSet* q = sd->dataSet();
    CurrencyHeads h;
    if (sd->asFloat() > 0)
        h.doll = TranslateKey(QStringLiteral("TNS_DOLL"));
    if (q->fieldByName(QStringLiteral("se"))->asFloat() > 0)
        h.euro = TranslateKey(QStringLiteral("TNS_EURO"));
    if (q->fieldByName(QStringLiteral("su"))->asFloat() > 0)
        h.ue = TranslateKey(QStringLiteral("TNS_UE"));
    return h;
}

QString MoneyField(int column)
{
    static const char* names[3] = {"SummaDoll", "SummaEuro", "SummaUE"};
    return QString::fromLatin1(names[column]);
}

void AddNumberField(kit::ReportBand* band, const QString& field, double left, double top, double width,
                    double pointSize)
{
    kit::ReportFieldText* f =
        band->addField(field, left, top, width, kit::reportFont(pointSize), Qt::AlignRight);
    f->setDecimals(2);
    f->setClip(false);
}

void AddMoneyFields(kit::ReportBand* band, double top, double pointSize)
{
    for (int c = 0; c < 3; ++c)
        AddNumberField(band, MoneyField(c), MoneyLeft[c], top, MoneyWidth, pointSize);
}

kit::ReportBand* AddPivotDetailBand(kit::Report& report, const QString& bandName, kit::DataSet* ds,
                                    const PivotColumns& c)
{
    kit::ReportBand* d = report.addBand(kit::BandKind::SubDetail, bandName, 3.4);
    d->setDataSet(ds);
    d->addField(QStringLiteral("Name"), 3.4, 0.5, c.nameWidth, kit::reportFont(6));
    d->addField(QStringLiteral("What"), c.whatLeft, 0.5, c.whatWidth, kit::reportFont(6));
    AddNumberField(d, QStringLiteral("Amount"), c.amountLeft, 0.5, 12.1, 6);
    AddNumberField(d, QStringLiteral("Cost"), c.costLeft, 0.5, 10.4, 6);
    AddMoneyFields(d, 0.5, 6);
    return d;
}

void AddPivotHeads(kit::ReportBand* band, const QString& suffix, const PivotColumns& c, double top)
{
    AddColumnHead(band, QStringLiteral("labUnitWhat") + suffix, c.whatLeft, c.whatWidth, top, 6);
    AddColumnHead(band, QStringLiteral("labUnits") + suffix, c.amountLeft, 12.1, top, 6);
    AddColumnHead(band, QStringLiteral("labTaxUnit") + suffix, c.costLeft, 10.4, top, 6);
}

kit::ReportLabel* AddMoneyLabel(kit::ReportBand* band, const QString& name, int column, double top,
                                double pointSize, bool bold)
{
    // Kept to its column: a long total gets smaller type, never the
    // neighbouring column.
    kit::ReportLabel* l = band->addLabel(name, QString(), MoneyLeft[column], top,
                                         kit::reportFont(pointSize, bold), Qt::AlignRight, MoneyWidth);
    l->setClip(false);
    return l;
}

kit::ReportLabel* AddCurrencyHead(kit::ReportBand* band, const QString& name, int column, double top)
{
    kit::ReportLabel* l = AddMoneyLabel(band, name, column, top, 8, true);
    l->setClip(true);
    return l;
}

void AddObjectLabel(kit::Report& report)
{
    // On the paper above the first band, as wide as the printed area.
    kit::ReportLabel* l =
        report.addPageLabel(QStringLiteral("labObject"), QString(), 10.2, 6.8, kit::reportFont(6));
    l->setAutoSize(false);
    l->setWidth(report.pageSetup().paperSize.width() - report.pageSetup().margins.right() - 10.2);
}

kit::ReportLabel* AddColumnHead(kit::ReportBand* band, const QString& name, double left, double width,
                                double top, double pointSize)
{
    kit::ReportLabel* l =
        band->addLabel(name, QString(), left, top, kit::reportFont(pointSize, true), Qt::AlignHCenter, width);
    l->setAutoSize(true);
    return l;
}

void ApplyPreviewTexts()
{
    kit::ReportPreviewTexts& t = kit::Report::previewTexts();
    t.print = TranslateKey(QStringLiteral("TNS_BUTTON_PRINT"));
    t.printSetup = TranslateKey(QStringLiteral("TNS_PRINT_SETUP"));
    t.savePdf = TranslateKey(QStringLiteral("TNS_SAVE_PDF"));
    t.close = TranslateKey(QStringLiteral("TNS_BUTTON_CLOSE"));
    t.saveCaption = TranslateKey(QStringLiteral("TNS_SAVEAS"));
    t.progress = TranslateKey(QStringLiteral("TNS_PROGRESS_REPORT"));
    t.cancel = TranslateKey(QStringLiteral("TNS_BUTTON_CANCEL"));
}
