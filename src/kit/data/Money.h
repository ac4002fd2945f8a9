#pragma once
#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

class QLocale;

namespace kit {

// An amount of money in whole cents, and the currency it is in where the
// amount travels with one (a currency id; none when the caller does not know
// or need it). The data sets hold money as doubles already rounded to cents
// (format::roundMoney); this type does the exact arithmetic on them.
//
// The range is symmetric, ±(2^63 - 1) cents, so negation never overflows.
// Arithmetic whose exact result lies outside it saturates at max() or min();
// a DECIMAL(18,2) column's values (below 10^16 units) are far inside it.
class Money {
public:
    constexpr Money() = default;
    constexpr explicit Money(qint64 cents, std::optional<int> currency = std::nullopt)
        : m_cents(cents < -MaxCents ? -MaxCents : cents)
        , m_currency(currency)
    { }

    static constexpr qint64 MaxCents = 0x7fffffffffffffffLL;
    static constexpr Money max() { return Money(MaxCents); }
    static constexpr Money min() { return Money(-MaxCents); }

    // A number rounded to whole cents, half away from zero, as computed in
    // doubles (llround(d * 100.0)): 1.005 is 1.00499... in binary and gives
    // 1.00. A money field's value has been rounded the decimal way already,
    // so it converts exactly. Not a number gives zero.
    static Money fromDouble(double d);
    // A field's or statement's value: null is zero, whole numbers are exact,
    // text is read as parse() reads it (zero when it is no amount), anything
    // else is taken as a double.
    static Money fromValue(const QVariant& v);
    // What the user typed: a leading minus, "," or "." before the cents,
    // spaces or no-break spaces between groups of three digits ("1 234,50").
    // More than two decimals round half away from zero. Nothing for empty
    // text, garbage, or an amount beyond the range.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 cents() const { return m_cents; }
    constexpr std::optional<int> currency() const { return m_currency; }
    constexpr Money withCurrency(std::optional<int> currency) const { return Money(m_cents, currency); }
    constexpr bool isZero() const { return m_cents == 0; }
    double toDouble() const { return double(m_cents) / 100.0; }

    // This price times a quantity: the quantity rounded to hundredths as
    // fromValue rounds, the product rounded to cents half away from zero.
    Money times(const QVariant& quantity) const;
    Money timesHundredths(qint64 hundredths) const;

    // Amounts in two different currencies are not added (asserted); the
    // result is in the currency either side names.
    Money operator-() const { return Money(-m_cents, m_currency); }
    Money& operator+=(const Money& o);
    Money& operator-=(const Money& o) { return *this += -o; }
    friend Money operator+(Money a, const Money& b) { return a += b; }
    friend Money operator-(Money a, const Money& b) { return a -= b; }
    // Equal when the cents and the currency are; ordered by the cents first.
    friend constexpr bool operator==(const Money&, const Money&) = default;
    friend constexpr std::strong_ordering operator<=>(const Money&, const Money&) = default;

    // The grid's, the editors' and the footer's text: the program's "." and
    // two decimals, no grouping ("-1234.50", "0.00").
    QString toString() const;
    // As people read an amount in locale's language: its digit grouping,
    // decimal sign and minus ("1 234,50" in Russian, "1,234.50" in English).
    QString toLocaleText(const QLocale& locale) const;
    // As the reports print a sum: toString(), empty for zero.
    QString toReportText() const;

private:
    qint64 m_cents = 0;
    std::optional<int> m_currency;
};

} // namespace kit
