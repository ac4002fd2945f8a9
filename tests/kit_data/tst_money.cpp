// The money value: its rounding of a price times a quantity, the user's text
// it reads, the texts it writes, and what it does beyond its range.
#include <kit/data/Field.h>
#include <kit/data/Money.h>

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kit;

namespace {

// Checks the money value by running tables of inputs through it and comparing whole cents, so that
// no expected amount is itself subject to floating-point error. Most tests come as a pair: a data
// method fills a table, and the method of the same base name fetches one row at a time by column
// name. The tests share only the two helpers below and no state, so they need no order among
// themselves. Between them they fix one rule: conversions from field values and arithmetic stop at
// plus or minus Max, while reading text refuses what lies outside.
const qint64 Max = Money::MaxCents;

// A null that still has the type double, as distinct from QVariant(), which has no type at all.
// The tables hold rows for both, and both must count as zero.
QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<double>());
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot with the same name
// plus _data. Rename the two together, or the test loses its table.
class TestMoney : public QObject {
    Q_OBJECT

private slots:
    // Price times quantity, both as a field gives them: each rounded to
    // hundredths, the product to cents half away from zero.
    void product_data()
    {
        // The operands are variants so that doubles, integers, typed nulls and missing values can
        // share one table.
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("0.1 x 3") << QVariant(0.1) << QVariant(3.0) << qint64(30);
        QTest::newRow("2.01 x 0.5") << QVariant(2.01) << QVariant(0.5) << qint64(101);
        // 1235 cents times 450 hundredths is 555750, and divided by 100 that is 5557.5 cents, an
        // exact tie, so it goes to 5558. The next row mirrors it: the tie moves away from zero to
        // -5558, not up to -5557.
        QTest::newRow("12.35 x 4.5") << QVariant(12.35) << QVariant(4.5) << qint64(5558);
        QTest::newRow("negative price") << QVariant(-12.35) << QVariant(4.5) << qint64(-5558);
        QTest::newRow("negative quantity") << QVariant(2.01) << QVariant(-0.5) << qint64(-101);
        QTest::newRow("both negative") << QVariant(-2.01) << QVariant(-0.5) << qint64(101);
        QTest::newRow("half a cent") << QVariant(0.01) << QVariant(0.5) << qint64(1);
        QTest::newRow("minus half a cent") << QVariant(-0.01) << QVariant(0.5) << qint64(-1);
        QTest::newRow("one and a half cents") << QVariant(0.03) << QVariant(0.5) << qint64(2);
        // 1 cent times 49 hundredths is 0.49 of a cent, which drops to 0. With the half-cent rows
        // above, this pins the threshold from both sides.
        QTest::newRow("just under half") << QVariant(0.01) << QVariant(0.49) << qint64(0);
        QTest::newRow("minus just under half") << QVariant(-0.01) << QVariant(0.49) << qint64(0);
        QTest::newRow("10^12 x 3") << QVariant(1e12) << QVariant(3.0) << qint64(300000000000000);
        QTest::newRow("10^12 x 0.01") << QVariant(1e12) << QVariant(0.01) << qint64(1000000000000);
        QTest::newRow("whole numbers") << QVariant(qlonglong(7)) << QVariant(int(3)) << qint64(2100);
        // The quantity is rounded to hundredths before it multiplies.
        QTest::newRow("quantity 0.125") << QVariant(1.0) << QVariant(0.125) << qint64(13);
        // 0.125 is exact in binary, so its 12.5 hundredths are a true tie and become 13, here with
        // a minus sign.
        QTest::newRow("quantity -0.125") << QVariant(1.0) << QVariant(-0.125) << qint64(-13);
        QTest::newRow("quantity 1.005") << QVariant(1.0) << QVariant(1.005) << qint64(100);
        // Neither 1.005 nor 1.115 is exact in binary; both doubles lie slightly below the decimal.
        // In double arithmetic 1.005 times 100 stays under 100.5, but 1.115 times 100 comes out as
        // exactly 111.5, hence 100 and 112. A change in how the scaling is done can flip these
        // rows.
        QTest::newRow("quantity 1.115") << QVariant(1.0) << QVariant(1.115) << qint64(112);
        QTest::newRow("price 1.005") << QVariant(1.005) << QVariant(1.0) << qint64(100);
        QTest::newRow("null quantity") << QVariant(12.35) << nullNumber() << qint64(0);
        QTest::newRow("null price") << nullNumber() << QVariant(2.0) << qint64(0);
        QTest::newRow("no value") << QVariant() << QVariant() << qint64(0);
        // Past 64 bits on the way, inside them at the end.
        QTest::newRow("largest x 0.01")
            << QVariant(qlonglong(Max / 100)) << QVariant(0.01) << qint64(Max / 100);
        // 10^16 units are 10^18 cents; times 1000 that is 10^21, far beyond the roughly 9.2 *
        // 10^18 that 64 bits hold. The result must stop at the end of the range and not wrap
        // round.
        QTest::newRow("overflow") << QVariant(1e16) << QVariant(1000.0) << Max;
        QTest::newRow("negative overflow") << QVariant(-1e16) << QVariant(1000.0) << -Max;
    }
    void product()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, quantity);
        QFETCH(qint64, cents);
        QCOMPARE(Money::fromValue(price).times(quantity).cents(), cents);
        // Swapping the operands must give the same cents, which holds only if price and quantity
        // are rounded to hundredths by the same rule. Every row is therefore checked in both
        // roles.
        QCOMPARE(Money::fromValue(quantity).times(price).cents(), cents);
    }

    void fromValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("no value") << QVariant() << qint64(0);
        QTest::newRow("null") << nullNumber() << qint64(0);
        QTest::newRow("12.35") << QVariant(12.35) << qint64(1235);
        QTest::newRow("-12.35") << QVariant(-12.35) << qint64(-1235);
        QTest::newRow("half a cent") << QVariant(0.125) << qint64(13);
        QTest::newRow("minus half a cent") << QVariant(-0.125) << qint64(-13);
        // Rounded as the double is, not as the decimal text reads.
        QTest::newRow("1.005 in binary") << QVariant(1.005) << qint64(100);
        // What a money field keeps of 1.005.
        QTest::newRow("1.005 in a field") << QVariant(format::roundMoney(1.005)) << qint64(101);
        QTest::newRow("10^12") << QVariant(1e12) << qint64(100000000000000);
        QTest::newRow("-10^12") << QVariant(-1e12) << qint64(-100000000000000);
        QTest::newRow("whole") << QVariant(qlonglong(-7)) << qint64(-700);
        // Dividing by 100 drops the last two digits, so the expected value is 9223372036854775800,
        // seven cents below Max. The input is an integer because a double cannot hold all 17
        // digits of it.
        QTest::newRow("largest whole") << QVariant(qlonglong(Max / 100)) << qint64(Max / 100 * 100);
        // A tenth of Max in units is about ten times Max in cents, so it is cut to Max.
        QTest::newRow("too large whole") << QVariant(qlonglong(Max / 10)) << Max;
        QTest::newRow("text") << QVariant(QStringLiteral("1 234,50")) << qint64(123450);
        // Unreadable text counts as zero here, with no sign of failure. A caller who must tell bad
        // input from a real zero needs parse(), which returns an empty optional.
        QTest::newRow("garbage text") << QVariant(QStringLiteral("12 apples")) << qint64(0);
        QTest::newRow("not a number") << QVariant(std::nan("")) << qint64(0);
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << Max;
        QTest::newRow("minus infinity") << QVariant(-std::numeric_limits<double>::infinity()) << -Max;
        // 10^17 units would be 10^19 cents, just past the range, so a finite double is cut off in
        // the same way as infinity.
        QTest::newRow("10^17") << QVariant(1e17) << Max;
        QTest::newRow("-10^17") << QVariant(-1e17) << -Max;
    }
    void fromValue()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, cents);
        QCOMPARE(Money::fromValue(value).cents(), cents);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // In rows where ok is false this column is only a filler, since parse() below does not
        // compare it.
        QTest::addColumn<qint64>("cents");
        QTest::newRow("point") << "12.35" << true << qint64(1235);
        QTest::newRow("comma") << "12,35" << true << qint64(1235);
        QTest::newRow("minus") << "-12,35" << true << qint64(-1235);
        QTest::newRow("one decimal") << "7.5" << true << qint64(750);
        QTest::newRow("whole") << "42" << true << qint64(4200);
        QTest::newRow("around spaces") << "  42 " << true << qint64(4200);
        QTest::newRow("minus zero") << "-0" << true << qint64(0);
        QTest::newRow("no units") << ",5" << true << qint64(50);
        QTest::newRow("no cents") << "5." << true << qint64(500);
        QTest::newRow("spaces") << "1 234 567,89" << true << qint64(123456789);
        QTest::newRow("no-break spaces")
            << QStringLiteral("1\u00A0234\u00A0567.89") << true << qint64(123456789);
        QTest::newRow("narrow no-break space") << QStringLiteral("-12\u202F345") << true << qint64(-1234500);
        QTest::newRow("10^12") << "1000000000000" << true << qint64(100000000000000);
        // The third decimal rounds half away from zero, as in a product: 1234.5 cents become 1235,
        // while 1234.4 become 1234.
        QTest::newRow("three decimals up") << "12.345" << true << qint64(1235);
        QTest::newRow("three decimals down") << "12.344" << true << qint64(1234);
        QTest::newRow("minus three decimals") << "-12.345" << true << qint64(-1235);
        QTest::newRow("largest") << "92233720368547758.07" << true << Max;
        QTest::newRow("smallest") << "-92 233 720 368 547 758.07" << true << -Max;
        // This is Max plus one cent. Text outside the range is refused, not cut to Max as
        // fromValue() does with numbers.
        QTest::newRow("one cent too many") << "92233720368547758.08" << false << qint64(0);
        QTest::newRow("twenty digits") << "99999999999999999999" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("minus alone") << "-" << false << qint64(0);
        QTest::newRow("point alone") << "." << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("letters after") << "12a" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        // A comma is read as the decimal separator, so this text has two separators and is
        // refused, not taken as 1234.56.
        QTest::newRow("comma groups") << "1,234.56" << false << qint64(0);
        QTest::newRow("exponent") << "1e5" << false << qint64(0);
        QTest::newRow("two minuses") << "--1" << false << qint64(0);
        QTest::newRow("plus") << "+1" << false << qint64(0);
        QTest::newRow("minus after") << "5-" << false << qint64(0);
        QTest::newRow("space after minus") << "- 5" << false << qint64(0);
        // Spaces may split the whole part only into proper groups: one to three digits first, then
        // exactly three in each. "1 234 567,89" passes; this row fails on its last group and the
        // next row on its first.
        QTest::newRow("group of two") << "12 34" << false << qint64(0);
        QTest::newRow("first group of four") << "1234 567" << false << qint64(0);
        QTest::newRow("two spaces") << "1  234" << false << qint64(0);
        QTest::newRow("space before the point") << "1 ,5" << false << qint64(0);
        QTest::newRow("space in the cents") << "1,2 5" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, cents);
        const std::optional<Money> m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        // A refused text leaves the optional empty, and there is no value to look at.
        if (ok)
            QCOMPARE(m->cents(), cents);
    }

    void text_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        // The report text differs from the plain text in one case: zero is left blank.
        QTest::addColumn<QString>("report");
        QTest::newRow("zero") << qint64(0) << "0.00"
                              << "";
        QTest::newRow("a cent") << qint64(1) << "0.01"
                                << "0.01";
        // The whole part of -5 cents is 0, which carries no sign, so the minus has to come from
        // the amount itself.
        QTest::newRow("minus five cents") << qint64(-5) << "-0.05"
                                          << "-0.05";
        QTest::newRow("minus a unit") << qint64(-100) << "-1.00"
                                      << "-1.00";
        QTest::newRow("no grouping") << qint64(123450) << "1234.50"
                                     << "1234.50";
        QTest::newRow("10^12") << qint64(100000000000000) << "1000000000000.00"
                               << "1000000000000.00";
        QTest::newRow("largest") << Max << "92233720368547758.07"
                                 << "92233720368547758.07";
        QTest::newRow("smallest") << -Max << "-92233720368547758.07"
                                  << "-92233720368547758.07";
    }
    void text()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QFETCH(QString, report);
        QCOMPARE(Money(cents).toString(), text);
        QCOMPARE(Money(cents).toReportText(), report);
        // What toString() writes must read back to the same cents, including at both ends of the
        // range.
        QCOMPARE(Money::parse(text)->cents(), cents);
    }

    void localeText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        const QString nbsp = QString(QChar(0x00A0));
        QTest::newRow("English, groups") << "en_US" << qint64(123456789) << "1,234,567.89";
        QTest::newRow("English, below a unit, minus") << "en_US" << qint64(-5) << "-0.05";
        QTest::newRow("Russian, groups")
            << "ru_RU" << qint64(123456789) << "1" + nbsp + "234" + nbsp + "567,89";
        QTest::newRow("Russian, minus") << "ru_RU" << qint64(-123450) << "-1" + nbsp + "234,50";
        QTest::newRow("Russian, zero") << "ru_RU" << qint64(0) << "0,00";
        // The largest amount has more digits than a double can keep, so formatting through a
        // double would show up as wrong last digits.
        QTest::newRow("German, largest") << "de_DE" << Max << "92.233.720.368.547.758,07";
        QTest::newRow("C, no groups") << "C" << qint64(123450) << "1234.50";
    }
    void localeText()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(Money(cents).toLocaleText(QLocale(locale)), text);
    }

    // A money field's value shows as it did when the field printed the double.
    void fieldText()
    {
        const double samples[] = {0.0,    0.01,   0.1,         0.5,         1.005,          2.675,
                                  12.345, 99.995, 1e6 + 0.015, 1e12 + 0.01, 123456789012.34};
        // Each sample also runs negated, which turns 0.0 into minus zero.
        for (double s : samples)
            for (double v : {s, -s}) {
                const double stored = format::roundMoney(v);
                QCOMPARE(Money::fromValue(stored).toString(), QString::number(stored, 'f', 2));
            }
        // Every cent from -200.00 to 200.00. The division is by 100.0 because an integer division
        // would lose the cents.
        for (int k = -20000; k <= 20000; ++k) {
            const double stored = format::roundMoney(k / 100.0);
            QCOMPARE(Money::fromValue(stored).toString(), QString::number(stored, 'f', 2));
        }
    }

    void arithmetic_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<qint64>("difference");
        QTest::newRow("plain") << qint64(1050) << qint64(-25) << qint64(1025) << qint64(1075);
        QTest::newRow("to zero") << qint64(-5) << qint64(5) << qint64(0) << qint64(-10);
        QTest::newRow("at the top") << Max << qint64(1) << Max << Max - 1;
        QTest::newRow("at the bottom") << -Max << qint64(-1) << -Max << -Max + 1;
        // Max minus -Max is twice Max, so the difference stops at Max, while the sum cancels to
        // exactly 0.
        QTest::newRow("both ends") << Max << -Max << qint64(0) << Max;
    }
    void arithmetic()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, sum);
        QFETCH(qint64, difference);
        QCOMPARE((Money(a) + Money(b)).cents(), sum);
        QCOMPARE((Money(a) - Money(b)).cents(), difference);
        Money m(a);
        m += Money(b);
        QCOMPARE(m.cents(), sum);
        QCOMPARE(Money(a) < Money(b), a < b);
        QCOMPARE(Money(a) == Money(b), a == b);
        // Negating a cannot overflow, because no row goes below -Max.
        QCOMPARE((-Money(a)).cents(), -a);
    }

    void limits()
    {
        // The 64-bit minimum has no positive counterpart: it is taken as min().
        QCOMPARE(Money(std::numeric_limits<qint64>::min()).cents(), -Max);
        // The range is symmetric, so negating the smallest amount gives exactly the largest, with
        // nothing cut off.
        QCOMPARE((-Money::min()).cents(), Max);
    }

    void currency()
    {
        const Money dollars(1000, 1);
        QCOMPARE(dollars.currency(), std::optional<int>(1));
        QCOMPARE(Money(1000).currency(), std::optional<int>());
        // Equality looks at the currency as well as the cents: 1000 cents in currency 1 differ
        // from 1000 cents with none set.
        QVERIFY(dollars != Money(1000));
        QVERIFY(dollars == Money(1000).withCurrency(1));
        // An amount without a currency can be added to one that has it, and the sum takes the one
        // that is set, whichever side it stands on.
        const Money sum = dollars + Money(250);
        QCOMPARE(sum.cents(), qint64(1250));
        QCOMPARE(sum.currency(), std::optional<int>(1));
        QCOMPARE((Money(250) + dollars).currency(), std::optional<int>(1));
        QCOMPARE(dollars.times(0.5).currency(), std::optional<int>(1));
        QCOMPARE((-dollars).currency(), std::optional<int>(1));
    }
};

// Supplies a main() with a core application and no GUI, so the test runs without a display. The
// moc output is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
