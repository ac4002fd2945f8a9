// The main window's start: language, database checks, version row, layout.

#include "access/Rights.h"
#include "access/RightsHolder.h"
#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "kit/data/Connection.h"
#include "kit/data/Field.h"
#include "kit/ui/Abort.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestStartFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A job window as the main window sees it: found by its class name, and
// judging the shared query by its rights (its own class of the same name,
// kept to this file: the program has the real one).
namespace {
class TJobForm : public QWidget, public TRightsHolder {
    Q_OBJECT
public:
    bool HasRight(const QString& letter) const override { return RightsGrant(rights, letter); }
    QString GetRightsString() const override { return rights; }
    // With "RE" the shared query runs a select but refuses a delete. A test clears the string on
    // the open window to see the select refused too.
    QString rights = QStringLiteral("RE");
};
} // namespace

class TestStartup : public TestStartFolder {
    Q_OBJECT

private:
    void makeDatabase(bool demo = false) { QVERIFY(!makeTestDatabase(m_dir->path(), demo).isEmpty()); }

    // Runs a statement on the database file outside the program.
    QVariant onFile(const QString& sql)
    {
        // The connection lives only for this call, so it is gone again before the test goes on.
        // Inserts and drops also run through scalar(); their callers ignore the result.
        kit::Connection c;
        c.setDatabaseName(file("tervane.db"));
        c.open();
        return c.scalar(sql);
    }

    // A window whose constructor reports a failed start is kept but not shown, so a test can still
    // ask it why. The new window is built before the assignment deletes an old one, which is why a
    // restart within a test resets m_form first.
    void start()
    {
        m_form = std::make_unique<TMainForm>();
        if (!m_form->startFailed())
            m_form->show();
    }

    // Gives each box as "caption: text". Comparing the whole list with an empty one, instead of
    // only its size, makes a failing test print what an unexpected box said.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const kit::DialogCall& c : m_dialogs->messageBoxes())
            texts << c.caption + ": " + c.text;
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        makeFolder();
        // Replaces the opener for links, so that no test starts a browser. Its false counts as a
        // failed opening, which windowIsTranslated() expects from openLink().
        TLinkLabel::urlOpener() = [](const QUrl&) { return false; };
    }

    void cleanup() { removeFolder(); }

    void freshDatabaseGetsVersionRowAndUpgrade()
    {
        copyLanguage();
        makeDatabase();
        // The row must be missing before the start; otherwise the check for "2.3" below would not
        // prove that the window wrote it.
        QVERIFY(onFile("select count(*) from Info where ID_Info = 2").toInt() == 0);
        start();
        QCOMPARE(boxTexts(), QStringList());
        QVERIFY(!m_form->closeRequested());
        QCOMPARE(DefaultCurrencyId, 2);
        QVERIFY(DatabaseUpgraded);
        QCOMPARE(onFile("select Info_Name from Info where ID_Info = 2").toString(), "2.3");
        // The view and the currency row are the visible results of the upgrade: DatabaseUpgraded
        // alone would only show that the flag was set.
        QCOMPARE(onFile("select count(*) from sqlite_master where name = 'PivotView'").toInt(), 1);
        QCOMPARE(onFile("select Name_Currency from Currency where ID_Currency = 3").toString(),
                 TranslateKey("TNS_EURO"));
    }

    // The stored text is compared for equality, not for order: "3.0" is upgraded just like "2.1",
    // and "2.3 " with its blank is not the same as "2.3". Only the exact text skips the upgrade.
    void versionRow_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("older") << "2.1" << true;
        QTest::newRow("trailing blank") << "2.3 " << true;
        QTest::newRow("newer") << "3.0" << true;
        QTest::newRow("same") << "2.3" << false;
    }

    void versionRow()
    {
        QFETCH(QString, stored);
        QFETCH(bool, upgraded);
        copyLanguage();
        makeDatabase();
        onFile(QStringLiteral("insert into Info (ID_Info, Info_Name) values (2, '%1');").arg(stored));
        // Not a first run: without an upgrade this file has no summary view
        // for the job window of a first run to show.
        {
            QFile ini(file("tervane.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
        }
        start();
        QCOMPARE(boxTexts(), QStringList());
        // DatabaseVersion keeps the text as it was found, a trailing blank included, while the row
        // in the file ends as "2.3" in all four cases.
        QCOMPARE(DatabaseVersion, stored);
        QCOMPARE(DatabaseUpgraded, upgraded);
        // The view tells whether the upgrade really ran. With "2.3" stored it stays missing,
        // because the version row alone decides and nobody looks for the view itself.
        QCOMPARE(onFile("select count(*) from sqlite_master where name = 'PivotView'").toInt(),
                 upgraded ? 1 : 0);
        QCOMPARE(onFile("select Info_Name from Info where ID_Info = 2").toString(), "2.3");
    }

    // The window object is built, but it asks to be closed and stays hidden. One box names the
    // full path of the expected file, and DefaultCurrencyId stays 0, where a good start sets it to
    // 2.
    void noDatabaseFileEndsTheProgram()
    {
        copyLanguage();
        start();
        QVERIFY(m_form->closeRequested());
        QVERIFY(!m_form->isVisible());
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(DefaultCurrencyId, 0);
        const QString expected = TranslateFormat("TNS_NO_DB", {QDir::toNativeSeparators(file("tervane.db"))});
        QCOMPARE(boxes.last().text, expected);
        QVERIFY(boxes.last().text.contains(file("tervane.db")));
        QCOMPARE(boxes.last().caption, TranslateKey("TNS_ERROR"));
        // SQLite by default creates a file that it is asked to open and cannot find. The start
        // must not leave such an empty database behind, or the next start would find a file and
        // fail in another way.
        QVERIFY(!QFile::exists(file("tervane.db")));
        // No layout stored: the next start is still a first run.
        QVERIFY(!QFile::exists(file("tervane.ini")));
    }

    void unreadableVersionRowEndsTheProgram_data()
    {
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged file") << true << "file is not a database";
        QTest::newRow("no Info table") << false << "no such table: info";
    }

    // Both cases get past the check that the file exists and fail only when the version row is
    // read. The database's own message must reach the user, so the test looks for that text within
    // the box.
    void unreadableVersionRowEndsTheProgram()
    {
        QFETCH(bool, garbage);
        QFETCH(QString, message);
        copyLanguage();
        if (garbage) {
            QFile f(file("tervane.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A run of 'x' has no SQLite header, so the engine refuses the file at the first read,
            // not because a table is missing.
            f.write(QByteArray(4096, 'x'));
        } else {
            makeDatabase();
            onFile("drop table Info;");
        }
        start();
        QVERIFY(m_form->closeRequested());
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(boxes.last().text.contains(message), qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().caption, TranslateKey("TNS_ERROR"));
        // The flags hold the buttons as well as the icon; the mask leaves only the icon bits to
        // compare.
        QCOMPARE(boxes.last().flags & kit::MB_ICONMASK, kit::MB_ICONERROR);
        QVERIFY(!QFile::exists(file("tervane.ini")));
    }

    void missingLanguageStopsTheStart_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("no section") << QByteArray("; nothing\nTNS_X=y\n");
    }

    // The second row has a Lang.ini with a key but no section header, so a file that exists is not
    // enough. This ending is reported by startFailed(), and start() then never shows the window.
    void missingLanguageStopsTheStart()
    {
        QFETCH(QByteArray, content);
        if (!content.isEmpty()) {
            QFile f(file("Lang.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // With a good database in place, the language is the only thing that can stop this start.
        makeDatabase();
        start();
        QVERIFY(m_form->startFailed());
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QVERIFY(!m_dialogs->lastCall().text.isEmpty());
    }

    void windowIsTranslated()
    {
        copyLanguage();
        makeDatabase(true);
        start();
        QCOMPARE(m_form->windowTitle(), QString::fromUtf8("Тервейн v2.3"));
        QCOMPARE(the<QMenu>(m_form.get(), "File1")->title(), QString::fromUtf8("Файл"));
        QCOMPARE(the<QMenu>(m_form.get(), "Window1")->title(), TranslateKey("TNS_MENU_WINDOW"));
        QCOMPARE(the<QAction>(m_form.get(), "OpenJob")->text(), QString::fromUtf8("Работы"));
        QCOMPARE(the<QAction>(m_form.get(), "OpenJob")->statusTip(), TranslateKey("TNS_WORK_HINT"));
        QCOMPARE(the<QAction>(m_form.get(), "UpdateDataBase")->statusTip(),
                 TranslateKey("TNS_UPDATE_DATABASE"));
        QCOMPARE(the<QAction>(m_form.get(), "Find")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        // Every command has a caption from the language file.
        for (QAction* a : m_form->findChildren<QAction*>()) {
            // Separators and actions without an object name are skipped; a failure could not name
            // them anyway.
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            // A text that still begins with "TNS_" is a key that found no translation.
            QVERIFY2(!a->text().startsWith("TNS_"), qPrintable(a->objectName()));
        }
        auto* picture = the<QLabel>(m_form.get(), "imageKorvat");
        auto* link = the<TLinkLabel>(m_form.get(), "labKorvat");
        QVERIFY(picture->isVisible());
        QVERIFY(link->isVisible());

        // The banner stays centred, the label 10 pixels below the picture.
        m_form->resize(1000, 700);
        // Lets the resize reach the inner widgets before their geometry is read.
        QCoreApplication::processEvents();
        const QSize client = the<QMdiArea>(m_form.get(), "ClientArea")->viewport()->size();
        const QRect image = picture->geometry();
        // The halves are whole-number divisions, as in the window's layout: a client width of 901
        // and a picture of 300 give 601 / 2 = 300, not 300.5.
        QCOMPARE(image.left(), (client.width() - image.width()) / 2);
        QCOMPARE(image.top(), (client.height() - image.height()) / 2);
        QCOMPARE(link->y(), image.top() + image.height() + 10);
        QCOMPARE(link->x(), (client.width() - link->width()) / 2);
        // A failing link only beeps.
        QVERIFY(!link->openLink());
    }

    // The other language changes the captions and also hides the picture and its link, although
    // both objects still exist and can be found.
    void otherLanguageHidesTheBanner()
    {
        copyLanguage(true);
        makeDatabase();
        start();
        QCOMPARE(LanguageName, "English");
        QCOMPARE(m_form->windowTitle(), "Tervane v2.3");
        QCOMPARE(the<QMenu>(m_form.get(), "File1")->title(), "File");
        QVERIFY(!the<QLabel>(m_form.get(), "imageKorvat")->isVisible());
        QVERIFY(!the<TLinkLabel>(m_form.get(), "labKorvat")->isVisible());
    }

    void layoutSurvivesRestart()
    {
        copyLanguage();
        makeDatabase();
        start();
        // Nothing is written while the window is open; the file appears only on close().
        QVERIFY(!QFile::exists(file("tervane.ini")));
        // Queues the answer for the font dialog that the next action opens. It asks for 14 points,
        // and the window takes 12.
        m_dialogs->answerFont(QFont(QStringLiteral("Serif"), 14));
        fire(the<QAction>(m_form.get(), "FontEdit1"));
        QCOMPARE(m_form->font().pointSize(), 12); // no larger than 12 points
        m_form->resize(700, 500);
        m_form->move(30, 40);
        QCoreApplication::processEvents();
        m_form->close();
        QVERIFY(QFile::exists(file("tervane.ini")));
        {
            // The block ends this reader before the second window opens the same file.
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            QCOMPARE(ini.value("TMainForm/Width").toInt(), 700);
            QCOMPARE(ini.value("TMainForm/WindowState").toInt(), 0);
        }
        // The first window must be gone before start() builds the second, so that the two never
        // exist side by side as they would not after a real restart.
        m_form.reset();

        start();
        QCOMPARE(m_form->size(), QSize(700, 500));
        QCOMPARE(m_form->font().pointSize(), 12);
        QCOMPARE(m_form->font().family(), QFont(QStringLiteral("Serif"), 14).family());
    }

    void childWindowsAndTheRightsHook()
    {
        copyLanguage();
        makeDatabase();
        {
            // Not a first run: no window opens by itself.
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            // QSettings writes the file when it leaves the block, so it is on disk before start()
            // looks for it.
            ini.setValue("TMainForm/Width", 900);
        }
        start();
        // The commands' enabled state is refreshed when the program is idle. The test forces that
        // step each time before it reads a state, or it would see the old one.
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(!the<QAction>(m_form.get(), "WindowCascade1")->isEnabled());
        QVERIFY(!the<QAction>(m_form.get(), "OpenAccess")->isEnabled());
        QVERIFY(the<QAction>(m_form.get(), "OpenAdmin")->isEnabled());

        auto* job = new TJobForm;
        m_form->AddChildWindow(job);
        auto* other = new QWidget;
        m_form->AddChildWindow(other);
        QVERIFY(m_form->FindMDIChild("TJobForm"));
        // The plain widget was added last, yet the table window is still the one returned.
        QCOMPARE(m_form->ActiveChild(), job);
        // The class name is matched with its case.
        QVERIFY(!m_form->FindMDIChild("tjobform"));
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(the<QAction>(m_form.get(), "WindowCascade1")->isEnabled());

        // The active table window judges the shared query.
        m_dialogs->clearCalls();
        // A refused change shows a box and returns, without an exception. The refused select
        // further down does the opposite: it throws kit::Abort and shows nothing.
        QueryField("delete from Works where ID_Work = 0;", QString(), true);
        QCOMPARE(boxTexts(), QStringList {TranslateKey("TNS_ERROR") + ": " + TranslateKey("TNS_NO_ACCESS")});
        QCOMPARE(QueryField("select 7 as x;", "x", true)->asInteger(), 7);
        // The rights are asked for at each query, so the change applies to the open window at
        // once.
        job->rights.clear();
        m_dialogs->clearCalls();
        QVERIFY_THROWS_EXCEPTION(kit::Abort, QueryField("select 7 as x;", "x", true));
        QCOMPARE(boxTexts(), QStringList());

        // Only the administrator opens the users and roles window.
        CurrentRoleId = 5;
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(!the<QAction>(m_form.get(), "OpenAdmin")->isEnabled());
        // OpenAccess answers a role without the right by a message, so that box is checked here.
        fire(the<QAction>(m_form.get(), "OpenAccess"));
        QCOMPARE(boxTexts(),
                 QStringList {TranslateKey("TNS_ERROR") + ": " + TranslateKey("TNS_ADMIN_RIGHTS")});
        CurrentRoleId = AdministratorRoleId;
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(the<QAction>(m_form.get(), "OpenAccess")->isEnabled());
        QVERIFY(the<QAction>(m_form.get(), "OpenAdmin")->isEnabled());
    }
};

// The Q_OBJECT classes are defined in this .cpp, so the output of moc has to be included after
// them.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
