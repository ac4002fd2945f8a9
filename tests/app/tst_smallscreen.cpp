// A layout stored on a 1920x1080 screen, opened on a 1024x768 one: the main
// window and the job, reference and users windows lie inside what the screen
// shows, each with every button whole on screen. The stored places are kept
// for the larger screen until the user moves or resizes a window; a window
// follows the screen it is moved to, the free part of its screen, and (for
// the child windows) the main window's working area.

#include "app/MainForm.h"
#include "app/ScreenPlacement.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/TabSheet.h"
#include "shared/Globals.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestStartFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of w the screen shows: its rectangle cut by every parent's.
QRect shownPart(QWidget* w)
{
    QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    return r;
}

bool insideList(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

struct StoredPlace {
    const char* section;
    QRect place;
};

// What a 1920x1080 screen leaves: the main window nearly the whole screen,
// the table windows large in it.
const StoredPlace kLargeScreen[] = {
    {"TJobForm", QRect(120, 40, 1600, 880)},
    {"TMaterialForm", QRect(60, 20, 1500, 860)},
    {"TAccessForm", QRect(200, 60, 1400, 800)},
};
const QRect kLargeMain(0, 0, 1900, 1000);

} // namespace

class TestSmallScreen : public TestStartFolder {
    Q_OBJECT

    static QScreen* screenNamed(const char* name)
    {
        for (QScreen* s : QGuiApplication::screens())
            if (s->name() == QLatin1String(name))
                return s;
        return nullptr;
    }
    static QScreen* small() { return screenNamed("small"); }
    static QScreen* large() { return screenNamed("large"); }

    // pointSize: the program's font stored with the layout; 0: none stored.
    void writeLargeLayout(int pointSize)
    {
        QSettings ini(file("tervane.ini"), QSettings::IniFormat);
        ini.beginGroup("TMainForm");
        if (pointSize > 0) {
            QFont f = QApplication::font();
            f.setPointSize(pointSize);
            ini.setValue("Font", f.toString());
        }
        ini.setValue("Left", kLargeMain.x());
        ini.setValue("Top", kLargeMain.y());
        ini.setValue("Width", kLargeMain.width());
        ini.setValue("Height", kLargeMain.height());
        ini.setValue("WindowState", 0);
        ini.endGroup();
        for (const StoredPlace& s : kLargeScreen) {
            ini.beginGroup(QLatin1String(s.section));
            ini.setValue("<P>.Left", s.place.x());
            ini.setValue("<P>.Top", s.place.y());
            ini.setValue("<P>.Width", s.place.width());
            ini.setValue("<P>.Height", s.place.height());
            ini.endGroup();
        }
    }

    QRect storedPlace(const char* section) const
    {
        QSettings ini(file("tervane.ini"), QSettings::IniFormat);
        ini.beginGroup(QLatin1String(section));
        const bool child = QLatin1String(section) != QLatin1String("TMainForm");
        const QString p = child ? QStringLiteral("<P>.") : QString();
        return QRect(ini.value(p + "Left").toInt(), ini.value(p + "Top").toInt(),
                     ini.value(p + "Width").toInt(), ini.value(p + "Height").toInt());
    }

    void start(int pointSize = 0)
    {
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), file("Lang.ini")));
        QVERIFY(!makeTestDatabase(m_dir->path(), true).isEmpty());
        writeLargeLayout(pointSize);
        m_form = std::make_unique<TMainForm>();
        QVERIFY(!m_form->startFailed());
        CreateStartWindows(m_form.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
        QCoreApplication::processEvents();
    }

    QWidget* open(const QString& command, const QPointer<QWidget>& reference)
    {
        if (command == QLatin1String("OpenAccess"))
            CurrentRoleId = AdministratorRoleId;
        settle();
        if (!m_form->TriggerCommand(command))
            return nullptr;
        settle();
        return reference.data();
    }

    QRect workingArea() const
    {
        QWidget* viewport = the<QMdiArea>(m_form.get(), "ClientArea")->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    }

    void verifyMainWindowOn(QScreen* screen)
    {
        QVERIFY2(
            screen->availableGeometry().contains(m_form->frameGeometry()),
            qPrintable(QStringLiteral("main window %1 on a screen of %2")
                           .arg(describe(m_form->frameGeometry()), describe(screen->availableGeometry()))));
    }

    // The window inside the working area and every button it shows whole on
    // screen, on each of its tabs.
    void verifyWhole(QWidget* w)
    {
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        const QRect frame(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        QVERIFY2(workingArea().contains(frame),
                 qPrintable(QStringLiteral("window %1 outside the area %2")
                                .arg(describe(frame), describe(workingArea()))));
        auto* column = the<QScrollArea>(w, "ButtonBox");
        for (kit::TabSheet* sheet : w->findChildren<kit::TabSheet*>()) {
            if (!sheet->tabVisible() || !sheet->pageControl())
                continue;
            show(sheet);
            int inColumn = 0;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                // A list's own buttons (its filter cells') scroll with its columns.
                if (!b->isVisibleTo(w) || b->size().isEmpty() || insideList(b))
                    continue;
                // The button column shows whole; a record panel may have to
                // be scrolled to a control.
                if (column->isAncestorOf(b))
                    ++inColumn;
                else
                    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
                        if (auto* panel = qobject_cast<QScrollArea*>(p))
                            panel->ensureWidgetVisible(b, 0, 0);
                const QRect whole(b->mapToGlobal(QPoint(0, 0)), b->size());
                QVERIFY2(shownPart(b) == whole && workingArea().contains(whole),
                         qPrintable(QStringLiteral("%1, tab %2: button \"%3\" %4 shows only %5")
                                        .arg(w->objectName(), sheet->objectName(),
                                             b->text().isEmpty() ? b->objectName() : b->text(),
                                             describe(whole), describe(shownPart(b)))));
            }
            // At least the close button.
            QVERIFY2(inColumn >= 1, qPrintable(sheet->objectName()));
        }
    }

    static void show(kit::TabSheet* sheet)
    {
        QList<kit::TabSheet*> chain;
        for (QWidget* p = sheet; p; p = p->parentWidget())
            if (auto* s = qobject_cast<kit::TabSheet*>(p))
                chain.prepend(s);
        for (kit::TabSheet* s : chain)
            if (s->pageControl())
                s->pageControl()->setActivePage(s);
        settle();
    }

private Q_SLOTS:
    void init() { makeFolder(); }
    void cleanup() { removeFolder(); }

    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("pointSize");
        // The font command offers sizes up to 12 points.
        for (int size : {0, 12}) {
            const QString font = size ? QStringLiteral(", %1 pt").arg(size) : QString();
            QTest::addRow("job%s", qPrintable(font)) << QStringLiteral("OpenJob") << size;
            QTest::addRow("reference%s", qPrintable(font)) << QStringLiteral("OpenMaterial") << size;
            QTest::addRow("users and roles%s", qPrintable(font)) << QStringLiteral("OpenAccess") << size;
        }
    }

    void windowsFitTheScreen()
    {
        QFETCH(QString, command);
        QFETCH(int, pointSize);
        start(pointSize);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_form->screen(), small());
        verifyMainWindowOn(small());
        QPointer<QWidget>& reference = command == QLatin1String("OpenJob") ? JobForm
            : command == QLatin1String("OpenMaterial")                     ? MaterialForm
                                                                           : AccessForm;
        QWidget* w = open(command, reference);
        QVERIFY(w);
        if (pointSize)
            QCOMPARE(w->font().pointSize(), pointSize);
        verifyWhole(w);
    }

    // Shown smaller here, the windows keep the places stored on the larger
    // screen, for the day the program opens there again.
    void theStoredPlacesStayForALargerScreen_data()
    {
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("windows closed first") << true;
        // They store their layouts as the program ends.
        QTest::newRow("program closed with the windows open") << false;
    }

    void theStoredPlacesStayForALargerScreen()
    {
        QFETCH(bool, closedFirst);
        start();
        if (QTest::currentTestFailed())
            return;
        const QList<QPointer<QWidget>> windows = {
            open("OpenJob", JobForm), open("OpenMaterial", MaterialForm), open("OpenAccess", AccessForm)};
        for (const QPointer<QWidget>& w : windows) {
            QVERIFY(w);
            if (closedFirst)
                w->close();
        }
        settle();
        m_form->close();
        m_form.reset();
        QCOMPARE(storedPlace("TMainForm"), kLargeMain);
        for (const StoredPlace& s : kLargeScreen)
            QCOMPARE(storedPlace(s.section), s.place);
    }

    // A window the user moves and sizes keeps that place instead.
    void aPlaceTheUserGivesIsStored_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QRect>("place");
        QTest::newRow("main window") << QStringLiteral("TMainForm") << QRect(40, 30, 900, 650);
        QTest::newRow("job window") << QStringLiteral("TJobForm") << QRect(20, 10, 700, 500);
        QTest::newRow("reference window") << QStringLiteral("TMaterialForm") << QRect(0, 0, 1000, 600);
    }

    void aPlaceTheUserGivesIsStored()
    {
        QFETCH(QString, section);
        QFETCH(QRect, place);
        start();
        if (QTest::currentTestFailed())
            return;
        QPointer<QWidget> w;
        if (section == QLatin1String("TMainForm")) {
            m_form->setGeometry(place);
        } else {
            w = open(section == QLatin1String("TJobForm") ? "OpenJob" : "OpenMaterial",
                     section == QLatin1String("TJobForm") ? JobForm : MaterialForm);
            QVERIFY(w);
            qobject_cast<QMdiSubWindow*>(w->parentWidget())->setGeometry(place);
            w->close();
        }
        settle();
        m_form->close();
        QCOMPARE(storedPlace(qPrintable(section)), place);
    }

    // The free part of the screen changes (a panel added, another
    // resolution): the main window follows it, and takes its size back
    // when the screen grows again.
    void theMainWindowFollowsTheFreePartOfItsScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::newRow("a panel on the left") << QRect(60, 0, 964, 768);
        QTest::newRow("a panel at the top") << QRect(0, 40, 1024, 728);
        QTest::newRow("a smaller resolution") << QRect(0, 0, 800, 600);
    }

    void theMainWindowFollowsTheFreePartOfItsScreen()
    {
        QFETCH(QRect, available);
        start();
        if (QTest::currentTestFailed())
            return;
        auto* place = m_form->findChild<TScreenPlace*>();
        QVERIFY(place);
        place->fit(available);
        settle();
        QVERIFY2(available.contains(m_form->frameGeometry()),
                 qPrintable(QStringLiteral("main window %1 in %2")
                                .arg(describe(m_form->frameGeometry()), describe(available))));
        verifyWhole(open("OpenJob", JobForm));
        if (QTest::currentTestFailed())
            return;
        place->fit(QRect(0, 0, 1920, 1080));
        settle();
        QCOMPARE(m_form->geometry(), kLargeMain);
    }

    // The main window made smaller by the user: the child windows shrink
    // with its working area and grow back with it.
    void childWindowsFollowTheWorkingArea()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        QWidget* job = open("OpenJob", JobForm);
        QVERIFY(job);
        m_form->resize(900, 640);
        settle();
        verifyWhole(job);
        if (QTest::currentTestFailed())
            return;
        m_form->resize(1024, 768);
        settle();
        QCOMPARE(job->parentWidget()->size(), the<QMdiArea>(m_form.get(), "ClientArea")->viewport()->size());
    }

    // Moved to the larger screen, the windows take their stored sizes back;
    // moved back, they fit the small one again.
    void aWindowMovedToAnotherScreenFitsIt()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        QWidget* job = open("OpenJob", JobForm);
        QVERIFY(job);
        auto* sub = qobject_cast<QMdiSubWindow*>(job->parentWidget());
        QVERIFY(sub->width() < kLargeScreen[0].place.width());

        m_form->windowHandle()->setScreen(large());
        settle();
        QCOMPARE(m_form->screen(), large());
        verifyMainWindowOn(large());
        QCOMPARE(m_form->size(), kLargeMain.size());
        QCOMPARE(sub->geometry(), kLargeScreen[0].place);

        m_form->windowHandle()->setScreen(small());
        settle();
        QCOMPARE(m_form->screen(), small());
        verifyMainWindowOn(small());
        verifyWhole(job);
    }
};

// Two screens for the offscreen platform: 1024x768, where the stored layout
// puts the main window, and 1920x1080 to its right.
int main(int argc, char** argv)
{
    QTemporaryDir configDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString path = QDir(configDir.path()).filePath(QStringLiteral("screen.json"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"windowFrameMargins": false, "screens": [)"
                    R"({"name": "large", "x": 1024, "y": 0, "width": 1920, "height": 1080,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
                    R"({"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
