// How often a detail reads, and through which statement: one read per move
// of its master, none when nothing it depends on changed, always one when a
// refresh is asked; the statement stays prepared between reads and survives
// a busy database, a schema change and the connection closing.

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace kit;

namespace {

const char* kSchema = R"(
create table Master (ID integer primary key autoincrement, Name varchar(20));
create table Detail (ID_Detail integer primary key autoincrement, IMaster integer, Name varchar(30));
insert into Master (Name) values ('first'), ('second'), ('empty');
insert into Detail (IMaster, Name) values (1, 'alpha'), (1, 'beta'), (2, 'gamma'), (2, 'delta'), (1, 'epsilon');
)";

const char* kDetailSql = "select * from Detail where IMaster = :ID order by ID_Detail;";
const char* kRecordSql = "select * from Detail where ID_Detail = :ID_Detail;";

// Every execution of a statement on the handle: its text and how many runs
// its prepared statement had finished before (0 each time for a statement
// prepared anew; a kept one counts up).
class StatementLog {
public:
    explicit StatementLog(sqlite3* h)
        : m_h(h)
    {
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_h, 0, nullptr, nullptr); }
    int runs(const char* sql) const { return int(earlierRuns(sql).size()); }
    QList<int> earlierRuns(const char* sql) const
    {
        QList<int> out;
        for (const auto& [text, earlier] : m_log)
            if (text == QString::fromUtf8(sql))
                out << earlier;
        return out;
    }
    void clear() { m_log.clear(); }
    // The texts in the order they ran.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& entry : m_log)
            out << entry.first;
        return out;
    }

private:
    static int traced(unsigned, void* self, void* stmt, void*)
    {
        auto* log = static_cast<StatementLog*>(self);
        auto* st = static_cast<sqlite3_stmt*>(stmt);
        log->m_log.append(
            {QString::fromUtf8(sqlite3_sql(st)), sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0)});
        return 0;
    }
    sqlite3* m_h;
    QList<std::pair<QString, int>> m_log;
};

// Whether each read went through a statement run before.
bool allKept(const QList<int>& earlierRuns)
{
    return !earlierRuns.isEmpty() &&
        std::all_of(earlierRuns.begin(), earlierRuns.end(), [](int n) { return n > 0; });
}

// A second connection of its own holding "begin exclusive" on the file.
class LockHolder {
public:
    explicit LockHolder(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &m_db); }
    ~LockHolder()
    {
        release();
        sqlite3_close(m_db);
    }
    bool lock() { return sqlite3_exec(m_db, "begin exclusive;", nullptr, nullptr, nullptr) == SQLITE_OK; }
    void release()
    {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "commit;", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db = nullptr;
};

// The statements still prepared on the handle, but the connection's own pair
// that brackets a batch of reads.
sqlite3_stmt* firstDataStatement(sqlite3* h)
{
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) {
        const QByteArray sql(sqlite3_sql(st));
        if (sql != "begin deferred;" && sql != "commit;")
            return st;
    }
    return nullptr;
}

} // namespace

class TestDetailReads : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_conn;

    // Master -> Detail by IMaster -> Record by ID_Detail: the shape of a
    // window's tree, its view and the record panel.
    struct Chain {
        DataSet master, detail, record;
        DataSource masterSource {&master}, detailSource {&detail};
        Chain()
        {
            master.setCommandText("select * from Master order by ID;");
            detail.setCommandText(QString::fromUtf8(kDetailSql));
            detail.setMasterSource(&masterSource);
            detail.setMasterFields("ID");
            record.setCommandText(QString::fromUtf8(kRecordSql));
            record.setMasterSource(&detailSource);
            record.setMasterFields("ID_Detail");
            master.open();
            detail.open();
            record.open();
        }
    };

    static QList<qlonglong> ids(const DataSet& ds)
    {
        QList<qlonglong> out;
        const int col = ds.fieldByName("ID_Detail")->index();
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, col).toLongLong();
        return out;
    }
    static qlonglong recordId(const DataSet& ds)
    {
        return ds.isEmpty() ? 0 : ds.fieldByName("ID_Detail")->asInteger();
    }

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        m_path = m_dir.filePath(QStringLiteral("d%1.db").arg(++n));
        m_conn = std::make_unique<Connection>();
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(m_path);
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
    }
    void cleanup()
    {
        Connection::setDefaultConnection(nullptr);
        m_conn.reset();
    }

    // The master's reset and scroll of one move read each detail once, with
    // the new parameters, through the statement prepared when it opened.
    void oneReadPerMasterMove()
    {
        Chain c;
        StatementLog log(m_conn->handle());
        c.master.next();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {3, 4}));
        QCOMPARE(recordId(c.record), 3);
        QCOMPARE(log.runs(kDetailSql), 1);
        QCOMPARE(log.runs(kRecordSql), 1);
        c.master.next(); // to the master with no details
        QCOMPARE(c.detail.recordCount(), 0);
        QCOMPARE(c.record.recordCount(), 0);
        c.master.first();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {1, 2, 5}));
        QCOMPARE(recordId(c.record), 1);
        QCOMPARE(log.runs(kDetailSql), 3);
        QCOMPARE(log.runs(kRecordSql), 3);
        QVERIFY(allKept(log.earlierRuns(kDetailSql)));
        QVERIFY(allKept(log.earlierRuns(kRecordSql)));

        // A move within the detail reads the record alone.
        log.clear();
        c.detail.next();
        QCOMPARE(recordId(c.record), 2);
        QCOMPARE(log.runs(kDetailSql), 0);
        QCOMPARE(log.runs(kRecordSql), 1);
    }

    // The reads of one move share one read transaction: the file is locked
    // once for both details, and not at all once the move is done. A write
    // on the way, or the event loop waiting for the user, ends it first, so
    // the write is its own and no lock is held while a box is open.
    void aMoveReadsItsDetailsUnderOneLock()
    {
        Chain c;
        StatementLog log(m_conn->handle());
        c.master.next();
        QCOMPARE(log.texts(), (QStringList {"begin deferred;", kDetailSql, kRecordSql, "commit;"}));
        QVERIFY(!m_conn->readBatchOpen());
        QVERIFY(sqlite3_get_autocommit(m_conn->handle()));
        LockHolder other(m_path);
        QVERIFY(other.lock());
        other.release();

        // A handler between the two reads writes, then waits in an event
        // loop the way a message box does.
        bool lockedWhileWaiting = false;
        QString failure;
        DataSource watch(&c.detail);
        connect(&watch, &DataSource::dataReset, this, [&] {
            try {
                m_conn->writeTransaction(
                    [&] { m_conn->exec("update Master set Name = 'renamed' where ID = 1;"); });
                m_conn->exec("update Master set Name = 'again' where ID = 2;");
                c.detail.fieldByName("Name"); // reads nothing
                m_conn->scalar("select count(*) from Detail;");
                c.record.refresh(); // a read after the writes: a batch again
            } catch (const DbError& e) {
                failure = e.message();
            }
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                LockHolder waiting(m_path);
                lockedWhileWaiting = waiting.lock();
                loop.quit();
            });
            loop.exec();
        });
        log.clear();
        c.master.first();
        QCOMPARE(failure, QString());
        QVERIFY(lockedWhileWaiting);
        QCOMPARE(ids(c.detail), (QList<qlonglong> {1, 2, 5}));
        QCOMPARE(recordId(c.record), 1);
        QVERIFY(sqlite3_get_autocommit(m_conn->handle()));
        // Both writes are on the file for everyone.
        sqlite3* reader = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &reader), SQLITE_OK);
        QStringList names;
        sqlite3_exec(
            reader, "select Name from Master where ID in (1, 2) order by ID;",
            [](void* out, int, char** v, char**) {
                static_cast<QStringList*>(out)->append(QString::fromUtf8(v[0]));
                return 0;
            },
            &names, nullptr);
        sqlite3_close(reader);
        QCOMPARE(names, (QStringList {"renamed", "again"}));
        // The batch's transaction never held a write.
        const QString detail = QString::fromUtf8(kDetailSql), record = QString::fromUtf8(kRecordSql);
        QCOMPARE(
            log.texts(),
            (QStringList {"begin deferred;", detail, record, "commit;", "begin immediate;",
                          "update Master set Name = 'renamed' where ID = 1;", "commit;",
                          "update Master set Name = 'again' where ID = 2;", "select count(*) from Detail;",
                          "select type from sqlite_master where lower(name) = lower(:n);", "begin deferred;",
                          record, "commit;"}));
    }

    // Signals that change neither the master's rows nor the parameters
    // read nothing; a change of either does.
    void noReadWithoutAChange()
    {
        Chain c;
        StatementLog log(m_conn->handle());
        c.master.first(); // already there
        c.master.disableControls();
        c.master.enableControls(); // nothing happened meanwhile
        QCOMPARE(log.runs(kDetailSql), 0);
        QCOMPARE(log.runs(kRecordSql), 0);

        // A master keyed by a column its rows share: moving between two rows
        // of the same value leaves the detail as it is.
        DataSet works, owner;
        works.setCommandText("select * from Detail order by ID_Detail;");
        DataSource worksSource(&works);
        owner.setCommandText("select * from Master where ID = :IMaster;");
        owner.setMasterSource(&worksSource);
        owner.setMasterFields("IMaster");
        works.open();
        owner.open();
        log.clear();
        works.next(); // alpha -> beta, both of master 1
        QCOMPARE(log.runs("select * from Master where ID = :IMaster;"), 0);
        works.next(); // -> gamma, master 2
        QCOMPARE(owner.fieldByName("Name")->asString(), QStringLiteral("second"));
        QCOMPARE(log.runs("select * from Master where ID = :IMaster;"), 1);

        // The master read again counts as a change, even to the same rows.
        log.clear();
        c.master.refresh();
        QVERIFY(log.runs(kDetailSql) >= 1);
        QCOMPARE(ids(c.detail), (QList<qlonglong> {1, 2, 5}));
    }

    // What another statement wrote shows at a refresh of the detail, or of
    // its master, even with the same parameters.
    void refreshShowsRowsWrittenElsewhere()
    {
        Chain c;
        m_conn->exec("insert into Detail (IMaster, Name) values (1, 'zeta');");
        c.detail.refresh();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {1, 2, 5, 6}));
        m_conn->exec("insert into Detail (IMaster, Name) values (1, 'eta');");
        c.master.refresh();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {1, 2, 5, 6, 7}));
        m_conn->exec("update Detail set Name = 'ALPHA' where ID_Detail = 1;");
        c.record.refresh();
        QCOMPARE(c.record.fieldByName("Name")->asString(), QStringLiteral("ALPHA"));
        // And at the next move, through the kept statement.
        m_conn->exec("insert into Detail (IMaster, Name) values (2, 'theta');");
        c.master.next();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {3, 4, 8}));
    }

    // The engine prepares a kept statement again by itself when the schema
    // changes under it; the rows stay right, and a reopen takes the new
    // columns.
    void keptStatementSurvivesASchemaChange()
    {
        Chain c;
        StatementLog log(m_conn->handle());
        m_conn->exec("create index DetailMaster on Detail (IMaster);");
        m_conn->exec("alter table Detail add column Extra integer default 7;");
        c.master.next();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {3, 4}));
        QCOMPARE(recordId(c.record), 3);
        c.master.first();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {1, 2, 5}));
        QCOMPARE(log.runs(kDetailSql), 2);
        QVERIFY(allKept(log.earlierRuns(kDetailSql)));
        c.detail.refresh();
        QVERIFY(c.detail.findField("Extra"));
        QCOMPARE(c.detail.fieldByName("Extra")->asInteger(), 7);

        // A statement that no longer prepares fails the read; once the
        // table is back the next read prepares anew.
        m_conn->exec("alter table Detail rename to DetailGone;");
        QVERIFY_THROWS_EXCEPTION(DbError, c.master.next());
        m_conn->exec("alter table DetailGone rename to Detail;");
        c.detail.refresh();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {3, 4}));
    }

    // A read that finds the database locked is tried again (Retry) through
    // the same statement, and leaves no read lock behind.
    void keptStatementSurvivesABusyRetry()
    {
        Chain c;
        StatementLog log(m_conn->handle());
        LockHolder other(m_path);
        QVERIFY(other.lock());
        m_conn->setBusyWait(50);
        int questions = 0;
        Connection::BusyHooks hooks;
        hooks.askRetry = [&] {
            ++questions;
            other.release();
            return true;
        };
        m_conn->setBusyHooks(hooks);
        c.master.next();
        QCOMPARE(questions, 1);
        QCOMPARE(ids(c.detail), (QList<qlonglong> {3, 4}));
        QCOMPARE(recordId(c.record), 3);
        QVERIFY(log.runs(kDetailSql) >= 2);
        QVERIFY(allKept(log.earlierRuns(kDetailSql)));
        // Another program can write now: nothing of ours still reads.
        LockHolder writer(m_path);
        QVERIFY(writer.lock());
        writer.release();
    }

    // Closing the connection finalises the kept statements (else the engine
    // keeps the file open); after a reopen the reads prepare anew.
    void closingTheConnectionFinalisesKeptStatements()
    {
        Chain c;
        sqlite3* h = m_conn->handle();
        QVERIFY(sqlite3_next_stmt(h, nullptr));
        bool leftOver = true;
        // Watched for this close only: the lambda holds this frame's locals.
        const QMetaObject::Connection watch = connect(m_conn.get(), &Connection::closing, this, [&] {
            leftOver = sqlite3_next_stmt(h, nullptr) != nullptr;
        });
        m_conn->close();
        disconnect(watch);
        QVERIFY(!leftOver);
        m_conn->open();
        c.master.next();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {3, 4}));
        QCOMPARE(recordId(c.record), 3);

        // A data set's own close and destruction let its statement go too.
        c.record.close();
        c.detail.close();
        c.master.close();
        QCOMPARE(firstDataStatement(m_conn->handle()), nullptr);
        {
            DataSet lone;
            lone.setCommandText("select * from Master;");
            lone.open();
            QVERIFY(firstDataStatement(m_conn->handle()));
        }
        QCOMPARE(firstDataStatement(m_conn->handle()), nullptr);
    }

    // A new statement text, even on an open data set, is prepared for at
    // the next read, not run through the old statement.
    void newCommandTextIsPreparedAnew()
    {
        Chain c;
        c.detail.setCommandText("select * from Detail where IMaster = :ID order by ID_Detail desc;");
        c.master.next();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {4, 3}));
        c.master.first();
        QCOMPARE(ids(c.detail), (QList<qlonglong> {5, 2, 1}));
    }
};

QTEST_GUILESS_MAIN(TestDetailReads)
#include "tst_detailreads.moc"
