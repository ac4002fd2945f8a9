// Another program holding the database: one wait per operation, then one
// question; what Cancel keeps and what Retry saves; crash safety.

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

using namespace kit;

namespace {

const char* kSchema = R"(
create table Item (ID_Item integer primary key autoincrement, Name varchar(30));
insert into Item (Name) values ('first'), ('second');
)";

// A second connection, of its own, holding "begin exclusive" on the file.
class LockHolder {
public:
    explicit LockHolder(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &m_db); }
    ~LockHolder()
    {
        if (m_thread.joinable())
            m_thread.join();
        release();
        sqlite3_close(m_db);
    }
    bool lock() { return sqlite3_exec(m_db, "begin exclusive;", nullptr, nullptr, nullptr) == SQLITE_OK; }
    // A reader in the middle of its reading: writers may begin, not commit.
    bool readLock()
    {
        return sqlite3_exec(m_db, "begin; select count(*) from Item;", nullptr, nullptr, nullptr) ==
            SQLITE_OK;
    }
    void release()
    {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "commit;", nullptr, nullptr, nullptr);
    }
    // Lets go from another thread while this one is busy posting.
    void releaseAfter(std::chrono::milliseconds delay)
    {
        m_thread = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            release();
        });
    }

private:
    sqlite3* m_db = nullptr;
    std::thread m_thread;
};

// What the program's silent abort is to the kit: something it did not make.
struct Silent { };

} // namespace

class TestBusy : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_conn;
    int m_questions = 0;
    int m_saveKeptQuestions = 0;
    QList<bool> m_waiting;
    std::function<bool()> m_answer; // the Retry/Cancel question
    std::function<bool()> m_saveKeptAnswer;

    int countOnFile(const QString& where = QString())
    {
        Connection c;
        c.setDatabaseName(m_path);
        c.open();
        return c.scalar(QStringLiteral("select count(*) from Item") + where).toInt();
    }

    // A new row typed into a data set on the items, not yet posted.
    void typeNewRow(DataSet& ds, const QString& name)
    {
        ds.setCommandText(QStringLiteral("select * from Item order by ID_Item;"));
        ds.open();
        ds.append();
        ds.fieldByName(QStringLiteral("Name"))->setValue(name);
    }

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        m_path = m_dir.filePath(QStringLiteral("busy%1.db").arg(++n));
        m_conn = std::make_unique<Connection>();
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(m_path);
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        m_questions = m_saveKeptQuestions = 0;
        m_waiting.clear();
        m_answer = [] { return false; };
        m_saveKeptAnswer = [] { return false; };
        Connection::BusyHooks hooks;
        hooks.waiting = [this](bool w) { m_waiting << w; };
        hooks.askRetry = [this] {
            ++m_questions;
            return m_answer();
        };
        hooks.gaveUp = [] { throw Silent(); };
        hooks.askSaveKept = [this] {
            ++m_saveKeptQuestions;
            return m_saveKeptAnswer();
        };
        m_conn->setBusyHooks(hooks);
    }
    void cleanup()
    {
        QCoreApplication::processEvents();
        m_conn.reset();
    }

    void lockShorterThanTheWaitIsWaitedOutSilently()
    {
        DataSet ds;
        typeNewRow(ds, QStringLiteral("while locked"));
        LockHolder other(m_path);
        QVERIFY(other.lock());
        other.releaseAfter(std::chrono::milliseconds(1000));
        ds.post();
        QCOMPARE(m_questions, 0);
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(countOnFile(" where Name = 'while locked'"), 1);
        // The busy cursor came and went.
        QCOMPARE(m_waiting, QList<bool>({true, false}));
    }

    void lockPastTheWait_data()
    {
        QTest::addColumn<bool>("edit");  // else a new row
        QTest::addColumn<bool>("retry"); // else Cancel
        QTest::newRow("new row, Cancel") << false << false;
        QTest::newRow("new row, Retry") << false << true;
        QTest::newRow("changed row, Cancel") << true << false;
        QTest::newRow("changed row, Retry") << true << true;
    }

    void lockPastTheWait()
    {
        QFETCH(bool, edit);
        QFETCH(bool, retry);
        m_conn->setBusyWait(300);
        DataSet ds;
        if (edit) {
            ds.setCommandText(QStringLiteral("select * from Item order by ID_Item;"));
            ds.open();
            ds.edit();
            ds.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("typed"));
        } else {
            typeNewRow(ds, QStringLiteral("typed"));
        }
        auto other = std::make_unique<LockHolder>(m_path);
        QVERIFY(other->lock());
        // Retry is pressed once the other program is done.
        m_answer = [&] {
            if (retry)
                other->release();
            return retry;
        };
        bool silent = false;
        try {
            ds.post();
        } catch (const Silent&) {
            silent = true;
        }
        QCOMPARE(m_questions, 1);
        other.reset();
        if (retry) {
            QVERIFY(!silent);
            QCOMPARE(ds.state(), DataSetState::Browse);
            QCOMPARE(countOnFile(" where Name = 'typed'"), 1);
            QCOMPARE(countOnFile(), 2 + (edit ? 0 : 1));
            return;
        }
        QVERIFY(silent);
        QCOMPARE(ds.state(), edit ? DataSetState::Edit : DataSetState::Insert);
        QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("typed"));
        QVERIFY(ds.isKeptAfterBusy());
        // A cancel on the way back from the answer leaves it in edit...
        ds.cancel();
        QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("typed"));
        QCOMPARE(countOnFile(" where Name = 'typed'"), 0);
        // ...and the user's own later post saves it once.
        QCoreApplication::processEvents();
        ds.post();
        QCOMPARE(countOnFile(" where Name = 'typed'"), 1);
        QCOMPARE(countOnFile(), 2 + (edit ? 0 : 1));
        QVERIFY(!ds.isKeptAfterBusy());
    }

    void reopenAfterGivingUpNeitherWaitsNorAsksAndKeepsItsRows()
    {
        m_conn->setBusyWait(300);
        DataSet list;
        list.setCommandText(QStringLiteral("select * from Item order by ID_Item;"));
        list.open();
        list.last();
        DataSet ds;
        typeNewRow(ds, QStringLiteral("typed"));
        LockHolder other(m_path);
        QVERIFY(other.lock());
        QVERIFY_THROWS_EXCEPTION(Silent, ds.post());
        // The window's usual reopen of its list after a failed post.
        list.close();
        list.open();
        QCOMPARE(m_questions, 1);
        QVERIFY(list.isActive());
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.recNo(), 2);
        // Once control is back in the event loop, the next operation waits
        // and asks again; Cancel leaves the list on its rows all the same.
        QCoreApplication::processEvents();
        list.close();
        list.open();
        QCOMPARE(m_questions, 2);
        QCOMPARE(list.recordCount(), 2);
        // A list that had no rows yet has none to show: it stays closed.
        QCoreApplication::processEvents();
        DataSet fresh;
        fresh.setCommandText(QStringLiteral("select * from Item;"));
        QVERIFY_THROWS_EXCEPTION(Silent, fresh.open());
        QCOMPARE(m_questions, 3);
        QVERIFY(!fresh.isActive());
    }

    void keptRowIsSavedByALaterStepOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void keptRowIsSavedByALaterStepOnlyWhenTheUserSaysSo()
    {
        QFETCH(bool, save);
        m_conn->setBusyWait(300);
        DataSet ds;
        typeNewRow(ds, QStringLiteral("kept"));
        {
            LockHolder other(m_path);
            QVERIFY(other.lock());
            QVERIFY_THROWS_EXCEPTION(Silent, ds.post());
        }
        QCoreApplication::processEvents();
        m_saveKeptAnswer = [save] { return save; };
        // The next Add would post the kept row on its way.
        bool refused = false;
        try {
            ds.append();
            ds.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("next"));
            ds.post();
        } catch (const Silent&) {
            refused = true;
        }
        QCOMPARE(m_saveKeptQuestions, 1);
        QCOMPARE(refused, !save);
        QCOMPARE(countOnFile(" where Name = 'kept'"), save ? 1 : 0);
        QCOMPARE(countOnFile(" where Name = 'next'"), save ? 1 : 0);
        if (!save) {
            QCOMPARE(ds.state(), DataSetState::Insert);
            QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("kept"));
            // The user's own Cancel, a click of its own, drops it.
            QCoreApplication::processEvents();
            ds.cancel();
            QCOMPARE(ds.state(), DataSetState::Browse);
            QCOMPARE(ds.recordCount(), 2);
        }
    }

    // The commit waits for a reader; past the wait the whole transaction is
    // rolled back and Retry runs it again: each row once.
    void transactionIsRetriedWholeAfterARollback()
    {
        m_conn->setBusyWait(300);
        auto other = std::make_unique<LockHolder>(m_path);
        QVERIFY(other->readLock());
        m_answer = [&] {
            other->release();
            return true;
        };
        int runs = 0;
        m_conn->writeTransaction([&] {
            ++runs;
            m_conn->exec(QStringLiteral("insert into Item (Name) values ('one');"));
            m_conn->exec(QStringLiteral("insert into Item (Name) values ('two');"));
        });
        other.reset();
        QCOMPARE(m_questions, 1);
        QCOMPARE(runs, 2);
        QCOMPARE(countOnFile(" where Name in ('one', 'two')"), 2);
    }

    // A copy of the program killed at once: what it committed is there; what
    // it had begun and not committed is rolled back by the next opener.
    void killedProgramLeavesCommittedRowsOnly_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("after a post") << false;
        QTest::newRow("inside a transaction") << true;
    }

    void killedProgramLeavesCommittedRowsOnly()
    {
        QFETCH(bool, inTransaction);
        m_conn->close();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(m_path).constData(), &db);
            sqlite3_exec(db, "pragma journal_mode = delete; pragma synchronous = full;", nullptr, nullptr,
                         nullptr);
            sqlite3_exec(db, "insert into Item (Name) values ('committed');", nullptr, nullptr, nullptr);
            if (inTransaction) {
                sqlite3_exec(db, "begin immediate; insert into Item (Name) values ('begun');", nullptr,
                             nullptr, nullptr);
                // Make the change reach the file, as a large one would.
                sqlite3_db_cacheflush(db);
            }
            raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(countOnFile(" where Name = 'committed'"), 1);
        QCOMPARE(countOnFile(" where Name = 'begun'"), 0);
        Connection c;
        c.setDatabaseName(m_path);
        c.open();
        QCOMPARE(c.scalar(QStringLiteral("pragma integrity_check;")).toString(), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(m_path + QStringLiteral("-journal")));
    }
};

QTEST_GUILESS_MAIN(TestBusy)
#include "tst_busy.moc"
