#include "framework/GridExport.h"

#include "kit/grid/DataGrid.h"
#include "kit/grid/ExportTable.h"
#include "kit/grid/TableSource.h"
#include "kit/ui/DialogService.h"
#include "kit/ui/WaitCursor.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

QStringList ExportFilters()
{
    return {TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_TXT")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_CSV")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_HTM")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_RTF")),
            TranslateKey(QStringLiteral("TNS_EXPORT_FILTER_XLS"))};
}

void ExportGridSelection(kit::DataGrid* grid, const QString& documentTitle)
{
    if (!grid)
        return;
    int filterIndex = 1;
    const QString chosen = kit::DialogService::instance()->getSaveFileName(
        TranslateKey(QStringLiteral("TNS_SAVEAS")), QStringLiteral("file1"), ExportFilters(), &filterIndex);
    if (chosen.isEmpty())
        return;
    const std::optional<kit::ExportFormat> format = kit::exportFormatForFilterIndex(filterIndex);
    if (!format)
        return;
    const QString path = kit::exportFileName(chosen, *format);
    // What is selected, not the whole data set.
    const std::unique_ptr<kit::TableSource> table = grid->toTableSource();
    kit::ExportOptions options;
    options.documentTitle = documentTitle;
    try {
        kit::WaitCursor wait;
        kit::exportTable(*table, path, *format, options);
    } catch (const kit::ExportError& e) {
        ShowError(TranslateFormat(QStringLiteral("TNS_EXPORT_FAILED"), {path}) + QLatin1Char('\r') + e.message());
    }
}
