#pragma once
#include "GridColumn.h"
#include "StoredColumns.h"

#include <kit/data/DataSet.h>

#include <QHash>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class DataGridModel;
class DataSource;
class FilterRow;
class GridFooter;
class GridIndicator;
class TableSource;

// A grid over a data set: rows are painted on demand from the data set, the
// data set's cursor is the grid's current row (both ways), with columns,
// two-level titles, sort markers, a filter row under the titles, a footer
// row, an indicator column, multi-selection and in-place editing.
class DataGrid : public QTableView, public StoredColumns {
    Q_OBJECT
public:
    enum class SelectionKind { None, Rows, Rectangle, Columns, All };

    // What the draw-cell callback is told about the cell being painted.
    struct CellInfo {
        DataGrid* grid = nullptr;
        int row = -1; // 0-based row of the data set's visible rows
        GridColumn* column = nullptr;
        Field* field = nullptr;
        bool currentRow = false;  // the data set's current row
        bool focusedCell = false; // the current cell of a focused grid
        bool selected = false;
    };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // --- data ----------------------------------------------------------------
    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    DataSet* dataSet() const;

    // --- columns ---------------------------------------------------------------
    // Defined columns; while none is defined the grid makes one per visible
    // field each time the data set opens.
    GridColumn* addColumn(const QString& fieldName, const QString& title = QString(), int width = -1);
    // Columns added (or removed) while one lives reach the header and the
    // filter row together when the last one goes; each alone would reset
    // them all, so a grid of many columns took time growing with their square.
    class ColumnBatch {
    public:
        explicit ColumnBatch(DataGrid* grid);
        ~ColumnBatch();
        ColumnBatch(const ColumnBatch&) = delete;
        ColumnBatch& operator=(const ColumnBatch&) = delete;

    private:
        QPointer<DataGrid> m_grid;
    };
    void removeColumn(GridColumn* column);
    void clearColumns();
    bool hasDefinedColumns() const { return !m_autoColumns && !m_columns.empty(); }
    int columnCount() const { return int(m_columns.size()); }
    GridColumn* column(int index) const;
    GridColumn* columnByField(const QString& fieldName) const;
    QList<GridColumn*> columns() const;
    QList<GridColumn*> columnsInPosition() const; // screen order, hidden ones included
    int columnPosition(GridColumn* column) const;
    void moveColumn(GridColumn* column, int position);
    GridColumn* currentColumn() const;
    int currentColumnIndex() const;
    void setCurrentColumn(GridColumn* column);
    // Widths that fit the titles and the texts of the rows on screen.
    void optimizeColumnWidths();
    void optimizeColumnWidth(GridColumn* column);

    // --- options ---------------------------------------------------------------
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool indicatorVisible() const;
    void setIndicatorVisible(bool visible);
    // Several rows (ctrl/shift); rowSelect=false selects rectangles of cells.
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool on);
    bool filterRowVisible() const;
    void setFilterRowVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    void setFooterVisible(bool visible);
    // A title click cycles the marker itself (and sorts with applyKitSort).
    bool autoSortMarking() const { return m_autoSortMarking; }
    void setAutoSortMarking(bool on) { m_autoSortMarking = on; }
    // Several columns may carry markers at once; otherwise marking one clears the others.
    bool multiSortMarking() const { return m_multiSortMarking; }
    void setMultiSortMarking(bool on) { m_multiSortMarking = on; }
    // The order a title click steps through; default none -> down -> up -> none.
    QList<SortMarker> sortMarkerCycle() const { return m_markerCycle; }
    void setSortMarkerCycle(const QList<SortMarker>& cycle);
    // applyKitSort sorts on the client (true) or through the SQL (false).
    bool localSort() const { return m_localSort; }
    void setLocalSort(bool on) { m_localSort = on; }
    // The grid rewrites its data set's SQL itself when the filter changes
    // (default); switched off, it only emits filterChanged.
    bool sqlFilter() const { return m_sqlFilter; }
    void setSqlFilter(bool on) { m_sqlFilter = on; }

    // --- sorting -----------------------------------------------------------------
    // Marked columns in marking order (sort index 1, 2, ...).
    QList<GridColumn*> sortMarkedColumns() const { return m_sortOrder; }
    // sortIndex > 0 puts the column at that place of the order (the table
    // properties dialog); otherwise a newly marked column goes last.
    // Emits sortMarkingChanged when something changed.
    void setSortMarker(GridColumn* column, SortMarker marker, int sortIndex = 0);
    void clearSortMarkers();
    // The next marker of sortMarkerCycle; emits sortMarkingChanged.
    void cycleSortMarker(GridColumn* column);
    // "A DESC , B": the marked columns in marking order, " DESC" after the
    // up marker, as the client sort takes it.
    QString sortOrderText() const;
    // The kit's own sort: the client sort with localSort, else the ORDER BY
    // line of the data set's SQL (then reopened).
    void applyKitSort();
    // Sorts the rows as the markers now say, the way this grid's title click
    // sorts them (the kit's sort unless a descendant sorts otherwise).
    virtual void applySortMarkers();

    // --- filter row ----------------------------------------------------------------
    QString filterText(int column) const;
    // Sets a cell's expression (the custom date filter); apply=true applies at once.
    void setFilterText(int column, const QString& text, bool apply = false);
    void clearFilter(bool apply = true);
    void setFilterValueList(int column, const QStringList& values);
    QStringList filterValueList(int column) const;
    // Reads every cell; a cell that cannot be read is marked and nothing is
    // applied (false). When the combined condition really changed it is
    // emitted (and, with sqlFilter, written into the SQL).
    bool applyFilter();
    // The condition last applied: the cells' conditions joined by " AND ".
    QString filterCondition() const { return m_appliedCondition; }
    bool filterCellValid(int column) const;
    QString filterCellError(int column) const;
    FilterRow* filterRow() const { return m_filterRow; }
    // Writes condition into the data set's "1=1" line and reopens it; false
    // when its SQL has no such line.
    bool applyFilterToDataSet(const QString& condition);

    // --- selection ---------------------------------------------------------------
    SelectionKind selectionKind() const;
    QList<Bookmark> selectedBookmarks() const;
    QList<int> selectedRowNumbers() const; // 0-based, ascending
    void selectAll() override;
    void selectRow(int row, bool add = true);
    void selectGridColumn(GridColumn* column, bool add = true);
    void clearGridSelection();
    // The current selection (kind None) or the given part as a table for
    // exporters and printing.
    std::unique_ptr<TableSource> toTableSource(SelectionKind kind = SelectionKind::None) const;

    // --- footer -------------------------------------------------------------------
    GridFooter* footer() const { return m_footer; }
    // Sum of a column over all rows of the data set, in cents (exact).
    qint64 footerSumCents(GridColumn* column) const;
    // The footer's text as exporters and printing take it: sums in the
    // program's number format.
    QString footerValue(GridColumn* column) const;
    // The sums on screen in a locale's format (digit groups, its decimal
    // sign), and empty over a column without any amount, so that "nothing"
    // and "adds up to zero" read differently. Without it the screen shows
    // footerValue.
    void setFooterLocale(const QLocale& locale);
    // The footer's text as the footer row shows it.
    QString footerDisplayText(GridColumn* column) const;

    // --- editing ------------------------------------------------------------------
    // Puts text into a cell's field through the data set (edit, setAsString).
    // Bad input: a message through the dialog service, the record stays in edit.
    bool setCellText(int row, GridColumn* column, const QString& text);
    // Moves the data set to the row and puts it into edit state, as the cell
    // editor does before it opens; false (the data set's own check has spoken)
    // when the data set refuses.
    bool beginCellEdit(int row);

    // --- context menu ------------------------------------------------------------------
    // Asks the nearest GridMenuHost among the parents to show the menu at
    // globalPos; false when there is none.
    bool requestContextMenu(const QPoint& globalPos);
    // Where the keys open the menu: under the current cell (the top left of
    // the rows when no cell is current or it is scrolled away), global.
    QPoint currentCellMenuPos() const;

    // --- callbacks ------------------------------------------------------------------
    // May change the option (font, palette, background) of each cell drawn.
    std::function<void(const CellInfo&, QStyleOptionViewItem&)> onDrawColumnCell;
    // The hint of a row (what its colour means, say); empty for none.
    std::function<QString(int row)> onRowHint;
    // Return true to swallow the key.
    std::function<bool(QKeyEvent*)> onKeyDown;

    // --- StoredColumns ----------------------------------------------------------------
    int storedColumnCount() const override { return columnCount(); }
    QString storedColumnKey(int column) const override;
    QVariant storedColumnProperty(int column, const QString& property) const override;
    bool setStoredColumnProperty(int column, const QString& property, const QVariant& value) override;

    // Used by the grid's parts.
    int columnWidthOf(GridColumn* column) const;
    void applyColumnWidth(GridColumn* column);
    void applyColumnVisible(GridColumn* column);
    void columnChanged(GridColumn* column);
    DataGridModel* gridModel() const { return m_model; }
    void paintCellOption(const QModelIndex& index, QStyleOptionViewItem& option) const;

Q_SIGNALS:
    void titleClicked(int column);
    void sortMarkingChanged();
    void columnEntered(int column);
    void columnExited(int column);
    void dblClicked();
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);
    void filterChanged(const QString& condition);
    // A cell's drop-down is about to show: fill it with setFilterValueList.
    void filterValueListRequested(int column);

protected:
    // The operations a descendant extends; each emits the matching signal.
    virtual void colEnter();
    virtual void colExit();
    virtual void titleClick(GridColumn* column);
    // Last touch of the filtered SQL before the data set reopens.
    virtual QStringList adjustFilteredSql(const QStringList& lines);

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The data set is asked before the cell editor opens, so a refused edit
    // never shows an editor.
    using QTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void updateGeometries() override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class FilterRow;
    void bindSource();
    void onReset();
    // Rows of a read going on came in, or the read ended.
    void onRowsAppended();
    // The busy mark over the rows while the rest of them come in.
    void updateReadingMark();
    // rowsOnly: the rows were read again; columns that show the same fields
    // keep their layout (a width the user dragged stays).
    void resetView(bool rowsOnly);
    void onActiveChanged();
    void onRowChanged(int row);
    void onScrolled();
    void onStateChanged();
    void rebuildAutoColumns();
    // grew: columns were only appended since the model's last reset.
    void modelColumnsChanged(bool grew = false);
    void syncCurrentFromDataSet();
    void applyAllColumnGeometry();
    // Hidden with its page after being shown: the grid follows its rows but
    // lays its columns out and scrolls when shown again.
    bool layoutDeferred() const { return !isVisible() && !isHidden(); }
    void renumberSort();
    // The marked columns as the ORDER BY list of the SQL sort.
    QString sqlOrderBy() const;
    void invalidateFooter();
    void titleSectionPressed(int logical);
    void titleSectionClicked(int logical);
    void filterCellCommitted(int column);
    void connectContextMenu();
    // The Menu key or Shift+F10.
    bool contextMenuKey(const QKeyEvent* e) const;
    // Down on the last row of an editable grid appends a row.
    bool appendAtEnd(QKeyEvent* e);

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_sourceConns;
    DataGridModel* m_model = nullptr;
    FilterRow* m_filterRow = nullptr;
    GridIndicator* m_indicator = nullptr;
    GridFooter* m_footer = nullptr;
    QWidget* m_readingMark = nullptr;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    bool m_autoColumns = true;
    QList<GridColumn*> m_sortOrder;
    QList<SortMarker> m_markerCycle {SortMarker::None, SortMarker::Down, SortMarker::Up};

    bool m_readOnly = true;
    bool m_multiSelect = false;
    bool m_rowSelect = true;
    bool m_footerVisible = false;
    bool m_autoSortMarking = false;
    bool m_multiSortMarking = false;
    bool m_localSort = true;
    bool m_sqlFilter = true;
    bool m_allSelected = false;
    bool m_selectingAll = false;

    QString m_appliedCondition;
    QHash<int, QString> m_cellErrors; // column -> why its text cannot be read

    int m_syncing = 0;
    int m_columnBatch = 0;
    bool m_columnsPending = false;
    bool m_geometryBusy = false;
    bool m_layoutPending = false;
    int m_lastColumn = -1;
    struct FooterSum {
        qint64 cents = 0;
        bool anyValue = false; // a row with a value, not null
    };
    FooterSum footerSum(GridColumn* column) const;
    mutable QHash<GridColumn*, FooterSum> m_sumCache;
    std::optional<QLocale> m_footerLocale;
};

} // namespace kit
