/*
 * Writes a grid's selection to a file the user chooses. ExportGridSelection asks for the name and
 * filter, completes the name and passes the table to ExportTableToFile, which picks the exporter
 * by filter index. The exporter reads through ProgressTable, so each new row moves the progress
 * bar and gives Cancel a chance. A cancel ends as a quiet false, while an export error travels up
 * to ExportGridSelection and is shown there.
 */
#include "framework/GridExport.h"

#include "kit/grid/DataGrid.h"
#include "kit/grid/ExportTable.h"
#include "kit/grid/ExportXlsx.h"
#include "kit/grid/TableSource.h"
#include "kit/ui/Abort.h"
#include "kit/ui/DialogService.h"
#include "kit/ui/Progress.h"
#include "kit/ui/WaitCursor.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

namespace {

// The table as the exporters read it, telling the progress bar which row
// they reached; Cancel ends the export with the silent abort.
class ProgressTable : public kit::TableSource {
public:
    // Keeps references only, so the table and the progress must outlive this object.
    ProgressTable(const kit::TableSource& table, kit::Progress& progress)
        : m_table(table)
        , m_progress(progress)
    { }
    int columnCount() const override { return m_table.columnCount(); }
    QString title(int c) const override { return m_table.title(c); }
    kit::FieldType type(int c) const override { return m_table.type(c); }
    Qt::Alignment alignment(int c) const override { return m_table.alignment(c); }
    int width(int c) const override { return m_table.width(c); }
    int rowCount() const override { return m_table.rowCount(); }
    QVariant value(int r, int c) const override
    {
        reached(r);
        return m_table.value(r, c);
    }
    QString text(int r, int c) const override
    {
        reached(r);
        return m_table.text(r, c);
    }
    bool hasFooter() const override { return m_table.hasFooter(); }
    QString footerText(int c) const override { return m_table.footerText(c); }

private:
    // Reports a row only when it lies beyond the furthest one so far: ten cells of row 0 make one
    // step, and a second pass over the rows makes none. Without this the bar would step for each
    // cell and could run backwards.
    void reached(int r) const
    {
        if (r > m_row) {
            m_row = r;
            if (!m_progress.step(r))
                throw kit::Abort();
        }
    }
    const kit::TableSource& m_table;
    kit::Progress& m_progress;
    // Mutable because the reading methods are const. It starts at -1 so that row 0 is reported
    // too.
    mutable int m_row = -1;
};

} // namespace

// The order must agree with exportFormatForFilterIndex and XlsxFilterIndex, since the choice comes
// back from the dialog as a number only.
QStringList ExportFilters()
{
    return {TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_TXT")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_CSV")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_HTM")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_RTF")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_XLS")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_XLSX"))};
}

// Xlsx is tested first because it has its own naming function outside kit::ExportFormat. An index
// that matches no format leaves the name as chosen.
QString ExportFileNameFor(const QString& chosen, int filterIndex)
{
    if (filterIndex == XlsxFilterIndex)
        return kit::xlsxFileName(chosen);
    const std::optional<kit::ExportFormat> format = kit::exportFormatForFilterIndex(filterIndex);
    return format ? kit::exportFileName(chosen, *format) : chosen;
}

bool ExportTableToFile(const kit::TableSource& table, const QString& path, int filterIndex,
                       const QString& documentTitle)
{
    // Empty for xlsx as well as for an unknown index, so the next test tells the two apart before
    // any progress is shown.
    const std::optional<kit::ExportFormat> format = kit::exportFormatForFilterIndex(filterIndex);
    if (!format && filterIndex != XlsxFilterIndex)
        return false;
    kit::ExportOptions options;
    options.documentTitle = documentTitle;
    kit::Progress progress(TranslateKey(QStringLiteral("TNS_PROGRESS_EXPORT")),
                           TranslateKey(QStringLiteral("TNS_BUTTON_CANCEL")), table.rowCount());
    // The exporters get this wrapper and not the table itself; otherwise the bar would stand still
    // and Cancel would do nothing.
    const ProgressTable watched(table, progress);
    try {
        // Lives inside the try block, so the cursor object is gone before the handler returns,
        // whichever way the export ends.
        kit::WaitCursor wait;
        if (format)
            kit::exportTable(watched, path, *format, options);
        else
            kit::exportXlsxFile(watched, path, options);
    } catch (const kit::Abort&) {
        return false; // cancelled: the file was never replaced
    }
    return true;
}

void ExportGridSelection(kit::DataGrid* grid, const QString& documentTitle)
{
    if (!grid)
        return;
    int filterIndex = 1;
    const QString chosen = kit::DialogService::instance()->getSaveFileName(
        TranslateKey(QStringLiteral("TNS_SAVEAS")), QStringLiteral("file1"), ExportFilters(), &filterIndex);
    // An empty name means no file was chosen, and nothing is said about it.
    if (chosen.isEmpty())
        return;
    if (!kit::exportFormatForFilterIndex(filterIndex) && filterIndex != XlsxFilterIndex)
        return;
    const QString path = ExportFileNameFor(chosen, filterIndex);
    // What is selected, not the whole data set.
    const std::unique_ptr<kit::TableSource> table = grid->toTableSource();
    // The false of a cancelled export is ignored, as the user knows of it. Exceptions other than
    // ExportError go on to the caller.
    try {
        ExportTableToFile(*table, path, filterIndex, documentTitle);
    } catch (const kit::ExportError& e) {
        ShowError(TranslateFormat(QStringLiteral("TNS_EXPORT_FAILED"), {path}) + QLatin1Char('\r') +
                  e.message());
    }
}
