#pragma once
// Program-wide state of a run and the places of the program's files.
//
// The main window owns the connection and the shared query; it registers
// them here so that the shared routines (and tests, which have no main
// window) reach them without including the window.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kit {
class Connection;
class Query;
} // namespace kit

// --- state reset when the main window is created ---------------------------
extern QString ProgramVersion;        // GetVersionString()
extern QString DatabaseVersion;       // Info row 2 as read at start-up
extern int DefaultCurrencyId;         // currency of new money rows
extern bool DatabaseUpgraded;         // set by UpgradeDatabase, never cleared
extern QString SavedDecimalSeparator; // what the system uses; never changed
extern QString AdminName;
extern QString AdminPassword;
extern QString CurrentUserName;
extern int CurrentRoleId; // 0 nobody logged in, 1000 administrator
extern bool LoginShown;

// The open table windows as last created by the open commands.
extern QPointer<QWidget> JobForm;
extern QPointer<QWidget> MaterialForm;
extern QPointer<QWidget> AccessForm;

// Role ids with every right.
constexpr int NobodyRoleId = 0;
constexpr int AdministratorRoleId = 1000;

// Back to the values of a fresh start (the main window's creation does this).
void ResetProgramState();

// --- the shared connection and query ----------------------------------------
kit::Connection* MainConnection();
void SetMainConnection(kit::Connection* connection);
// The shared query of the single-statement routines; null until registered.
kit::Query* SharedQuery();
void SetSharedQuery(kit::Query* query);

// --- files -------------------------------------------------------------------
// All files are found in one folder: the program's own, or the one given with
// "--data-dir DIR". The database and the ini file carry the program's base
// name ("tervane" -> tervane.db, tervane.ini).
QString ProgramDir();
QString ProgramBaseName();
// dir empty: the program's folder again; baseName empty: the program file's.
void SetProgramLocation(const QString& dir, const QString& baseName = QString());
// The folder named by "--data-dir DIR" or "--data-dir=DIR", else empty.
QString DataDirArgument(const QStringList& arguments);

QString ProgramIniPath();   // <dir>/<base>.ini
QString DatabasePath();     // <dir>/<base>.db
QString LogFilePath();      // <dir>/<base>.log
QString LanguageFilePath(); // <dir>/Lang.ini
QString HelpFilePath();     // <dir>/help/index.html
