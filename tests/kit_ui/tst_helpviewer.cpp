// The help window: pages of a folder with their links, history, find,
// search over all pages and print, with no web browser anywhere.

#include "kit/ui/HelpViewer.h"
#include "kit/ui/ScriptedDialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

namespace {

// Writes text as UTF-8, whatever the system's locale. A file that cannot be opened marks the
// running test as failed, but QVERIFY returns only from this function.
void write(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Each label has its own wording. The tests look the widgets up by object name, so these strings
// can change without breaking the lookups; the "Contents" of the page list comes from the page
// title and not from home.
kit::HelpViewer::Texts texts()
{
    kit::HelpViewer::Texts t;
    t.caption = QStringLiteral("Help");
    t.back = QStringLiteral("Back");
    t.forward = QStringLiteral("Forward");
    t.home = QStringLiteral("Contents");
    t.find = QStringLiteral("Find:");
    t.findNext = QStringLiteral("Next");
    t.findPrevious = QStringLiteral("Previous");
    t.search = QStringLiteral("Search:");
    t.pages = QStringLiteral("Pages");
    t.notFound = QStringLiteral("Not found");
    t.print = QStringLiteral("Print");
    t.preview = QStringLiteral("Preview");
    t.close = QStringLiteral("Close");
    return t;
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kit::HelpViewer> m_viewer;
    // Links handed to the external opener, collected here so that no real browser starts. Emptied
    // before each test.
    QList<QUrl> m_external;

    // Clicks the link whose text is text in the shown page, as a user would.
    void clickLink(const QString& text)
    {
        QTextBrowser* b = m_viewer->browser();
        // Searches the document itself, from its start, so the text cursor that the viewer shows
        // is not moved by the lookup.
        const QTextCursor found = b->document()->find(text);
        QVERIFY2(!found.isNull(), qPrintable(text));
        QTextCursor middle(b->document());
        // Aims at the middle of the link, away from its edges. For a link at positions 10 to 20
        // that is position 15.
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        // cursorRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the browser widget.
        const QPoint at = b->cursorRect(middle).center();
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The blocks count from 0: the heading is block 0, the paragraph with the links block 1
        // and the plaster line block 2, which findInPage_data() relies on. The first link has an
        // anchor and stays in the folder, the second leaves it.
        write(m_dir->filePath("index.html"),
              QStringLiteral("<html><head><title>Contents</title></head><body>"
                             "<h1 id=\"top\">Contents</h1><p>The <a href=\"works.html#en-works\">works "
                             "page</a> and the <a href=\"https://example.org/\">maker</a>.</p>"
                             "<p>Plaster twice, plaster once.</p></body></html>"));
        // The title has an entity, and the text is partly Cyrillic, to check that titles are
        // decoded and UTF-8 is read. The anchor en-works is on the second heading, so reaching it
        // differs from opening the page at its top.
        write(m_dir->filePath("works.html"),
              QStringLiteral("<html><head><title>Works &amp; tabs</title></head><body>"
                             "<h1 id=\"ru-works\">Работы</h1><p>Штукатурка стен.</p>"
                             "<h1 id=\"en-works\">Works</h1><p>Walls and ceilings.</p>"
                             "<p><a href=\"index.html\">back to the contents</a></p></body></html>"));
        // Built after both files exist, so the viewer finds a complete folder.
        m_viewer = std::make_unique<kit::HelpViewer>(m_dir->path(), texts());
        m_external.clear();
        m_viewer->setExternalOpener([this](const QUrl& url) {
            m_external << url;
            return true;
        });
        m_viewer->resize(800, 600);
        m_viewer->show();
        // Mouse clicks and cursor positions need a window that is laid out and on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    }

    void cleanup()
    {
        // The viewer goes first, while the folder it reads from still exists; removing the
        // QTemporaryDir deletes the files.
        m_viewer.reset();
        m_dir.reset();
    }

    void showPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("current");
        QTest::newRow("a page") << "works.html" << true << "works.html";
        QTest::newRow("a page at an anchor") << "works.html#en-works" << true << "works.html#en-works";
        QTest::newRow("a missing page") << "nothing.html" << false << "index.html";
        QTest::newRow("a missing page with an anchor") << "nothing.html#x" << false << "index.html";
        // An empty name is refused like a missing page and does not lead to the contents.
        QTest::newRow("no page") << "" << false << "index.html";
    }

    // A page that is not there leaves the shown one as it was.
    void showPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, shown);
        QFETCH(QString, current);
        // Starts from a known page, so a refused request can be seen to leave index.html in place.
        QVERIFY(m_viewer->showPage(QStringLiteral("index.html")));
        QCOMPARE(m_viewer->showPage(page), shown);
        QCOMPARE(m_viewer->currentPage(), current);
    }

    void aLinkMovesToItsPageAndBackAndForwardReturn()
    {
        QVERIFY(m_viewer->showPage(QStringLiteral("index.html")));
        auto* back = m_viewer->findChild<QToolButton*>(QStringLiteral("helpBack"));
        auto* forward = m_viewer->findChild<QToolButton*>(QStringLiteral("helpForward"));
        QVERIFY(back && forward);
        // Only the starting page has been shown so far, so there is nothing to go back to.
        QVERIFY(!back->isEnabled());

        clickLink(QStringLiteral("works page"));
        // Polls for the new page, as the move may finish after the click returns. The anchor is
        // part of the current page's name.
        QTRY_COMPARE(m_viewer->currentPage(), QStringLiteral("works.html#en-works"));
        QVERIFY(m_viewer->browser()->toPlainText().contains(QStringLiteral("Walls and ceilings")));
        QVERIFY(back->isEnabled());

        back->click();
        QCOMPARE(m_viewer->currentPage(), QStringLiteral("index.html"));
        QVERIFY(forward->isEnabled());
        forward->click();
        // Forward returns to the anchor as well, not just to the page.
        QCOMPARE(m_viewer->currentPage(), QStringLiteral("works.html#en-works"));

        clickLink(QStringLiteral("back to the contents"));
        QTRY_COMPARE(m_viewer->currentPage(), QStringLiteral("index.html"));
        // Links between the pages of the folder must not reach the external opener.
        QVERIFY(m_external.isEmpty());
    }

    // A link out of the folder never replaces the page with nothing.
    void aLinkOutOfTheHelpGoesToTheExternalOpener()
    {
        QVERIFY(m_viewer->showPage(QStringLiteral("index.html")));
        clickLink(QStringLiteral("maker"));
        // The address arrives exactly once and unchanged, and the page checked next is still the
        // one that held the link.
        QTRY_COMPARE(m_external, QList<QUrl> {QUrl(QStringLiteral("https://example.org/"))});
        QCOMPARE(m_viewer->currentPage(), QStringLiteral("index.html"));
    }

    void findInPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QList<int>>("blocks"); // the block of each find, in order
        // "Plaster" is in the second paragraph twice; the search starts over at the end.
        QTest::newRow("forward, wrapping") << "plaster" << false << QList<int> {2, 2, 2};
        // Upper case here against "Plaster" and "plaster" in the page shows that letter case is
        // ignored.
        QTest::newRow("backward, wrapping") << "PLASTER" << true << QList<int> {2, 2, 2};
        // -1 stands for no hit; the test reads any value below 0 as "must not be found".
        QTest::newRow("nowhere") << "mortar" << false << QList<int> {-1};
    }

    void findInPage()
    {
        QFETCH(QString, text);
        QFETCH(bool, backwards);
        QFETCH(QList<int>, blocks);
        QVERIFY(m_viewer->showPage(QStringLiteral("index.html")));
        auto* box = m_viewer->findChild<QLineEdit*>(QStringLiteral("helpFind"));
        QVERIFY(box);
        QList<int> positions;
        for (int expected : std::as_const(blocks)) {
            // Each round continues from the selection the last one left, which is how three calls
            // reach the end and start over.
            const bool found = m_viewer->findInPage(text, backwards);
            QCOMPARE(found, expected >= 0);
            const QTextCursor c = m_viewer->browser()->textCursor();
            if (found) {
                QCOMPARE(c.block().blockNumber(), expected);
                QCOMPARE(c.selectedText().toLower(), text.toLower());
                positions << c.selectionStart();
            }
            // The find box carries its not-found message as a tool tip, so the tip is empty
            // exactly when the text was found.
            QCOMPARE(box->toolTip().isEmpty(), found);
        }
        if (positions.size() == 3) {
            QVERIFY(positions[0] != positions[1]);
            // The word occurs twice in the block, so the block number alone cannot tell the hits
            // apart. The positions do: the second differs from the first, and the third wraps
            // round to the first again.
            QCOMPARE(positions[2], positions[0]);
        }
    }

    void searchPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("nothing typed: every page, the contents first")
            << "" << QStringList {"index.html", "works.html"};
        QTest::newRow("a word of one page") << "ceilings" << QStringList {"works.html"};
        QTest::newRow("any letter case, Cyrillic too") << "ШТУКАТУРКА" << QStringList {"works.html"};
        // "walls" is only in works.html and "plaster" only in index.html, so no page has both and
        // the result is empty.
        QTest::newRow("every word must be there") << "walls plaster" << QStringList {};
        // In works.html the word comes from the text of the link back, in index.html from its
        // heading.
        QTest::newRow("a word of both pages") << "contents" << QStringList {"index.html", "works.html"};
        // "href" stands only inside tags, so a search of the raw file would wrongly find both
        // pages.
        QTest::newRow("words of the markup are no text") << "href" << QStringList {};
    }

    // The page list shows the hits; picking one opens it at the word.
    void searchPages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pages);
        QCOMPARE(m_viewer->searchPages(text), pages);
        auto* box = m_viewer->findChild<QLineEdit*>(QStringLiteral("helpSearch"));
        QVERIFY(box);
        // The same text goes in through the search box, which must filter the list at once,
        // without Enter, to the pages searchPages() gave.
        box->setText(text);
        QCOMPARE(m_viewer->listedPages(), pages);
        // With no hit there is nothing to click, and with no text no word to select on the opened
        // page.
        if (pages.isEmpty() || text.isEmpty())
            return;
        auto* list = m_viewer->findChild<QListWidget*>(QStringLiteral("helpPages"));
        QVERIFY(list);
        // The item's rectangle is in viewport coordinates, so the click below goes to the list's
        // viewport.
        const QRect item = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(m_viewer->currentPage(), pages.first());
        // The page opens with the first word of the search selected, hence only the part before
        // the first space is compared.
        const QString first = text.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(m_viewer->browser()->textCursor().selectedText().toLower(), first.toLower());
    }

    void thePageListShowsTheTitles()
    {
        auto* list = m_viewer->findChild<QListWidget*>(QStringLiteral("helpPages"));
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Contents"));
        // The &amp; of the file must show as a plain ampersand, and the title is used rather than
        // the file name.
        QCOMPARE(list->item(1)->text(), QStringLiteral("Works & tabs"));
    }

    // The shown page on a PDF printer: a file that a PDF reader reads back.
    void printToPdfWritesThePage()
    {
        QVERIFY(m_viewer->showPage(QStringLiteral("works.html")));
        const QString pdf = m_dir->filePath(QStringLiteral("page.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Prints straight to the given printer without asking, so the output file is set
        // beforehand.
        m_viewer->printTo(&printer);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 0);
        // A PDF file begins with these five bytes, which can be checked with no other program.
        QVERIFY(f.read(5) == "%PDF-");
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // Skips only the reading back; the checks of the file above have already run.
        if (reader.isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess p;
        // The dash makes pdftotext write to its standard output instead of a file beside the PDF.
        p.start(reader, {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Walls and ceilings")), qPrintable(text));
        // Finding the Cyrillic word shows that the PDF keeps readable text and not only drawn
        // shapes.
        QVERIFY2(text.contains(QStringLiteral("Штукатурка")), qPrintable(text));
    }

    // The print command asks through the dialog service; refused, nothing prints.
    void printAsksTheDialogService()
    {
        // Takes the place of the real dialogs until the end of this test; a real print dialog
        // would wait for a user.
        kit::ScriptedDialogs dialogs;
        dialogs.answerPrint(false);
        m_viewer->findChild<QToolButton*>(QStringLiteral("helpPrint"))->click();
        QCOMPARE(dialogs.calls().size(), 1);
        // value(0) gives a default record for an empty list, where an index would be out of range.
        QCOMPARE(dialogs.calls().value(0).kind, kit::DialogCall::Kind::Print);
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
