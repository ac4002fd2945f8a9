/*
 * Turns sheet cells into typed values for import fields. ReadCell takes the cell's text from
 * CellText, chooses a reading by the field's kind and returns a value or a translated reason for
 * refusing it. Textual amounts and dates go through ReadNumberText and ReadDateText, day numbers
 * through DateOfSerial, and CurrencyOfSign recognises a currency beside an amount or standing
 * alone. The functions share no changing state, and input they can't read comes back as an empty
 * result.
 */
#include "import/CellReading.h"

#include "shared/Translation.h"

#include <cmath>

namespace {

QString numberText(double v)
{
    // The limit keeps the cast within qint64 and whole numbers free of an exponent. Other values
    // get 15 significant digits, which hides binary noise: 0.1 + 0.2 gives "0.3".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

bool isSpace(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

// Signs and words, folded, that stand for the program's currencies (ids of
// the Currency table: rouble 1, dollar 2, euro 3, conventional unit 4).
const std::pair<const char*, int> kSigns[] = {
    {"р.", 1},    {"р", 1},      {"руб.", 1}, {"руб", 1}, {"₽", 1},    {"rub", 1}, {"рубль", 1},
    {"рубли", 1}, {"рублей", 1}, {"$", 2},    {"usd", 2}, {"доллар", 2}, {"€", 3},   {"eur", 3},
    {"евро", 3},  {"у.е.", 4},   {"у.е", 4},  {"уе", 4},  {"c.u.", 4},
};

} // namespace

// The whole sign has to match once trimmed and folded: " USD" gives 2, "US$" gives nothing.
std::optional<int> CurrencyOfSign(const QString& sign)
{
    const QString s = sign.trimmed().toCaseFolded();
    for (const auto& [text, id] : kSigns)
        if (s == QString::fromUtf8(text))
            return id;
    return std::nullopt;
}

// Splits the text into head, number and tail, then normalises the number. "1 234,50 руб." has the
// tail "руб." (currency 1) and the digits "1234,50", which become 1234.5. The currency is written
// on success alone, and is empty when the text names none.
std::optional<double> ReadNumberText(const QString& input, std::optional<int>* currency)
{
    QString s = input.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // A currency written after (or, for "$" and "€", before) the number.
    int end = int(s.size());
    while (end > 0 && !s[end - 1].isDigit())
        --end;
    int begin = 0;
    // A minus stops the search and stays with the number: "$-5" gives -5 in dollars.
    while (begin < end && !s[begin].isDigit() && s[begin] != QLatin1Char('-'))
        ++begin;
    const QString tail = s.mid(end).trimmed(), head = s.left(begin).trimmed();
    std::optional<int> cur;
    if (!tail.isEmpty()) {
        cur = CurrencyOfSign(tail);
        if (!cur)
            return std::nullopt;
    }
    if (!head.isEmpty()) {
        const std::optional<int> h = CurrencyOfSign(head);
        // Signs on both sides must mean the same currency: "$5 usd" passes, "$5 €" does not.
        if (!h || (cur && cur != h))
            return std::nullopt;
        cur = h;
    }
    s = s.mid(begin, end - begin);
    QString digits;
    for (QChar c : s)
        if (!isSpace(c) && c != QLatin1Char('\''))
            digits.append(c);
    // The last of "," and "." is the decimal mark when both are there; a
    // lone "," is one too; a mark repeated separates thousands.
    const int comma = int(digits.lastIndexOf(QLatin1Char(','))),
              point = int(digits.lastIndexOf(QLatin1Char('.')));
    QChar decimal, group;
    // "1.234,56" has its comma last and gives 1234.56; "1,234,567" has no decimal mark and gives
    // 1234567; "1,234" gives 1.234.
    if (comma >= 0 && point >= 0) {
        decimal = comma > point ? QLatin1Char(',') : QLatin1Char('.');
        group = comma > point ? QLatin1Char('.') : QLatin1Char(',');
    } else if (comma >= 0) {
        decimal = digits.count(QLatin1Char(',')) == 1 ? QLatin1Char(',') : QChar();
        group = QLatin1Char(',');
    } else if (point >= 0) {
        decimal = digits.count(QLatin1Char('.')) == 1 ? QLatin1Char('.') : QChar();
        group = QLatin1Char('.');
    }
    if (!group.isNull() && group != decimal)
        digits.remove(group);
    if (!decimal.isNull())
        digits.replace(decimal, QLatin1Char('.'));
    bool ok = false;
    for (int i = 0; i < digits.size(); ++i) {
        const QChar c = digits[i];
        if (!(c.isDigit() || c == QLatin1Char('.') || (c == QLatin1Char('-') && i == 0)))
            return std::nullopt;
    }
    const double v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    if (currency)
        *currency = cur;
    return v;
}

QDate DateOfSerial(double serial)
{
    // Day 60 is the 29th of February 1900 that never was; the days after it
    // count from the 30th of December 1899.
    if (serial < 1 || serial > 2958465)
        return {};
    // The fraction is the time of day and is dropped: 45292.75 gives 1 January 2024. Days 59 and
    // 60 both give 28 February 1900, and 61 gives 1 March.
    const qint64 day = qint64(std::floor(serial));
    if (day < 60)
        return QDate(1899, 12, 31).addDays(day);
    return QDate(1899, 12, 30).addDays(day);
}

QDate ReadDateText(const QString& input)
{
    const QString s = input.trimmed();
    if (s.isEmpty())
        return {};
    bool whole = false;
    // Text that is a number as a whole counts as a day serial before the formats are tried; one
    // out of range ends here with an invalid date.
    const double serial = s.toDouble(&whole);
    if (whole)
        return DateOfSerial(serial);
    const QString day = s.section(QLatin1Char(' '), 0, 0); // a time after it is dropped
    // The first format that fits wins. Dates with slashes are read day first, so "03/04/2024" is 3
    // April.
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy", "yyyy-MM-dd", "dd/MM/yyyy",
                          "d/M/yyyy", "yyyy-MM-ddTHH:mm:ss"}) {
        QDate d = QDate::fromString(day, QLatin1String(f));
        if (d.isValid()) {
            // ".yyyy" does not end with ".yy", so four-digit years are left as they are.
            if (QString::fromLatin1(f).endsWith(QLatin1String(".yy")))
                d = d.addYears(100); // "01.02.24" is 2024, not 1924
            return d;
        }
    }
    return {};
}

QString CellText(const SheetCell* cell)
{
    if (!cell)
        return {};
    switch (cell->kind) {
    case SheetCell::Kind::Text:
        return cell->text;
    case SheetCell::Kind::Number:
    case SheetCell::Kind::Bool:
        return numberText(cell->number);
    case SheetCell::Kind::Date:
        // The same form as the first one ReadDateText tries, so the text reads back as the same
        // day.
        return cell->date.toString(QStringLiteral("dd.MM.yyyy"));
    case SheetCell::Kind::Empty:
        break;
    }
    return {};
}

CellReading ReadCell(const SheetCell* cell, const ImportField& field)
{
    CellReading r;
    // An empty cell is no error: the reading goes back with neither value nor reason set.
    if (!cell || cell->isEmpty())
        return r;
    const QString text = CellText(cell).trimmed();
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Lookup:
    case FieldKind::Material:
    case FieldKind::Object:
        // A size of 0 or less means no limit. Longer text is refused, not cut.
        if (field.size > 0 && text.size() > field.size)
            r.reason = TranslateFormat(QStringLiteral("TNS_IMPORT_TOO_LONG"), {field.size});
        else
            r.value = text;
        break;
    case FieldKind::Number:
    case FieldKind::Money: {
        std::optional<double> v;
        // A numeric cell gives its number directly, without the rounding of its text. Date and
        // Bool cells leave v empty and are refused as bad numbers.
        if (cell->kind == SheetCell::Kind::Number)
            v = cell->number;
        else if (cell->kind == SheetCell::Kind::Text)
            v = ReadNumberText(text, &r.currency);
        // Number and Money are both rounded to two decimals, halves away from zero: 0.125 becomes
        // 0.13.
        if (!v)
            r.reason = TranslateFormat(QStringLiteral("TNS_IMPORT_BAD_NUMBER"), {text});
        else
            r.value = std::round(*v * 100.0) / 100.0;
        // "5 руб." is accepted in a Number field as 5, but the currency is kept for Money alone.
        if (field.kind == FieldKind::Number)
            r.currency.reset();
        break;
    }
    case FieldKind::Date: {
        QDate d;
        if (cell->kind == SheetCell::Kind::Date)
            d = cell->date;
        else if (cell->kind == SheetCell::Kind::Number)
            d = DateOfSerial(cell->number);
        else
            d = ReadDateText(text);
        if (!d.isValid())
            r.reason = TranslateFormat(QStringLiteral("TNS_IMPORT_BAD_DATE"), {text});
        else
            r.value = d;
        break;
    }
    case FieldKind::Currency: {
        // The text is kept even when the sign is unknown; then no currency id is set, and no
        // reason either.
        r.value = text;
        if (const std::optional<int> id = CurrencyOfSign(text))
            r.currency = id;
        break;
    }
    case FieldKind::Flag: {
        // Works on the text, so a numeric cell holding 1 matches "1". The two lists have no entry
        // in common, so the order of the loops does not matter.
        const QString f = text.toCaseFolded();
        static const char* const yes[] = {"+", "1", "да", "yes", "true", "истина", "✓", "x"};
        static const char* const no[] = {"-", "0", "нет", "no", "false", "ложь"};
        for (const char* y : yes)
            if (f == QString::fromUtf8(y))
                r.value = true;
        for (const char* n : no)
            if (f == QString::fromUtf8(n))
                r.value = false;
        // A stored false is not null, so null here means that neither list matched.
        if (r.value.isNull())
            r.reason = TranslateFormat(QStringLiteral("TNS_IMPORT_BAD_FLAG"), {text});
        break;
    }
    }
    return r;
}
