/*
 * Makes a backup of a database file in two ways. BackupExecute() serves the menu: it asks for the
 * target, copies from the open connection and shows progress and the outcome in boxes.
 * RunBackupCommandLine() parses its arguments, finds the database through ProgramDatabaseChoice()
 * and copies file to file, reporting on the standard streams. Both refuse a database on a server.
 */
#include "app/BackupCommand.h"

#include "app/DatabaseChoice.h"
#include "kit/data/Backup.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/ui/Abort.h"
#include "kit/ui/DialogService.h"
#include "kit/ui/Progress.h"
#include "kit/ui/WaitCursor.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace {

// Made absolute, so that a relative name given on the command line is reported with the folder it
// really refers to.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

QAction* CreateBackupAction(QObject* parent, kit::Connection* connection)
{
    auto* a = new QAction(TranslateKey(QStringLiteral("TNS_BACKUP")), parent);
    a->setObjectName(QStringLiteral("Backup"));
    const QString hint = TranslateKey(QStringLiteral("TNS_BACKUP_HINT"));
    // The hint may hold two texts parted by a bar: "Copy|Copy the data" gives the tool tip "Copy"
    // and the status text "Copy the data". Without a bar both get the whole hint.
    const int bar = hint.indexOf(QLatin1Char('|'));
    a->setToolTip(bar < 0 ? hint : hint.left(bar));
    a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    // The parent is the context object, so the link ends when it is destroyed. The lambda holds a
    // bare pointer, so the connection must live as long as the action can be triggered.
    QObject::connect(a, &QAction::triggered, parent, [connection] { BackupExecute(connection); });
    return a;
}

void BackupExecute(kit::Connection* connection)
{
    if (!connection)
        return;
    // The server's data is copied by the server's own tools.
    if (connection->isServer()) {
        ShowInfo(TranslateKey(QStringLiteral("TNS_BACKUP_SERVER")));
        return;
    }
    // The suggestion lies beside the database and carries today's date: firm.db becomes
    // firm-YYYY-MM-DD.db. Only the last suffix is dropped, so firm.old.db keeps "firm.old".
    const QFileInfo db(connection->databaseName());
    const QString suggested =
        db.dir().filePath(db.completeBaseName() + QStringLiteral("-") +
                          QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".db"));
    const QString target = kit::DialogService::instance()->getSaveFileName(
        TranslateKey(QStringLiteral("TNS_BACKUP_CAPTION")), suggested,
        {TranslateKey(QStringLiteral("TNS_BACKUP_FILTER"))}, nullptr, QStringLiteral("db"));
    // An empty name means that the user cancelled the file box.
    if (target.isEmpty())
        return;
    // Stays false unless copy() reports success; a copy that returns false ends without any
    // message.
    bool done = false;
    try {
        kit::WaitCursor wait;
        // Filled on the first callback, because the total is known only then. A copy that never
        // calls back shows no progress box.
        std::optional<kit::Progress> progress;
        done = kit::Backup::copy(*connection, target, [&](int pages, int total) {
            if (!progress)
                progress.emplace(TranslateKey(QStringLiteral("TNS_BACKUP_PROGRESS")),
                                 TranslateKey(QStringLiteral("TNS_BUTTON_CANCEL")), total);
            return progress->step(pages);
        });
    } catch (const kit::Abort&) {
        // This handler stands before the general one, so an abort goes on to the caller without
        // the failure message.
        throw; // the busy question was answered
    } catch (const std::exception& e) {
        ShowError(TranslateFormat(QStringLiteral("TNS_BACKUP_FAILED"), {shown(target)}) +
                  QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
        return;
    }
    if (done)
        ShowInfo(TranslateFormat(QStringLiteral("TNS_BACKUP_DONE"), {shown(target)}));
}

int RunBackupCommandLine(const QStringList& args)
{
    QTextStream err(stderr);
    QString target, dataDir;
    QStringList database; // "--database ADDRESS", for the choice of the database
    // The command word must come first; the loop below then starts at the second argument.
    bool usage = args.isEmpty() || args.first() != QLatin1String("--backup");
    for (qsizetype i = 1; i < args.size() && !usage; ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size()) {
            // The option and its value are passed on unchanged, because ChooseDatabase() does the
            // parsing. A "--database" at the very end matches none of the branches and counts as
            // wrong usage.
            database << args[i] << args[i + 1];
            ++i;
        } else if (args[i].startsWith(QLatin1String("--database=")))
            database << args[i];
        else if (target.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            target = args[i];
        else
            usage = true;
    }
    // Exactly one file name is accepted: none at all is caught here, and a second one has already
    // set usage in the loop.
    if (usage || target.isEmpty()) {
        err << "Usage: tervane --backup FILE [--data-dir DIR] [--database ADDRESS]\n";
        return 1;
    }
    if (!dataDir.isEmpty())
        SetProgramLocation(dataDir);
    // Comes after SetProgramLocation(), because the choice reads the program's ini file and
    // database path.
    const DatabaseChoice choice = ProgramDatabaseChoice(database);
    if (!choice.ok() || choice.server) {
        // Said in the user's language; without the language file, its keys.
        OpenLanguageFile(LanguageFilePath());
        // A valid choice gets here only when it is a server; a failed one is explained by its own
        // message.
        err << (choice.ok() ? TranslateKey(QStringLiteral("TNS_BACKUP_SERVER"))
                            : DatabaseChoiceMessage(choice))
            << "\n";
        CloseLanguageFile();
        return 1;
    }
    const QString source = choice.name;
    // Tested first, so a missing source is reported as such and copyFile() is not started.
    if (!QFileInfo::exists(source)) {
        err << "Cannot back up " << shown(source) << ": the database file does not exist\n";
        return 1;
    }
    try {
        kit::Backup::copyFile(source, target);
    } catch (const std::exception& e) {
        err << "Cannot back up " << shown(source) << " to " << shown(target) << ": "
            << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    // Reached only when copyFile() has returned without an exception.
    QTextStream(stdout) << "Backup of " << shown(source) << " written to " << shown(target)
                        << " and checked\n";
    return 0;
}
