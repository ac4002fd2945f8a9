// The statements the job window runs when it opens, is shown and is brought
// to the front: each data set read once, nothing read again while the
// database stays as it was, and a list changed by another connection or by
// this one read again on the next activation.

#include "tst_jobform_fixture.h"

#include <kit/data/Connection.h>
#include <kit/grid/DataGrid.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/FilterCell.h>
#include <kit/grid/FilterCondition.h>
#include <kit/grid/FilterRow.h>
#include <kit/grid/GridColumn.h>

#include <algorithm>

class TestJobFormReads : public QObject {
    Q_OBJECT

    JobFormFixture f;
    QStringList m_log;

    void startLog()
    {
        m_log.clear();
        f.conn->setStatementLog([this](const QString& sql) { m_log << sql; });
    }

    // How often each data set's own statement ran since the log began.
    QMap<QString, int> reads(const QStringList& names) const
    {
        QMap<QString, int> out;
        for (const QString& name : names) {
            const QString sql = the<kit::DataSet>(f.form, name.toLatin1().constData())->commandText();
            out[name] = int(m_log.count(sql));
        }
        return out;
    }

    static QMap<QString, int> each(const QStringList& names, int n)
    {
        QMap<QString, int> out;
        for (const QString& name : names)
            out[name] = n;
        return out;
    }

    void bringToFront()
    {
        f.form->FormDeactivate();
        f.form->FormActivate();
        JobFormFixture::idle();
    }

    static QStringList windowSets()
    {
        return {QStringLiteral("dsObjectTree"),  QStringLiteral("dsPivotSum"),  QStringLiteral("dsCurrency"),
                QStringLiteral("dsRasMatState"), QStringLiteral("dsPersonals"), QStringLiteral("dsMaterial")};
    }

    // Another copy of the program: a connection of its own on the database.
    std::unique_ptr<kit::Connection> otherCopy()
    {
        auto c = std::make_unique<kit::Connection>();
        c->setDatabaseName(f.conn->databaseName());
        c->open();
        return c;
    }

private slots:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        if (f.conn)
            f.conn->setStatementLog(nullptr);
        f.cleanup();
    }

    void openingShowingAndActivatingReadEachDataSetOnce()
    {
        // On a server other databases' writes move its mark: one opening of
        // a few must find the server quiet.
        const int openings = f.conn->isServer() ? 8 : 1;
        for (int k = 0; k < openings; ++k) {
            delete f.form;
            startLog();
            f.open();
            if (reads(windowSets()) == each(windowSets(), 1))
                break;
        }
        QVERIFY(f.form->isActiveWindow());
        QCOMPARE(reads(windowSets()), each(windowSets(), 1));
        QVERIFY(the<kit::DataSet>(f.form, "dsPivotSum")->isActive());
        // The works list, as long as the firm's works, waits for its tab.
        QCOMPARE(reads({QStringLiteral("dsWorkView2")}), each({QStringLiteral("dsWorkView2")}, 0));
        QVERIFY(!the<kit::DataSet>(f.form, "dsWorkView2")->isActive());

        // Brought to the front again and again with nothing changed: nothing
        // is read (on a server other databases' writes move its mark, so one
        // round of a few must find the server quiet).
        const bool server = f.conn->isServer();
        bool quiet = false;
        for (int round = 0; round < (server ? 8 : 3) && !(server && quiet); ++round) {
            startLog();
            bringToFront();
            const bool none = reads(windowSets()) == each(windowSets(), 0);
            if (!server)
                QCOMPARE(reads(windowSets()), each(windowSets(), 0));
            quiet = quiet || none;
        }
        QVERIFY(quiet);
        // The lists are still open and on their rows.
        for (const QString& name : windowSets())
            QVERIFY2(the<kit::DataSet>(f.form, name.toLatin1().constData())->isActive(), qPrintable(name));
    }

    void aShownTabIsNotReadAgainOnActivation()
    {
        f.open();
        f.show(the<kit::TabSheet>(f.form, "TabSheetWork"));
        f.select(3);
        kit::DataSet* works = the<kit::DataSet>(f.form, "dsWorkView");
        QVERIFY(works->isActive());
        const int current = JobFormFixture::key(works, "ID_Work");
        startLog();
        bringToFront();
        if (!f.conn->isServer())
            QCOMPARE(reads({QStringLiteral("dsWorkView"), QStringLiteral("dsWork")}),
                     each({QStringLiteral("dsWorkView"), QStringLiteral("dsWork")}, 0));
        QVERIFY(works->isActive());
        QCOMPARE(JobFormFixture::key(works, "ID_Work"), current);
    }

    void theWorksListIsReadWhenItsTabFirstShows()
    {
        f.open();
        const QStringList works {QStringLiteral("dsWorkView2")};
        startLog();
        bringToFront();
        f.show(the<kit::TabSheet>(f.form, "TabSheetWork"));
        f.show(the<kit::TabSheet>(f.form, "TabSheetSupply"));
        f.show(the<kit::TabSheet>(f.form, "TabSheetIncom"));
        QCOMPARE(reads(works), each(works, 0));
        QVERIFY(!the<kit::DataSet>(f.form, "dsWorkView2")->isActive());

        f.show(the<kit::TabSheet>(f.form, "TabSheetPersonalWork"));
        QCOMPARE(reads(works), each(works, 1));
        kit::DataSet* list = the<kit::DataSet>(f.form, "dsWorkView2");
        QVERIFY(list->isActive());
        QVERIFY(!list->isEmpty());
        // The work editor offers it.
        QCOMPARE(the<kit::DbLookupCombo>(f.form, "editWorkPersonWork")->listSource()->dataSet(), list);

        // Left, shown again and the window brought to the front: read once
        // for all while nothing changed.
        f.show(the<kit::TabSheet>(f.form, "TabSheet1"));
        QVERIFY(list->isActive());
        f.show(the<kit::TabSheet>(f.form, "TabSheetPersonalWork"));
        bringToFront();
        if (!f.conn->isServer())
            QCOMPARE(reads(works), each(works, 1));
        QVERIFY(list->isActive());
    }

    void aFilterValueListIsReadOnItsFirstDropDown()
    {
        f.open();
        auto* grid = the<kit::DataGrid>(f.form, "gridPasport");
        QVERIFY(grid->filterRowVisible());
        auto listReads = [this] {
            return int(std::count_if(m_log.cbegin(), m_log.cend(), [](const QString& sql) {
                return sql.contains(QLatin1String(" group by "));
            }));
        };
        startLog();
        grid->setCurrentColumn(grid->columnByField(QStringLiteral("Name")));
        grid->setCurrentColumn(grid->columnByField(QStringLiteral("Title")));
        QCOMPARE(listReads(), 0);
        const int title = grid->columnByField(QStringLiteral("Title"))->index();
        QVERIFY(grid->filterRow()->cell(title)->showValueList());
        QCOMPARE(listReads(), 1);
        QVERIFY(grid->filterValueList(title).contains(kit::FilterCondition::sqlString(
            f.scalar(QStringLiteral("select min(Title) from PivotView")).toString())));
        // Dropped down again in the same column: the list read stays.
        QVERIFY(grid->filterRow()->cell(title)->showValueList());
        QCOMPARE(listReads(), 1);
    }

    void aChangeIsReadOnTheNextActivation_data()
    {
        QTest::addColumn<bool>("elsewhere"); // another connection, or this copy's own
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tab"); // shown first: the list is read with it
        const QString material = QStringLiteral("update Materials set Name_Material = 'Changed name' where "
                                                "ID_Material = (select min(ID_Material) from Materials);");
        const QString currency = QStringLiteral("update [Currency] set Name_Currency = 'Changed name' where "
                                                "ID_Currency = (select min(ID_Currency) from [Currency]);");
        const QString work = QStringLiteral(
            "update Works set Name_Work = 'Changed name' where ID_Work = (select min(ID_Work) from Works);");
        QTest::newRow("material, another copy") << true << material << "dsMaterial"
                                                << "Name_Material"
                                                << "Changed name" << QString();
        QTest::newRow("material, this copy") << false << material << "dsMaterial"
                                             << "Name_Material"
                                             << "Changed name" << QString();
        QTest::newRow("currency, another copy") << true << currency << "dsCurrency"
                                                << "Name_Currency"
                                                << "Changed name" << QString();
        QTest::newRow("work, another copy") << true << work << "dsWorkView2"
                                            << "Name_Work"
                                            << "Changed name"
                                            << "TabSheetPersonalWork";
        QTest::newRow("work in the summary, another copy") << true << work << "dsPivotSum"
                                                           << "Name"
                                                           << "Changed name" << QString();
    }

    void aChangeIsReadOnTheNextActivation()
    {
        QFETCH(bool, elsewhere);
        QFETCH(QString, change);
        QFETCH(QString, dataSet);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, tab);
        f.open();
        if (!tab.isEmpty())
            f.show(the<kit::TabSheet>(f.form, tab.toLatin1().constData()));
        kit::DataSet* ds = the<kit::DataSet>(f.form, dataSet.toLatin1().constData());
        QVERIFY(!ds->locate(field, value));
        std::unique_ptr<kit::Connection> other = elsewhere ? otherCopy() : nullptr;
        QVERIFY((elsewhere ? other.get() : f.conn)->exec(change) > 0);
        startLog();
        bringToFront();
        QCOMPARE(reads({dataSet}), each({dataSet}, 1));
        QVERIFY2(ds->locate(field, value), qPrintable(dataSet));
        // Once read, the change is the state the next activation compares with.
        if (!f.conn->isServer()) {
            startLog();
            bringToFront();
            QCOMPARE(reads({dataSet}), each({dataSet}, 0));
        }
        if (other)
            other->close();
    }
};

QTEST_MAIN(TestJobFormReads)
#include "tst_jobform_reads.moc"
