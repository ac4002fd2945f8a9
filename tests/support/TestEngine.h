#pragma once
// The engine a run of the tests works on. scripts/test.sh runs the suite
// twice: on SQLite files, then with TERVANE_TEST_ENGINE=postgresql on the
// throwaway server, where every database a test asks for is a fresh, empty
// database of its own there. Tests about one engine's files are run once
// (tests/CMakeLists.txt lists them).
#include "kit_data/PgTestServer.h"

#include <QTest>

#include <memory>

inline bool testOnServer()
{
    return qEnvironmentVariable("TERVANE_TEST_ENGINE")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// The server of this test program, started (or found) on first use; its
// databases go with it when the program ends.
inline PgTestServer* testServer(QString* error)
{
    static std::unique_ptr<PgTestServer> server;
    static QString failure;
    if (!server && failure.isEmpty()) {
        auto s = std::make_unique<PgTestServer>();
        QString skip;
        QString name = QCoreApplication::applicationName().toLower();
        if (name.isEmpty())
            name = QStringLiteral("test");
        if (s->start(name, &skip, &failure))
            server = std::move(s);
        else if (failure.isEmpty())
            failure = QStringLiteral("PostgreSQL is not installed: ") + skip;
    }
    if (!server && error)
        *error = failure;
    return server.get();
}

// The name a test gives its connection for the database at `path`: the
// path itself on the SQLite run; on the server's run a fresh empty database
// (the path only names it), or empty after failing the test.
inline QString testDatabaseName(const QString& path)
{
    if (!testOnServer())
        return path;
    QString error;
    PgTestServer* server = testServer(&error);
    if (!server) {
        QTest::qFail(qPrintable(QStringLiteral("test server: ") + error), __FILE__, __LINE__);
        return QString();
    }
    static int serial = 0;
    try {
        return server->conninfo(server->makeDatabase(QString::number(++serial)));
    } catch (const kit::DbError& e) {
        QTest::qFail(qPrintable(QStringLiteral("test server: ") + e.message()), __FILE__, __LINE__);
        return QString();
    }
}

// A test function about the file engine's own ways (its locks, its
// pragmas, a schema broken in its words) says so on the server's run.
#define SKIP_ON_SERVER(why)                                                                                  \
    do {                                                                                                     \
        if (testOnServer())                                                                                  \
            QSKIP("about the file engine only: " why);                                                       \
    } while (0)
