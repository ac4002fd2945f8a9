/*
 * Copies a whole database between a file and a PostgreSQL server, in either direction, from the
 * command line. The arguments are checked first, then the language file is opened, then
 * CopyDatabase() does the work and reports each table through a callback. When the target is a
 * server, a last step also sets up its rights. Wrong usage returns 2, a failure 1 and success 0.
 */
#include "app/CopyDatabaseCommand.h"
#include "access/ServerRights.h"

#include "database/DatabaseCopy.h"
#include "kit/data/Connection.h"
#include "kit/data/TextCompare.h"
#include "kit/data/pg/PgSession.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

// A file as an absolute path; an address as it was given.
QString shown(const QString& name)
{
    // An address is not a path; making it absolute would put the current folder in front of it.
    if (kit::Connection::isServerAddress(name))
        return name;
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

} // namespace

int RunCopyDatabaseCommandLine(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const char* usage = "Usage: tervane --copy-database FROM TO [--data-dir DIR]\n"
                        "  One of FROM and TO is a database file, the other a PostgreSQL server's address\n"
                        "  (postgresql://user@host:port/name, or libpq's words: \"host=... dbname=...\").\n"
                        "  A file target must not exist; a server target must be an empty database.\n";
    QStringList names;
    QString dataDir;
    bool bad = args.isEmpty() || args.first() != QLatin1String("--copy-database");
    // Words without leading dashes are collected in order, the first as FROM and the second as TO.
    // Any other option, or a "--data-dir" with nothing after it, is wrong usage.
    for (qsizetype i = 1; i < args.size() && !bad; ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (!args[i].startsWith(QLatin1String("--")))
            names << args[i];
        else
            bad = true;
    }
    if (bad || names.size() != 2) {
        err << usage;
        return 2;
    }
    const QString from = names[0], to = names[1];
    // Equal answers mean two files or two servers, and both pairs are refused.
    if (kit::Connection::isServerAddress(from) == kit::Connection::isServerAddress(to)) {
        err << "One of FROM and TO must be a PostgreSQL server's address and the other a file.\n" << usage;
        return 2;
    }
    if (!dataDir.isEmpty())
        SetProgramLocation(dataDir);
    // The view the upgrade makes is labelled, and the server's collation
    // ordered, in the interface language.
    QString error;
    // Must be done before kit::text::locale() is read below. Unlike in the backup command, a
    // language file that cannot be opened ends the run.
    if (!OpenLanguageFile(LanguageFilePath(), &error)) {
        err << "Cannot copy: " << error << "\n";
        return 1;
    }
    DatabaseCopyOptions options;
    options.locale = kit::text::locale();
    // Qt::endl flushes the stream, so each table's line appears at once during a long copy.
    options.progress = [&out](const QString& table, qint64 rows) {
        out << "  " << table << ": " << rows << (rows == 1 ? " row" : " rows") << Qt::endl;
    };
    // On the server the copied roles become its roles with their grants,
    // and the users its logins; passwords stay with the server.
    ServerRightsResult rights;
    // Stays empty when the target is a file, so the rights step belongs to server targets only.
    DatabaseCopyLastStep lastStep;
    if (kit::Connection::isServerAddress(to))
        lastStep = [&rights](kit::pg::PgSession& target) {
            // The stored passwords are dropped before the rights are set up. The result goes to
            // the outer variable, which is read after the copy for the closing message.
            ForgetStoredPasswords(target);
            rights = SyncServerRights(target);
        };
    out << "Copying " << shown(from) << " to " << shown(to) << Qt::endl;
    QElapsedTimer timer;
    timer.start();
    DatabaseCopyResult result;
    try {
        result = CopyDatabase(from, to, options, lastStep);
    } catch (const std::exception& e) {
        err << "Cannot copy " << shown(from) << " to " << shown(to) << ": " << QString::fromUtf8(e.what())
            << "\n";
        return 1;
    }
    // Milliseconds become seconds with one decimal: 12340 is shown as 12.3.
    out << "Copied " << result.tables.size() << " tables, " << result.rows << " rows in "
        << QString::number(double(timer.elapsed()) / 1000, 'f', 1)
        << " s; the row count of every table and the sum of every money column checked on the copy"
        << Qt::endl;
    if (kit::Connection::isServerAddress(to)) {
        out << "The roles have their grants on the server; each user with a login is a server login"
               " without a password: the server's administrator gives each one a password"
               " (ALTER ROLE ... PASSWORD) or another way in (pg_hba.conf)."
            << Qt::endl;
        // Users left without a login are only listed; the command still returns 0.
        if (!rights.usersNotMade.isEmpty())
            out << "No server login could be made for: " << rights.usersNotMade.join(QStringLiteral(", "))
                << Qt::endl;
    }
    return 0;
}
