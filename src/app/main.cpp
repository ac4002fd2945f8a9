#include <QCoreApplication>
#include <QTextStream>

#include "app/BackupCommand.h"
#include "app/CopyDatabaseCommand.h"
#include "app/ImportCommand.h"
#include "app/MainForm.h"
#include "database/DatabaseCreator.h"
#include "kit/log/Log.h"
#include "kit/ui/Application.h"
#include "shared/Globals.h"

int main(int argc, char** argv)
{
    // Making a database needs no windows.
    if (argc > 1 && QByteArray(argv[1]) == "--create-database") {
        QCoreApplication app(argc, argv);
        return RunCreateDatabase(app.arguments().mid(1));
    }
    // Nor does moving a firm's data to a server or back.
    if (argc > 1 && QByteArray(argv[1]) == "--copy-database") {
        QCoreApplication app(argc, argv);
        return RunCopyDatabaseCommandLine(app.arguments().mid(1));
    }
    // Nor does an import from the command line.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--import") {
            QCoreApplication app(argc, argv);
            return RunImportCommandLine(app.arguments().mid(1));
        }
    }
    // Nor does a backup, which a scheduled job runs.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--backup") {
            QCoreApplication app(argc, argv);
            QStringList args = app.arguments().mid(1);
            args.move(i - 1, 0);
            return RunBackupCommandLine(args);
        }
    }

    kit::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ardmoss Tervane"));
    // Database, ini file, Lang.ini and help all live in one folder.
    const QString dataDir = DataDirArgument(app.arguments());
    if (!dataDir.isEmpty())
        SetProgramLocation(dataDir);
    kit::setLogFile(LogFilePath());

    // The main window is made first: the others translate their texts and
    // read the program version when they are made.
    auto* mainForm = new TMainForm;
    if (mainForm->startFailed()) {
        delete mainForm;
        return 1;
    }
    CreateStartWindows(mainForm);

    mainForm->show();
    int rc = 1;
    if (!mainForm->closeRequested())
        rc = app.exec();
    delete mainForm;
    return rc;
}
