/*
 * Checks that PropStorage writes chosen widget properties into a QSettings ini file and puts them
 * back on a form built later. Each property is named by a path of object names, the marker <P> and
 * a property, and PropStorage resolves that path from the root widget it is given. The save and
 * restore tests follow one order: set up a form, hand the paths to setStoredProps, then call save
 * or restore and compare. The ini files lie in one temporary directory, under a different name for
 * each test.
 */
#include <kit/grid/DataGrid.h>
#include <kit/grid/PropStorage.h>

#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace kit;

// A window laid out as the table windows are: names nest as in the stored paths.
class TTestForm : public QWidget {
    Q_OBJECT
public:
    // Plain pointers into the widget tree: Qt parents own all of these, so they are valid only
    // while the form lives.
    QSplitter* outer;
    QWidget* treePanel;
    QSplitter* formPanel;
    QWidget* gridPanel;
    QWidget* recordPanel;
    DataGrid* grid;
    QLineEdit* editName;

    TTestForm()
    {
        auto* lay = new QVBoxLayout(this);
        outer = new QSplitter(Qt::Horizontal, this);
        lay->addWidget(outer);
        treePanel = new QWidget;
        treePanel->setObjectName("TreePanel");
        outer->addWidget(treePanel);
        formPanel = new QSplitter(Qt::Vertical);
        formPanel->setObjectName("FormPanel");
        outer->addWidget(formPanel);
        auto* sheet = new QWidget;
        sheet->setObjectName("TabSheet1");
        formPanel->addWidget(sheet);
        // This splitter gets no object name, and the stored paths go straight from TabSheet1 to
        // GridPanel, so lookup has to pass through unnamed widgets.
        auto* inner = new QSplitter(Qt::Vertical, sheet);
        auto* sl = new QVBoxLayout(sheet);
        sl->addWidget(inner);
        gridPanel = new QWidget;
        gridPanel->setObjectName("GridPanel");
        inner->addWidget(gridPanel);
        // Also unnamed: editName below it is still reached by the bare path "editName.<P>.Text".
        recordPanel = new QWidget;
        inner->addWidget(recordPanel);
        grid = new DataGrid(gridPanel);
        grid->setObjectName("gridPasport");
        (new QVBoxLayout(gridPanel))->addWidget(grid);
        grid->addColumn("Name", "Name", 100);
        grid->addColumn("Price", "Money|Price", 60);
        grid->addColumn("Qty", "Qty", 40);
        editName = new QLineEdit(recordPanel);
        editName->setObjectName("editName");
    }
};

class TestPropStorage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The last path names no widget in the form, so saving and restoring the list also shows that
    // an unresolved path doesn't stop the others.
    const QStringList kProps {
        "<P>.Height",
        "<P>.Left",
        "<P>.PixelsPerInch",
        "<P>.Top",
        "<P>.Width",
        "<P>.Font",
        "TreePanel.<P>.Width",
        "FormPanel.TabSheet1.GridPanel.<P>.Height",
        "FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Width",
        "FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Visible",
        "FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<Item2>",
        "editName.<P>.Text",
        "MissingPanel.<P>.Width",
    };

    // A record tab's grid panel: a fixed height over its grid.
    struct PanelForm {
        // Declared first because the panel's initializer takes its address; as the parent it also
        // deletes the panel and the grid.
        QWidget window;
        QWidget* panel = new QWidget(&window);
        DataGrid* grid = new DataGrid(panel);
        PanelForm()
        {
            panel->setObjectName("Panel10");
            (new QVBoxLayout(panel))->addWidget(grid);
            grid->addColumn("Name", "Name", 100);
            // Pins minimum and maximum at 200, so a plain resize to 300 would be held at 200.
            // Restoring a height has to move these limits too.
            panel->setFixedHeight(200);
        }
    };

private Q_SLOTS:
    void aHeightThatHidesTheListIsNotRestored_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("restored");
        QTest::newRow("zero") << 0 << 200;
        // A height of 30 is above zero but still too small to use, so the panel stays at its built
        // height of 200.
        QTest::newRow("a row and a half") << 30 << 200;
        QTest::newRow("usable") << 300 << 300;
    }

    void aHeightThatHidesTheListIsNotRestored()
    {
        QFETCH(int, stored);
        QFETCH(int, restored);
        const QString ini = m_dir.filePath("sliver.ini");
        // Every data row uses the same file name, so the value left by the row before must go
        // before QSettings opens the file.
        QFile::remove(ini);
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Form/Panel10.<P>.Height", stored);
        PanelForm f;
        PropStorage ps(&f.window, "Form", &s);
        ps.setStoredProps({"Panel10.<P>.Height"});
        ps.restore();
        QCOMPARE(f.panel->height(), restored);
    }

    void aPanelNeverShownKeepsWhatWasStored()
    {
        const QString ini = m_dir.filePath("unshown.ini");
        QFile::remove(ini);
        QSettings s(ini, QSettings::IniFormat);
        {
            // A first run that never shows the panel stores no height for it.
            PanelForm f;
            PropStorage ps(&f.window, "Form", &s);
            ps.setStoredProps({"Panel10.<P>.Height"});
            ps.save();
            QVERIFY(!s.contains("Form/Panel10.<P>.Height"));
        }
        // 260 differs from the panel's own 200, so the next save would give itself away if it
        // overwrote the stored value.
        s.setValue("Form/Panel10.<P>.Height", 260);
        {
            PanelForm f;
            PropStorage ps(&f.window, "Form", &s);
            ps.setStoredProps({"Panel10.<P>.Height"});
            ps.save();
            QCOMPARE(s.value("Form/Panel10.<P>.Height").toInt(), 260);
        }
        PanelForm f;
        // Once shown, the panel has a height worth storing: the same save call now replaces 260
        // with 200.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        PropStorage ps(&f.window, "Form", &s);
        ps.setStoredProps({"Panel10.<P>.Height"});
        ps.save();
        QCOMPARE(s.value("Form/Panel10.<P>.Height").toInt(), 200);
    }

    void resolvesPathsToWidgets()
    {
        TTestForm f;
        // Resolving needs no settings object, and an empty section name falls back to the form's
        // class name.
        PropStorage ps(&f, QString(), nullptr);
        QCOMPARE(ps.section(), QStringLiteral("TTestForm"));
        QCOMPARE(ps.resolve("<P>.Left").object, &f);
        QCOMPARE(ps.resolve("<P>.Left").rest, QStringLiteral("Left"));
        auto t = ps.resolve("FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Width");
        QCOMPARE(t.object, f.grid);
        QCOMPARE(t.rest, QStringLiteral("Columns.<ForAllItems>.Width"));
        // An unknown name and a path without the marker both give a null object, which callers can
        // test for.
        QVERIFY(!ps.resolve("Nothing.<P>.Width").object);
        QVERIFY(!ps.resolve("no marker").object);
    }

    void roundTripThroughAnIniFile()
    {
        const QString ini = m_dir.filePath("layout.ini");
        int treeWidth = 0;
        {
            TTestForm f;
            f.resize(700, 500);
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            f.move(40, 30);
            f.outer->setSizes({150, 550});
            // Read back rather than assumed to be 150, since margins and the splitter handle take
            // part of the 700 pixels.
            treeWidth = f.treePanel->width();
            QVERIFY(treeWidth > 100 && treeWidth < 200);
            f.grid->columnByField("Name")->setWidth(123);
            f.grid->columnByField("Qty")->setVisible(false);
            // Position, sort marker and title have no path of their own in kProps, yet all three
            // are expected back after the restore.
            f.grid->columnByField("Qty")->setPosition(0);
            f.grid->setSortMarker(f.grid->columnByField("Qty"), SortMarker::Up);
            f.grid->columnByField("Qty")->setTitle("Количество");
            f.editName->setText("Администратор");
            QFont font = f.font();
            font.setPointSize(11);
            f.setFont(font);

            // Declared inside the block so that its destructor writes the file out before the
            // second form reads it.
            QSettings s(ini, QSettings::IniFormat);
            PropStorage ps(&f, "TTestForm", &s);
            ps.setStoredProps(kProps);
            ps.save();
            QCOMPARE(s.childGroups(), QStringList {"TTestForm"});
        }
        TTestForm g;
        // A starting size other than 700 by 500 makes sure the size compared later comes from the
        // file.
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSettings s(ini, QSettings::IniFormat);
        // The empty section resolves to TTestForm, the same group the save named outright.
        PropStorage ps(&g, QString(), &s);
        ps.setStoredProps(kProps);
        bool after = false;
        ps.afterLoadProps = [&] { after = true; };
        ps.restore();
        QVERIFY(after);
        QCOMPARE(g.size(), QSize(700, 500));
        QCOMPARE(g.pos(), QPoint(40, 30));
        QCOMPARE(g.font().pointSize(), 11);
        QCOMPARE(g.treePanel->width(), treeWidth);
        QCOMPARE(g.grid->columnByField("Name")->width(), 123);
        QCOMPARE(g.grid->columnByField("Price")->width(), 60);
        GridColumn* qty = g.grid->columnByField("Qty");
        QVERIFY(!qty->isVisible());
        QCOMPARE(qty->position(), 0);
        QCOMPARE(qty->sortMarker(), SortMarker::Up);
        QCOMPARE(qty->title(), QStringLiteral("Количество"));
        QCOMPARE(g.editName->text(), QStringLiteral("Администратор"));
    }

    void columnsAreMatchedByFieldAndMissingSectionsChangeNothing()
    {
        const QString ini = m_dir.filePath("columns.ini");
        {
            // Neither form in this test is shown: column widths, unlike the panel height, are
            // stored without that.
            QSettings s(ini, QSettings::IniFormat);
            TTestForm f;
            f.grid->columnByField("Price")->setWidth(77);
            PropStorage ps(&f, "TTestForm", &s);
            ps.setStoredProps({"gridPasport.<P>.Columns.<ForAllItems>.Width"});
            ps.save();
        }
        QSettings s(ini, QSettings::IniFormat);
        TTestForm g;
        // A column added before the stored ones does not shift them.
        g.grid->clearColumns();
        g.grid->addColumn("New", "New", 30);
        g.grid->addColumn("Price", "Price", 50);
        PropStorage ps(&g, "TTestForm", &s);
        ps.setStoredProps({"gridPasport.<P>.Columns.<ForAllItems>.Width"});
        ps.restore();
        QCOMPARE(g.grid->columnByField("Price")->width(), 77);
        // Price has index 1 in both grids, so this check tells the matching apart: by index, New
        // would take the 100 of Name instead of keeping 30.
        QCOMPARE(g.grid->columnByField("New")->width(), 30);

        // The file has no TOtherForm group, so restoring from it must leave both the form's width
        // and the 77 just restored.
        PropStorage other(&g, "TOtherForm", &s);
        other.setStoredProps({"<P>.Width", "gridPasport.<P>.Columns.<ForAllItems>.Width"});
        const int w = g.width();
        other.restore();
        QCOMPARE(g.width(), w);
        QCOMPARE(g.grid->columnByField("Price")->width(), 77);
    }
};

// Creates the application object that widgets need before they are built. The moc include after it
// is required because the Q_OBJECT classes are defined in this .cpp.
QTEST_MAIN(TestPropStorage)
#include "tst_propstorage.moc"
