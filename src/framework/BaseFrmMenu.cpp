// The context menu of a table window's grids: one menu of the window's own
// list commands, opened on whichever grid asked, the commands then working on
// that grid.
#include "framework/BaseFrm.h"

#include "framework/BaseGrid.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/Field.h>
#include <kit/grid/ExportTable.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/grid/TableSource.h>
#include <kit/ui/Application.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace {

// Columns with no field behind them are passed over, so a grid whose columns are all unbound has
// no date column.
bool hasDateColumn(const kit::DataGrid* grid)
{
    for (kit::GridColumn* c : grid->columns())
        if (kit::Field* f = c->field(); f && f->dataType() == kit::FieldType::DateTime)
            return true;
    return false;
}

// A filter text of spaces alone counts as none, so it does not enable the clear command.
bool filterSet(const kit::DataGrid* grid)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->filterText(c).trimmed().isEmpty())
            return true;
    return false;
}

// The hide command and the columns submenu both use this count to keep at least one column on
// screen.
int visibleColumns(const kit::DataGrid* grid)
{
    int n = 0;
    for (kit::GridColumn* c : grid->columns())
        n += c->isVisible() ? 1 : 0;
    return n;
}

} // namespace

// The sort, group, find, save, print and property actions must exist before this runs: the menu
// borrows them and sets a property on each. Only the entries made through own or by addAction with
// a caption belong to the menu.
void TBaseForm::CreatePopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](QAction* a, const char* name) {
        // The menu items carry the actions themselves; the item names are
        // kept on the actions' menu entries for tests and the main window.
        PopupMenu1->addAction(a);
        a->setProperty("menuItemName", QString::fromLatin1(name));
    };
    // Makes an entry that exists only in this menu. Its handler goes through kit::runGuarded
    // rather than being run directly from the signal.
    auto own = [this](const char* name, const char* caption, std::function<void()> run) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run] { kit::runGuarded(run); });
        return a;
    };
    item(SortAsc, "SortAscending1");
    item(SortDesc, "SortDescending1");
    item(SortNone, "NoneSort1");
    PopupMenu1->addSeparator();
    item(GroupCol, "GroupByThisColumn1");
    item(UngroupCol, "UngroupByThisColumn1");
    PopupMenu1->addSeparator();
    HideColumn1 = own("HideColumn1", "Hide This Column", [this] { HideColumn1Click(); });
    ColumnsMenu = new QMenu(PopupMenu1);
    ColumnsMenu->setObjectName(QStringLiteral("ColumnsMenu"));
    ColumnsMenu->menuAction()->setObjectName(QStringLiteral("Columns1"));
    PopupMenu1->addMenu(ColumnsMenu);
    // The submenu is filled at each opening, because the grid it describes and that grid's columns
    // can differ from one opening to the next.
    connect(ColumnsMenu, &QMenu::aboutToShow, this, [this] { FillColumnsMenu(); });
    item(Find, "Find1");
    ShowFilterRow = own("ShowFilterRow", "Filter row", [this] { ShowFilterRowExecute(); });
    ShowFilterRow->setCheckable(true);
    item(CustFilter, "Customfilter1");
    ClearFilter = own("ClearFilter", "Clear the filter", [this] { ClearFilterExecute(); });
    PopupMenu1->addSeparator();
    // Clipboard work on the grid is the grid's own.
    Cut1 = PopupMenu1->addAction(QStringLiteral("Cu&t"));
    Cut1->setObjectName(QStringLiteral("Cut1"));
    Cut1->setEnabled(false);
    Copy1 = PopupMenu1->addAction(QStringLiteral("&Copy"));
    Copy1->setObjectName(QStringLiteral("Copy1"));
    // Builds tab-separated text from the rows of toTableSource, without column titles and without
    // a final line break. Two rows of two cells give "a, tab, b, newline, c, tab, d". With no
    // table to read, the clipboard keeps what it had.
    connect(Copy1, &QAction::triggered, this, [this] {
        auto t = CommandGrid()->toTableSource();
        if (!t)
            return;
        QStringList lines;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c)
                cells << t->text(r, c);
            lines << cells.join(QLatin1Char('\t'));
        }
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    Paste1 = PopupMenu1->addAction(QStringLiteral("&Paste"));
    Paste1->setObjectName(QStringLiteral("Paste1"));
    Paste1->setEnabled(false);
    item(SelectAll, "SelectAll1");
    PopupMenu1->addSeparator();
    item(Save, "SaveAs1");
    // ImportRows is looked at when the entry is chosen, not when the menu is built, so it may be
    // set at any time before that.
    Import1 = own("Import1", "Import", [this] {
        if (ImportRows)
            ImportRows(this);
    });
    Import1->setText(TranslateKey(QStringLiteral("TNS_IMPORT")));
    PopupMenu1->addSeparator();
    item(Print, "Preview1");
    PopupMenu1->addSeparator();
    item(OpenPropForm, "ablePropertyForm1");

    // The commands go back to gridPasport once the chosen one has run (it
    // runs right after the menu closes).
    connect(PopupMenu1, &QMenu::aboutToHide, this, [this] {
        // Clearing m_menuGrid straight away would send the chosen command to gridPasport, since
        // aboutToHide comes before the action's triggered signal. The queued call runs after both.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // If the menu was opened again before this queued call ran, m_menuGrid already
                // names the new grid and must stay.
                if (!PopupMenu1->isVisible())
                    m_menuGrid = nullptr;
            },
            Qt::QueuedConnection);
    });
}

// Opens the menu at globalPos for grid; without a grid, or without the "R" right, nothing happens.
void TBaseForm::showGridMenu(kit::DataGrid* grid, const QPoint& globalPos)
{
    if (!grid || !HasRight(QStringLiteral("R")))
        return;
    // Select all and the table properties work on the focused grid.
    if (!grid->hasFocus())
        grid->setFocus(Qt::PopupFocusReason);
    // Must be set before PrepareGridMenu, whose enabled states are worked out through CommandGrid.
    // Set later, they would describe gridPasport instead.
    m_menuGrid = grid;
    PrepareGridMenu(grid);
    PopupMenu1->popup(globalPos);
}

// The grid that the menu's commands act on: the one the menu was opened for, or gridPasport when a
// command comes without the menu.
kit::DataGrid* TBaseForm::CommandGrid() const
{
    if (m_menuGrid)
        return m_menuGrid.data();
    return gridPasport;
}

kit::GridColumn* TBaseForm::CommandColumn() const
{
    return CommandGrid()->currentColumn();
}

std::function<bool(int target)> TBaseForm::ImportOffered;
std::function<void(TBaseForm* form)> TBaseForm::ImportRows;

// The tag of the tab sheet that directly holds Shirma, or -1 when there is no Shirma or its parent
// is not a tab sheet. ImportOffered has to cope with the -1.
int TBaseForm::ShownTarget() const
{
    auto* sheet = Shirma ? qobject_cast<kit::TabSheet*>(Shirma->parentWidget()) : nullptr;
    return sheet ? sheet->tag() : -1;
}

bool TBaseForm::OffersTableProperties(const kit::DataGrid* grid)
{
    return grid && grid->objectName() != QLatin1String("gridTabel");
}

// A grid that does not filter through SQL needs only a data set. For one that does, the answer
// depends on its statement.
bool TBaseForm::CanFilter(const kit::DataGrid* grid)
{
    kit::DataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds)
        return false;
    if (!grid->sqlFilter())
        return true;
    bool found = false;
    // A trial run with an empty filter: the rewritten statement is dropped, and only whether a
    // place for the filter was found is kept.
    kit::sql::applyFilter(kit::sql::linesOf(*ds), QString(), &found);
    return found;
}

// What the grid has decides which commands are there at all; their enabled
// states follow the current column.
void TBaseForm::PrepareGridMenu(kit::DataGrid* grid)
{
    // Grouping and import are offered on the main grid alone; grouping also needs dsMain.
    const bool main = grid == static_cast<kit::DataGrid*>(gridPasport);
    GroupCol->setVisible(main && dsMain);
    UngroupCol->setVisible(main && dsMain);
    const bool filter = CanFilter(grid);
    ShowFilterRow->setVisible(filter);
    ClearFilter->setVisible(filter);
    CustFilter->setVisible(filter && hasDateColumn(grid));
    // ImportOffered is tested before it is called because calling an empty std::function throws.
    Import1->setVisible(main && ImportOffered && ImportOffered(ShownTarget()));
    UpdateListCommands();
}

// Sets the states for the grid CommandGrid names now, so it suits both an opening menu and a later
// change of column.
void TBaseForm::UpdateListCommands()
{
    SortAscUpdate();
    SortDescUpdate();
    SortNoneUpdate();
    GroupColUpdate();
    UngroupColUpdate();
    CustFilterUpdate();
    kit::DataGrid* grid = CommandGrid();
    kit::GridColumn* c = CommandColumn();
    // With two columns visible one may be hidden; with one left the command is disabled. There may
    // also be no current column at all.
    HideColumn1->setEnabled(c && c->isVisible() && visibleColumns(grid) > 1);
    ShowFilterRow->setChecked(grid->filterRowVisible());
    ClearFilter->setEnabled(filterSet(grid));
    kit::DataSet* ds = grid->dataSet();
    Find->setEnabled(ds && ds->isActive());
    OpenPropForm->setEnabled(OffersTableProperties(grid));
}

// Rebuilds the submenu with one checkable entry for each column, in the order the grid shows them.
void TBaseForm::FillColumnsMenu()
{
    ColumnsMenu->clear();
    QPointer<kit::DataGrid> grid(CommandGrid());
    // Worked out once per filling: with a single visible column its own entry is disabled, while
    // hidden columns can still be switched on.
    const bool last = visibleColumns(grid) <= 1;
    for (kit::GridColumn* c : grid->columnsInPosition()) {
        QAction* a = ColumnsMenu->addAction(kit::exportTitleText(c->title()));
        a->setObjectName(QStringLiteral("Column_") + c->fieldName());
        a->setCheckable(true);
        // The check mark is set before toggled is connected, so filling the menu does not itself
        // show or hide columns.
        a->setChecked(c->isVisible());
        // The last column shown stays.
        a->setEnabled(!(last && c->isVisible()));
        // The handler keeps the column's index and a guarded grid pointer, not the column pointer,
        // and looks the column up again when toggled. The index is independent of the position the
        // loop goes by.
        const int index = c->index();
        connect(a, &QAction::toggled, this, [grid, index](bool on) {
            if (grid)
                if (kit::GridColumn* col = grid->column(index))
                    col->setVisible(on);
        });
    }
}

// Goes by the grid's own state and not by the check mark, which Qt has already flipped when the
// command runs.
void TBaseForm::ShowFilterRowExecute()
{
    kit::DataGrid* grid = CommandGrid();
    const bool show = !grid->filterRowVisible();
    // A hidden filter row filters nothing.
    if (!show && filterSet(grid))
        grid->clearFilter(true);
    grid->setFilterRowVisible(show);
}

void TBaseForm::ClearFilterExecute()
{
    CommandGrid()->clearFilter(true);
}
