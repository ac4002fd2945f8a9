// Text as a Russian user types it: one table of filter cases run through
// the engine (the filter row's SQL on a connection) and through the client
// (a data set's own filter); both must give the same rows. The same for
// the order of a sort and for the engine's like with its escape clause.
#include "support/TestEngine.h"
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DbError.h>
#include <kit/data/KitTexts.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/FilterCondition.h>
#include <kit/grid/SqlRewrite.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace kit;

namespace {

// The rows of the fixture, inserted in this order, so their IDs follow it too. The set holds near
// pairs: Кирпич stands in three cases, ёлка and Елка differ in their first letter, and код_1
// differs from кодX1 just where an underscore read as a wildcard would match both. The expected
// lists below are built for these 18 names, so a new name has to be added to them as well.
const QStringList kNames = {
    "Краска интерьерная",
    "краска фасадная",
    "Tikkurila краска",
    "Плитка керамическая",
    "Напольная плитка",
    "ёлка",
    "Елка",
    "Ёмкость",
    "Кирпич",
    "кирпич",
    "КИРПИЧ",
    "арматура",
    "цемент",
    "Шпаклёвка",
    "O'Brien",
    "код_1",
    "кодX1",
    "50% скидка",
};

// Brings rows into one order before they are compared, because the filter cases promise which rows
// come back and not their sequence. Plain code unit order is enough, as both sides pass through
// it; alphabetical order is the business of engineAndClientSortAlike.
QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace

class TestTextCompare : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // One connection and one table serve the whole class. After initTestCase no test writes to T,
    // so the tests can run singly or in another order.
    std::unique_ptr<Connection> m_conn;

    // Reads the first column of the records the data set shows, with its filter and sort applied.
    // A null turns into an empty string, so a null row that slips through a condition appears as
    // an extra "" and fails the comparison.
    QStringList column(DataSet& ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, 0).toString();
        return out;
    }
    // What the engine gives for a filter cell's text.
    QStringList engineRows(const QString& cell)
    {
        const FilterCondition c = FilterCondition::parse(cell, QStringLiteral("Name"), FieldType::String);
        // A cell that does not parse comes back as a single row holding the reason, so the failed
        // comparison prints the parser's own message and not just a missing row.
        if (!c.isValid())
            return {QStringLiteral("error: ") + c.errorText()};
        DataSet ds;
        ds.setConnection(m_conn.get());
        // The statement goes in as a list of lines and is joined again afterwards. Its own
        // condition 1=1 is true for every row, so the cell's condition alone decides what is
        // returned.
        ds.setCommandText(sql::applyFilter({"select Name from T where", "1=1", ";"}, c.sql()).join('\n'));
        ds.open();
        return column(ds);
    }
    // What the client filter gives for the same condition.
    QStringList clientRows(const QString& expression)
    {
        // Loads all 19 rows, the null one included, and sets the filter after opening. The engine
        // therefore has no part in choosing the rows, which is what makes this an independent
        // answer to engineRows.
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setCommandText(QStringLiteral("select Name from T;"));
        ds.open();
        ds.setFilter(expression);
        ds.setFiltered(true);
        return column(ds);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected orders are those of the Russian alphabet, with Cyrillic before Latin, so
        // the locale is fixed before any comparison runs and does not depend on the machine. It is
        // shared state, and cleanupTestCase puts the default locale back.
        text::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath("t.db")));
        m_conn->openOrCreate();
        m_conn->exec("create table T (ID integer primary key, Name varchar(50));");
        // The name is bound as a parameter, so the apostrophe in O'Brien needs no doubling.
        for (const QString& n : kNames)
            m_conn->exec("insert into T (Name) values (:n);", {{"n", n}});
        // A row that no expected list contains. It catches negated conditions that would let a
        // null through.
        m_conn->exec("insert into T (Name) values (null);");
    }
    void cleanupTestCase()
    {
        // The connection is dropped before m_dir removes its directory, so the database file is no
        // longer held open by then.
        m_conn.reset();
        text::setLocale(QLocale());
    }

    void filterRowAndClientFilterAgree_data()
    {
        QTest::addColumn<QString>("cell");   // as typed in the filter row
        QTest::addColumn<QString>("client"); // the client filter's spelling, empty: none
        QTest::addColumn<QStringList>("rows");
        // The star stands at the end of the pattern, so a name has to begin with the word:
        // "Tikkurila краска" has it at the end and stays out.
        const QStringList paints = {"Краска интерьерная", "краска фасадная"};
        QTest::newRow("lower-case pattern") << "краска*"
                                            << "Name LIKE 'краска*'" << paints;
        QTest::newRow("upper-case pattern") << "КРАСКА*"
                                            << "Name LIKE 'КРАСКА*'" << paints;
        QTest::newRow("latin pattern") << "tikk*"
                                       << "Name LIKE 'tikk*'" << QStringList {"Tikkurila краска"};
        QTest::newRow("inside") << "*плитка*"
                                << "Name LIKE '*плитка*'"
                                << QStringList {"Плитка керамическая", "Напольная плитка"};
        QTest::newRow("ё in a pattern") << "*ёмк*"
                                        << "Name LIKE '*ёмк*'" << QStringList {"Ёмкость"};
        // This row and the next hold the two letters apart from both sides: Ёлка finds ёлка but
        // not Елка, and елка finds Елка but not ёлка.
        QTest::newRow("quoted exact in another case") << "'Ёлка'"
                                                      << "Name = 'Ёлка'" << QStringList {"ёлка"};
        QTest::newRow("е and ё stay apart") << "елка"
                                            << "Name = 'елка'" << QStringList {"Елка"};
        QTest::newRow("every case of a value")
            << "кирпич"
            << "Name = 'кирпич'" << QStringList {"Кирпич", "кирпич", "КИРПИЧ"};
        // removeAll compares exactly, hence one call for each spelling. 15 of the 18 names remain,
        // and the null row is not among them, since a comparison with null is not true in SQL.
        QStringList notBrick = kNames;
        notBrick.removeAll("Кирпич");
        notBrick.removeAll("кирпич");
        notBrick.removeAll("КИРПИЧ");
        QTest::newRow("not equal ignores case") << "<> кирпич"
                                                << "Name <> 'кирпич'" << notBrick;
        QStringList noPaint = kNames;
        for (const QString& p : paints)
            noPaint.removeAll(p);
        // The client's spelling has to exclude nulls by itself, while the cell carries just the
        // negated pattern. Both must end with the same 16 names, "Tikkurila краска" among them.
        QTest::newRow("not like ignores case") << "<> КРАСКА*"
                                               << "NOT Name LIKE 'КРАСКА*' AND Name IS NOT NULL" << noPaint;
        // Greater means later in the locale's order. By code points T and O would come before ц
        // and be missing here; "50% скидка" begins with a digit and stays below in either order.
        QTest::newRow("alphabet after ц")
            << "> цемент"
            << "Name > 'цемент'" << QStringList {"Шпаклёвка", "Tikkurila краска", "O'Brien"};
        QTest::newRow("apostrophe") << "o'brien"
                                    << "Name = 'o''brien'" << QStringList {"O'Brien"};
        // The filter row's underscore is plain text (the escape clause);
        // the client's spelling has no such pattern.
        QTest::newRow("underscore is plain") << "КОД_*"
                                             << "" << QStringList {"код_1"};
        QTest::newRow("quoted percent is plain") << "'50% СКИДКА'"
                                                 << "Name = '50% скидка'" << QStringList {"50% скидка"};
    }
    void filterRowAndClientFilterAgree()
    {
        QFETCH(QString, cell);
        QFETCH(QString, client);
        QFETCH(QStringList, rows);
        // Each side is held against the written list and not against the other side, so a mistake
        // that engine and client share still fails.
        QCOMPARE(sorted(engineRows(cell)), sorted(rows));
        if (!client.isEmpty())
            QCOMPARE(sorted(clientRows(client)), sorted(rows));
    }

    void engineAndClientSortAlike_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QStringList>("order");
        // Digits and punctuation first, "ё" right after "е", Cyrillic before
        // Latin in the Russian alphabet, case ignored (a stable sort keeps
        // the case variants of one value in the order read).
        const QStringList up = {"50% скидка",
                                "арматура",
                                "Елка",
                                "ёлка",
                                "Ёмкость",
                                "Кирпич",
                                "кирпич",
                                "КИРПИЧ",
                                "код_1",
                                "кодX1",
                                "Краска интерьерная",
                                "краска фасадная",
                                "Напольная плитка",
                                "Плитка керамическая",
                                "цемент",
                                "Шпаклёвка",
                                "O'Brien",
                                "Tikkurila краска"};
        // Елка comes before ёлка although it was inserted after it, so the letter decides there
        // and not the ID. The three spellings of Кирпич are equal as text and do follow their IDs.
        QTest::newRow("ascending") << "" << up;
        // A plain reversal is right because the test applies the direction to ID as well: the
        // equal names then come as КИРПИЧ, кирпич, Кирпич.
        QStringList down = up;
        std::reverse(down.begin(), down.end());
        // The leading space is needed, since the direction is appended straight to "Name" and
        // "ID".
        QTest::newRow("descending") << " DESC" << down;
    }
    void engineAndClientSortAlike()
    {
        QFETCH(QString, direction);
        QFETCH(QStringList, order);
        // Case variants compare equal: ID keeps them in a known order.
        DataSet engine;
        engine.setConnection(m_conn.get());
        engine.setCommandText("select Name from T where Name is not null order by " + text::collate("Name") +
                              direction + ", ID" + direction + ";");
        engine.open();
        DataSet client;
        client.setConnection(m_conn.get());
        // ID is loaded too, so that setSort can name it as the second key. Name has to stay first,
        // because column() reads column 0.
        client.setCommandText("select Name, ID from T where Name is not null;");
        client.open();
        client.setSort("Name" + direction + ", ID" + direction);
        QCOMPARE(column(engine), order);
        QCOMPARE(column(client), order);
    }

    // The engine's comparison takes a quicker road for the common alphabet;
    // it must answer as the library does for any text of it.
    void engineComparisonAnswersAsTheLibrary()
    {
        // Every character here is a single UTF-16 unit, so picking by index cannot cut a surrogate
        // pair in half.
        const QString alphabet = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБЕЁЖЙЯ"
                                                "azAZ019 -'.,()%_*ėé");
        // A fixed seed gives the same 20000 pairs on each run, so a failure can be repeated.
        QRandomGenerator rng(18);
        auto randomText = [&] {
            QString t;
            // The upper bound is excluded: texts have 1 to 6 characters and are never empty.
            const int n = int(rng.bounded(1, 7));
            for (int i = 0; i < n; ++i)
                t += alphabet.at(int(rng.bounded(alphabet.size())));
            return t;
        };
        // A comparison promises a sign and no particular size, so 1 and 5 count as the same
        // answer.
        auto sign = [](int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); };
        for (int i = 0; i < 20000; ++i) {
            const QString a = randomText(), b = randomText();
            // compareUtf8 takes lengths in bytes. A Cyrillic letter has two of them in UTF-8, so
            // the length of the QString would cut the text short.
            const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            QCOMPARE(sign(text::compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
                     sign(text::compare(a, b)));
        }
    }

    void groupingAndDistinctMergeCase()
    {
        SKIP_ON_SERVER("a bare column beside its case-blind grouping, which only the file engine allows");
        // Grouping puts the three spellings of Кирпич together and the having clause keeps that
        // group. Name is a bare column there, so the engine may take it from any row of the group;
        // the equality function ignores case and accepts whichever it gets.
        const QVariant n =
            m_conn->scalar("select count(*) from T where Name is not null group by " + text::collate("Name") +
                           " having " + QString::fromLatin1(text::kEqualFunction) + "(Name, 'кирпич');");
        QCOMPARE(n.toInt(), 3);
        const QVariant distinct = m_conn->scalar("select count(*) from (select distinct " +
                                                 text::collate("Name") + " from T where Name is not null);");
        // Three spellings become one value, which takes 2 from the 18 names. Елка and ёлка go on
        // counting as two.
        QCOMPARE(distinct.toInt(), kNames.size() - 2);
    }

    // The engine's like over many texts agrees with itself as a pattern of
    // the client; escape handling as the built-in like has it.
    void likeFunction_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<int>("expected"); // -1: null
        QTest::newRow("prefix any case") << "ШПАКЛЁВКА"
                                         << "шпак%"
                                         << "" << 1;
        QTest::newRow("one character") << "Ёлка"
                                       << "_лка"
                                       << "" << 1;
        QTest::newRow("one is one") << "Ёлка"
                                    << "_ка"
                                    << "" << 0;
        // The first percent is escaped and stands for itself, the second is a wildcard for the
        // rest of the text.
        QTest::newRow("escaped percent") << "50% скидка"
                                         << "50!%%"
                                         << "!" << 1;
        QTest::newRow("escaped percent is plain") << "50 скидка"
                                                  << "50!%%"
                                                  << "!" << 0;
        QTest::newRow("escaped underscore") << "код_1"
                                            << "код\\_1"
                                            << "\\" << 1;
        QTest::newRow("escaped underscore is plain") << "кодX1"
                                                     << "код\\_1"
                                                     << "\\" << 0;
        // The first аб has to be taken, with the second wildcard covering "ба" before the final
        // "бб". A matcher that settles on the later аб has a single б left and fails.
        QTest::newRow("backtracking") << "аббабб"
                                      << "%аб%бб"
                                      << "" << 1;
        // The empty value has to reach the engine as text: bound as null it would give -1 here and
        // not 1.
        QTest::newRow("empty pattern") << ""
                                       << ""
                                       << "" << 1;
        QTest::newRow("whole, not part") << "краска"
                                         << "крас"
                                         << "" << 0;
        // The first character takes two UTF-16 units, and the underscore has to cover both of them
        // for X to meet x.
        QTest::newRow("outside the BMP") << "𝔸x"
                                         << "_X"
                                         << "" << 1;
    }
    void likeFunction()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, escape);
        QFETCH(int, expected);
        // SQLite accepts an escape of exactly one character, so "no escape" needs a statement
        // without the clause and cannot be bound as an empty string.
        const QString sql = escape.isEmpty() ? QStringLiteral("select :v like :p;")
                                             : QStringLiteral("select :v like :p escape :e;");
        const QVariant r = m_conn->scalar(sql, {{"v", value}, {"p", pattern}, {"e", escape}});
        // toInt of a null is 0, which would look like "no match", so null gets a number of its
        // own.
        QCOMPARE(r.isNull() ? -1 : r.toInt(), expected);
        // The same case again through the client's matcher, where an escape of 0 means there is
        // none. The character is read after the check for empty, as at(0) needs a first one.
        const text::LikePattern p =
            text::LikePattern::sql(pattern, escape.isEmpty() ? 0 : escape.at(0).unicode());
        QCOMPARE(int(p.matches(value)), expected);
    }

    void likeRefusesALongEscape()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, m_conn->scalar("select 'a' like 'a' escape 'xy';"));
        // Null in, null out, and not 0. The query also shows that the connection still works after
        // the refused one before it.
        QVERIFY(m_conn->scalar("select null like 'a';").isNull());
    }

    // --- messages ----------------------------------------------------------------------------

    void kitTextsReplaceTheEnglish_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("text");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters in a number")
            << "abc" << int(FieldType::Integer) << int(KitText::FilterBadNumber) << "«%1» — не число"
            << "«abc» — не число";
        QTest::newRow("unclosed apostrophe")
            << "'abc" << int(FieldType::String) << int(KitText::FilterUnclosed) << "Апостроф не закрыт."
            << "Апостроф не закрыт.";
        // The cell has the shape of a date, but February has no 31st. %1 receives the cell as
        // typed and %2 the expected format.
        QTest::newRow("impossible date") << "31.02.2005" << int(FieldType::DateTime)
                                         << int(KitText::FilterBadDate) << "«%1» — не дата (%2)"
                                         << "«31.02.2005» — не дата (DD.MM.YYYY)";
    }
    void kitTextsReplaceTheEnglish()
    {
        QFETCH(QString, cell);
        QFETCH(int, type);
        QFETCH(int, text);
        QFETCH(QString, translation);
        QFETCH(QString, expected);
        setKitText(KitText(text), translation);
        const FilterCondition c = FilterCondition::parse(cell, QStringLiteral("F"), FieldType(type));
        // The texts are shared by the whole process, so they are reset before the first check,
        // which would leave the function on failure. The message is read after the reset, so parse
        // must already have put the translation into the condition.
        resetKitTexts();
        QVERIFY(!c.isValid());
        QCOMPARE(c.errorText(), expected);
    }

    void engineFailuresGetTheUsersTextAndKeepTheEngines()
    {
        setKitText(KitText::DbNotADatabase, "Файл не является базой данных.");
        QFile f(m_dir.filePath("junk.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file that is not empty and lacks SQLite's header makes the engine report
        // SQLITE_NOTADB. An empty file would be opened as a new database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        Connection junk;
        junk.setDatabaseName(f.fileName());
        // Stays empty if open() does not throw, and then the first check below fails.
        QString message;
        try {
            junk.open();
        } catch (const DbError& e) {
            message = e.message();
        }
        resetKitTexts();
        QVERIFY2(message.startsWith("Файл не является базой данных."), qPrintable(message));
        // The engine's own wording has to survive behind the translated sentence, so that the
        // cause can still be looked up.
        QVERIFY2(message.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))), qPrintable(message));
        // A message of the kit's own stays as it is.
        QCOMPARE(DbError("Sort: field 'X' not found.").message(),
                 QStringLiteral("Sort: field 'X' not found."));
    }
};

QTEST_MAIN(TestTextCompare)
#include "tst_textcompare.moc"
