// The job window's money grids: the summary and the profit on materials show
// a column per currency of the Currency table, in its order, and each row's
// amount in the one column of its currency. Rows in five currencies (the
// four every database starts with and one the firm added) through works,
// supplies, consumption, work done, pays and incomes; the sums are checked
// against the tables themselves, not against the views.

#include "tst_jobform_fixture.h"

#include "framework/BaseGrid.h"
#include "framework/Currencies.h"
#include "framework/ZundDBGrid.h"

#include <kit/data/Money.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/GridColumn.h>

#include <QHeaderView>
#include <QMap>

namespace {

// Each row's amount and currency, straight from the tables.
const char* const kSummaryAmounts =
    "select ICurrency, Summa from ("
    " select ICurrency, Summa from Works where Active"
    " union all select ICurrency, Summa from Supply where Active"
    " union all select ICurrency, Summa from RasMat where Active"
    " union all select w.ICurrency as ICurrency, p.Summa as Summa from WorkPerson p"
    "   join Works w on w.ID_Work = p.IWork where p.Active"
    " union all select ICurrency, Value_Pay as Summa from Pays where Active"
    " union all select ICurrency, Value_Incom as Summa from Incom where Active) as t";
// The profit of a consumption is its price less the supply's, times the amount, in the
// consumption's currency. With the rows of addRows() that is (22.75 - 20.50) x c, so 6.75 for
// currency 3.
const char* const kProfitAmounts =
    "select r.ICurrency as ICurrency, (r.UnitPrice - s.UnitPrice) * r.Amount as Summa"
    " from RasMat r join Supply s on s.ID_Supply = r.ISupply where r.Active";

} // namespace

// Each test starts from a database without demo rows, so the rows seeded here are the ones both
// the window and the check queries work on.
class TestJobFormMoney : public QObject {
    Q_OBJECT
    JobFormFixture f;

    // One object, one material, one person; in every currency a work with
    // work done on it, a supply, a consumption of it, a pay and an income.
    void seed(const QList<int>& currencies)
    {
        // The object with key 2, the material and the person with key 1 come first, because
        // addRows() refers to them by these numbers.
        f.conn->exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values "
                     "(1, 0, 0, 1, 'Объекты', ''), (2, 1, 1, 0, 'Дом', 'Дом');");
        f.conn->exec("insert into Materials (ID_Material, Name_Material, Mark_Material) values "
                     "(1, 'Цемент', 'М500');");
        f.conn->exec("insert into Persons (ID_Person, FIO) values (1, 'Петров');");
        for (int c : currencies)
            addRows(c);
    }

    void addRows(int c)
    {
        // The key of the work and of the supply is ten times the currency's, 30 for currency 3, so
        // a further currency can be added later without a clash. Active is left to the tables'
        // defaults, and the check queries count only active rows.
        const QVariantMap p {{"c", c}, {"k", c * 10}};
        // The currency's number goes into the amounts, so a sum put in the wrong column shows. For
        // currency 3 the six rows are 1003.25, 103, 205, 68.25, 303 and 5003, together 6685.50.
        f.conn->exec("insert into Works (ID_Work, IObject, Name_Work, Summa, ICurrency) values "
                     "(:k, 2, 'Кладка', 1000 + :c + 0.25, :c);",
                     p);
        // No currency is given for work done: it is taken from the work the row points to, as the
        // join in the check query does.
        f.conn->exec("insert into WorkPerson (IWork, IPerson, Amount, Cost, Summa) values "
                     "(:k, 1, 2, 50, 100 + :c);",
                     p);
        f.conn->exec("insert into Supply (ID_Supply, IMaterial, Amount, Unit, UnitPrice, Summa, ICurrency) "
                     "values (:k, 1, 10, 'т', 20.50, 205, :c);",
                     p);
        f.conn->exec("insert into RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency) values "
                     "(2, :k, :c, 22.75, 22.75 * :c, :c);",
                     p);
        f.conn->exec("insert into Pays (Name_Pay, Value_Pay, ICurrency, IPerson) values "
                     "('Аванс', 300 + :c, :c, 1);",
                     p);
        f.conn->exec("insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency) values "
                     "(2, 'Оплата', 5000 + :c, :c);",
                     p);
    }

    // Cents per currency, summed here from the rows' amounts.
    QMap<int, qint64> expectedSums(const char* amounts)
    {
        // Whole cents are added up, so no fraction is lost on the way. A currency without rows
        // gets no entry at all, which lets a test check the keys.
        QMap<int, qint64> out;
        // Relies on the order of the columns in the two queries above: the currency first, then
        // the amount.
        for (const QVariantList& r : f.conn->select(QString::fromLatin1(amounts)).rows)
            out[r.value(0).toInt()] += kit::Money::fromValue(r.value(1)).cents();
        return out;
    }

    static QStringList moneyFieldsOnScreen(kit::DataGrid* grid)
    {
        // Collects the fields that stand between Name_Currency and Commited, in the order on
        // screen. "after" is set only once a column has been dealt with, so Name_Currency itself
        // stays out. Without that column the list is empty, and the comparison fails.
        QStringList out;
        bool after = false;
        for (kit::GridColumn* c : grid->columnsInPosition()) {
            if (c->fieldName() == QLatin1String("Commited"))
                break;
            if (after)
                out << c->fieldName();
            after = after || c->fieldName() == QLatin1String("Name_Currency");
        }
        return out;
    }

    // The grid and the data set behind it; both belong to the window and are only pointed to.
    struct Grid {
        kit::DataGrid* grid;
        kit::DataSet* rows;
    };
    // Brings the sheet to the front before handing out its grid, as the columns are brought up to
    // date on showing. Any name but "summary" gives the profit on materials.
    Grid shownGrid(TJobForm* w, const QString& which)
    {
        if (which == QLatin1String("summary")) {
            f.show(the<kit::TabSheet>(w, "TabSheet1"));
            return {the<TBaseGrid>(w, "gridPasport"), the<kit::DataSet>(w, "dsPivotSum")};
        }
        f.show(the<kit::TabSheet>(w, "TabSheetMatNavar"));
        return {the<TZundDBGrid>(w, "GridPivotRasMat"), the<kit::DataSet>(w, "dsPivotRasMat")};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init()
    {
        // No demo rows: they would mix with the seeded ones in the sums. The fifth currency is
        // added before the rows that use it, and before any test opens the window.
        f.init(false);
        f.conn->exec("insert into Currency (ID_Currency, Name_Currency) values (5, 'Тенге');");
        seed({1, 2, 3, 4, 5});
    }
    void cleanup()
    {
        // Holds for every test here: no message box may have come up. It is asked before
        // f.cleanup(), which drops the recorded dialogs.
        QCOMPARE(f.boxTexts(), QStringList());
        f.cleanup();
    }

    void eachCurrencyHasAColumnWithItsSum_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("amountField");
        QTest::addColumn<QString>("heading");
        // The last value is the upper title expected over each money column; the summary has none.
        QTest::newRow("summary") << "summary" << kSummaryAmounts << "Summa" << QString();
        QTest::newRow("profit") << "profit" << kProfitAmounts << "Profit" << TranslateKey("TNS_PROFIT");
    }
    void eachCurrencyHasAColumnWithItsSum()
    {
        QFETCH(QString, which);
        QFETCH(QString, amounts);
        QFETCH(QString, amountField);
        QFETCH(QString, heading);
        TJobForm* w = f.open(QSize(1280, 800));
        const Grid g = shownGrid(w, which);
        QVERIFY(g.rows->isActive());

        // In the table's order, headed by the currencies' names.
        const QStringList names {TranslateKey("TNS_RUB"), TranslateKey("TNS_DOLL"), TranslateKey("TNS_EURO"),
                                 TranslateKey("TNS_UE"), QStringLiteral("Тенге")};
        // The first four currencies have fixed field names, while an added one is named by its
        // key, so key 5 gives Summa5.
        const QStringList fields {"SummaRub", "SummaDoll", "SummaEuro", "SummaUE", "Summa5"};
        QCOMPARE(moneyFieldsOnScreen(g.grid), fields);
        for (int i = 0; i < fields.size(); ++i) {
            kit::GridColumn* c = g.grid->columnByField(fields[i]);
            QCOMPARE(c->titleBottom(), names[i]);
            QCOMPARE(c->titleTop(), heading);
        }

        // Each currency's sum, as the tables give it, in the footer.
        const QMap<int, qint64> sums = expectedSums(amounts.toLatin1().constData());
        // Makes sure all five currencies have rows, since the loop below goes over these keys and
        // would silently check fewer.
        QCOMPARE(sums.keys(), (QList<int> {1, 2, 3, 4, 5}));
        for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
            kit::GridColumn* c = g.grid->columnByField(MoneyFieldOf(it.key()));
            // The footer is compared in cents, then as text in the program's locale. For currency
            // 3 the summary has 668550 cents and the profit 675.
            QCOMPARE(g.grid->footerSumCents(c), it.value());
            QCOMPARE(g.grid->footerDisplayText(c), kit::Money(it.value()).toLocaleText(kit::text::locale()));
        }

        // Every money row in exactly one column: its currency's.
        QCOMPARE(g.rows->recordCount(), int(f.conn->select(amounts).rows.size()));
        const int amount = g.rows->fieldByName(amountField)->index();
        const int currency = g.rows->fieldByName("ID_Currency")->index();
        // Collects the money columns that are not null in a row. Exactly one may be, the one of
        // the row's currency; after that check filled[0] is sure to exist.
        for (int r = 0; r < g.rows->recordCount(); ++r) {
            QStringList filled;
            for (const QString& field : fields)
                if (!g.rows->valueAt(r, g.rows->fieldByName(field)->index()).isNull())
                    filled << field;
            QCOMPARE(filled, QStringList {MoneyFieldOf(g.rows->valueAt(r, currency).toInt())});
            // Compared as money, so it does not matter if the two fields hold their numbers in
            // different types.
            QCOMPARE(kit::Money::fromValue(g.rows->valueAt(r, g.rows->fieldByName(filled[0])->index())),
                     kit::Money::fromValue(g.rows->valueAt(r, amount)));
        }
    }

    void aCurrencyAddedMeanwhileComesOnTheNextShowing_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("amounts");
        QTest::newRow("summary") << "summary" << kSummaryAmounts;
        QTest::newRow("profit") << "profit" << kProfitAmounts;
    }
    void aCurrencyAddedMeanwhileComesOnTheNextShowing()
    {
        QFETCH(QString, which);
        QFETCH(QString, amounts);
        TJobForm* w = f.open();
        Grid g = shownGrid(w, which);
        // The column must not be there yet, or finding it later would prove nothing.
        QVERIFY(!g.grid->columnByField("Summa6"));

        f.conn->exec("insert into Currency (ID_Currency, Name_Currency) values (6, 'Сом');");
        addRows(6);
        // Going to another sheet and back is the next showing: the currency was added behind the
        // window's back while the grid was already up. The grid is fetched again after that, and
        // the column looked up only then.
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        g = shownGrid(w, which);
        kit::GridColumn* som = g.grid->columnByField("Summa6");
        QVERIFY(som);
        QCOMPARE(som->titleBottom(), QStringLiteral("Сом"));
        QCOMPARE(moneyFieldsOnScreen(g.grid),
                 (QStringList {"SummaRub", "SummaDoll", "SummaEuro", "SummaUE", "Summa5", "Summa6"}));
        QCOMPARE(g.grid->footerSumCents(som), expectedSums(amounts.toLatin1().constData()).value(6));

        // The filter row names the added column as a column of the view.
        g.grid->setFilterText(som->index(), QStringLiteral("> 0"), true);
        JobFormFixture::idle();
        int inSom = 0;
        for (const QVariantList& r : f.conn->select(amounts).rows)
            inSom += r.value(0).toInt() == 6;
        // Six rows in the summary, one per table, and a single one in the profit.
        QCOMPARE(g.rows->recordCount(), inSom);
        // So do the value list under it and the title sort.
        g.grid->setCurrentColumn(som);
        JobFormFixture::idle();
        // The title can be clicked only while it is on screen, and a column this far to the right
        // may not be.
        g.grid->scrollTo(g.grid->model()->index(0, som->index()));
        QHeaderView* titles = g.grid->horizontalHeader();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(som->index()) + 4, 4));
        JobFormFixture::idle();
        // The click has set a sort on the column, and the filter still holds after it: the same
        // rows, only in order.
        QVERIFY(som->sortMarker() != kit::SortMarker::None);
        QCOMPARE(g.rows->recordCount(), inSom);
        g.grid->clearFilter();
        JobFormFixture::idle();
        // With the filter gone the rows of all six currencies are back, 36 in the summary and 6 in
        // the profit.
        QCOMPARE(g.rows->recordCount(), int(f.conn->select(amounts).rows.size()));
    }

    void theSummarysValueListsReadAnAddedColumn()
    {
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheet1"));
        // The value list and the grouping read from the summary's own source.
        QVERIFY(w->MainTableName().contains(QLatin1String("as Summa5")));
        const kit::Connection::Rows rows =
            f.conn->select(QStringLiteral("select Summa5 from %1 where Summa5 is not null group by Summa5;")
                               .arg(w->MainTableName()));
        // The groups are the distinct amounts in currency 5: 1005.25, 105, 205, 113.75, 305 and
        // 5005. No two are equal, so the six rows make six groups.
        QCOMPARE(int(rows.rows.size()), 6);
    }
};

QTEST_MAIN(TestJobFormMoney)
#include "tst_jobform_money.moc"
