/*
 * Fills a RowStore with values of each cell kind and reads them back, demanding the same type and
 * contents and not merely an equal value. The main test puts one list of values through filling,
 * finishing, overwriting, permuting, removing and joining, and after each of these steps compares
 * the store with a list of the expected row order. The other tests cover UTF-8 filling, shared
 * text entries, date keys and cents. Tests share no store: each run builds its own, appends a row
 * and then sets that row's cells.
 */
#include <kit/data/Field.h>
#include <kit/data/RowStore.h>

#include <QtTest>

using namespace kit;

// QtTest passes table values through the metatype system, so the enum must be declared before it
// can be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(kit::CellKind)

namespace {

// The same value: the same type and the same contents (bit for bit for a
// double, so -0.0 is not 0.0).
bool same(const QVariant& a, const QVariant& b)
{
    // The type is checked first because QVariant's own == converts between numbers: int(5) equals
    // qlonglong(5) there, but a store that returned one for the other would have changed the
    // value.
    if (a.isValid() != b.isValid() || a.typeId() != b.typeId())
        return false;
    // With == a NaN would differ from itself and -0.0 would pass for 0.0, so the bytes are
    // compared.
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    // QString's == treats a null string and an empty one as equal, so nullness is compared as
    // well.
    if (a.typeId() == QMetaType::QString)
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    return a == b;
}

QString show(const QVariant& v)
{
    // An invalid variant may have no type name, and the fallback word keeps a null pointer out of
    // fromLatin1.
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"),
                                        v.toString());
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data builds the table, and its
// namesake then runs once for each row of it.
class TestRowStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever a column is given comes back exactly, in its form or kept
    // apart, through every way of filling and reshaping the rows.
    void valuesComeBackAsGiven_data()
    {
        QTest::addColumn<CellKind>("kind");
        QTest::addColumn<QVariantList>("values");
        // An invalid variant is the null cell. QString() is different: it is a valid variant
        // holding a null string, so isNull() must be false for it.
        const QVariant null;
        // Both ends of the 64-bit range must survive, so no integer value can be set aside to mean
        // null. int(5), the text and 1.5 don't have the column's own type and must keep theirs.
        QTest::newRow("integers") << CellKind::Integer
                                  << QVariantList {qlonglong(0),
                                                   qlonglong(-7),
                                                   null,
                                                   qlonglong(std::numeric_limits<qint64>::max()),
                                                   qlonglong(std::numeric_limits<qint64>::min()),
                                                   int(5),
                                                   QStringLiteral("12a"),
                                                   1.5};
        QTest::newRow("reals")
            << CellKind::Real
            << QVariantList {0.1, -0.0, null, 1e300, std::nan(""), qlonglong(3), QStringLiteral("x")};
        // Several amounts can't be rebuilt from whole cents: 1.005 has a third decimal, -0.0 would
        // lose its sign, and 1e20 is 1e22 cents, far beyond the 9.2e18 or so that a qint64 holds.
        QTest::newRow("money") << CellKind::Money
                               << QVariantList {0.0,          10.5,
                                                7.25,         -1234.56,
                                                0.01,         null,
                                                -0.0,         1.005,
                                                1e20,         format::roundMoney(99999999.995),
                                                qlonglong(4), QStringLiteral("abc"),
                                                std::nan("")};
        // The number 1 and the text '+' must not turn into true.
        QTest::newRow("yes/no") << CellKind::Boolean
                                << QVariantList {true, false, null, qlonglong(1), QStringLiteral("+")};
        // The date alone and the same kind of date with 00:00:00 are different texts and must stay
        // so. Impossible dates, such as 30 February or hour 24, come back as the text given, and a
        // real QDateTime stays a QDateTime.
        QTest::newRow("dates") << CellKind::Date
                               << QVariantList {QStringLiteral("2005-03-01"),
                                                QStringLiteral("2005-03-02 10:30:00"),
                                                QStringLiteral("2005-03-02 00:00:00"),
                                                QStringLiteral("0001-01-01"),
                                                QStringLiteral("9999-12-31 23:59:59"),
                                                null,
                                                QStringLiteral("2005-02-30"),
                                                QStringLiteral("2005-03-02T10:30:00"),
                                                QStringLiteral("2005-03-02 10:30"),
                                                QStringLiteral("2005-03-02 24:00:00"),
                                                QStringLiteral("garbage"),
                                                QStringLiteral("0000-01-01"),
                                                QString(),
                                                QStringLiteral(""),
                                                QVariant(QDateTime(QDate(2005, 3, 1), QTime(0, 0)))};
        // "alpha" comes three times so that repeats are met both within one store and, in the
        // joined step, across two. The run of 300 Cyrillic letters takes 600 bytes in UTF-8.
        QTest::newRow("texts") << CellKind::Text
                               << QVariantList {QStringLiteral("alpha"),
                                                QStringLiteral(""),
                                                null,
                                                QStringLiteral("alpha"),
                                                QStringLiteral("Альфа"),
                                                QStringLiteral("it's"),
                                                QString(),
                                                QString(300, u'ж'),
                                                QStringLiteral("alpha"),
                                                qlonglong(5),
                                                QByteArray("\x01\x02")};
        QTest::newRow("variants") << CellKind::Variant
                                  << QVariantList {qlonglong(1), 2.5, QStringLiteral("t"), null, true};
    }
    void valuesComeBackAsGiven()
    {
        QFETCH(CellKind, kind);
        QFETCH(QVariantList, values);
        // A second column of another kind, to see that rows stay together.
        RowStore rows({kind, CellKind::Integer});
        for (int i = 0; i < values.size(); ++i) {
            const int r = rows.appendRow(Bookmark(100 + i));
            // Column 0 takes the value under test, while column 1 and the bookmark both carry the
            // index i, so a row that is torn apart by a later step shows up.
            rows.set(r, 0, values[i]);
            rows.setInteger(r, 1, i);
        }
        // order[r] is the index in values that row r should now hold. Each reshaping below is done
        // once on the store and once on this list, and the two must agree.
        auto check = [&](const RowStore& s, const QList<int>& order, const char* step) {
            QCOMPARE(s.rowCount(), int(order.size()));
            for (int r = 0; r < s.rowCount(); ++r) {
                const QVariant& want = values[order[r]];
                const QVariant got = s.value(r, 0);
                QVERIFY2(same(got, want),
                         qPrintable(QStringLiteral("%1 row %2: %3 for %4")
                                        .arg(QLatin1String(step))
                                        .arg(r)
                                        .arg(show(got), show(want))));
                // peek() must give what value() gives, for null cells too.
                QVERIFY(same(s.peek(r, 0), want));
                QCOMPARE(s.isNull(r, 0), !want.isValid());
                QCOMPARE(s.value(r, 1), QVariant(qlonglong(order[r])));
                QCOMPARE(s.id(r), Bookmark(100 + order[r]));
            }
        };
        QList<int> order;
        for (int i = 0; i < values.size(); ++i)
            order << i;
        check(rows, order, "filled");

        // The same rows are checked before and after finish(), and the edits that follow show that
        // cells can still be set after it.
        rows.finish();
        check(rows, order, "finished");

        // Written over (an edit and its cancel): every cell takes the next
        // row's value, then its own again.
        for (int r = 0; r < rows.rowCount(); ++r)
            rows.set(r, 0, values[(r + 1) % values.size()]);
        // The modulo gives the last row the first value. The shift puts values of other types and
        // nulls into cells that held something else, so nothing of the old content may remain.
        for (int r = 0; r < rows.rowCount(); ++r)
            QVERIFY(same(rows.value(r, 0), values[(r + 1) % values.size()]));
        for (int r = 0; r < rows.rowCount(); ++r)
            rows.set(r, 0, values[r]);
        check(rows, order, "written back");

        // Reversed.
        std::vector<size_t> reversed;
        for (int i = int(values.size()) - 1; i >= 0; --i)
            reversed.push_back(size_t(i));
        // For the eight integers the list is 7, 6, 5 and so on down to 0.
        rows.permute(reversed);
        std::reverse(order.begin(), order.end());
        check(rows, order, "reversed");

        // The second row and then the last taken out.
        rows.removeRow(1);
        order.removeAt(1);
        rows.removeRow(rows.rowCount() - 1);
        order.removeLast();
        check(rows, order, "removed");

        // Filled in two parts and joined.
        RowStore head({kind, CellKind::Integer}), tail({kind, CellKind::Integer});
        for (int i = 0; i < values.size(); ++i) {
            // Integer division gives the tail the larger part of an odd count: five values split
            // into two and three.
            RowStore& part = i < values.size() / 2 ? head : tail;
            const int r = part.appendRow(Bookmark(100 + i));
            part.set(r, 0, values[i]);
            part.setInteger(r, 1, i);
        }
        // The tail's rows must follow the head's and still read their own texts, though both parts
        // were filled separately. The tail is moved from and not used again.
        head.append(std::move(tail));
        order.clear();
        for (int i = 0; i < values.size(); ++i)
            order << i;
        check(head, order, "joined");
    }

    // The typed ways in give what set() with the engine's value gives.
    void typedFillingMatchesValues_data()
    {
        QTest::addColumn<CellKind>("kind");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("ascii text") << CellKind::Text << QByteArray("Name 12")
                                    << QVariant(QStringLiteral("Name 12"));
        QTest::newRow("cyrillic text")
            << CellKind::Text << QByteArray("Смета №5") << QVariant(QStringLiteral("Смета №5"));
        // Zero bytes mean an empty text, not a null cell and not a null string.
        QTest::newRow("empty text") << CellKind::Text << QByteArray("") << QVariant(QStringLiteral(""));
        // Five bytes make four characters here. The z can follow \xa9 directly because it is not a
        // hex digit; a letter from a to f would be read as part of the escape.
        QTest::newRow("mixed text") << CellKind::Text << QByteArray("ab\xc3\xa9z")
                                    << QVariant(QStringLiteral("abéz"));
        QTest::newRow("date") << CellKind::Date << QByteArray("2006-01-15")
                              << QVariant(QStringLiteral("2006-01-15"));
        QTest::newRow("date and time") << CellKind::Date << QByteArray("2006-01-15 08:05:09")
                                       << QVariant(QStringLiteral("2006-01-15 08:05:09"));
        // A date that isn't in ISO form stays the text that came in, and so do the digits in the
        // integer column below.
        QTest::newRow("odd date") << CellKind::Date << QByteArray("15.01.2006")
                                  << QVariant(QStringLiteral("15.01.2006"));
        QTest::newRow("text in a number column")
            << CellKind::Integer << QByteArray("12") << QVariant(QStringLiteral("12"));
    }
    void typedFillingMatchesValues()
    {
        QFETCH(CellKind, kind);
        QFETCH(QByteArray, utf8);
        QFETCH(QVariant, expected);
        RowStore rows({kind});
        // Twice, so the second meets the first in the column's pool.
        for (int i = 0; i < 2; ++i) {
            const int r = rows.appendRow();
            // The length is passed along with the pointer, so the end of the text doesn't depend
            // on a closing zero.
            rows.setUtf8(r, 0, utf8.constData(), int(utf8.size()));
            QVERIFY2(same(rows.value(r, 0), expected), qPrintable(show(rows.value(r, 0))));
        }
    }

    // Repeated texts share an entry; an entry names one text, whatever came
    // between (the pool's cache keeps only recent texts).
    void textEntries()
    {
        RowStore rows({CellKind::Text});
        QStringList given;
        // Every third row is "RUB", 1667 of the 5000. The other names repeat at distances of 700
        // rows or more, with many different texts in between.
        for (int i = 0; i < 5000; ++i) {
            const QString t = i % 3 == 0 ? QStringLiteral("RUB") : QStringLiteral("name %1").arg(i % 700);
            given << t;
            rows.set(rows.appendRow(), 0, t);
        }
        QHash<int, QString> byEntry;
        QSet<int> rubEntries;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int e = rows.textEntry(r, 0);
            QVERIFY(e >= 0 && e < rows.textEntryCount(0));
            QCOMPARE(rows.entryText(0, e).toString(), given[r]);
            // One entry met again must name the same text. The reverse isn't asked for: one text
            // may own several entries.
            if (byEntry.contains(e))
                QCOMPARE(byEntry[e], given[r]);
            byEntry[e] = given[r];
            if (given[r] == QLatin1String("RUB"))
                rubEntries.insert(e);
        }
        // A text met on every third row is held a few times at most.
        QVERIFY2(rubEntries.size() < 20, qPrintable(QString::number(rubEntries.size())));
    }

    // Plain ISO dates are held as numbers in the order of their texts, and
    // read as the date and time they name.
    void dateKeysOrderAsTexts()
    {
        // Each text sorts strictly after the one before it. The day alone and its 00:00:00 form
        // name the same moment, yet their keys must differ, with the shorter text first.
        const QStringList texts {QStringLiteral("2004-12-31"),          QStringLiteral("2005-01-01"),
                                 QStringLiteral("2005-01-01 00:00:00"), QStringLiteral("2005-01-01 00:00:01"),
                                 QStringLiteral("2005-01-01 23:59:59"), QStringLiteral("2005-01-02"),
                                 QStringLiteral("2005-10-01"),          QStringLiteral("2105-01-01")};
        RowStore rows({CellKind::Date});
        for (const QString& t : texts)
            rows.set(rows.appendRow(), 0, t);
        for (int r = 0; r < rows.rowCount(); ++r) {
            qint64 a, b;
            QVERIFY(rows.dateKeyAt(r, 0, a));
            QDateTime dt;
            QVERIFY(rows.dateAt(r, 0, dt));
            QCOMPARE(dt, format::isoToDateTime(texts[r]));
            if (r + 1 < rows.rowCount()) {
                QVERIFY(rows.dateKeyAt(r + 1, 0, b));
                // A strict comparison, so two neighbours sharing one key would fail as well.
                QVERIFY2(a < b, qPrintable(texts[r]));
            }
        }
    }

    // Money comes out in the cents it shows, as a field's value gives them.
    void moneyCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("cents") << 0.07;
        QTest::newRow("negative") << -1234.56;
        QTest::newRow("large") << 12345678901.23;
        QTest::newRow("rounded half") << format::roundMoney(2.675);
    }
    void moneyCents()
    {
        QFETCH(double, amount);
        RowStore rows({CellKind::Money});
        const int r = rows.appendRow();
        rows.setReal(r, 0, amount);
        qint64 cents = 0;
        QVERIFY(rows.centsAt(r, 0, cents));
        // Rounding is needed because the product is seldom exact: 0.07 * 100.0 is slightly more
        // than 7 as a double. A negative amount gives negative cents, -123456 for -1234.56.
        QCOMPARE(cents, std::llround(amount * 100.0));
        QVERIFY(same(rows.value(r, 0), QVariant(amount)));
    }
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
