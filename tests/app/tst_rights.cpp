// Rights strings, the rights-checking data sets and the shared query's hook.

#include "access/Rights.h"
#include "access/RightsHolder.h"
#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "kit/data/Connection.h"
#include "kit/ui/Abort.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestProgram.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A table window as the rights check sees it.
class FakeTableWindow : public QWidget, public TRightsHolder {
public:
    // The window is given its rights string directly, so a test can try any combination of letters
    // without a role or an Oper row.
    explicit FakeTableWindow(const QString& rights)
        : m_rights(rights)
    { }
    // Both overrides answer from the one stored string, so the letter test and the full string
    // can't disagree.
    bool HasRight(const QString& letter) const override { return RightsGrant(m_rights, letter); }
    QString GetRightsString() const override { return m_rights; }

private:
    QString m_rights;
};

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each case
// starts with a new TestProgram. CurrentRoleId, a global, isn't reset here; tests that depend on
// it set it themselves.
class TestRights : public QObject {
    Q_OBJECT

private:
    // Owns the connection and the shared query that the two raw pointers below borrow.
    std::unique_ptr<TestProgram> m_program;
    kit::Connection* m_conn = nullptr;
    TZundADOQuery* m_qry = nullptr; // the shared query

    void exec(const QString& sql) { m_conn->exec(sql); }
    int count(const QString& table) { return m_conn->scalar("select count(*) from " + table).toInt(); }

private Q_SLOTS:
    // Runs once before all tests. checkThroughWindow later expects exactly these two texts as the
    // caption and body of the refusal box.
    void initTestCase()
    {
        LanguageFile = new TLangFile;
        LanguageFile->loadText(QStringLiteral("[Test]\nTNS_ERROR=Err\nTNS_NO_ACCESS=No access\n"));
        LanguageName = QStringLiteral("Test");
    }

    void init()
    {
        m_program = std::make_unique<TestProgram>(TestProgram::Options::unlocated());
        // If this check fails, Qt Test doesn't run the test function, so no test uses the pointers
        // while they are still null.
        QVERIFY(m_program->isValid());
        m_conn = &m_program->conn();
        m_qry = &m_program->query();
    }

    void cleanup()
    {
        // The borrowed pointers are cleared before their owner is destroyed, so they never dangle.
        m_qry = nullptr;
        m_conn = nullptr;
        m_program.reset();
    }

    // The leading verb decides the letter: a select inside an insert, a delete or a create view
    // doesn't turn those into a plain read, yet "create view" itself counts as "R" while "drop
    // view" counts as "U".
    void operationLetter_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("letter");
        QTest::newRow("insert-select of a new role")
            << "insert into Oper ( CodeOper, CodeTarget, IRole ) select 'READ', CodeTarget, 5 from Targets;"
            << "A";
        QTest::newRow("delete with a sub-select")
            << "delete from Oper where IRole not in (select ID_Role from Roles);"
            << "D";
        QTest::newRow("drop view") << "drop view PivotView;"
                                   << "U";
        QTest::newRow("alter") << "alter table ObjectTree add column Path varchar(255) null;"
                               << "U";
        QTest::newRow("update") << "update [Currency] set Name_Currency = 'x' where ID_Currency = 2;"
                                << "E";
        QTest::newRow("create view selects") << "create view V as select 1;"
                                             << "R";
        QTest::newRow("select upper case") << "SELECT Path FROM ObjectTree LIMIT 1;"
                                           << "R";
    }

    void operationLetter()
    {
        QFETCH(QString, sql);
        QFETCH(QString, letter);
        QCOMPARE(TZundADOQuery::OperationLetter(sql), letter);
        // execSQL asks the handler for that very letter.
        QString asked;
        // The handler records the letter and refuses, so the statements from the data rows are
        // never carried out and their tables need not hold suitable rows.
        m_qry->OnCheckAccess = [&](QObject* sender, const QString& state, bool& allow) {
            QCOMPARE(sender, m_qry);
            asked = state;
            allow = false;
        };
        m_qry->clearSql();
        m_qry->addSql(sql);
        // -1 is the result of a refused statement, as distinct from a count of affected rows.
        QCOMPARE(m_qry->execSQL(), -1);
        QCOMPARE(asked, letter);
    }

    void execSQLRefusedRunsNothing()
    {
        // The text is added once and run four times below. The refused run stores nothing and the
        // other three store one row each, which gives the final count of 3.
        m_qry->addSql(QStringLiteral("insert into Roles (Name_Role) values ('a');"));
        m_qry->OnCheckAccess = [](QObject*, const QString&, bool& allow) { allow = false; };
        QCOMPARE(m_qry->execSQL(), -1);
        QCOMPARE(count("Roles"), 0);
        QCOMPARE(m_qry->execSQLUnchecked(), 1);
        // A handler that leaves allow alone allows; no handler never refuses.
        m_qry->OnCheckAccess = [](QObject*, const QString&, bool&) {};
        QCOMPARE(m_qry->execSQL(), 1);
        m_qry->OnCheckAccess = nullptr;
        QCOMPARE(m_qry->execSQL(), 1);
        QCOMPARE(count("Roles"), 3);
    }

    void dataSetAsksBeforeEachOperation()
    {
        // Two rows, so that one can be deleted with permission and the other is left for the
        // refused delete.
        exec(QStringLiteral("insert into Roles (Name_Role) values ('a'), ('b');"));
        TZundADODataSet ds;
        ds.setConnection(m_conn);
        ds.setCommandText(QStringLiteral("select ID_Role, Name_Role from Roles order by ID_Role;"));
        QStringList asked;
        QString refuse;
        ds.OnCheckAccess = [&](QObject* sender, const QString& state, bool& allow) {
            QCOMPARE(sender, &ds);
            asked << state;
            // Until refuse is set, no letter equals it and every operation is allowed. Later one
            // assignment to refuse picks the operation to block.
            allow = state != refuse;
        };
        ds.open();
        ds.edit();
        ds.cancel();
        ds.append();
        ds.cancel();
        ds.deleteRecord();
        // Each operation asks exactly once and in call order; the two cancel() calls ask nothing.
        QCOMPARE(asked, (QStringList {"R", "E", "A", "D"}));
        QCOMPARE(count("Roles"), 1);

        refuse = QStringLiteral("D");
        // A refusal reaches the caller as kit::Abort. The row must survive in the table and in the
        // data set, which stays in Browse.
        QVERIFY_THROWS_EXCEPTION(kit::Abort, ds.deleteRecord());
        QCOMPARE(count("Roles"), 1);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.state(), kit::DataSetState::Browse);

        refuse = QStringLiteral("R");
        // Closed first, so that the next open() has to ask for "R" again.
        ds.close();
        QVERIFY_THROWS_EXCEPTION(kit::Abort, ds.open());
        QVERIFY(!ds.isActive());
    }

    void ownBeforeEventComesFirst()
    {
        exec(QStringLiteral("insert into Roles (Name_Role) values ('a');"));
        TZundADOQuery q;
        q.setConnection(m_conn);
        q.addSql(QStringLiteral("select ID_Role, Name_Role from Roles;"));
        QStringList order;
        // Aborting here stops the delete before the rights question, so "D" never appears in
        // order.
        q.beforeDelete = [&](kit::DataSet&) {
            order << QStringLiteral("own");
            throw kit::Abort();
        };
        // Leaving allow untouched lets open() through, which accounts for the "R" at the front of
        // the list.
        q.OnCheckAccess = [&](QObject*, const QString& state, bool&) { order << state; };
        q.open();
        QVERIFY_THROWS_EXCEPTION(kit::Abort, q.deleteRecord());
        QCOMPARE(order, (QStringList {"R", "own"}));
        QCOMPARE(count("Roles"), 1);
    }

    void getRightsWithoutDatabaseForNobodyAndAdministrator_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("target");
        QTest::newRow("nobody") << 0 << 2;
        QTest::newRow("administrator") << 1000 << 20;
        QTest::newRow("administrator, unknown target") << 1000 << 999;
    }

    void getRightsWithoutDatabaseForNobodyAndAdministrator()
    {
        QFETCH(int, role);
        QFETCH(int, target);
        CurrentRoleId = role;
        SetSharedQuery(nullptr); // any query would fail
        QCOMPARE(GetRights(target), QStringLiteral("READ"));
    }

    // Without a capital "R" the result is empty even if other letters are stored: "EA" gives
    // nothing. Two rows for the same role and target also give nothing, even when both say "READ".
    void getRightsFromOper_data()
    {
        QTest::addColumn<QStringList>("rows"); // CodeOper of role 5, target 2
        QTest::addColumn<QString>("rights");
        QTest::newRow("read and edit") << QStringList {"RE"} << "RE";
        QTest::newRow("all") << QStringList {"READ"} << "READ";
        QTest::newRow("no read") << QStringList {"EA"} << "";
        QTest::newRow("lower case") << QStringList {"r"} << "";
        QTest::newRow("no row") << QStringList {} << "";
        QTest::newRow("two rows") << QStringList {"READ", "READ"} << "";
    }

    void getRightsFromOper()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, rights);
        for (const QString& r : rows)
            exec(
                QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) values ('%1', 2, 5);").arg(r));
        // Other roles and targets do not count.
        exec(QStringLiteral(
            "insert into Oper (CodeOper, CodeTarget, IRole) values ('READ', 3, 5), ('READ', 2, 6);"));
        bool hookAsked = false;
        // This hook would refuse everything. GetRights must read Oper without asking it, and the
        // handler must still be in place afterwards.
        m_qry->OnCheckAccess = [&](QObject*, const QString&, bool& allow) {
            hookAsked = true;
            allow = false;
        };
        CurrentRoleId = 5;
        QCOMPARE(GetRights(2), rights);
        QVERIFY(!hookAsked);
        QVERIFY(bool(m_qry->OnCheckAccess));
    }

    // "U" isn't among the letters of "READ", so even a full string refuses it. A refusal shows a
    // box only if the window has some rights; with none it stays silent.
    void checkThroughWindow_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("box");
        QTest::newRow("RE reads") << "RE"
                                  << "R" << true << false;
        QTest::newRow("RE edits") << "RE"
                                  << "E" << true << false;
        QTest::newRow("RE deletes") << "RE"
                                    << "D" << false << true;
        QTest::newRow("RE other") << "RE"
                                  << "U" << false << true;
        QTest::newRow("READ other") << "READ"
                                    << "U" << false << true;
        QTest::newRow("no rights: silent") << ""
                                           << "D" << false << false;
    }

    void checkThroughWindow()
    {
        QFETCH(QString, rights);
        QFETCH(QString, state);
        QFETCH(bool, allowed);
        QFETCH(bool, box);
        kit::ScriptedDialogs dialogs;
        FakeTableWindow window(rights);
        // Starts as true, so a false result can only come from the check itself.
        bool allow = true;
        CheckAccessThroughWindow(&window, state, allow);
        QCOMPARE(allow, allowed);
        QCOMPARE(dialogs.messageBoxes().size(), box ? 1 : 0);
        // The last call is examined only when a box is expected, since otherwise none was
        // recorded.
        if (box) {
            QCOMPARE(dialogs.lastCall().text, QStringLiteral("No access"));
            QCOMPARE(dialogs.lastCall().caption, QStringLiteral("Err"));
        }
    }

    // A plain QWidget is no TRightsHolder, and a null window has no rights to ask either. In both
    // cases allow keeps its value, even for "U", which a table window would refuse.
    void checkWithoutTableWindowAllows()
    {
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        QWidget plain;
        bool allow = true;
        CheckAccessThroughWindow(&plain, QStringLiteral("U"), allow);
        QVERIFY(allow);
        CheckAccessThroughWindow(nullptr, QStringLiteral("U"), allow);
        QVERIFY(allow);
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestRights)
#include "tst_rights.moc"
