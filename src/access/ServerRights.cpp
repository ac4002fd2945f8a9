/*
 * Mirrors the program's roles, rights and users as PostgreSQL roles, so that the server itself
 * enforces them. Each program role becomes a group role that holds the table grants, and each user
 * becomes a login role that is a member of one group. SyncServerRights runs sync in a transaction:
 * it reads the rights, rebuilds the groups, then the logins and their memberships, and drops
 * leftovers last. PostgreSQL roles belong to the whole server, so names start with the database's
 * name and a mark, by which later runs find their own.
 */
#include "access/ServerRights.h"

#include "database/UpgradeDatabase.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/data/pg/PgSession.h"
#include "shared/Globals.h"

#include <QSet>

namespace {

// Longest name the server keeps; a longer one it would cut short silently.
constexpr int MaxServerName = 63;

// Database "firm" gets groups such as "firm@3" and logins such as "firm.anna"; the mark tells the
// two kinds apart.
const QChar GroupMark = u'@';
const QChar LoginMark = u'.';

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Without R the other letters count for nothing: "EAD" becomes empty, while "RE" stays as it is.
// GetRights applies the same rule.
QString effectiveRights(const QString& rights)
{
    return rights.contains(u'R') ? rights : QString();
}

kit::pg::PgSession& session(kit::Connection& c)
{
    kit::pg::PgSession* s = c.serverSession();
    if (!s)
        throw kit::DbError(QStringLiteral("The server's rights need an open server connection."));
    return *s;
}

// The limit is in bytes, not characters: 32 Cyrillic letters take 64 bytes in UTF-8 and are
// refused. Empty means no usable name, and callers must check for it.
QString withinLimit(const QString& name)
{
    return name.toUtf8().size() <= MaxServerName ? name : QString();
}

} // namespace

// Ties each target number to the relations its rights open. A target with empty lists adds no
// grants whatever its rights are. Tables in the last list get DELETE from the letter D and nothing
// from E or A.
const QList<RightsTargetTables>& RightsTargetTableMap()
{
    // Names as the schema writes them. A tab's lists name the
    // views its grids read and the tables its records are written to.
    static const QList<RightsTargetTables> map {
        {0,
         names({"ObjectTree", "Materials", "SupplyState", "Persons", "PersonStatus", "PersonView", "WorkView",
                "Works"}),
         names({"ObjectTree"}), names({"Works", "WorkPerson", "RasMat", "Defects", "Incom"})},
        {1,
         names({"PivotView", "PivotMaterial", "PivotRasMat", "PayReport", "Works", "Supply", "RasMat",
                "Defects", "WorkPerson", "Pays", "Tabel", "Incom"}),
         {},
         {}},
        {2, names({"WorkView", "Works"}), names({"Works"}), {}},
        {3, names({"SupplyView", "Supply", "Materials", "RasMat"}), names({"Supply", "RasMat"}), {}},
        {4, names({"RasMatView", "RasMat", "SupplyView", "Supply"}), names({"RasMat"}), {}},
        {5, names({"PivotRasMat"}), {}, {}},
        {6, names({"PivotMaterial"}), {}, {}},
        {7, names({"DefectView", "Defects"}), names({"Defects"}), {}},
        {8, names({"WorkPersonView", "WorkPerson", "PersonView"}), names({"WorkPerson"}), {}},
        {9, names({"PayView", "Pays", "PersonView"}), names({"Pays"}), {}},
        {10, names({"Tabel", "PersonView"}), names({"Tabel"}), {}},
        {11, names({"IncomView", "Incom"}), names({"Incom"}), {}},
        {12, {}, {}, {}},
        {13, {}, {}, {}},
        {20, {}, {}, {}},
        {21,
         names({"MaterialView", "Materials", "MatName", "Construct", "Makers"}),
         names({"Materials"}),
         {}},
        {22, names({"Construct"}), names({"Construct"}), {}},
        {23, names({"Makers"}), names({"Makers"}), {}},
        {24, names({"MatName"}), names({"MatName"}), {}},
        {25, names({"SupplyState"}), names({"SupplyState"}), {}},
        {26, names({"PersonView", "Persons", "PersonStatus"}), names({"Persons"}), {}},
        {27, names({"PersonStatus"}), names({"PersonStatus"}), {}},
    };
    return map;
}

// Readable by every role, even one with no rights at all, since ServerGrants adds these before it
// looks at any target.
const QStringList& EveryRoleReads()
{
    static const QStringList list = names({"Users", "Roles", "Oper", "Targets", "UserView", "RoleOperView",
                                           "Info", "Currency", "DefaultCurrency"});
    return list;
}

const QStringList& RightsTables()
{
    static const QStringList list = names({"Users", "Roles", "Oper"});
    return list;
}

// Works out the privileges per table without touching the server. A table named by several targets
// gets the union of what they give: target 2 with "RE" gives SELECT on WorkView and Works and
// UPDATE on Works, and another target can only add to that.
QMap<QString, QStringList> ServerGrants(const QHash<int, QString>& rightsByTarget)
{
    QMap<QString, QSet<QString>> grants;
    for (const QString& t : EveryRoleReads())
        grants[t].insert(QStringLiteral("SELECT"));
    for (const RightsTargetTables& target : RightsTargetTableMap()) {
        // A target missing from the hash yields an empty string and is skipped like one without R.
        const QString rights = effectiveRights(rightsByTarget.value(target.target));
        if (rights.isEmpty())
            continue;
        for (const QString& t : target.reads)
            grants[t].insert(QStringLiteral("SELECT"));
        for (const QString& t : target.writes) {
            if (rights.contains(u'E'))
                grants[t].insert(QStringLiteral("UPDATE"));
            if (rights.contains(u'A'))
                grants[t].insert(QStringLiteral("INSERT"));
            if (rights.contains(u'D'))
                grants[t].insert(QStringLiteral("DELETE"));
        }
        if (rights.contains(u'D'))
            for (const QString& t : target.alsoDeletes)
                grants[t].insert(QStringLiteral("DELETE"));
    }
    // A set has no fixed order, so the privileges are sorted to give the same list, and the same
    // grant text, each time.
    QMap<QString, QStringList> out;
    for (auto it = grants.cbegin(); it != grants.cend(); ++it) {
        QStringList p(it.value().cbegin(), it.value().cend());
        p.sort();
        out.insert(it.key(), p);
    }
    return out;
}

// Role 3 of "firm" becomes "firm@3"; the result is empty when the name would be too long.
QString ServerGroupRoleName(const QString& database, qint64 roleId)
{
    return withinLimit(database + GroupMark + QString::number(roleId));
}

// " Anna " in database "firm" becomes "firm.anna". Logins that differ only in case therefore share
// one name, which sync has to settle. Empty means the login can't be a server role.
QString ServerLoginName(const QString& database, const QString& login)
{
    const QString l = login.trimmed().toLower();
    // The marks would make it another database's name.
    if (l.isEmpty() || l.contains(GroupMark) || l.contains(LoginMark))
        return QString();
    return withinLimit(database + LoginMark + l);
}

// Identifiers can't be bound as parameters, so they are quoted into the statement: a"b becomes
// "a""b". The quotes also keep capitals and the marks, which the server would otherwise fold or
// reject.
QString QuotedIdentifier(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

namespace {

// What follows the database's name in one of its own names: a role's
// number, or a login without either mark. So "firm.a.x" (database "firm.a")
// is never taken for a login of database "firm".
bool ownRest(const QString& rest, QChar mark)
{
    if (rest.isEmpty())
        return false;
    // Group names end in digits only, so "firm@12" is ours and "firm@x" is left alone.
    if (mark == GroupMark) {
        for (QChar c : rest)
            if (!c.isDigit())
                return false;
        return true;
    }
    return !rest.contains(GroupMark) && !rest.contains(LoginMark);
}

// The program's roles (mark @) or logins (mark .) of this database the
// server has now.
QSet<QString> existingRoles(kit::pg::PgSession& s, const QString& database, QChar mark)
{
    const QString prefix = database + mark;
    QSet<QString> out;
    // starts_with compares literally; with like, an underscore or percent sign in the database's
    // name would act as a wildcard.
    kit::pg::PgResult r =
        s.exec(QStringLiteral("select rolname from pg_roles where starts_with(rolname, :p)"),
               {{QStringLiteral("p"), prefix}});
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString name = r.value(i, 0).toString();
        if (ownRest(name.mid(prefix.size()), mark))
            out.insert(name);
    }
    return out;
}

// The sequences behind the tables a role may add rows to.
QStringList sequencesOf(kit::pg::PgSession& s, const QString& table)
{
    QStringList out;
    // An insert that takes its number from a serial column needs a right on the sequence as well
    // as on the table. Dependency type a marks a serial column's sequence, i an identity column's.
    kit::pg::PgResult r =
        s.exec(QStringLiteral("select s.relname from pg_class s "
                              "join pg_depend d on d.objid = s.oid and d.deptype in ('a', 'i') "
                              "join pg_class t on t.oid = d.refobjid "
                              "where s.relkind = 'S' and t.relname = :t "
                              "and t.relnamespace = current_schema()::regnamespace"),
               {{QStringLiteral("t"), table}});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

QStringList primaryKey(kit::pg::PgSession& s, const QString& table)
{
    QStringList out;
    // The cast to regclass parses its text as an identifier, so the name must be quoted to keep
    // its capitals. It fails for a relation that doesn't exist; one without a primary key gives an
    // empty list.
    kit::pg::PgResult r = s.exec(QStringLiteral("select a.attname from pg_index i join pg_attribute a "
                                                "on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                                                "where i.indrelid = (:t)::regclass and i.indisprimary"),
                                 {{QStringLiteral("t"), QuotedIdentifier(table)}});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

// Takes a name already quoted. "All tables" includes views, and revoking on a table also takes
// back rights on its columns, so the key grants made in grantRole go too.
void revokeEverything(kit::pg::PgSession& s, const QString& quoted)
{
    const QString schema = QuotedIdentifier(s.scalar(QStringLiteral("select current_schema()")).toString());
    s.execScript({QStringLiteral("revoke all on all tables in schema %1 from %2").arg(schema, quoted),
                  QStringLiteral("revoke all on all sequences in schema %1 from %2").arg(schema, quoted)});
}

// The tables and views of the program's schema now. The summary's views
// come with the first upgrade (which runs this again after it).
QSet<QString> relations(kit::pg::PgSession& s)
{
    QSet<QString> out;
    kit::pg::PgResult r =
        s.exec(QStringLiteral("select relname from pg_class where relkind in ('r', 'v', 'p') "
                              "and relnamespace = current_schema()::regnamespace"));
    for (int i = 0; i < r.rowCount(); ++i)
        out.insert(r.value(i, 0).toString());
    return out;
}

// Rebuilds a group's rights from nothing: revoking first is what removes rights withdrawn since
// the last run. The caller's transaction keeps other sessions from seeing the group without rights
// in between.
void grantRole(kit::pg::PgSession& s, const QString& group, const QHash<int, QString>& rights,
               const QSet<QString>& present)
{
    const QString quoted = QuotedIdentifier(group);
    revokeEverything(s, quoted);
    const QMap<QString, QStringList> grants = ServerGrants(rights);
    QStringList script;
    for (auto it = grants.cbegin(); it != grants.cend(); ++it) {
        // A grant on a missing relation would fail and undo the whole run, so names the schema
        // doesn't have yet are passed over.
        if (!present.contains(it.key()))
            continue;
        // Gives, for example, grant DELETE, SELECT on "Works" to "firm@3".
        script << QStringLiteral("grant %1 on %2 to %3")
                      .arg(it.value().join(QStringLiteral(", ")), QuotedIdentifier(it.key()), quoted);
        // The program locks a row before deleting it (select ... for
        // update), which the server allows only with an update right: the
        // key's, which changes nothing a delete could not.
        if (it.value().contains(QStringLiteral("DELETE")) && !it.value().contains(QStringLiteral("UPDATE")))
            for (const QString& key : primaryKey(s, it.key()))
                script << QStringLiteral("grant update (%1) on %2 to %3")
                              .arg(QuotedIdentifier(key), QuotedIdentifier(it.key()), quoted);
        // Sequences are looked up only where rows may be added, and the grants join the same
        // script.
        if (it.value().contains(QStringLiteral("INSERT")))
            for (const QString& seq : sequencesOf(s, it.key()))
                script
                    << QStringLiteral("grant usage on sequence %1 to %2").arg(QuotedIdentifier(seq), quoted);
    }
    s.execScript(script);
}

// The server refuses to drop a role that still holds privileges, so they are revoked first. Its
// memberships disappear with it.
void dropRole(kit::pg::PgSession& s, const QString& name)
{
    const QString quoted = QuotedIdentifier(name);
    revokeEverything(s, quoted);
    s.execScript({QStringLiteral("drop role ") + quoted});
}

// Expects to run inside a transaction, which both public callers open, so an error halfway leaves
// the roles as they were. Groups come before logins because a membership needs its group to exist.
ServerRightsResult sync(kit::pg::PgSession& s)
{
    ServerRightsResult result;
    const QString database = s.scalar(QStringLiteral("select current_database()")).toString();

    // Rights as the program reads them: one row per role and target.
    QHash<qint64, QHash<int, QString>> rights;
    // Counts the rows per role and target, because the rights hash keeps just the last one read
    // and would hide a duplicate.
    QHash<qint64, QHash<int, int>> rowsPerTarget;
    QList<qint64> roles;
    {
        kit::pg::PgResult r =
            s.exec(QStringLiteral("select \"ID_Role\" from \"Roles\" order by \"ID_Role\""));
        for (int i = 0; i < r.rowCount(); ++i)
            roles << r.value(i, 0).toLongLong();
        kit::pg::PgResult o =
            s.exec(QStringLiteral("select \"IRole\", \"CodeTarget\", \"CodeOper\" from \"Oper\" "
                                  "where \"IRole\" is not null and \"CodeTarget\" is not null"));
        for (int i = 0; i < o.rowCount(); ++i) {
            const qint64 role = o.value(i, 0).toLongLong();
            const int target = o.value(i, 1).toInt();
            rights[role][target] = o.value(i, 2).toString();
            ++rowsPerTarget[role][target];
        }
        // Two rows for one role and target remove that right altogether, whatever they say,
        // matching GetRights, which accepts exactly one row.
        for (auto it = rowsPerTarget.cbegin(); it != rowsPerTarget.cend(); ++it)
            for (auto t = it.value().cbegin(); t != it.value().cend(); ++t)
                if (t.value() != 1)
                    rights[it.key()].remove(t.key());
    }

    const QSet<QString> present = relations(s);
    const QSet<QString> groupsNow = existingRoles(s, database, GroupMark);
    QSet<QString> groupsKept;
    QHash<qint64, QString> groupOf;
    for (qint64 role : roles) {
        const QString group = ServerGroupRoleName(database, role);
        // A group name that doesn't fit stops the run, since all roles share the same long prefix;
        // a single user's bad name is only reported further down.
        if (group.isEmpty())
            throw kit::DbError(QStringLiteral("The database's name is too long for its roles: ") + database);
        if (!groupsNow.contains(group))
            s.execScript({QStringLiteral("create role %1 nologin").arg(QuotedIdentifier(group))});
        // Done for existing groups as well as new ones. A role without rights rows passes an empty
        // hash and still gets the tables every role reads.
        grantRole(s, group, rights.value(role), present);
        groupsKept.insert(group);
        groupOf.insert(role, group);
    }

    const QSet<QString> loginsNow = existingRoles(s, database, LoginMark);
    QSet<QString> loginsKept;
    // The order decides who wins when two logins lead to one server name: the lower ID_User gets
    // it.
    kit::pg::PgResult users =
        s.exec(QStringLiteral("select \"Login\", \"IRole\" from \"Users\" order by \"ID_User\""));
    for (int i = 0; i < users.rowCount(); ++i) {
        const QString login = users.value(i, 0).toString().trimmed();
        if (login.isEmpty())
            continue;
        const QString name = ServerLoginName(database, login);
        // With users "Anna" and "anna", the second finds "firm.anna" taken and is reported. Logins
        // with a mark inside or too long a name end up in the same list.
        if (name.isEmpty() || loginsKept.contains(name)) {
            result.usersNotMade << login;
            continue;
        }
        const QString quoted = QuotedIdentifier(name);
        // An existing login role is kept rather than made again, so its password on the server
        // survives. A new one starts without a password.
        if (!loginsNow.contains(name))
            s.execScript({QStringLiteral("create role %1 login").arg(quoted)});
        loginsKept.insert(name);
        // In its role's group and no other of this database.
        const QString group = groupOf.value(users.isNull(i, 1) ? 0 : users.value(i, 1).toLongLong());
        // Looks only at groups with this database's prefix, so memberships given for other
        // purposes are not touched.
        kit::pg::PgResult member =
            s.exec(QStringLiteral("select g.rolname from pg_auth_members m "
                                  "join pg_roles g on g.oid = m.roleid "
                                  "join pg_roles u on u.oid = m.member "
                                  "where u.rolname = :u and starts_with(g.rolname, :p)"),
                   {{QStringLiteral("u"), name}, {QStringLiteral("p"), database + GroupMark}});
        bool inGroup = false;
        for (int m = 0; m < member.rowCount(); ++m) {
            const QString g = member.value(m, 0).toString();
            if (g == group)
                inGroup = true;
            else
                s.execScript({QStringLiteral("revoke %1 from %2").arg(QuotedIdentifier(g), quoted)});
        }
        // Granted only when missing, so a user whose role hasn't changed causes no statement here.
        if (!group.isEmpty() && !inGroup)
            s.execScript({QStringLiteral("grant %1 to %2").arg(QuotedIdentifier(group), quoted)});
    }
    // Only roles found before the run and not confirmed during it are dropped: users deleted,
    // renamed or no longer nameable, then the groups of deleted roles.
    for (const QString& name : loginsNow)
        if (!loginsKept.contains(name))
            dropRole(s, name);
    for (const QString& group : groupsNow)
        if (!groupsKept.contains(group))
            dropRole(s, group);
    return result;
}

} // namespace

// Does nothing for a connection that isn't to a server and returns an empty result, so callers
// needn't check first.
ServerRightsResult SyncServerRights(kit::Connection& connection)
{
    ServerRightsResult result;
    if (!connection.isServer())
        return result;
    connection.writeTransaction([&] { result = sync(session(connection)); });
    return result;
}

// The same work for a caller that has a bare session and no connection object.
ServerRightsResult SyncServerRights(kit::pg::PgSession& session)
{
    ServerRightsResult result;
    session.transaction([&] { result = sync(session); });
    return result;
}

// Has no where clause: it clears the stored password of every user in the database.
void ForgetStoredPasswords(kit::pg::PgSession& session)
{
    session.execScript({QStringLiteral("update \"Users\" set \"Password\" = null")});
}

void UpgradeDatabaseKeepingServerRights()
{
    // The upgrade must come first, because sync grants only on relations that exist; views the
    // upgrade creates would otherwise stay closed to the groups until the next run.
    UpgradeDatabase();
    if (kit::Connection* c = MainConnection(); c && c->isServer())
        SyncServerRights(*c);
}

// Turns the server's role name back into the program's login: "firm.anna" gives "anna", in the
// lower case ServerLoginName made. A session under any other name, such as the owner's, gives an
// empty string.
QString ServerSessionLogin(kit::Connection& connection)
{
    if (!connection.isServer())
        return QString();
    kit::pg::PgSession& s = session(connection);
    const QString database = s.scalar(QStringLiteral("select current_database()")).toString();
    // session_user is the role that logged in; unlike current_user it doesn't change with set
    // role.
    const QString user = s.scalar(QStringLiteral("select session_user")).toString();
    const QString prefix = database + LoginMark;
    // A name that is only the prefix has no login after the mark and counts as foreign.
    if (!user.startsWith(prefix) || user.size() == prefix.size())
        return QString();
    return user.mid(prefix.size());
}

// True only when the session logged in as the very role that owns the database; membership in that
// role or being a superuser doesn't count.
bool ServerSessionIsOwner(kit::Connection& connection)
{
    if (!connection.isServer())
        return false;
    return session(connection)
        .scalar(QStringLiteral("select pg_get_userbyid(datdba) = session_user from pg_database "
                               "where datname = current_database()"))
        .toBool();
}
