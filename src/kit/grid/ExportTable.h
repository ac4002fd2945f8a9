#pragma once
#include <QString>
#include <optional>
#include <stdexcept>

class QIODevice;

namespace kit {

class TableSource;

// The file formats a grid's selection can be written to, in the order of the
// save dialog's filters.
enum class ExportFormat { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5 };

// A failed export. reason() lets the caller show its own translated text;
// message() is the system's or a technical one.
class ExportError : public std::runtime_error {
public:
    enum class Reason {
        WriteFailed,    // the file or device refused (message: the system's text)
        TooManyColumns, // a workbook sheet holds at most 256 columns
        TooLarge        // the workbook container would exceed 2 GB
    };
    explicit ExportError(const QString& message, Reason reason = Reason::WriteFailed)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_reason(reason)
    { }
    QString message() const { return m_message; }
    Reason reason() const { return m_reason; }

private:
    QString m_message;
    Reason m_reason;
};

struct ExportOptions {
    // Workbooks: name of the first sheet; further sheets (more rows than one
    // sheet holds) get " (2)", " (3)", ... appended.
    QString sheetName = QStringLiteral("Sheet1");
    // Workbooks: rows per sheet, title row included; at most 65536 (the
    // format's limit). Smaller values exist for tests.
    int maxRowsPerSheet = 65536;
    // HTML: the document's <title>.
    QString documentTitle;
};

// The save dialog's filter index (1..5) as a format; nothing for any other index.
std::optional<ExportFormat> exportFormatForFilterIndex(int filterIndex);
// "txt", "csv", "htm", "rtf", "xls".
QString exportExtension(ExportFormat format);
// The extension rule: when the last three characters of fileName, compared
// without regard to case, are not the format's extension, "." + extension is
// appended ("report" -> "report.csv", "report.CSV" stays, "page.html" ->
// "page.html.htm").
QString exportFileName(const QString& fileName, ExportFormat format);

// A title as one line of text: the parts of a two-level title ("Money|Dollar")
// joined by a blank ("Money Dollar"); empty parts are dropped.
QString exportTitleText(const QString& title);

// Writes the table to path in the format (path is used as given; apply
// exportFileName first). The file is replaced only when writing succeeded.
// A table without rows or columns (nothing selected) gives an empty file.
// Throws ExportError.
void exportTable(const TableSource& table, const QString& path, ExportFormat format,
                 const ExportOptions& options = {});
// The same onto an open device (no empty-table rule).
void exportTable(const TableSource& table, QIODevice& out, ExportFormat format,
                 const ExportOptions& options = {});

} // namespace kit
