/*
 * Holds the values of one run and works out where the run's files lie. The path functions store
 * nothing: each builds its path anew from the current location, so a path taken before
 * SetProgramLocation can differ from one taken after it. Without a set location the answer comes
 * from QCoreApplication, which must exist by then.
 */
#include "shared/Globals.h"

#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramVersion;
QString DatabaseVersion;
int DefaultCurrencyId = 0;
bool DatabaseUpgraded = false;
QString SavedDecimalSeparator;
QString AdminName;
QString AdminPassword;
QString CurrentUserName;
int CurrentRoleId = NobodyRoleId;
bool LoginShown = false;

QPointer<QWidget> JobForm;
QPointer<QWidget> MaterialForm;
QPointer<QWidget> AccessForm;

namespace {
QPointer<kit::Connection> g_connection;
// Unlike the guarded connection pointer above, this one does not turn null when its object dies,
// so the owner has to set it to null first.
kit::Query* g_sharedQuery = nullptr;
QString g_dir;
QString g_baseName;
} // namespace

// The window pointers, the registered connection and query, and the program location are left as
// they are.
void ResetProgramState()
{
    ProgramVersion.clear();
    DatabaseVersion.clear();
    DefaultCurrencyId = 0;
    DatabaseUpgraded = false;
    SavedDecimalSeparator.clear();
    AdminName.clear();
    AdminPassword.clear();
    CurrentUserName.clear();
    CurrentRoleId = NobodyRoleId;
    LoginShown = false;
}

kit::Connection* MainConnection()
{
    return g_connection;
}
void SetMainConnection(kit::Connection* connection)
{
    g_connection = connection;
}
kit::Query* SharedQuery()
{
    return g_sharedQuery;
}
void SetSharedQuery(kit::Query* query)
{
    g_sharedQuery = query;
}

QString ProgramDir()
{
    if (!g_dir.isEmpty())
        return g_dir;
    return QCoreApplication::applicationDirPath();
}

QString ProgramBaseName()
{
    if (!g_baseName.isEmpty())
        return g_baseName;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SetProgramLocation(const QString& dir, const QString& baseName)
{
    // An absolute path keeps later changes of the working directory from moving the files.
    g_dir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
    g_baseName = baseName;
}

QString DataDirArgument(const QStringList& arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // As the last argument, "--data-dir" has no folder after it and is passed over.
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (a.startsWith(QLatin1String("--data-dir=")))
            return a.mid(int(qstrlen("--data-dir=")));
    }
    return QString();
}

static QString inProgramDir(const QString& name)
{
    return QDir(ProgramDir()).filePath(name);
}

QString ProgramIniPath()
{
    return inProgramDir(ProgramBaseName() + QStringLiteral(".ini"));
}
QString DatabasePath()
{
    return inProgramDir(ProgramBaseName() + QStringLiteral(".db"));
}
QString LogFilePath()
{
    return inProgramDir(ProgramBaseName() + QStringLiteral(".log"));
}
QString LanguageFilePath()
{
    return inProgramDir(QStringLiteral("Lang.ini"));
}
QString HelpFilePath()
{
    return inProgramDir(QStringLiteral("help/index.html"));
}
