// The context menu of the table windows' grids: every grid opens it with a
// right click, the Menu key and Shift+F10; a tab without rights opens none;
// its commands work on the grid they were opened on.

#include "tst_jobform_fixture.h"

#include "access/ui/AccessFrm.h"
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "reference/MaterialFrm.h"

#include <kit/grid/DataGrid.h>
#include <kit/grid/FindDialog.h>
#include <kit/grid/GridColumn.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

using test_support::the;

namespace {

// The position of each way is what the failure message prints: 0 for the right click, 1 for the
// Menu key, 2 for Shift+F10.
enum class Way { RightClick, MenuKey, ShiftF10 };

// What every grid's menu offers.
const QStringList kEveryGrid {"Columns1",     "Copy1",    "Cut1",    "Find", "HideColumn1",
                              "OpenPropForm", "Paste1",   "Print",   "Save", "SelectAll",
                              "SortAsc",      "SortDesc", "SortNone"};

// Opens the menu as a user would and returns it, or null when none came up, which the rights test
// counts on. The column is used by the right click only; the keys act on the grid's current
// column.
QMenu* openMenu(kit::DataGrid* grid, Way way, kit::GridColumn* at = nullptr)
{
    switch (way) {
    case Way::RightClick: {
        // The middle of the grid serves when no column is asked for or there are no rows.
        // Otherwise the click goes to the middle of that column's cell in the first row.
        QPoint pos = grid->viewport()->rect().center();
        if (at && grid->model()->rowCount() > 0)
            pos = grid->visualRect(grid->model()->index(0, at->index())).center();
        // The button, then the menu event, as the window system gives them.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, pos);
        QContextMenuEvent e(QContextMenuEvent::Mouse, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &e);
        break;
    }
    case Way::MenuKey:
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Menu);
        break;
    case Way::ShiftF10:
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
        break;
    }
    // The menu is taken from the application's active popup, not from the form, so a menu that
    // exists but did not open isn't mistaken for an open one.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void closeMenu(QMenu* menu)
{
    // Pending events are handled before going on, so what the form does once its menu has closed
    // is done when the next check runs.
    menu->close();
    QCoreApplication::processEvents();
}

// Object names, not captions, so the result doesn't depend on the language. Sorting makes it
// independent of the menu's order too, and the expected list is sorted the same way.
QStringList shownCommands(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            out << a->objectName();
    out.sort();
    return out;
}

// Callers use the result at once, so a missing command can't be returned as null. qFail() only
// records the failure and carries on; the throw is what ends the test.
QAction* command(const QMenu* menu, const char* name)
{
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    QTest::qFail(qPrintable(QStringLiteral("the menu has no %1").arg(QLatin1String(name))), __FILE__,
                 __LINE__);
    throw test_support::MissingControl(name);
}

int shownColumns(const kit::DataGrid* grid)
{
    int n = 0;
    for (const kit::GridColumn* c : grid->columns())
        n += c->isVisible() ? 1 : 0;
    return n;
}

// The first visible column other than the current one.
kit::GridColumn* anotherColumn(kit::DataGrid* grid)
{
    // Goes by the order on screen, which may differ from that of columns(). Null when the current
    // column is the only visible one, so callers check before use.
    for (kit::GridColumn* c : grid->columnsInPosition())
        if (c->isVisible() && c != grid->currentColumn())
            return c;
    return nullptr;
}

} // namespace

// Each test opens one window, brings up a tab with its grid, and opens the shared menu there. The
// menu serves whichever grid it was opened on, so the tests keep checking CommandGrid() and that
// the main grid stays untouched.
class TestGridMenu : public QObject {
    Q_OBJECT
    JobFormFixture f;
    // Turns null if the window is destroyed on its own, so cleanup() can delete it without asking.
    QPointer<TBaseForm> m_window;

    // The fixture opens the job window; the other two are made here. Any kind other than "job" and
    // "access" gives the reference window.
    TBaseForm* openWindow(const QString& kind)
    {
        if (kind == QLatin1String("job"))
            return m_window = f.open();
        // Has to be set before the form is created on the next lines; cleanup() puts it back to 0.
        if (kind == QLatin1String("access"))
            CurrentRoleId = AdministratorRoleId;
        // The two forms are different types, so both are cast to QWidget* to let the conditional
        // expression have a single type.
        QWidget* w = kind == QLatin1String("access") ? static_cast<QWidget*>(new TAccessForm)
                                                     : static_cast<QWidget*>(new TMaterialForm);
        m_window = dynamic_cast<TBaseForm*>(w);
        w->resize(1100, 720);
        w->show();
        w->activateWindow();
        // An inactive window only gives a warning. It is worth knowing when a key test fails
        // later, as key presses need the focus.
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the window did not become active");
        f.idle();
        return m_window;
    }

    kit::DataGrid* showGrid(const QString& tab, const QString& grid)
    {
        // The tab comes first, since a grid on a hidden tab is never visible and the check below
        // would then press the toggle for nothing.
        f.show(the<kit::TabSheet>(m_window, tab.toLatin1().constData()));
        auto* g = the<kit::DataGrid>(m_window, grid.toLatin1().constData());
        if (!g->isVisible()) { // the reference window's main grid is behind its table/record toggle
            m_window->SwapExecute();
            f.idle();
        }
        // Looked at again after the toggle. qFail() marks the test as failed but doesn't leave
        // this function, so the grid is still returned.
        if (!g->isVisible())
            QTest::qFail(qPrintable(grid + QStringLiteral(" is not shown")), __FILE__, __LINE__);
        return g;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        // The window goes before the fixture it was opened with. The role is reset so that the
        // administrator's rights don't reach the next test.
        delete m_window.data();
        f.cleanup();
        CurrentRoleId = 0;
    }

    void opensOnEveryGrid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("grid");
        // Beyond every grid's commands: grouping (the main grid), the filter
        // row and its clearing (lists that filter), the date filter (lists with dates).
        QTest::addColumn<QStringList>("extra");
        const QStringList filter {"ClearFilter", "ShowFilterRow"};
        const QStringList dates = filter + QStringList {"CustFilter"};
        const QStringList group {"GroupCol", "UngroupCol"};
        // The tag is made of window and grid, such as "job gridWork", because gridPasport occurs
        // in all three windows.
        auto row = [](const char* window, const char* tab, const char* grid, const QStringList& extra) {
            QTest::addRow("%s %s", window, grid) << window << tab << grid << extra;
        };
        row("job", "TabSheet1", "gridPasport", group + filter);
        row("job", "TabSheetWork", "gridWork", dates);
        row("job", "TabSheetSupply", "GridSupply", dates);
        row("job", "TabSheetRasMat", "gridRasMatView", filter);
        row("job", "TabSheetMatNavar", "GridPivotRasMat", filter);
        row("job", "TabSheetMatRest", "GridMatRest", filter);
        row("job", "TabSheetProblems", "gridDefectView", dates);
        row("job", "TabSheetPersonal", "GridPersonal", filter);
        row("job", "TabSheetPersonalWork", "gridWorkPerson", filter);
        row("job", "TabSheetPersonalPay", "gridPersonPay", filter); // its Date_Pay reads as text
        row("job", "TabSheetTabel", "gridTabel", filter);
        row("job", "TabSheetIncom", "gridIncomView", dates);
        row("reference", "TabSheet1", "gridPasport", group + filter);
        row("reference", "TabSheet1", "gridMaterialView", filter);
        row("reference", "TabSheetMaker", "ZundDBGrid3", filter);
        row("reference", "TabSheetPerson", "gridPerson", filter);
        row("access", "TabSheet1", "gridPasport", group + filter);
        // The two lists of the roles tab offer the common commands and nothing more, not even a
        // filter.
        row("access", "TabSheetRoles", "GridRoles", {});
        row("access", "TabSheetRoles", "GridOper", {});
    }

    void opensOnEveryGrid()
    {
        QFETCH(QString, window);
        QFETCH(QString, tab);
        QFETCH(QString, grid);
        QFETCH(QStringList, extra);
        TBaseForm* form = openWindow(window);
        kit::DataGrid* g = showGrid(tab, grid);
        QStringList expected = kEveryGrid + extra;
        expected.sort();
        // The three ways run one after another on the same window, so each round also proves that
        // the one before it left the form ready.
        for (Way way : {Way::RightClick, Way::MenuKey, Way::ShiftF10}) {
            // The right click aims at a column that is not current, so the check below shows that
            // the click really moved the current column. The keys have to leave it where it is.
            kit::GridColumn* target = way == Way::RightClick ? anotherColumn(g) : g->currentColumn();
            QMenu* menu = openMenu(g, way, target);
            QVERIFY2(menu, qPrintable(QStringLiteral("no menu, way %1").arg(int(way))));
            // It must be the form's one shared menu, not a separate menu of the grid.
            QCOMPARE(menu, the<QMenu>(form, "PopupMenu1"));
            QCOMPARE(form->CommandGrid(), g);
            QCOMPARE(shownCommands(menu).join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
            // An empty grid has no cell to click, so there the current column isn't checked.
            if (target && g->model()->rowCount() > 0)
                QCOMPARE(g->currentColumn(), target); // the commands' column is the clicked one
            // The timesheet's layout is its own; the main menu's command is off there too.
            QCOMPARE(command(menu, "OpenPropForm")->isEnabled(), grid != QLatin1String("gridTabel"));
            QVERIFY(command(menu, "Print")->isEnabled());
            closeMenu(menu);
            // Closing the menu hands the commands back to the main grid; otherwise the next
            // command from elsewhere would act on a grid the user has left.
            QCOMPARE(form->CommandGrid(), static_cast<kit::DataGrid*>(form->MainGrid()));
        }
    }

    void rightsOfTheTab_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no access") << "" << false;
        QTest::newRow("read") << "R" << true;
        QTest::newRow("all") << "READ" << true;
    }

    // As the buttons: none but Close on a tab without rights, so no menu either.
    void rightsOfTheTab()
    {
        QFETCH(QString, rights);
        QFETCH(bool, opens);
        // Only the rights of entry 2 change from row to row; the other two stay readable, so the
        // window itself opens in every case.
        f.useRole({{0, "R"}, {1, "R"}, {2, rights}});
        openWindow(QStringLiteral("job"));
        kit::DataGrid* works = showGrid(QStringLiteral("TabSheetWork"), QStringLiteral("gridWork"));
        // Ties the menu to the buttons: Print has to be visible in exactly the cases where the
        // menu opens.
        QCOMPARE(f.visibleButtons().contains(QLatin1String("btnPrint")), opens);
        for (Way way : {Way::MenuKey, Way::ShiftF10}) {
            QMenu* menu = openMenu(works, way);
            QCOMPARE(menu != nullptr, opens);
            if (menu)
                closeMenu(menu);
        }
    }

    // Hide, show, sort, select all, export and find on the works grid, leaving
    // the window's main grid alone.
    void commandsWorkOnTheirGrid()
    {
        TBaseForm* form = openWindow(QStringLiteral("job"));
        // Picks the object with the most works, so that the grid has more than one row and the
        // sort has something to order.
        f.select(
            f.count("select ID_Object from WorkView group by ID_Object order by count(*) desc limit 1;"));
        kit::DataGrid* works = showGrid(QStringLiteral("TabSheetWork"), QStringLiteral("gridWork"));
        QVERIFY(works->model()->rowCount() > 1);
        kit::DataGrid* main = form->MainGrid();
        // Taken before any command runs and compared at the very end, to show that nothing leaked
        // into the main grid.
        const int mainShown = shownColumns(main);

        // Not the current column, so hiding it also proves that the command follows the click.
        kit::GridColumn* column = anotherColumn(works);
        QMenu* menu = openMenu(works, Way::RightClick, column);
        QVERIFY(menu);
        // Triggered while the menu is still open, as are all commands below: after closing,
        // CommandGrid() is the main grid again.
        command(menu, "HideColumn1")->trigger();
        closeMenu(menu);
        QVERIFY(!column->isVisible());

        menu = openMenu(works, Way::MenuKey);
        auto* columns = the<QMenu>(form, "ColumnsMenu");
        Q_EMIT columns->aboutToShow(); // as when the submenu opens
        // The entry is named after the field, as in Column_Summa. It is found by that name and
        // must be unchecked, as its column was hidden just before.
        QAction* entry = the<QAction>(columns, qPrintable(QStringLiteral("Column_") + column->fieldName()));
        QVERIFY(!entry->isChecked());
        entry->trigger();
        closeMenu(menu);
        QVERIFY(column->isVisible());

        // Sorting by a money column, ascending.
        kit::GridColumn* sum = works->columnByField(QStringLiteral("Summa"));
        QVERIFY(sum);
        works->setCurrentColumn(sum);
        menu = openMenu(works, Way::ShiftF10);
        command(menu, "SortAsc")->trigger();
        closeMenu(menu);
        // Down is the marker that belongs to ascending order here, as the loop below confirms from
        // the values.
        QCOMPARE(sum->sortMarker(), kit::SortMarker::Down);
        kit::DataSet* rows = works->dataSet();
        const int summa = rows->fieldByName(QStringLiteral("Summa"))->index();
        // Compares neighbours, so equal sums are fine. The values come from the data set itself,
        // which shows that its rows were ordered and not just the header marked.
        for (int r = 1; r < rows->recordCount(); ++r)
            QVERIFY(rows->valueAt(r - 1, summa).toDouble() <= rows->valueAt(r, summa).toDouble());

        // Select all, then save as CSV: every row of the works grid.
        menu = openMenu(works, Way::MenuKey);
        command(menu, "SelectAll")->trigger();
        closeMenu(menu);
        const QString path = f.dir.filePath(QStringLiteral("works.csv"));
        // The answer is queued before the command asks for a file. 2 is the CSV type, counted from
        // 1.
        f.dialogs->answerFile(path, 2);
        menu = openMenu(works, Way::MenuKey);
        command(menu, "Save")->trigger();
        closeMenu(menu);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The last line ends with a line break as well, and the empty piece after it is skipped so
        // that it doesn't count as a row.
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), rows->recordCount() + 1); // the titles, then each row (sorted)
        QVERIFY(lines.at(1).startsWith(
            rows->valueAt(0, rows->fieldByName(QStringLiteral("Name_Work"))->index()).toString()));

        // Find starts on the current cell's text and reports through the dialog service.
        works->setCurrentColumn(works->columnByField(QStringLiteral("Name_Work")));
        const QString current = works->currentIndex().data().toString();
        menu = openMenu(works, Way::MenuKey);
        command(menu, "Find")->trigger();
        closeMenu(menu);
        kit::FindDialog* find = kit::FindDialog::instance();
        QVERIFY(find && find->isVisible());
        // The dialog is a single shared one, so it has to be aimed at the works rows, not at those
        // of the main grid.
        QCOMPARE(find->target(), rows);
        QCOMPARE(find->findText(), current);
        // A text that no work has, to force the "not found" report. The earlier calls are cleared
        // first, so the one box counted is from this search.
        find->setFindText(QStringLiteral("no work is called this"));
        f.dialogs->clearCalls();
        QVERIFY(!find->findNext());
        QCOMPARE(f.dialogs->messageBoxes().size(), 1);
        find->close();

        // The date filter on the start date, one day long (the first row's),
        // answered in its dialog; then cleared.
        const int all = rows->recordCount();
        const int begin = rows->fieldByName(QStringLiteral("BeginDate"))->index();
        const QDate day = rows->valueAt(0, begin).toDateTime().date();
        // Counted by hand from the unfiltered rows, as a figure to hold against the filter's
        // result.
        int onThatDay = 0;
        for (int r = 0; r < all; ++r)
            onThatDay += rows->valueAt(r, begin).toDateTime().date() == day ? 1 : 0;
        // If every work began on that day, the filter would remove nothing and the check after it
        // would prove nothing.
        QVERIFY(onThatDay < all);
        works->setCurrentColumn(works->columnByField(QStringLiteral("BeginDate")));
        menu = openMenu(works, Way::MenuKey);
        QVERIFY(command(menu, "CustFilter")->isEnabled());
        // There is nothing to clear until a filter is set.
        QVERIFY(!command(menu, "ClearFilter")->isEnabled());
        // The command opens a modal dialog and doesn't return until it is closed, so the input is
        // queued beforehand and runs inside the dialog's own event loop. The digits are day, month
        // and two-digit year without separators: 5 March 2024 gives 050324.
        QTimer::singleShot(0, [digits = day.toString(QStringLiteral("ddMMyy"))] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            // The same day goes into both ends, which makes the range one day long. Each field is
            // emptied and the caret put at the start, so the digits fill it from the first place.
            for (const char* name : {"editFromDate", "editToDate"}) {
                auto* edit = the<QLineEdit>(dialog, name);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                edit->setCursorPosition(0);
                QTest::keyClicks(edit, digits);
            }
            QTest::mouseClick(the<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
        });
        command(menu, "CustFilter")->trigger();
        closeMenu(menu);
        QVERIFY(works->filterRowVisible()); // the condition shows in its cell
        QCOMPARE(rows->recordCount(), onThatDay);
        menu = openMenu(works, Way::MenuKey);
        command(menu, "ClearFilter")->trigger();
        closeMenu(menu);
        // Clearing brings back every row, the same number as before the filter.
        QCOMPARE(rows->recordCount(), all);

        // All the sorting, hiding and filtering went to the works grid: the main grid has no sort
        // marker and as many columns as at the start.
        QCOMPARE(main->sortMarkedColumns().size(), 0);
        QCOMPARE(shownColumns(main), mainShown);
    }
};

QTEST_MAIN(TestGridMenu)
#include "tst_gridmenu.moc"
