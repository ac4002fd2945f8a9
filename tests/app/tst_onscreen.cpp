// Every dialog and child window, opened in the program's main window on a
// 1280x800 screen, lies inside the working area with all its push buttons
// on show.

#include "access/ui/PasswordFrm.h"
#include "access/ui/PatchFrm.h"
#include "app/AboutFrm.h"
#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "framework/InputDateFrm.h"
#include "framework/TablePropFrm.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "kit/grid/DataGrid.h"
#include "kit/grid/FindDialog.h"
#include "kit/grid/PrintPreview.h"
#include "kit/report/Report.h"
#include "kit/report/ReportPreview.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScriptedDialogs.h"
#include "kit/ui/TabSheet.h"
#include "reference/MaterialFrm.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/TabelRpt.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestStartFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestOnScreen : public TestStartFolder {
    Q_OBJECT

private:
    // firstRun: no ini file, so the main window takes the size it gives
    // itself on a first run and opens the reference and job windows.
    void start(bool firstRun = false)
    {
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), file("Lang.ini")));
        QVERIFY(!makeTestDatabase(m_dir->path(), true).isEmpty());
        if (!firstRun) {
            // Not a first run, so no window opens by itself.
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            ini.setValue("TMainForm/Width", 1280);
        }
        m_form = std::make_unique<TMainForm>();
        QVERIFY(!m_form->startFailed());
        CreateStartWindows(m_form.get());
        if (firstRun)
            m_form->show();
        else
            m_form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCoreApplication::processEvents();
        if (!firstRun)
            QCOMPARE(m_form->frameGeometry().size(), QSize(1280, 800));
    }

    // The reference window as a new user meets it: every tab caption on the
    // tab bar, the material and person record panels whole, the lists'
    // columns inside the lists.
    void verifyReferenceWindowShowsWhole(TMaterialForm* w)
    {
        QVERIFY(w);
        QTabBar* bar = the<kit::PageControl>(w, "FormPanel")->tabBar();
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            QVERIFY2(!arrow->isVisible(), "the tabs scroll");
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)),
                     qPrintable(QStringLiteral("tab \"%1\" %2 outside the bar %3")
                                    .arg(bar->tabText(i), describe(bar->tabRect(i)), describe(bar->rect()))));
        const std::pair<kit::TabSheet*, QScrollArea*> panels[] = {
            {the<kit::TabSheet>(w, "TabSheet1"), the<QScrollArea>(w, "ScrollBox9")},
            {the<kit::TabSheet>(w, "TabSheetPerson"), the<QScrollArea>(w, "ScrollBoxPersonForm")}};
        for (const auto& [sheet, panel] : panels) {
            // As the user gets there: by the tree.
            the<TmsDBTreeView>(w, "ComplectTree")->setFocus(Qt::OtherFocusReason);
            the<TmsDBTreeView>(w, "ComplectTree")
                ->SetSelected(the<TmsDBTreeView>(w, "ComplectTree")->TopItem(sheet->pageIndex()));
            QCoreApplication::processEvents();
            kit::IdleUpdates::instance()->runNow();
            QCOMPARE(the<kit::PageControl>(w, "FormPanel")->activePage(), sheet);
            QVERIFY2(panel->verticalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("%1 scrolls: %2 of %3")
                                    .arg(panel->objectName())
                                    .arg(panel->viewport()->height())
                                    .arg(panel->widget()->minimumHeight())));
            kit::DataGrid* grid = sheet == the<kit::TabSheet>(w, "TabSheet1")
                ? static_cast<kit::DataGrid*>(the<TZundDBGrid>(w, "gridMaterialView"))
                : the<TZundDBGrid>(w, "gridPerson");
            QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1: columns %2 wide in %3")
                                    .arg(grid->objectName())
                                    .arg(grid->horizontalHeader()->length())
                                    .arg(grid->viewport()->width())));
            // Rows to see, not a sliver.
            QVERIFY(grid->viewport()->height() >= 3 * grid->verticalHeader()->defaultSectionSize());
        }
    }

    QRect workingArea() const
    {
        QWidget* viewport = the<QMdiArea>(m_form.get(), "ClientArea")->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    }

    QWidget* openChild(const QString& command, const QPointer<QWidget>& reference)
    {
        if (!m_form->TriggerCommand(command))
            return nullptr;
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
        return reference.data();
    }

    TTablePropForm* openTableProperties()
    {
        auto* form = qobject_cast<TBaseForm*>(openChild(QStringLiteral("OpenMaterial"), MaterialForm));
        if (!form)
            return nullptr;
        the<TBaseGrid>(form, "gridPasport")->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
        form->OpenPropFormExecute();
        QCoreApplication::processEvents();
        return form->TablePropDialog();
    }

    kit::ReportPreview* openReport(const QString& command, kit::Report* report)
    {
        if (!report || !m_form->TriggerCommand(command))
            return nullptr;
        QCoreApplication::processEvents();
        return report->currentPreview();
    }

    // The window's frame inside the working area, at least the size its
    // contents need, every push button whole inside each of its parents.
    void verifyOnScreen(QWidget* w)
    {
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // The program's icon, not the toolkit's.
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(w->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        QWidget* frame = w->window();
        QRect frameRect = w->frameGeometry();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            frame = sub;
            frameRect = QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        }
        const QRect area = workingArea();
        QVERIFY2(area.contains(frameRect),
                 qPrintable(QStringLiteral("frame %1 outside the working area %2")
                                .arg(describe(frameRect), describe(area))));
        const QSize needed = frame->minimumSizeHint().boundedTo(area.size());
        QVERIFY2(
            frame->width() >= needed.width() && frame->height() >= needed.height(),
            qPrintable(QStringLiteral("frame %1 smaller than its contents need").arg(describe(frameRect))));
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(w))
                continue; // on a page not shown, or hidden by design
            for (QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
                const QRect r(b->mapTo(p, QPoint(0, 0)), b->size());
                QVERIFY2(
                    p->rect().contains(r),
                    qPrintable(QStringLiteral("button \"%1\" cut by %2").arg(b->text(), p->objectName())));
                if (p == frame)
                    break;
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        makeFolder();
        TLinkLabel::urlOpener() = [](const QUrl&) { return true; };
    }

    void cleanup() { removeFolder(); }

    void windowIsInsideTheWorkingArea_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w : {"reference", "job", "users and roles", "table properties", "about",
                              "administrator setup", "login", "date range", "find", "grid preview",
                              "summary report", "materials report", "works report", "timesheet report"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    void windowIsInsideTheWorkingArea()
    {
        QFETCH(QString, window);
        start();
        if (QTest::currentTestFailed())
            return;
        const std::map<QString, std::function<QWidget*()>> open {
            {"reference", [this] { return openChild("OpenMaterial", MaterialForm); }},
            {"job", [this] { return openChild("OpenJob", JobForm); }},
            {"users and roles",
             [this] {
                 CurrentRoleId = AdministratorRoleId;
                 return openChild("OpenAccess", AccessForm);
             }},
            {"table properties", [this] { return openTableProperties(); }},
            {"about",
             [] {
                 AboutForm->show();
                 return static_cast<QWidget*>(AboutForm);
             }},
            {"administrator setup",
             [] {
                 PatchForm->show();
                 return static_cast<QWidget*>(PatchForm);
             }},
            {"login",
             [] {
                 PasswordDlg->show();
                 return static_cast<QWidget*>(PasswordDlg);
             }},
            {"date range",
             [] {
                 InputDateForm->show();
                 return static_cast<QWidget*>(InputDateForm);
             }},
            {"find",
             [this] {
                 the<kit::FindDialog>(m_form.get(), "FindDialog")->show();
                 return static_cast<QWidget*>(the<kit::FindDialog>(m_form.get(), "FindDialog"));
             }},
            {"grid preview",
             [this]() -> QWidget* {
                 auto* form = qobject_cast<TBaseForm*>(openChild("OpenMaterial", MaterialForm));
                 return form ? m_form->PreviewGrid(the<TBaseGrid>(form, "gridPasport")) : nullptr;
             }},
            {"summary report", [this] { return openReport("PrintSmeta", PivotReport); }},
            {"materials report", [this] { return openReport("PrintMat", MaterialReport); }},
            {"works report", [this] { return openReport("PrintJob", JobReport); }},
            {"timesheet report", [this] { return openReport("PrintTabel", TabelReport); }},
        };
        QWidget* w = open.at(window)();
        QVERIFY2(w, "the window did not open");
        QCoreApplication::processEvents();
        verifyOnScreen(w);
    }

    // The first run on a 1280x800 screen: the main window takes most of the
    // screen and opens the reference window under the job window.
    void firstRunShowsTheReferenceWindowWhole()
    {
        start(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MaterialForm && JobForm);
        auto* w = qobject_cast<TMaterialForm*>(MaterialForm.data());
        QVERIFY(m_form->TriggerCommand(QStringLiteral("OpenMaterial")));
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
        verifyOnScreen(w);
        verifyReferenceWindowShowsWhole(w);
        if (QTest::currentTestFailed())
            return;
        // Neither window is cut by the area, and the job window keeps its place on top of it.
        verifyOnScreen(JobForm);
    }

    // Opened later without a stored layout of its own, in a maximised frame.
    void referenceWindowOpensWholeWithoutItsLayout()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        auto* w = qobject_cast<TMaterialForm*>(openChild("OpenMaterial", MaterialForm));
        verifyOnScreen(w);
        verifyReferenceWindowShowsWhole(w);
    }

    // A layout stored for a larger screen (or another main window size)
    // comes back inside the working area.
    void storedLayoutOutsideTheAreaIsBroughtBack_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("right of the area") << QRect(1500, 100, 700, 500);
        QTest::newRow("below the area") << QRect(100, 1200, 700, 500);
        QTest::newRow("left and above") << QRect(-900, -700, 700, 500);
        QTest::newRow("larger than the area") << QRect(0, 0, 2400, 1600);
    }

    void storedLayoutOutsideTheAreaIsBroughtBack()
    {
        QFETCH(QRect, stored);
        {
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            ini.beginGroup("TMaterialForm");
            ini.setValue("<P>.Left", stored.x());
            ini.setValue("<P>.Top", stored.y());
            ini.setValue("<P>.Width", stored.width());
            ini.setValue("<P>.Height", stored.height());
        }
        start();
        if (QTest::currentTestFailed())
            return;
        QWidget* w = openChild("OpenMaterial", MaterialForm);
        QVERIFY(w);
        verifyOnScreen(w);
    }

    // The table properties dialog opens over the window it belongs to.
    void tablePropertiesOpenOverItsWindow()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        TTablePropForm* d = openTableProperties();
        QVERIFY(d);
        auto* own = qobject_cast<QMdiSubWindow*>(d->BaseForm()->parentWidget());
        auto* mine = qobject_cast<QMdiSubWindow*>(d->parentWidget());
        QVERIFY(own && mine);
        // Centred over it where the area leaves room, else pushed back inside
        // the area with its centre still over the window.
        QRect centred(QPoint(), mine->size());
        centred.moveCenter(own->geometry().center());
        const QString where = QStringLiteral("dialog %1 over window %2")
                                  .arg(describe(mine->geometry()), describe(own->geometry()));
        if (the<QMdiArea>(m_form.get(), "ClientArea")->viewport()->rect().contains(centred))
            QVERIFY2((mine->geometry().center() - centred.center()).manhattanLength() <= 1,
                     qPrintable(where));
        else
            QVERIFY2(own->geometry().contains(mine->geometry().center()), qPrintable(where));
        verifyOnScreen(d);
    }

    // Every command of the main window that has a hint shows it as its tool
    // tip and, while pointed at, in the main window's status bar.
    void commandHintsAreShown()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        int hinted = 0;
        for (QAction* a : m_form->findChildren<QAction*>()) {
            if (a->statusTip().isEmpty())
                continue;
            ++hinted;
            QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
            a->showStatusText(m_form.get());
            QCOMPARE(the<QStatusBar>(m_form.get(), "StatusBar")->currentMessage(), a->statusTip());
        }
        // Every command of the main window but two has a hint of its own.
        QVERIFY(hinted >= 25);
    }

    // The colour chosen with the font reaches the frame, every child window
    // (also one opened later) and the next start.
    void fontColourReachesEveryWindow()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        QWidget* reference = openChild("OpenMaterial", MaterialForm);
        QVERIFY(reference);
        const QColor maroon(128, 0, 0);
        m_dialogs->answerFont(QFont(m_form->font().family(), 10), maroon);
        the<QAction>(m_form.get(), "FontEdit1")->trigger();
        QCOMPARE(m_dialogs->lastCall().kind, kit::DialogCall::Kind::Font);
        QCOMPARE(reference->palette().color(QPalette::WindowText), maroon);
        QWidget* job = openChild("OpenJob", JobForm);
        QVERIFY(job);
        QCOMPARE(job->palette().color(QPalette::Text), maroon);
        QCOMPARE(job->font().pointSize(), 10);

        m_form->close();
        m_form.reset();
        m_form = std::make_unique<TMainForm>();
        CreateStartWindows(m_form.get());
        m_form->show();
        QCOMPARE(m_form->palette().color(QPalette::WindowText), maroon);
    }
};

// A screen of 1280x800 for the offscreen platform.
int main(int argc, char** argv)
{
    QTemporaryDir configDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString path = QDir(configDir.path()).filePath(QStringLiteral("screen.json"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"windowFrameMargins": false, "screens": [{"name": "screen", "x": 0, "y": 0,)"
                    R"( "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    TestOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onscreen.moc"
