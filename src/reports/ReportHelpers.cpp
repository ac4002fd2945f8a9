/*
 * Holds what the reports share: the choice of object, the statements, sums per currency and the
 * layout of a line. A line has a fixed left part, described by LineColumn, and a right part,
 * MoneyColumns, with one column per currency found in the rows. The money is sized first and
 * placed from the right margin; the left part must then fit in what remains, and ChooseOrientation
 * turns the paper if it does not. Only after that can heads, fields and totals be added, since
 * they copy the column positions. The caller keeps this order and clears the money items before
 * the next print.
 */
#include "reports/ReportHelpers.h"

#include "framework/Currencies.h"
#include "framework/ObjectSubtree.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "kit/report/Report.h"
#include "kit/report/ReportFont.h"
#include "kit/report/ReportItems.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDate>
#include <algorithm>

namespace {
CurrentObjectProvider& provider()
{
    // A local static is created at first use, so a provider can be set during start-up whatever
    // the order in which other globals are initialised.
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
    // Without a provider the reports get a default ReportObject.
    return provider() ? provider()() : ReportObject {};
}

QString ReportObjectText(const ReportObject& object)
{
    if (!ReportCoversOneObject(object))
        return TranslateKey(QStringLiteral("TNS_ALL_OBJECTS"));
    // The path is preferred; the title serves only when the path is empty.
    return object.path.isEmpty() ? object.title : object.path;
}

// Leaves the data set closed with its new statement, and the caller opens it. The category is the
// translated text, because that is what the rows hold, and it travels as a parameter, so quotes in
// a translation need no escaping.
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

bool ReportCoversOneObject(const ReportObject& object)
{
    return object.limited();
}

// Meant for a limited object: unlike SetPivotStatement it has no branch for all objects and uses
// object.id at once. Only rows whose Active is '+' count, and ID_Incom settles the order of
// incomes on the same date.
void SetIncomeStatement(kit::DataSet& ds, const ReportObject& object)
{
    ds.close();
    // The same object limit as the summary view's rows: the subtree's keys.
    ds.setCommandText(
        QStringLiteral("select Name_Incom, Date_Incom, FIO, Value_Incom, ID_Currency from IncomView"
                       " where Active = '+' and ") +
        InKeysSql(QStringLiteral("IObject"), ReadObjectSubtree(*ds.connection(), object.id)) +
        QStringLiteral(" order by Date_Incom, ID_Incom;"));
}

// --- money ----------------------------------------------------------------------------------------

namespace {
// Column indexes looked up once per pass over the rows; -1 says there is nothing to read.
struct RowFields {
    int amount = -1;
    int currency = -1;
};

RowFields fieldsOf(const MoneyRows& rows)
{
    RowFields f;
    // A missing or closed data set is not an error here: it counts as having no rows, and so gives
    // no sums and no columns.
    if (!rows.dataSet || !rows.dataSet->isActive())
        return f;
    kit::Field* a = rows.dataSet->fieldByName(rows.amount);
    kit::Field* c = rows.dataSet->fieldByName(rows.currency);
    f.amount = a->index();
    f.currency = c->index();
    return f;
}

// Each row's amount with its currency; rows lacking either are no money.
template<typename Fn>
void forEachAmount(const MoneyRows& rows, Fn&& fn)
{
    const RowFields f = fieldsOf(rows);
    if (f.amount < 0)
        return;
    const int n = rows.dataSet->recordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant amount = rows.dataSet->valueAt(r, f.amount);
        const QVariant currency = rows.dataSet->valueAt(r, f.currency);
        if (!amount.isNull() && !currency.isNull())
            fn(currency.toInt(), kit::Money::fromValue(amount));
    }
}

// The widest texts of a currency's amounts: digits are all as wide, so the
// longest positive and the longest negative amount stand for all.
struct Widest {
    // Both are in cents and start at 0, so positive never falls below zero and negative never
    // rises above it.
    qint64 positive = 0;
    qint64 negative = 0;
};

double widthMm(const kit::TextMeter& meter, const Widest& w)
{
    // The positive text is measured even when it is zero, so the result is never the width of an
    // empty text. The negative one counts only if there is one: with 100.00 and -100.00 the sign
    // makes the second the wider.
    double mm = meter.widthMm(kit::Money(w.positive).toString());
    if (w.negative < 0)
        mm = std::max(mm, meter.widthMm(kit::Money(w.negative).toString()));
    return mm;
}

// Room for a text of `mm` in an item: the layout keeps a little slack for
// the rounding of glyph advances.
double boxFor(double mm)
{
    // A text 10 mm wide gets (10 + 0.1) / 0.985, about 10.25 mm.
    return (mm + 0.1) / 0.985;
}

QString suffixOf(int id)
{
    // The suffix ends the names of heads and totals, so it must differ between currencies. A
    // currency that is no money field of the view gets its number, such as Cur7 for 7.
    return IsViewMoneyField(id) ? MoneyFieldOf(id).mid(5) : QStringLiteral("Cur%1").arg(id);
}
} // namespace

// Only currencies that occur in the rows get an entry. The amount is made from the bare value, so
// its currency is attached before it is added.
CurrencyTotals SumByCurrency(const MoneyRows& rows)
{
    CurrencyTotals totals;
    forEachAmount(rows, [&](int id, const kit::Money& amount) { totals[id] += amount.withCurrency(id); });
    return totals;
}

CurrencyTotals operator+(CurrencyTotals a, const CurrencyTotals& b)
{
    // The result has the currencies of both sides: operator[] starts a missing one with an empty
    // amount before adding.
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        a[it.key()] += it.value();
    return a;
}

CurrencyTotals operator-(CurrencyTotals a, const CurrencyTotals& b)
{
    // A currency found only in b comes out negative: nothing less 50.00 is -50.00.
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        a[it.key()] -= it.value();
    return a;
}

void MoneyColumns::added(kit::ReportBand* band, const QString& name)
{
    m_items.append({band, name});
}

// Takes back the items the add methods recorded, then forgets the columns. It leaves turnedPaper
// as it was, which ChooseOrientation needs at the next print to know that the paper was turned by
// the report.
void MoneyColumns::clear()
{
    for (const auto& [band, name] : std::as_const(m_items))
        band->removeItem(name);
    m_items.clear();
    m_columns.clear();
}

// Decides which currencies get a column and how wide it is; place() gives the positions later. The
// rows alone decide: an amount of 0.00 still brings its currency in, while a currency present only
// in the totals gets no column.
void MoneyColumns::choose(const QList<MoneyRows>& sources, const QList<CurrencyTotals>& totals)
{
    m_columns.clear();
    QMap<int, Widest> widest;
    for (const MoneyRows& rows : sources)
        forEachAmount(rows, [&](int id, const kit::Money& amount) {
            // The entry is made here even for a zero amount, and the loops below take their
            // currencies from these keys.
            Widest& w = widest[id];
            w.positive = std::max(w.positive, amount.cents());
            w.negative = std::min(w.negative, amount.cents());
        });
    if (widest.isEmpty())
        return;

    // The table's order; a currency the table lacks comes last, under its number.
    QList<Column> ordered;
    for (const CurrencyColumn& c : ReadCurrencyColumns(MainConnection()))
        if (widest.contains(c.id))
            ordered.append({c.id, c.name, suffixOf(c.id), c.field});
    for (auto it = widest.cbegin(); it != widest.cend(); ++it)
        if (std::none_of(ordered.cbegin(), ordered.cend(),
                         [&](const Column& c) { return c.currencyId == it.key(); }))
            ordered.append({it.key(), QString::number(it.key()), suffixOf(it.key()), MoneyFieldOf(it.key())});

    const kit::TextMeter plain(kit::reportFont(PointSize));
    const kit::TextMeter bold(kit::reportFont(PointSize, true));
    const kit::TextMeter headFont(kit::reportFont(HeadPointSize, true));
    for (Column& c : ordered) {
        // The width covers the widest row in plain type and every total in bold, since bold digits
        // can be wider and a sum longer than its parts.
        double need = widthMm(plain, widest.value(c.currencyId));
        for (const CurrencyTotals& t : totals)
            need = std::max(need, bold.widthMm(t.value(c.currencyId).toReportText()));
        // A long name gets some room; beyond that its head gets smaller or is cut.
        need = std::max(need, std::min(headFont.widthMm(c.head), 2 * MinWidth));
        c.width = std::max(MinWidth, boxFor(need));
    }
    m_columns = ordered;
}

// Works from the right margin to the left, so the last currency ends exactly at right. With right
// = 180 and widths 15 and 20, the second column starts at 160 and the first at 145 less one Gap.
// Returns where the money begins, or right itself when there are no columns.
double MoneyColumns::place(double right)
{
    m_right = right;
    double x = right;
    for (auto it = m_columns.rbegin(); it != m_columns.rend(); ++it) {
        x -= it->width;
        it->left = x;
        x -= Gap;
    }
    return left();
}

double MoneyColumns::left() const
{
    return m_columns.isEmpty() ? m_right : m_columns.first().left;
}

double MoneyColumns::right() const
{
    // Without columns both edges are the right margin given to place(), so the callers need no
    // special case.
    return m_columns.isEmpty() ? m_right : m_columns.last().left + m_columns.last().width;
}

// Puts one field per currency over the same amount column of the rows; each prints only in rows of
// its own currency, so an amount appears under one head. Needs place() first, as do addHeads and
// addTotals.
void MoneyColumns::addFields(kit::ReportBand* band, const MoneyRows& rows, double top)
{
    for (const Column& c : std::as_const(m_columns)) {
        kit::ReportFieldText* f = band->addField(rows.amount, c.left, top, c.width,
                                                 kit::reportFont(PointSize), Qt::AlignRight, c.field);
        f->setDecimals(2);
        f->setClip(false);
        // The smallest size allowed is the normal one, so amounts are not shrunk; their column was
        // measured to hold them.
        f->setMinPointSize(PointSize);
        f->setOnlyWhere(rows.currency, c.currencyId);
        added(band, c.field);
    }
}

void MoneyColumns::addHeads(kit::ReportBand* band, double top, const QString& prefix)
{
    for (const Column& c : std::as_const(m_columns)) {
        const QString name = prefix + c.suffix;
        kit::ReportLabel* l = band->addLabel(name, c.head, c.left, top, kit::reportFont(HeadPointSize, true),
                                             Qt::AlignRight, c.width);
        // A head may shrink from HeadPointSize to PointSize, because a long name gets only limited
        // room in choose().
        l->setMinPointSize(PointSize);
        added(band, name);
    }
}

void MoneyColumns::addTotals(kit::ReportBand* band, const QString& prefix, const CurrencyTotals& totals,
                             double top)
{
    for (const Column& c : std::as_const(m_columns)) {
        const QString name = prefix + c.suffix;
        // A currency that these totals lack still gets its label, with the text of an empty
        // amount.
        kit::ReportLabel* l = band->addLabel(name, totals.value(c.currencyId).toReportText(), c.left, top,
                                             kit::reportFont(PointSize, true), Qt::AlignRight, c.width);
        l->setClip(false);
        l->setMinPointSize(PointSize);
        added(band, name);
    }
}

// --- the other columns of a line ------------------------------------------------------------------------

double WidestNumberMm(kit::DataSet* ds, const QString& field)
{
    if (!ds || !ds->isActive())
        return 0.0;
    const int index = ds->fieldByName(field)->index();
    Widest w;
    const int n = ds->recordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant v = ds->valueAt(r, index);
        if (v.isNull())
            continue;
        const qint64 cents = kit::Money::fromValue(v).cents();
        w.positive = std::max(w.positive, cents);
        w.negative = std::min(w.negative, cents);
    }
    return widthMm(kit::TextMeter(kit::reportFont(MoneyColumns::PointSize)), w);
}

// Places the left part of a line so that it ends at right or before it, by narrowing text columns
// only. The widths in columns are read and never changed, so a second call, for turned paper,
// starts from the design again. Returns false when the texts cannot give enough; the items are
// placed all the same, with the texts at their least width.
bool PlaceLineColumns(QList<LineColumn>& columns, double right)
{
    // The design's gaps, the numbers' widths and how far each text may narrow.
    QList<double> gap, width, give;
    double x = 0, total = 0, canGive = 0;
    for (const LineColumn& c : std::as_const(columns)) {
        // Gaps come from the design positions, before any widening, so a column made wider by its
        // numbers pushes the later ones to the right instead of eating the gap.
        gap << std::max(0.0, c.left - x);
        x = c.left + c.width;
        double w = c.width;
        if (c.kind == LineColumn::Kind::Number)
            for (const auto& [ds, field] : c.values)
                w = std::max(w, boxFor(WidestNumberMm(ds, field)));
        width << w;
        // A name keeps a readable part of itself.
        const double least = c.kind == LineColumn::Kind::Text ? std::min(w, std::max(12.0, 0.4 * w)) : w;
        give << w - least;
        canGive += w - least;
        total += gap.last() + w;
    }
    const double over = total - right;
    bool fits = true;
    if (over > 0) {
        // Each text gives the same share of what it can. Pays take 140.7 by design and can give
        // 76.16; for right = 120 they are 20.7 over, the share is about 0.27, and 56.1 becomes
        // about 46.95. The share stops at 1 so that no text goes below its least width.
        const double share = canGive > 0 ? std::min(1.0, over / canGive) : 0.0;
        fits = canGive >= over;
        for (int i = 0; i < columns.size(); ++i)
            width[i] -= give[i] * share;
    }
    x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        x += gap[i];
        for (kit::ReportTextItem* item : std::as_const(columns[i].items)) {
            item->setPosition(x, item->top());
            item->setWidth(width[i]);
        }
        // A head gets the same left edge and width as its values, so the two stay aligned after
        // any narrowing.
        for (kit::ReportTextItem* head : std::as_const(columns[i].heads)) {
            head->setPosition(x, head->top());
            head->setWidth(width[i]);
        }
        x += width[i];
    }
    return fits;
}

// Keeps the caption at its design place unless the money reaches it. With money from 130 and a
// caption 15 wide, 118.5 gives way to 115 less one Gap. The text must be set before the call,
// because its width is measured.
void PlaceTotalCaption(kit::ReportLabel* caption, double designLeft, double moneyLeft)
{
    const double w = kit::textWidthMm(caption->font(), caption->caption());
    caption->setPosition(std::min(designLeft, moneyLeft - MoneyColumns::Gap - w), caption->top());
}

void PlaceMoneyHead(kit::ReportLabel* head, const MoneyColumns& money)
{
    head->setAlignment(Qt::AlignHCenter);
    head->setAutoSize(true);
    head->setPosition(money.left(), head->top());
    head->setWidth(money.right() - money.left());
}

// Picks the paper and leaves the money columns placed for it. The fits callback gets the space
// left of the money, must lay out the other columns in it and says whether they fit.
void ChooseOrientation(kit::Report& report, MoneyColumns& money, const std::function<bool(double)>& fits)
{
    kit::ReportPageSetup& page = report.pageSetup();
    // Paper a person turned stays turned; the report turns it only for its
    // money, and back when the money fits upright again.
    if (money.turnedPaper())
        page.setLandscape(false);
    const bool chosen = page.isLandscape();
    // Six or more currencies go to landscape at once; fewer are tried upright first unless the
    // paper was already turned by choice.
    bool landscape = chosen || money.columns().size() > 5;
    for (;;) {
        page.setLandscape(landscape);
        const double left = money.place(page.contentWidth() - MoneyColumns::RightSlack);
        // Every column keeps its place (or narrows) on the paper chosen.
        if (fits(left - 2 * MoneyColumns::Gap) || landscape)
            break;
        landscape = true;
    }
    // True only when the report itself turned the paper, so that the next print turns back its own
    // change and not a person's.
    money.setTurnedPaper(landscape && !chosen);
}

// --- items and the page heading ---------------------------------------------------------------------------

void AddNumberField(kit::ReportBand* band, const QString& field, double left, double top, double width,
                    double pointSize)
{
    kit::ReportFieldText* f =
        band->addField(field, left, top, width, kit::reportFont(pointSize), Qt::AlignRight);
    f->setDecimals(2);
    f->setClip(false);
    f->setMinPointSize(pointSize);
}

// The field items are later found by PivotLineColumns under their field names, so a field renamed
// here must be renamed there.
kit::ReportBand* AddPivotDetailBand(kit::Report& report, const QString& bandName, kit::DataSet* ds,
                                    const PivotColumns& c)
{
    kit::ReportBand* d = report.addBand(kit::BandKind::SubDetail, bandName, 3.4);
    d->setDataSet(ds);
    d->addField(QStringLiteral("Name"), 3.4, 0.5, c.nameWidth, kit::reportFont(6));
    d->addField(QStringLiteral("What"), c.whatLeft, 0.5, c.whatWidth, kit::reportFont(6));
    AddNumberField(d, QStringLiteral("Amount"), c.amountLeft, 0.5, 12.1, 6);
    AddNumberField(d, QStringLiteral("Cost"), c.costLeft, 0.5, 10.4, 6);
    return d;
}

void AddPivotHeads(kit::ReportBand* band, const QString& suffix, const PivotColumns& c, double top)
{
    // The widths 12.1 and 10.4 of amount and cost also stand in AddPivotDetailBand and
    // PivotLineColumns; the three must agree, or heads and values start from different designs.
    AddColumnHead(band, QStringLiteral("labUnitWhat") + suffix, c.whatLeft, c.whatWidth, top, 6);
    AddColumnHead(band, QStringLiteral("labUnits") + suffix, c.amountLeft, 12.1, top, 6);
    AddColumnHead(band, QStringLiteral("labTaxUnit") + suffix, c.costLeft, 10.4, top, 6);
}

// Describes the bands built by the two functions above and must be called after them, with the
// same suffix and columns. The order Name, What, Amount, Cost matters, because TPivotReport picks
// the number columns by index. The result holds pointers to the items, which therefore have to
// stay on their bands.
QList<LineColumn> PivotLineColumns(kit::ReportBand* header, const QString& suffix, kit::ReportBand* detail,
                                   const PivotColumns& c)
{
    auto text = [detail](const char* name) {
        return static_cast<kit::ReportTextItem*>(detail->item(QLatin1String(name)));
    };
    auto head = [header, &suffix](const char* name) {
        return static_cast<kit::ReportTextItem*>(header->item(QLatin1String(name) + suffix));
    };
    using Kind = LineColumn::Kind;
    return {
        {Kind::Text, 3.4, c.nameWidth, {text("Name")}, {}, {}},
        {Kind::Text, c.whatLeft, c.whatWidth, {text("What")}, {head("labUnitWhat")}, {}},
        {Kind::Number,
         c.amountLeft,
         12.1,
         {text("Amount")},
         {head("labUnits")},
         {{detail->dataSet(), QStringLiteral("Amount")}}},
        {Kind::Number,
         c.costLeft,
         10.4,
         {text("Cost")},
         {head("labTaxUnit")},
         {{detail->dataSet(), QStringLiteral("Cost")}}},
    };
}

namespace {
constexpr double HeadingHeight = 11.0;
constexpr double PageFooterHeight = 4.0;
} // namespace

// Creates the heading and the page footer without texts or final widths; both depend on the print
// and are set by SetReportHeading, which finds the labels by the names given here.
void AddReportHeading(kit::Report& report)
{
    kit::ReportBand* t = report.addBand(kit::BandKind::Title, QStringLiteral("QRHeading"), HeadingHeight);
    t->addLabel(QStringLiteral("labTitle"), QString(), 0, 0, kit::reportFont(11, true));
    kit::ReportLabel* printed =
        t->addLabel(QStringLiteral("labPrinted"), QString(), 0, 1.0, kit::reportFont(7), Qt::AlignRight);
    printed->setAutoSize(true);
    kit::ReportLabel* object =
        t->addLabel(QStringLiteral("labObject"), QString(), 0, 5.6, kit::reportFont(8));
    object->setAutoSize(false);

    kit::ReportBand* f =
        report.addBand(kit::BandKind::PageFooter, QStringLiteral("QRPageFooter"), PageFooterHeight);
    kit::ReportLabel* page =
        f->addLabel(QStringLiteral("labPage"), QString(), 0, 1.0, kit::reportFont(7), Qt::AlignRight);
    page->setAutoSize(true);
    // The page text is made on demand, since the number of pages is not known when the band is
    // built.
    page->pageText = [](int n, int count) {
        return TranslateFormat(QStringLiteral("TNS_REPORT_PAGE_OF"), {n, count});
    };
}

void SetReportHeading(kit::Report& report, const QString& title, const QString& objectText)
{
    // Read after ChooseOrientation has settled the paper: the right-aligned date and page number
    // end at this width, which is larger in landscape.
    const double width = report.pageSetup().contentWidth();
    kit::ReportBand* t = report.band(QStringLiteral("QRHeading"));
    t->label(QStringLiteral("labTitle"))->setCaption(title);
    kit::ReportLabel* printed = t->label(QStringLiteral("labPrinted"));
    printed->setWidth(width);
    printed->setCaption(TranslateFormat(QStringLiteral("TNS_REPORT_PRINTED"),
                                        {QDate::currentDate().toString(kit::format::shortDateFormat())}));
    kit::ReportLabel* object = t->label(QStringLiteral("labObject"));
    object->setWidth(width);
    object->setCaption(objectText);
    // An empty object text hides its line; the next print with a text shows it again.
    object->setVisible(!objectText.isEmpty());
    report.band(QStringLiteral("QRPageFooter"))->label(QStringLiteral("labPage"))->setWidth(width);
}

kit::ReportLabel* AddColumnHead(kit::ReportBand* band, const QString& name, double left, double width,
                                double top, double pointSize)
{
    kit::ReportLabel* l =
        band->addLabel(name, QString(), left, top, kit::reportFont(pointSize, true), Qt::AlignHCenter, width);
    l->setAutoSize(true);
    return l;
}

// The texts are shared by all reports' previews. Preview() applies them each time it runs, so they
// follow the language in use at that moment.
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
