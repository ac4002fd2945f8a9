/*
 * Writes a table as an .xlsx workbook with libxlsxwriter. The library builds the workbook as a
 * file of its own, so XlsxWriter lets it work in a temporary directory, closes the workbook and
 * copies the finished file to the caller's device. Lines are spread over sheets, and cells chosen
 * between number, date and text, by the same rules as in the .xls writer, whose excelSerialDate is
 * used here as well. The free functions at the end add the file handling and the file name rule.
 */
#include "ExportXlsx.h"

#include "ExportSupport.h"
#include "ExportXls.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>
#include <vector>

namespace kit {

namespace {

constexpr int kMaxCellText = 32767;
constexpr lxw_row_t kTitleRow = 0;

QString sheetNameOf(const QString& base, int index)
{
    QString name = base;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet");
    // The suffix counts towards the 31 characters, so the base is cut to make room for it.
    const QString suffix = index ? QStringLiteral(" (%1)").arg(index + 1) : QString();
    // Excel refuses names that start or end with an apostrophe.
    QString head = name.left(31 - suffix.size());
    // Tested after the cut, because shortening the name can bring an apostrophe to its end. "'Q1'"
    // becomes "_Q1_".
    if (head.startsWith(u'\''))
        head[0] = u'_';
    if (head.endsWith(u'\''))
        head[head.size() - 1] = u'_';
    return head + suffix;
}

QByteArray cellText(const QString& text)
{
    if (text.size() <= kMaxCellText)
        return text.toUtf8();
    // The limit counts UTF-16 units. If the last unit kept is the first half of a surrogate pair,
    // it is dropped too, since half a pair has no valid UTF-8 form.
    int n = kMaxCellText;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n).toUtf8();
}

// Turns the library's error codes into ExportError, so a failing call ends the export instead of
// being passed over.
void check(lxw_error e)
{
    if (e != LXW_NO_ERROR)
        throw ExportError(QString::fromUtf8(lxw_strerror(e)));
}

// Owns the workbook until it is closed (an exception frees it unwritten).
struct WorkbookDeleter {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// Meant for one write(): columnFormat grows during the run, and the format pointers belong to a
// workbook that is gone afterwards.
class XlsxWriter {
public:
    XlsxWriter(const TableSource& t, const ExportOptions& o, int perSheet)
        : table(t)
        , options(o)
        , rowsPerSheet(qBound(2, perSheet, XlsxMaxRows) - 1)
    { }

    void write(QIODevice& out)
    {
        cols = table.columnCount();
        if (cols > XlsxMaxColumns)
            throw ExportError(QStringLiteral("%1 columns; a sheet holds %2").arg(cols).arg(XlsxMaxColumns),
                              ExportError::Reason::TooManyColumns);
        // Holds the finished book and the library's own temporary files, and removes them when it
        // goes out of scope. It is declared before the workbook so that, after an exception, the
        // workbook is freed first and the directory deleted last.
        QTemporaryDir dir;
        if (!dir.isValid())
            throw ExportError(dir.errorString());
        const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
        QByteArray tmp = QFile::encodeName(dir.path());
        lxw_workbook_options o {};
        // Rows go to a temporary file as they are written: the memory stays
        // the same for any number of rows.
        o.constant_memory = LXW_TRUE;
        o.tmpdir = tmp.data();
        std::unique_ptr<lxw_workbook, WorkbookDeleter> wb(workbook_new_opt(file.constData(), &o));
        if (!wb)
            throw ExportError(QStringLiteral("The workbook could not be created."));
        // Has to come before the loop below, which copies the money pointer; earlier it would
        // still be null.
        makeFormats(wb.get());
        for (int c = 0; c < cols; ++c)
            columnFormat.push_back(table.type(c) == FieldType::Decimal ? money : nullptr);

        const qint64 rows = table.rowCount();
        const qint64 lines = rows + (table.hasFooter() ? 1 : 0);
        // Rounds up, with at least one sheet, so a table without rows still gives a workbook with
        // its titles.
        const int sheetCount = int(qMax<qint64>(1, (lines + rowsPerSheet - 1) / rowsPerSheet));
        for (int s = 0; s < sheetCount; ++s) {
            const qint64 first = qint64(s) * rowsPerSheet;
            writeSheet(wb.get(), s, first, qMin(lines, first + rowsPerSheet), rows);
        }
        // workbook_close frees the workbook whether or not it succeeds, so ownership is released
        // first; otherwise the deleter would free it a second time. The file is complete only
        // after this call, so the copy has to follow it.
        check(workbook_close(wb.release()));
        copyInto(file, out);
    }

private:
    // The workbook owns these formats, so they are never freed here. The date formats are set by
    // index, with the same two built-in numbers that the .xls writer uses.
    void makeFormats(lxw_workbook* wb)
    {
        title = workbook_add_format(wb);
        format_set_bold(title);
        money = workbook_add_format(wb);
        format_set_num_format(money, "0.00");
        date = workbook_add_format(wb);
        format_set_num_format_index(date, 14);
        dateTime = workbook_add_format(wb);
        format_set_num_format_index(dateTime, 22);
    }

    void writeSheet(lxw_workbook* wb, int index, qint64 first, qint64 last, qint64 rows)
    {
        const QByteArray name = sheetNameOf(options.sheetName, index).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (!ws)
            throw ExportError(
                QStringLiteral("The sheet %1 could not be added.").arg(QString::fromUtf8(name)));
        for (int c = 0; c < cols; ++c) {
            // Pixels of the grid to characters of the default font.
            const double chars = qBound(1.0, table.width(c) / 7.0, 255.0);
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), chars, nullptr));
        }
        // Keeps the title row in view while the sheet is scrolled.
        worksheet_freeze_panes(ws, 1, 0);
        for (int c = 0; c < cols; ++c)
            text(ws, kTitleRow, c, exportTitleText(table.title(c)), title);
        for (qint64 line = first; line < last; ++line) {
            // Counted afresh on each sheet, below the title row.
            const lxw_row_t row = lxw_row_t(1 + line - first);
            if (line < rows) {
                for (int c = 0; c < cols; ++c)
                    cell(ws, row, c, int(line));
            } else {
                for (int c = 0; c < cols; ++c)
                    footerCell(ws, row, c);
            }
        }
    }

    void text(lxw_worksheet* ws, lxw_row_t row, int col, const QString& s, lxw_format* f = nullptr)
    {
        // Empty texts leave no cell behind.
        if (s.isEmpty())
            return;
        check(worksheet_write_string(ws, row, lxw_col_t(col), cellText(s).constData(), f));
    }

    void number(lxw_worksheet* ws, lxw_row_t row, int col, double v, lxw_format* f)
    {
        check(worksheet_write_number(ws, row, lxw_col_t(col), v, f));
    }

    // Tries a number, then a date, and falls back to the grid's text for null, unconvertible or
    // non-finite values and for dates before 1 March 1900, where Excel's day count differs from
    // excelSerialDate.
    void cell(lxw_worksheet* ws, lxw_row_t row, int col, int r)
    {
        const QVariant v = table.value(r, col);
        const FieldType t = table.type(col);
        if (!v.isNull()) {
            if (exportsupport::isNumeric(t)) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                // The column's format is null for columns that are not Decimal, which means the
                // default format.
                if (ok && qIsFinite(d))
                    return number(ws, row, col, d, columnFormat[size_t(col)]);
            } else if (t == FieldType::DateTime) {
                const QDateTime dt = v.toDateTime();
                static const QDate firstSerial(1900, 3, 1);
                if (dt.isValid() && dt.date() >= firstSerial)
                    return number(ws, row, col, excelSerialDate(dt),
                                  dt.time() == QTime(0, 0) ? date : dateTime);
            }
        }
        text(ws, row, col, table.text(r, col));
    }

    void footerCell(lxw_worksheet* ws, lxw_row_t row, int col)
    {
        const QString s = table.footerText(col);
        if (exportsupport::isNumeric(table.type(col)) && !s.trimmed().isEmpty()) {
            bool ok = false;
            // Only text that parses as a number becomes one; a caption under a numeric column is
            // kept as text.
            const double d = format::textToNumber(s.trimmed(), &ok);
            if (ok)
                return number(ws, row, col, d, columnFormat[size_t(col)]);
        }
        text(ws, row, col, s);
    }

    static void copyInto(const QByteArray& file, QIODevice& out)
    {
        QFile in(QFile::decodeName(file));
        if (!in.open(QIODevice::ReadOnly))
            throw ExportError(in.errorString());
        QByteArray chunk;
        // Copies in pieces of up to 1 MB, so a large workbook is never held in memory whole.
        while (!(chunk = in.read(1 << 20)).isEmpty())
            exportsupport::writeBytes(out, chunk);
        // read() returns nothing both at the end and on failure, so the error state has to tell
        // the two apart.
        if (in.error() != QFileDevice::NoError)
            throw ExportError(in.errorString());
    }

    const TableSource& table;
    const ExportOptions& options;
    const qint64 rowsPerSheet;
    int cols = 0;
    lxw_format* title = nullptr;
    lxw_format* money = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    std::vector<lxw_format*> columnFormat;
};

} // namespace

void writeXlsxWorkbook(const TableSource& table, QIODevice& out, const ExportOptions& options,
                       int maxRowsPerSheet)
{
    XlsxWriter(table, options, maxRowsPerSheet).write(out);
}

// The new file replaces the old one only at commit(). An exception before that leaves the target
// as it was. A table without rows or columns gives an empty file, not a workbook.
void exportXlsxFile(const TableSource& table, const QString& path, const ExportOptions& options,
                    int maxRowsPerSheet)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(file.errorString());
    if (table.rowCount() > 0 && table.columnCount() > 0)
        writeXlsxWorkbook(table, file, options, maxRowsPerSheet);
    if (!file.commit())
        throw ExportError(file.errorString());
}

QString xlsxExtension()
{
    return QStringLiteral("xlsx");
}

QString xlsxFileName(const QString& fileName)
{
    // Compares the last four characters, so "book.XLSX" stays as it is, while "book.xls" ends in
    // ".xls" and becomes "book.xls.xlsx".
    if (fileName.right(4).compare(xlsxExtension(), Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + xlsxExtension();
}

} // namespace kit
