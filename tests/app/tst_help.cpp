// The program's help: F1 opens its own help window at the page of the
// window or tab in use, and the pages shipped are whole.

#include "app/HelpTopics.h"
#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "kit/grid/DataGrid.h"
#include "kit/ui/HelpViewer.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/TabSheet.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestStartFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// The path is fixed when the test is compiled. The page checks read the pages in the source tree,
// and prepare copies them from there into the test's own folder.
const QString kHelpSource = QStringLiteral(TERVANE_SOURCE_DIR "/resources/help");

// A file that cannot be opened gives the same empty string as an empty one, so for anchorsOf a bad
// path ends as a page without anchors.
QString readUtf8(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The anchors a page defines (id="..." on any element, or <a name="...">).
QSet<QString> anchorsOf(const QString& path)
{
    // The whitespace in front keeps longer attribute names out: data-id="x" does not match, while
    // id="ru-works" after a space gives ru-works. Only double quotes count, so an anchor written
    // with single quotes is not found.
    static const QRegularExpression anchor(QStringLiteral("\\s(?:id|name)=\"([^\"]+)\""));
    QSet<QString> out;
    auto it = anchor.globalMatch(readUtf8(path));
    while (it.hasNext())
        out.insert(it.next().captured(1));
    return out;
}

// Bare file names in name order. Callers join them to a folder themselves, and a missing folder
// gives an empty list.
QStringList helpPages()
{
    return QDir(kHelpSource).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

} // namespace

// Tests of the running program use the folder made by init, let prepare fill it and build the main
// form, and then work on live widgets. The tests of topics and links skip prepare and read only
// the page files. Together they cover the whole way: a widget leads to a page and anchor, and that
// anchor is in the page.
class TestHelp : public TestStartFolder {
    Q_OBJECT

    QList<QUrl> m_opened;

    void prepare(bool englishFirst = false, bool withHelp = true)
    {
        // Texts, database, settings and help pages are put in place before the form is built. The
        // settings object lives for one statement, so its value is written to disk by the end of
        // that line.
        copyLanguage(englishFirst);
        QVERIFY(!makeTestDatabase(m_dir->path(), true).isEmpty());
        // Not a first run: no windows open by themselves.
        QSettings(file("tervane.ini"), QSettings::IniFormat).setValue("TMainForm/Width", 900);
        // Without the pages there is no help folder at all, which is the state
        // withoutTheHelpFolderAMessageNamesIt needs.
        if (withHelp) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("help")));
            for (const QString& page : helpPages())
                QVERIFY(QFile::copy(QDir(kHelpSource).filePath(page), file("help/" + page)));
        }
        m_form = std::make_unique<TMainForm>();
        QVERIFY(!m_form->startFailed());
        CreateStartWindows(m_form.get());
        m_form->show();
        // Keyboard focus, and so F1, works only in an active window; showing the form is not
        // enough.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCoreApplication::processEvents();
    }

    // Null when the action opened no window, so callers check the result before they look for tabs
    // in it.
    QWidget* openJobWindow()
    {
        the<QAction>(m_form.get(), "OpenJob")->trigger();
        QCoreApplication::processEvents();
        return JobForm.data();
    }

    // Shows sheet, and the tabs around it, and puts the focus on its grid.
    static QWidget* focusTab(kit::TabSheet* sheet)
    {
        // Goes from the sheet up to the top. For the sheet and each sheet around it, the nearest
        // page control above is switched to it. A sheet nested in another tab so gets its own page
        // control switched first and the outer one after it.
        for (QWidget* w = sheet; w; w = w->parentWidget())
            if (auto* tab = qobject_cast<kit::TabSheet*>(w))
                for (QWidget* up = tab->parentWidget(); up; up = up->parentWidget())
                    if (auto* pages = qobject_cast<kit::PageControl*>(up)) {
                        pages->setActivePage(tab);
                        break;
                    }
        QCoreApplication::processEvents();
        // The first grid at any depth below the sheet; a sheet without one takes the focus itself.
        // The tabs are switched beforehand because a hidden widget does not get the focus.
        QWidget* target = sheet->findChild<kit::DataGrid*>();
        if (!target)
            target = sheet;
        target->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return target;
    }

    // Null until a help window exists under the main form, so the same call serves to prove that
    // none was opened.
    kit::HelpViewer* viewer() const { return m_form->findChild<kit::HelpViewer*>(); }

private Q_SLOTS:
    void init()
    {
        makeFolder();
        m_opened.clear();
        // Replaces the opener of links for the test: addresses are only noted in m_opened, and the
        // answer true reports success. An empty m_opened then proves that the help did not go
        // through it.
        TLinkLabel::urlOpener() = [this](const QUrl& url) {
            m_opened << url;
            return true;
        };
    }

    void cleanup()
    {
        // The form goes first, while the folder with its database and pages is still there.
        m_form.reset();
        removeFolder();
    }

    void f1OpensTheHelpWindowAtThePageOfTheTab_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("englishFirst");
        QTest::addColumn<QString>("page");
        // The anchor's prefix follows the first language: the same tab gives ru-works or en-works.
        // The last two rows take sheets that lie inside another tab.
        QTest::newRow("works") << "TabSheetWork" << false << "jobs.html#ru-works";
        QTest::newRow("works, English first") << "TabSheetWork" << true << "jobs.html#en-works";
        QTest::newRow("summary") << "TabSheet1" << false << "jobs.html#ru-summary";
        QTest::newRow("supply, inside materials") << "TabSheetSupply" << false << "jobs.html#ru-supply";
        QTest::newRow("timesheet, inside personnel") << "TabSheetTabel" << false << "jobs.html#ru-timesheet";
    }

    // No browser is asked for anything: the window is the program's own.
    void f1OpensTheHelpWindowAtThePageOfTheTab()
    {
        QFETCH(QString, tab);
        QFETCH(bool, englishFirst);
        QFETCH(QString, page);
        prepare(englishFirst);
        QWidget* job = openJobWindow();
        QVERIFY(job);
        QWidget* focused = focusTab(the<kit::TabSheet>(job, tab));
        QTest::keyClick(focused, Qt::Key_F1);

        kit::HelpViewer* help = viewer();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), page);
        // Compared as folders, not as strings, so a different spelling of the same path does not
        // matter.
        QCOMPARE(QDir(help->folder()), QDir(file("help")));
        QVERIFY(m_opened.isEmpty());
        // Its texts are the interface's.
        QCOMPARE(help->windowTitle(), TranslateKey("TNS_HELP_CAPTION"));
        QCOMPARE(the<QToolButton>(help, "helpBack")->text(), TranslateKey("TNS_HELP_BACK"));
        QCOMPARE(the<QToolButton>(help, "helpHome")->text(), TranslateKey("TNS_HELP_INDEX"));
        // The page name alone would also fit a page that failed to load; the heading shows that
        // its text is there.
        const QString heading = englishFirst ? QStringLiteral("Works") : QStringLiteral("Работы");
        QVERIFY(help->browser()->toPlainText().contains(heading));
    }

    // F1 again from another tab moves the one window there.
    void oneHelpWindowFollowsTheFocus()
    {
        prepare();
        QWidget* job = openJobWindow();
        QVERIFY(job);
        QTest::keyClick(focusTab(the<kit::TabSheet>(job, "TabSheetWork")), Qt::Key_F1);
        kit::HelpViewer* first = viewer();
        QVERIFY(first);
        // The main form must be active again before the second F1, or the grid would not hold the
        // keyboard focus.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::keyClick(focusTab(the<kit::TabSheet>(job, "TabSheetProblems")), Qt::Key_F1);
        // The same pointer shows that the window was kept, and the count shows that no second one
        // stands beside it.
        QCOMPARE(viewer(), first);
        QCOMPARE(m_form->findChildren<kit::HelpViewer*>().size(), 1);
        QCOMPARE(first->currentPage(), QStringLiteral("jobs.html#ru-defects"));
    }

    void withNoWindowTheHelpOpensAtTheContents()
    {
        prepare();
        the<QAction>(m_form.get(), "OpenHelp")->trigger();
        QVERIFY(viewer());
        QCOMPARE(viewer()->currentPage(), QStringLiteral("index.html#ru-top"));
        QVERIFY(m_opened.isEmpty());
    }

    // Every tab of the job window leads to a section of its own.
    void everyTabOfTheJobWindowHasItsOwnPage()
    {
        prepare();
        QWidget* job = openJobWindow();
        QVERIFY(job);
        const QList<kit::TabSheet*> sheets = job->findChildren<kit::TabSheet*>();
        // With no sheets found, the loop would check nothing and the sizes below would agree as 0
        // and 0. The lower bound rules that out.
        QVERIFY(sheets.size() >= 13);
        QSet<QString> pages;
        for (kit::TabSheet* sheet : sheets) {
            const QString page = HelpPageFor(sheet);
            // Neither the page of the window as a whole nor the contents will do for a tab.
            QVERIFY2(page != QStringLiteral("jobs.html#ru-jobs") && page != HelpContentsPage(),
                     qPrintable(sheet->objectName()));
            pages.insert(page);
        }
        // The set drops repeats, so equal sizes mean that no two tabs share a page.
        QCOMPARE(pages.size(), sheets.size());
        // Outside any tab (the object tree): the window's page.
        QCOMPARE(HelpPageFor(the<QWidget>(job, "ComplectTree")), QStringLiteral("jobs.html#ru-jobs"));
    }

    void withoutTheHelpFolderAMessageNamesIt()
    {
        prepare(false, false);
        the<QAction>(m_form.get(), "OpenHelp")->trigger();
        QVERIFY(!viewer());
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        // value(0) gives an empty entry for an empty list. The path is compared with the
        // platform's own separators.
        QVERIFY2(m_dialogs->messageBoxes().value(0).text.contains(QDir::toNativeSeparators(file("help"))),
                 qPrintable(m_dialogs->messageBoxes().value(0).text));
        QVERIFY(m_opened.isEmpty());
    }

    void everyTopicLeadsToAnAnchorThatExists_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        // The topic table holds anchors without a language, so each topic is tried twice: works
        // becomes ru-works and en-works.
        for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
            QTest::addRow("contents, %s", qPrintable(language))
                << "index.html" << (language + QStringLiteral("-top"));
            for (const HelpTopic& t : HelpTopics())
                QTest::addRow("%s %s, %s", t.window, *t.tab ? t.tab : "(window)", qPrintable(language))
                    << QString::fromLatin1(t.page) << (language + QLatin1Char('-') + QLatin1String(t.topic));
        }
    }

    void everyTopicLeadsToAnAnchorThatExists()
    {
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        const QString path = QDir(kHelpSource).filePath(page);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(anchorsOf(path).contains(anchor), qPrintable(page + '#' + anchor));
    }

    void everyInternalLinkResolves_data()
    {
        QTest::addColumn<QString>("page");
        const QStringList pages = helpPages();
        // A wrong source folder would give a table without rows; this check makes it fail instead.
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        for (const QString& page : pages)
            QTest::newRow(qPrintable(page)) << page;
    }

    // Each page links only to pages and anchors that are there, and holds
    // both languages.
    void everyInternalLinkResolves()
    {
        QFETCH(QString, page);
        const QString path = QDir(kHelpSource).filePath(page);
        const QString html = readUtf8(path);
        QVERIFY(!html.isEmpty());
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        int links = 0;
        auto it = href.globalMatch(html);
        while (it.hasNext()) {
            const QString link = it.next().captured(1);
            const QUrl url(link);
            // A link with a scheme leads outside: only the kind of scheme is checked, nothing is
            // fetched, and it does not count as an internal link.
            if (!url.scheme().isEmpty()) {
                QVERIFY2(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http") ||
                             url.scheme() == QLatin1String("mailto"),
                         qPrintable(link));
                continue;
            }
            ++links;
            // A link such as #ru-top has no path and means the page itself; jobs.html#ru-works is
            // looked up beside it in the source folder.
            const QString target = url.path().isEmpty() ? path : QDir(kHelpSource).filePath(url.path());
            QVERIFY2(QFile::exists(target), qPrintable(page + ": " + link));
            if (url.hasFragment())
                QVERIFY2(anchorsOf(target).contains(url.fragment()), qPrintable(page + ": " + link));
        }
        QVERIFY2(page != QLatin1String("index.html") || links > 0, "the contents link nowhere");
        const QSet<QString> anchors = anchorsOf(path);
        // The dash belongs to the prefix: ru-works counts as Russian, an anchor such as rules does
        // not.
        const auto hasLanguage = [&](const QString& prefix) {
            return std::any_of(anchors.cbegin(), anchors.cend(),
                               [&](const QString& a) { return a.startsWith(prefix); });
        };
        QVERIFY2(hasLanguage(QStringLiteral("ru-")) && hasLanguage(QStringLiteral("en-")), qPrintable(page));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
