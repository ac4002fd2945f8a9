// The program's schema and statements on both engines: the PostgreSQL
// database made by the dialect from the SQLite scripts holds the same
// tables, columns and types, and every statement of the program gives the
// same rows on both (the demo firm's data).
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/SqlDialect.h>
#include <kit/data/TextCompare.h>
#include <kit/data/pg/PgSchema.h>
#include <kit/data/pg/PgSession.h>

#include "PgTestServer.h"
#include "ProgramStatements.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace kit;
using kit::pg::PgResult;
using kit::pg::PgSession;

namespace {

// Reads a file by its path below the source tree, so the test uses the scripts as they lie there.
// qFatal ends the program when the file can't be opened; no test runs on an empty script.
QString readSource(const char* path)
{
    QFile f(QStringLiteral(TERVANE_SOURCE_DIR "/") + QLatin1String(path));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", path);
    return QString::fromUtf8(f.readAll());
}

// A value as both engines' kinds compare: numbers by value, texts as they are.
QString canonical(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QString::number(std::round(v.toDouble() * 10000) / 10000, 'f', 4);
    case QMetaType::QDateTime:
        return format::dateTimeToIso(v.toDateTime());
    default:
        return v.toString();
    }
}

using Rows = QList<QStringList>;

// Needs an open data set. Both overloads pass each cell through canonical(), so their results can
// be compared with ==.
Rows rowsOf(DataSet& ds)
{
    Rows out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < ds.fieldCount(); ++c)
            row << canonical(ds.valueAt(r, c));
        out << row;
    }
    return out;
}

Rows rowsOf(PgResult& res)
{
    Rows out;
    for (int r = 0; r < res.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < res.columnCount(); ++c)
            row << canonical(res.value(r, c));
        out << row;
    }
    return out;
}

Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.join(u'\x1f') < b.join(u'\x1f'); });
    return rows;
}

// Texts equal but for letter case may come in either order.
Rows folded(Rows rows)
{
    // Rows keep their places and only the letters change: "Жук", "жук" and "жук", "Жук" become the
    // same list, while two different words in the wrong order still differ.
    for (QStringList& r : rows)
        for (QString& c : r)
            c = c.toCaseFolded();
    return rows;
}

// Decides whether a run gives rows or a count of changed rows. Only the first six characters after
// leading blanks count, so a query that starts with "with" would be run as a write.
bool isQuery(const QString& sql)
{
    const QString head = sql.trimmed().left(6).toLower();
    return head == QLatin1String("select");
}

// For failure messages only; eight rows at most keep them readable.
QString describe(const Rows& rows)
{
    QStringList lines;
    for (const QStringList& r : rows.mid(0, 8))
        lines << r.join(QStringLiteral(" | "));
    return lines.join(u'\n');
}

} // namespace

class TestPgSchema : public QObject {
    Q_OBJECT
    PgTestServer m_server;
    // Declared before the connection, so it is destroyed after it: the database is closed before
    // its directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_sqlite;
    PgSession m_pg;
    SqlDialect m_dialect;

    // Fills either rows or changed, as isQuery() decides, and leaves the other as the caller set
    // it.
    void runOnSqlite(const program::Statement& s, Rows* rows, int* changed)
    {
        if (isQuery(s.sql)) {
            DataSet ds;
            ds.setConnection(m_sqlite.get());
            ds.setCommandText(s.sql);
            ds.setParams(s.params);
            ds.open();
            *rows = rowsOf(ds);
        } else {
            *changed = m_sqlite->exec(s.sql, s.params);
        }
    }

    // The server's side of runOnSqlite: same parameters under the same names, but the text goes
    // through the dialect first. A text the dialect refuses comes out as a DbError.
    void runOnServer(const program::Statement& s, Rows* rows, int* changed)
    {
        PgResult r = m_pg.exec(m_dialect.toPostgres(s.sql), s.params);
        if (isQuery(s.sql))
            *rows = rowsOf(r);
        else
            *changed = r.affectedRows();
    }

    static bool onlyNulls(const DataSet& ds, int column)
    {
        for (int r = 0; r < ds.recordCount(); ++r)
            if (!ds.valueAt(r, column).isNull())
                return false;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString skip, error;
        if (!m_server.start(QStringLiteral("tst_pgschema"), &skip, &error)) {
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL(qPrintable(error));
        }
        text::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        const QStringList scripts = {readSource("src/database/schema.sql"),
                                     readSource("src/database/demo.sql"),
                                     QString::fromUtf8(program::kPivotView)};

        m_sqlite = std::make_unique<Connection>();
        m_sqlite->setDatabaseName(m_dir.filePath(QStringLiteral("demo.db")));
        m_sqlite->openOrCreate();
        for (const QString& s : scripts)
            m_sqlite->execScript(s);

        m_pg.open(m_server.conninfo());
        pg::schema::create(m_pg, m_dialect, scripts, text::locale());
        // The pays' times are the seconds each database was made in.
        DataSet pays;
        pays.setConnection(m_sqlite.get());
        pays.setCommandText(QStringLiteral("select ID_Pay, Date_Pay from Pays;"));
        pays.open();
        for (int r = 0; r < pays.recordCount(); ++r)
            m_pg.exec(
                QStringLiteral("update \"Pays\" set \"Date_Pay\" = :d where \"ID_Pay\" = :id"),
                {{QStringLiteral("d"), pays.valueAt(r, 1)}, {QStringLiteral("id"), pays.valueAt(r, 0)}});
    }

    void cleanupTestCase()
    {
        // The session ends first, while its server still runs.
        m_pg.close();
        m_server.stop();
    }

    void bothEnginesHoldTheSameTablesColumnsAndTypes()
    {
        for (const SqlCatalogue::Relation& rel : m_dialect.catalogue().relations()) {
            DataSet ds;
            ds.setConnection(m_sqlite.get());
            ds.setCommandText(QStringLiteral("select * from \"%1\";").arg(rel.name));
            ds.open();
            PgResult r = m_pg.exec(QStringLiteral("select * from \"%1\"").arg(rel.name));
            QCOMPARE(r.columnCount(), ds.fieldCount());
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const Field* f = ds.field(i);
                const pg::PgColumn& c = r.columns()[i];
                const QString where = rel.name + u'.' + f->fieldName();
                QCOMPARE(c.name, f->fieldName());
                FieldType expected = f->dataType();
                // A view's computed column has no declared type on SQLite:
                // the kit takes the kind of its values (whole numbers, or a
                // double for any fraction); the server keeps numeric exact.
                if (rel.view && c.type == FieldType::Decimal &&
                    (expected == FieldType::Float || expected == FieldType::Integer))
                    expected = FieldType::Decimal;
                // A computed column with no value in these rows has no
                // kind on SQLite at all (a currency the demo does not use).
                if (rel.view && expected == FieldType::String && onlyNulls(ds, i))
                    expected = c.type;
                QVERIFY2(c.type == expected,
                         qPrintable(where +
                                    QStringLiteral(": %1 against %2").arg(int(c.type)).arg(int(expected))));
                // SQLite gives a union's column the size of one of its
                // parts; the server gives it none.
                if (!rel.view || c.size > 0)
                    QVERIFY2(c.size == std::max(f->size(), 0),
                             qPrintable(where +
                                        QStringLiteral(": size %1 against %2").arg(c.size).arg(f->size())));
            }
        }
    }

    // Each row carries only an index, and the test calls statements() again to fetch the
    // statement. That needs the list to come in the same order on each call.
    void everyStatementGivesTheSameRowsOnBothEngines_data()
    {
        QTest::addColumn<int>("index");
        const auto all = program::statements();
        for (int i = 0; i < int(all.size()); ++i)
            QTest::newRow(qPrintable(all[size_t(i)].name)) << i;
    }

    void everyStatementGivesTheSameRowsOnBothEngines()
    {
        QFETCH(int, index);
        const program::Statement s = program::statements()[size_t(index)];
        // Writes are undone, so every statement sees the demo data.
        m_sqlite->exec(QStringLiteral("savepoint statement"));
        m_pg.begin();
        auto undo = qScopeGuard([this] {
            m_sqlite->exec(QStringLiteral("rollback to statement"));
            m_sqlite->exec(QStringLiteral("release statement"));
            m_pg.rollback();
        });
        Rows lite, server;
        int liteChanged = -1, serverChanged = -2;
        runOnSqlite(s, &lite, &liteChanged);
        try {
            runOnServer(s, &server, &serverChanged);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message() + QStringLiteral("\n") + m_dialect.toPostgres(s.sql)));
        }
        if (!isQuery(s.sql)) {
            if (s.sameText)
                QCOMPARE(serverChanged, liteChanged);
            // And the tables hold the same afterwards.
            if (!s.after.isEmpty()) {
                const program::Statement check {s.name, s.after, {}};
                runOnSqlite(check, &lite, &liteChanged);
                runOnServer(check, &server, &serverChanged);
                QCOMPARE(sorted(server), sorted(lite));
            }
            return;
        }
        if (s.sameText) {
            if (s.ordered)
                QCOMPARE(folded(server), folded(lite));
            else
                QVERIFY2(sorted(server) == sorted(lite),
                         qPrintable(describe(sorted(server)) + QStringLiteral("\n--- against\n") +
                                    describe(sorted(lite))));
        } else {
            QCOMPARE(server.size(), lite.size());
        }
    }

    void caseBlindTextInTheUsersOrder()
    {
        // What the collation and ilike do on the server, the functions the
        // connection registers do on SQLite (TextCompare).
        const QStringList words = {"ёлка",    "Ёлка",    "елка",  "Елка",  "ель",   "ёж", "Яблоко", "жук",
                                   "Жук",     "apple",   "Apple", "Zebra", "zebra", "10", "9",      "-x",
                                   "O'Brien", "o'brien", "Ärger", "arg",   "Öl",    "ol"};
        const QString create =
            QStringLiteral("create table Words (ID integer primary key autoincrement, W varchar(20));");
        m_sqlite->exec(create);
        m_pg.execScript({m_dialect.toPostgres(create)});
        auto drop = qScopeGuard([this] {
            m_sqlite->exec(QStringLiteral("drop table Words;"));
            m_pg.execScript({m_dialect.toPostgres(QStringLiteral("drop table Words;"))});
        });
        for (const QString& w : words) {
            m_sqlite->exec(QStringLiteral("insert into Words (W) values (:w);"), {{"w", w}});
            m_pg.exec(m_dialect.toPostgres(QStringLiteral("insert into Words (W) values (:w);")), {{"w", w}});
        }
        QStringList expected = words;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return text::compare(a, b) < 0; });

        const struct {
            const char* sql;
            bool ordered;
        } queries[] = {
            {"select W from Words order by W collate usertext;", true},
            {"select W from Words where W collate usertext = 'ЁЛКА';", false},
            {"select W from Words where W collate usertext = 'o''BRIEN';", false},
            {"select W from Words where W like 'ЁЛ%';", false},
            {"select W from Words where W like 'ар%' or W like 'Är%';", false},
            {"select W from Words where W like '_л';", false},
            {"select UnitWhat from (select W as UnitWhat from Words) group by UnitWhat collate usertext "
             "order by UnitWhat collate usertext;",
             true},
        };
        for (const auto& q : queries) {
            const program::Statement s {QString::fromUtf8(q.sql), QString::fromUtf8(q.sql), {}, q.ordered};
            Rows lite, server;
            int dummy = 0;
            runOnSqlite(s, &lite, &dummy);
            runOnServer(s, &server, &dummy);
            if (q.ordered)
                QCOMPARE(folded(server), folded(lite));
            else
                QCOMPARE(sorted(server), sorted(lite));
        }
        DataSet ds;
        ds.setConnection(m_sqlite.get());
        ds.setCommandText(QStringLiteral("select W from Words order by W collate usertext;"));
        ds.open();
        QStringList sqliteOrder;
        for (int r = 0; r < ds.recordCount(); ++r)
            sqliteOrder << ds.valueAt(r, 0).toString().toCaseFolded();
        for (QString& w : expected)
            w = w.toCaseFolded();
        QCOMPARE(sqliteOrder, expected);
    }

    void aDatabaseMadeBeforeGivesTheSameCatalogue()
    {
        const SqlCatalogue read = pg::schema::readCatalogue(m_pg);
        const SqlCatalogue& made = m_dialect.catalogue();
        QCOMPARE(read.relations().size(), made.relations().size());
        for (const SqlCatalogue::Relation& rel : made.relations()) {
            const SqlCatalogue::Relation* other = read.relation(rel.name);
            QVERIFY2(other, qPrintable(rel.name));
            QCOMPARE(other->name, rel.name);
            QCOMPARE(other->view, rel.view);
            if (rel.view)
                continue; // the dialect knows a view's aliases, not its columns
            QCOMPARE(other->columns.size(), rel.columns.size());
            for (int i = 0; i < rel.columns.size(); ++i) {
                QCOMPARE(other->columns[i].name, rel.columns[i].name);
                QCOMPARE(other->columns[i].boolean, rel.columns[i].boolean);
                QCOMPARE(other->columns[i].primaryKey, rel.columns[i].primaryKey);
                QCOMPARE(other->columns[i].identity, rel.columns[i].identity);
            }
        }
        // A dialect working from it writes what the first one wrote.
        SqlDialect again(read);
        for (const program::Statement& s : program::statements())
            QCOMPARE(again.toPostgres(s.sql), m_dialect.toPostgres(s.sql));
    }

    void newKeysFollowTheKeysTheScriptsWrote()
    {
        m_pg.begin();
        auto undo = qScopeGuard([this] { m_pg.rollback(); });
        auto insertWork = [this] {
            return m_pg.insertReturningKey(
                m_dialect.toPostgres("insert into Works (Name_Work) values ('новая');"), {}, "ID_Work");
        };
        // The demo's works have the keys 1 to 12; keys the server handed out
        // to rows rolled back since are gone for good, as on SQLite.
        QVERIFY(insertWork() > 12);
        // Counters set again go on right after the largest key.
        m_pg.execCommand(QStringLiteral("delete from \"Works\" where \"ID_Work\" > 12"));
        pg::schema::resetIdentities(m_pg);
        QCOMPARE(insertWork(), qint64(13));
        QCOMPARE(m_pg.insertReturningKey(
                     m_dialect.toPostgres("insert into Currency (Name_Currency) values ('Юань');"), {},
                     "ID_Currency"),
                 qint64(5));
        // last_insert_rowid() gives the key handed out last.
        QCOMPARE(m_pg.scalar(m_dialect.toPostgres("select last_insert_rowid();")).toLongLong(), qint64(5));
    }
};

QTEST_GUILESS_MAIN(TestPgSchema)
#include "tst_pgschema.moc"
