// The Excel 2007+ workbook, read back by LibreOffice (and its parts by unzip).
#include "support/MemoryTable.h"

#include <kit/grid/ExportTable.h>
#include <kit/grid/ExportXlsx.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kit;
using kit::test::MemoryTable;

namespace {

// One cell of LibreOffice's CSV: its text and whether it came quoted (with
// "quote all text cells" only texts are; numbers and dates are not).
struct Cell {
    QString text;
    bool quoted = false;
};
using Row = QList<Cell>;

// Each outer pass takes one cell and then looks at what follows it: a comma keeps the row open, a
// line break or the end of the text closes it. The text "a""b",5 with a line break gives one row,
// a quoted cell holding a"b and an unquoted 5. Empty input gives no rows.
QList<Row> parseCsv(const QString& s)
{
    QList<Row> rows;
    Row row;
    Cell cell;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        // Only a quote at the very start of a cell opens a quoted one; in the middle of a bare
        // cell it is ordinary text.
        if (s[i] == u'"') {
            cell.quoted = true;
            for (++i; i < n; ++i) {
                // A doubled quote stands for one quote and the cell goes on; a single one ends it.
                // Commas and line breaks met before that are part of the text, which keeps
                // "line1\nline2" in one cell.
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        cell.text += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.text += s[i];
            }
        } else {
            while (i < n && s[i] != u',' && s[i] != u'\n' && s[i] != u'\r')
                cell.text += s[i++];
        }
        // An empty cell is added too, so a,,b gives three cells and later columns keep their
        // index.
        row << cell;
        cell = Cell();
        if (i < n && s[i] == u',') {
            ++i;
            continue;
        }
        // Both characters are optional, so CR LF, a lone LF and a lone CR each end one row.
        if (i < n && s[i] == u'\r')
            ++i;
        if (i < n && s[i] == u'\n')
            ++i;
        // Also reached when the text stops without a line break, so an unterminated last line
        // still counts as a row.
        rows << row;
        row.clear();
    }
    return rows;
}

// Drops the quoted flags so that a row compares directly with a QStringList; the flags are checked
// on their own where types matter.
QStringList textsOf(const Row& row)
{
    QStringList out;
    for (const Cell& c : row)
        out << c.text;
    return out;
}

// The result is empty when the program is not on the PATH, and the tests that need it skip
// themselves on that.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

} // namespace

// The export tests write a workbook into m_dir and read it back through readWithLibreOffice() or
// part(). Both temporary folders live as long as the test object and are shared by its tests, so
// each test uses a file name of its own.
class TestExportXlsx : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_profile; // LibreOffice's own, so a running one is not disturbed

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Every sheet of the workbook as LibreOffice reads it (en-US), in sheet
    // order; empty on failure with error set.
    QList<QList<Row>> readWithLibreOffice(const QString& file, QString* error)
    {
        // The folder is named after the workbook, csv-sample for sample.xlsx, and emptied first:
        // every CSV file found in it later is counted as a sheet, so leftovers would add sheets.
        const QString out = m_dir.filePath(QStringLiteral("csv-%1").arg(QFileInfo(file).baseName()));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QProcess p;
        p.start(
            soffice(),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile.path()).toString(),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             // comma, quote, UTF-8, en-US, quote all texts, as shown, every sheet
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,true,true,false,false,-1"),
             QStringLiteral("--outdir"), out, file});
        // A program that did not start, a run longer than two minutes and a nonzero exit code all
        // end here, with the standard error output as the message.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            *error = QString::fromUtf8(p.readAllStandardError());
            return {};
        }
        QList<QList<Row>> sheets;
        QDir d(out);
        QFileInfoList files =
            d.entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Time | QDir::Reversed);
        // Shorter names go first and equal lengths are compared as text, which puts "x.csv" before
        // "x (2).csv" and "x (9).csv" before "x (10).csv". Plain text order would get both pairs
        // wrong and mix up the sheets.
        std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.fileName().size() != b.fileName().size() ? a.fileName().size() < b.fileName().size()
                                                              : a.fileName() < b.fileName();
        });
        for (const QFileInfo& f : files) {
            QFile in(f.filePath());
            in.open(QIODevice::ReadOnly);
            sheets << parseCsv(QString::fromUtf8(in.readAll()));
        }
        // The converter can exit with 0 and still write nothing, so an empty result is reported as
        // an error of its own.
        if (sheets.isEmpty())
            *error = QStringLiteral("no sheet converted: ") + QString::fromUtf8(p.readAllStandardOutput());
        return sheets;
    }

    // One part of the zip container, or empty when unzip is missing.
    QString part(const QString& file, const QString& name)
    {
        QProcess p;
        // With -p unzip writes the part's bytes to standard output and nothing to disk.
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The rows are picked for their edge cases: quotes and a comma in a text, a negative amount, a
    // time of day, a line break, digits stored as text, a date in 1899, and null cells. Tests
    // compare exact rows and positions, so a change here must be carried into them.
    static MemoryTable sampleTable()
    {
        MemoryTable t;
        // The bar in the second title must come out as a blank. The third argument is the grid
        // width in pixels; columns without it take the table's default.
        t.addColumn("Наименование", FieldType::String, 210)
            .addColumn("Деньги|Доллар", FieldType::Decimal, 70)
            .addColumn("Count", FieldType::Integer, 35)
            .addColumn("Rate", FieldType::Float)
            .addColumn("Дата", FieldType::DateTime)
            .addColumn("Note", FieldType::String);
        t.addRow(
            {"Кирпич, марка \"М-150\"", 1234.5, 3, 0.125, QDateTime(QDate(2005, 3, 1), QTime(0, 0)), "ёлка"});
        t.addRow({"O'Brien", -0.5, 0, 1e-3, QDateTime(QDate(2006, 1, 15), QTime(10, 30)), "line1\nline2"});
        t.addRow(
            {"12345", 1000000000.01, -7, QVariant(), QDateTime(QDate(1899, 6, 1), QTime(0, 0)), QString()});
        // The lone "=" must come back as text and not be taken for the start of a formula.
        t.addRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "="});
        // Footer values are strings even under numeric columns, yet the sums must arrive in the
        // sheet as numbers.
        t.setFooter({"Итого", "1001234.01", "-4", "", "", "total"});
        return t;
    }

private Q_SLOTS:
    void fileNameGetsTheExtensionOnlyWhenMissing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare") << "report"
                              << "report.xlsx";
        QTest::newRow("upper case kept") << "Book.XLSX"
                                         << "Book.XLSX";
        QTest::newRow("mixed case kept") << "a.XlSx"
                                         << "a.XlSx";
        QTest::newRow("old workbook extension") << "data.xls"
                                                << "data.xls.xlsx";
        // The whole ".xlsx" has to match, dot included; a name that merely ends in the same
        // letters still gets the extension.
        QTest::newRow("ends in lsx only") << "notes.lsx"
                                          << "notes.lsx.xlsx";
    }
    void fileNameGetsTheExtensionOnlyWhenMissing()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QCOMPARE(xlsxFileName(name), written);
    }

    void libreOfficeReadsRowsTitlesAndTypes()
    {
        if (soffice().isEmpty())
            QSKIP("soffice (LibreOffice) is not installed");
        const MemoryTable t = sampleTable();
        const QString file = path("sample.xlsx");
        exportXlsxFile(t, file, ExportOptions());
        QString error;
        const auto sheets = readWithLibreOffice(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        const QList<Row>& rows = sheets[0];
        // One title row, the four table rows and the footer make 6.
        QCOMPARE(rows.size(), 1 + t.rowCount() + 1);
        QCOMPARE(textsOf(rows[0]),
                 (QStringList {"Наименование", "Деньги Доллар", "Count", "Rate", "Дата", "Note"}));
        // Money in "0.00", dates in the built-in short formats, numbers as numbers.
        QCOMPARE(textsOf(rows[1]),
                 (QStringList {"Кирпич, марка \"М-150\"", "1234.50", "3", "0.125", "3/1/2005", "ёлка"}));
        // The time appears because this value is not at midnight; the midnight value in the row
        // above shows only its date.
        QCOMPARE(textsOf(rows[2]),
                 (QStringList {"O'Brien", "-0.50", "0", "0.001", "1/15/2006 10:30", "line1\nline2"}));
        // A date before the first serial day stays text; a text of digits stays text.
        QCOMPARE(textsOf(rows[3]), (QStringList {"12345", "1000000000.01", "-7", "", "01.06.1899", ""}));
        QCOMPARE(textsOf(rows[4]), (QStringList {"", "", "", "", "", "="}));
        QCOMPARE(textsOf(rows[5]), (QStringList {"Итого", "1001234.01", "-4", "", "", "total"}));
        // Expected quoted flags by row and column for the title and the first three table rows. In
        // the last line the date column is true because the 1899 date was written as text, and the
        // Note column is false because its string is empty.
        const QList<bool> textCells[] = {
            {true, true, true, true, true, true},
            {true, false, false, false, false, true},
            {true, false, false, false, false, true},
            {true, false, false, false, true, false},
        };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                QVERIFY2(
                    rows[r][c].quoted == textCells[r][c],
                    qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(rows[r][c].text)));
        QVERIFY(!rows[5][1].quoted); // footer sums are numbers too
    }

    void columnsKeepTheGridsWidthsAndTitlesStayInView()
    {
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip is not installed");
        const MemoryTable t = sampleTable();
        const QString file = path("widths.xlsx");
        exportXlsxFile(t, file, ExportOptions());
        const QString sheet = part(file, "xl/worksheets/sheet1.xml");
        // The pane split after one row is what keeps the titles visible while scrolling.
        QVERIFY2(sheet.contains("<pane ySplit=\"1\""), qPrintable(sheet.left(800)));
        QHash<int, double> widths;
        // Captures the column number and the width. The max attribute is matched but not used, and
        // the count of 6 below then shows that each column has an element of its own.
        static const QRegularExpression col(
            QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([0-9.]+)\""));
        for (auto m = col.globalMatch(sheet); m.hasNext();) {
            const auto hit = m.next();
            widths[hit.captured(1).toInt()] = hit.captured(2).toDouble();
        }
        // Column numbers in the sheet start at 1, hence c + 1 below. The tolerance is one
        // character: for the 210 pixel column a width from 29 to 31 passes.
        QCOMPARE(widths.size(), 6);
        // A character of the default font is about 7 pixels of the grid.
        for (int c = 0; c < t.columnCount(); ++c)
            QVERIFY2(qAbs(widths[c + 1] * 7 - t.width(c)) <= 7.0,
                     qPrintable(QStringLiteral("column %1: %2").arg(c).arg(widths[c + 1])));
        // The column without a set width must fall between the 210 and the 70 pixel ones, so the
        // default is checked as well.
        QVERIFY(widths[1] > widths[5] && widths[5] > widths[2] && widths[2] > widths[3]);
        QVERIFY(part(file, "xl/styles.xml").contains("formatCode=\"0.00\""));
    }

    void moreRowsThanAnOldWorkbookHoldsStayOnOneSheet()
    {
        if (soffice().isEmpty())
            QSKIP("soffice (LibreOffice) is not installed");
        MemoryTable t;
        t.addColumn("N", FieldType::Integer).addColumn("Сумма", FieldType::Decimal).addColumn("Текст");
        // An .xls sheet ends at 65536 rows, so 100000 rows would not fit on one.
        const int rows = 100000;
        // Each value follows from its row number, so any row can be checked alone. Quarters are
        // exact in binary and have at most two decimals: 69999 / 4 is 17499.75.
        t.setGenerated(rows, [](int r, int c) {
            return c == 0 ? QVariant(r)
                : c == 1  ? QVariant(r / 4.0)
                          : QVariant(QStringLiteral("строка %1").arg(r));
        });
        const QString file = path("big.xlsx");
        exportXlsxFile(t, file, ExportOptions());
        QString error;
        const auto sheets = readWithLibreOffice(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].size(), rows + 1);
        // Index 0 is the title row, so index 70000 holds the record numbered 69999, well past the
        // old limit.
        QCOMPARE(textsOf(sheets[0][70000]), (QStringList {"69999", "17499.75", "строка 69999"}));
        QCOMPARE(textsOf(sheets[0].last()), (QStringList {"99999", "24999.75", "строка 99999"}));
        QVERIFY(!sheets[0].last()[0].quoted && sheets[0].last()[2].quoted);
    }

    void furtherSheetsStartWithTheTitles()
    {
        if (soffice().isEmpty())
            QSKIP("soffice (LibreOffice) is not installed");
        MemoryTable t;
        t.addColumn("N", FieldType::Integer).addColumn("Text");
        for (int i = 0; i < 9; ++i)
            t.addRow({i, QStringLiteral("строка %1").arg(i)});
        t.setFooter({"9", "end"});
        ExportOptions o;
        // Excel does not allow a colon or square brackets in a sheet name; they must turn into
        // underscores.
        o.sheetName = QStringLiteral("Works: [all]");
        const QString file = path("split.xlsx");
        // Nine rows and the footer are ten lines, which at four a sheet fill sheets of 4, 4 and 2.
        exportXlsxFile(t, file, o, 5); // title + 4 rows a sheet
        QString error;
        const auto sheets = readWithLibreOffice(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        QList<Row> body;
        // The title row is checked on each sheet and dropped, and the rest is joined, so the order
        // and number of lines can be checked as if the table had not been split.
        for (const auto& s : sheets) {
            QCOMPARE(textsOf(s[0]), (QStringList {"N", "Text"}));
            body += s.mid(1);
        }
        QCOMPARE(body.size(), 10);
        QCOMPARE(textsOf(body[8]), (QStringList {"8", "строка 8"}));
        QCOMPARE(textsOf(body[9]), (QStringList {"9", "end"}));
        // The CSV text does not hold the sheet names, so they are looked up in the workbook part.
        // Without unzip only this last check is left out.
        if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
            const QString book = part(file, "xl/workbook.xml");
            for (const char* name : {"Works_ _all_", "Works_ _all_ (2)", "Works_ _all_ (3)"})
                QVERIFY2(book.contains(QStringLiteral("name=\"%1\"").arg(name)), qPrintable(book));
        }
    }

    void longTextIsCutAtTheCellLimit()
    {
        if (soffice().isEmpty())
            QSKIP("soffice (LibreOffice) is not installed");
        MemoryTable t;
        t.addColumn("Text");
        t.addRow({QString(40000, u'щ')});
        const QString file = path("long.xlsx");
        exportXlsxFile(t, file, ExportOptions());
        QString error;
        const auto sheets = readWithLibreOffice(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // 32767 is Excel's limit for the text of one cell. The letter takes two bytes in UTF-8, so
        // this also shows that characters are counted and not bytes.
        QCOMPARE(sheets[0][1][0].text, QString(32767, u'щ'));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("tooMany");
        QTest::newRow("too many columns") << XlsxMaxColumns + 1 << true;
        QTest::newRow("folder missing") << 2 << false;
    }
    void failuresLeaveNoFile()
    {
        QFETCH(int, columns);
        QFETCH(bool, tooMany);
        MemoryTable t;
        for (int c = 0; c < columns; ++c)
            t.addColumn(QStringLiteral("C%1").arg(c), FieldType::Integer);
        t.setGenerated(1, [](int, int c) { return QVariant(c); });
        // path() only joins names and creates no folders, so the second case fails when the file
        // is to be opened.
        const QString file = tooMany ? path("wide.xlsx") : path("no/such/folder/x.xlsx");
        try {
            exportXlsxFile(t, file, ExportOptions());
            QFAIL("no error");
        } catch (const ExportError& e) {
            // Compares two flags, so it works both ways: too many columns must give exactly that
            // reason, and the missing folder must give a different one.
            QCOMPARE(e.reason() == ExportError::Reason::TooManyColumns, tooMany);
        }
        QVERIFY(!QFile::exists(file));
    }

    void nothingSelectedGivesAnEmptyFile()
    {
        MemoryTable t;
        t.addColumn("A");
        const QString file = path("empty.xlsx");
        exportXlsxFile(t, file, ExportOptions());
        QVERIFY(QFile::exists(file));
        // With no rows the file is created but stays at zero bytes, without even the title row.
        QCOMPARE(QFileInfo(file).size(), 0);
        // Onto a device the workbook is written even without rows.
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        writeXlsxWorkbook(t, buf, ExportOptions());
        // Every zip container with entries begins with these two letters.
        QVERIFY(buf.data().startsWith("PK"));
    }
};

// The .moc file has to be included below because the Q_OBJECT class is defined in a .cpp and not
// in a header.
QTEST_MAIN(TestExportXlsx)
#include "tst_export_xlsx.moc"
