/*
 * Maps a format choice to a writer and wraps that writer in safe file handling. The path overload
 * of exportTable opens a QSaveFile, hands it as a plain device to the other overload, whose switch
 * calls one writer, and commits at the end. The remaining functions are stateless helpers for the
 * format number, the file name and one-line titles, and the writers use the last of these too.
 */
#include "ExportTable.h"

#include "ExportCsv.h"
#include "ExportHtml.h"
#include "ExportRtf.h"
#include "ExportText.h"
#include "ExportXls.h"
#include "TableSource.h"

#include <QSaveFile>

namespace kit {

std::optional<ExportFormat> exportFormatForFilterIndex(int filterIndex)
{
    // Filter indexes equal the enum's values, so a plain cast is enough once the range is checked.
    if (filterIndex < 1 || filterIndex > 5)
        return std::nullopt;
    return ExportFormat(filterIndex);
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("htm");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Xls:
        return QStringLiteral("xls");
    }
    return {};
}

QString exportFileName(const QString& fileName, ExportFormat format)
{
    const QString ext = exportExtension(format);
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + ext;
}

QString exportTitleText(const QString& title)
{
    if (!title.contains(u'|'))
        return title;
    QStringList parts = title.split(u'|');
    // Without this, "|Dollar" would start with a blank.
    parts.removeAll(QString());
    return parts.join(u' ');
}

void exportTable(const TableSource& table, QIODevice& out, ExportFormat format, const ExportOptions& options)
{
    switch (format) {
    case ExportFormat::Text:
        writeTextTable(table, out);
        break;
    case ExportFormat::Csv:
        writeCsvTable(table, out);
        break;
    case ExportFormat::Html:
        writeHtmlTable(table, out, options.documentTitle);
        break;
    case ExportFormat::Rtf:
        writeRtfTable(table, out);
        break;
    case ExportFormat::Xls:
        writeXlsWorkbook(table, out, options);
        break;
    }
}

void exportTable(const TableSource& table, const QString& path, ExportFormat format,
                 const ExportOptions& options)
{
    // Written beside the target and renamed at the end, so a failure never
    // leaves half a file or destroys the one that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(file.errorString());
    // An empty table skips the writer but still commits, so an existing file at path is replaced
    // by an empty one.
    if (table.rowCount() > 0 && table.columnCount() > 0)
        exportTable(table, file, format, options);
    if (!file.commit())
        throw ExportError(file.errorString());
}

} // namespace kit
