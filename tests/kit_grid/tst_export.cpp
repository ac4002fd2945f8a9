/*
 * Exports one small sample table to each of five formats and checks the result with readers that
 * share no code with the exporters. The helpers come first: a hand-written CSV parser, an RTF
 * check that goes through LibreOffice and an XML pass, and a wrapper that runs xls2csv and feeds
 * its output to the same CSV parser. The sample table and the expected cell texts derived from it
 * are shared, so the literals in the tests depend on the order of its rows. Tests that need an
 * external program skip when it is not on the PATH. Everything is written into one temporary
 * directory owned by the test object.
 */
#include "support/MemoryTable.h"

#include <kit/grid/ExportCsv.h>
#include <kit/grid/ExportTable.h>
#include <kit/grid/ExportXls.h>

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

// Independent readers of what the exporters write.
namespace kit::test {

// A strict reader of comma separated values (RFC 4180). It fails (ok=false,
// error set) on a quote inside an unquoted field, text after a closing quote,
// an unclosed quote, or - when crlf is required - a line end that is not CRLF.
struct CsvReadResult {
    // After a failure, rows still holds the rows completed before it; the row being read is
    // dropped.
    bool ok = true;
    QString error;
    QList<QStringList> rows;
};
// One index moves through the text; each turn of the outer loop takes one field and then the comma
// or line end behind it. Empty text gives no rows, while a lone CRLF gives one row with one empty
// field.
CsvReadResult readCsv(const QString& text, bool requireCrlf)
{
    CsvReadResult res;
    // Returns a copy of res, so a caller can leave with one return statement; the position given
    // is a character index into the text.
    auto fail = [&](const QString& why, int at) {
        res.ok = false;
        res.error = QStringLiteral("%1 at %2").arg(why).arg(at);
        return res;
    };
    QStringList row;
    QString field;
    int i = 0;
    const int n = int(text.size());
    // Tells a last row without a line end from text that ended with one: "a" and "a\r\n" both give
    // a single row, with no empty row added for the second.
    bool rowStarted = false;
    while (i < n) {
        rowStarted = true;
        if (text[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return fail(QStringLiteral("unclosed quote"), i);
                // A doubled quote stands for one quote and the field goes on; a single one closes
                // it. For "x""y" the loop collects x, then one quote, then y, and stops at the
                // last quote.
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            if (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
                return fail(QStringLiteral("text after closing quote"), i);
        } else {
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                if (text[i] == u'"')
                    return fail(QStringLiteral("quote in unquoted field"), i);
                field += text[i++];
            }
        }
        row << field;
        field.clear();
        if (i >= n)
            break;
        if (text[i] == u',') {
            ++i;
            // A comma at the very end means one more empty field, which the outer loop would not
            // reach: "a," must give two fields. The row itself is added after the loop, as
            // rowStarted is still true.
            if (i == n)
                row << QString();
            continue;
        }
        // line end
        if (text[i] == u'\r') {
            // A CR needs its LF in both modes; requireCrlf decides only whether an LF by itself is
            // accepted.
            if (i + 1 >= n || text[i + 1] != u'\n')
                return fail(QStringLiteral("bare CR"), i);
            i += 2;
        } else {
            if (requireCrlf)
                return fail(QStringLiteral("bare LF"), i);
            ++i;
        }
        res.rows << row;
        row.clear();
        rowStarted = false;
    }
    if (rowStarted)
        res.rows << row;
    return res;
}

// The table rows of an RTF file as LibreOffice reads it: the headless
// converter turns it into a flat OpenDocument file, whose cells are read
// here (text:tab, text:line-break, text:s and paragraphs kept). Returns
// ok=false with the reason when the converter fails.
struct RtfReadResult {
    bool ok = true;
    QString error;
    QList<QStringList> rows;
};

// Takes the first of the two program names found on the PATH. The empty result means not
// installed, and the tests check for it before they call the converter.
QString soffice()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// Elements are matched by local name, without the prefix, but attributes by their full name such
// as text:c. Rows of all outermost tables run together in one list; content of nested tables is
// left out.
QList<QStringList> readOdfTableRows(QXmlStreamReader& xml)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    int paragraphs = 0; // paragraphs begun in the current cell
    int repeated = 1;   // a cell written once for several columns
    bool inParagraph = false;
    int tableDepth = 0;
    // Broken XML also ends this loop, with the rows read so far. The caller must therefore ask the
    // reader for an error afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"table")
                ++tableDepth;
            else if (tableDepth != 1)
                continue;
            else if (name == u"table-row")
                row.clear();
            else if (name == u"table-cell" || name == u"covered-table-cell") {
                cell.clear();
                paragraphs = 0;
                // A missing attribute converts to 0, which qMax turns into 1. With a value of 3
                // the same text is added three times at the end of the cell, so later columns keep
                // their index. The count for text:s is read the same way.
                repeated =
                    qMax(1, xml.attributes().value(QLatin1String("table:number-columns-repeated")).toInt());
            } else if (name == u"p" || name == u"h") {
                // The break goes before each paragraph but the first, so two paragraphs "a" and
                // "b" give "a\nb" with no break at the end.
                if (paragraphs++ > 0)
                    cell += u'\n';
                inParagraph = true;
            } else if (name == u"tab")
                cell += u'\t';
            else if (name == u"line-break")
                cell += u'\n';
            else if (name == u"s")
                cell += QString(qMax(1, xml.attributes().value(QLatin1String("text:c")).toInt()), u' ');
        } else if (xml.isEndElement()) {
            if (name == u"table") {
                --tableDepth;
            } else if (tableDepth != 1) {
                continue;
            } else if (name == u"p" || name == u"h") {
                inParagraph = false;
            } else if (name == u"table-cell" || name == u"covered-table-cell") {
                for (int i = 0; i < repeated; ++i)
                    row << cell;
            } else if (name == u"table-row") {
                rows << row;
            }
        } else if (xml.isCharacters() && tableDepth == 1 && inParagraph) {
            // Outside paragraphs there is only the file's indentation.
            cell += xml.text();
        }
    }
    return rows;
}

// Needs an installed converter and a writable workDir, where the output and the profile
// directories go. Failures come back in the result with a reason, never as an empty success.
RtfReadResult readRtfWithLibreOffice(const QString& rtfFile, const QString& workDir)
{
    RtfReadResult res;
    const QString outDir = QDir(workDir).filePath(QStringLiteral("converted"));
    QDir().mkpath(outDir);
    // A profile of its own: two converters on one profile block each other.
    const QString profile =
        QUrl::fromLocalFile(QDir(workDir).filePath(QStringLiteral("lo-profile"))).toString();
    QProcess p;
    // Puts the error output into the same stream, so the log in the failure message below holds
    // both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice(),
            {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
             QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("fodt"),
             QStringLiteral("--outdir"), outDir, rtfFile});
    // The limit is four minutes. A program that could not be started also ends up here. The second
    // wait lets the killed process end before the QProcess object is destroyed.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        res.ok = false;
        res.error = QStringLiteral("soffice did not finish");
        return res;
    }
    const QString log = QString::fromLocal8Bit(p.readAll());
    // The converter names its output after the input: t.rtf becomes converted/t.fodt. The file is
    // opened as part of the check because an exit code of 0 without an output file must count as a
    // failure too.
    QFile odf(QDir(outDir).filePath(QFileInfo(rtfFile).completeBaseName() + QStringLiteral(".fodt")));
    if (p.exitCode() != 0 || !odf.open(QIODevice::ReadOnly)) {
        res.ok = false;
        res.error = QStringLiteral("soffice could not convert %1: %2").arg(rtfFile, log);
        return res;
    }
    QXmlStreamReader xml(&odf);
    res.rows = readOdfTableRows(xml);
    if (xml.hasError()) {
        res.ok = false;
        res.error = xml.errorString();
    }
    return res;
}

// Offset of the first byte outside ASCII, or -1.
qsizetype firstNonAscii(const QByteArray& bytes)
{
    // The cast matters where char is signed: there a byte such as 0xD0 is negative and would pass
    // as less than 0x80.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (uchar(bytes[i]) >= 0x80)
            return i;
    return -1;
}

} // namespace kit::test

using namespace kit;
using kit::test::MemoryTable;

namespace {

// Besides letters outside ASCII it has the characters that HTML (<, >, &) and RTF (the braces)
// must escape.
const QString kCyrillic = QStringLiteral("Кирпич <красный> & {белый}");
// 303 characters, with an ASCII tail that shows whether the end of a long text survived.
const QString kLong = QString(300, u'ж') + QStringLiteral("end");

// Names with commas, quotes, apostrophes, line breaks, tabs, markup and
// backslashes; money, counts and dates (one before the first Excel date).
MemoryTable sampleTable()
{
    // The two Money columns are neighbours with the same upper title, which the HTML test expects
    // as one heading over both.
    MemoryTable t;
    t.addColumn("Name", FieldType::String, 150)
        .addColumn("Money|Dollar", FieldType::Decimal)
        .addColumn("Money|Euro", FieldType::Decimal)
        .addColumn("Count", FieldType::Integer, 50)
        .addColumn("Date", FieldType::DateTime)
        .addColumn("Note", FieldType::String, 200);
    t.addRow({"Smith, John", 1234.5, 10.25, 3, QDateTime(QDate(2005, 3, 1), QTime(0, 0)), "say \"hi\""});
    t.addRow({"O'Brien", -0.5, QVariant(), 0, QDateTime(QDate(2006, 1, 15), QTime(10, 30)), "line1\nline2"});
    t.addRow({kCyrillic, 1000000.0, 2.0, 42, QDateTime(QDate(1899, 6, 1), QTime(0, 0)), "tab\there\\back"});
    t.addRow({kLong, 0.01, 0.0, -7, QVariant(), QString()});
    t.setFooter({"", "1001234.01", "12.25", "38", "", "total"});
    return t;
}

// What a reader should see: titles joined, then the shown texts.
QList<QStringList> expectedCells(const TableSource& t)
{
    // Uses the source's own texts rather than its values, so 1234.5 is expected in its displayed
    // form. The titles form one row here even where a format writes them on two.
    QList<QStringList> rows;
    QStringList titles;
    for (int c = 0; c < t.columnCount(); ++c)
        titles << exportTitleText(t.title(c));
    rows << titles;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row << t.text(r, c);
        rows << row;
    }
    if (t.hasFooter()) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row << t.footerText(c);
        rows << row;
    }
    return rows;
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened looks the same as an empty one, so a test for emptiness has to
    // check separately that the file exists.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString xls2csv()
{
    return QStandardPaths::findExecutable(QStringLiteral("xls2csv"));
}

// The workbook as xls2csv reads it: sheets, each a list of rows.
// extra: more options (-g N rounds numbers to N digits and leaves texts alone,
// which tells a number from a text that looks like one).
QList<QList<QStringList>> readWorkbook(const QString& path, QString* error, const QStringList& extra = {})
{
    // The marker given with -b is what the output is split on below, so the two strings must
    // match. On failure the list may be empty: callers must check error before they index into it,
    // and must pass it in empty because success does not clear it.
    QProcess p;
    p.start(xls2csv(),
            QStringList {"-d", "utf-8", "-q", "2", "-f", "%Y-%m-%d %H:%M", "-b", "#SHEET#\n"} + extra +
                QStringList {path});
    p.waitForFinished(120000);
    QList<QList<QStringList>> sheets;
    if (p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return sheets;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Empty parts are skipped so that a marker at the start or end of the output does not count as
    // a sheet.
    for (const QString& sheet : out.split(QStringLiteral("#SHEET#\n"), Qt::SkipEmptyParts)) {
        // Line ends are not checked for CRLF here, as this is the converter's output and not the
        // exporter's.
        auto r = kit::test::readCsv(sheet, false);
        if (!r.ok)
            *error = r.error;
        sheets << r.rows;
    }
    return sheets;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. The temporary directory goes away with the object, and each test uses file
// names of its own.
class TestExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fixes the date form for all tests; the text 01.06.1899 expected in the workbook relies
        // on it.
        format::setShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    }

    void extensionRule_data()
    {
        // The names given to addColumn must match those in QFETCH. The filter numbers 1 to 5 stand
        // for txt, csv, htm, rtf and xls in that order.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets csv") << "report" << 2 << "report.csv";
        QTest::newRow("CSV in capitals kept") << "report.CSV" << 2 << "report.CSV";
        QTest::newRow("html gets htm") << "page.html" << 3 << "page.html.htm";
        QTest::newRow("htm kept") << "page.htm" << 3 << "page.htm";
        QTest::newRow("default name as text") << "file1" << 1 << "file1.txt";
        QTest::newRow("other extension kept and appended") << "data.csv" << 5 << "data.csv.xls";
        QTest::newRow("mixed case xls") << "Book.Xls" << 5 << "Book.Xls";
        QTest::newRow("rtf") << "letter" << 4 << "letter.rtf";
        // Only the last three characters count, a dot is not looked for.
        QTest::newRow("ends in the letters") << "mycsv" << 2 << "mycsv";
        QTest::newRow("directory with dots") << "/tmp/a.b/report" << 2 << "/tmp/a.b/report.csv";
    }
    void extensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        const std::optional<ExportFormat> f = exportFormatForFilterIndex(filter);
        // Must come before the optional is read. The extension is then taken from the expected
        // name: "page.html.htm" ends in htm, while the typed "page.html" ends in tml and so gets
        // .htm added.
        QVERIFY(f);
        QCOMPARE(exportExtension(*f), written.right(3).toLower());
        QCOMPARE(exportFileName(typed, *f), written);
    }

    void filterIndexOutsideTheFiveIsRefused_data()
    {
        QTest::addColumn<int>("filter");
        // The values next to the valid range on both sides, and a negative one.
        QTest::newRow("0") << 0;
        QTest::newRow("6") << 6;
        QTest::newRow("-1") << -1;
    }
    void filterIndexOutsideTheFiveIsRefused()
    {
        QFETCH(int, filter);
        QVERIFY(!exportFormatForFilterIndex(filter));
    }

    void titlesOfTwoLevelsAreJoined_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("one level") << "Name"
                                   << "Name";
        QTest::newRow("two levels") << "Money|Dollar"
                                    << "Money Dollar";
        // With no upper title there must be no leading space either.
        QTest::newRow("empty upper") << "|Dollar"
                                     << "Dollar";
    }
    void titlesOfTwoLevelsAreJoined()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QCOMPARE(exportTitleText(title), text);
    }

    void csvIsReadBackByAStrictReader()
    {
        const MemoryTable t = sampleTable();
        const QString file = path("t.csv");
        exportTable(t, file, ExportFormat::Csv);
        const QByteArray bytes = readAll(file);
        // The three bytes of the UTF-8 byte order mark are checked as bytes and cut off before
        // decoding, so they cannot become part of the first title.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        auto r = kit::test::readCsv(QString::fromUtf8(bytes.mid(3)), true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, expectedCells(t));
        // Quotes are added for a comma or a quote, and a quote inside is doubled; an apostrophe
        // needs none.
        QCOMPARE(csvField("a,b"), QStringLiteral("\"a,b\""));
        QCOMPARE(csvField("it's"), QStringLiteral("it's"));
        QCOMPARE(csvField("x\"y"), QStringLiteral("\"x\"\"y\""));
    }

    void textHasOneLinePerRowAndTabsBetweenCells()
    {
        const MemoryTable t = sampleTable();
        const QString file = path("t.txt");
        exportTable(t, file, ExportFormat::Text);
        const QByteArray bytes = readAll(file);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        // The last row ends in CRLF as well, so the split leaves one empty part, which is removed
        // here. What remains is the titles, four data rows and the footer, six lines.
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), t.rowCount() + 2);
        for (const QString& l : lines)
            QCOMPARE(l.count(u'\t'), t.columnCount() - 1);
        QCOMPARE(lines[0].split(u'\t')[1], QStringLiteral("Money Dollar"));
        // A line break or tab inside a cell would start a false row or column in this format, so
        // each is expected as a space.
        QCOMPARE(lines[2].split(u'\t')[5], QStringLiteral("line1 line2"));
        QCOMPARE(lines[3].split(u'\t')[0], kCyrillic);
        QCOMPARE(lines[3].split(u'\t')[5], QStringLiteral("tab here\\back"));
    }

    void htmlIsReadBackByQtsHtmlReader()
    {
        const MemoryTable t = sampleTable();
        const QString file = path("t.htm");
        ExportOptions o;
        o.documentTitle = QStringLiteral("Отчёт <1>");
        exportTable(t, file, ExportFormat::Html, o);
        const QByteArray bytes = readAll(file);
        const QString html = QString::fromUtf8(bytes);
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Escapes are checked in the raw text because the HTML reader used further down turns them
        // back into plain characters.
        QVERIFY(html.contains(QStringLiteral("Кирпич &lt;красный&gt; &amp; {белый}")));
        QVERIFY(html.contains(QStringLiteral("O&#39;Brien")));
        QVERIFY(html.contains(QStringLiteral("<title>Отчёт &lt;1&gt;</title>")));
        QVERIFY(!html.contains(QStringLiteral("<красный>")));
        QVERIFY(html.contains(QStringLiteral("<th colspan=\"2\">Money</th>")));
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">1234.50</td>")));

        QTextDocument doc;
        doc.setHtml(html);
        // Stays null when no child frame of the document is a table; the check after the loop
        // catches that.
        QTextTable* table = nullptr;
        for (QTextFrame* f : doc.rootFrame()->childFrames())
            if ((table = qobject_cast<QTextTable*>(f)))
                break;
        QVERIFY(table);
        // Two title rows, the data rows, the footer.
        QCOMPARE(table->rows(), t.rowCount() + 3);
        QCOMPARE(table->columns(), t.columnCount());
        // Selects the whole cell with a cursor. Qt keeps a line break inside a paragraph as a line
        // separator character, which is turned back into \n to match the source text.
        auto cellText = [&](int r, int c) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextCursor cur(&doc);
            cur.setPosition(cell.firstPosition());
            cur.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            return cur.selectedText().replace(QChar::LineSeparator, u'\n');
        };
        QCOMPARE(cellText(0, 1), QStringLiteral("Money"));
        QCOMPARE(cellText(1, 2), QStringLiteral("Euro"));
        // A title with one level spans both title rows, so data row r stands in table row r + 2
        // and the footer in row 4 + 2 = 6.
        QCOMPARE(table->cellAt(0, 0).rowSpan(), 2);
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.columnCount(); ++c)
                QCOMPARE(cellText(r + 2, c), t.text(r, c));
        QCOMPARE(cellText(t.rowCount() + 2, 5), QStringLiteral("total"));
    }

    void rtfIsAsciiWithEscapesAndReadsBack()
    {
        const MemoryTable t = sampleTable();
        const QString file = path("t.rtf");
        exportTable(t, file, ExportFormat::Rtf);
        const QByteArray rtf = readAll(file);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // RTF writes a character outside ASCII as its decimal code: 1050 is U+041A. The question
        // mark is what readers without Unicode show instead.
        QVERIFY(rtf.contains("\\u1050?")); // К
        QVERIFY(rtf.contains("\\{"));
        QVERIFY(rtf.contains("tab\\tab here\\\\back"));
        QCOMPARE(kit::test::firstNonAscii(rtf), qsizetype(-1));
        // The checks on the bytes come before this skip, so they run on machines without
        // LibreOffice too.
        if (kit::test::soffice().isEmpty())
            QSKIP("soffice (libreoffice-writer-nogui) is not installed: the export is not read back");
        auto r = kit::test::readRtfWithLibreOffice(file, m_dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, expectedCells(t));
    }

    void rtfKeepsCharactersOutsideTheBasicPlane()
    {
        MemoryTable t;
        t.addColumn("A").addRow({QStringLiteral("x\U0001F600y")});
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        exportTable(t, b, ExportFormat::Rtf);
        QCOMPARE(kit::test::firstNonAscii(out), qsizetype(-1));
        if (kit::test::soffice().isEmpty())
            QSKIP("soffice (libreoffice-writer-nogui) is not installed: the export is not read back");
        const QString file = path("plane.rtf");
        {
            // The block closes the file, and so flushes it, before the converter opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(out);
        }
        auto r = kit::test::readRtfWithLibreOffice(file, m_dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        // Row 0 holds the title. value() gives an empty string for a missing row or cell, so the
        // comparison fails instead of reading out of range.
        QCOMPARE(r.rows.value(1).value(0), QStringLiteral("x\U0001F600y"));
    }

    void excelSerialDates_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<double>("serial");
        // Excel counts a 29 February 1900 that never existed as day 60, so 1 March is 61 and not
        // 60. The time is a fraction of a day: 10:30 is 10.5 / 24 = 0.4375.
        QTest::newRow("first March 1900") << QDateTime(QDate(1900, 3, 1), QTime(0, 0)) << 61.0;
        QTest::newRow("2000") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << 36526.0;
        QTest::newRow("with time") << QDateTime(QDate(2006, 1, 15), QTime(10, 30)) << 38732.4375;
    }
    void excelSerialDates()
    {
        QFETCH(QDateTime, when);
        QFETCH(double, serial);
        QCOMPARE(excelSerialDate(when), serial);
    }

    void workbookIsReadByXls2csvWithNumbersAsNumbers()
    {
        if (xls2csv().isEmpty())
            QSKIP("xls2csv (catdoc) is not installed");
        MemoryTable t = sampleTable();
        // The tail shows that nothing was lost at the end, and that a bar in a cell is kept,
        // unlike one in a title.
        const QString longer = QString(10000, u'щ') + QStringLiteral("|tail"); // crosses record limits
        t.addRow({longer, 5, 5, 5, QVariant(), longer});
        // A text that looks like a number; the rounding check at the end shows that it stays a
        // text cell.
        t.addRow({"12345.678", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        const QString file = path("t.xls");
        exportTable(t, file, ExportFormat::Xls);
        QString error;
        const auto sheets = readWorkbook(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        const auto& rows = sheets[0];
        QCOMPARE(rows.size(), t.rowCount() + 2);
        QCOMPARE(rows[0], (QStringList {"Name", "Money Dollar", "Money Euro", "Count", "Date", "Note"}));
        // Cells hold values and not displayed texts: the amount reads 1234.5 here but 1234.50 in
        // the HTML file.
        QCOMPARE(rows[1],
                 (QStringList {"Smith, John", "1234.5", "10.25", "3", "2005-03-01 00:00", "say \"hi\""}));
        QCOMPARE(rows[2], (QStringList {"O'Brien", "-0.5", "", "0", "2006-01-15 10:30", "line1\nline2"}));
        // Before the first Excel date: kept as its text.
        QCOMPARE(rows[3], (QStringList {kCyrillic, "1000000", "2", "42", "01.06.1899", "tab\there\\back"}));
        QCOMPARE(rows[4][0], kLong);
        QCOMPARE(rows[5][0], longer);
        QCOMPARE(rows[5][5], longer);
        QCOMPARE(rows[6][0], QStringLiteral("12345.678"));
        QCOMPARE(rows[7], (QStringList {"", "1001234.01", "12.25", "38", "", "total"}));

        // Numbers are number cells: rounded by the reader; texts are not.
        const auto rounded = readWorkbook(file, &error, {"-g", "3"});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // mid(1, 4) takes the three number columns and the date. With three digits 1234.5 becomes
        // 1.23e+03, while the text 12345.678 comes through unchanged.
        QCOMPARE(rounded[0][1].mid(1, 4), (QStringList {"1.23e+03", "10.2", "3", "2005-03-01 00:00"}));
        QCOMPARE(rounded[0][6][0], QStringLiteral("12345.678"));
    }

    void workbookContinuesOnFurtherSheets()
    {
        if (xls2csv().isEmpty())
            QSKIP("xls2csv (catdoc) is not installed");
        MemoryTable t;
        t.addColumn("N", FieldType::Integer).addColumn("Text");
        for (int i = 0; i < 9; ++i)
            t.addRow({i, QStringLiteral("строка %1").arg(i)});
        // The footer counts as a body row: 9 + 1 = 10 rows at 4 a sheet give sheets of 4, 4 and 2.
        t.setFooter({"9", "end"});
        ExportOptions o;
        o.maxRowsPerSheet = 5; // title + 4 rows a sheet
        const QString file = path("split.xls");
        exportTable(t, file, ExportFormat::Xls, o);
        QString error;
        const auto sheets = readWorkbook(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        QList<QStringList> body;
        for (const auto& s : sheets) {
            // The titles are repeated on each sheet. They are dropped before the parts are joined,
            // so the body must run on without a gap or a repeat.
            QCOMPARE(s[0], (QStringList {"N", "Text"}));
            body += s.mid(1);
        }
        QCOMPARE(body.size(), 10);
        QCOMPARE(body[8], (QStringList {"8", "строка 8"}));
        QCOMPARE(body[9], (QStringList {"9", "end"}));
    }

    // More rows than one sheet holds, and a stream big enough to need the
    // container's extra allocation sectors.
    void workbookOfManyRowsIsReadToTheEnd()
    {
        if (xls2csv().isEmpty())
            QSKIP("xls2csv (catdoc) is not installed");
        MemoryTable t;
        for (int c = 0; c < 6; ++c)
            t.addColumn(QStringLiteral("C%1").arg(c), FieldType::Integer);
        const int rows = 70000;
        // Each value is made from its row and column, so a shifted or lost row shows in the
        // number: row 65534, column 5 gives 655345.
        t.setGenerated(rows, [](int r, int c) { return QVariant(r * 10 + c); });
        const QString file = path("big.xls");
        exportTable(t, file, ExportFormat::Xls);
        // With 512-byte sectors the container's header can list 109 allocation sectors of 128
        // entries each, which covers 109 * 128 * 512 = 7143424 bytes. That is a little under this
        // limit, so a larger file needs the extra ones.
        QVERIFY(QFileInfo(file).size() > 7 * 1024 * 1024);
        QString error;
        const auto sheets = readWorkbook(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].size(), 65536);
        // The title takes one of the 65536 rows, which leaves 65535 for data. The second sheet has
        // its own title and the other 4465 rows, 4466 in all.
        QCOMPARE(sheets[1].size(), 1 + rows - 65535);
        QCOMPARE(sheets[0][65535][5], QString::number(65534 * 10 + 5));
        QCOMPARE(sheets[1].last()[0], QString::number((rows - 1) * 10));
    }

    void nothingSelectedGivesAnEmptyFile_data()
    {
        QTest::addColumn<int>("format");
        for (int f = 1; f <= 5; ++f)
            QTest::newRow(qPrintable(exportExtension(ExportFormat(f)))) << f;
    }
    void nothingSelectedGivesAnEmptyFile()
    {
        QFETCH(int, format);
        MemoryTable t;
        // Columns and a footer but no rows: the file must still have zero bytes, without titles,
        // footer or byte order mark.
        t.addColumn("A").addColumn("B", FieldType::Decimal).setFooter({"", "0.00"});
        const QString file = path("empty." + exportExtension(ExportFormat(format)));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Earlier contents show that the export empties an existing file and does not just
            // leave it alone.
            f.write("old contents");
        }
        exportTable(t, file, ExportFormat(format));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QFileInfo(file).size(), 0);
    }

    void failedWorkbookLeavesTheOldFile()
    {
        MemoryTable t;
        // One column more than the 256 an xls sheet can hold.
        for (int c = 0; c < 257; ++c)
            t.addColumn(QString::number(c));
        // Without a row the table would be the empty case, which writes an empty file for this
        // format.
        t.addRow({1});
        const QString file = path("wide.xls");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        try {
            exportTable(t, file, ExportFormat::Xls);
            QFAIL("no error for 257 columns");
        } catch (const ExportError& e) {
            QCOMPARE(e.reason(), ExportError::Reason::TooManyColumns);
        }
        // The failed export must leave the existing file byte for byte as it was.
        QCOMPARE(readAll(file), QByteArray("keep"));
    }

    void unwritablePathIsAnError()
    {
        const MemoryTable t = sampleTable();
        // The parent directory does not exist, so the file cannot be created; the caller must get
        // an ExportError.
        QVERIFY_THROWS_EXCEPTION(ExportError, exportTable(t, path("no/such/dir/x.csv"), ExportFormat::Csv));
    }
};

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
