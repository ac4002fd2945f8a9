/*
 * Lays out a small report over a database table and checks the pages it gives, down to the
 * position in millimetres of single items, then the PDF and the preview made from them. Before
 * each test init creates a new database and build sets up the data set and the report; the test
 * adds rows and any bands or items of its own, and then asks for the layout. Rows may be added
 * after build, because the report's beforePrint reopens the data set each time. Measures start
 * from A4 paper, 210 by 297, with margins of 10, which leaves 190 by 277 for the bands.
 */
#include "support/TestEngine.h"
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/report/Report.h>
#include <kit/report/ReportFont.h>
#include <kit/report/ReportPreview.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QPageLayout>
#include <QPrinter>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kit;

namespace {
// AUTOINCREMENT does not reuse numbers after a delete, so IDs need not start at 1 once fill has
// run twice. The tests therefore go by Name and Qty, and ID just keeps the rows in the order of
// insertion.
const char* kSchema = R"(
create table Item (ID integer primary key autoincrement, Name varchar(40), Qty real, Price real);
)";

// Texts of every page, in page order.
QStringList textsOf(const QList<ReportPage>& pages, const QString& name)
{
    // An item printed blank adds an empty string, while an item that was not placed adds nothing.
    // Tests rely on that difference to tell a blank field from a removed one.
    QStringList out;
    for (const ReportPage& p : pages)
        out << p.texts(name);
    return out;
}

int bandsOf(const QList<ReportPage>& pages, const QString& band)
{
    int n = 0;
    for (const ReportPage& p : pages)
        n += p.bandCount(band);
    return n;
}

// Runs pdftotext with "-" as the target, so the text arrives on standard output, where a form feed
// closes each page. Callers first check that the program is installed.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // False also when the program could not be started. The empty result then fails the caller's
    // search for a text.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// A report over the fixture table: a section with header, lines and footer,
// the footer's total filled by its print event.
class TestReport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<DataSet> m_ds;
    // The report uses the data set and the data set uses the connection. Members are destroyed in
    // reverse order of declaration, so this order lets the user go before what it uses.
    std::unique_ptr<Report> m_rep;

    // Replaces the table's rows with numbered ones: row i has Qty i and Price 1.5 * i, so the
    // total of n rows is 0.75 * n * (n + 1), for example 9.00 for three. With 0 it just empties
    // the table.
    void fill(int rows)
    {
        m_conn->exec(QStringLiteral("delete from Item"));
        for (int i = 1; i <= rows; ++i)
            m_conn->exec(QStringLiteral("insert into Item (Name, Qty, Price) values (:n, :q, :p)"),
                         {{"n", QStringLiteral("Позиция %1").arg(i)}, {"q", i}, {"p", i * 1.5}});
    }

    // Sets up the report without opening the data set; that is left to beforePrint. Positions are
    // relative to the band, so a field at 3.4 lands at 13.4 on the page.
    void build()
    {
        m_ds = std::make_unique<DataSet>();
        m_ds->setConnection(m_conn.get());
        m_ds->setCommandText(QStringLiteral("select * from Item order by ID;"));
        m_rep = std::make_unique<Report>();
        m_rep->setTitle(QStringLiteral("Fixture"));
        ReportBand* head = m_rep->addBand(BandKind::GroupHeader, QStringLiteral("Head"), 10.0);
        head->addHLine(QStringLiteral("lineTop"), 0);
        head->addLabel(QStringLiteral("labName"), QStringLiteral("Наименование"), 3.4, 3.0,
                       reportFont(8, true));
        head->addVLine(QStringLiteral("lineSplit"), 60.0);
        ReportBand* det = m_rep->addBand(BandKind::SubDetail, QStringLiteral("Lines"), 4.0);
        det->setDataSet(m_ds.get());
        det->addField(QStringLiteral("Name"), 3.4, 0.5, 56.1, reportFont(6));
        det->addField(QStringLiteral("Price"), 154.1, 0.5, 10.4, reportFont(6), Qt::AlignRight)
            ->setDecimals(2);
        ReportBand* foot = m_rep->addBand(BandKind::GroupFooter, QStringLiteral("Foot"), 5.0);
        foot->setColor(QColor(192, 220, 192));
        ReportLabel* total = foot->addLabel(QStringLiteral("labTotal"), QString(), 154.1, 0.5,
                                            reportFont(6, true), Qt::AlignRight, 10.4);
        // Adds up the rows by index with valueAt, which needs no move of the cursor. The text
        // passed in by reference is what gets printed.
        total->onPrint = [this](ReportLabel&, QString& text) {
            double s = 0;
            for (int r = 0; r < m_ds->recordCount(); ++r)
                s += m_ds->valueAt(r, m_ds->fieldByName("Price")->index()).toDouble();
            // A sum of zero prints as blank and not as "0.00", which is what
            // emptySectionPrintsHeaderAndBlankFooter looks for.
            text = s == 0 ? QString() : QString::number(s, 'f', 2);
        };
        m_rep->addSection(QStringLiteral("Items"), head, det, foot);
        // Without the reopening, a layout would show the rows of an earlier one, or none at all. A
        // test that puts its own handler here loses this step. The bool is left as it came, so the
        // report prints.
        m_rep->beforePrint = [this](Report&, bool&) {
            m_ds->close();
            m_ds->open();
        };
    }

private Q_SLOTS:
    void init()
    {
        // Qt calls init before each row of a data-driven test too. The counter survives between
        // the calls and gives each of them a new file (r1.db, r2.db), so no rows carry over.
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("r%1.db").arg(++n))));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        build();
    }
    void cleanup()
    {
        // From the user down to what it uses: report, data set, connection.
        m_rep.reset();
        m_ds.reset();
        m_conn.reset();
    }

    void sectionPrintsHeaderLinesAndFooterInOrder()
    {
        fill(3);
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(pages.size(), 1);
        const ReportPage& p = pages[0];
        QStringList order;
        for (const PlacedBand& b : p.bands)
            order << b.name;
        QCOMPARE(order, (QStringList {"Head", "Lines", "Lines", "Lines", "Foot"}));
        QCOMPARE(p.texts("Name"), (QStringList {"Позиция 1", "Позиция 2", "Позиция 3"}));
        QCOMPARE(p.texts("Price"), (QStringList {"1.50", "3.00", "4.50"}));
        QCOMPARE(p.texts("labTotal"), QStringList {"9.00"});
        // Bands follow each other from the top margin; items are placed within them.
        QCOMPARE(p.bands[0].rect, QRectF(10, 10, 190, 10));
        // The header takes 10 to 20, the three lines start at 20, 24 and 28, and the footer
        // follows at 32.
        QCOMPARE(p.bands[1].rect.top(), 20.0);
        QCOMPARE(p.bands[4].rect.top(), 32.0);
        // Gives the item from the first line: the band's top of 20 plus the field's own 0.5.
        const PlacedItem* name = p.find("Name");
        QCOMPARE(name->rect.left(), 13.4);
        QCOMPARE(name->rect.top(), 20.5);
        QCOMPARE(name->rect.width(), 56.1);
    }

    void emptySectionPrintsHeaderAndBlankFooter()
    {
        // There is no fill here, and init has just created the table, so the data set opens
        // without rows.
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].bandCount("Lines"), 0);
        QCOMPARE(pages[0].bandCount("Head"), 1);
        QCOMPARE(pages[0].texts("labTotal"), QStringList {QString()});
    }

    void nullAndNegativeZeroPrintBlankAndUnsigned()
    {
        // Rounded to two places, -0.001 is zero and has to lose its minus sign. A null price stays
        // blank and must not turn into 0.00.
        m_conn->exec("insert into Item (Name, Qty, Price) values (null, null, null), ('x', 1, -0.001)");
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(pages[0].texts("Name"), (QStringList {QString(), "x"}));
        QCOMPARE(pages[0].texts("Price"), (QStringList {QString(), "0.00"}));
    }

    void numbersPrintFixedWithoutGrouping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents kept") << 1234.5 << 2 << "1234.50";
        QTest::newRow("millions, no separator") << 1234567.891 << 2 << "1234567.89";
        QTest::newRow("negative") << -50.0 << 2 << "-50.00";
        // Halves go away from zero, on both sides of it.
        QTest::newRow("half a cent up") << 0.005 << 2 << "0.01";
        QTest::newRow("half a cent down") << -0.005 << 2 << "-0.01";
        // 2.5 is exact in binary, so this is a true tie: rounding to even would give 2. The next
        // row is another one, where rounding to even would give 1.062.
        QTest::newRow("whole") << 2.5 << 0 << "3";
        QTest::newRow("three places") << 1.0625 << 3 << "1.063";
        QTest::newRow("small fraction") << 7.05 << 2 << "7.05";
    }
    void numbersPrintFixedWithoutGrouping()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        m_conn->exec("insert into Item (Name, Qty, Price) values ('x', 1, :p)", {{"p", value}});
        // item() returns a more general type. The cast is not checked at run time and is right
        // because build creates "Price" with addField.
        static_cast<ReportFieldText*>(m_rep->band("Lines")->item("Price"))->setDecimals(decimals);
        QCOMPARE(m_rep->layout().first().texts("Price"), QStringList {text});
    }

    void fullPageContinuesWithHeaderAgain()
    {
        // 277 mm of room: the header (10) and 66 lines of 4 mm fill the first page.
        fill(100);
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(pages.size(), 2);
        // The header leaves 267 mm, and 267 / 4 is 66.75, so 66 whole lines fit and the 67th moves
        // on. The second page needs 10 + 34 * 4 + 5 = 151 mm and holds the rest with the footer.
        QCOMPARE(pages[0].bandCount("Lines"), 66);
        QCOMPARE(pages[1].bandCount("Lines"), 34);
        QCOMPARE(pages[1].bandCount("Head"), 1);
        QCOMPARE(pages[1].bands.first().name, QString("Head"));
        QCOMPARE(pages[1].texts("Name").first(), QString("Позиция 67"));
        // 287 is the paper's height less the bottom margin. The small allowance covers rounding in
        // the sums of band heights.
        for (const ReportPage& p : pages)
            for (const PlacedBand& b : p.bands)
                QVERIFY2(b.rect.bottom() <= 287.0 + 1e-9, qPrintable(b.name));
        QCOMPARE(textsOf(pages, "Name").size(), 100);
        QCOMPARE(pages[1].bands.last().name, QString("Foot"));
    }

    // The page footer keeps its 5 mm at the bottom of each page. With the title's 20 and the
    // header's 10 the first page has 242 mm for lines, room for 60, and the other 40 fit on the
    // second.
    void titleOnFirstPageOnlyAndFooterAtBottom()
    {
        ReportBand* title = m_rep->addBand(BandKind::Title, "Title", 20);
        title->addLabel("labTitle", "T", 0, 0, reportFont(12, true));
        ReportBand* pf = m_rep->addBand(BandKind::PageFooter, "PageFoot", 5);
        // Counts calls of the print event, so the labels read 1 and 2 only if it runs once per
        // page; a second layout would go on at 3. The handler holds a reference to this local, so
        // the report must not be laid out after the test returns.
        int page = 0;
        pf->addLabel("labPage", QString(), 0, 0, reportFont(6))->onPrint = [&page](ReportLabel&, QString& t) {
            t = QString::number(++page);
        };
        // Placed from the corner of the paper and not from the margins, which is why it can stand
        // at 6.8, above the top margin of 10.
        m_rep->addPageLabel("labObject", "Объект", 10.2, 6.8, reportFont(6));
        fill(100);
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(bandsOf(pages, "Title"), 1);
        QCOMPARE(pages[0].bands.first().name, QString("Title"));
        QCOMPARE(textsOf(pages, "labPage"), (QStringList {"1", "2"}));
        for (const ReportPage& p : pages) {
            QCOMPARE(p.bands.last().name, QString("PageFoot"));
            QCOMPARE(p.bands.last().rect.bottom(), 287.0);
        }
        QCOMPARE(pages[0].texts("labObject"), QStringList {"Объект"});
        QCOMPARE(pages[1].texts("labObject"), QStringList());
        QCOMPARE(pages[0].find("labObject")->rect.topLeft(), QPointF(10.2, 6.8));
    }

    // "N of M" needs the page count, known only after the layout: every
    // page gets its own number and the same count, placed by its alignment.
    void pageTextsKnowThePageCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("one page") << 3 << QStringList {"1/1"};
        QTest::newRow("two pages") << 100 << QStringList {"1/2", "2/2"};
        // With 5 mm for the page footer and 10 for the header a page has room for 65 lines, so 180
        // rows split into 65, 65 and 50.
        QTest::newRow("three pages") << 180 << QStringList {"1/3", "2/3", "3/3"};
    }
    void pageTextsKnowThePageCount()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, numbers);
        ReportBand* pf = m_rep->addBand(BandKind::PageFooter, "PageFoot", 5);
        ReportLabel* page = pf->addLabel("labPage", "caption", 0, 0, reportFont(6), Qt::AlignRight, 190);
        page->setAutoSize(true);
        // Replaces the caption given to addLabel, which must then appear nowhere in the PDF.
        page->pageText = [](int n, int count) { return QStringLiteral("%1/%2").arg(n).arg(count); };
        fill(rows);
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(textsOf(pages, "labPage"), numbers);
        for (const ReportPage& p : pages) {
            const PlacedItem* placed = p.find("labPage");
            // The label shrinks to its final text, so its left edge depends on the page count. The
            // right edge has to stay at the left margin plus the box's 190.
            QCOMPARE(placed->rect.right(), 10.0 + 190.0);
            QVERIFY(qAbs(placed->rect.width() - textWidthMm(placed->font, placed->text)) < 1e-9);
        }
        // The file holds them too.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            return;
        // Reached where pdftotext is installed. Elsewhere the test ends before this as passed,
        // since the layout has been checked by then.
        const QString pdf = m_dir.filePath("numbered.pdf");
        QVERIFY(m_rep->saveAsPdf(pdf));
        const QString text = pdfText(pdf);
        for (const QString& n : numbers)
            QVERIFY2(text.contains(n), qPrintable(n));
        QVERIFY(!text.contains("caption"));
    }

    // An amount beside its currency: one column per currency, each row's
    // amount in exactly one of them.
    void fieldPrintsOnlyOnRowsOfItsKey()
    {
        fill(5); // Qty 1..5
        ReportBand* det = m_rep->band("Lines");
        // Two more items on the same field, told apart by their own names: Price1 prints where Qty
        // is 2, Price2 where it is 4.
        for (int k = 1; k <= 2; ++k) {
            ReportFieldText* f = det->addField("Price", 100 + 12 * k, 0.5, 10.4, reportFont(6),
                                               Qt::AlignRight, QStringLiteral("Price%1").arg(k));
            f->setDecimals(2);
            f->setOnlyWhere("Qty", k * 2);
        }
        // A null key belongs to no column, so the third row stays blank in both.
        m_conn->exec("update Item set Qty = null where Qty = 3");
        const QList<ReportPage> pages = m_rep->layout();
        // Every line still places the item, with an empty text where the key differs, hence five
        // entries. Row 2 costs 3.00 and row 4 costs 6.00.
        QCOMPARE(textsOf(pages, "Price1"), (QStringList {"", "3.00", "", "", ""}));
        QCOMPARE(textsOf(pages, "Price2"), (QStringList {"", "", "", "6.00", ""}));
        // The item goes again with its band's next printing.
        QVERIFY(det->removeItem("Price1"));
        // The second removal finds nothing and says so with false. The layout after it has no
        // entries for the item, not even blank ones.
        QVERIFY(!det->removeItem("Price1"));
        QVERIFY(textsOf(m_rep->layout(), "Price1").isEmpty());
    }

    void dateOnlyDropsTheTime_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("printed");
        QTest::newRow("short date and time") << "02.12.2026 13:05:31"
                                             << "02.12.2026";
        QTest::newRow("ISO with time") << "2026-12-02 13:05:31"
                                       << "02.12.2026";
        QTest::newRow("date alone") << "02.12.2026"
                                    << "02.12.2026";
        // Text that cannot be read as a date is printed unchanged, so nothing the user stored
        // disappears from the page.
        QTest::newRow("not a date stays") << "вчера"
                                          << "вчера";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dateOnlyDropsTheTime()
    {
        QFETCH(QString, stored);
        QFETCH(QString, printed);
        m_conn->exec("insert into Item (Name) values (:n)", {{"n", stored}});
        // A second item on the field that build already prints. The setting belongs to the item,
        // so "Name" goes on showing the stored text in full.
        m_rep->band("Lines")
            ->addField("Name", 100, 0.5, 30, reportFont(6), Qt::AlignLeft, "Day")
            ->setDateOnly(true);
        QCOMPARE(textsOf(m_rep->layout(), "Day"), QStringList {printed});
        QCOMPARE(textsOf(m_rep->layout(), "Name"), QStringList {stored});
    }

    // A number with a minimum of its own keeps it and every digit.
    void numberKeepsItsMinimumSize()
    {
        fill(0);
        m_conn->exec("insert into Item (Name, Price) values ('x', 123456789012.5)");
        ReportFieldText* price = static_cast<ReportFieldText*>(m_rep->band("Lines")->item("Price"));
        price->setClip(false);
        // The field is already set in 6 points, so a minimum of 6 leaves no room to shrink,
        // although the number is far too long for the column's 10.4 mm. Without clipping it keeps
        // all its digits.
        price->setMinPointSize(6);
        const PlacedItem* placed = m_rep->layout()[0].find("Price");
        QCOMPARE(placed->text, QString("123456789012.50"));
        QCOMPARE(placed->font.pointSizeF(), 6.0);
    }

    void landscapePaperTurnsThePdf()
    {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("pdfinfo is not installed");
        fill(3);
        // Turning swaps width and height: 297 less the two side margins gives 277 of content. The
        // call with false at the end has to swap them back.
        m_rep->pageSetup().setLandscape(true);
        QCOMPARE(m_rep->pageSetup().paperSize, QSizeF(297, 210));
        QCOMPARE(m_rep->pageSetup().contentWidth(), 277.0);
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(pages[0].paperSize, QSizeF(297, 210));
        const QString pdf = m_dir.filePath("landscape.pdf");
        QVERIFY(m_rep->saveAsPdf(pdf));
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo reports points: 297 mm are 841.89 and 210 mm are 595.28. The pattern takes 841
        // or 842, so rounding either way passes.
        QVERIFY2(out.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")), qPrintable(out));
        m_rep->pageSetup().setLandscape(false);
        QCOMPARE(m_rep->pageSetup().paperSize, QSizeF(210, 297));
    }

    void eventsSeeTheRowBeingPrinted()
    {
        fill(3);
        ReportBand* det = m_rep->band("Lines");
        QStringList seen;
        det->addLabel("labMark", QString(), 100, 0, reportFont(6))->onPrint = [&](ReportLabel&, QString& t) {
            t = m_ds->fieldByName("Name")->asString();
            seen << t;
        };
        // Asked before the items of the line are printed. With false for Qty 2 the label's onPrint
        // is not called for that row, so "seen" lacks it just as the page does.
        det->beforePrint = [&](ReportBand&, bool& print) {
            print = m_ds->fieldByName("Qty")->asInteger() != 2;
        };
        const QList<ReportPage> pages = m_rep->layout();
        QCOMPARE(seen, (QStringList {"Позиция 1", "Позиция 3"}));
        QCOMPARE(pages[0].texts("Name"), (QStringList {"Позиция 1", "Позиция 3"}));
        QCOMPARE(m_ds->recNo(), 1); // the cursor is put back
    }

    void stoppedReportHasNoPagesNorPreview()
    {
        // Takes the place of build's handler, so the data set is not even opened. Each way to the
        // pages has to respect the refusal: prepare and saveAsPdf return false, preview returns
        // null, and no file is left behind.
        m_rep->beforePrint = [](Report&, bool& print) { print = false; };
        QVERIFY(!m_rep->prepare());
        QCOMPARE(m_rep->pageCount(), 0);
        QVERIFY(m_rep->preview() == nullptr);
        QVERIFY(!m_rep->saveAsPdf(m_dir.filePath("stopped.pdf")));
        QVERIFY(!QFile::exists(m_dir.filePath("stopped.pdf")));
    }

    void selfSizingLabelsKeepTheirAnchor_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("anchor"); // left, centre or right edge expected
        // The box starts at 62.7 and is 15.5 wide, so the fixed point is its left edge at 62.7,
        // its centre at 70.45 or its right edge at 78.2.
        QTest::newRow("left") << int(Qt::AlignLeft) << 62.7;
        QTest::newRow("centre") << int(Qt::AlignHCenter) << 62.7 + 15.5 / 2;
        QTest::newRow("right") << int(Qt::AlignRight) << 62.7 + 15.5;
    }
    void selfSizingLabelsKeepTheirAnchor()
    {
        QFETCH(int, align);
        QFETCH(double, anchor);
        ReportLabel* l = m_rep->band("Head")->addLabel("labHead", "A rather long head", 62.7, 1,
                                                       reportFont(6, true), Qt::Alignment(align), 15.5);
        l->setAutoSize(true);
        const QList<ReportPage> pages = m_rep->layout();
        const PlacedItem* i = pages[0].find("labHead");
        const double w = textWidthMm(reportFont(6, true), "A rather long head");
        // The text has to be wider than the box, otherwise the label would not grow and the test
        // would prove little.
        QVERIFY(w > 15.5);
        QCOMPARE(i->rect.width(), w);
        // Picks the edge that the alignment should hold still. Placed rectangles are in page
        // coordinates, so the left margin of 10 comes off before the comparison with the anchor.
        const double x = 10.0 +
            (align == Qt::AlignLeft        ? i->rect.left() - 10.0
                 : align == Qt::AlignRight ? i->rect.right() - 10.0
                                           : i->rect.center().x() - 10.0);
        QVERIFY2(qAbs(x - 10.0 - anchor) < 1e-9, qPrintable(QString::number(x)));
        QVERIFY(!i->clip);
    }

    void linesReachTheBandEdgesAndBackgroundsFill()
    {
        fill(1);
        const ReportPage p = m_rep->layout().first();
        const PlacedItem* top = p.find("lineTop");
        // A horizontal line runs across the whole content width, from the left margin to 200. The
        // vertical one below starts at 10 + 60 and covers the full height of the header, 10 to 20.
        QCOMPARE(top->line, QLineF(10, 10, 200, 10));
        const PlacedItem* split = p.find("lineSplit");
        QCOMPARE(split->line, QLineF(70, 10, 70, 20));
        // The footer is the one band with a colour, so exactly one fill may appear on the page.
        int fills = 0;
        for (const PlacedItem& i : p.items)
            if (i.kind == PlacedItem::Kind::Fill) {
                ++fills;
                QCOMPARE(i.band, QString("Foot"));
                QCOMPARE(i.color, QColor(192, 220, 192));
            }
        QCOMPARE(fills, 1);
    }

    void missingFieldIsAnError()
    {
        fill(1);
        // Adding the field raises nothing, as the report does not look up the name yet. The error
        // comes when the report is prepared.
        m_rep->band("Lines")->addField("NoSuchField", 0, 0, 10, reportFont(6));
        QVERIFY_THROWS_EXCEPTION(DbError, m_rep->prepare());
    }

    void pdfHoldsTheTexts()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        fill(80);
        const QString pdf = m_dir.filePath("items.pdf");
        QVERIFY(m_rep->saveAsPdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Наименование"), qPrintable(text.left(400)));
        // The space after the number matters: without it "Позиция 10" would satisfy the search as
        // well.
        QVERIFY(text.contains("Позиция 1 "));
        QVERIFY(text.contains("Позиция 80"));
        QVERIFY(text.contains("4860.00")); // 1.5 * (1 + ... + 80)
        QCOMPARE(text.count('\f'), 2);     // two pages
        // A file that cannot be written gives false and no exception.
        QVERIFY(!m_rep->saveAsPdf(m_dir.filePath("no/such/folder/items.pdf")));
    }

    void printerSetupLaysThePagesOutAgain()
    {
        // A person turns the paper to landscape and widens the left margin.
        struct Turning : ScriptedDialogs {
            // A copy of the layout as the dialog received it, taken before the changes, so the
            // test can see that the report's own setup was offered.
            QPageLayout offered;
            bool printSetup(QPrinter& printer) override
            {
                offered = printer.pageLayout();
                printer.setPageOrientation(QPageLayout::Landscape);
                printer.setPageMargins(QMarginsF(25, 10, 10, 10), QPageLayout::Millimeter);
                return true;
            }
        } dialogs;
        fill(100);
        ReportPreview* pv = m_rep->preview();
        QVERIFY(pv);
        QCOMPARE(pv->pageCount(), 2);
        // The preview is not told about the scripted dialogs; an object that is alive at the click
        // is enough to answer it. The click has to lay the report out anew from the changed
        // printer.
        pv->findChild<QToolButton*>("btnPrintSetup")->click();
        QCOMPARE(dialogs.offered.orientation(), QPageLayout::Portrait);
        QCOMPARE(dialogs.offered.margins(QPageLayout::Millimeter).left(), 10.0);
        // Rounded to whole millimetres, because a size that comes back from the printer need not
        // be exact.
        QCOMPARE(m_rep->pageSetup().paperSize.toSize(), QSize(297, 210));
        QCOMPARE(m_rep->pageSetup().margins.left(), 25.0);
        // 210 less the margins and the header leaves 180 mm, which is 45 lines a page, so 100 rows
        // now need a third page.
        QVERIFY(pv->pageCount() > 2); // shorter pages hold fewer lines
        // The scale is in pixels per millimetre: 297 * 4 by 210 * 4.
        QCOMPARE(pv->pageImage(0, 4.0).size(), QSize(1188, 840));
        QVERIFY(dialogs.messageBoxes().isEmpty());
        pv->close();
    }

    void previewSavesPrintsAndTurnsPages()
    {
        // Answers are queued before the click that uses them, one for each dialog. A dialog's call
        // is recorded whether it was accepted or refused.
        ScriptedDialogs dialogs;
        fill(100);
        Report::previewTexts().savePdf = "save";
        ReportPreview* pv = m_rep->preview();
        QVERIFY(pv);
        QCOMPARE(pv->pageCount(), 2);
        QCOMPARE(pv->windowTitle(), QString("Fixture"));
        auto* next = pv->findChild<QToolButton*>("btnNextPage");
        QVERIFY(next && next->isEnabled());
        next->click();
        // Pages count from 0, so this is the second and last one, and the button has to switch
        // itself off.
        QCOMPARE(pv->currentPage(), 1);
        QVERIFY(!next->isEnabled());
        // The page image is the page: white paper with dark text on it.
        const QImage img = pv->pageImage(0, 4.0);
        QCOMPARE(img.size(), QSize(840, 1188));
        bool dark = false;
        // At 4 pixels per millimetre the two rows lie 12.5 and 14 mm down, inside the header band,
        // and x runs from 10 to 75 mm, across its label and its vertical line.
        for (int x = 40; x < 300 && !dark; ++x)
            dark = qGray(img.pixel(x, 44 + 12)) < 128 || qGray(img.pixel(x, 50)) < 128;
        QVERIFY(dark);

        const QString pdf = m_dir.filePath("from-preview.pdf");
        dialogs.answerFile(pdf);
        pv->findChild<QToolButton*>("btnSavePdf")->click();
        QCOMPARE(dialogs.calls(DialogCall::Kind::SaveFile).size(), 1);
        // The suggested name comes from the report's title.
        QCOMPARE(dialogs.calls(DialogCall::Kind::SaveFile).first().path, QString("Fixture.pdf"));
        QVERIFY(QFile(pdf).size() > 1000);

        dialogs.cancelFile();
        pv->savePdf(); // cancelled: nothing happens
        dialogs.answerPrint(false);
        pv->findChild<QToolButton*>("btnPrintSetup")->click();
        dialogs.answerPrint(false);
        pv->findChild<QToolButton*>("btnPrint")->click();
        // An accepted print dialog prints every page (here into a file).
        const QString printed = m_dir.filePath("printed.pdf");
        // With a file name set, QPrinter writes a PDF there and needs no device. It has to be set
        // before the accepted dialog starts the printing.
        pv->printer().setOutputFileName(printed);
        dialogs.answerPrint(true);
        pv->findChild<QToolButton*>("btnPrint")->click();
        QCOMPARE(dialogs.calls(DialogCall::Kind::PrintSetup).size(), 1);
        QCOMPARE(dialogs.calls(DialogCall::Kind::Print).size(), 2);
        QVERIFY(dialogs.messageBoxes().isEmpty());
        if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            const QString text = pdfText(printed);
            QVERIFY(text.contains("Позиция 100"));
            // The preview is showing its second page at this point, so two form feeds prove that
            // all pages were printed and not just the current one.
            QCOMPARE(text.count('\f'), 2);
        }
        // No answer left over means that each expected dialog really appeared.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        pv->close();
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
