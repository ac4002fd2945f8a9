// Texts that do not fit their fields, headers at a page's foot and the
// progress bar of long layouts.
#include "support/TestEngine.h"
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/report/Report.h>
#include <kit/report/ReportFont.h>
#include <kit/ui/Progress.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kit;

namespace {
// Lays out a small report over an Item table and checks how texts, bands and progress come out.
// Before each test init() opens a new database and calls build(), which makes the data set and the
// report. fill() adds rows afterwards, and they are still seen because the report's beforePrint
// handler closes and reopens the data set. Most tests then examine the placed items and bands in
// millimetres, on a page with a 10 mm margin and 277 mm of room; fitting() calls fitText()
// directly and needs no rows.
const char* kSchema =
    "create table Item (ID integer primary key autoincrement, Name varchar(40), Price real);";
// At 62 characters this exceeds the varchar(40) column, so the tests that store it call
// SKIP_ON_SERVER first. The PDF test looks for its first and last words, so a change here has to
// be made there too.
const QString kLong = QStringLiteral("Кирпич облицовочный пустотелый одинарный М-150 красный гладкий");
} // namespace

class TestReportFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and before its users: members are destroyed in reverse order, so the
    // report goes first and the directory with the database file last.
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<DataSet> m_ds;
    std::unique_ptr<Report> m_rep;
    // Assigned again by each build(), so a test that rebuilds the report must use the fields of
    // the newer one.
    ReportFieldText* m_name = nullptr;
    ReportFieldText* m_price = nullptr;

    // Inserts equal rows that differ only in ID. One transaction around them spares thousands of
    // separate commits; with rows at 0 the table stays empty.
    void fill(int rows, const QString& name, double price)
    {
        m_conn->exec("begin");
        for (int i = 0; i < rows; ++i)
            m_conn->exec("insert into Item (Name, Price) values (:n, :p)", {{"n", name}, {"p", price}});
        m_conn->exec("commit");
    }

    // A section of header (10 mm), 4 mm lines and footer (5 mm) after a
    // title band of titleHeight.
    void build(double titleHeight)
    {
        m_ds = std::make_unique<DataSet>();
        m_ds->setConnection(m_conn.get());
        m_ds->setCommandText("select * from Item order by ID;");
        m_rep = std::make_unique<Report>();
        // With a height of 0 there is no title band at all, and the section starts at the top of
        // the page.
        if (titleHeight > 0)
            m_rep->addBand(BandKind::Title, "Title", titleHeight);
        ReportBand* head = m_rep->addBand(BandKind::GroupHeader, "Head", 10.0);
        head->addLabel("labHead", "Наименование", 3.4, 3.0, reportFont(8, true));
        ReportBand* det = m_rep->addBand(BandKind::SubDetail, "Lines", 4.0);
        det->setDataSet(m_ds.get());
        m_name = det->addField("Name", 3.4, 0.5, 20.0, reportFont(6));
        m_price = det->addField("Price", 30.0, 0.5, 10.4, reportFont(6), Qt::AlignRight);
        m_price->setDecimals(2);
        // A number with its end cut off would read as another number, so this field has to shrink
        // its font instead.
        m_price->setClip(false);
        ReportBand* foot = m_rep->addBand(BandKind::GroupFooter, "Foot", 5.0);
        m_rep->addSection("Items", head, det, foot);
        // The handler reads m_ds when it runs, not when it is set, and reopening makes the query
        // see rows inserted after build().
        m_rep->beforePrint = [this](Report&, bool&) {
            m_ds->close();
            m_ds->open();
        };
    }

    // Looks at the first page only and gives nullptr when nothing was laid out. The result points
    // into the list passed in, so that list must outlive it; a temporary one lasts just to the end
    // of the full expression.
    const PlacedItem* first(const QList<ReportPage>& pages, const QString& name)
    {
        return pages.isEmpty() ? nullptr : pages[0].find(name);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The static counter names the
    // databases f1.db, f2.db and so on, since m_dir is shared by the whole run and rows of one
    // test must not show up in the next.
    void init()
    {
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("f%1.db").arg(++n))));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        build(0);
    }
    // The report holds a plain pointer to the data set, and the data set one to the connection, so
    // the user is released before what it uses.
    void cleanup()
    {
        m_rep.reset();
        m_ds.reset();
        m_conn.reset();
    }

    void fitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum"); // 0: never cut
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits as it is") << "1234.50" << 10.4 << 4.0 << false << false;
        QTest::newRow("a little too wide: smaller") << "1000000.00" << 10.4 << 4.0 << true << false;
        QTest::newRow("far too wide: cut at the minimum") << kLong << 20.0 << 4.0 << true << true;
        QTest::newRow("a number is never cut") << "-123456789012.99" << 10.4 << 0.0 << true << false;
        QTest::newRow("empty") << "" << 10.4 << 4.0 << false << false;
    }
    void fitting()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(bool, shrunk);
        QFETCH(bool, cut);
        const QFont font = reportFont(6);
        const FittedText f = fitText(font, text, width, minimum);
        QCOMPARE(f.shrunk, shrunk);
        QCOMPARE(f.cut, cut);
        QVERIFY(textWidthMm(f.font, f.text) <= width);
        QCOMPARE(f.font.bold(), font.bold());
        QCOMPARE(f.font.family(), font.family());
        if (shrunk) {
            QVERIFY(f.font.pointSizeF() < 6.0);
            // The largest quarter point that fits (or the minimum).
            QFont bigger = f.font;
            bigger.setPointSizeF(f.font.pointSizeF() + 0.25);
            // The whole text is measured here, not the fitted one: a result of 5.25 points is
            // right only if the text at 5.5 is wider than the field. At the minimum this does not
            // apply, as the text may have been cut there.
            QVERIFY(f.font.pointSizeF() == minimum || textWidthMm(bigger, text) > width);
        }
        if (cut) {
            QCOMPARE(f.font.pointSizeF(), minimum);
            QVERIFY(f.text.endsWith(u'…'));
            // The ellipsis is a single QChar, so chopped(1) removes just that, and what is left
            // must be an unchanged beginning of the original.
            QVERIFY(text.startsWith(f.text.chopped(1)));
        } else {
            QCOMPARE(f.text, text);
        }
    }

    // What is laid out is what shows: a long name cut, a big number smaller.
    void fieldsKeepToTheirWidth()
    {
        SKIP_ON_SERVER("texts longer than their columns, which only a file stores");
        fill(1, kLong, 123456789012.5);
        const QList<ReportPage> pages = m_rep->layout();
        const PlacedItem* name = first(pages, "Name");
        QVERIFY(name->text.endsWith(u'…'));
        QCOMPARE(name->font.pointSizeF(), ReportTextItem::LegibleMinimum);
        QCOMPARE(name->rect.width(), 20.0);
        QVERIFY(textWidthMm(name->font, name->text) <= 20.0);
        const PlacedItem* price = first(pages, "Price");
        QCOMPARE(price->text, QString("123456789012.50"));
        QVERIFY(textWidthMm(price->font, price->text) <= 10.4);
        // Margin 10, field offset 30 and width 10.4 put the right edge at 50.4 mm. Shrinking the
        // font must leave the box as it is, or right-aligned prices would not line up.
        QCOMPARE(price->rect.right(), 10.0 + 30.0 + 10.4);
        // A label that grows with its text is left alone.
        QCOMPARE(first(pages, "labHead")->font.pointSizeF(), 8.0);
        // A smaller legible minimum of its own.
        m_name->setMinPointSize(3.0);
        QCOMPARE(first(m_rep->layout(), "Name")->font.pointSizeF(), 3.0);
    }

    void cutTextIsCutInThePdfToo()
    {
        SKIP_ON_SERVER("texts longer than their columns, which only a file stores");
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        fill(3, kLong, 1.0);
        const QString pdf = m_dir.filePath("cut.pdf");
        QVERIFY(m_rep->saveAsPdf(pdf));
        QProcess p;
        p.start("pdftotext", {"-raw", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("Кирпич"), qPrintable(text));
        QVERIFY2(!text.contains("гладкий"), qPrintable(text)); // the hidden end
        // One ellipsis for each of the three rows.
        QCOMPARE(text.count(u'…'), 3);
    }

    // Room for the header but not for a line under it: the header goes on
    // the next page with its lines.
    void headerIsKeptWithItsFirstLine_data()
    {
        QTest::addColumn<double>("title");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("headPage"); // where the header first prints
        QTest::addColumn<int>("pages");
        // 277 mm of room. 265 + 10 leaves 2 mm: no line fits under the header.
        QTest::newRow("header alone would end the page") << 265.0 << 3 << 1 << 2;
        // 250 + 10 + 4 + 5 makes 269 mm, within the 277.
        QTest::newRow("header, line and footer fit") << 250.0 << 1 << 0 << 1;
        // Without lines the header goes with the footer.
        QTest::newRow("empty section, footer does not fit") << 265.0 << 0 << 1 << 2;
        // 261 + 10 + 5 makes 276 mm and just fits, while the 265 of the row before makes 280 and
        // does not.
        QTest::newRow("empty section, footer fits") << 261.0 << 0 << 0 << 1;
    }
    void headerIsKeptWithItsFirstLine()
    {
        QFETCH(double, title);
        QFETCH(int, rows);
        QFETCH(int, headPage);
        QFETCH(int, pages);
        // Replaces the report without a title that init() built.
        build(title);
        fill(rows, "x", 1.0);
        const QList<ReportPage> laid = m_rep->layout();
        QCOMPARE(laid.size(), pages);
        QCOMPARE(laid[0].bands.first().name, QString("Title"));
        for (int p = 0; p < headPage; ++p)
            QCOMPARE(laid[p].bandCount("Head"), 0);
        const QList<PlacedBand>& bands = laid[headPage].bands;
        int head = 0;
        while (bands[head].name != "Head")
            ++head;
        // value() gives a default band past the end of the list, so a header left last on its page
        // fails the comparison instead of reading out of range.
        QCOMPARE(bands.value(head + 1).name, QString(rows > 0 ? "Lines" : "Foot"));
        for (const ReportPage& p : laid) {
            QVERIFY(p.bands.last().name != "Head");
            // The bottom limit is the 10 mm margin plus 277 mm; the tiny allowance absorbs
            // rounding in the summed heights.
            QVERIFY(p.bands.last().rect.bottom() <= 287.0 + 1e-9);
        }
    }

    void longLayoutShowsProgressAndCanBeCancelled_data()
    {
        QTest::addColumn<int>("rows");
        // A negative value means the layout is never cancelled.
        QTest::addColumn<qint64>("cancelAt");
        QTest::addColumn<bool>("shown");
        QTest::newRow("few lines: no bar") << 500 << qint64(-1) << false;
        QTest::newRow("many lines") << 6000 << qint64(-1) << true;
        QTest::newRow("cancelled half way") << 6000 << qint64(3000) << true;
    }
    void longLayoutShowsProgressAndCanBeCancelled()
    {
        QFETCH(int, rows);
        QFETCH(qint64, cancelAt);
        QFETCH(bool, shown);
        fill(rows, "x", 1.0);
        m_rep->band("Lines")->beforePrint = [](ReportBand&, bool&) {}; // the cursor follows the lines
        Report::previewTexts().progress = "Preparing";
        Report::previewTexts().cancel = "Stop";
        ScriptedProgress progress;
        progress.cancelAt = cancelAt;
        const bool prepared = m_rep->prepare();
        QCOMPARE(progress.tasks.size(), shown ? 1 : 0);
        if (!shown) {
            QVERIFY(prepared);
            return;
        }
        const ScriptedProgress::Task& t = progress.tasks.first();
        QCOMPARE(t.label, QString("Preparing"));
        QCOMPARE(t.cancelText, QString("Stop"));
        QCOMPARE(t.total, qint64(rows));
        QVERIFY(t.finished);
        // For 6000 rows this means at least 24 rows per update on average.
        QVERIFY(t.updates <= 250); // a few hundred reports, not one per line
        if (cancelAt < 0) {
            QVERIFY(prepared);
            QCOMPARE(t.lastDone, qint64(rows));
            // Counted over all pages, so a line lost or printed twice at a page break would show.
            int lines = 0;
            for (const ReportPage& p : m_rep->pages())
                lines += p.bandCount("Lines");
            QCOMPARE(lines, rows);
        } else {
            QVERIFY(!prepared);
            // Updates come in steps, so the layout need not stop at exactly 3000; any count from
            // 3000 to 5999 will do.
            QVERIFY(t.lastDone >= cancelAt && t.lastDone < rows);
            // A cancelled run leaves no half-finished pages behind.
            QCOMPARE(m_rep->pageCount(), 0);
            QCOMPARE(m_ds->recNo(), 1); // the cursor is put back
            QVERIFY(m_rep->preview() == nullptr);
        }
    }
};

QTEST_MAIN(TestReportFit)
#include "tst_report_fit.moc"
