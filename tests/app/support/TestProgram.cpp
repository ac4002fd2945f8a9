/*
 * Sets up the program's global state for one test and takes it down again. The constructor settles
 * the folder, then the database, opens the connection, registers it and the shared query as
 * globals, and only then resets the program state and runs the optional upgrade. m_valid is set
 * last, so an early return on a failed database leaves isValid() false.
 */
#include "support/TestProgram.h"

#include "access/ui/Login.h"
#include "database/UpgradeDatabase.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTest>

TestProgram::TestProgram()
    : TestProgram(Options {})
{ }

TestProgram::TestProgram(const Options& options)
    : m_locate(options.locate)
    , m_rows(m_conn)
{
    if (options.dir.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        m_dirPath = m_tempDir->path();
    } else {
        m_dirPath = options.dir;
    }
    if (m_locate)
        SetProgramLocation(m_dirPath, QStringLiteral("tervane"));
    m_dbPath = options.database.isEmpty() ? QDir(m_dirPath).filePath(options.fileName) : options.database;
    // Only a file missing from the folder is made; a database named in the options is taken as it
    // is, without a check that it exists.
    if (options.database.isEmpty() && !QFile::exists(m_dbPath)) {
        m_dbPath = makeTestDatabase(m_dirPath, options.demo, options.fileName);
        if (m_dbPath.isEmpty())
            return;
    }
    m_conn.setDatabaseName(m_dbPath);
    m_conn.open();
    kit::Connection::setDefaultConnection(&m_conn);
    SetMainConnection(&m_conn);
    m_query.setConnection(&m_conn);
    SetSharedQuery(&m_query);
    ResetProgramState();
    if (options.upgrade)
        UpgradeDatabase();
    m_valid = true;
}

TestProgram::~TestProgram()
{
    // A hook or a role left by one test must not reach the next one.
    SetLoginDialogExec(nullptr);
    // Each global is cleared only while it still points at this fixture's member, so nothing
    // registered by someone else is dropped and no pointer to a destroyed member stays behind.
    if (SharedQuery() == &m_query)
        SetSharedQuery(nullptr);
    if (MainConnection() == &m_conn)
        SetMainConnection(nullptr);
    if (kit::Connection::defaultConnection() == &m_conn)
        kit::Connection::setDefaultConnection(nullptr);
    ResetProgramState();
    if (m_locate)
        SetProgramLocation(QString());
}

void TestProgram::useRole(const QMap<int, QString>& rights)
{
    // The role has the fixed key 5 and one Oper row per entry of the map. CurrentRoleId is then
    // set directly, so no login runs.
    m_conn.exec(QStringLiteral("insert into Roles (ID_Role, Name_Role) values (5, 'clerk');"));
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        m_conn.exec(QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) values (:c, :t, 5);"),
                    {{QStringLiteral("c"), it.value()}, {QStringLiteral("t"), it.key()}});
    CurrentRoleId = 5;
}

bool openTestLanguage()
{
    QString error;
    if (OpenLanguageFile(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), &error))
        return true;
    QTest::qFail(qPrintable(QStringLiteral("Lang.ini: %1").arg(error)), __FILE__, __LINE__);
    return false;
}

QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}
