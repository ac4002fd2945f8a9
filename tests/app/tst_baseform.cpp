/*
 * Drives table windows derived from TBaseForm through their actions, buttons, tree and activation,
 * then checks what reaches the main data set, the grid and the stored settings. One database with
 * a small GroupT table serves the whole run, while windows and scripted dialogs are made anew for
 * a test. showAndSettle does by hand what the event loop would do, and later checks of layout,
 * status or enabled actions have to follow another idle update. No language file is open outside
 * the test that writes one, so expected texts such as TNS_NULL are the keys themselves.
 */
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"
#include "support/TestTableForm.h"

#include "access/ZundADODataSet.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/ui/Abort.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kit;

namespace {

// Rows for grouping: nulls, empty strings, an apostrophe, repeated pairs.
const char* kGroupRows = R"(
create table GroupT (ID integer primary key, A varchar(20), B varchar(20), Amount integer);
insert into GroupT values
  (1, 'x', 'p', 5), (2, 'x', 'q', 5), (3, null, 'p', 7), (4, '', null, 7),
  (5, 'O''Brien', 'p', 9), (6, 'x', 'p', 5);
)";

// The window's main grid and grouping tree, found as a user's tool finds them.
template<class Form>
TBaseGrid* mainGrid(const Form& f)
{
    return the<TBaseGrid>(f, "gridPasport");
}
// A template so that a raw pointer, as in clickNode, and the unique_ptr of the tests both work.
template<class Form>
QTreeWidget* groupTree(const Form& f)
{
    return the<QTreeWidget>(f, "GroupTree");
}

// Texts come in tree order, so a comparison checks the order of the groups as well as their
// labels.
QStringList topTexts(QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(0);
    return out;
}

QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// Row indexes run from 0, unlike recNo, and recordCount covers just the rows that pass the filter,
// in sort order. A null and an empty string both come out as an empty text.
QStringList columnValues(DataSet* ds, const char* field)
{
    QStringList out;
    const int f = ds->fieldByName(QLatin1String(field))->index();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, f).toString();
    return out;
}

// Returns null when no label fits. The caller ends the prefix with a space, as in 'A: x ', so that
// a longer value beginning with x does not match.
QTreeWidgetItem* findTop(QTreeWidget* t, const QString& prefix)
{
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0).startsWith(prefix))
            return t->topLevelItem(i);
    return nullptr;
}

} // namespace

class TestBaseForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by the tests, which count on the six rows of GroupT staying as inserted.
    std::unique_ptr<TestProgram> m_program;
    // Replaced for each test, so recorded calls and queued answers do not carry over.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // The caller owns the window. The fixed size gives a known start:
    // storedLayoutComesBackAfterReopening relies on 900 differing from the width it stores.
    TTestTableForm* makeForm(const QString& sql, const QStringList& props = {})
    {
        auto* f = new TTestTableForm(sql, props);
        f->resize(900, 600);
        return f;
    }
    // Shows the window and lets it settle as the event loop would.
    static void showAndSettle(TTestTableForm* f)
    {
        // Activation applies the rights and refreshes the lookups, and the idle run then updates
        // layout, status and actions. Checks made before the last step could see the old state.
        f->show();
        f->FormActivate();
        IdleUpdates::instance()->runNow();
    }
    static void clickNode(TBaseForm* f, QTreeWidgetItem* node)
    {
        // GroupTreeClick takes no node and so depends on the tree's current item being set first.
        groupTree(f)->setCurrentItem(node);
        f->GroupTreeClick();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_program = std::make_unique<TestProgram>(TestProgram::Options {.demo = true, .dir = m_dir.path()});
        QVERIFY(m_program->isValid());
        m_program->conn().execScript(QString::fromUtf8(kGroupRows));
    }
    void init() { m_dialogs = std::make_unique<ScriptedDialogs>(); }
    void cleanup()
    {
        QVERIFY2(m_dialogs->failures().isEmpty(), qPrintable(m_dialogs->failures().join('\n')));
        m_dialogs.reset();
    }
    // Ends the program while m_dir, where its database lies, still exists.
    void cleanupTestCase() { m_program.reset(); }

    // --- the main SQL ------------------------------------------------------------------

    void mainSqlIsParsedAndRewritten_data()
    {
        QTest::addColumn<QString>("sql");
        // The name as parsed, with the white space behind it: a CR when the line ended in CR LF, a
        // space when where follows on the same line, an LF in the row that has no where.
        QTest::addColumn<QString>("table");
        // Everything after the word where up to the semicolon, line breaks included; empty when
        // there is no where.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("tail"); // last lines of the rewritten text
        QTest::newRow("where on its own line, CR LF")
            << "select * from UserView\r\nwhere\r\n1=1\r\n;"
            << "UserView\r"
            << "\r\n1=1\r\n"
            << QStringList {"select * from UserView", "where", "1=1", "", "and ", "1=1;"};
        // With no condition to extend, the rewrite adds where instead of and, so the text still
        // ends in a 1=1 line.
        QTest::newRow("no where") << "select * from MaterialView\n;"
                                  << "MaterialView\n"
                                  << "" << QStringList {"select * from MaterialView", "", "where ", "1=1;"};
        // The parameter condition stays and gets a 1=1 line after it, which the filter row needs
        // as its marker.
        QTest::newRow("parameter condition")
            << "select * from WorkView\r\nwhere ID_Object = :ID;"
            << "WorkView\r"
            << " ID_Object = :ID"
            << QStringList {"select * from WorkView", "where ID_Object = :ID", "and ", "1=1;"};
        QTest::newRow("one line with 1=1")
            << "select * from PivotView where 1=1 ;"
            << "PivotView "
            << " 1=1 " << QStringList {"select * from PivotView where 1=1 ", "and ", "1=1;"};
        // The inner select has a from and commas of its own, yet the table name must run from the
        // first from to where, alias included.
        QTest::newRow("a view with added columns, named as the view")
            << "select * from (select *, iif(ID_Currency = 5, Summa, null) as Summa5 from PivotView) as "
               "PivotView where\r1=1\r;"
            << "(select *, iif(ID_Currency = 5, Summa, null) as Summa5 from PivotView) as PivotView "
            << "\r1=1\r"
            << QStringList {
                   "select * from (select *, iif(ID_Currency = 5, Summa, null) as Summa5 from PivotView) "
                   "as PivotView where",
                   "1=1", "", "and ", "1=1;"};
    }
    void mainSqlIsParsedAndRewritten()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QStringList, tail);
        const TBaseForm::ParsedSql p = TBaseForm::ParseMainSql(sql);
        QCOMPARE(p.tableName, table);
        QCOMPARE(p.whereText, where);
        QCOMPARE(p.baseSql, sql.left(sql.indexOf(';')));
        // Compared line by line, so CR, LF and CR LF all count as one break.
        QCOMPARE(sql::splitLines(p.newText), tail);
        QVERIFY(p.tableNameDefined);
    }

    void formRewritesOpensAndFiltersThroughTheMarkerLine()
    {
        QPointer<TTestTableForm> f = makeForm(QStringLiteral("select * from UserView\r\nwhere\r\n1=1\r\n;"));
        // Creation alone must parse, rewrite and open the data set: the window has not been shown
        // yet.
        QCOMPARE(f->MainTableName(), QStringLiteral("UserView\r"));
        QCOMPARE(f->MainWhereText(), QStringLiteral("\r\n1=1\r\n"));
        QVERIFY(f->MainDataSet()->isActive());
        // Skips the first three lines, select, where and 1=1, which come from the original text;
        // what is left ends with the added condition.
        QCOMPARE(sql::splitLines(f->MainDataSet()->commandText()).mid(3), (QStringList {"", "and ", "1=1;"}));
        QCOMPARE(f->refreshLookupsCalls, 1);
        showAndSettle(f);
        // The filter row finds the first "1=1" line.
        QVERIFY(mainGrid(f)->applyFilterToDataSet(QStringLiteral("Login = 'nobody'")));
        QCOMPARE(f->MainDataSet()->recordCount(), 0);
        delete f;
    }

    void noMainDataSetSaysSo()
    {
        // Queued first, because the constructor of Bare already shows the box.
        m_dialogs->answerMessageBox(IDOK);
        // A window without dsMain. FormCreate is called from this constructor's body, where the
        // overrides of Bare are in force; RefreshLookups fails the test if creation goes on after
        // the message.
        struct Bare : TBaseForm {
            Bare() { FormCreate(); }
            void EditField(const QString&) override { }
            void RefreshLookups() override { QFAIL("creation should have stopped"); }
        } bare;
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QCOMPARE(m_dialogs->messageBoxes().first().text, QStringLiteral("no dsMain"));
        QVERIFY(!bare.MainDataSet());
    }

    // --- grouping --------------------------------------------------------------------------

    void groupingByOneColumnSeparatesNullAndEmpty()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        mainGrid(f)->setCurrentColumn(mainGrid(f)->columnByField(QStringLiteral("A")));
        fire(the<QAction>(f, "GroupCol"));
        // The counts cover all six rows, 1+1+1+3, with null ahead of the empty string and both
        // ahead of the other values.
        QCOMPARE(topTexts(groupTree(f)),
                 (QStringList {"A: TNS_NULL (TNS_AMOUNT=1)", "A: TNS_EMPTY (TNS_AMOUNT=1)",
                               "A: O'Brien (TNS_AMOUNT=1)", "A: x (TNS_AMOUNT=3)"}));
        QVERIFY(mainGrid(f)
                    ->columnByField(QStringLiteral("A"))
                    ->title()
                    .endsWith(QStringLiteral("TNS_GROUP(1)")));
        QCOMPARE(mainGrid(f)->columnByField(QStringLiteral("A"))->titleColor(),
                 std::optional<QColor>(QColor(Qt::blue)));
        QVERIFY(mainGrid(f)->columnByField(QStringLiteral("A"))->titleFont()->underline());
        // The box is looked at only after an idle run, which settles its visibility.
        IdleUpdates::instance()->runNow();
        QVERIFY(!the<QGroupBox>(f, "GroupBox")->isHidden());

        clickNode(f.get(), groupTree(f)->topLevelItem(0));
        // In the data set's filter = NULL does match nulls, unlike in SQL, and selects row 3 only;
        // the empty string in row 4 stays a group of its own.
        QCOMPARE(f->MainDataSet()->filter().trimmed(), QStringLiteral("A = NULL"));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), QStringList {"3"});
        clickNode(f.get(), groupTree(f)->topLevelItem(1));
        QCOMPARE(f->MainDataSet()->filter().trimmed(), QStringLiteral("A = ''"));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), QStringList {"4"});
        clickNode(f.get(), groupTree(f)->topLevelItem(2));
        // The label shows the plain apostrophe, while the filter has to double it or the text
        // would end after O.
        QCOMPARE(f->MainDataSet()->filter().trimmed(), QStringLiteral("A = 'O''Brien'"));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), QStringList {"5"});
        clickNode(f.get(), groupTree(f)->topLevelItem(3));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), (QStringList {"1", "2", "6"}));
    }

    void groupingByTwoColumnsNestsAndFiltersOnBoth()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        f->SetGroupingFields(QStringList {"A", "B"});
        f->BuildGroupTree();
        QTreeWidgetItem* x = findTop(groupTree(f), QStringLiteral("A: x "));
        QVERIFY(x);
        // Of rows 1, 2 and 6, where A is x, two have p and one has q in B.
        QCOMPARE(childTexts(x), (QStringList {"B: p (TNS_AMOUNT=2)", "B: q (TNS_AMOUNT=1)"}));
        // A null outer value still has its inner values.
        QCOMPARE(childTexts(groupTree(f)->topLevelItem(0)), QStringList {"B: p (TNS_AMOUNT=1)"});
        QCOMPARE(childTexts(groupTree(f)->topLevelItem(1)), QStringList {"B: TNS_NULL (TNS_AMOUNT=1)"});
        QVERIFY(mainGrid(f)
                    ->columnByField(QStringLiteral("B"))
                    ->title()
                    .endsWith(QStringLiteral("TNS_GROUP(2)")));

        clickNode(f.get(), x->child(1));
        // A child node filters on its own value and its parent's, inner field first; only row 2
        // has both q and x.
        QCOMPARE(f->MainDataSet()->filter().trimmed(), QStringLiteral("B = 'q' and A = 'x'"));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), QStringList {"2"});
        clickNode(f.get(), groupTree(f)->topLevelItem(0)->child(0));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), QStringList {"3"});
        // The grouping queries live only while the tree is built.
        QVERIFY(!f->GroupQueriesOpen());
        // The queries are looked for as children of the window too, so a closed one that was never
        // freed would be found.
        QVERIFY(f->findChildren<Query*>(QStringLiteral("qry0")).isEmpty());
    }

    void amountColumnLabelDoesNotConfuseTheNodeValue()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        // Gives the column the same label as the count, so the node reads 'TNS_AMOUNT: 5
        // (TNS_AMOUNT=3)' and its value cannot be found by searching for the word alone.
        f->MainDataSet()
            ->fieldByName(QStringLiteral("Amount"))
            ->setDisplayLabel(TranslateKey(QStringLiteral("TNS_AMOUNT")));
        showAndSettle(f.get());
        f->SetGroupingFields(QStringList {"Amount"});
        f->BuildGroupTree();
        QCOMPARE(topTexts(groupTree(f)).first(), QStringLiteral("TNS_AMOUNT: 5 (TNS_AMOUNT=3)"));
        clickNode(f.get(), groupTree(f)->topLevelItem(1));
        // The second node stands for 7, held by rows 3 and 4; a number goes into the filter
        // without quotes.
        QCOMPARE(f->MainDataSet()->filter().trimmed(), QStringLiteral("Amount = 7"));
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), (QStringList {"3", "4"}));
    }

    void groupActionsAreEnabledByTheColumnsGrouping()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        GridColumn* a = mainGrid(f)->columnByField(QStringLiteral("A"));
        GridColumn* b = mainGrid(f)->columnByField(QStringLiteral("B"));
        mainGrid(f)->setCurrentColumn(a);
        // Enabled states are worked out in IdleUpdate from the current column, so it has to run
        // between a change of column or grouping and the check.
        f->IdleUpdate();
        QVERIFY(the<QAction>(f, "GroupCol")->isEnabled());
        QVERIFY(!the<QAction>(f, "UngroupCol")->isEnabled());
        the<QAction>(f, "GroupCol")->trigger();
        f->IdleUpdate();
        QVERIFY(!the<QAction>(f, "GroupCol")->isEnabled());
        QVERIFY(the<QAction>(f, "UngroupCol")->isEnabled());
        mainGrid(f)->setCurrentColumn(b);
        f->IdleUpdate();
        QVERIFY(the<QAction>(f, "GroupCol")->isEnabled());
        QVERIFY(!the<QAction>(f, "UngroupCol")->isEnabled());
        // IdleUpdate is not called between this trigger and the next, so the duplicate has to be
        // turned away by the grouping itself and not by a disabled action.
        the<QAction>(f, "GroupCol")->trigger();
        QCOMPARE(f->GroupingFields(), (QStringList {"A", "B"}));
        the<QAction>(f, "GroupCol")->trigger(); // already grouped: nothing twice
        QCOMPARE(f->GroupingFields(), (QStringList {"A", "B"}));
    }

    void removingTheLastGroupingHidesTheBoxAndDropsTheFilter()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        mainGrid(f)->setCurrentColumn(mainGrid(f)->columnByField(QStringLiteral("A")));
        fire(the<QAction>(f, "GroupCol"));
        IdleUpdates::instance()->runNow();
        // The node for x leaves 3 of 6 rows, so there is a filter for the ungrouping to remove.
        clickNode(f.get(), groupTree(f)->topLevelItem(3));
        QCOMPARE(f->MainDataSet()->recordCount(), 3);
        fire(the<QAction>(f, "UngroupCol"));
        IdleUpdates::instance()->runNow();
        QVERIFY(the<QGroupBox>(f, "GroupBox")->isHidden());
        QCOMPARE(groupTree(f)->topLevelItemCount(), 0);
        QVERIFY(!f->MainDataSet()->isFiltered());
        QCOMPARE(f->MainDataSet()->recordCount(), 6);
        QCOMPARE(mainGrid(f)->columnByField(QStringLiteral("A"))->title(), QStringLiteral("A"));

        f->SetGroupingFields(QStringList {"B"});
        f->BuildGroupTree();
        IdleUpdates::instance()->runNow();
        QVERIFY(!the<QGroupBox>(f, "GroupBox")->isHidden());
        the<QToolButton>(f, "btnCloseGroupBox")->click();
        IdleUpdates::instance()->runNow();
        QVERIFY(the<QGroupBox>(f, "GroupBox")->isHidden());
        QVERIFY(f->GroupingFields().isEmpty());
    }

    void groupingAViewWithoutWhere()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from MaterialView\n;")));
        showAndSettle(f.get());
        QVERIFY(f->MainWhereText().isEmpty());
        f->SetGroupingFields(QStringList {"Name_Maker"});
        f->BuildGroupTree();
        int total = 0;
        for (int i = 0; i < groupTree(f)->topLevelItemCount(); ++i) {
            const QString t = groupTree(f)->topLevelItem(i)->text(0);
            // Takes the count from the label: in 'A: x (TNS_AMOUNT=3)' the text after the last =
            // is '3)', and dropping the bracket gives 3. Searching from the end keeps an = in the
            // maker's name from interfering.
            total += t.mid(t.lastIndexOf('=') + 1).chopped(1).toInt();
        }
        QCOMPARE(total, f->MainDataSet()->recordCount());
        // An empty view would pass the comparison above as 0 = 0.
        QVERIFY(total > 0);
    }

    // --- sorting -------------------------------------------------------------------------------

    void titleClicksCycleAscendingDescendingNone()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        GridColumn* amount = mainGrid(f)->columnByField(QStringLiteral("Amount"));
        // Clicks 5 pixels inside the title's left and top edges, looking up the position again for
        // each click.
        auto click = [&] {
            QHeaderView* h = mainGrid(f)->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(amount->index()) + 5, 5));
        };
        click();
        // Down stands for ascending, Up for descending; the third click returns to no sort.
        QCOMPARE(amount->sortMarker(), SortMarker::Down);
        QCOMPARE(f->MainDataSet()->sort(), QStringLiteral("Amount"));
        QCOMPARE(columnValues(f->MainDataSet(), "Amount"), (QStringList {"5", "5", "5", "7", "7", "9"}));
        click();
        QCOMPARE(amount->sortMarker(), SortMarker::Up);
        QCOMPARE(f->MainDataSet()->sort(), QStringLiteral("Amount DESC"));
        QCOMPARE(columnValues(f->MainDataSet(), "Amount").first(), QStringLiteral("9"));
        click();
        QCOMPARE(amount->sortMarker(), SortMarker::None);
        QVERIFY(mainGrid(f)->sortMarkedColumns().isEmpty());
        QVERIFY(f->MainDataSet()->sort().isEmpty());
    }

    void sortCommandsSortTheWayTheySay()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        GridColumn* amount = mainGrid(f)->columnByField(QStringLiteral("Amount"));
        GridColumn* id = mainGrid(f)->columnByField(QStringLiteral("ID"));
        mainGrid(f)->setCurrentColumn(amount);
        f->IdleUpdate();
        QVERIFY(the<QAction>(f, "SortAsc")->isEnabled() && the<QAction>(f, "SortDesc")->isEnabled() &&
                !the<QAction>(f, "SortNone")->isEnabled());
        the<QAction>(f, "SortDesc")->trigger();
        QCOMPARE(columnValues(f->MainDataSet(), "Amount").first(), QStringLiteral("9"));
        f->IdleUpdate();
        // A command is enabled only where it would change something: after SortDesc it is off, and
        // the other two are on.
        QVERIFY(!the<QAction>(f, "SortDesc")->isEnabled() && the<QAction>(f, "SortAsc")->isEnabled() &&
                the<QAction>(f, "SortNone")->isEnabled());
        the<QAction>(f, "SortAsc")->trigger();
        QCOMPARE(columnValues(f->MainDataSet(), "Amount").first(), QStringLiteral("5"));
        // A second column sorts within the first.
        mainGrid(f)->setCurrentColumn(id);
        QCOMPARE(f->CurrentColumn(), id);
        f->IdleUpdate();
        QVERIFY(the<QAction>(f, "SortDesc")->isEnabled());
        the<QAction>(f, "SortDesc")->trigger();
        QCOMPARE(f->MainDataSet()->sort(), QStringLiteral("Amount, ID DESC"));
        // Amount 5 gives IDs 6, 2, 1, then 7 gives 4, 3, and 9 gives 5.
        QCOMPARE(columnValues(f->MainDataSet(), "ID"), (QStringList {"6", "2", "1", "4", "3", "5"}));
        f->IdleUpdate();
        // SortNone is used once per sorted column, ID first and then Amount; the sort text is
        // empty after both.
        the<QAction>(f, "SortNone")->trigger();
        mainGrid(f)->setCurrentColumn(amount);
        f->IdleUpdate();
        the<QAction>(f, "SortNone")->trigger();
        QVERIFY(f->MainDataSet()->sort().isEmpty());
    }

    // --- rights ----------------------------------------------------------------------------------

    void tabWithoutRightsIsCoveredWithOnlyClose()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        // Set before the window is shown, because activation applies the rights.
        f->TabRights = QString();
        showAndSettle(f.get());
        QCOMPARE(the<QWidget>(f, "Shirma")->parentWidget(),
                 static_cast<QWidget*>(the<kit::TabSheet>(f, "TabSheet1")));
        QVERIFY(the<QWidget>(f, "Shirma")->isVisible());
        QCOMPARE(the<QWidget>(f, "Shirma")->property("text").toString(), QStringLiteral("TNS_NO_ACCESS"));
        QStringList shown;
        // isVisible also takes hidden parents into account, so this lists the buttons a user can
        // see.
        for (QToolButton* b : the<QScrollArea>(f, "ButtonBox")->widget()->findChildren<QToolButton*>())
            if (b->isVisible())
                shown << b->objectName();
        QCOMPARE(shown, QStringList {"btnClose"});
        QCOMPARE(the<QToolButton>(f, "btnClose")->y(), 0); // laid out again in the first slot

        // Rights come back with the next tab show: the cover goes.
        f->TabRights = QStringLiteral("READ");
        f->FormActivate();
        QVERIFY(the<QWidget>(f, "Shirma")->isHidden());
    }

    void refusedEditOnAReadOnlyTabSaysNoAccess()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        f->TabRights = QStringLiteral("R");
        showAndSettle(f.get());
        // Queued before edit, which shows the refusal in a box and then throws kit::Abort; the
        // data set stays in Browse.
        m_dialogs->answerMessageBox(IDOK);
        QVERIFY_THROWS_EXCEPTION(kit::Abort, f->dsTest->edit());
        QCOMPARE(f->dsTest->state(), DataSetState::Browse);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QCOMPARE(m_dialogs->messageBoxes().first().text, QStringLiteral("TNS_NO_ACCESS"));

        // Without "R" the refusal is silent.
        f->TabRights = QString();
        f->FormActivate();
        m_dialogs->clearCalls();
        // Starts as true, so a false afterwards can only come from CheckAccess.
        bool allow = true;
        f->CheckAccess(f->dsTest, QStringLiteral("E"), allow);
        QVERIFY(!allow);
        QVERIFY(m_dialogs->messageBoxes().isEmpty());
    }

    void everyRightsCheckingDataSetAsksTheForm()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        auto* other = new TZundADODataSet(f.get());
        other->setCommandText(QStringLiteral("select * from GroupT;"));
        // The data set was added after the window was made, so the access check has to be bound
        // again to reach it.
        f->BindCheckAccess();
        f->SetRights(QString());
        QVERIFY_THROWS_EXCEPTION(kit::Abort, other->open());
        QVERIFY(!other->isActive());
        f->SetRights(QStringLiteral("READ"));
        other->open();
        QVERIFY(other->isActive());
        // Rights are single letters within the string: READ has a D but no U.
        QVERIFY(f->HasRight(QStringLiteral("D")));
        QVERIFY(!f->HasRight(QStringLiteral("U")));
        // The cast goes from QWidget to an unrelated base, so code that knows only a widget can
        // ask for its rights; it gives null if the window does not implement TRightsHolder.
        TRightsHolder* holder = dynamic_cast<TRightsHolder*>(static_cast<QWidget*>(f.get()));
        QVERIFY(holder);
        QCOMPARE(holder->GetRightsString(), QStringLiteral("READ"));
    }

    // --- the window -------------------------------------------------------------------------------

    void statusLineShowsCountAndCurrent()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        f->MainDataSet()->last();
        IdleUpdates::instance()->runNow();
        QCOMPARE(the<QStatusBar>(f, "StatusBar")->currentMessage(),
                 QStringLiteral("TNS_ROWCOUNT = 6  TNS_CURRENT = 6"));
        the<kit::DataSource>(f, "srcMain")->setDataSet(nullptr);
        IdleUpdates::instance()->runNow();
        QCOMPARE(the<QStatusBar>(f, "StatusBar")->currentMessage(), QStringLiteral("TNS_NODATA"));
    }

    void buttonColumnFollowsTagsAndVisibility()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        // A slot is a button's height and one pixel of gap. btnClose stands in slot 8 at first
        // and, with two buttons hidden, in slot 6.
        const int step = the<QToolButton>(f, "btnFirst")->height() + 1;
        QCOMPARE(the<QToolButton>(f, "btnFirst")->y(), 0);
        QCOMPARE(the<QToolButton>(f, "btnClose")->y(), 8 * step);
        the<QToolButton>(f, "btnSame")->hide();
        the<QToolButton>(f, "btnInsert")->hide();
        f->RelayoutButtons();
        IdleUpdates::instance()->runNow();
        QCOMPARE(the<QToolButton>(f, "btnDelete")->y(), 4 * step);
        QCOMPARE(the<QToolButton>(f, "btnClose")->y(), 6 * step);
        QVERIFY(the<QToolButton>(f, "btnSwap")->isHidden());
        // A descendant's button with Tag 0 goes first.
        QToolButton* extra = f->AddButton(QStringLiteral("btnExtra"), 0);
        IdleUpdates::instance()->runNow();
        QCOMPARE(extra->y(), 0);
        QCOMPARE(the<QToolButton>(f, "btnFirst")->y(), step);
        QVERIFY(the<QToolButton>(f, "btnClose")->width() >=
                the<QToolButton>(f, "btnClose")
                    ->fontMetrics()
                    .horizontalAdvance(the<QToolButton>(f, "btnClose")->text()));
    }

    void navigationButtonsMoveTheMainDataSet()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        QVERIFY(!the<QAction>(f, "First")->isEnabled());
        the<QToolButton>(f, "btnLast")->click();
        QCOMPARE(f->MainDataSet()->recNo(), 6);
        // Lets the actions catch up with the new record before their states are read.
        IdleUpdates::instance()->runNow();
        QVERIFY(!the<QAction>(f, "Next")->isEnabled());
        QVERIFY(the<QAction>(f, "Prior")->isEnabled());
        the<QToolButton>(f, "btnPrior")->click();
        QCOMPARE(f->MainDataSet()->recNo(), 5);
    }

    void doubleClickAndEnterEditTheCurrentField()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        mainGrid(f)->setCurrentColumn(mainGrid(f)->columnByField(QStringLiteral("B")));
        mainGrid(f)->setFocus();
        // Enter and the double click both lead to the current column's field, so editedFields gets
        // one B from each.
        QTest::keyClick(mainGrid(f), Qt::Key_Return);
        f->gridPasportDblClick();
        QCOMPARE(f->editedFields, (QStringList {"B", "B"}));
    }

    void toggleShowsGridOrRecordNeverNeither()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        const int shows = f->tabShows;
        fire(the<QAction>(f, "Swap"));
        QVERIFY(the<QWidget>(f, "GridPanel")->isHidden());
        QVERIFY(!the<QScrollArea>(f, "ScrollBox1")->isHidden());
        // Moves while the grid is hidden; it must come back on record 3, as both views share the
        // main data set.
        f->MainDataSet()->setRecNo(3);
        fire(the<QAction>(f, "Swap"));
        QVERIFY(!the<QWidget>(f, "GridPanel")->isHidden());
        QVERIFY(the<QScrollArea>(f, "ScrollBox1")->isHidden());
        QCOMPARE(f->MainDataSet()->recNo(), 3);
        // Each swap counts as one tab show, and the counter is compared with its earlier value
        // because showAndSettle raised it already.
        QCOMPARE(f->tabShows, shows + 2);
    }

    void activationRefreshesLookupsAndReappliesTheTab()
    {
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        const int lookups = f->refreshLookupsCalls;
        const int shows = f->tabShows;
        f->FormActivate();
        QCOMPARE(f->refreshLookupsCalls, lookups + 1);
        QCOMPARE(f->tabShows, shows + 1);
    }

    void exportAppendsTheExtensionOnlyWhenMissing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare") << "report"
                              << "report.csv";
        QTest::newRow("upper case extension") << "report.CSV"
                                              << "report.CSV";
    }
    void exportAppendsTheExtensionOnlyWhenMissing()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        mainGrid(f)->setFocus();
        fire(the<QAction>(f, "SelectAll"));
        QTemporaryDir out;
        m_dialogs->answerFile(out.filePath(name), 2);
        fire(the<QAction>(f, "Save"));
        QCOMPARE(m_dialogs->calls(DialogCall::Kind::SaveFile).first().path, QStringLiteral("file1"));
        QFile file(out.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("O'Brien")), qPrintable(text));
        // One file only: report.CSV must not gain a second extension or a second file beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    }

    void exportFiltersComeFromTheLanguageFile()
    {
        QTemporaryDir dir;
        QFile lang(dir.filePath(QStringLiteral("Lang.ini")));
        QVERIFY(lang.open(QIODevice::WriteOnly));
        lang.write("[Russian]\nTNS_EXPORT_FILTER_TXT=\xd0\xa2\xd0\xb5\xd0\xba\xd1\x81\xd1\x82 (*.txt)|*.TXT\n"
                   "TNS_EXPORT_FILTER_XLS=\xd0\x9a\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0 (*.xls)|*.XLS\n");
        lang.close();
        QVERIFY(OpenLanguageFile(lang.fileName()));
        std::unique_ptr<TTestTableForm> f(makeForm(QStringLiteral("select * from GroupT\n;")));
        showAndSettle(f.get());
        m_dialogs->answerFile(QString(), 1);
        fire(the<QAction>(f, "Save"));
        // Closed before the checks, since a failing QCOMPARE returns at once and would leave the
        // language open for the tests that follow.
        CloseLanguageFile();
        const QStringList filters = m_dialogs->calls(DialogCall::Kind::SaveFile).first().filters;
        // The list has six entries; the two keys in the file supply entries 0 and 4.
        QCOMPARE(filters.size(), 6);
        QCOMPARE(filters.at(0), QStringLiteral("Текст (*.txt)|*.TXT"));
        QCOMPARE(filters.at(4), QStringLiteral("Книга (*.xls)|*.XLS"));
    }

    void storedLayoutComesBackAfterReopening()
    {
        // Names the properties to store: window width, grid panel height and column widths. The
        // window's height is not among them, so it is not compared.
        const QStringList props {
            QStringLiteral("<P>.Width"), QStringLiteral("FormPanel.TabSheet1.GridPanel.<P>.Height"),
            QStringLiteral("FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Width")};
        const QString sql = QStringLiteral("select * from GroupT\n;");
        // A QPointer and not a unique_ptr, because the window deletes itself after close; the
        // pointer turns null when that has happened.
        QPointer<TTestTableForm> f = makeForm(sql, props);
        showAndSettle(f);
        f->resize(777, 500);
        mainGrid(f)->columnByField(QStringLiteral("B"))->setWidth(143);
        the<QSplitter>(f, "RecordSplit")->setSizes({250, 250});
        QApplication::processEvents();
        const int gridHeight = the<QWidget>(f, "GridPanel")->height();
        f->close();
        // Deletion happens later in the event loop, which QTRY_VERIFY keeps running while it
        // waits.
        QTRY_VERIFY(f.isNull());

        QSettings ini(ProgramIniPath(), QSettings::IniFormat);
        QVERIFY(ini.childGroups().contains(QStringLiteral("TTestTableForm")));

        std::unique_ptr<TTestTableForm> again(makeForm(sql, props));
        showAndSettle(again.get());
        QApplication::processEvents();
        // makeForm has just set this window to 900, so 777 can only come from the stored layout,
        // applied after it.
        QCOMPARE(again->width(), 777);
        QCOMPARE(mainGrid(again)->columnByField(QStringLiteral("B"))->width(), 143);
        QCOMPARE(the<QWidget>(again, "GridPanel")->height(), gridHeight);
    }
};

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
