// The five one-column catalogues, edited right in their grids.

#include "reference/MaterialFrm.h"

#include "access/ZundADOQuery.h"
#include "framework/ZundDBGrid.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QKeyEvent>
#include <QVBoxLayout>

// Builds the grid for one catalogue tab around a single column, so one field name decides what is
// shown, sorted and filtered. The sheet owns the layout and the grid. Appending to
// m_catalogueGrids is what lets CatalogueGridOf and FitCatalogueColumns reach the grid later.
TZundDBGrid* TMaterialForm::NewCatalogueGrid(kit::TabSheet* sheet, const QString& name, kit::DataSource* src,
                                             const QString& field)
{
    auto* lay = new QVBoxLayout(sheet);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TZundDBGrid(sheet);
    grid->setObjectName(name);
    grid->setDataSource(src);
    grid->setReadOnly(false);
    grid->setIndicatorVisible(true);
    grid->setTabKeyNavigation(true);
    grid->setShowGrid(true);
    grid->setFilterRowVisible(true);
    // The catalogue comes sorted by its name; the marker says so, and keeps
    // the order when a filter rewrites the statement.
    grid->setSortMarker(grid->addColumn(field), kit::SortMarker::Down);
    grid->viewport()->installEventFilter(this);
    grid->onKeyDown = [this, grid](QKeyEvent* e) { return CatalogueGridKeyDown(grid, e); };
    // The filter reopens the rows: what was typed into one is saved first,
    // an untouched new row dropped.
    connect(grid, &kit::DataGrid::filterChanged, this, [this, grid] {
        // The order matters: CatalogueGridExit cancels an untouched new row first, so PostPending
        // has no empty row left to save.
        CatalogueGridExit(grid);
        PostPending(grid->dataSet());
    });
    lay->addWidget(grid);
    m_catalogueGrids << grid;
    return grid;
}

// The sheets and data sources must exist before this runs, because each call hands them straight
// to the new grid.
void TMaterialForm::CreateCatalogueTabs()
{
    ZundDBGrid1 = NewCatalogueGrid(TabSheetConstruct, QStringLiteral("ZundDBGrid1"), srcConstruct,
                                   QStringLiteral("Name_Construct"));
    ZundDBGrid3 = NewCatalogueGrid(TabSheetMaker, QStringLiteral("ZundDBGrid3"), srcMaker,
                                   QStringLiteral("Name_Maker"));
    ZundDBGrid4 = NewCatalogueGrid(TabSheetMatName, QStringLiteral("ZundDBGrid4"), srcMatName,
                                   QStringLiteral("Name_MatName"));
    ZundDBGrid5 = NewCatalogueGrid(TabSheetSupplyState, QStringLiteral("ZundDBGrid5"), srcSupplyState,
                                   QStringLiteral("Name_State"));
    ZundDBGrid6 = NewCatalogueGrid(TabSheetPersonStatus, QStringLiteral("ZundDBGrid6"), srcPersonStatus,
                                   QStringLiteral("Name_PersonStatus"));
}

// Matches by dataset pointer, so a dataset that no catalogue grid shows, such as dsMaterials,
// gives nullptr.
TZundDBGrid* TMaterialForm::CatalogueGridOf(const kit::DataSet* ds) const
{
    for (TZundDBGrid* g : m_catalogueGrids)
        if (g->dataSet() == ds)
            return g;
    return nullptr;
}

// Off its tab a catalogue is reopened unfiltered, since srcConstruct and srcMaker also fill the
// drop-downs of the materials panel, which need every row. The grid keeps its condition meanwhile,
// so calling this with onItsTab true applies it again.
void TMaterialForm::ScopeCatalogueFilter(TZundDBGrid* grid, bool onItsTab)
{
    if (!grid || grid->filterCondition().isEmpty())
        return;
    try {
        grid->applyFilterToDataSet(onItsTab ? grid->filterCondition() : QString());
    } catch (...) {
        // As with opening: a refusal or an error leaves the tab empty.
        kit::logException(QStringLiteral("filter of %1").arg(grid->objectName()));
    }
}

// The only column takes the whole viewport but never less than 40 pixels: a viewport of 600 gives
// 600, one of 25 gives 40.
void TMaterialForm::FitCatalogueColumns()
{
    for (TZundDBGrid* g : m_catalogueGrids)
        if (kit::GridColumn* c = g->column(0))
            c->setWidth(qMax(40, g->viewport()->width()));
}

// Returns true when the key is used up here and false to leave it to the grid's own handling. A
// closed or absent dataset takes no keys.
bool TMaterialForm::CatalogueGridKeyDown(TZundDBGrid* grid, QKeyEvent* e)
{
    kit::DataSet* ds = grid->dataSet();
    if (!ds || !ds->isActive())
        return false;
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        kit::runGuarded([ds] { ds->insert(); });
        return true;
    }
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        // With no row to delete the key is still used up, and no question appears.
        if (ds->isEmpty())
            return true;
        // A delete typed in the grid is confirmed first.
        const int answer =
            AppMessageBox(TranslateKey(QStringLiteral("TNS_DELETE_RECORD")),
                          TranslateKey(QStringLiteral("TNS_WARNING")), kit::MB_YESNO | kit::MB_ICONQUESTION);
        if (answer == kit::IDYES)
            kit::runGuarded([ds] { ds->deleteRecord(); });
        return true;
    }
    return false;
}

// Cancels only an unmodified insert. A new row with typed text, or an edited one, stays pending
// for the caller to post.
void TMaterialForm::CatalogueGridExit(TZundDBGrid* grid)
{
    // A new row left untouched goes away with the focus.
    kit::DataSet* ds = grid->dataSet();
    if (ds && ds->state() == kit::DataSetState::Insert && !ds->isModified())
        ds->cancel();
}
