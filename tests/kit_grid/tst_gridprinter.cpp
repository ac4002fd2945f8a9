/*
 * Checks how a table is laid out on pages, printed to PDF and shown in the preview. Most tests
 * fill a MemoryTable, call layout for an A4 page and examine the returned items, whose rectangles
 * are in millimetres, so no printer is needed. Some print to a PDF and read it back with
 * pdftotext, skipping that part where the tool is absent. The preview tests answer the file and
 * print dialogs through a script. The tests share only a temporary directory and the date format
 * set once at the start.
 */
#include "support/MemoryTable.h"

#include <kit/grid/GridPrinter.h>
#include <kit/grid/PrintPreview.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kit;
using kit::test::MemoryTable;
using Kind = PrintedItem::Kind;

namespace {
// Portrait, in millimetres. With the default margins of 2 mm a table has 206 mm of width, and its
// lowest edge is at 295 mm.
const QSizeF kA4(210, 297);

// A bar in a column name splits it into two title levels, so the two Money columns share an upper
// title: four columns give five title items. The values follow from the row number, so a test can
// work out what a row prints, such as 149 * 1.5 = 223.5.
MemoryTable rowsTable(int rows)
{
    MemoryTable t;
    t.addColumn("Name", FieldType::String, 200)
        .addColumn("Money|Dollar", FieldType::Decimal)
        .addColumn("Money|Euro", FieldType::Decimal)
        .addColumn("Count", FieldType::Integer, 60);
    for (int r = 0; r < rows; ++r)
        t.addRow({QStringLiteral("Кирпич %1").arg(r), r * 1.5, r * 0.25, r});
    return t;
}

// The materials list of the reference window as its table view prints it:
// the designed widths, wider together than a portrait page.
MemoryTable materialsTable()
{
    MemoryTable t;
    // The widths are screen pixels and add up to 1245, about 329 mm at 96 dpi, against the 206 mm
    // available on the page. The titles also hold repeated words, such as "Срок", which the PDF
    // test must tell apart by place.
    const std::pair<const char*, int> columns[] = {{"Название по каталогу", 165},
                                                   {"Наименование материала", 200},
                                                   {"Марка", 120},
                                                   {"Условия применения", 150},
                                                   {"Изготовитель", 130},
                                                   {"Срок годности", 110},
                                                   {"Срок службы", 110},
                                                   {"Заметки", 200},
                                                   {"Код", 60}};
    for (const auto& [title, width] : columns)
        t.addColumn(QString::fromUtf8(title), FieldType::String, width);
    t.addRow({"Плитка", "Плитка настенная", "Белая 20x30", "Влажные помещения", "Kerama Marazzi", "",
              "25 лет", "", "1"});
    return t;
}

// Many columns, each too narrow for its title whatever the others give.
MemoryTable narrowTable(int columns, const QString& title)
{
    MemoryTable t;
    for (int c = 0; c < columns; ++c)
        t.addColumn(title, FieldType::String, 100);
    // One value is enough: the layout still makes a cell for each column.
    t.addRow({"a"});
    return t;
}

// Widths in millimetres as the printer measures them (a 1200 dpi raster).
double widthMm(const QFont& f, const QString& text)
{
    // A one-pixel image serves only as the device whose resolution the font metrics use; nothing
    // is painted on it.
    QImage dev(1, 1, QImage::Format_RGB32);
    // The image wants dots per metre: 1200 dpi divided by 0.0254 m per inch is about 47244.
    dev.setDotsPerMeterX(qRound(1200 / 0.0254));
    dev.setDotsPerMeterY(qRound(1200 / 0.0254));
    return QFontMetricsF(f, &dev).horizontalAdvance(text) * 25.4 / 1200;
}

// Gives the height a text needs when wrapped to the given width, either between words or at any
// letter. It measures on the same raster as widthMm, so widths and heights can be compared with
// one layout.
double wrappedHeightMm(const QFont& f, const QString& text, double widthMm, bool anywhere)
{
    QImage dev(1, 1, QImage::Format_RGB32);
    dev.setDotsPerMeterX(qRound(1200 / 0.0254));
    dev.setDotsPerMeterY(qRound(1200 / 0.0254));
    const double px = 1200 / 25.4;
    const int wrap = anywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    // The rectangle is practically endless downwards, so only its width shapes the text.
    // Millimetres become dots on the way in and dots become millimetres on the way out.
    return QFontMetricsF(f, &dev).boundingRect(QRectF(0, 0, widthMm * px, 1e9), wrap, text).height() / px;
}

// Rebuilds the font a title is printed in, since the item carries only a scale: the printer's font
// in bold, reduced when the title had to shrink. A scale of 0.8 would turn 12 points into 9.6.
// Measuring with the plain font would understate the widths.
QFont titleFontOf(const GridPrinter& gp, const PrintedItem& title)
{
    QFont f = gp.font();
    f.setBold(true);
    if (title.fontScale < 1.0)
        f.setPointSizeF(f.pointSizeF() * title.fontScale);
    return f;
}

// One word of a PDF page with the place where it was drawn, used to compare the paper with the
// layout.
struct PdfWord {
    QRectF box; // points, from the page's top-left corner
    QString text;
};

// Has pdftotext write the word boxes to its standard output and picks them out with a regular
// expression. The error text is filled only when the tool ends with a nonzero code, so callers
// pass an empty string and check it before using the words. They also have to make sure beforehand
// that the tool is installed.
QList<PdfWord> pdfWords(const QString& pdf, QString* error)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-bbox", "-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        *error = QString::fromUtf8(p.readAllStandardError());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        // The box is built from its two opposite corners, minimum and maximum, not from a corner
        // and a size.
        out.append({QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                           QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())),
                    w.captured(5)});
    }
    return out;
}

// Keeps the layout's order, which the tests rely on when they index the result: cells come row by
// row, so cells[c] is column c of the page's first row.
QList<PrintedItem> itemsOf(const PrintedPage& p, Kind kind)
{
    QList<PrintedItem> out;
    for (const PrintedItem& it : p.items)
        if (it.kind == kind)
            out << it;
    return out;
}

// Returns the plain text of all pages. pdftotext puts a form feed after each page, which lets a
// caller count and split them.
QString pdfText(const QString& pdf, QString* error)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        *error = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestGridPrinter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Fixes how dates print whatever the system locale is, so that 5 March 2024 is expected as
    // 05.03.2024 throughout.
    void initTestCase() { format::setShortDateFormat(QStringLiteral("dd.MM.yyyy")); }

    void titlesRepeatOnEveryPageAndRowsFollowEachOther()
    {
        const MemoryTable t = rowsTable(300);
        GridPrinter gp;
        gp.setTable(&t);
        const QList<PrintedPage> pages = gp.layout(kA4);
        QVERIFY(pages.size() > 2);
        // The row each page should begin with. Comparing it with firstRow and then moving it past
        // lastRow proves that no row is lost or printed twice at a page break; at the end it must
        // equal the row count.
        int next = 0;
        for (const PrintedPage& p : pages) {
            const auto titles = itemsOf(p, Kind::Title);
            // "Name", "Money" over two columns, "Dollar", "Euro", "Count"
            QCOMPARE(titles.size(), 5);
            QCOMPARE(titles[0].text, QStringLiteral("Name"));
            QCOMPARE(titles[1].text, QStringLiteral("Money"));
            QCOMPARE(titles[1].columnSpan, 2);
            double titleBottom = 0;
            // The titles have two levels, so the lowest edge of all of them, not of the first, is
            // where the rows must begin.
            for (const PrintedItem& it : titles)
                titleBottom = qMax(titleBottom, it.rectMm.bottom());
            const auto cells = itemsOf(p, Kind::Cell);
            QVERIFY(!cells.isEmpty());
            QCOMPARE(p.firstRow, next);
            QCOMPARE(cells.first().row, next);
            QCOMPARE(cells.first().rectMm.top(), titleBottom);
            // The small allowance absorbs rounding in the sums of row heights.
            for (const PrintedItem& it : cells)
                QVERIFY(it.rectMm.bottom() <= kA4.height() - 2 + 1e-6);
            QCOMPARE(cells.last().row, p.lastRow);
            next = p.lastRow + 1;
        }
        QCOMPARE(next, t.rowCount());
    }

    void twoLevelTitlesSpanTheirColumns()
    {
        const MemoryTable t = rowsTable(1);
        GridPrinter gp;
        gp.setTable(&t);
        const PrintedPage p = gp.layout(kA4).first();
        const auto titles = itemsOf(p, Kind::Title);
        const auto cells = itemsOf(p, Kind::Cell);
        const PrintedItem& money = titles[1];
        // Money is the second title and covers columns 1 and 2, so its edges must meet the left
        // edge of the Dollar cell and the right edge of the Euro cell.
        QCOMPARE(money.rectMm.left(), cells[1].rectMm.left());
        QCOMPARE(money.rectMm.right(), cells[2].rectMm.right());
        QCOMPARE(titles[2].text, QStringLiteral("Dollar"));
        // The lower title begins exactly where the group title ends, without a gap or overlap.
        QCOMPARE(titles[2].rectMm.top(), money.rectMm.bottom());
        // A one-level title fills both title rows.
        QCOMPARE(titles[0].rectMm.bottom(), titles[2].rectMm.bottom());
    }

    void pageTextsGetTodaysDate_data()
    {
        QTest::addColumn<QString>("todayWord");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed");
        QTest::newRow("translated word") << "Сегодня"
                                         << "%[Сегодня]"
                                         << "05.03.2024";
        // The English word works beside the translated one, so texts typed under another language
        // still get their date.
        QTest::newRow("english word always") << "Сегодня"
                                             << "Printed %[Today]."
                                             << "Printed 05.03.2024.";
        QTest::newRow("both twice") << "Heute"
                                    << "%[Heute] / %[Today] / %[Heute]"
                                    << "05.03.2024 / 05.03.2024 / 05.03.2024";
        // The word is matched with its brackets and in exact case: "%[сегодня]" with a small
        // letter is left as typed.
        QTest::newRow("other words stay") << "Сегодня"
                                          << "%[Tomorrow] %[сегодня]"
                                          << "%[Tomorrow] %[сегодня]";
        QTest::newRow("word without brackets stays") << "Сегодня"
                                                     << "Сегодня"
                                                     << "Сегодня";
    }
    void pageTextsGetTodaysDate()
    {
        QFETCH(QString, todayWord);
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        const MemoryTable t = rowsTable(200);
        GridPrinter gp;
        gp.setTable(&t);
        gp.setTodayWord(todayWord);
        // A fixed day keeps the expected text independent of when the test runs.
        gp.setToday(QDate(2024, 3, 5));
        // The three parts stand left, centre and right. An empty part makes no item, so this
        // header yields two and the footer below yields one.
        gp.setPageHeader({typed, QString(), QStringLiteral("r")});
        gp.setPageFooter({QString(), typed, QString()});
        const QList<PrintedPage> pages = gp.layout(kA4);
        QVERIFY(pages.size() > 1);
        for (const PrintedPage& p : pages) {
            const auto header = itemsOf(p, Kind::PageHeader);
            QCOMPARE(header.size(), 2);
            QCOMPARE(header[0].text, printed);
            QVERIFY(header[0].alignment & Qt::AlignLeft);
            QVERIFY(header[1].alignment & Qt::AlignRight);
            const auto footer = itemsOf(p, Kind::PageFooter);
            QCOMPARE(footer.size(), 1);
            QCOMPARE(footer[0].text, printed);
            QVERIFY(footer[0].alignment & Qt::AlignHCenter);
            // The table stays between the page texts.
            for (const PrintedItem& it : p.items) {
                if (it.kind == Kind::PageHeader || it.kind == Kind::PageFooter)
                    continue;
                // Both page texts take room away from the table. If the layout ignored them, the
                // titles or the last row would run into them.
                QVERIFY(it.rectMm.top() >= header[0].rectMm.bottom());
                QVERIFY(it.rectMm.bottom() <= footer[0].rectMm.top());
            }
        }
    }

    void withoutTheTodayWordNothingIsReplaced()
    {
        GridPrinter gp;
        // Before a today word is set, even the English form is plain text.
        QCOMPARE(gp.substitute("%[Today]"), QStringLiteral("%[Today]"));
        // The key is given whole, with its brackets, and is replaced as it stands.
        gp.setSubstitution("%[Firm]", "Ardmoss");
        QCOMPARE(gp.substitute("%[Firm] %[Today]"), QStringLiteral("Ardmoss %[Today]"));
    }

    void wideTablesAreNarrowedToThePage()
    {
        MemoryTable t;
        // Widths alternate between 200 and 100 pixels, 3000 in all or about 794 mm. Fitted to 206
        // mm, the columns become about 13.7 and 6.9 mm wide.
        for (int c = 0; c < 20; ++c)
            t.addColumn(QStringLiteral("Column %1").arg(c), FieldType::String, c % 2 ? 100 : 200);
        t.addRow({"a"});
        GridPrinter gp;
        gp.setTable(&t);
        const auto cells = itemsOf(gp.layout(kA4).first(), Kind::Cell);
        QCOMPARE(cells.size(), 20);
        QCOMPARE(cells.first().rectMm.left(), 2.0);
        QVERIFY(qAbs(cells.last().rectMm.right() - (kA4.width() - 2)) < 1e-6);
        // Narrowing uses one factor for all columns here, so the ratio of two to one survives.
        QVERIFY(qAbs(cells[0].rectMm.width() - 2 * cells[1].rectMm.width()) < 1e-6);

        gp.setFitToPageWidth(false);
        const auto uncut = itemsOf(gp.layout(kA4).first(), Kind::Cell);
        // Without fitting, a column keeps its screen size taken at 96 dpi: 200 pixels are about
        // 52.9 mm.
        QVERIFY(qAbs(uncut[0].rectMm.width() - 200 * 25.4 / 96) < 1e-6);
    }

    // A title is never cut at its column's lines: its words fit the column
    // (wrapping between them), the column taking width from others that have
    // room, or else the title's font shrinking, or at last its words broken.
    void titlesShowWhole_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<QString>("how"); // widened, smaller (font), broken (words)
        QTest::addColumn<int>("narrow");  // the column that needs more width
        // At 9 points there is enough spare width in the other columns for "Изготовитель", column
        // 4, so its font stays whole. At 12 points, in the next row, the columns are still shifted
        // but the titles must also shrink.
        QTest::newRow("materials list") << "materials" << 9 << true << "widened" << 4;
        QTest::newRow("materials list, large font") << "materials" << 12 << true << "smaller" << 4;
        QTest::newRow("a narrow column, not fitted to the page") << "narrow" << 9 << false << "widened" << 0;
        // Twenty equal columns get 10.3 mm each and forty get 5.15 mm. None has width to spare, so
        // the first case must shrink the font, and the second must break words as well.
        QTest::newRow("too many columns to widen") << "twenty" << 9 << true << "smaller" << 0;
        QTest::newRow("a word too long for any font") << "forty" << 9 << true << "broken" << 0;
    }

    void titlesShowWhole()
    {
        QFETCH(QString, table);
        QFETCH(int, points);
        QFETCH(bool, fit);
        QFETCH(QString, how);
        QFETCH(int, narrow);
        MemoryTable t = table == "materials" ? materialsTable()
            : table == "twenty"              ? narrowTable(20, QStringLiteral("Column"))
                                             : narrowTable(40, QStringLiteral("Изготовитель"));
        // The choice above has already given this case the forty-column table; it is replaced by
        // two columns, a 40-pixel one with a long title and a 300-pixel one with room to give.
        if (table == "narrow") {
            t = MemoryTable();
            t.addColumn(QStringLiteral("Изготовитель"), FieldType::String, 40)
                .addColumn(QStringLiteral("Заметки"), FieldType::String, 300);
            t.addRow({"Knauf", ""});
        }
        double screenTotal = 0;
        for (int c = 0; c < t.columnCount(); ++c)
            screenTotal += t.width(c) * 25.4 / 96;
        // The 4 is the two side margins. The factor is capped at 1, as a table that fits is not
        // stretched. For the materials list it is 206 / 329.4, about 0.625.
        const double scale = fit ? qMin(1.0, (kA4.width() - 4) / screenTotal) : 1.0;
        // The width the column would have from scaling alone, the mark the widened one must
        // exceed. For column 4 of the materials list, 130 pixels are 34.4 mm on screen and about
        // 21.5 mm on the page.
        const double proportional = t.width(narrow) * 25.4 / 96 * scale;
        GridPrinter gp;
        gp.setTable(&t);
        QFont font;
        font.setPointSize(points);
        gp.setFont(font);
        gp.setFitToPageWidth(fit);
        const PrintedPage page = gp.layout(kA4).first();
        const auto titles = itemsOf(page, Kind::Title);
        const auto cells = itemsOf(page, Kind::Cell);
        // None of these titles has a second level, so there is one item per column, and
        // title.column can index the first row's cells.
        QCOMPARE(titles.size(), t.columnCount());
        // The padding in millimetres between a cell's edge and its text on each side. It has to
        // agree with what the layout uses, or the room computed below is wrong.
        constexpr double pad = 0.7, tolerance = 0.05;
        for (const PrintedItem& title : titles) {
            const QFont f = titleFontOf(gp, title);
            // In the 10.3 mm column of the twenty-column table this leaves 10.3 - 1.4 + 0.05,
            // about 8.95 mm, for the widest word.
            const double room = title.rectMm.width() - 2 * pad + tolerance;
            // Broken anywhere, each letter still fits.
            const QStringList parts = title.breakAnywhere ? title.text.split(QString(), Qt::SkipEmptyParts)
                                                          : title.text.split(u' ', Qt::SkipEmptyParts);
            for (const QString& part : parts)
                QVERIFY2(widthMm(f, part) <= room,
                         qPrintable(QStringLiteral("\"%1\" in %2 mm").arg(part).arg(title.rectMm.width())));
            // The title row is as high as the wrapped lines.
            QVERIFY(title.rectMm.height() + tolerance >=
                    wrappedHeightMm(f, title.text, room - tolerance, title.breakAnywhere) + 2 * pad);
            // The column below has the title's width.
            QCOMPARE(cells[title.column].rectMm.left(), title.rectMm.left());
            // Width moved between columns has to move for titles and rows alike, otherwise the
            // vertical lines would not meet.
            QCOMPARE(cells[title.column].rectMm.width(), title.rectMm.width());
        }
        // Widening a column must take from the others and not push the table past the right margin
        // at 208 mm.
        if (fit)
            QVERIFY(cells.last().rectMm.right() <= kA4.width() - 2 + 1e-6);
        const bool smaller = std::any_of(titles.cbegin(), titles.cend(),
                                         [](const PrintedItem& it) { return it.fontScale < 1.0; });
        const bool broken = std::any_of(titles.cbegin(), titles.cend(),
                                        [](const PrintedItem& it) { return it.breakAnywhere; });
        // Breaking words is the last resort and comes on top of the smaller font, so the "broken"
        // case expects both flags.
        QCOMPARE(smaller, how != "widened");
        QCOMPARE(broken, how == "broken");
        // The narrow column got width from the others wherever they had it.
        if (table == "materials" || table == "narrow")
            QVERIFY2(cells[narrow].rectMm.width() > proportional,
                     qPrintable(QStringLiteral("%1 mm").arg(cells[narrow].rectMm.width())));
        else // no column has any to give: the widths stay in proportion
            QVERIFY(qAbs(cells.first().rectMm.width() - cells.last().rectMm.width()) < 1e-6);
    }

    // What reaches the paper: every word of every title inside its cell.
    void pdfTitlesLieInsideTheirCells()
    {
        // Checked first because the helper starts whatever path the search returns, and an empty
        // one cannot be run.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const MemoryTable t = materialsTable();
        GridPrinter gp;
        gp.setTable(&t);
        QFont font;
        font.setPointSize(9);
        gp.setFont(font);
        const QString file = m_dir.filePath("titles.pdf");
        {
            // The writer lives in its own block because the PDF is complete only once it is
            // destroyed; pdftotext reads the file right after.
            QPdfWriter w(file);
            w.setPageSize(QPageSize(QPageSize::A4));
            QCOMPARE(gp.print(&w), 1);
        }
        QString error;
        const QList<PdfWord> words = pdfWords(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // PDF boxes are in points, 72 to the inch, so a millimetre is about 2.83 points. Half a
        // point, some 0.18 mm, is allowed for differences between the two measurements.
        const double ptPerMm = 72 / 25.4, tolerance = 0.5;
        // The layout is computed a second time and must agree with what print drew on the same
        // page size.
        for (const PrintedItem& title : itemsOf(gp.layout(kA4).first(), Kind::Title)) {
            const QRectF cell(title.rectMm.topLeft() * ptPerMm, title.rectMm.size() * ptPerMm);
            for (const QString& part : title.text.split(u' ', Qt::SkipEmptyParts)) {
                // The text alone is not enough, since "Срок" stands in two titles; the centre of
                // the word picks the right cell. A word split over two lines would match nowhere
                // and fail the test.
                const auto found = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord& w) {
                    return w.text == part && cell.contains(w.box.center());
                });
                QVERIFY2(found != words.cend(), qPrintable(part));
                QVERIFY2(found->box.left() >= cell.left() - tolerance &&
                             found->box.right() <= cell.right() + tolerance,
                         qPrintable(QStringLiteral("\"%1\" at %2..%3 pt, its cell %4..%5 pt")
                                        .arg(part)
                                        .arg(found->box.left())
                                        .arg(found->box.right())
                                        .arg(cell.left())
                                        .arg(cell.right())));
            }
        }
    }

    void marginsAreKept_data()
    {
        QTest::addColumn<QMarginsF>("margins");
        QTest::newRow("default 2 mm") << QMarginsF(2, 2, 2, 2);
        // The order is left, top, right, bottom. On A4 the printed area then runs from 20 to 205
        // mm across and from 10 to 267 mm down.
        QTest::newRow("uneven") << QMarginsF(20, 10, 5, 30);
    }
    void marginsAreKept()
    {
        QFETCH(QMarginsF, margins);
        const MemoryTable t = rowsTable(150);
        GridPrinter gp;
        gp.setTable(&t);
        // The default case does not call the setter, so it tests the margins a new GridPrinter
        // starts with.
        if (margins != QMarginsF(2, 2, 2, 2))
            gp.setMarginsMm(margins);
        QCOMPARE(gp.marginsMm(), margins);
        gp.setPageHeader({"left", "centre", "right"});
        gp.setPageFooter({"left", "centre", "right"});
        const QRectF inside = QRectF(QPointF(0, 0), kA4).marginsRemoved(margins);
        // Goes through items of every kind, so page headers and footers must keep inside the
        // margins just as the table does.
        for (const PrintedPage& p : gp.layout(kA4))
            for (const PrintedItem& it : p.items)
                QVERIFY2(inside.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(it.rectMm), qPrintable(it.text));
    }

    void footerRowFollowsTheLastRow()
    {
        MemoryTable t = rowsTable(120);
        t.setFooter({"", "1234.00", "", "7"});
        GridPrinter gp;
        gp.setTable(&t);
        const QList<PrintedPage> pages = gp.layout(kA4);
        // The table's own footer row is printed once, after the last row, unlike the page footer,
        // which returns on each page.
        for (int i = 0; i + 1 < pages.size(); ++i)
            QVERIFY(itemsOf(pages[i], Kind::Footer).isEmpty());
        const auto footer = itemsOf(pages.last(), Kind::Footer);
        QCOMPARE(footer.size(), 4);
        QCOMPARE(footer[1].text, QStringLiteral("1234.00"));
        const auto cells = itemsOf(pages.last(), Kind::Cell);
        // When the last page has no room left after the rows, the footer row may stand alone on a
        // further page; then there is no cell to compare with.
        if (!cells.isEmpty())
            QCOMPARE(footer[0].rectMm.top(), cells.last().rectMm.bottom());
    }

    void rowsOfSeveralLinesAreTaller()
    {
        MemoryTable t;
        t.addColumn("Note", FieldType::String, 200).addColumn("N", FieldType::Integer);
        t.addRow({"one line", 1}).addRow({"first\nsecond\nthird", 2});
        GridPrinter gp;
        gp.setTable(&t);
        const auto cells = itemsOf(gp.layout(kA4).first(), Kind::Cell);
        // Cells 0 and 1 are the first row, 2 and 3 the second. The bound is loose by 5 mm because
        // the padding is added once per row, not per line, so three lines are less than three
        // times as high.
        QVERIFY(cells[2].rectMm.height() > 2.5 * cells[0].rectMm.height() - 5);
        // The tallest cell sets the height of the whole row, also for the cell holding only a
        // number.
        QCOMPARE(cells[3].rectMm.height(), cells[2].rectMm.height());
    }

    void aRowTallerThanThePageIsCutAndTheNextOneGoesOn()
    {
        MemoryTable t;
        t.addColumn("Note", FieldType::String, 200);
        QStringList many;
        // Four hundred lines cannot fit on a page of 297 mm at the default font.
        for (int i = 0; i < 400; ++i)
            many << QString::number(i);
        t.addRow({"before"}).addRow({many.join('\n')}).addRow({"after"});
        GridPrinter gp;
        gp.setTable(&t);
        const QList<PrintedPage> pages = gp.layout(kA4);
        // The tall row gets a page of its own, is cut at the bottom margin and is not continued,
        // so "after" opens the third page.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[1].firstRow, 1);
        QCOMPARE(pages[1].lastRow, 1);
        QVERIFY(itemsOf(pages[1], Kind::Cell).first().rectMm.bottom() <= kA4.height() - 2 + 1e-6);
        QCOMPARE(pages[2].firstRow, 2);
    }

    void emptyTablePrintsTheTitles()
    {
        const MemoryTable t = rowsTable(0);
        GridPrinter gp;
        gp.setTable(&t);
        const QList<PrintedPage> pages = gp.layout(kA4);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(itemsOf(pages[0], Kind::Title).size(), 5);
        // With no rows there is still one page, and -1 marks that no row begins on it.
        QCOMPARE(pages[0].firstRow, -1);
    }

    void pdfHoldsTitlesCellsAndToday()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const MemoryTable t = rowsTable(150);
        GridPrinter gp;
        gp.setTable(&t);
        gp.setTodayWord(QStringLiteral("Сегодня"));
        gp.setToday(QDate(2024, 3, 5));
        gp.setPageHeader({QStringLiteral("Отчёт %[Сегодня]"), QString(), QString()});
        const QString file = m_dir.filePath("grid.pdf");
        int pages = 0;
        {
            // The block closes the writer, and with it the file, before the text is read back.
            QPdfWriter w(file);
            w.setPageSize(QPageSize(QPageSize::A4));
            pages = gp.print(&w);
        }
        QCOMPARE(pages, int(gp.layout(kA4).size()));
        QString error;
        const QString text = pdfText(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One form feed per page makes this a count of the pages that really are in the file,
        // independent of the number print returned.
        QCOMPARE(text.count(u'\f'), pages);
        const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
        // The header with its date and both title levels must return on each page, not only on the
        // first.
        for (const QString& p : pageTexts) {
            QVERIFY(p.contains(QStringLiteral("Отчёт 05.03.2024")));
            QVERIFY(p.contains(QStringLiteral("Dollar")));
            QVERIFY(p.contains(QStringLiteral("Money")));
        }
        QVERIFY(text.contains(QStringLiteral("Кирпич 0")));
        QVERIFY(text.contains(QStringLiteral("Кирпич 149")));
        QVERIFY(text.contains(QStringLiteral("223.50"))); // 149 * 1.5
    }

    void previewShowsThePagesAndSavesPdf()
    {
        // No dialog is expected beyond those queued below; the check of pending answers at the end
        // shows that each queued one was used.
        ScriptedDialogs dialogs(ScriptedDialogs::Unscripted::Strict);
        const MemoryTable t = rowsTable(150);
        GridPrinter gp;
        gp.setTable(&t);
        gp.setTodayWord(QStringLiteral("Сегодня"));
        gp.setToday(QDate(2024, 3, 5));
        // The preview works on the printer through a pointer. Being declared later, it is
        // destroyed first and never outlives it.
        PrintPreview preview(&gp);
        PrintPreview::Texts texts;
        texts.caption = QStringLiteral("Просмотр");
        texts.savePdf = QStringLiteral("PDF…");
        texts.savePdfCaption = QStringLiteral("Сохранить");
        preview.setTexts(texts);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.updatePreview();
        QCOMPARE(preview.pageCount(), int(gp.layout(kA4).size()));
        QCOMPARE(preview.windowTitle(), texts.caption);
        QCOMPARE(preview.findChild<QToolButton*>("btnSavePdf")->text(), texts.savePdf);

        // Typed page texts reach the printer.
        auto* edit = preview.findChild<QLineEdit*>("editFooterRight");
        QVERIFY(edit);
        edit->setText(QStringLiteral("%[Сегодня]"));
        // Setting the text from code does not emit this signal, which Qt sends when the user
        // presses Enter or leaves the field, so the test emits it itself.
        Q_EMIT edit->editingFinished();
        // The printer keeps the text as typed; the date is put in when the pages are laid out, as
        // the saved PDF shows further on.
        QCOMPARE(gp.pageFooter().right, QStringLiteral("%[Сегодня]"));

        dialogs.cancelFile();
        // A cancelled file dialog is reported by an empty name.
        QCOMPARE(preview.savePdfExecute(), QString());

        const QString file = m_dir.filePath("preview"); // the suffix is added
        dialogs.answerFile(file);
        // This time the save goes through the button, which also proves that the button is
        // connected.
        QTest::mouseClick(preview.findChild<QToolButton*>("btnSavePdf"), Qt::LeftButton);
        // Takes the newest call, the one made by the click, since a save was already tried above.
        const DialogCall call = dialogs.calls(DialogCall::Kind::SaveFile).last();
        QCOMPARE(call.caption, texts.savePdfCaption);
        QVERIFY(QFileInfo::exists(file + ".pdf"));
        if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QString error;
            const QString text = pdfText(file + ".pdf", &error);
            QVERIFY(text.contains(QStringLiteral("05.03.2024")));
            QVERIFY(text.contains(QStringLiteral("Кирпич 149")));
        }
        QCOMPARE(dialogs.pendingAnswers(), 0);
        preview.close();
    }

    void previewPrintsOnlyWhenThePrintDialogIsAccepted()
    {
        ScriptedDialogs dialogs(ScriptedDialogs::Unscripted::Strict);
        const MemoryTable t = rowsTable(10);
        GridPrinter gp;
        gp.setTable(&t);
        PrintPreview preview(&gp);
        const QString file = m_dir.filePath("printed.pdf");
        // Output goes to a PDF file, so the test needs no real printer and can tell from the file
        // whether anything was printed.
        preview.printer()->setOutputFormat(QPrinter::PdfFormat);
        preview.printer()->setOutputFileName(file);

        dialogs.answerPrint(false);
        QVERIFY(!preview.printExecute());
        // Declining the dialog must leave no trace, not even an empty file.
        QVERIFY(!QFileInfo::exists(file));

        // Print and setup dialogs draw on the same kind of queued answer, so each one is queued
        // just before the call that uses it.
        dialogs.answerPrint(true); // printer setup
        QVERIFY(preview.printSetupExecute());

        dialogs.answerPrint(true);
        QVERIFY(preview.printExecute());
        QVERIFY(QFileInfo(file).size() > 0);
        // The declined dialog counts as well as the accepted one, while the setup is recorded
        // under its own kind.
        QCOMPARE(dialogs.calls(DialogCall::Kind::Print).size(), 2);
        QCOMPARE(dialogs.calls(DialogCall::Kind::PrintSetup).size(), 1);
    }
};

QTEST_MAIN(TestGridPrinter)
#include "tst_gridprinter.moc"
