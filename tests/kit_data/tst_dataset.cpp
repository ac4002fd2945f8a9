/*
 * Drives the kit's data sets through a real database and checks both sides: what the object shows,
 * and, after a write, what a separate select on the connection returns. Every test starts from the
 * same small schema, built by init() in a new database, so the literal ids and counts in the
 * expectations are positions in that seed data. Data sets and queries are created without naming a
 * connection and work through the default one that init() sets. They are locals of the tests, so
 * they are gone before cleanup() destroys that connection. Changing a seed row therefore means
 * checking the numbers in nearly the whole class.
 */
#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/log/Log.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kit;

namespace {
// A tiny firm-agnostic schema: masters and their details.
const char* kSchema = R"(
create table Master (ID integer primary key autoincrement, Name varchar(20));
create table Detail (
  ID_Detail integer primary key autoincrement,
  IMaster integer,
  Name varchar(30) check (length(Name) <= 30),
  Amount decimal(18,2),
  Happened datetime,
  Active boolean default 1,
  Done boolean default 0,
  Note varchar(10));
insert into Master (Name) values ('first'), ('second'), ('empty');
insert into Detail (IMaster, Name, Amount, Happened, Active, Note) values
  (1, 'alpha', 10.5, '2005-03-01', 1, 'x'),
  (1, 'Beta', 2, '2005-03-02 10:30:00', 0, null),
  (2, 'gamma', 7.25, '2006-01-15', 1, 'it''s'),
  (2, 'delta', null, null, 1, 'y'),
  (1, 'epsilon', 2, '2004-12-31', 1, 'z');
)";
} // namespace

class TestDataSet : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owned here, while Connection::setDefaultConnection() gets the bare pointer; init() replaces
    // both together.
    std::unique_ptr<Connection> m_conn;

    // Collects one field over the rows now visible, in their current order, so it shows the effect
    // of a filter, a sort or a master link. It reads by row index through valueAt() and never
    // moves the cursor, so no scroll events or postings come from the check itself.
    QList<qlonglong> ids(DataSet& ds, const QString& field = "ID_Detail")
    {
        QList<qlonglong> out;
        Bookmark b = ds.bookmark();
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldByName(field)->index()).toLongLong();
        Q_UNUSED(b);
        return out;
    }

private Q_SLOTS:
    // QtTest calls this before every test function and again for every data row, so a test may
    // change or delete rows freely.
    void init()
    {
        // The counter outlives the calls, giving t1.db, t2.db and so on; without it a second run
        // would meet the tables of the first and the create statements would fail.
        static int n = 0;
        QString path = m_dir.filePath(QStringLiteral("t%1.db").arg(++n));
        m_conn = std::make_unique<Connection>();
        // Has to come before a test builds its data sets, since none of them is told which
        // connection to use.
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(testDatabaseName(path));
        m_conn->openOrCreate();
        // The autoincrement keys follow the order of the inserts: masters 1 to 3, details 1 to 5.
        // Master 1 has details 1, 2 and 5, master 2 has 3 and 4, master 3 has none.
        m_conn->execScript(QString::fromUtf8(kSchema));
    }
    void cleanup() { m_conn.reset(); }

    void openReadsTypedFieldsAndNavigates()
    {
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        QSignalSpy after(&ds, &DataSet::opened);
        int scrolls = 0;
        ds.afterScroll = [&](DataSet&) { ++scrolls; };
        ds.open();
        QCOMPARE(after.count(), 1);
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.fieldByName("Amount")->dataType(), FieldType::Decimal);
        QCOMPARE(ds.fieldByName("Happened")->dataType(), FieldType::DateTime);
        QCOMPARE(ds.fieldByName("Active")->dataType(), FieldType::Boolean);
        // The size comes from the declared varchar(30), and the types above from the declared
        // column types, not from the stored values.
        QCOMPARE(ds.fieldByName("Name")->size(), 30);
        // The stored 10.5 is shown with the two decimals of decimal(18,2).
        QCOMPARE(ds.fieldByName("Amount")->displayText(), QString("10.50"));
        QCOMPARE(ds.fieldByName("Happened")->asDateTime(), QDateTime(QDate(2005, 3, 1), QTime(0, 0)));
        QCOMPARE(ds.fieldByName("Happened")->displayText(), QString("01.03.2005"));
        int visited = 0;
        // eof() turns true when next() finds no further row, not on arriving at the last one. The
        // fifth row is thus still visited, and the cursor stays on it, as recNo() 5 shows.
        for (ds.first(); !ds.eof(); ds.next())
            ++visited;
        QCOMPARE(visited, 5);
        QCOMPARE(ds.recNo(), 5);
        ds.prior();
        QCOMPARE(ds.recNo(), 4);
        ds.setRecNo(2);
        QCOMPARE(ds.fieldByName("Name")->asString(), QString("Beta"));
        // A lower bound, because the opening and first() may scroll too. The real moves alone are
        // six: four steps of the loop, prior() and setRecNo().
        QVERIFY(scrolls >= 5);
        QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName("Nope"));
    }

    // A large read (made in parts at once on a server) holds every value as
    // the connection's own select reads it: texts repeated across the parts,
    // nulls, money in cents, dates, flags.
    void aLargeReadHoldsEveryValue()
    {
        // Row i gets ID 5 + i, after the five seed rows. Names repeat every 500 rows, every
        // seventh amount and every fifth note is null, and the extra 0.005 puts every amount on a
        // half cent so that rounding is put to work.
        m_conn->exec(R"(
with recursive n(i) as (select 1 union all select i + 1 from n where i < 45000)
insert into Detail (IMaster, Name, Amount, Happened, Active, Note)
select 1 + i % 3, 'Работа ' || (i % 500), case when i % 7 = 0 then null else (i % 1000) * 0.25 + 0.005 end,
       '2005-03-01', i % 2 = 0, case when i % 5 = 0 then null else 'n' || i end
from n;)");
        // Adds nulls to the date column as well, on a step that differs from those of the amounts
        // and notes, so that nulls fall in changing combinations of columns.
        m_conn->exec("update Detail set Happened = null where ID_Detail % 11 = 0;");
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        ds.open();
        const Connection::Rows plain = m_conn->select("select * from Detail order by ID_Detail;");
        // The reference: the same statement read by the connection, without the data set's typed
        // storage. Both need the order by, since rows are compared by position.
        QCOMPARE(ds.recordCount(), 45005);
        QCOMPARE(int(plain.rows.size()), 45005);
        int nulls = 0;
        for (int r = 0; r < ds.recordCount(); ++r) {
            for (int c = 0; c < int(plain.columns.size()); ++c) {
                // Looked up by name, so the comparison does not depend on the two sides numbering
                // their columns alike.
                const Field* f = ds.fieldByName(plain.columns[c]);
                const QVariant got = ds.valueAt(r, f->index()), want = plain.rows[r][c];
                // A null is an invalid QVariant on both sides; an empty text or a zero in its
                // place is a failure.
                if (!want.isValid()) {
                    ++nulls;
                    if (got.isValid())
                        QFAIL(qPrintable(QStringLiteral("row %1 %2: %3 for a null")
                                             .arg(r)
                                             .arg(f->fieldName(), got.toString())));
                    continue;
                }
                // The two sides may carry a value in different forms, so it is compared by the
                // field's type. Money is expected rounded to cents, while the select gives it raw.
                // Dates are cut to the first ten characters, yyyy-mm-dd, so the time of day is not
                // compared.
                bool same;
                if (f->dataType() == FieldType::Boolean)
                    same = got.toBool() == want.toBool();
                else if (f->dataType() == FieldType::Decimal)
                    same = got.toDouble() == format::roundMoney(want.toDouble());
                else if (f->dataType() == FieldType::DateTime)
                    same = QDateTime::fromString(got.toString().left(10), Qt::ISODate).date() ==
                        QDateTime::fromString(want.toString().left(10), Qt::ISODate).date();
                else
                    same = got.toString() == want.toString();
                if (!same)
                    QFAIL(qPrintable(QStringLiteral("row %1 %2: %3, the select read %4")
                                         .arg(r)
                                         .arg(f->fieldName(), got.toString(), want.toString())));
            }
        }
        // The data holds about 19,500 nulls: 6,428 amounts and 9,000 notes from the large insert,
        // 4,091 dates from the update, and three seed values. The bound shows that the null branch
        // was really taken.
        QVERIFY(nulls > 15000);
        // Index 7 is ID 8, which is i = 3: 3 * 0.25 + 0.005 = 0.755.
        QCOMPARE(ds.valueAt(7, ds.fieldByName("Amount")->index()).toDouble(), 0.76); // 0.755 in cents
    }

    void engineErrorsCarryTheEngineMessage()
    {
        DataSet ds;
        ds.setCommandText("select * from NoSuchTable;");
        try {
            ds.open();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(testOnServer() ? "does not exist" : "no such table"),
                     qPrintable(e.message()));
        }
        // A failed open leaves the data set closed, not active with no rows.
        QVERIFY(!ds.isActive());
    }

    void damagedFileGivesAnError()
    {
        QString bad = m_dir.filePath("notadb.db");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Long enough for a file header but without SQLite's signature. SQLite looks at the
        // content on first access rather than when opening, so open() must touch the file to
        // notice.
        f.write(QByteArray(4096, 'x'));
        f.close();
        Connection c;
        c.setDatabaseName(bad);
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        QVERIFY(!c.isOpen());
        // open() must not bring a database into being, unlike openOrCreate() in init(); hence the
        // check that no file was left behind.
        Connection missing;
        missing.setDatabaseName(m_dir.filePath("missing.db"));
        QVERIFY_THROWS_EXCEPTION(DbError, missing.open());
        QVERIFY(!QFile::exists(m_dir.filePath("missing.db")));
    }

    // The parameter bears the name of the master field, so each move of the master gives :ID a new
    // value and runs the detail's select again.
    void masterLinkWithParametersRequeries()
    {
        DataSet master;
        master.setCommandText("select * from Master order by ID;");
        DataSource src(&master);
        DataSet detail;
        detail.setCommandText("select * from Detail where IMaster = :ID order by ID_Detail;");
        detail.setMasterSource(&src);
        detail.setMasterFields("ID");
        // The master is opened first so that the detail finds a current row to take :ID from.
        master.open();
        detail.open();
        QCOMPARE(ids(detail), (QList<qlonglong> {1, 2, 5}));
        master.next();
        QCOMPARE(ids(detail), (QList<qlonglong> {3, 4}));
        master.next();
        QCOMPARE(detail.recordCount(), 0);
        // A row added elsewhere shows after the next master move.
        m_conn->exec("insert into Detail (IMaster, Name) values (2, 'new');");
        master.prior();
        QCOMPARE(ids(detail), (QList<qlonglong> {3, 4, 6}));
    }

    // Here the statement has no parameter and reads all details. The index field IMaster is paired
    // with the master field ID, and the detail shows just the rows where the two agree.
    void masterLinkWithIndexFieldsFiltersCachedRows()
    {
        DataSet master;
        master.setCommandText("select * from Master order by ID;");
        DataSource src(&master);
        DataSet detail;
        detail.setCommandText("select * from Detail where 1=1 ;");
        detail.setMasterSource(&src);
        detail.setMasterFields("ID");
        detail.setIndexFieldNames("IMaster");
        master.open();
        detail.open();
        QCOMPARE(ids(detail), (QList<qlonglong> {1, 2, 5}));
        master.next();
        QCOMPARE(ids(detail), (QList<qlonglong> {3, 4}));
        // A new detail row takes the master's value.
        detail.append();
        // The link fills the field on append, before anything is typed; otherwise the new row
        // would not belong to the master it was added under.
        QCOMPARE(detail.fieldByName("IMaster")->asInteger(), 2);
        detail.fieldByName("Name")->setValue("linked");
        detail.post();
        QCOMPARE(m_conn->scalar("select IMaster from Detail where Name = 'linked';").toInt(), 2);
        // While the master's controls are disabled the detail does not follow.
        master.disableControls();
        master.first();
        QCOMPARE(detail.recordCount(), 3);
        master.enableControls();
        // The master is not moved again: enableControls() itself makes the detail catch up with
        // the move from master 2 to master 1.
        QCOMPARE(ids(detail), (QList<qlonglong> {1, 2, 5}));
    }

    // The expected ids are those of the seed rows. Row 4 has neither amount nor date, and row 2
    // has no note, which is what the null cases rest on.
    void filterExpressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QList<qlonglong>>("expected");
        QTest::newRow("string =, case ignored") << "Name = 'BETA'" << QList<qlonglong> {2};
        QTest::newRow("number >") << "Amount > 5" << QList<qlonglong> {1, 3};
        // The null amount of row 4 must not count as zero, or it would be listed here too.
        QTest::newRow("number <=") << "Amount <= 2" << QList<qlonglong> {2, 5};
        QTest::newRow("<>") << "IMaster <> 1" << QList<qlonglong> {3, 4};
        // "and" binds tighter than "or": rows 2 and 5 match the first part, and row 3 comes in by
        // its name although its master is 2.
        QTest::newRow("and / or") << "IMaster = 1 and Amount = 2 or Name = 'gamma'"
                                  << QList<qlonglong> {2, 3, 5};
        QTest::newRow("parentheses") << "IMaster = 1 and (Amount = 2 or Name = 'alpha')"
                                     << QList<qlonglong> {1, 2, 5};
        // Unlike in SQL, where a comparison with null is never true, "= NULL" finds the empty
        // values and "<> NULL" the filled ones.
        QTest::newRow("= NULL") << "Amount = NULL" << QList<qlonglong> {4};
        QTest::newRow("<> NULL") << "Note <> NULL and IMaster = 1" << QList<qlonglong> {1, 5};
        QTest::newRow("is null") << "Note is null" << QList<qlonglong> {2};
        QTest::newRow("doubled quote") << "Note = 'it''s'" << QList<qlonglong> {3};
        // Dates may be written day first or in ISO form. The bound takes in its own day: row 1 is
        // at midnight of 01.03.2005. The missing date of row 4 does not match.
        QTest::newRow("date >=") << "Happened >= '01.03.2005'" << QList<qlonglong> {1, 2, 3};
        QTest::newRow("date iso <") << "Happened < '2005-03-01'" << QList<qlonglong> {5};
        QTest::newRow("boolean flag") << "Active = False" << QList<qlonglong> {2};
        QTest::newRow("like") << "Name like '%ta'" << QList<qlonglong> {2, 4};
        QTest::newRow("lower-case words") << "imaster = 2 AND note = 'y'" << QList<qlonglong> {4};
    }
    void filterExpressions()
    {
        QFETCH(QString, expr);
        QFETCH(QList<qlonglong>, expected);
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        ds.open();
        // Setting the text does not hide rows yet; setFiltered(true) applies it. Switching it off
        // brings all five back without a reopen.
        ds.setFilter(expr);
        ds.setFiltered(true);
        QCOMPARE(ids(ds), expected);
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 5);
    }

    void badFilterIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::newRow("unclosed quote") << "Name = 'abc";
        QTest::newRow("no value") << "Name = ";
        QTest::newRow("dangling and") << "Name = 'a' and";
        // Null can be tested for equality but has no order, so "<" with it is refused.
        QTest::newRow("null with <") << "Amount < NULL";
    }
    void badFilterIsRefusedWithAMessage()
    {
        QFETCH(QString, expr);
        DataSet ds;
        ds.setCommandText("select * from Detail;");
        ds.open();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setFilter(expr));
        // A well-formed expression with an unknown field is accepted as text; the name is checked
        // when the filter is switched on. The syntax errors above are refused at once by
        // setFilter().
        ds.setFilter("Nope = 1");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setFiltered(true));
    }

    void sortOrdersAndBookmarksSurviveResort()
    {
        DataSet ds;
        ds.setCommandText("select * from Detail;");
        ds.open();
        // DESC belongs to its own key alone. Rows 2 and 5 tie on the amount 2 and are ordered by
        // name ascending, Beta before epsilon.
        ds.setSort("Amount DESC , Name");
        QCOMPARE(ids(ds), (QList<qlonglong> {1, 3, 2, 5, 4})); // nulls last when descending
        // The null amount of row 4 now leads, and the tie is reversed by the DESC on Name: epsilon
        // before Beta.
        ds.setSort("Amount, Name DESC");
        QCOMPARE(ids(ds), (QList<qlonglong> {4, 5, 2, 3, 1}));
        QVERIFY(ds.locate("Name", QString("gamma")));
        // A bookmark stands for the row, not its position: gamma is fourth in the order above and
        // fifth when sorted by name, yet gotoBookmark() finds it again.
        Bookmark b = ds.bookmark();
        ds.setSort("Name");
        QCOMPARE(ds.fieldByName("Name")->asString(), QString("gamma")); // the cursor stays on its row
        ds.first();
        QVERIFY(ds.bookmarkValid(b));
        ds.gotoBookmark(b);
        QCOMPARE(ds.fieldByName("ID_Detail")->asInteger(), 3);
        // An empty order returns the rows to the sequence in which the statement delivered them.
        ds.setSort("");
        QCOMPARE(ids(ds), (QList<qlonglong> {1, 2, 3, 4, 5}));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setSort("Nope"));
    }

    void reopenWithoutTheSortedFieldClearsTheSortAndLogsIt_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("missing");
        QTest::newRow("only key") << "Note"
                                  << "Note";
        QTest::newRow("second key") << "Name , Note DESC"
                                    << "Note";
        QTest::newRow("bracketed") << "[Amount] DESC"
                                   << "Amount";
    }

    // The sort outlives close() and is applied again at the next open. When the new statement
    // lacks one of its fields, the open still succeeds: the whole order is dropped, even if
    // another key such as Name is present, and one log line tells why.
    void reopenWithoutTheSortedFieldClearsTheSortAndLogsIt()
    {
        QFETCH(QString, order);
        QFETCH(QString, missing);
        // Other tests in the same process may have logged, and the count below must cover this
        // test alone.
        clearRecentLogLines();
        DataSet ds;
        // The log line names the data set by its object name, which is how a reader finds the one
        // concerned.
        ds.setObjectName("dsDetail");
        ds.setCommandText("select * from Detail;");
        ds.open();
        ds.setSort(order);
        ds.close();
        ds.setCommandText("select ID_Detail, Name from Detail order by ID_Detail desc;");
        ds.open();
        QVERIFY(ds.isActive());
        QCOMPARE(ds.sort(), QString());
        QCOMPARE(ids(ds), (QList<qlonglong> {5, 4, 3, 2, 1})); // the statement's own order
        const QStringList lines = recentLogLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("dsDetail"), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(QString("Sort: field '%1' not found.").arg(missing)),
                 qPrintable(lines.first()));
        // Set by a caller, the same order still fails in the caller's hands.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setSort(order));
        QCOMPARE(ds.sort(), QString());
        // A refused setSort() is reported by its exception alone, so the log still has the single
        // line from the reopen.
        QCOMPARE(recentLogLines().size(), 1);
    }

    void locateByFieldsAndOptions()
    {
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        ds.open();
        // Values are matched to the field names by position: IMaster 2 and Amount 7.25.
        QVERIFY(ds.locate("IMaster;Amount", {2, 7.25}));
        QCOMPARE(ds.recNo(), 3);
        // Without options the case must agree, and a search that finds nothing leaves the cursor
        // where it was.
        QVERIFY(!ds.locate("Name", QString("GAMMA")));
        QCOMPARE(ds.recNo(), 3);
        // Finding epsilon by "EPS" needs both options at once: ignoring case and accepting the
        // beginning of the value.
        QVERIFY(ds.locate("Name", {QString("EPS")}, true, true));
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(ds.locate("Happened", QDateTime(QDate(2006, 1, 15), QTime(0, 0))));
        QCOMPARE(ds.recNo(), 3);
    }

    void insertReadsBackKeyAndDefaults()
    {
        DataSet ds;
        // The new row will get key 6 and does not fit the condition ID = 1, yet the data set must
        // stay on it after the post.
        ds.setCommandText("select * from Detail where ID_Detail = :ID;");
        ds.setParam("ID", 1);
        ds.open();
        ds.append();
        QCOMPARE(ds.state(), DataSetState::Insert);
        // Quotes, an apostrophe, the wildcards % and _, a line break and Cyrillic letters must all
        // arrive unchanged, both as a stored value and as a parameter further down.
        const QString text = QString::fromUtf8("Кирпич \"М-150\" 50% o'k_\nстрока");
        ds.fieldByName("Name")->setValue(text);
        ds.fieldByName("Amount")->setAsString("12.345");
        ds.post();
        QCOMPARE(ds.state(), DataSetState::Browse);
        // The key is made by the database during the insert and read back into the row; five seed
        // rows make it 6.
        QCOMPARE(ds.fieldByName("ID_Detail")->asInteger(), m_conn->lastInsertId());
        QCOMPARE(ds.fieldByName("ID_Detail")->asInteger(), 6);
        // Active and Done were never set here: their values come from the table's defaults, so the
        // row must be read again after the insert.
        QCOMPARE(ds.fieldByName("Active")->asBoolean(), true);
        QCOMPARE(ds.fieldByName("Done")->asBoolean(), false);
        // 12.345 is rounded to the two decimals of the column.
        QCOMPARE(ds.fieldByName("Amount")->asFloat(), 12.35);
        QCOMPARE(m_conn->scalar("select Name from Detail where ID_Detail = 6;").toString(), text);
        DataSet back;
        back.setCommandText("select * from Detail where Name = :n;");
        back.setParam("n", text);
        back.open();
        QCOMPARE(back.recordCount(), 1);
        QCOMPARE(back.fieldByName("Name")->asString(), text);
    }

    void editAndDeleteByKey()
    {
        DataSet ds;
        ds.setCommandText("select d.*, m.Name as MasterName from Detail d left join Master m on m.ID = "
                          "d.IMaster order by ID_Detail;");
        ds.open();
        // Of the two joined tables only Detail is written. MasterName has no origin column there,
        // which keeps it out of the update.
        QCOMPARE(ds.updateTable(), QString("Detail"));
        QVERIFY(ds.fieldByName("MasterName")->originColumn().isEmpty());
        ds.setRecNo(3);
        ds.edit();
        ds.fieldByName("Note")->setValue("changed");
        ds.fieldByName("Happened")->setValue(QDateTime(QDate(2007, 5, 6), QTime(7, 8, 9)));
        ds.post();
        QCOMPARE(m_conn->scalar("select Note from Detail where ID_Detail = 3;").toString(),
                 QString("changed"));
        QCOMPARE(m_conn->scalar("select Happened from Detail where ID_Detail = 3;").toString(),
                 QString("2007-05-06 07:08:09"));
        QCOMPARE(m_conn->scalar("select Name from Master where ID = 2;").toString(), QString("second"));
        ds.deleteRecord();
        QCOMPARE(ds.recordCount(), 4);
        // The cursor keeps its position after a delete, so the row that followed, ID 4, moves up
        // under it.
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.fieldByName("ID_Detail")->asInteger(), 4);
        QCOMPARE(m_conn->scalar("select count(*) from Detail;").toInt(), 4);
        // Cancel restores the values.
        ds.edit();
        ds.fieldByName("Name")->setValue("temp");
        ds.cancel();
        QCOMPARE(ds.fieldByName("Name")->asString(), QString("delta"));
        // Navigation posts a modified row.
        ds.edit();
        ds.fieldByName("Name")->setValue("moved");
        // Leaving the row posts it without an explicit post(), so the new name must already be in
        // the table.
        ds.next();
        QCOMPARE(m_conn->scalar("select Name from Detail where ID_Detail = 4;").toString(), QString("moved"));
    }

    // The statements of afterWrite and the row's write stand or fall together.
    void afterWriteGoesWithTheRow_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("refused");
        QTest::newRow("insert") << true << false;
        QTest::newRow("insert refused") << true << true;
        QTest::newRow("update") << false << false;
        QTest::newRow("update refused") << false << true;
    }
    void afterWriteGoesWithTheRow()
    {
        QFETCH(bool, inserting);
        QFETCH(bool, refused);
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        ds.open();
        // A copy the hook reads by reference, so the second post() can be let through without
        // replacing the hook.
        bool refuse = refused;
        // Runs within post(), after the row's own statement and before the data set leaves its
        // editing state. It makes its change first and throws afterwards, so that a refusal has
        // two writes to take back.
        ds.afterWrite = [&](DataSet& d) {
            QVERIFY(d.isEditing());
            m_conn->exec("update Master set Name = 'written' where ID = 3;");
            if (refuse)
                throw DbError("refused");
        };
        if (inserting)
            ds.append();
        else
            ds.edit();
        ds.fieldByName("Name")->setValue("typed");
        // These read through the connection, because the data set goes on showing "typed" even
        // when nothing was stored.
        const auto stored = [&] {
            return m_conn->scalar("select count(*) from Detail where Name = 'typed';").toInt();
        };
        const auto masterName = [&] {
            return m_conn->scalar("select Name from Master where ID = 3;").toString();
        };
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
            QCOMPARE(ds.state(), inserting ? DataSetState::Insert : DataSetState::Edit);
            QCOMPARE(ds.fieldByName("Name")->asString(), QString("typed"));
            QCOMPARE(stored(), 0);
            QCOMPARE(masterName(), QString("empty"));
            // The key the taken-back insert read is not kept for the next try.
            if (inserting)
                QVERIFY(ds.fieldByName("ID_Detail")->isNull());
            refuse = false;
        }
        // The same typed row is posted again after a refusal; the total of 6 or 5 below shows that
        // the first attempt left no extra row.
        ds.post();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(stored(), 1);
        QCOMPARE(masterName(), QString("written"));
        QCOMPARE(m_conn->scalar("select count(*) from Detail;").toInt(), inserting ? 6 : 5);
    }

    void badInputKeepsTheRecordInEdit()
    {
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        ds.open();
        ds.edit();
        // Text that does not convert is refused when it is set; 31 February has the right form but
        // is no calendar day.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName("Amount")->setAsString("12a"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName("Happened")->setAsString("31.02.2005"));
        QCOMPARE(ds.state(), DataSetState::Edit);
        // These 24 characters are accepted by the field and refused by post(). SQLite does not
        // enforce the length of varchar(10), and Note has no check constraint as Name has, so the
        // data set must look at the length itself.
        ds.fieldByName("Note")->setValue("more than ten characters");
        try {
            ds.post();
            QFAIL("posted");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains("10"));
        }
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(m_conn->scalar("select Note from Detail where ID_Detail = 1;").toString(), QString("x"));
        ds.cancel();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.fieldByName("Note")->setValue("browse"));
    }

    void beforeHooksThatThrowLeaveTheStateUnchanged()
    {
        // Each override calls the base first, which fires the data set's own event, and then
        // throws when its letter is set: R for open, A for insert, E for edit, D for delete.
        struct Guarded : DataSet {
            QString refuse;
            void doBeforeOpen() override
            {
                DataSet::doBeforeOpen();
                if (refuse == "R")
                    throw std::runtime_error("R");
            }
            void doBeforeInsert() override
            {
                DataSet::doBeforeInsert();
                if (refuse == "A")
                    throw std::runtime_error("A");
            }
            void doBeforeEdit() override
            {
                DataSet::doBeforeEdit();
                if (refuse == "E")
                    throw std::runtime_error("E");
            }
            void doBeforeDelete() override
            {
                DataSet::doBeforeDelete();
                if (refuse == "D")
                    throw std::runtime_error("D");
            }
        } ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        QStringList order;
        ds.beforeDelete = [&](DataSet&) { order << "own"; };
        ds.refuse = "R";
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds.open());
        QVERIFY(!ds.isActive());
        ds.refuse.clear();
        ds.open();
        ds.setRecNo(2);
        for (const char* letter : {"A", "E", "D"}) {
            ds.refuse = letter;
            if (ds.refuse == "A")
                QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds.insert());
            if (ds.refuse == "E")
                QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds.edit());
            if (ds.refuse == "D")
                QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds.deleteRecord());
            // The exception has to come before any change: no new row is begun, nothing is removed
            // and the cursor is still on row 2.
            QCOMPARE(ds.state(), DataSetState::Browse);
            QCOMPARE(ds.recordCount(), 5);
            QCOMPARE(ds.recNo(), 2);
        }
        QCOMPARE(order, QStringList {"own"}); // the data set's own event ran first
        QCOMPARE(m_conn->scalar("select count(*) from Detail;").toInt(), 5);
    }

    void controlsDisablingIsCounted()
    {
        DataSet ds;
        ds.setCommandText("select * from Detail;");
        DataSource src(&ds);
        QSignalSpy scrolled(&src, &DataSource::scrolled);
        ds.open();
        // Drops what the opening signalled, so that the counts below cover the moves alone.
        scrolled.clear();
        ds.disableControls();
        ds.disableControls();
        ds.next();
        ds.enableControls();
        ds.next();
        // Two disables need two enables. After the first enable one is still outstanding, so
        // neither next() has been signalled.
        QCOMPARE(scrolled.count(), 0);
        QVERIFY(ds.controlsDisabled());
        ds.enableControls();
        QVERIFY(!ds.controlsDisabled());
        // The last enable sends one signal for both moves together.
        QCOMPARE(scrolled.count(), 1);
        ds.next();
        QCOMPARE(scrolled.count(), 2);
    }

    void calculatedFields()
    {
        DataSet ds;
        ds.setCommandText("select * from Detail order by ID_Detail;");
        ds.addCalcField("Label", FieldType::String, 60);
        // Called for the row being calculated, which need not be the current one: below, the label
        // of the third row is read while the cursor is on the second.
        ds.onCalcFields = [](DataSet& d) {
            QString mark =
                d.fieldByName("Note")->isNull() ? QString() : " ," + d.fieldByName("Note")->asString();
            d.fieldByName("Label")->setValue(d.fieldByName("Name")->asString() + mark);
        };
        ds.open();
        QCOMPARE(ds.fieldByName("Label")->asString(), QString("alpha ,x"));
        ds.next();
        QCOMPARE(ds.fieldByName("Label")->asString(), QString("Beta"));
        QCOMPARE(ds.displayTextAt(2, ds.fieldByName("Label")->index()), QString("gamma ,it's"));
        ds.edit();
        ds.fieldByName("Note")->setValue("n");
        // Recalculated as soon as Note is set, before the post; the null note had given no mark at
        // all.
        QCOMPARE(ds.fieldByName("Label")->asString(), QString("Beta ,n"));
        ds.post(); // the calculated field is never written
        QCOMPARE(m_conn->scalar("select Note from Detail where ID_Detail = 2;").toString(), QString("n"));
    }

    void queryExecutesAndCountsRows()
    {
        Query q;
        q.addSql("update Detail set Note = :n");
        q.addSql("where IMaster = 1;");
        q.setParam("n", "q");
        // Returns the number of rows changed, here details 1, 2 and 5.
        QCOMPARE(q.execSQL(), 3);
        QCOMPARE(q.paramNames(), QStringList {"n"});
        q.clearSql();
        // A colon inside a quoted text does not start a parameter, and the earlier :n went with
        // the cleared statement.
        q.addSql("select count(*) as c from Detail where Note = 'q' and Name <> ':notaparam';");
        QVERIFY(q.paramNames().isEmpty());
        q.open();
        QCOMPARE(q.fieldByName("c")->asInteger(), 3);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
