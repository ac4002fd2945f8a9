/*
 * Finds or starts a PostgreSQL server for the benchmarks and makes databases on it. The
 * constructor reads the connection settings from an environment file and either builds the
 * connection words or sets skip, which callers must check before using the other methods.
 * newDatabase() then returns words for opening a session, and createSchema() fills such a session
 * with tables.
 */
#include "BenchServer.h"

#include <kit/data/SqlDialect.h>
#include <kit/data/pg/PgSchema.h>
#include <kit/data/pg/PgSession.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>

#include <cstdlib>

namespace bench {

namespace {

// Climbs from the current directory to the file system root, then does the same from the program's
// directory, and returns the first match or an empty string.
QString findScript()
{
    for (const QString& start : {QDir::currentPath(), QCoreApplication::applicationDirPath()})
        for (QDir d(start);;) {
            if (QFile::exists(d.filePath(QStringLiteral("scripts/pg-test-server.sh"))))
                return d.filePath(QStringLiteral("scripts/pg-test-server.sh"));
            if (!d.cdUp())
                break;
        }
    return {};
}

} // namespace

PgServer::PgServer()
{
    QString env = qEnvironmentVariable("TERVANE_PG_ENV");
    const QString script = findScript();
    if (env.isEmpty() && script.isEmpty()) {
        skip = QStringLiteral("scripts/pg-test-server.sh not found");
        return;
    }
    if (env.isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("bash"), {script, QStringLiteral("start")});
        p.waitForFinished(120000);
        if (p.exitCode() != 0) {
            skip = QString::fromUtf8(p.readAllStandardError()).trimmed();
            return;
        }
        // Set only for a server started here, so one named by TERVANE_PG_ENV is left running. Both
        // members are filled before the file is read, so the destructor stops the server even if
        // that read fails.
        m_stopScript = script.toStdString();
        env = m_ownEnv = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').last();
    }
    QFile f(env);
    if (!f.open(QIODevice::ReadOnly)) {
        skip = QStringLiteral("cannot read ") + env;
        return;
    }
    QHash<QString, QString> vars;
    // Splits at the first '=', so a value may contain more of them; lines without one, or with
    // nothing before it, are passed over.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (const int eq = line.indexOf('='); eq > 0)
            vars.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    // The trailing space lets a dbname= word be appended directly.
    m_base = QStringLiteral("host=%1 port=%2 user=%3 ")
                 .arg(vars.value("PGHOST"), vars.value("PGPORT"), vars.value("PGUSER"));
    m_admin = m_base + QStringLiteral("dbname=") + vars.value("PGDATABASE");
}

PgServer::~PgServer()
{
    // Past main: no Qt event machinery to run a process with.
    if (!m_ownEnv.isEmpty())
        std::system(
            ("bash '" + m_stopScript + "' stop '" + m_ownEnv.toStdString() + "' >/dev/null 2>&1").c_str());
}

// Works through the admin database because PostgreSQL cannot drop the one a session is connected
// to. The name is unquoted in the SQL, where PostgreSQL folds it to lower case, but is returned
// unchanged, so it should be a plain lower-case identifier.
QString PgServer::newDatabase(const QString& name) const
{
    kit::pg::PgSession admin;
    admin.open(m_admin);
    admin.execScript({QStringLiteral("drop database if exists %1").arg(name),
                      QStringLiteral("create database %1").arg(name)});
    return m_base + QStringLiteral("dbname=") + name;
}

void PgServer::createSchema(kit::pg::PgSession& s)
{
    kit::SqlDialect dialect;
    // The path is a Qt resource, so the schema must be built into the benchmark program.
    QFile schema(QStringLiteral(":/database/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    kit::pg::schema::create(s, dialect, {QString::fromUtf8(schema.readAll())}, QLocale(QLocale::Russian));
}

} // namespace bench
