/*
 * Does money arithmetic in whole cents, so that sums carry no binary fractions. Numbers, variants
 * and text are converted to cents on the way in, with halves rounded away from zero. Sums and
 * products are worked out in 128 bits and clamped to the allowed range instead of wrapping round,
 * and they keep the currency of the amount. Text is stricter: parse() refuses an amount out of
 * range.
 */
#include "Money.h"

#include <QLocale>

#include <cmath>

namespace kit {

namespace {

// Two factors of up to 19 digits: their product needs more than 64 bits.
__extension__ typedef __int128 Wide;

Money saturated(Wide cents, std::optional<int> currency)
{
    if (cents > Money::MaxCents)
        return Money::max().withCurrency(currency);
    if (cents < -Money::MaxCents)
        return Money::min().withCurrency(currency);
    return Money(qint64(cents), currency);
}

bool isGroupSpace(QChar c)
{
    return c == QChar(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

Money Money::fromDouble(double d)
{
    if (std::isnan(d))
        return Money();
    // The double can lie just below the written value: 1.005 * 100 is slightly under 100.5 and
    // gives 1.00, while parse() works on the digits of "1.005" and gives 1.01.
    const double c = d * 100.0;
    // 2^63 as a double: llround is only defined below it.
    if (c >= 9223372036854775808.0)
        return max();
    if (c <= -9223372036854775808.0)
        return min();
    return Money(qint64(std::llround(c)));
}

Money Money::fromValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // An integer counts whole units: 12 becomes 1200 cents.
        return saturated(Wide(v.toLongLong()) * 100, std::nullopt);
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return saturated(Wide(v.toULongLong()) * 100, std::nullopt);
    case QMetaType::QString:
        // Text that parse() refuses, even for being too large, gives a default Money, not the
        // clamped maximum.
        return parse(v.toString()).value_or(Money());
    default:
        return fromDouble(v.toDouble());
    }
}

std::optional<Money> Money::parse(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool negative = i < n && t[i] == QLatin1Char('-');
    if (negative)
        ++i;
    // The whole units, with groups of three digits after each space.
    Wide units = 0;
    int digits = 0;
    int group = -1; // digits since the last space; -1 before any
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            units = units * 10 + (c.unicode() - '0');
            // Tested at every digit, so units cannot overflow however long the text is.
            if (units > MaxCents)
                return std::nullopt;
            ++digits;
            if (group >= 0 && ++group > 3)
                return std::nullopt;
        } else if (isGroupSpace(c)) {
            // A space needs one to three digits before the first group and exactly three in each
            // later one: "1 234" passes, "1234 567" and "1 23 456" do not.
            if (digits == 0 || (group >= 0 && group != 3) || (group < 0 && digits > 3))
                return std::nullopt;
            group = 0;
        } else {
            break;
        }
    }
    if (group >= 0 && group != 3)
        return std::nullopt;
    Wide cents = units * 100;
    if (i < n && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        ++i;
        int decimals = 0;
        bool roundUp = false;
        // Only the third decimal decides the rounding; later ones are just checked to be digits. A
        // comma is a decimal sign, so "1,234" is 1.23. The sign is applied at the end, so "-1.005"
        // gives -1.01.
        for (; i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i, ++decimals) {
            const int d = t[i].unicode() - '0';
            if (decimals == 0)
                cents += d * 10;
            else if (decimals == 1)
                cents += d;
            else if (decimals == 2)
                roundUp = d >= 5;
        }
        if (digits == 0 && decimals == 0)
            return std::nullopt;
        digits += decimals;
        if (roundUp)
            ++cents;
    }
    if (i != n || digits == 0 || cents > MaxCents)
        return std::nullopt;
    return Money(qint64(negative ? -cents : cents));
}

Money Money::timesHundredths(qint64 hundredths) const
{
    // Hundredths times cents are ten-thousandths of the money unit.
    const Wide p = Wide(m_cents) * hundredths;
    // Division truncates, so half a cent is added to the magnitude and the sign put back
    // afterwards. 3.33 times 1.50 is 333 * 150 = 49950, which gives 500 cents.
    const Wide mag = p < 0 ? -p : p;
    const Wide cents = (mag + 50) / 100;
    return saturated(p < 0 ? -cents : cents, m_currency);
}

Money Money::times(const QVariant& quantity) const
{
    // The quantity is itself rounded to two decimals first: 0.125 counts as 0.13, so 10.00 times
    // 0.125 gives 1.30.
    return timesHundredths(fromValue(quantity).cents());
}

Money& Money::operator+=(const Money& o)
{
    Q_ASSERT_X(!m_currency || !o.m_currency || m_currency == o.m_currency, "kit::Money",
               "amounts in two currencies added");
    // An amount without a currency takes over the other's, so a total can start from a plain zero.
    if (!m_currency)
        m_currency = o.m_currency;
    *this = saturated(Wide(m_cents) + o.m_cents, m_currency);
    return *this;
}

QString Money::toString() const
{
    // The sign is written separately because dividing by 100 would lose it: -5 cents has 0 whole
    // units and must read -0.05.
    const qint64 a = m_cents < 0 ? -m_cents : m_cents;
    return QStringLiteral("%1%2.%3")
        .arg(m_cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QLatin1Char('0'));
}

QString Money::toLocaleText(const QLocale& locale) const
{
    const qint64 a = m_cents < 0 ? -m_cents : m_cents;
    return (m_cents < 0 ? locale.negativeSign() : QString()) + locale.toString(qlonglong(a / 100)) +
        locale.decimalPoint() + QStringLiteral("%1").arg(int(a % 100), 2, 10, QLatin1Char('0'));
}

QString Money::toReportText() const
{
    return isZero() ? QString() : toString();
}

} // namespace kit
