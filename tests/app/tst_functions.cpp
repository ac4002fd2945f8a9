// The shared routines over the shared query, on a real database.

#include "access/ZundADOQuery.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DbError.h"
#include "kit/ui/Abort.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestProgram.h"

#include <QTest>

#include <memory>

// Every test gets a new program with its own database, and the shared query's access hook writes
// down what it is asked. The tests can thus compare results, exact statements and the rights
// letter that went with them.
class TestFunctions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    // Borrowed from m_program, as is m_qry: both are valid only between init() and cleanup().
    kit::Connection* m_conn = nullptr;
    TZundADOQuery* m_qry = nullptr; // the shared query
    QStringList m_asked;            // "letter sql" of every check of the shared query

    // This and exec() go straight to the connection and past the shared query, so setting up and
    // checking rows adds nothing to m_asked and works even while the hook refuses.
    int scalar(const QString& sql) { return m_conn->scalar(sql).toInt(); }
    void exec(const QString& sql) { m_conn->exec(sql); }

private Q_SLOTS:
    void initTestCase()
    {
        // Loaded once for the whole class. The short texts let the tests compare whole results,
        // such as "works 2"; each dependents text takes its count in place of %d.
        LanguageFile = new TLangFile;
        LanguageFile->loadText(QStringLiteral("[Test]\n"
                                              "TNS_ERROR=Err\nTNS_WARNING=Warn\nTNS_INFO=Inf\n"
                                              "TNS_MESSAGE_OBJECT_DEL=works %d\n"
                                              "TNS_MESSAGE_RASMAT_DEL=consumption %d\n"
                                              "TNS_MESSAGE_DEFECT_DEL=defects %d\n"
                                              "TNS_MESSAGE_WORKPERSON_DEL=people %d\n"
                                              "TNS_SUPPLY_DEL_RASMAT=handed out %d\n"
                                              "TNS_MATERIAL_DEL_SUPPLY=supplies %d\n"));
        // Has to equal the section name in the text loaded above.
        LanguageName = QStringLiteral("Test");
    }

    void init()
    {
        m_program = std::make_unique<TestProgram>(TestProgram::Options::unlocated());
        QVERIFY(m_program->isValid());
        m_conn = &m_program->conn();
        m_qry = &m_program->query();
        m_asked.clear();
        // The hook leaves its last argument alone, so the preset answer stands and the statements
        // run. An entry looks like "R " followed by the SQL, its lines joined by newlines. The
        // cast relies on the sender being a kit::Query, which holds as the hook sits on the shared
        // query.
        m_qry->OnCheckAccess = [this](QObject* sender, const QString& state, bool&) {
            m_asked << state + QLatin1Char(' ') +
                    static_cast<kit::Query*>(sender)->sql().join(QLatin1Char('\n'));
        };
    }

    void cleanup()
    {
        // The borrowed pointers are cleared before the program that owns their targets goes away.
        m_qry = nullptr;
        m_conn = nullptr;
        m_program.reset();
    }

    void messageBoxes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("flags");
        QTest::newRow("error") << 0 << "Err" << (kit::MB_OK | kit::MB_ICONERROR);
        QTest::newRow("warning") << 1 << "Warn" << (kit::MB_OK | kit::MB_ICONWARNING);
        QTest::newRow("info") << 2 << "Inf" << (kit::MB_OK | kit::MB_ICONINFORMATION);
    }

    void messageBoxes()
    {
        QFETCH(int, which);
        QFETCH(QString, caption);
        QFETCH(int, flags);
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        dialogs.answerMessageBox(kit::IDOK);
        // The carriage return in the text must reach the box unchanged; it is the line separator
        // that the dependents texts below use.
        const int r = which == 0 ? ShowError(QStringLiteral("a\rb"))
            : which == 1         ? ShowWarning(QStringLiteral("a\rb"))
                                 : ShowInfo(QStringLiteral("a\rb"));
        QCOMPARE(r, kit::IDOK);
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        QCOMPARE(dialogs.lastCall().text, QStringLiteral("a\rb"));
        QCOMPARE(dialogs.lastCall().caption, caption);
        QCOMPARE(dialogs.lastCall().flags, flags);
    }

    void countRowsSendsExactStatement()
    {
        exec(QStringLiteral("insert into Works (IObject) values (5), (5), (6);"));
        QCOMPARE(CountRows(QStringLiteral("Works"), QStringLiteral("IObject"), 5), 2);
        // The statement is compared to the letter, double spaces included, and the list form also
        // proves that the rights were asked exactly once, for reading.
        QCOMPARE(m_asked,
                 QStringList {
                     QStringLiteral("R  SELECT count(*) as [count]  FROM Works WHERE Works.IObject = 5 ;")});
        // The query is shared, so a count has to leave it closed for the next user.
        QVERIFY(!m_qry->isActive());
    }

    void objectDependentsJoinsLinesWithCarriageReturns()
    {
        exec(QStringLiteral("insert into Works (IObject) values (7), (7);"));
        exec(QStringLiteral("insert into Defects (IObject) values (7);"));
        // Each kind with rows gives one line ended by a carriage return, the last one too. Kinds
        // with a count of zero are left out, so object 8, which has none, gives an empty text.
        QCOMPARE(ObjectDependentsText(7), QStringLiteral("works 2\rdefects 1\r"));
        QCOMPARE(ObjectDependentsText(8), QString());
    }

    void materialDependentsCountSupplies()
    {
        exec(QStringLiteral("insert into Supply (IMaterial) values (4), (4), (5);"));
        QCOMPARE(MaterialDependentsText(4), QStringLiteral("supplies 2\r"));
        QCOMPARE(MaterialDependentsText(5), QStringLiteral("supplies 1\r"));
        QCOMPARE(MaterialDependentsText(6), QString());
        // A count of zero is still asked for: the last check is the one for material 6, which has
        // no supplies.
        QCOMPARE(m_asked.last(),
                 QStringLiteral("R  SELECT count(*) as [count]  FROM Supply WHERE Supply.IMaterial = 6 ;"));
    }

    void workAndSupplyDependents()
    {
        exec(QStringLiteral("insert into WorkPerson (IWork) values (3), (3), (4);"));
        exec(QStringLiteral("insert into RasMat (ISupply) values (9);"));
        // With false the rows are only counted; the next line checks that both are still there.
        QCOMPARE(WorkDependentsText(3, false), QStringLiteral("people 2\r"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from WorkPerson where IWork = 3")), 2);
        QCOMPARE(SupplyDependentsText(9, false), QStringLiteral("handed out 1\r"));
        // With true the text still tells the count from before the deletion, 2, and the rows are
        // gone afterwards.
        QCOMPARE(WorkDependentsText(3, true), QStringLiteral("people 2\r"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from WorkPerson where IWork = 3")), 0);
        // Deletes without a row to report, and leaves other works alone.
        QCOMPARE(WorkDependentsText(3, true), QString());
        // Three rows went in, two for work 3 and one for work 4; the one left belongs to work 4.
        QCOMPARE(scalar(QStringLiteral("select count(*) from WorkPerson")), 1);
    }

    void distinctValuesStopsAtHundredAndFoldsCase()
    {
        // 150 pairs that differ only in letter case (Cyrillic), interleaved by
        // the binary order: the duplicates must neither show nor count.
        exec(QStringLiteral(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < 149) "
            "insert into Supply (Vendor) select 'к' || iif(i < 10, '00', iif(i < 100, '0', '')) || i || 'я' "
            "from n "
            "union all select 'к' || iif(i < 10, '00', iif(i < 100, '0', '')) || i || 'Я' from n;"));
        // A null must not turn up as a value of its own, nor use up one of the hundred places.
        exec(QStringLiteral("insert into Supply (Vendor) values (null);"));
        const QStringList values = DistinctValues(QStringLiteral("Supply"), QStringLiteral("Vendor"));
        // The 300 texts make 150 values when case is ignored, and the list stops at 100 of them:
        // 000 to 099. If the limit were applied before folding, the pairs would use it up and
        // fewer values would come out.
        QCOMPARE(values.size(), 100);
        // The capital spelling stands for the pair because Я comes before я in binary order. The
        // numbers are padded to three digits so that text order is also number order.
        QCOMPARE(values.first(), QStringLiteral("к000Я"));
        QCOMPARE(values.last(), QStringLiteral("к099Я"));
        // Read without the rights check.
        QVERIFY(m_asked.isEmpty());
    }

    void distinctValuesOfNullsIsEmpty()
    {
        // First a table with no rows at all, then one whose rows hold nothing but nulls; both give
        // an empty list.
        QVERIFY(DistinctValues(QStringLiteral("Supply"), QStringLiteral("Vendor")).isEmpty());
        exec(QStringLiteral("insert into Supply (Vendor) values (null), (null);"));
        QVERIFY(DistinctValues(QStringLiteral("Supply"), QStringLiteral("Vendor")).isEmpty());
    }

    void maxValue()
    {
        // An empty table gives 0 and not an error. After three inserts into the new database the
        // highest key is 3.
        QCOMPARE(MaxValue(QStringLiteral("Works"), QStringLiteral("ID_Work")), 0);
        exec(QStringLiteral("insert into Works (IObject) values (1), (1), (1);"));
        QCOMPARE(MaxValue(QStringLiteral("Works"), QStringLiteral("ID_Work")), 3);
    }

    void sumColumnText_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("text");
        // A sum of zero is shown as an empty text, not as "0.00", just like a column without rows.
        QTest::newRow("zero sum") << "5, -5"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("half") << "1234.5"
                              << "1234.50";
        // As doubles, 0.1 and 0.2 add up to slightly more than 0.3; the text must still be the
        // rounded two places.
        QTest::newRow("tenths") << "0.1, 0.2"
                                << "0.30";
        QTest::newRow("negative") << "-1.25, 0.2"
                                  << "-1.05";
    }

    void sumColumnText()
    {
        QFETCH(QString, values);
        QFETCH(QString, text);
        // One row per number. The "empty" case splits into no parts and so leaves the table
        // without rows.
        for (const QString& v : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
            exec(QStringLiteral("insert into Works (Summa) values (%1);").arg(v.trimmed()));
        kit::DataSet ds;
        ds.setConnection(m_conn);
        ds.setCommandText(QStringLiteral("select ID_Work, Summa from Works order by ID_Work;"));
        ds.open();
        QCOMPARE(SumColumnText(&ds, QStringLiteral("Summa")), text);
    }

    void sumColumnIsExactToTheCent()
    {
        // 0.1 has no exact binary form, so adding it up 100000 times as doubles would drift. In
        // cents it is 10 times 100000, exactly 1000000, which is 10000.00.
        exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                           "insert into Works (Summa) select 0.1 from n;"));
        kit::DataSet ds;
        ds.setConnection(m_conn);
        ds.setCommandText(QStringLiteral("select ID_Work, Summa from Works order by ID_Work;"));
        ds.open();
        // An arbitrary row in the middle: summing walks the data set, and has to come back here
        // and switch the controls on again.
        ds.setRecNo(77);
        QCOMPARE(SumColumnCents(&ds, QStringLiteral("Summa")), qint64(1000000));
        QCOMPARE(SumColumn(&ds, QStringLiteral("Summa")), 10000.0);
        QCOMPARE(SumColumnText(&ds, QStringLiteral("Summa")), QStringLiteral("10000.00"));
        QCOMPARE(ds.recNo(), 77);
        QVERIFY(!ds.controlsDisabled());
    }

    void sumColumnOnClosedDataSet()
    {
        kit::DataSet ds;
        ds.setConnection(m_conn);
        ds.setCommandText(QStringLiteral("select Summa from Works;"));
        // The data set was never opened. Summing it has to throw rather than return 0, which would
        // look like a real total.
        try {
            SumColumn(&ds, QStringLiteral("Summa"));
            QFAIL("no error");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Dataset no t active for sum."));
        }
    }

    void refreshKeepPosition()
    {
        // IObject runs from 1 to 10 in key order, so the record number and the value can be
        // checked against each other.
        exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10) "
                            "insert into Works (IObject) select i from n;"));
        kit::DataSet ds;
        ds.setConnection(m_conn);
        ds.setCommandText(QStringLiteral("select ID_Work, IObject from Works order by ID_Work;"));
        ds.open();
        ds.setRecNo(7);
        RefreshKeepPosition(&ds, false);
        QCOMPARE(ds.recNo(), 7);
        QCOMPARE(ds.fieldByName(QStringLiteral("IObject"))->asInteger(), 7);

        exec(QStringLiteral("delete from Works where IObject > 4;"));
        RefreshKeepPosition(&ds, false);
        QCOMPARE(ds.recordCount(), 4);
        // Position 7 no longer exists after the delete, so the cursor stops at the last of the
        // four rows.
        QCOMPARE(ds.recNo(), 4);

        exec(QStringLiteral("insert into Works (IObject) values (20), (21);"));
        ds.first();
        RefreshKeepPosition(&ds, true);
        // With true the old position is dropped for the last row: the cursor stood on row 1 and
        // ends on 6, the four rows left plus the two new ones.
        QCOMPARE(ds.recNo(), 6);
        QVERIFY(!ds.controlsDisabled());

        // A failing reopen does not reach the caller, but is shown; a closed
        // data set is left alone.
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        dialogs.answerMessageBox(kit::IDOK);
        // The data set is still open with its old rows, so the wrong field name is only met when
        // the refresh opens it again.
        ds.setCommandText(QStringLiteral("select nosuch from Works;"));
        RefreshKeepPosition(&ds, false);
        QVERIFY(!ds.isActive());
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        QVERIFY(dialogs.messageBoxes().first().text.contains(QStringLiteral("nosuch")));
        // The failed refresh left the data set closed, so this call does nothing; the box count
        // stays at 1.
        RefreshKeepPosition(&ds, false);
        QCOMPARE(dialogs.messageBoxes().size(), 1);
    }

    void queryFieldRefusedExecuteRunsNothing()
    {
        // Replaces the recording hook of init() with one that keeps just the letter and refuses.
        m_qry->OnCheckAccess = [this](QObject*, const QString& state, bool& allow) {
            m_asked << state;
            allow = false;
        };
        // With no field name the statement is executed, not opened, and asks for "A". A refusal
        // here returns null without an exception, unlike the refused open in the next test.
        QCOMPARE(QueryField(QStringLiteral("insert into Works (IObject) values (1);"), QString(), true),
                 nullptr);
        QCOMPARE(m_asked, QStringList {QStringLiteral("A")});
        QCOMPARE(scalar(QStringLiteral("select count(*) from Works")), 0);
        // Without the check the same statement runs and nobody is asked.
        QueryField(QStringLiteral("insert into Works (IObject) values (1);"), QString(), false);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Works")), 1);
        QCOMPARE(m_asked.size(), 1);
    }

    void queryFieldRefusedOpenAborts()
    {
        m_qry->OnCheckAccess = [](QObject*, const QString&, bool& allow) { allow = false; };
        // A caller that reads a value has to be stopped, since there is no field to hand back;
        // Abort does that without counting as an error.
        QVERIFY_THROWS_EXCEPTION(kit::Abort,
                                 QueryField(QStringLiteral("select 1 as x;"), QStringLiteral("x"), true));
        QVERIFY_THROWS_EXCEPTION(kit::Abort,
                                 CountRows(QStringLiteral("Works"), QStringLiteral("IObject"), 1));
        QVERIFY(!m_qry->isActive());
        // Without the check the hook is left out and put back, even on failure.
        QCOMPARE(QueryField(QStringLiteral("select 41 + 1 as x;"), QStringLiteral("x"), false)->asInteger(),
                 42);
        // The statement itself fails while the hook is out of place. The check after it proves
        // that the hook came back anyway; otherwise later statements on the shared query would run
        // unasked.
        QVERIFY_THROWS_EXCEPTION(
            kit::DbError,
            QueryField(QStringLiteral("select nosuch from Works;"), QStringLiteral("nosuch"), false));
        QVERIFY(bool(m_qry->OnCheckAccess));
    }

    void queryFieldUnknownFieldIsAnError()
    {
        // The query opens, but its result has no such field. That has to throw, so callers don't
        // get a null field to read from.
        QVERIFY_THROWS_EXCEPTION(kit::DbError,
                                 QueryField(QStringLiteral("select 1 as x;"), QStringLiteral("y"), true));
    }

    void versionAndIfElse()
    {
        QCOMPARE(GetVersionString(), QStringLiteral("2.3"));
        QCOMPARE(IfElseText(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
        QCOMPARE(IfElseText(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
        // The single quote is doubled and the whole text put in single quotes; double quotes pass
        // through as they are.
        QCOMPARE(SqlQuoted(QStringLiteral("l'euro \"x\"")), QStringLiteral("'l''euro \"x\"'"));
    }
};

QTEST_MAIN(TestFunctions)
#include "tst_functions.moc"
