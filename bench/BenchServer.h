#pragma once
// The throwaway PostgreSQL server the server benchmarks run on.
#include <QString>

#include <string>

namespace kit::pg {
class PgSession;
}

namespace bench {

// The server TERVANE_PG_ENV names, else one scripts/pg-test-server.sh
// starts for this run and stops at its end. Without one, skip says why.
class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    QString skip;
    // A fresh, empty database of that name (an older one is dropped); its
    // libpq words. Throws kit::DbError.
    QString newDatabase(const QString& name) const;
    // The program's tables, views and seed rows, on an open session.
    static void createSchema(kit::pg::PgSession& s);

private:
    QString m_base;   // libpq's words for the server, without the database
    QString m_admin;  // the server's own database
    QString m_ownEnv; // the server this run started
    std::string m_stopScript;
};

} // namespace bench
