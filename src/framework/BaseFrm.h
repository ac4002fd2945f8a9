#pragma once
// The base of every table window: a grid over a main data set with a record
// panel under it, a button column, an object-tree panel, grouping of the grid
// into a tree with counts, sorting by titles, the filter row with value
// lists, find, export, print preview, a status line, the rights cover and
// the layout stored in the program's ini file.
//
// A descendant (Q_OBJECT, with its own class name) builds its widgets in its
// constructor, then, in this order:
//   1. sets its caption, adds its stored properties (PropStorageEh1),
//      opens the master data sets the main one depends on, assigns dsMain
//      (or binds srcMain to a plain data set and leaves dsMain null);
//   2. calls FormCreate();
//   3. sets each tab sheet's tag to its rights target, calls
//      BindCheckAccess() (every TZundADODataSet / TZundADOQuery child gets
//      CheckAccess), translates its own texts;
//   4. gives each tab sheet an onShow that points srcMain at the tab's data
//      set, sets Rights = GetRights(tag), calls AttachShirma(sheet), sets the
//      visible buttons, InsertSource / DeleteSource, and clears
//      ButtonsArranged.
// It implements EditField and RefreshLookups.
//
// The window is an MDI child (TMainForm::AddChildWindow) or, without a main
// window (tests), a top-level widget; it deletes itself when closed.

#include "access/RightsHolder.h"
#include "access/ZundADODataSet.h"

#include <kit/grid/DataGrid.h>
#include <kit/grid/GridMenuHost.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QKeyEvent;
class QGroupBox;
class QMenu;
class QScrollArea;
class QSettings;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QStyleOptionViewItem;
class TBaseGrid;
class TmsDBTreeView;
class TTablePropForm;

namespace kit {
class Connection;
class DataGrid;
class DataSet;
class DataSource;
class GridColumn;
class GridPrinter;
class PageControl;
class PropStorage;
class Query;
class TabSheet;
} // namespace kit

class TBaseForm : public QWidget, public TRightsHolder, public kit::GridMenuHost {
    Q_OBJECT
    Q_PROPERTY(bool ComplectVisible READ ComplectVisible WRITE SetComplectVisible)
public:
    explicit TBaseForm(QWidget* parent = nullptr);
    ~TBaseForm() override;

    // --- what other windows and the tests read ------------------------------------
    // The main data set (null when the window binds srcMain to a plain one).
    kit::DataSet* MainDataSet() const { return dsMain; }
    // The main grid, on srcMain.
    TBaseGrid* MainGrid() const { return gridPasport; }
    // The table/record toggle is offered on the tab shown.
    bool CanSwap() const;
    // The button column is laid out anew on the next ArrangeButtons (after a
    // change of font or of the buttons shown); ButtonsLaidOut says it is not due.
    void RelayoutButtons() { ButtonsArranged = false; }
    bool ButtonsLaidOut() const { return ButtonsArranged; }
    // The grouping fields, outermost first; BuildGroupTree applies a change.
    QStringList GroupingFields() const { return GroupFields; }
    void SetGroupingFields(const QStringList& fields) { GroupFields = fields; }
    // Grouping queries are open (only while the tree is built).
    bool GroupQueriesOpen() const { return !GroupSources.isEmpty(); }
    // What the main SQL was parsed into at creation.
    QString MainTableName() const { return TableName; }
    QString MainWhereText() const { return WhereText; }
    // The data sources the Insert and Delete commands work on for the tab shown.
    kit::DataSource* InsertTarget() const;
    kit::DataSource* DeleteTarget() const;
    // The stored layout of the window.
    kit::PropStorage* LayoutStorage() const { return PropStorageEh1; }
    // The table properties dialog while it is open (made on first use).
    TTablePropForm* TablePropDialog() const;
    // The dialog tells its window it has closed.
    void TablePropDialogClosed(TTablePropForm* dialog);

    // The rights target of the tab shown (its tag), -1 when none is.
    int ShownTarget() const;
    // The import of rows into the list of the tab shown, which the program
    // sets up (the import lives above this layer): whether a target's list
    // takes rows, and the command itself. Unset: the grid menu offers none.
    static std::function<bool(int target)> ImportOffered;
    static std::function<void(TBaseForm* form)> ImportRows;

    // --- published property -------------------------------------------------------
    bool ComplectVisible() const { return FComplectVisible; }
    // Stores the value, and whether the tree panel shows when the window is
    // first shown; the tree panel follows on the next idle cycle.
    virtual void SetComplectVisible(bool Value);
    // Whether the tree panel shows now: a page that has no use for the tree
    // may set it aside without changing the user's choice.
    virtual bool TreeWanted() const { return ComplectVisible(); }

    // --- virtual operations ----------------------------------------------------------
    // Rebuilds the grouping tree and the grid titles. The form passes
    // GroupSources, GroupFields, GroupTree.
    virtual void BuildGroupTree(QList<kit::DataSource*>& Sources, QStringList& Fields, QTreeWidget*& Tree);
    void BuildGroupTree()
    {
        QTreeWidget* t = GroupTree;
        BuildGroupTree(GroupSources, GroupFields, t);
    }
    // Double click / Enter in gridPasport with the current column's field.
    virtual void EditField(const QString& FieldName) = 0;
    // Close and reopen the lookup data sets; once in FormCreate and at every activation.
    virtual void RefreshLookups() = 0;

    // --- operations ------------------------------------------------------------------
    bool HasRight(const QString& letter) const override;
    QString GetRightsString() const override { return Rights; }
    // The access-check handler of the rights-checking data sets.
    void CheckAccess(QObject* sender, const QString& letter, bool& allow);
    // CheckAccess as a TOnCheckAccess (for OnCheckAccess of a data set).
    TOnCheckAccess CheckAccessHandler();
    // Gives every TZundADODataSet and TZundADOQuery child of the form (exact
    // class) CheckAccess as its handler.
    void BindCheckAccess();
    // Puts Shirma on the sheet (covering it), hidden.
    void AttachShirma(QWidget* sheet);
    // What a tab's show handler does for the base form: the grid's source on
    // the tab's list, the tab's rights, the cover on the tab, exactly the
    // given ones of the standard buttons (First ... Print) shown, the sources
    // the insert and delete actions work on, the button column laid out anew.
    void ShowTab(kit::TabSheet* sheet, kit::DataSet* list, const QString& rights,
                 const QList<QToolButton*>& shownButtons, kit::DataSource* insertSource,
                 kit::DataSource* deleteSource);
    void HideButtonsButClose();
    void ArrangeButtons();
    void RequeryKeepPosition();
    void ClearGroupSources(QList<kit::DataSource*>& list);
    // The button column: the Tag of a control (0..20 take part in the
    // layout; -1 when it has none) and adding a button of a descendant.
    static int Tag(const QWidget* control);
    static void SetTag(QWidget* control, int tag);
    QToolButton* AddButton(const QString& name, int tag, QAction* action = nullptr);
    // The focused control of the form (null when the focus is elsewhere), and
    // that control when it is a grid of the grid kit.
    QWidget* ActiveControl() const;
    kit::DataGrid* ActiveGrid() const;
    // This window is the main window's active child (or, top-level, the
    // active window).
    bool IsActiveForm() const;
    // The column of gridPasport that holds the cell cursor (null when none).
    kit::GridColumn* CurrentColumn() const;

    // --- the grids' context menu (PopupMenu1) ---------------------------------------
    // Every grid of the window opens it (kit::GridMenuHost); on a tab without
    // rights it does not open, as the buttons there are hidden.
    void showGridMenu(kit::DataGrid* grid, const QPoint& globalPos) override;
    // The grid the list commands (sort, filter, find, hide column, export,
    // print) work on: the one whose menu is open or has just been used, else
    // gridPasport.
    kit::DataGrid* CommandGrid() const;
    // Its column that holds the cell cursor (null when none).
    kit::GridColumn* CommandColumn() const;
    // The table properties dialog is offered for the grid (not the timesheet's).
    static bool OffersTableProperties(const kit::DataGrid* grid);
    // The grid's rows can be filtered: its statement has the filter line, or
    // the window filters them itself.
    static bool CanFilter(const kit::DataGrid* grid);
    // Enables the list commands for CommandGrid (part of every idle update).
    void UpdateListCommands();

    // --- handlers ----------------------------------------------------------------------
    // The base creation code; the descendant calls it from its constructor
    // after assigning dsMain.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void FormDestroy();
    void FormPaint();
    void FormMouseDown();

    // Table/record toggle: shows either gridPasport's panel or the record
    // panel of the active tab.
    virtual void SwapExecute();
    void ScrollUpdate();
    void ActionStatusBarUpdate();
    void PrintExecute();
    void SaveExecute();
    void FindExecute();
    void SelectAllExecute();
    void OpenPropFormExecute();
    void CustFilterExecute();
    void CustFilterUpdate();
    void SortAscExecute();
    void SortAscUpdate();
    void SortDescExecute();
    void SortDescUpdate();
    void SortNoneExecute();
    void SortNoneUpdate();
    void GroupColExecute();
    void GroupColUpdate();
    void UngroupColExecute();
    void UngroupColUpdate();
    void HideColumn1Click();
    void ShowFilterRowExecute();
    void ClearFilterExecute();
    void gridPasportTitleBtnClick(int column);
    void gridPasportSortMarkingChanged();
    void gridPasportDrawColumnCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option);
    void gridPasportColEnter();
    void gridPasportColExit();
    // The current column's filter cell is dropped down: its values are read.
    void gridPasportListRequested(int column);
    void gridPasportDblClick();
    bool gridPasportKeyDown(QKeyEvent* event);
    void GroupTreeClick();
    void GroupTreeKeyPress();
    void btnCloseGroupBoxClick();
    void btnCloseClick();
    void PropStorageEh1AfterLoadProps();
    void FormPanelDrawTab() { }
    void ButtonBoxResize() { }

    // All idle work of the window (actions' enabled states, ScrollUpdate,
    // the status line); runs from kit::IdleUpdates, or at once in tests.
    void IdleUpdate();

    // The filter text a grouping node stands for (the node and its parents).
    QString GroupFilterText(QTreeWidgetItem* node) const;
    // Parsing and rewriting of the main SQL (FormCreate step 7), public for tests.
    // A table given as "(select ...) as Name" is taken whole, so that the
    // value lists and the grouping read the columns it adds.
    struct ParsedSql {
        QString tableName;
        QString whereText;
        QString baseSql;
        QString newText;
        bool tableNameDefined = true;
    };
    static ParsedSql ParseMainSql(const QString& text);

    // Node data roles of GroupTree items: the level (position in GroupFields)
    // and the raw value (null for a null value).
    static constexpr int NodeLevelRole = Qt::UserRole + 1;
    static constexpr int NodeValueRole = Qt::UserRole + 2;

protected:
    // The main data set now reads from another table (its text changed after
    // FormCreate): the value lists and the grouping follow.
    void MainStatementChanged();
    // Whether the tree panel shows when the window is first shown.
    void SetShowTreeOnFirstShow(bool show) { m_showTreeOnFirstShow = show; }

    // --- components (objectName = member name) ------------------------------
    kit::PageControl* FormPanel = nullptr; // the tabs; TabSheet1 first
    kit::TabSheet* TabSheet1 = nullptr;
    QWidget* GridPanel = nullptr;  // in TabSheet1: group box + grid
    QGroupBox* GroupBox = nullptr; // hidden while there is no grouping
    QTreeWidget* GroupTree = nullptr;
    QWidget* PanelGroupBox = nullptr;
    QToolButton* btnCloseGroupBox = nullptr; // "x": removes all grouping
    TBaseGrid* gridPasport = nullptr;        // the main grid on srcMain
    QScrollArea* ScrollBox1 = nullptr;       // record panel; put editors into ScrollBox1->widget()
    QWidget* Shirma = nullptr;               // the cover of a tab without rights (a QLabel)
    QScrollArea* ButtonBox = nullptr;        // the button column; buttons live in ButtonBox->widget()
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QToolButton* btnInsert = nullptr;
    QToolButton* btnSame = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnClose = nullptr;
    QToolButton* btnSwap = nullptr;
    QStatusBar* StatusBar = nullptr;
    QWidget* TreePanel = nullptr;   // left, shown while ComplectVisible
    QGroupBox* GroupBox2 = nullptr; // in TreePanel, holds ComplectTree
    TmsDBTreeView* ComplectTree = nullptr;
    kit::PropStorage* PropStorageEh1 = nullptr; // fill with addStoredProp before FormCreate
    QMenu* PopupMenu1 = nullptr;                // context menu of gridPasport
    kit::DataSource* srcMain = nullptr;         // source of gridPasport and of the navigation
    kit::DataSource* srcButtonBox = nullptr;    // spare source for a descendant's button actions
    kit::GridPrinter* PrintDBGridEh1 = nullptr;
    // The splitters: Splitter1 between GroupBox and gridPasport, Splitter0
    // between GridPanel and ScrollBox1, TreeSplitter between TreePanel and
    // FormPanel. They are the handles of QSplitters; each shows exactly
    // while both of its neighbours do.
    QWidget* Splitter1 = nullptr;
    QWidget* Splitter0 = nullptr;
    QWidget* TreeSplitter = nullptr;
    QSplitter* GroupSplit = nullptr;
    QSplitter* RecordSplit = nullptr;
    QSplitter* TreeSplit = nullptr;

    // Actions of ActionListPasport (objectName = member name).
    QAction* Swap = nullptr;
    QAction* ActionStatusBar = nullptr;
    QAction* Twice = nullptr;
    QAction* Undo = nullptr;
    QAction* Print = nullptr;
    QAction* Scroll = nullptr;
    QAction* Last = nullptr;
    QAction* First = nullptr;
    QAction* Prior = nullptr;
    QAction* Next = nullptr;
    QAction* Insert = nullptr;
    QAction* Delete = nullptr;
    QAction* Insert2 = nullptr;
    QAction* Move = nullptr;
    QAction* SortAsc = nullptr;
    QAction* SortDesc = nullptr;
    QAction* GroupCol = nullptr;
    QAction* UngroupCol = nullptr;
    QAction* SortNone = nullptr;
    QAction* Preview = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* Same = nullptr;
    QAction* Find = nullptr;
    QAction* OpenPropForm = nullptr;
    QAction* Save = nullptr;
    QAction* Import1 = nullptr; // the grid menu's import into the list shown
    QAction* SelectAll = nullptr;
    QAction* CustFilter = nullptr;
    QList<QAction*> ActionListPasport;
    // Popup items without an action of their own.
    QAction* HideColumn1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    // The grid menu's own commands: the filter row shown, the filter cleared,
    // and a submenu with a check per column (shown or hidden).
    QAction* ShowFilterRow = nullptr;
    QAction* ClearFilter = nullptr;
    QMenu* ColumnsMenu = nullptr;

    // --- fields ------------------------------------------------------------------
    kit::DataSet* dsMain = nullptr; // set by the descendant before FormCreate
    QString Rights;                 // rights of the tab shown: "" none, "READ" all
    bool FComplectVisible = false;
    kit::Connection* Connection = nullptr; // dsMain's, taken at creation
    QString TableName;                     // after "from" in the main SQL (delimiter kept)
    QString BaseSQL;                       // the main SQL before its first ";"
    QString WhereText;                     // between WHERE and the first ";", or ""
    QStringList GroupFields;               // grouping fields, outermost first
    QList<kit::DataSource*> GroupSources;  // grouping queries, only while the tree is built
    kit::Query* ListQuery = nullptr;       // value list of the current column's filter cell
    kit::DataSource* ListSource = nullptr;
    QPointer<TTablePropForm> PropForm; // the table properties dialog, made on first use
    bool ButtonsArranged = false;      // clear it after changing button visibility
    // Data sources the Insert and Delete actions work on (descendants set them
    // in their tab show handlers).
    QPointer<kit::DataSource> InsertSource;
    QPointer<kit::DataSource> DeleteSource;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void ParseMainSqlTail(const QString& text, ParsedSql& r);
    static int DerivedTableEnd(const QString& text, int start);
    void CreateComponents();
    void CreateTreeAndPages(QWidget* body, QBoxLayout* bodyLayout);
    void CreateGridPanel();
    void CreateRecordPanel();
    void CreateButtonColumn(QWidget* body, QBoxLayout* bodyLayout);
    void CreateStatusAndStorage(QBoxLayout* root);
    void ConnectGridEvents();
    void CreateActions();
    void CreatePopupMenu();
    void PrepareGridMenu(kit::DataGrid* grid);
    void SortCommandColumn(kit::SortMarker marker);
    kit::GridColumn* GroupingColumn() const;
    void FillColumnsMenu();
    void TranslateTexts();
    void SizeButtons();
    void UpdateNavigation();
    void AddGroupNodes(kit::DataSet* q, QTreeWidgetItem* parent, const QStringList& fields,
                       const QList<kit::DataSource*>& sources);
    void ApplyGroupFilter(QTreeWidgetItem* node);
    void PostOpenDataSets();
    void SaveLayout();
    void RestoreLayout();
    void HookMdiArea();
    void RunTabHandlers(bool hide);
    void ShowPlainMessage(const QString& text);

    std::unique_ptr<QSettings> m_settings;
    bool m_showTreeOnFirstShow = false;
    bool m_created = false;
    bool m_shownOnce = false;
    bool m_layoutSaved = false;
    bool m_closing = false;
    bool m_mdiHooked = false;
    bool m_wasActive = false;
    int m_listColumn = -1;
    QPointer<kit::DataGrid> m_menuGrid; // the grid PopupMenu1 was opened on
    bool m_listBuilt = false;           // the current column's values are read
    int m_buttonWidth = 80;
    QString m_lastStatus;
    // Expires when the base part of the window is destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
