#pragma once
// Backups of the open database: the File menu command and "--backup FILE".

#include <QString>
#include <QStringList>

class QAction;
class QObject;

namespace kit {
class Connection;
}

// The File menu's "Backup…" command (objectName "Backup"), on connection.
QAction* CreateBackupAction(QObject* parent, kit::Connection* connection);

// Asks for the file, writes and checks the copy (a progress bar on large
// files) and says in one message how it went. A server's database is not
// copied: the message says the server's own tools do it.
void BackupExecute(kit::Connection* connection);

// The command line "--backup FILE [--data-dir DIR] [--database ADDRESS]"
// (arguments without the program name): copies the program's database to
// FILE with no display. 0 when the copy is made and checked; 1 with the
// reason on stderr, among them a database on a server (ini file or
// --database), which the server's own tools copy.
int RunBackupCommandLine(const QStringList& args);
