// The program's rights as the server's own grants: what a program user may
// do when he reaches the database another way, with plain SQL as his login.
#include <QTest>
#include <QWidget>

#include "access/PasswordHash.h"
#include "access/ServerRights.h"
#include "access/ZundADOQuery.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "database/UpgradeDatabase.h"
#include "kit/data/Connection.h"
#include "kit/data/pg/PgSession.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "support/TestProgram.h"

#include <memory>

namespace {

// Sets the program's rights rows beside what the server then lets a login do. The Server fixture
// fills Oper and Users for one role and one user, has SyncServerRights turn the rows into server
// roles, and opens a second session as that user. The owner's connection changes rows and asks
// about privileges, while the clerk's session tries plain SQL, so setUp has to succeed before a
// statement is tried. Tests that need the server skip elsewhere; those of the table map and of the
// names do not. The login test also swaps the program's shared connection and query and puts them
// back.
const QString kLogin = QStringLiteral("clerk");

// Keeps the map's own order and any repeats. The map test compares this with the codes sorted by
// the database, so it passes only when the map lists each target once, in ascending order.
QStringList everyTarget()
{
    QStringList out;
    for (const RightsTargetTables& t : RightsTargetTableMap())
        out << QString::number(t.target);
    return out;
}

// The tables (not views) behind a target: what a write could reach.
QStringList tablesBehind(kit::Connection& conn, const RightsTargetTables& t)
{
    QStringList out;
    // One name may stand in several of the three lists; it is kept where it first appears, so its
    // statements are tried once per target.
    for (const QStringList& list : {t.reads, t.writes, t.alsoDeletes})
        for (const QString& name : list)
            if (!conn.isView(name) && !out.contains(name))
                out << name;
    return out;
}

// Broken: the statement failed for another reason (a fault of the test).
enum class Outcome { Allowed, Refused, Broken };

// The order of the members matters: conn refers into program, so program comes first, and clerk
// comes last so that it is destroyed before the program whose database it is connected to.
struct Server {
    TestProgram program {[] {
        TestProgram::Options o;
        o.upgrade = true; // the summary's view
        return o;
    }()};
    kit::Connection& conn = program.conn();
    std::unique_ptr<kit::pg::PgSession> clerk;

    // Server roles belong to the whole server and not to one database, so their names are built
    // from the database's name. It is asked of the server, which gives the name actually connected
    // to.
    QString database() { return conn.scalar(QStringLiteral("select current_database()")).toString(); }

    // One role (with these rights per target), one user in it with the
    // login, the server made to match, and a session as that login.
    bool setUp(const QHash<int, QString>& rights)
    {
        const int role = program.rows().role(QStringLiteral("Clerks"), QString());
        // Every target gets an Oper row. One missing from the hash gets the empty string that
        // value() returns: with {2: "READ"}, target 2 holds READ and the others hold no letters.
        for (const RightsTargetTables& t : RightsTargetTableMap())
            conn.exec(QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) values (:c, :t, :r);"),
                      {{QStringLiteral("c"), rights.value(t.target)},
                       {QStringLiteral("t"), t.target},
                       {QStringLiteral("r"), role}});
        const int user = program.rows().user(QStringLiteral("Clerk"), role);
        conn.exec(QStringLiteral("update Users set Login = :l where ID_User = :u;"),
                  {{QStringLiteral("l"), kLogin}, {QStringLiteral("u"), user}});
        // The sync reads the rows, so it follows the inserts and the update of Login. It also
        // precedes the open below, because the clerk's server login does not exist until it has
        // run.
        SyncServerRights(conn);
        QString error;
        PgTestServer* server = testServer(&error);
        if (!server) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        clerk = std::make_unique<kit::pg::PgSession>();
        // The four values go into one arg() call, which replaces all the places at once; a percent
        // sign with a digit inside a value is then not taken for another place.
        clerk->open(
            QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                .arg(server->host(), server->port(), database(), ServerLoginName(database(), kLogin)));
        return true;
    }

    // A statement run as the clerk, undone afterwards.
    Outcome tryAsClerk(const QString& sql)
    {
        // The transaction keeps the tries independent: a permitted write leaves no rows behind for
        // the next one. After an error PostgreSQL refuses further statements until a rollback, so
        // the failing paths roll back too.
        clerk->begin();
        try {
            clerk->exec(sql);
        } catch (const kit::pg::PgError& e) {
            clerk->rollback();
            // 42501 is PostgreSQL's code for insufficient privilege. Codes beginning with 23 are
            // broken constraints, such as 23502 for a null in a not-null column. The server checks
            // privileges before it builds the row, so such an error shows that the right was
            // there.
            if (e.sqlState() == QLatin1String("42501"))
                return Outcome::Refused;
            // Let through, and stopped by a rule of the row.
            if (e.sqlState().startsWith(QLatin1String("23")))
                return Outcome::Allowed;
            // Broken equals neither outcome a test expects, so the comparison fails whichever was
            // wanted, and the warning tells which statement was at fault.
            qWarning("%s: %s", qPrintable(sql), qPrintable(e.engineMessage()));
            return Outcome::Broken;
        }
        clerk->rollback();
        return Outcome::Allowed;
    }

    // Not the key: the server refuses to set an identity column on its own.
    QString lastColumn(const QString& table)
    {
        // Sorted by descending position, the first value is the table's last column. The owner's
        // session asks, because information_schema shows a login only the columns it has some
        // right to, and the clerk often has none.
        return QuotedIdentifier(
            conn.serverSession()
                ->scalar(QStringLiteral("select column_name from information_schema.columns "
                                        "where table_name = :t order by ordinal_position desc"),
                         {{QStringLiteral("t"), table}})
                .toString());
    }
    QString insertSql(const QString& t)
    {
        // Needs no column names. Where a column must be filled and has no default, the insert
        // breaks a constraint, which tryAsClerk counts as allowed.
        return QStringLiteral("insert into %1 default values").arg(QuotedIdentifier(t));
    }
    QString updateSql(const QString& t)
    {
        // No row matches, yet the server still checks the rights. Because the column is also read
        // on the right side, the statement needs SELECT as well as UPDATE.
        return QStringLiteral("update %1 set %2 = %2 where false").arg(QuotedIdentifier(t), lastColumn(t));
    }
    QString deleteSql(const QString& t)
    {
        // Reads no column, so the DELETE right alone decides the outcome.
        return QStringLiteral("delete from %1 where false").arg(QuotedIdentifier(t));
    }

    bool hasPrivilege(const QString& role, const QString& table, const QString& privilege)
    {
        // The function reads the table's name as SQL would, so unquoted Works would be folded to
        // works and not found. The role's name is taken literally and must not be quoted.
        return conn.serverSession()
            ->scalar(QStringLiteral("select has_table_privilege(:r, :t, :p)"),
                     {{QStringLiteral("r"), role},
                      {QStringLiteral("t"), QuotedIdentifier(table)},
                      {QStringLiteral("p"), privilege}})
            .toBool();
    }
};

// A macro and not a function, because QSKIP returns from the function it is written in: it has to
// leave the test itself, before a Server is made.
#define REQUIRE_SERVER()                                                                                     \
    do {                                                                                                     \
        if (!testOnServer())                                                                                 \
            QSKIP("the server's own rights");                                                                \
    } while (0)

} // namespace

class TestServerRights : public QObject {
    Q_OBJECT
private slots:
    void mapNamesTheProgramsRelations();
    void readOnlyRoleWritesNothing();
    void lettersOfOneTarget_data();
    void lettersOfOneTarget();
    void loginsFollowUsersAndRoles();
    void upgradeKeepsTheGrantsOfItsViews();
    // QTest finds a data function by its name, so it need not stand next to its test.
    void namesAreKeptApartAndQuoted_data();
    void serverLoginPicksTheRole_data();
    void serverLoginPicksTheRole();
    void namesAreKeptApartAndQuoted();
};

// A name the server does not have would fail every grant of its role.
void TestServerRights::mapNamesTheProgramsRelations()
{
    TestProgram::Options o;
    o.upgrade = true;
    TestProgram program(o);
    QVERIFY(program.isValid());
    // The tables every role reads are granted too, so they are checked along with the three lists
    // of each target. The upgrade is switched on above so that the summary's views exist.
    QStringList names = EveryRoleReads();
    for (const RightsTargetTables& t : RightsTargetTableMap())
        names << t.reads << t.writes << t.alsoDeletes;
    for (const QString& name : names)
        QVERIFY2(!program.conn().columnNames(name).isEmpty(), qPrintable(name));
    QStringList codes;
    const kit::Connection::Rows rows =
        program.conn().select(QStringLiteral("select CodeTarget from Targets order by CodeTarget;"));
    for (const QVariantList& row : rows.rows)
        codes << row.value(0).toString();
    QCOMPARE(everyTarget(), codes);
}

// "R" on every target: every write to every table behind every target, and
// to the rights tables, is the server's to refuse; reading is let through.
void TestServerRights::readOnlyRoleWritesNothing()
{
    REQUIRE_SERVER();
    Server s;
    QVERIFY(s.program.isValid());
    QHash<int, QString> rights;
    for (const RightsTargetTables& t : RightsTargetTableMap())
        rights.insert(t.target, QStringLiteral("R"));
    QVERIFY(s.setUp(rights));
    QStringList tables = RightsTables();
    for (const RightsTargetTables& t : RightsTargetTableMap())
        for (const QString& name : tablesBehind(s.conn, t))
            if (!tables.contains(name))
                tables << name;
    // Guards the loop below: with an empty or shortened list its checks would pass without having
    // tried the tables that matter.
    QVERIFY(tables.contains(QStringLiteral("Works")));
    for (const QString& t : tables) {
        QVERIFY2(s.tryAsClerk(s.insertSql(t)) == Outcome::Refused, qPrintable(t + QStringLiteral(" insert")));
        QVERIFY2(s.tryAsClerk(s.updateSql(t)) == Outcome::Refused, qPrintable(t + QStringLiteral(" update")));
        QVERIFY2(s.tryAsClerk(s.deleteSql(t)) == Outcome::Refused, qPrintable(t + QStringLiteral(" delete")));
        QVERIFY2(s.tryAsClerk(QStringLiteral("select * from ") + QuotedIdentifier(t)) == Outcome::Allowed,
                 qPrintable(t));
    }
    // Not even his own role's rights.
    QVERIFY(s.tryAsClerk(QStringLiteral("update \"Oper\" set \"CodeOper\" = 'READ'")) == Outcome::Refused);
}

void TestServerRights::lettersOfOneTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("rights");
    for (const RightsTargetTables& t : RightsTargetTableMap()) {
        // With both lists empty, the test's loops over writes and reads would have nothing to try.
        if (t.writes.isEmpty() && t.reads.isEmpty())
            continue;
        // The empty string and EAD both lack R and must give nothing; the others add the writing
        // letters to R one at a time, then all together.
        for (const char* letters : {"", "R", "RE", "RA", "RD", "READ", "EAD"})
            QTest::addRow("%d %s", t.target, letters) << t.target << QString::fromLatin1(letters);
    }
    // The works tab as the firm uses it: edit, but no new works.
    QTest::addRow("works RE") << 2 << QStringLiteral("RE");
}

// One target's letters, nothing elsewhere: what its tables let the login do.
void TestServerRights::lettersOfOneTarget()
{
    REQUIRE_SERVER();
    QFETCH(int, target);
    QFETCH(QString, rights);
    Server s;
    QVERIFY(s.program.isValid());
    QVERIFY(s.setUp({{target, rights}}));
    const RightsTargetTables* t = nullptr;
    for (const RightsTargetTables& each : RightsTargetTableMap())
        if (each.target == target)
            t = &each;
    QVERIFY(t);
    // A string without "R" gives nothing, as in the program.
    const bool reads = rights.contains(u'R');
    // For RE an update is expected to pass and an insert or delete to be refused. For EAD all
    // three are refused, since reads is false whatever letter is asked about.
    auto expect = [&](QChar letter) {
        return reads && rights.contains(letter) ? Outcome::Allowed : Outcome::Refused;
    };
    for (const QString& table : t->writes) {
        QVERIFY2(s.tryAsClerk(s.updateSql(table)) == expect(u'E'), qPrintable(table));
        QVERIFY2(s.tryAsClerk(s.insertSql(table)) == expect(u'A'), qPrintable(table));
        QVERIFY2(s.tryAsClerk(s.deleteSql(table)) == expect(u'D'), qPrintable(table));
    }
    for (const QString& table : t->reads)
        if (!EveryRoleReads().contains(table))
            QVERIFY2(s.tryAsClerk(QStringLiteral("select * from ") + QuotedIdentifier(table)) ==
                         (reads ? Outcome::Allowed : Outcome::Refused),
                     qPrintable(table));
    // No letters open the rights tables for writing; otherwise a user could raise his own rights
    // with plain SQL.
    for (const QString& table : RightsTables()) {
        QVERIFY(s.tryAsClerk(s.insertSql(table)) == Outcome::Refused);
        QVERIFY(s.tryAsClerk(s.updateSql(table)) == Outcome::Refused);
        QVERIFY(s.tryAsClerk(s.deleteSql(table)) == Outcome::Refused);
    }
    if (target == 2 && rights == QLatin1String("RE")) {
        // A real row, through the plain update a SQL tool would send.
        const int object = s.program.rows().object(QStringLiteral("house"));
        // The row is made after setUp, through the program's connection. The clerk's update then
        // runs outside tryAsClerk, so it is not rolled back and the owner's session can read the
        // new name. A refusal would throw here.
        s.program.rows().work(object, QStringLiteral("Plaster"));
        s.clerk->exec(QStringLiteral("update \"Works\" set \"Name_Work\" = 'Paint'"));
        QCOMPARE(
            s.conn.serverSession()->scalar(QStringLiteral("select \"Name_Work\" from \"Works\"")).toString(),
            QStringLiteral("Paint"));
    }
}

// Users and roles the rows no longer name lose their server roles; a user
// moved to another role changes group.
void TestServerRights::loginsFollowUsersAndRoles()
{
    REQUIRE_SERVER();
    Server s;
    QVERIFY(s.program.isValid());
    QVERIFY(s.setUp({{2, QStringLiteral("READ")}}));
    const QString db = s.database();
    // Read before the second role is added, because the query has no condition to tell one role
    // from another.
    const int clerks = s.conn.scalar(QStringLiteral("select ID_Role from Roles;")).toInt();
    const QString group = ServerGroupRoleName(db, clerks);
    const QString login = ServerLoginName(db, kLogin);
    auto exists = [&](const QString& name) {
        return s.conn.serverSession()
                   ->scalar(QStringLiteral("select count(*) from pg_roles where rolname = :n"),
                            {{QStringLiteral("n"), name}})
                   .toInt() == 1;
    };
    // The server raises an error when asked about a role it does not have, so this is used only
    // while the login exists; after the deletion the test turns to exists().
    auto memberOf = [&](const QString& g) {
        return s.conn.serverSession()
            ->scalar(QStringLiteral("select pg_has_role(:u, :g, 'member')"),
                     {{QStringLiteral("u"), login}, {QStringLiteral("g"), g}})
            .toBool();
    };
    QVERIFY(exists(group));
    QVERIFY(memberOf(group));
    // READ on target 2 carries the A that becomes INSERT on Works. Pays is not opened by target 2,
    // so even reading it is refused.
    QVERIFY(s.hasPrivilege(group, QStringLiteral("Works"), QStringLiteral("INSERT")));
    QVERIFY(!s.hasPrivilege(group, QStringLiteral("Pays"), QStringLiteral("SELECT")));

    const int bosses = s.program.rows().role(QStringLiteral("Bosses"), QString());
    s.conn.exec(QStringLiteral("update Users set IRole = :r;"), {{QStringLiteral("r"), bosses}});
    SyncServerRights(s.conn);
    const QString bossGroup = ServerGroupRoleName(db, bosses);
    QVERIFY(memberOf(bossGroup));
    QVERIFY(!memberOf(group));
    // No Oper rows: the rights tables, nothing more.
    QVERIFY(!s.hasPrivilege(bossGroup, QStringLiteral("Works"), QStringLiteral("SELECT")));
    QVERIFY(s.hasPrivilege(bossGroup, QStringLiteral("Oper"), QStringLiteral("SELECT")));

    // The clerk's session is closed before the sync drops the login it is connected as.
    s.clerk.reset();
    s.conn.exec(QStringLiteral("delete from Users;"));
    s.conn.exec(QStringLiteral("delete from Roles where ID_Role = :r;"), {{QStringLiteral("r"), clerks}});
    SyncServerRights(s.conn);
    QVERIFY(!exists(login));
    QVERIFY(!exists(group));
    // A role without users keeps its group as long as its row stays in Roles.
    QVERIFY(exists(bossGroup));

    // Another firm's database whose name begins with this one's: its login
    // and role are not this database's to drop.
    const QString otherLogin = ServerLoginName(db + QStringLiteral(".a"), QStringLiteral("x"));
    // For a database named firm the other login is firm.a.x, which begins with "firm." as this
    // database's own logins do. A match on the beginning alone would drop it; the rest, a.x, holds
    // a second mark, which ServerLoginName does not accept in a login.
    const QString otherGroup = ServerGroupRoleName(db + QStringLiteral("@1"), 2);
    s.conn.serverSession()->execScript(
        {QStringLiteral("create role %1 login").arg(QuotedIdentifier(otherLogin)),
         QStringLiteral("create role %1").arg(QuotedIdentifier(otherGroup))});
    SyncServerRights(s.conn);
    QVERIFY(exists(otherLogin));
    QVERIFY(exists(otherGroup));
    // Roles outlive the database they were made for, so these two are removed by hand.
    s.conn.serverSession()->execScript({QStringLiteral("drop role %1").arg(QuotedIdentifier(otherLogin)),
                                        QStringLiteral("drop role %1").arg(QuotedIdentifier(otherGroup))});
}

// The upgrade makes the summary's views anew, which takes their grants
// with them; the roles get them back.
void TestServerRights::upgradeKeepsTheGrantsOfItsViews()
{
    REQUIRE_SERVER();
    Server s;
    QVERIFY(s.program.isValid());
    QVERIFY(s.setUp({{1, QStringLiteral("R")}, {5, QStringLiteral("R")}}));
    const QString group = ServerGroupRoleName(
        s.database(), s.conn.scalar(QStringLiteral("select ID_Role from Roles;")).toInt());
    QVERIFY(s.hasPrivilege(group, QStringLiteral("PivotView"), QStringLiteral("SELECT")));
    UpgradeDatabase();
    // Shows that the plain upgrade really loses the grant; without this check, the one after the
    // second upgrade could pass on a grant that had never gone.
    QVERIFY(!s.hasPrivilege(group, QStringLiteral("PivotView"), QStringLiteral("SELECT")));
    UpgradeDatabaseKeepingServerRights();
    QVERIFY(s.hasPrivilege(group, QStringLiteral("PivotView"), QStringLiteral("SELECT")));
    QVERIFY(s.hasPrivilege(group, QStringLiteral("PivotRasMat"), QStringLiteral("SELECT")));
    // The privileges above were asked for the group; this shows that they also reach the login
    // that is its member.
    QVERIFY(s.tryAsClerk(QStringLiteral("select * from \"PivotView\"")) == Outcome::Allowed);
}

void TestServerRights::namesAreKeptApartAndQuoted_data()
{
    // An empty loginName means that the login gets no server name; quoting it leaves just the two
    // quote marks.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("loginName");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "firm"
                           << "Ivan"
                           << "firm.ivan"
                           << "\"firm.ivan\"";
    // Blanks at both ends are dropped and capitals lowered, so this gives the same name as the row
    // before.
    QTest::newRow("blanks kept") << "firm"
                                 << " Ivan "
                                 << "firm.ivan"
                                 << "\"firm.ivan\"";
    // The name itself keeps its single quote mark; only QuotedIdentifier doubles it, as SQL
    // requires inside a quoted name.
    QTest::newRow("quote doubled") << "firm"
                                   << "o\"neil"
                                   << "firm.o\"neil"
                                   << "\"firm.o\"\"neil\"";
    // Undoubled, the quote mark after x would end the name and leave ;drop to be read as SQL.
    QTest::newRow("statement stays a name") << "a"
                                            << "x\";drop"
                                            << "a.x\";drop"
                                            << "\"a.x\"\";drop\"";
    QTest::newRow("no login") << "firm"
                              << ""
                              << ""
                              << "\"\"";
    // Accepted, it would become firm.a.x, which is also the name of login x in a database called
    // firm.a.
    QTest::newRow("a mark: another database's name") << "firm"
                                                     << "a.x"
                                                     << ""
                                                     << "\"\"";
    QTest::newRow("the role mark") << "firm"
                                   << "a@1"
                                   << ""
                                   << "\"\"";
    // 60 letters, the dot and 6 more make 67, while PostgreSQL keeps 63 bytes of a name by
    // default. Cut short, different logins could end up with the same name.
    QTest::newRow("longer than the server keeps") << QString(60, u'd') << "ivanov"
                                                  << ""
                                                  << "\"\"";
}

void TestServerRights::namesAreKeptApartAndQuoted()
{
    QFETCH(QString, database);
    QFETCH(QString, login);
    QFETCH(QString, loginName);
    QFETCH(QString, quoted);
    QCOMPARE(ServerLoginName(database, login), loginName);
    QCOMPARE(QuotedIdentifier(ServerLoginName(database, login)), quoted);
    // A role and a login of one database never share a name, nor do two
    // databases' roles.
    QVERIFY(ServerGroupRoleName(QStringLiteral("firm"), 7) !=
            ServerLoginName(QStringLiteral("firm"), QStringLiteral("7")));
    QVERIFY(ServerGroupRoleName(QStringLiteral("firm"), 7) !=
            ServerGroupRoleName(QStringLiteral("firm2"), 7));
}

enum class Who { Owner, OwnerWithRecord, Clerk };

void TestServerRights::serverLoginPicksTheRole_data()
{
    QTest::addColumn<Who>("who");
    QTest::newRow("the owner") << Who::Owner;
    QTest::newRow("the owner, an administrator record") << Who::OwnerWithRecord;
    QTest::newRow("a program login") << Who::Clerk;
}

// The server has checked the password of whoever connects: the login asks
// again only for an administrator record the firm keeps.
void TestServerRights::serverLoginPicksTheRole()
{
    QFETCH(Who, who);
    REQUIRE_SERVER();
    Server s;
    QVERIFY(s.program.isValid());
    QVERIFY(s.setUp({{2, QStringLiteral("R")}}));
    const int clerks = s.conn.scalar(QStringLiteral("select ID_Role from Roles;")).toInt();
    // With this record in the rows, owning the database is no longer enough: RunLogin has to ask
    // for the password.
    if (who == Who::OwnerWithRecord)
        s.program.rows().administrator(QStringLiteral("Boss"), HashPassword(QStringLiteral("adm")));
    s.clerk.reset();

    // The clerk's case needs a connection of the program's own kind, since RunLogin works through
    // the shared connection and query and not through a bare PgSession.
    kit::Connection clerkConn;
    TZundADOQuery clerkQuery;
    if (who == Who::Clerk) {
        QString error;
        PgTestServer* server = testServer(&error);
        QVERIFY2(server, qPrintable(error));
        clerkConn.setDatabaseName(
            QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                .arg(server->host(), server->port(), s.database(), ServerLoginName(s.database(), kLogin)));
        clerkConn.open();
        clerkQuery.setConnection(&clerkConn);
    }
    // Clears what earlier tests left in the program's state, and is done before the connection and
    // query for this case are set.
    ResetProgramState();
    if (who == Who::Clerk) {
        SetMainConnection(&clerkConn);
        SetSharedQuery(&clerkQuery);
    } else {
        SetMainConnection(&s.conn);
        SetSharedQuery(&s.program.query());
    }
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    int asked = 0;
    // Stands in for the password window: it counts the calls and answers as if the user had
    // cancelled. A case that is asked therefore cannot log in.
    SetLoginDialogExec([&](TPasswordDlg&) {
        ++asked;
        return int(QDialog::Rejected);
    });
    QWidget mainWindow;
    const bool loggedIn = RunLogin(&mainWindow);
    // Role and result are copied first, and the shared pointers are put back before the checks: a
    // failed check returns at once, and the pointers would be left on clerkConn and clerkQuery,
    // which end with this function.
    const int role = CurrentRoleId;
    SetLoginDialogExec(nullptr);
    SetMainConnection(&s.conn);
    SetSharedQuery(&s.program.query());

    switch (who) {
    case Who::Owner:
        QVERIFY(loggedIn);
        QCOMPARE(asked, 0);
        QCOMPARE(role, AdministratorRoleId);
        break;
    case Who::OwnerWithRecord:
        // Asked once and cancelled, so the role stays that of nobody, although the connection is
        // the owner's.
        QVERIFY(!loggedIn);
        QCOMPARE(asked, 1);
        QCOMPARE(role, NobodyRoleId);
        break;
    case Who::Clerk:
        // The role comes from the clerk's row in Users, found by the login he is connected as,
        // without a question.
        QVERIFY(loggedIn);
        QCOMPARE(asked, 0);
        QCOMPARE(role, clerks);
        break;
    }
}

// Supplies a main with the application object that the QWidget in the login test needs.
QTEST_MAIN(TestServerRights)
#include "tst_serverrights.moc"
