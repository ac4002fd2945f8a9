// Moving a firm's data between its file and a PostgreSQL server: the demo
// firm goes to the server and back into a new file unchanged, a target that
// is not empty and a source of another version are refused, and a failure
// half-way (the engine refusing a row, or the checks finding a difference)
// leaves the target as it was.
#include "access/ServerRights.h"
#include "database/DatabaseCopy.h"
#include "database/DatabaseCreator.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit_data/PgTestServer.h"
#include "shared/Functions.h"
#include "shared/Translation.h"
#include "support/TestProgram.h"

#include <kit/data/TextCompare.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using kit::pg::PgResult;
using kit::pg::PgSession;

namespace {

// The tables a new database gets, in the schema's order.
const QStringList kTables = {
    "ObjectTree", "Works",       "Supply",  "RasMat",       "Defects",  "WorkPerson",
    "Pays",       "Tabel",       "Incom",   "Materials",    "MatName",  "Construct",
    "Makers",     "SupplyState", "Persons", "PersonStatus", "Currency", "DefaultCurrency",
    "Users",      "Roles",       "Oper",    "Targets",      "Info"};

// Runs a script on the file at path through a connection that is local to the call, so it is gone
// by the time the caller copies the file or reads it back with fileRows.
void execOnFile(const QString& path, const QString& sql)
{
    kit::Connection c;
    c.setDatabaseName(path);
    c.open();
    c.execScript(sql);
}

// Every row of a table (or select) with each value's storage class and its
// exact value: a whole number is not a float, 0.1 is not 0.1000000001.
QList<QStringList> fileRows(const QString& path, const QString& sql)
{
    // Reads with the sqlite3 library directly, since the storage class of a value is part of what
    // is compared. Read-only mode does not create a missing file: a wrong path gives the "cannot
    // open" row and not an empty database.
    sqlite3* db = nullptr;
    QList<QStringList> rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle still has to
        // be closed; closing a null one does nothing.
        sqlite3_close(db);
        return {{QStringLiteral("cannot open ") + path}};
    }
    sqlite3_stmt* s = nullptr;
    // A statement that cannot be prepared leaves s null, so the loop below is skipped and the one
    // row returned is the error text, which then shows up in the failed comparison.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        rows << QStringList {QString::fromUtf8(sqlite3_errmsg(db))};
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_NULL:
                row << QStringLiteral("null");
                break;
            case SQLITE_INTEGER:
                // The prefix "int " is four characters long; the per-table count check cuts it off
                // with mid(4), so "int 10" becomes 10.
                row << QStringLiteral("int ") + QString::number(sqlite3_column_int64(s, i));
                break;
            case SQLITE_FLOAT:
                // Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 is
                // written 0.30000000000000004 and does not pass for 0.3.
                row << QStringLiteral("real ") + QString::number(sqlite3_column_double(s, i), 'g', 17);
                break;
            case SQLITE_BLOB:
                row << QStringLiteral("blob ") +
                        QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                                       sqlite3_column_bytes(s, i))
                                                .toHex());
                break;
            default:
                // The byte count is passed along, so a zero byte inside a text does not cut it
                // short. An empty text gives "text " and so stays different from "null".
                row << QStringLiteral("text ") +
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                          sqlite3_column_bytes(s, i));
            }
        }
        rows << row;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// The INSERT lines of the sqlite3 tool's .dump, by table.
QHash<QString, QStringList> dumpInserts(const QString& tool, const QString& path)
{
    QProcess p;
    p.start(tool, {path, QStringLiteral(".dump")});
    p.waitForFinished(60000);
    QHash<QString, QStringList> byTable;
    // The quotes round the name are optional, so both ways of writing it end under the same key.
    // Lines that do not start this way, such as the create statements, are left out of the
    // comparison.
    static const QRegularExpression insert(QStringLiteral("^INSERT INTO \"?([A-Za-z_]+)\"?"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = insert.match(line);
        if (m.hasMatch())
            byTable[m.captured(1)] << line;
    }
    return byTable;
}

// Runs a copy that is expected to fail and returns the message of its DbError. A copy that
// succeeds returns an empty text, so a caller's contains or startsWith check fails then; other
// exceptions pass through.
QString failureOf(const QString& from, const QString& to)
{
    try {
        CopyDatabase(from, to, {QLocale(QLocale::Russian), {}});
    } catch (const kit::DbError& e) {
        return e.message();
    }
    return {};
}

} // namespace

// The server and the demo file are made once, in initTestCase. After that the tests use m_demo
// only as a source: one that needs a changed file takes a demoCopy, and one that needs a server
// target takes a new emptyServerDatabase, so no test depends on what another left behind.
class TestCopyDatabase : public QObject {
    Q_OBJECT
    PgTestServer m_server;
    // Holds the files the tests make; the directory and its contents are removed together with the
    // test object.
    QTemporaryDir m_dir;
    QString m_demo; // the demo firm's file, as the program left it after its first start
    // Numbers both the demo copies and the server databases. It is raised before each use, so a
    // number is not given out twice: demo1.db may be followed by database 2.
    int m_made = 0;

    // Only forms the path and creates nothing, so a test can name a target that must not exist
    // yet.
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A copy of the demo file for one test to change.
    QString demoCopy()
    {
        const QString path = file(QStringLiteral("demo%1.db").arg(++m_made));
        // QFile::copy does not overwrite, hence the new number in the name. qFatal ends the whole
        // program here because the QVERIFY macros return without a value and cannot be used in a
        // function that returns one.
        if (!QFile::copy(m_demo, path))
            qFatal("cannot copy the demo file");
        return path;
    }
    // Makes a new database and returns its connection string, which both CopyDatabase and
    // PgSession::open take.
    QString emptyServerDatabase()
    {
        return m_server.conninfo(m_server.makeDatabase(QString::number(++m_made)));
    }

    // Counts the tables, views and sequences in the current schema over a session of its own, so
    // it sees only what was committed. Indexes, functions and collations are not counted. Zero
    // means that a refused or failed copy left no relation behind.
    static int relations(const QString& conninfo)
    {
        PgSession s;
        s.open(conninfo);
        return s
            .scalar(QStringLiteral(
                "select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                "where n.nspname = current_schema() and c.relkind in ('r', 'v', 'S')"))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString skip, error;
        // start fills one of two texts: with a skip text the whole program is skipped, because a
        // skip in initTestCase keeps the test functions from running; without one the error fails
        // it.
        if (!m_server.start(QStringLiteral("tst_copydatabase"), &skip, &error)) {
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL(qPrintable(error));
        }
        QVERIFY2(OpenLanguageFile(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), &error),
                 qPrintable(error));
        m_demo = file(QStringLiteral("demo.db"));
        // The demo firm brings 12 rows in Works; the one added below makes the 13 that later tests
        // count on.
        QVERIFY2(CreateDatabaseFile(m_demo, true, &error), qPrintable(error));
        // What the program's first start adds, and values the demo lacks:
        // texts COPY must escape, an empty text beside a null, cents and a
        // negative amount, a time of day, a switched-off row; the defect
        // deleted last keeps its key used.
        execOnFile(m_demo,
                   QStringLiteral(
                       "insert into Info (ID_Info, Info_Name) values (2, '%1');"
                       "insert into Works (ID_Work, IObject, Name_Work, BeginDate, EndDate, PersonAmountU, "
                       "Units, UnitPrice, Summa,"
                       "                   ICurrency, Comments, Active, Commited)"
                       "  values (13, 3, 'Tab\tback\\slash\r\nnew line «ёЁ» ''q'' \"dq\" \\N', '2024-02-29 "
                       "23:59:59', '2024-03-01',"
                       "          0.5, 0.01, 12345678901.99, -5.25, 2, '', 0, 1);"
                       "insert into Defects (ID_Defect, IObject, Name_Defect) values (7, 3, 'deleted later');"
                       "delete from Defects where ID_Defect = 7;")
                       .arg(GetVersionString()));
    }

    void cleanupTestCase() { m_server.stop(); }

    // Checks the round trip in several ways: the progress calls, the types and values on the
    // server, the storage class and value of every column in the new file, the key counters, and
    // at the end the dump of both files by the sqlite3 tool.
    void demoFirmGoesToTheServerAndBackUnchanged()
    {
        const QString server = emptyServerDatabase();
        const QString back = file(QStringLiteral("back.db"));
        QList<DatabaseCopyResult::Table> told;
        // The callback writes into told by reference, and the same options serve the copy back
        // further down, which appends its tables too. The checks on told therefore have to stand
        // before that second copy.
        DatabaseCopyOptions options {QLocale(QLocale::Russian), [&](const QString& t, qint64 rows) {
                                         told.append({t, rows});
                                     }};
        const DatabaseCopyResult up = CopyDatabase(m_demo, server, options);
        QCOMPARE(told.size(), kTables.size());
        // The tables must be reported in the order of kTables, each with the row count the source
        // file gives for it.
        for (int i = 0; i < kTables.size(); ++i) {
            QCOMPARE(told[i].name, kTables[i]);
            QCOMPARE(told[i].rows,
                     fileRows(m_demo, QStringLiteral("select count(*) from ") + kTables[i])[0][0]
                         .mid(4)
                         .toLongLong());
        }
        QCOMPARE(up.tables.size(), kTables.size());

        {
            // On the server the values are of the server's types.
            PgSession s;
            s.open(server);
            // Dates and amounts are cast to text on the server, so the comparison sees its exact
            // decimals and time format and not a value converted on the way to the client.
            const PgResult r =
                s.exec(QStringLiteral("select \"Name_Work\", \"BeginDate\"::text, \"Units\"::text, "
                                      "\"UnitPrice\"::text, \"Summa\"::text, "
                                      "\"Comments\", \"Active\", \"Commited\", \"EndDate\"::text, "
                                      "\"PersonAmountH\" from \"Works\" where \"ID_Work\" = 13"));
            QCOMPARE(r.rowCount(), 1);
            // The doubled quotes of the SQL arrive as single ones. The trailing backslash and N is
            // how COPY writes a null, so it must come through as two ordinary characters.
            QCOMPARE(r.value(0, 0).toString(),
                     QStringLiteral("Tab\tback\\slash\r\nnew line «ёЁ» 'q' \"dq\" \\N"));
            QCOMPARE(r.value(0, 1).toString(), QStringLiteral("2024-02-29 23:59:59"));
            QCOMPARE(r.value(0, 2).toString(), QStringLiteral("0.01"));
            QCOMPARE(r.value(0, 3).toString(), QStringLiteral("12345678901.99"));
            QCOMPARE(r.value(0, 4).toString(), QStringLiteral("-5.25"));
            // A null QString equals an empty one, so this comparison alone would also pass for a
            // null; the isNull check after it tells the two apart.
            QCOMPARE(r.value(0, 5), QVariant(QString()));
            QVERIFY(!r.isNull(0, 5));
            // The file holds 0 and 1 here; on the server they are real booleans.
            QCOMPARE(r.value(0, 6), QVariant(false));
            QCOMPARE(r.value(0, 7), QVariant(true));
            // The source row gave a date without a time, and the server's timestamp shows it as
            // midnight.
            QCOMPARE(r.value(0, 8).toString(), QStringLiteral("2024-03-01 00:00:00"));
            // The insert in initTestCase left this column out, so it has to arrive as null and not
            // as zero.
            QVERIFY(r.isNull(0, 9));
            // The view the upgrade makes is there, and the seed rows are the file's.
            QVERIFY(s.scalar(QStringLiteral("select count(*) from \"PivotView\"")).toInt() > 0);
            QCOMPARE(s.scalar(QStringLiteral("select count(*) from \"Currency\"")).toInt(), 4);
        }

        // Now the other way, from the server into a file that does not exist yet.
        const DatabaseCopyResult down = CopyDatabase(server, back, options);
        QCOMPARE(down.rows, up.rows);
        // Ordering by rowid makes the two lists comparable row by row. sqlite_sequence is not in
        // kTables and is compared separately below.
        for (const QString& t : kTables)
            QCOMPARE(fileRows(back, QStringLiteral("select * from %1 order by rowid").arg(t)),
                     fileRows(m_demo, QStringLiteral("select * from %1 order by rowid").arg(t)));
        // The keys each table has handed out, the deleted defect's among them.
        const QString sequence = QStringLiteral("select name, seq from sqlite_sequence order by name");
        QCOMPARE(fileRows(back, sequence), fileRows(m_demo, sequence));
        // Defect 7 was inserted and deleted again, so no row holds this key; the counter is the
        // one trace of it, and it must survive both copies.
        QCOMPARE(fileRows(back, QStringLiteral("select seq from sqlite_sequence where name = 'Defects'")),
                 QList<QStringList> {{QStringLiteral("int 7")}});
        QVERIFY(fileRows(back, QStringLiteral("select count(*) from PivotView"))[0][0] !=
                QLatin1String("int 0"));
        {
            PgSession s;
            s.open(server);
            // The server's own counter has to stand at 7 as well, so the next key is 8. This
            // insert changes the server's data and so has to come after the copy back.
            QCOMPARE(s.insertReturningKey(
                         QStringLiteral("insert into \"Defects\" (\"Name_Defect\") values ('new')"), {},
                         QStringLiteral("ID_Defect")),
                     8);
        }

        // The sqlite3 tool's own reading of both files.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        // All the checks above have passed by now; without the tool the test is reported as
        // skipped at this point.
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed (scripts/setup.sh installs it)");
        const QHash<QString, QStringList> original = dumpInserts(tool, m_demo),
                                          copied = dumpInserts(tool, back);
        // Guards against a tool that produced nothing: two empty results would compare equal
        // below.
        QVERIFY(original.value(QStringLiteral("Works")).size() == 13);
        // The keys of a QHash come in no fixed order, so both lists are sorted before they are
        // compared. Once they match, going through the original's tables covers the copy's as
        // well.
        QStringList tables = original.keys(), copiedTables = copied.keys();
        tables.sort();
        copiedTables.sort();
        QCOMPARE(copiedTables, tables);
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            QStringList a = it.value(), b = copied.value(it.key());
            if (it.key() == QLatin1String("sqlite_sequence")) {
                // In the order the tables first took a key.
                a.sort();
                b.sort();
            }
            QCOMPARE(b, a);
        }
    }

    // The server keeps money to the cent, rounding as it does; the checks
    // compare with the value each row was given, not with the float.
    void moneyIsKeptToTheCent_data()
    {
        QTest::addColumn<QString>("stored"); // as the file holds it
        QTest::addColumn<QString>("kept");   // numeric(18,2) on the server
        QTest::newRow("whole number") << "450"
                                      << "450.00";
        // SQLite works out the expression when the row is updated, so the file holds
        // 0.30000000000000004 and the server must show 0.30.
        QTest::newRow("float sum") << "0.1 + 0.2"
                                   << "0.30";
        // The double nearest to 2.675 lies slightly below it, and rounding that binary value would
        // give 2.67. The expected 2.68 comes from rounding the decimal text 2.675.
        QTest::newRow("half a cent up") << "2.675"
                                        << "2.68";
        // A double holds -0.125 exactly, so this is a true half: numeric rounds it away from zero
        // to -0.13, where rounding to even would give -0.12.
        QTest::newRow("negative half a cent") << "-0.125"
                                              << "-0.13";
        QTest::newRow("tiny") << "1e-7"
                              << "0.00";
        // Fourteen digits before the point and two after it: written with only 15 digits the value
        // would become 12345678901234.6 and lose its last cent.
        QTest::newRow("sixteen digits") << "12345678901234.56"
                                        << "12345678901234.56";
    }

    void moneyIsKeptToTheCent()
    {
        QFETCH(QString, stored);
        QFETCH(QString, kept);
        const QString source = demoCopy();
        // The value goes into the statement without quotes, so SQLite evaluates it as an
        // expression.
        execOnFile(source, QStringLiteral("update Works set Summa = %1 where ID_Work = 1;").arg(stored));
        const QString server = emptyServerDatabase();
        CopyDatabase(source, server, {QLocale(QLocale::Russian), {}});
        PgSession s;
        s.open(server);
        QCOMPARE(s.scalar(QStringLiteral("select \"Summa\"::text from \"Works\" where \"ID_Work\" = 1"))
                     .toString(),
                 kept);
    }

    void refusesATargetThatIsNotEmpty()
    {
        const QString server = emptyServerDatabase();
        {
            PgSession s;
            s.open(server);
            s.execScript({QStringLiteral("create table notes (t text)")});
        }
        QVERIFY2(failureOf(m_demo, server).contains(QLatin1String("already holds tables")),
                 qPrintable(failureOf(m_demo, server)));
        // Only the notes table is there: the refused copy, tried on a database with a foreign
        // table, added nothing of its own.
        QCOMPARE(relations(server), 1);

        const QString taken = file(QStringLiteral("taken.db"));
        {
            QFile f(taken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone's file");
        }
        // The source has to be a complete, valid server database, so that the existing target file
        // is the one reason left for a refusal.
        const QString filled = emptyServerDatabase();
        CopyDatabase(m_demo, filled, {QLocale(QLocale::Russian), {}});
        QVERIFY(failureOf(filled, taken).contains(QLatin1String("already exists")));
        QFile f(taken);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refusal must leave the bytes of the file that was in the way untouched.
        QCOMPARE(f.readAll(), QByteArray("someone's file"));
    }

    void refusesASourceThatIsNotTheProgramsOwn_data()
    {
        QTest::addColumn<QString>("change"); // made to a copy of the demo file; empty: no file there
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << ""
                                 << "does not exist";
        // The row with ID_Info 2 holds the version the source is judged by. The %1 in the messages
        // is replaced with this program's version when the test runs.
        QTest::newRow("older version") << "update Info set Info_Name = '2.1' where ID_Info = 2;"
                                       << "is of version 2.1, this program is %1. Open it in Tervane %1 once";
        QTest::newRow("newer version") << "update Info set Info_Name = '9.0' where ID_Info = 2;"
                                       << "newer than this program (%1): copy it with Tervane 9.0";
        // An empty Info table and a missing one, in the next row, are told apart and give
        // different messages.
        QTest::newRow("never opened") << "delete from Info;"
                                      << "has no version mark";
        QTest::newRow("no Info table") << "drop table Info;"
                                       << "is not a Tervane database";
        QTest::newRow("a column missing") << "alter table Tabel drop column Comments;"
                                          << "no column Tabel.Comments";
        // Columns and tables the program does not know are refused just like missing ones, so a
        // copy does not silently leave their data behind.
        QTest::newRow("a column of its own") << "alter table Works add column Extra text;"
                                             << "a column Works.Extra the program does not know";
        QTest::newRow("a table of its own") << "create table Notes (t text);"
                                            << "a table Notes the program does not know";
    }

    void refusesASourceThatIsNotTheProgramsOwn()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // This path is not created anywhere, which is the "missing" case; the other rows replace
        // it with a changed copy of the demo file.
        QString source = file(QStringLiteral("nowhere.db"));
        if (!change.isEmpty()) {
            source = demoCopy();
            execOnFile(source, change);
        }
        const QString server = emptyServerDatabase();
        const QString failure = failureOf(source, server);
        // replace changes message in place and fills in every %1, of which the "older version"
        // text has two.
        QVERIFY2(failure.contains(message.replace(QLatin1String("%1"), GetVersionString())),
                 qPrintable(failure));
        QCOMPARE(relations(server), 0);
    }

    void refusesAServerSourceOfAnotherVersion()
    {
        const QString server = emptyServerDatabase();
        // The copy has to succeed first with the right version; only then is the mark on the
        // server set back, so the version is the one thing wrong with this source.
        CopyDatabase(m_demo, server, {QLocale(QLocale::Russian), {}});
        {
            PgSession s;
            s.open(server);
            s.exec(QStringLiteral("update \"Info\" set \"Info_Name\" = '2.1' where \"ID_Info\" = 2"));
        }
        const QString target = file(QStringLiteral("old.db"));
        QVERIFY(failureOf(server, target).contains(QLatin1String("is of version 2.1")));
        QVERIFY(!QFile::exists(target));
        // Two files are refused too: one end has to be a server database and the other a file.
        QVERIFY(
            failureOf(m_demo, file(QStringLiteral("other.db"))).contains(QLatin1String("the other a file")));
    }

    // A row of a table in the middle of the schema is refused, by the server
    // or before it: the tables copied before it are gone with the schema.
    void aRowRefusedLeavesTheServerEmpty_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("a text too long")
            << QStringLiteral("pragma ignore_check_constraints = on;"
                              "update Targets set Name_Target = '%1' where CodeTarget = 5;")
                   .arg(QString(101, u'я'))
            << "Targets: value too long for type character varying(100)";
        // SQLite keeps a text that is no number as text, even in a numeric column, so "7,5" gets
        // into the file. The message names the row by its key.
        QTest::newRow("no amount") << "update Pays set Value_Pay = '7,5' where ID_Pay = 4;"
                                   << "Pays.Value_Pay: the value \"7,5\" (ID_Pay = 4) is no amount";
    }

    void aRowRefusedLeavesTheServerEmpty()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const QString source = demoCopy();
        execOnFile(source, change);
        const QString server = emptyServerDatabase();
        const QString failure = failureOf(source, server);
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        QCOMPARE(relations(server), 0);
        PgSession s;
        s.open(server);
        // A collation is not listed in pg_class, so relations() would not notice one left behind;
        // it has to be gone along with the tables.
        QCOMPARE(
            s.scalar(QStringLiteral("select count(*) from pg_collation where collname = 'usertext'")).toInt(),
            0);
    }

    // The file refuses a row the server held (its unique rule dropped there):
    // no file is made, nor any part of one.
    void aRowTheFileRefusesLeavesNoFile()
    {
        const QString server = emptyServerDatabase();
        CopyDatabase(m_demo, server, {QLocale(QLocale::Russian), {}});
        {
            PgSession s;
            s.open(server);
            // The constraint's name is looked up rather than assumed. The inner double quotes keep
            // the capital letter of the table name, which regclass would otherwise fold to lower
            // case.
            const QString unique =
                s.scalar(QStringLiteral("select conname::text from pg_constraint where conrelid = "
                                        "'\"Targets\"'::regclass and contype = 'u'"))
                    .toString();
            QVERIFY(!unique.isEmpty());
            // The order matters: while the constraint stands, the server itself would refuse the
            // update, which gives two rows the CodeTarget 1.
            s.execScript(
                {QStringLiteral("alter table \"Targets\" drop constraint \"%1\"").arg(unique),
                 QStringLiteral("update \"Targets\" set \"CodeTarget\" = 1 where \"CodeTarget\" = 2")});
        }
        const QString target = file(QStringLiteral("refused.db"));
        const QString failure = failureOf(server, target);
        QVERIFY2(failure.startsWith(QLatin1String("Targets (ID_Target = ")), qPrintable(failure));
        // The pattern also catches files with something added to the name, such as a journal
        // beside the database.
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("refused.db*")}).isEmpty());
    }

    // The checks before the commit: a server that changes what it is given
    // (a trigger made with each new Pays table), and a file that cannot hold
    // an amount the server held.
    void aDifferenceTheChecksFindLeavesTheTargetEmpty_data()
    {
        QTest::addColumn<QString>("trigger"); // the body of a row trigger on the server's Pays
        QTest::addColumn<QString>("message");
        // The trigger adds a cent to each of the 10 rows of Pays: 21625.00 + 10 × 0.01 = 21625.10.
        QTest::newRow("a changed amount")
            << "new.\"Value_Pay\" := new.\"Value_Pay\" + 0.01; return new;"
            << "Pays.Value_Pay: the sum is 21625.00 on the source, 21625.10 on the copy";
        // A "before insert" row trigger that returns null makes the server skip that row without
        // an error, so 9 of the 10 rows arrive.
        QTest::newRow("a row dropped") << "if new.\"ID_Pay\" = 3 then return null; end if; return new;"
                                       << "Pays: 10 rows on the source, 9 on the copy";
    }

    void aDifferenceTheChecksFindLeavesTheTargetEmpty()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        const QString server = emptyServerDatabase();
        {
            PgSession s;
            s.open(server);
            // Pays does not exist in the empty database yet, so the row trigger cannot be made in
            // advance. An event trigger waits for the copy to create the table and attaches it
            // then. Both functions have to exist before the event trigger is made. Its inner
            // "create trigger" has another command tag and is not taken for a new table. None of
            // these objects counts in relations(), so the target still counts as empty.
            s.execScript({
                QStringLiteral(
                    "create function tst_pays() returns trigger language plpgsql as $f$ begin %1 end $f$")
                    .arg(trigger),
                QStringLiteral("create function tst_sabotage() returns event_trigger language plpgsql as $f$ "
                               "declare o record; begin "
                               "for o in select * from pg_event_trigger_ddl_commands() where command_tag = "
                               "'CREATE TABLE' loop "
                               "  if o.object_identity like '%\"Pays\"' then "
                               "    execute 'create trigger tst_pays before insert on ' || o.object_identity "
                               "            || ' for each row execute function tst_pays()'; "
                               "  end if; end loop; end $f$"),
                QStringLiteral(
                    "create event trigger tst_sabotage on ddl_command_end execute function tst_sabotage()"),
            });
        }
        const QString failure = failureOf(m_demo, server);
        // The whole message is compared, so nothing may stand before or after the one difference.
        QVERIFY2(failure == message, qPrintable(failure));
        QCOMPARE(relations(server), 0);
    }

    void anAmountTheFileCannotHoldLeavesNoFile()
    {
        const QString server = emptyServerDatabase();
        CopyDatabase(m_demo, server, {QLocale(QLocale::Russian), {}});
        {
            PgSession s;
            s.open(server);
            // Eighteen digits: a float keeps about fifteen.
            s.exec(
                QStringLiteral("update \"Works\" set \"Summa\" = 1234567890123456.78 where \"ID_Work\" = 1"));
        }
        const QString target = file(QStringLiteral("lossy.db"));
        const QString failure = failureOf(server, target);
        // The other rows of Works add up to 40599.75, which gives the source sum
        // 1234567890123456.78 + 40599.75 = 1234567890164056.53. Doubles of this size lie 0.25
        // apart, so the file would hold .75 for .78. The sum on the copy is left open.
        QVERIFY2(
            failure.startsWith(QLatin1String("Works.Summa: the sum is 1234567890164056.53 on the source, ")),
            qPrintable(failure));
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("lossy.db*")}).isEmpty());
    }

    // Runs the real program and checks its exit codes: 0 for a finished copy, 1 for a copy that
    // was refused, 2 for arguments it cannot use.
    void commandLine()
    {
        const QString server = emptyServerDatabase();
        const QString back = file(QStringLiteral("command.db"));
        auto run = [](const QStringList& args, QString* out, QString* err) {
            QProcess p;
            p.setProcessEnvironment(environmentWithoutDisplay());
            p.start(QStringLiteral(TERVANE_BINARY_DIR "/tervane"),
                    QStringList {QStringLiteral("--copy-database")} + args);
            p.waitForFinished(120000);
            *out = QString::fromUtf8(p.readAllStandardOutput());
            *err = QString::fromUtf8(p.readAllStandardError());
            // After a crash the exit code means nothing, so -1 is returned, which matches none of
            // the expected codes.
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QString out, err;
        QCOMPARE(run({m_demo, server}, &out, &err), 0);
        QVERIFY2(out.contains(QLatin1String("  Works: 13 rows\n")), qPrintable(out));
        // 23 is the number of names in kTables.
        QVERIFY2(out.contains(QLatin1String("Copied 23 tables")), qPrintable(out));
        QVERIFY(err.isEmpty());

        // The same command again: the server database was filled by the first run and is now
        // refused as a target.
        QCOMPARE(run({m_demo, server}, &out, &err), 1);
        QVERIFY2(err.contains(QLatin1String("already holds tables")), qPrintable(err));

        // The refused run must not have harmed the data, which serves as the source here.
        QCOMPARE(run({server, back}, &out, &err), 0);
        QCOMPARE(fileRows(back, QStringLiteral("select * from Works order by rowid")),
                 fileRows(m_demo, QStringLiteral("select * from Works order by rowid")));

        QCOMPARE(run({m_demo}, &out, &err), 2);
        QVERIFY(err.startsWith(QLatin1String("Usage: tervane --copy-database FROM TO")));
        // Two files are treated as wrong usage, with code 2 and not 1, and the second file is not
        // created.
        QCOMPARE(run({m_demo, back + QStringLiteral(".2")}, &out, &err), 2);
        QVERIFY(!QFile::exists(back + QStringLiteral(".2")));
    }

    // The firm's roles become the server's with the grants their letters
    // give, its users logins in them; the passwords stay behind.
    void commandMakesTheRolesAndGrants()
    {
        const QString source = demoCopy();
        // Role 1 gets R on every target and RE on target 2; role 2 gets READ on all of them. One
        // user has a stored password, so the last check has something to find if it were copied.
        // Two logins differ only in the case of their letters.
        execOnFile(source,
                   "insert into Roles (ID_Role, Name_Role) values (1, 'Склад'), (2, 'Бухгалтерия');"
                   "insert into Oper (CodeOper, CodeTarget, IRole) select 'R', CodeTarget, 1 from Targets;"
                   "update Oper set CodeOper = 'RE' where IRole = 1 and CodeTarget = 2;"
                   "insert into Oper (CodeOper, CodeTarget, IRole) select 'READ', CodeTarget, 2 from Targets;"
                   "insert into Users (FIO, IRole, Login, Password) values "
                   "('Иванов', 1, 'ivan', '$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA'),"
                   "('Петров', 2, 'petr', null), ('Двойник', 2, 'IVAN', null);");
        const QString server = emptyServerDatabase();
        QProcess p;
        p.setProcessEnvironment(environmentWithoutDisplay());
        p.start(QStringLiteral(TERVANE_BINARY_DIR "/tervane"),
                {QStringLiteral("--copy-database"), source, server});
        p.waitForFinished(120000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        // The login that differs from an earlier one only in case gets no server login. It is
        // reported by name, alone on its line, and the command still ends with 0.
        QVERIFY2(out.contains(QLatin1String("No server login could be made for: IVAN\n")), qPrintable(out));

        PgSession s;
        s.open(server);
        // PostgreSQL roles belong to the whole server and not to one database, so the helpers
        // build role and login names from the database name as well.
        const QString db = s.scalar(QStringLiteral("select current_database()")).toString();
        // Asks the server itself whether a group role holds a privilege. has_table_privilege reads
        // the table name as an identifier, so without the quotes "Works" would be looked up as
        // works.
        auto may = [&](qint64 role, const char* table, const char* privilege) {
            return s
                .scalar(QStringLiteral("select has_table_privilege(:r, :t, :p)"),
                        {{QStringLiteral("r"), ServerGroupRoleName(db, role)},
                         {QStringLiteral("t"), QuotedIdentifier(QLatin1String(table))},
                         {QStringLiteral("p"), QLatin1String(privilege)}})
                .toBool();
        };
        // Role 1 has the extra E on target 2 alone: it may update Works but not insert there, and
        // it may not update Supply.
        QVERIFY(may(1, "Works", "UPDATE"));
        QVERIFY(!may(1, "Works", "INSERT"));
        QVERIFY(!may(1, "Supply", "UPDATE"));
        QVERIFY(may(1, "PayView", "SELECT"));
        QVERIFY(may(1, "PivotView", "SELECT"));
        QVERIFY(may(2, "Works", "INSERT"));
        QVERIFY(may(2, "Pays", "DELETE"));
        // Both roles can read the tables that hold the access rights and neither can write them,
        // not even role 2 with its full letters on every target.
        for (qint64 role : {1, 2})
            for (const char* table : {"Users", "Roles", "Oper"}) {
                QVERIFY(may(role, table, "SELECT"));
                QVERIFY(!may(role, table, "UPDATE"));
                QVERIFY(!may(role, table, "INSERT"));
            }
        // Tells whether the login belongs to the group role, directly or through another role.
        auto memberOf = [&](const char* login, qint64 role) {
            return s
                .scalar(QStringLiteral("select pg_has_role(:u, :g, 'member')"),
                        {{QStringLiteral("u"), ServerLoginName(db, QLatin1String(login))},
                         {QStringLiteral("g"), ServerGroupRoleName(db, role)}})
                .toBool();
        };
        QVERIFY(memberOf("ivan", 1));
        QVERIFY(!memberOf("ivan", 2));
        QVERIFY(memberOf("petr", 2));
        QCOMPARE(
            s.scalar(QStringLiteral("select count(*) from \"Users\" where \"Password\" is not null")).toInt(),
            0);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
QTEST_MAIN(TestCopyDatabase)
#include "tst_copydatabase.moc"
