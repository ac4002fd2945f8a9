#pragma once
// One start of the program for a test, without the main window: a database
// made from the real schema, its connection and the shared query registered
// as the main window registers them, and the program state reset. Undone
// (and the state reset again) when the fixture goes.
//
//     TestProgram program;                    // a fresh, empty database
//     QVERIFY(program.isValid());
//     const int flat = program.rows().object(QStringLiteral("house/flat 1"));
//     program.rows().work(flat, QStringLiteral("Plaster"), {{"Summa", 100}});

#include "support/TestEngine.h"
#include "support/TestRows.h"

#include "access/ZundADOQuery.h"
#include "kit/data/Connection.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// The source tree's Lang.ini as the program's texts. Fails the calling test
// (QTest::qFail, then false) when it cannot be read.
bool openTestLanguage();

// The environment for running the program as a command with no display at
// all: a command that reached for a window system would end at once.
QProcessEnvironment environmentWithoutDisplay();

class TestProgram {
public:
    struct Options {
        bool demo = false; // a new database gets the demo firm's data
        // The folder of the program's files (database, ini file); empty: a
        // temporary one that goes with the fixture. A database already in
        // the folder is opened as it is: the next start on the same files.
        QString dir = QString();
        QString fileName = QStringLiteral("tervane.db");
        // The program's files are looked for in dir ("tervane.ini" there);
        // put back to the program's own folder when the fixture goes.
        bool locate = true;
        // A database made before (a server's address on the server's run):
        // opened as it is instead of the file in dir.
        QString database = QString();
        // The upgrade the main window runs on opening a database (it makes
        // the summary views), left as it leaves the program's state.
        bool upgrade = false;

        // The options with only the program's folder left alone.
        static Options unlocated()
        {
            Options o;
            o.locate = false;
            return o;
        }
    };

    TestProgram();
    explicit TestProgram(const Options& options);
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    // The database was made (or found) and opened; a failure to make it has
    // already failed the test (QTest::qFail).
    bool isValid() const { return m_valid; }
    QString dir() const { return m_dirPath; }
    QString databasePath() const { return m_dbPath; }

    kit::Connection& conn() { return m_conn; }
    TZundADOQuery& query() { return m_query; } // the shared query
    TestRows& rows() { return m_rows; }

    int exec(const QString& sql, const QVariantMap& params = {}) { return m_conn.exec(sql, params); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return m_conn.scalar(sql, params); }
    int count(const QString& sql, const QVariantMap& params = {}) { return scalar(sql, params).toInt(); }

    // Logged in as role 5 with the given rights per target (target code ->
    // rights); targets not named get none.
    void useRole(const QMap<int, QString>& rights);

private:
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_dirPath;
    QString m_dbPath;
    bool m_locate = true;
    bool m_valid = false;
    kit::Connection m_conn;
    TZundADOQuery m_query;
    TestRows m_rows;
};
