// The PostgreSQL session: parameters, the values and columns it reads,
// transactions, and the user's texts for the server's common failures.
#include <kit/data/KitTexts.h>
#include <kit/data/pg/PgSession.h>
#include <kit/data/pg/PgTexts.h>

#include "PgTestServer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kit;
using namespace kit::pg;

// The tests below the server's line need it; without PostgreSQL they skip.
#define NEED_SERVER()                                                                                        \
    do {                                                                                                     \
        if (!m_ready)                                                                                        \
            QSKIP(qPrintable(m_skip));                                                                       \
    } while (false)

class TestPgSession : public QObject {
    Q_OBJECT
    PgTestServer m_server;
    PgSession m_s;
    bool m_ready = false;
    QString m_skip;

    PgError failureOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const PgError& e) {
            return e;
        }
        return PgError(PgError::Kind::Other, QStringLiteral("no failure"), QString(), QString());
    }

private Q_SLOTS:
    // --- without a server -------------------------------------------------------

    void namedParametersBecomePositional_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("in order") << "select :a, :b"
                                  << "select $1, $2" << QStringList {"a", "b"};
        QTest::newRow("a name twice, any case")
            << "where x = :Id or y = :ID or z = :id2"
            << "where x = $1 or y = $1 or z = $2" << QStringList {"Id", "id2"};
        QTest::newRow("not in texts or names") << "select ':a', \"b:c\", :d"
                                               << "select ':a', \"b:c\", $1" << QStringList {"d"};
        QTest::newRow("a doubled apostrophe") << "select 'it''s :a', :b"
                                              << "select 'it''s :a', $1" << QStringList {"b"};
        QTest::newRow("backslash escapes") << "select E'\\':x', :y"
                                           << "select E'\\':x', $1" << QStringList {"y"};
        QTest::newRow("casts stay") << "select :a::integer, x::text"
                                    << "select $1::integer, x::text" << QStringList {"a"};
        QTest::newRow("comments") << "select 1 -- :a\n, /* :b /* :c */ */ :d"
                                  << "select 1 -- :a\n, /* :b /* :c */ */ $1" << QStringList {"d"};
        QTest::newRow("a function body") << "as $body1$ begin x := :a; end $body1$ , :b"
                                         << "as $body1$ begin x := :a; end $body1$ , $1" << QStringList {"b"};
        QTest::newRow("a time of day") << "select '10:30', :t"
                                       << "select '10:30', $1" << QStringList {"t"};
    }

    void namedParametersBecomePositional()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        QStringList got;
        QCOMPARE(QString::fromUtf8(PgSession::positional(sql, &got)), positional);
        QCOMPARE(got, names);
    }

    void aPasswordInTheConnectionTextIsRefused()
    {
        PgSession s;
        const PgError e = failureOf([&] { s.open(QStringLiteral("postgresql://u:secret@localhost/db")); });
        QVERIFY2(e.message().contains("password file"), qPrintable(e.message()));
        QVERIFY(!e.message().contains("secret"));
        QVERIFY(!s.isOpen());
    }

    void anUnreachableServerIsNamed()
    {
        // A socket folder where no server listens.
        QTemporaryDir empty;
        PgSession s;
        const PgError e = failureOf(
            [&] { s.open(QStringLiteral("host=%1 port=1 dbname=x connect_timeout=5").arg(empty.path())); });
        QCOMPARE(e.kind(), PgError::Kind::Unreachable);
        QVERIFY2(e.message().startsWith(pgText(PgText::Unreachable, empty.path() + ":1")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(e.engineMessage()) && !e.engineMessage().isEmpty(),
                 qPrintable(e.message()));
    }

    void translatedTextsNameTheServerAndTheUser()
    {
        setPgText(PgText::AuthFailed, QStringLiteral("Сервер не принял пользователя %s."));
        QCOMPARE(pgText(PgText::AuthFailed, "ivan"), QString("Сервер не принял пользователя ivan."));
        resetPgTexts();
        QVERIFY(pgText(PgText::AuthFailed, "ivan").contains("ivan"));
        for (const PgTextInfo& t : pgTextList())
            QVERIFY2(QString::fromUtf8(t.english).count("%s") <= 1, t.name);
    }

    // --- on the server -------------------------------------------------------------

    void initTestCase()
    {
        QString error;
        if (!m_server.start(QStringLiteral("tst_pgsession"), &m_skip, &error)) {
            if (m_skip.isEmpty())
                QFAIL(qPrintable(error));
            return;
        }
        m_ready = true;
        m_s.open(m_server.conninfo());
        m_s.execScript({QStringLiteral("create table \"T\" (\"ID\" integer generated by default as identity "
                                       "primary key, \"Name\" varchar(20) unique, "
                                       "\"Money\" numeric(18,2), \"F\" double precision, \"B\" boolean "
                                       "default true, \"D\" timestamp(0), "
                                       "\"N\" integer not null default 0)")});
    }

    void cleanupTestCase()
    {
        m_s.close();
        m_server.stop();
    }

    void cleanup()
    {
        if (m_s.isOpen() && m_s.inTransaction())
            m_s.rollback();
        if (m_s.isOpen())
            m_s.execScript({QStringLiteral("delete from \"T\"")});
    }

    void valuesComeAsTheSqliteSideGivesThem_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("smallint") << "7::smallint" << QVariant(qlonglong(7)) << int(FieldType::Integer) << 0;
        QTest::newRow("bigint") << "9007199254740993::bigint" << QVariant(qlonglong(9007199254740993LL))
                                << int(FieldType::Integer) << 0;
        QTest::newRow("money") << "12.50::numeric(18,2)" << QVariant(12.5) << int(FieldType::Decimal) << 0;
        QTest::newRow("a sum of money") << "sum(x) from (values (0.1::numeric), (0.2)) v(x)" << QVariant(0.3)
                                        << int(FieldType::Decimal) << 0;
        QTest::newRow("double") << "1.5::float8" << QVariant(1.5) << int(FieldType::Float) << 0;
        QTest::newRow("yes") << "true" << QVariant(true) << int(FieldType::Boolean) << 0;
        QTest::newRow("text of a size")
            << "'ёлка'::varchar(10)" << QVariant(QString("ёлка")) << int(FieldType::String) << 10;
        QTest::newRow("a date at midnight") << "'2024-03-01'::timestamp(0)" << QVariant(QString("2024-03-01"))
                                            << int(FieldType::DateTime) << 0;
        QTest::newRow("a time of day")
            << "'2024-03-01 10:30:05'::timestamp(0)" << QVariant(QString("2024-03-01 10:30:05"))
            << int(FieldType::DateTime) << 0;
        QTest::newRow("a date") << "'2024-03-01'::date" << QVariant(QString("2024-03-01"))
                                << int(FieldType::DateTime) << 0;
        QTest::newRow("null") << "null::integer" << QVariant() << int(FieldType::Integer) << 0;
        QTest::newRow("bytes") << "'\\x00ff'::bytea" << QVariant(QByteArray("\x00\xff", 2))
                               << int(FieldType::String) << 0;
    }

    void valuesComeAsTheSqliteSideGivesThem()
    {
        NEED_SERVER();
        QFETCH(QString, expression);
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(int, size);
        PgResult r = m_s.exec(QStringLiteral("select ") + expression);
        QCOMPARE(int(r.columns()[0].type), type);
        QCOMPARE(r.columns()[0].size, size);
        const QVariant got = r.value(0, 0);
        QCOMPARE(got.typeId(), value.typeId());
        QCOMPARE(got, value);
        // readRow builds the same values in place.
        QVariant cells[1];
        r.readRow(0, cells);
        QCOMPARE(cells[0], value);
    }

    void parametersGoWithTheirTypes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("a float into money, exactly") << "Money" << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("a whole number into money") << "Money" << QVariant(450) << QVariant(450.0);
        QTest::newRow("a float into a double") << "F" << QVariant(0.1 + 0.2) << QVariant(0.1 + 0.2);
        QTest::newRow("yes/no") << "B" << QVariant(false) << QVariant(false);
        QTest::newRow("yes/no as text") << "B" << QVariant(QString("1")) << QVariant(true);
        QTest::newRow("a date and time") << "D" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 30)))
                                         << QVariant(QString("2024-03-01 10:30:00"));
        QTest::newRow("a date as ISO text")
            << "D" << QVariant(QString("2024-03-01")) << QVariant(QString("2024-03-01"));
        QTest::newRow("a number as text") << "N" << QVariant(QString("42")) << QVariant(qlonglong(42));
        QTest::newRow("null") << "Money" << QVariant() << QVariant();
    }

    void parametersGoWithTheirTypes()
    {
        NEED_SERVER();
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, readBack);
        const qint64 id =
            m_s.insertReturningKey(QStringLiteral("insert into \"T\" (\"%1\") values (:v);").arg(column),
                                   {{QStringLiteral("V"), value}}, QStringLiteral("ID"));
        QCOMPARE(m_s.lastInsertId(), id);
        const QVariant got = m_s.scalar(
            QStringLiteral("select \"%1\" from \"T\" where \"ID\" = :id").arg(column), {{"id", id}});
        QCOMPARE(got, readBack);
        // And it finds the row again as a parameter of a comparison.
        if (value.isValid())
            QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from \"T\" where \"%1\" = :v").arg(column),
                                {{"v", value}})
                         .toLongLong(),
                     1);
    }

    void aMissingParameterIsNull()
    {
        NEED_SERVER();
        QVERIFY(!m_s.scalar(QStringLiteral("select cast(:nothing as integer)")).isValid());
    }

    void columnsNameTheirTableAndColumn()
    {
        NEED_SERVER();
        m_s.execScript(
            {QStringLiteral("create view \"TV\" as select \"ID\" as \"Key\", \"Name\" from \"T\"")});
        auto drop = qScopeGuard([this] { m_s.execScript({QStringLiteral("drop view \"TV\"")}); });
        PgResult r = m_s.exec(
            QStringLiteral("select t.\"Name\" as \"Shown\", t.\"Money\", t.\"N\" + 1 as \"Next\", v.\"Key\" "
                           "from \"T\" t left join \"TV\" v on v.\"Key\" = t.\"ID\""));
        QCOMPARE(r.columns()[0].name, QString("Shown"));
        QCOMPARE(r.columns()[0].table, QString("T"));
        QCOMPARE(r.columns()[0].column, QString("Name"));
        QCOMPARE(r.columns()[1].column, QString("Money"));
        QCOMPARE(r.columns()[1].scale, 2);
        QVERIFY(r.columns()[2].table.isEmpty());
        // A view's column is the view's, as the data kit writes through it.
        QCOMPARE(r.columns()[3].table, QString("TV"));
        QCOMPARE(r.columns()[3].column, QString("Key"));
        // A column added later is found as well.
        m_s.execScript({QStringLiteral("alter table \"T\" add column \"Later\" integer")});
        auto dropColumn = qScopeGuard(
            [this] { m_s.execScript({QStringLiteral("alter table \"T\" drop column \"Later\"")}); });
        PgResult later = m_s.exec(QStringLiteral("select \"Later\" from \"T\""));
        QCOMPARE(later.columns()[0].column, QString("Later"));
    }

    void transactionsCommitOrRollBackAndNest()
    {
        NEED_SERVER();
        auto count = [this] { return m_s.scalar(QStringLiteral("select count(*) from \"T\"")).toLongLong(); };
        m_s.transaction([&] { m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('kept')")); });
        QCOMPARE(count(), 1);
        QVERIFY(!m_s.inTransaction());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_s.transaction([&] {
            m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('gone')"));
            throw std::runtime_error("stop");
        }));
        QCOMPARE(count(), 1);
        QVERIFY(!m_s.inTransaction());
        // An inner failure undoes the inner part only.
        m_s.transaction([&] {
            m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('outer')"));
            try {
                m_s.transaction([&] {
                    m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('inner')"));
                    m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('kept')")); // unique
                });
            } catch (const PgError&) { }
            QVERIFY(m_s.inTransaction());
        });
        QCOMPARE(m_s.scalar(QStringLiteral("select string_agg(\"Name\", ',' order by \"Name\") from \"T\""))
                     .toString(),
                 QString("kept,outer"));
    }

    void commonFailuresGetTheUsersText()
    {
        NEED_SERVER();
        m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('one')"));
        PgError e =
            failureOf([&] { m_s.exec(QStringLiteral("insert into \"T\" (\"Name\") values ('one')")); });
        QCOMPARE(e.kind(), PgError::Kind::UniqueViolation);
        QCOMPARE(e.sqlState(), QString("23505"));
        QVERIFY(e.message().startsWith(pgText(PgText::UniqueViolation)));
        QVERIFY2(e.message().contains("duplicate key"),
                 qPrintable(e.message())); // the server's own text under it

        e = failureOf([&] { m_s.exec(QStringLiteral("insert into \"T\" (\"N\") values (null)")); });
        QCOMPARE(e.kind(), PgError::Kind::Constraint);
        QVERIFY(e.message().startsWith(kitText(KitText::DbConstraint)));

        e = failureOf([&] { m_s.exec(QStringLiteral("select * from \"Nothing\"")); });
        QCOMPARE(e.kind(), PgError::Kind::Other);
        QCOMPARE(e.message(), e.engineMessage());
    }

    void anotherUsersLockTimesOut()
    {
        NEED_SERVER();
        m_s.exec(QStringLiteral("insert into \"T\" (\"ID\", \"Name\") values (1, 'locked')"));
        PgSession other;
        other.open(m_server.conninfo());
        other.begin();
        other.exec(QStringLiteral("update \"T\" set \"Name\" = 'mine' where \"ID\" = 1"));
        m_s.setLockTimeout(200);
        auto restore = qScopeGuard([this] { m_s.setLockTimeout(PgSession::DefaultLockTimeoutMs); });
        const PgError e = failureOf(
            [&] { m_s.exec(QStringLiteral("update \"T\" set \"Name\" = 'yours' where \"ID\" = 1")); });
        QCOMPARE(e.kind(), PgError::Kind::LockTimeout);
        QVERIFY(e.message().startsWith(pgText(PgText::LockTimeout)));
        other.rollback();
        QCOMPARE(m_s.execCommand(QStringLiteral("update \"T\" set \"Name\" = 'yours' where \"ID\" = 1")), 1);
    }

    void aLostConnectionIsToldAsSuch()
    {
        NEED_SERVER();
        PgSession s;
        s.open(m_server.conninfo());
        const PgError e =
            failureOf([&] { s.exec(QStringLiteral("select pg_terminate_backend(pg_backend_pid())")); });
        QCOMPARE(e.kind(), PgError::Kind::ConnectionLost);
        QVERIFY(e.message().startsWith(pgText(PgText::ConnectionLost)));
    }

    void passwordsComeFromThePasswordFileOrTheUserNeverFromTheText()
    {
        NEED_SERVER();
        // A role of its own that must give a password, on this test's
        // database only: the rest of the server keeps its trust.
        const QString role = QStringLiteral("pw_%1").arg(QCoreApplication::applicationPid());
        const QString hba = m_s.scalar(QStringLiteral("show hba_file")).toString();
        QFile f(hba);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        f.close();
        const QByteArray rule =
            QStringLiteral("local %1 %2 scram-sha-256\n").arg(m_server.database(), role).toUtf8();
        auto writeHba = [&](const QByteArray& content) {
            QFile w(hba);
            QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            w.write(content);
            w.close();
            m_s.scalar(QStringLiteral("select pg_reload_conf()"));
        };
        m_s.execScript({QStringLiteral("create role %1 login password 'right one'").arg(role)});
        writeHba(rule + original);
        QTemporaryDir dir;
        const QByteArray oldPassFile = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", dir.filePath("none").toUtf8());
        auto restore = qScopeGuard([&] {
            writeHba(original);
            m_s.execScript({QStringLiteral("drop role if exists %1").arg(role)});
            if (oldPassFile.isEmpty())
                qunsetenv("PGPASSFILE");
            else
                qputenv("PGPASSFILE", oldPassFile);
        });
        const QString conninfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                     .arg(m_server.host(), m_server.port(), role, m_server.database());
        PgSession s;
        PgError e = failureOf([&] { s.open(conninfo); });
        QCOMPARE(e.kind(), PgError::Kind::PasswordNeeded);
        QVERIFY2(e.message().startsWith(pgText(PgText::PasswordNeeded, role)), qPrintable(e.message()));

        e = failureOf([&] { s.open(conninfo, QStringLiteral("wrong one")); });
        QCOMPARE(e.kind(), PgError::Kind::AuthFailed);
        QVERIFY2(e.message().startsWith(pgText(PgText::AuthFailed, role)), qPrintable(e.message()));

        s.open(conninfo, QStringLiteral("right one"));
        QCOMPARE(s.user(), role);
        s.close();

        QFile pass(dir.filePath("pgpass"));
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write(QStringLiteral("*:*:*:%1:right one\n").arg(role).toUtf8());
        pass.close();
        pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", pass.fileName().toUtf8());
        s.open(conninfo);
        QVERIFY(s.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestPgSession)
#include "tst_pgsession.moc"
