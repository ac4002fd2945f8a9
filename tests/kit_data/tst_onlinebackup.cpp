// Copies of a database in use: consistent while another connection writes,
// checked before they count, never half-written over a file.

#include <kit/data/Backup.h>
#include <kit/data/Connection.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace kit;

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestOnlineBackup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_conn;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    QVariant onCopy(const QString& copy, const QString& sql)
    {
        Connection c;
        c.setDatabaseName(copy);
        c.open();
        return c.scalar(sql);
    }

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        m_path = file(QStringLiteral("db%1.db").arg(++n));
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabaseName(m_path);
        m_conn->openOrCreate();
        // Enough pages for many steps of the copy.
        m_conn->exec(QStringLiteral("create table Item (ID integer primary key, Name text);"));
        m_conn->writeTransaction([this] {
            m_conn->exec(QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                "insert into Item (ID, Name) select i, printf('item %06d %s', i, hex(randomblob(40))) from "
                "n;"));
        });
    }
    void cleanup() { m_conn.reset(); }

    // Another program writes row after row while the copy is made: the copy
    // is sound and holds every row committed before it began, and the rows
    // it holds are the first ones without a gap.
    void copyWhileAnotherConnectionWrites()
    {
        std::atomic<bool> stop {false};
        std::atomic<int> committed {60000};
        std::thread writer([&] {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(m_path).constData(), &db);
            sqlite3_busy_timeout(db, 5000);
            for (int i = 60001; !stop; ++i) {
                const QByteArray sql = QByteArray("insert into Item (ID, Name) values (") +
                    QByteArray::number(i) + ", 'written during the copy');";
                if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                    committed = i;
                // A busy user of the program, not a tight loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sqlite3_close(db);
        });
        struct Join {
            std::atomic<bool>& stop;
            std::thread& t;
            ~Join()
            {
                stop = true;
                t.join();
            }
        } join {stop, writer};
        while (committed < 60050)
            std::this_thread::yield();
        const int before = committed;
        int steps = 0;
        const QString copy = file(QStringLiteral("copy.db"));
        const bool done = Backup::copy(*m_conn, copy, [&](int, int) {
            ++steps;
            return true;
        });
        QVERIFY(done);
        QVERIFY(steps > 1);
        QCOMPARE(Backup::check(copy), QString());
        const int rows = onCopy(copy, QStringLiteral("select count(*) from Item;")).toInt();
        QVERIFY2(rows >= before,
                 qPrintable(QStringLiteral("%1 rows, %2 committed before").arg(rows).arg(before)));
        QCOMPARE(onCopy(copy, QStringLiteral("select max(ID) from Item;")).toInt(), rows);
        QVERIFY(!QFile::exists(copy + QStringLiteral(".part")));
    }

    // A copy that is stopped, or cannot be made, leaves the file that was
    // there as it was and nothing beside it.
    void failedOrStoppedCopyLeavesTheTargetAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stopped by the progress") << "stop";
        QTest::newRow("the database itself as target") << "self";
    }

    void failedOrStoppedCopyLeavesTheTargetAlone()
    {
        QFETCH(QString, how);
        QString target = file(QStringLiteral("old.db"));
        if (how == QLatin1String("self")) {
            target = m_path;
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older copy");
        }
        const QByteArray before = fileHash(target);
        bool done = true;
        QString error;
        try {
            done = Backup::copy(*m_conn, target, [](int pages, int) { return pages == 0; });
        } catch (const DbError& e) {
            error = e.message();
        }
        QVERIFY(!done || !error.isEmpty());
        QCOMPARE(error.isEmpty(), how == QLatin1String("stop"));
        QCOMPARE(fileHash(target), before);
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    void damagedFileFailsTheCheck()
    {
        m_conn->close();
        const QString copy = file(QStringLiteral("damaged.db"));
        QVERIFY(QFile::copy(m_path, copy));
        {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Scribble over pages in the middle of the table.
            f.seek(f.size() / 2);
            f.write(QByteArray(8192, '\x5a'));
        }
        QVERIFY(!Backup::check(copy).isEmpty());
        QCOMPARE(Backup::check(m_path), QString());
    }
};

QTEST_GUILESS_MAIN(TestOnlineBackup)
#include "tst_onlinebackup.moc"
