#pragma once
// The rights of the program's roles as the server's own grants.
//
// On a PostgreSQL server every program role is a server group role and
// every program user a server login in it, so whoever reaches the database
// another way (psql, any SQL tool) holds no more than his role's letters
// give. The names are kept apart per database, so several firms' databases
// on one server never share a role:
//
//     group role of Roles.ID_Role 7 in database "firm"   firm@7
//     login of Users.Login "Ivan" in database "firm"     firm.ivan
//
// The administrator is the server role that owns the database; it (a role
// with createrole) makes, changes and drops these roles. Users, Roles and
// Oper are readable by every program role and writable by the owner alone.
// On the file engine none of this applies: whoever opens the file may change
// it.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kit {
class Connection;
namespace pg {
class PgSession;
}
} // namespace kit

// What one rights target reads and writes on the server. Reads get
// "select" with "R"; writes get "update" with "E", "insert" with "A" and
// "delete" with "D" (and "select", which a write's own where clause needs);
// alsoDeletes get "delete" with "D" only (records that go with a deleted
// object).
struct RightsTargetTables {
    int target = 0;
    QStringList reads;
    QStringList writes;
    QStringList alsoDeletes;
};

// Every rights target of the program with its tables and views (named as
// the schema writes them).
const QList<RightsTargetTables>& RightsTargetTableMap();

// What every program role reads whatever its letters: the rights tables
// (the program shows its rights), the program's records and the currencies.
const QStringList& EveryRoleReads();

// The rights tables only the administrator writes.
const QStringList& RightsTables();

// The privileges (upper case, sorted) per table or view that a role holding
// these rights strings gets; a string without "R" gives nothing, as in the
// program. Besides these, a table a role may delete from but not update
// gets "update" of its key column alone: the program locks a row before it
// deletes it, which the server lets only an updating role do.
QMap<QString, QStringList> ServerGrants(const QHash<int, QString>& rightsByTarget);

// The server names of a role and a user in a database. Empty when the name
// would be longer than the server keeps (63 bytes), or the login holds "."
// or "@" (it would read as another database's name).
QString ServerGroupRoleName(const QString& database, qint64 roleId);
QString ServerLoginName(const QString& database, const QString& login);

// A name written as the server's quoted identifier.
QString QuotedIdentifier(const QString& name);

struct ServerRightsResult {
    QStringList usersNotMade; // Users.Login values no login could be made for
};

// Makes the server's roles, logins, memberships and grants match Roles,
// Oper and Users, drops the program's roles and logins that no row names any
// more, and takes away any grant of a program role the letters do not give.
// Runs on the administrator's connection inside its transaction (or one of
// its own), so a failure leaves the rows and the grants as they were
// before that transaction. Does nothing on a file. Throws kit::DbError.
ServerRightsResult SyncServerRights(kit::Connection& connection);
// The same on a server session, inside its transaction (a savepoint of it).
ServerRightsResult SyncServerRights(kit::pg::PgSession& session);

// On a server the rows keep no passwords (the server checks them): empties
// Users.Password. Part of moving a firm's file to a server.
void ForgetStoredPasswords(kit::pg::PgSession& session);

// The database upgrade (UpgradeDatabase) on the main connection; on a
// server the views it makes anew lose the grants the roles had on them,
// which are given again.
void UpgradeDatabaseKeepingServerRights();

// The program user the server knows the connection's login as: the
// Users.Login part of a "database.login" session user, or empty when the
// session user is none of the program's logins (the owner, another role).
QString ServerSessionLogin(kit::Connection& connection);

// Whether the connection's session user is the server role that owns the
// database: the program's administrator there. False on a file.
bool ServerSessionIsOwner(kit::Connection& connection);
