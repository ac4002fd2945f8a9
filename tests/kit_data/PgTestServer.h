#pragma once
// The throwaway PostgreSQL server of scripts/pg-test-server.sh, for the tests
// of the server engine. scripts/test.sh starts one for the whole run and
// names its env file in TERVANE_PG_ENV; a test run by hand starts its own.
// Each test program works in a database of its own, so programs running at
// the same time never see each other's tables.
#include <kit/data/pg/PgSession.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

class PgTestServer {
public:
    // Exit code of the script when PostgreSQL is not installed.
    static constexpr int kNotInstalled = 3;

    ~PgTestServer() { stop(); }

    // Finds or starts the server and makes a fresh database `name`. false
    // with *skip set: PostgreSQL is not installed; false with *error: any
    // other failure (a test fails on it).
    bool start(const QString& name, QString* skip, QString* error)
    {
        QString env = qEnvironmentVariable("TERVANE_PG_ENV");
        if (env.isEmpty() || !QFile::exists(env)) {
            QProcess p;
            p.start(
                QStringLiteral("bash"),
                {QStringLiteral(TERVANE_SOURCE_DIR "/scripts/pg-test-server.sh"), QStringLiteral("start")});
            p.waitForFinished(120000);
            if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == kNotInstalled) {
                *skip = QString::fromUtf8(p.readAllStandardError()).trimmed();
                return false;
            }
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                *error =
                    QStringLiteral("pg-test-server.sh start: ") + QString::fromUtf8(p.readAllStandardError());
                return false;
            }
            env = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').last();
            m_ownEnv = env;
        }
        QFile f(env);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + env;
            return false;
        }
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                m_vars.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        m_database = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        try {
            kit::pg::PgSession admin;
            admin.open(conninfo(m_vars.value(QStringLiteral("PGDATABASE"))));
            admin.execScript({QStringLiteral("drop database if exists \"%1\"").arg(m_database),
                              QStringLiteral("create database \"%1\"").arg(m_database)});
        } catch (const kit::DbError& e) {
            *error = e.message();
            return false;
        }
        return true;
    }

    // libpq's words for the server and a database (the test's own by default).
    QString conninfo(const QString& database = QString()) const
    {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(m_vars.value(QStringLiteral("PGHOST")), m_vars.value(QStringLiteral("PGPORT")),
                 m_vars.value(QStringLiteral("PGUSER")), database.isEmpty() ? m_database : database);
    }
    QString host() const { return m_vars.value(QStringLiteral("PGHOST")); }
    QString port() const { return m_vars.value(QStringLiteral("PGPORT")); }
    QString user() const { return m_vars.value(QStringLiteral("PGUSER")); }
    QString database() const { return m_database; }

    // A fresh database beside the test's own (dropped with the server's
    // own or at stop()).
    QString makeDatabase(const QString& suffix)
    {
        const QString db = m_database + u'_' + suffix;
        kit::pg::PgSession admin;
        admin.open(conninfo(m_vars.value(QStringLiteral("PGDATABASE"))));
        admin.execScript({QStringLiteral("drop database if exists \"%1\"").arg(db),
                          QStringLiteral("create database \"%1\"").arg(db)});
        m_extra << db;
        return db;
    }

    void stop()
    {
        if (!m_database.isEmpty() && m_ownEnv.isEmpty()) {
            try {
                kit::pg::PgSession admin;
                admin.open(conninfo(m_vars.value(QStringLiteral("PGDATABASE"))));
                QStringList drops;
                for (const QString& db : m_extra << m_database)
                    drops << QStringLiteral("drop database if exists \"%1\" with (force)").arg(db);
                admin.execScript(drops);
            } catch (const kit::DbError&) {
                // The server's own run ends with it.
            }
        }
        m_database.clear();
        if (!m_ownEnv.isEmpty()) {
            QProcess::execute(QStringLiteral("bash"),
                              {QStringLiteral(TERVANE_SOURCE_DIR "/scripts/pg-test-server.sh"),
                               QStringLiteral("stop"), m_ownEnv});
            m_ownEnv.clear();
        }
    }

private:
    QHash<QString, QString> m_vars;
    QString m_database;
    QStringList m_extra;
    QString m_ownEnv;
};
