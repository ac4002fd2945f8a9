// The schema upgrade on real databases.

#include "access/Rights.h"
#include "access/RightsHolder.h"
#include "access/ZundADOQuery.h"
#include "database/UpgradeDatabase.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestProgram.h"

#include <QSqlQuery>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Answers the access check in the last test with the fixed rights string "RE". The upgrade asks
// for its statements under the letters R, U and E, and the U that goes with the view drops is not
// in this string.
class ReadingWindow : public QWidget, public TRightsHolder {
public:
    bool HasRight(const QString& letter) const override { return RightsGrant("RE", letter); }
    QString GetRightsString() const override { return QStringLiteral("RE"); }
};

// The section name must match the LanguageName set in initTestCase. Each text is different, so a
// value found in a view column shows which key it came from. The third currency holds both a
// double and a single quote, to prove that names survive being put into SQL text.
const char* const Language =
    "[Test]\n"
    "TNS_ERROR=Err\nTNS_NO_ACCESS=No access\n"
    "TNS_INOUT_INCOMES=In\nTNS_INOUT_CHARGES=Out\n"
    "TNS_TARGET_WORK=T work\nTNS_TARGET_MATERIAL=T material\nTNS_TARGET_OTHERS=T others\n"
    "TNS_TARGET_INCOME=T income\n"
    "TNS_CATEGORY_WORK_PAMENTS=C works\nTNS_CATEGORY_MATERIAL_SUPPLY=C supply\n"
    "TNS_CATEGORY_MATERIAL_DISTRIBUTION=C handed\nTNS_CATEGORY_PERSONAL_PAYMENTS=C people\n"
    "TNS_CATEGORY_PAYMENTS=C pays\nTNS_CATEGORY_MONEY=C money\n"
    "TNS_DOLL=Dollar\nTNS_EURO=Eu\"ro's\nTNS_UE=Unit\n";

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

private:
    // Owns the database and the query; the two raw pointers below only borrow from it and are
    // valid between init() and cleanup().
    std::unique_ptr<TestProgram> m_program;
    kit::Connection* m_conn = nullptr;
    TZundADOQuery* m_qry = nullptr; // the shared query
    // Filled by the access hook set in init(): the state letter, a space, then the SQL text with
    // its lines joined, in the order the shared query asked.
    QStringList m_statements;

    // Goes straight to the connection and not through the shared query, whose hook does the
    // recording, so a test's own set-up does not count as an upgrade statement.
    void exec(const QString& sql) { m_conn->exec(sql); }
    QVariant scalar(const QString& sql) { return m_conn->scalar(sql); }

    // Schema and every row of the tables the upgrade touches, as text.
    QString snapshot()
    {
        QStringList out;
        QSqlQuery q(m_conn->database());
        // Sorted by type and name, because the upgrade drops and creates views again and their
        // place in sqlite_master may move while their text stays the same.
        q.exec(QStringLiteral("select type, name, sql from sqlite_master order by type, name"));
        while (q.next())
            out << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
        q.exec(QStringLiteral("select * from Currency order by ID_Currency"));
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
        // The rows are only counted here; the view's definition is already in the text taken from
        // sqlite_master.
        q.exec(QStringLiteral("select count(*) from PivotView"));
        while (q.next())
            out << "pivot rows " + q.value(0).toString();
        return out.join('\n');
    }

    // Gives the first 16 columns, Title (0) to ID (15), by position. No match gives an empty list,
    // and a duplicate adds a 17th entry, so a size of 16 proves that exactly one row was found.
    QVariantList pivotRow(const QString& table, int id)
    {
        const kit::Connection::Rows rows =
            m_conn->select(QStringLiteral("select * from PivotView where TableName = :t and ID = :id"),
                           {{QStringLiteral("t"), table}, {QStringLiteral("id"), id}});
        QVariantList row;
        if (!rows.rows.isEmpty())
            row = rows.rows.first().mid(0, 16);
        if (rows.rows.size() > 1)
            row << QStringLiteral("second row");
        return row;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LanguageFile = new TLangFile;
        LanguageFile->loadText(QString::fromUtf8(Language));
        LanguageName = QStringLiteral("Test");
    }

    void init()
    {
        // Each test gets a new program, so rows and schema changes do not carry over from one test
        // to the next.
        m_program = std::make_unique<TestProgram>(TestProgram::Options::unlocated());
        QVERIFY(m_program->isValid());
        m_conn = &m_program->conn();
        m_qry = &m_program->query();
        m_statements.clear();
        // Records only: the allow flag is left as it came, so listening does not change what the
        // upgrade may do.
        m_qry->OnCheckAccess = [this](QObject*, const QString& state, bool&) {
            m_statements << state + " " + m_qry->sql().join('\n');
        };
    }

    void cleanup()
    {
        // The borrowed pointers are cleared before their owner goes, so none is left dangling
        // between tests.
        m_qry = nullptr;
        m_conn = nullptr;
        m_program.reset();
    }

    void upgradeCreatesViewAndRenamesCurrencies()
    {
        UpgradeDatabase();
        QVERIFY(DatabaseUpgraded);
        QCOMPARE(scalar("select Name_Currency from Currency where ID_Currency = 2").toString(), "Dollar");
        QCOMPARE(scalar("select Name_Currency from Currency where ID_Currency = 3").toString(), "Eu\"ro's");
        QCOMPARE(scalar("select Name_Currency from Currency where ID_Currency = 4").toString(), "Unit");
        QCOMPARE(scalar("select Name_Currency from Currency where ID_Currency = 1").toString(),
                 QString::fromUtf8("Рубль"));
        // Path was there already: probed, never altered; every statement checked.
        QCOMPARE(m_statements.first(),
                 "R select count(*) as n from pragma_table_info('ObjectTree') where name = 'Path';");
        for (const QString& s : m_statements)
            QVERIFY2(!s.contains("alter"), qPrintable(s));
        // Position matters: the probe is at 0, the three drops at 1 to 3, two of the view
        // creations at 5 and 6, and the update of currency 3 at 8. A statement added to the
        // upgrade shifts these numbers.
        QCOMPARE(m_statements.size(), 10);
        QCOMPARE(m_statements[1], "U drop view if exists PivotView;");
        QCOMPARE(m_statements[2], "U drop view if exists PivotRasMat;");
        QCOMPARE(m_statements[3], "U drop view if exists PayReport;");
        QVERIFY2(m_statements[5].contains("CREATE VIEW PivotRasMat AS"), qPrintable(m_statements[5]));
        QVERIFY2(m_statements[6].contains("CREATE VIEW PayReport AS"), qPrintable(m_statements[6]));
        // The single quote is doubled for the SQL literal and the double quote stays as it is, so
        // Eu"ro's is written as 'Eu"ro''s' and read back unchanged above.
        QCOMPARE(m_statements[8],
                 "E update [Currency] set Name_Currency = 'Eu\"ro''s' where ID_Currency = 3;");

        const QStringList columns = m_conn->columnNames(QStringLiteral("PivotView"));
        // The order is checked as well as the names, since pivotRow() and the tests that use it
        // read columns by number.
        QCOMPARE(columns, (QStringList {"Title",     "InOut",     "Target",  "Category",    "Name",
                                        "FIO",       "What",      "Amount",  "Cost",        "Name_Currency",
                                        "SummaDoll", "SummaEuro", "SummaUE", "Commited",    "TableName",
                                        "ID",        "SummaRub",  "Summa",   "ID_Currency", "ID_Object"}));
        QVERIFY(m_conn->columnNames(QStringLiteral("PivotRasMat")).contains("SummaRub"));
        QVERIFY(m_conn->columnNames(QStringLiteral("PayReport")).contains("SummaRub"));
    }

    void runningTwiceChangesNothing()
    {
        exec("insert into ObjectTree (Title) values ('house');");
        exec("insert into Works (IObject, Name_Work, Summa, ICurrency, Active) values (1, 'w', 5, 2, 1);");
        UpgradeDatabase();
        // Taken after the first run, which itself renames currencies; only the second run has to
        // leave everything as it was.
        const QString once = snapshot();
        UpgradeDatabase();
        QCOMPARE(snapshot(), once);
    }

    void missingPathColumnIsAdded()
    {
        SKIP_ON_SERVER("an older file is made from the file's own schema text");
        // An older database: the same views over an ObjectTree without Path.
        QSqlQuery q(m_conn->database());
        q.exec("select name, sql from sqlite_master where type = 'view'");
        QList<QPair<QString, QString>> views;
        while (q.next())
            views << qMakePair(q.value(0).toString(), q.value(1).toString());
        // Ends the read of sqlite_master before the schema it lists is changed.
        q.finish();
        for (const auto& v : views)
            exec("drop view " + v.first + ";");
        // SQLite refuses to drop a column that a view still uses, so the views go first and are
        // put back from their saved text afterwards. SQLite does not check a view's columns when
        // creating it, so they can stand over the table without Path.
        exec("alter table ObjectTree drop column Path;");
        for (const auto& v : views)
            exec(v.second + ";");
        exec("insert into ObjectTree (Title) values ('old');");
        QVERIFY(!m_conn->columnNames("ObjectTree").contains("Path"));

        UpgradeDatabase();
        QVERIFY(m_conn->columnNames("ObjectTree").contains("Path"));
        // The row added before the upgrade gets no path made up for it; the new column is simply
        // null.
        QVERIFY(scalar("select Path from ObjectTree").isNull());
        QVERIFY(m_statements.contains("U alter table ObjectTree add column Path varchar(255) null;"));
    }

    void pivotViewKeepsActiveRowsAndSplitsCurrencies()
    {
        exec("insert into ObjectTree (Title, Path) values ('flat', 'house/flat');");
        // Work 1 is inactive and must be missing from the view. The other three differ in currency
        // (2, 3 and 1), so each should fill a different sum column.
        exec("insert into Works (ID_Work, IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, "
             "Active, Commited) values "
             "(1, 1, 'off', 'm', 1, 100, 100, 2, 0, 1), (2, 1, 'on', 'm', 2, 50, 100, 2, 1, 1),"
             "(3, 1, 'euro', 'm', 1, 7, 7, 3, 1, 0), (4, 1, 'rouble', 'm', 1, 9, 9, 1, 1, 0);");
        UpgradeDatabase();
        QVERIFY(pivotRow("WorkView", 1).isEmpty());
        const QVariantList on = pivotRow("WorkView", 2);
        QCOMPARE(on.size(), 16);
        // The first column carries the tree's Path, not its Title, which is 'flat' here.
        QCOMPARE(on[0].toString(), "house/flat");
        QCOMPARE(on[1].toString(), "In");
        QCOMPARE(on[2].toString(), "T work");
        QCOMPARE(on[3].toString(), "C works");
        QCOMPARE(on[4].toString(), "on");
        QVERIFY(on[5].isNull());
        QCOMPARE(on[6].toString(), "m");
        QCOMPARE(on[7].toDouble(), 2.0);
        QCOMPARE(on[8].toDouble(), 50.0);
        // Currency 2 puts the sum of 100 in SummaDoll (10), while SummaEuro (11) and SummaUE (12)
        // stay null. Commited = 1 is shown as "+", and 0 as "-" for the next work.
        QCOMPARE(on[10].toDouble(), 100.0);
        QVERIFY(on[11].isNull());
        QVERIFY(on[12].isNull());
        QCOMPARE(on[13].toString(), "+");
        const QVariantList euro = pivotRow("WorkView", 3);
        QVERIFY(euro[10].isNull());
        QCOMPARE(euro[11].toDouble(), 7.0);
        QVERIFY(euro[12].isNull());
        QCOMPARE(euro[13].toString(), "-");
        const QVariantList rouble = pivotRow("WorkView", 4);
        // Roubles belong to none of these three columns; SummaRub is column 16, just past what
        // pivotRow() returns.
        QVERIFY(rouble[10].isNull() && rouble[11].isNull() && rouble[12].isNull());
    }

    void incomeAndMaterialTexts()
    {
        exec("insert into ObjectTree (Title) values ('house');");
        exec("insert into Persons (ID_Person, FIO) values (1, 'Ivanov');");
        exec("insert into Incom (ID_Incom, IObject, Name_Incom, Value_Incom, ICurrency, IPerson, Active) "
             "values (1, 1, 'advance', 300, 4, 1, 1);");
        exec("insert into Materials (ID_Material, Name_Material, Mark_Material) values (1, 'brick', 'M150'), "
             "(2, 'sand', null), (3, null, 'X');");
        exec("insert into Supply (ID_Supply, IMaterial, Unit, Amount, UnitPrice, Summa, ICurrency, Active) "
             "values "
             "(1, 1, 'pc', 10, 1, 10, 2, 1), (2, 2, 't', 1, 5, 5, 2, 1), (3, 3, 'kg', 1, 1, 1, 2, 1);");
        UpgradeDatabase();
        const QVariantList income = pivotRow("IncomView", 1);
        // The object was added without a Path, so the first column is null although its Title is
        // set.
        QVERIFY(income[0].isNull());
        QCOMPARE(income[1].toString(), "In");
        QCOMPARE(income[2].toString(), "T income");
        QCOMPARE(income[3].toString(), "C money");
        QCOMPARE(income[4].toString(), "advance");
        QCOMPARE(income[5].toString(), "Ivanov");
        QVERIFY(income[7].isNull());
        QCOMPARE(income[8].toDouble(), 300.0);
        // Currency 4 goes to SummaUE; the same 300 also stands in Cost (8), while Amount (7) is
        // null for an income.
        QCOMPARE(income[12].toDouble(), 300.0);
        // The mark follows the name after " ,". A null mark leaves the name alone with no
        // separator, and a null name counts as empty, which gives " ,X".
        QCOMPARE(pivotRow("SupplyView", 1)[4].toString(), "brick ,M150");
        QCOMPARE(pivotRow("SupplyView", 2)[4].toString(), "sand");
        QCOMPARE(pivotRow("SupplyView", 3)[4].toString(), " ,X");
        QCOMPARE(pivotRow("SupplyView", 1)[3].toString(), "C supply");
    }

    void readingTableWindowStopsAtTheViewCreation()
    {
        // The drop is refused (with the box), so the creation meets the old view.
        UpgradeDatabase();
        ReadingWindow window;
        // Replaces the recording hook from init(). It holds the local window by reference, so the
        // query must not be used once this test has returned; cleanup() then destroys it.
        m_qry->OnCheckAccess = [&](QObject*, const QString& state, bool& allow) {
            CheckAccessThroughWindow(&window, state, allow);
        };
        kit::ScriptedDialogs dialogs;
        // A marker: "Dollar" here afterwards would mean the upgrade had gone on to the currency
        // updates. Those ask for E, which the window's string does hold, so it is the exception
        // from the view creation that keeps them from running.
        exec("update Currency set Name_Currency = 'old' where ID_Currency = 2;");
        QVERIFY_THROWS_EXCEPTION(kit::DbError, UpgradeDatabase());
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        QCOMPARE(dialogs.lastCall().text, "No access");
        QCOMPARE(scalar("select Name_Currency from Currency where ID_Currency = 2").toString(), "old");
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
