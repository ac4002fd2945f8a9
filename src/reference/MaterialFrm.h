#pragma once
// The reference tables window: materials, conditions of use, makers,
// material names, supply states, persons and person statuses, one tab each.
// Materials and persons are edited in a record panel under a read-only list;
// the five one-column catalogues are edited right in their grids.

#include "framework/BaseFrm.h"

#include <QHash>
#include <QVariant>

class QLabel;
class QScrollArea;
class TZundADODataSet;
class TZundADOQuery;
class TZundDBGrid;

namespace kit {
class DbComboBox;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class DbEditorBase;
} // namespace kit

class TMaterialForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TMaterialForm(QWidget* parent = nullptr);
    ~TMaterialForm() override;

    // Page indexes other windows select.
    enum Page {
        PageMaterials = 0,
        PageConstruct = 1,
        PageMaker = 2,
        PageMatName = 3,
        PageSupplyState = 4,
        PagePerson = 5,
        PagePersonStatus = 6
    };

    // Shows the page and moves its list to the row with this key (materials by
    // ID_Material, supply states by ID_State, persons by ID_Person, ...).
    // False when the list did not open or holds no such row.
    bool ShowRecord(Page page, const QVariant& key);

    // --- tabs (TabSheet1, the materials, is the base form's) ------------------------
    kit::TabSheet *TabSheetConstruct = nullptr, *TabSheetMaker = nullptr, *TabSheetMatName = nullptr,
                  *TabSheetSupplyState = nullptr, *TabSheetPerson = nullptr, *TabSheetPersonStatus = nullptr;

    // --- materials: list, splitter, record panel ------------------------------------
    QWidget* PanelRasMatView = nullptr; // inside ScrollBox1, above Splitter2
    QWidget* Splitter2 = nullptr;
    TZundDBGrid* gridMaterialView = nullptr;
    QScrollArea* ScrollBox9 = nullptr;
    QLabel *labName = nullptr, *labMark = nullptr, *labConstruct = nullptr, *labMaker = nullptr,
           *labSrokGod = nullptr, *labSrokSlu = nullptr, *labComments = nullptr;
    kit::DbComboBox* editName = nullptr;
    kit::DbEdit *editMark = nullptr, *editSrokGod = nullptr, *editSrokSlu = nullptr;
    kit::DbLookupCombo *editConstruct = nullptr, *editMaker = nullptr;
    kit::DbMemo* editComments = nullptr;

    // --- the editable catalogue grids ---------------------------------------------------
    TZundDBGrid* ZundDBGrid1 = nullptr; // conditions of use
    TZundDBGrid* ZundDBGrid3 = nullptr; // makers
    TZundDBGrid* ZundDBGrid4 = nullptr; // material names
    TZundDBGrid* ZundDBGrid5 = nullptr; // supply states
    TZundDBGrid* ZundDBGrid6 = nullptr; // person statuses

    // --- persons: list, splitter, record panel --------------------------------------------
    QWidget* ScrollBoxPerson = nullptr;
    QWidget* Panel2 = nullptr; // above Splitter3
    QWidget* Splitter3 = nullptr;
    TZundDBGrid* gridPerson = nullptr;
    QScrollArea* ScrollBoxPersonForm = nullptr;
    QLabel *labPersonFIO = nullptr, *labPersonAddress = nullptr, *labPersonPhone = nullptr,
           *labPersonStatus = nullptr, *labPersonComments = nullptr;
    kit::DbEdit *editPersonFIO = nullptr, *editPersonAddress = nullptr, *editPersonPhone = nullptr;
    kit::DbLookupCombo* editPersonStatus = nullptr;
    kit::DbMemo* editPersonComments = nullptr;

    // --- data sets and their sources ------------------------------------------------------
    kit::DataSet* dsMaterialView = nullptr; // plain: never asked for rights
    TZundADOQuery* dsMaterials = nullptr;
    TZundADOQuery* dsMatName = nullptr;
    TZundADOQuery* dsConstruct = nullptr;
    TZundADOQuery* dsMaker = nullptr;
    TZundADOQuery* dsSupplyState = nullptr;
    kit::DataSet* dsPersonView = nullptr; // plain
    TZundADODataSet* dsPerson = nullptr;
    TZundADOQuery* dsPersonStatus = nullptr;    // the person statuses tab
    kit::DataSet* dsPersonStatusList = nullptr; // plain: the status editor's list, read unasked
    kit::DataSource *srcMaterialView = nullptr, *srcMaterials = nullptr, *srcMatName = nullptr,
                    *srcConstruct = nullptr, *srcMaker = nullptr, *srcSupplyState = nullptr,
                    *srcPersonView = nullptr, *srcPerson = nullptr, *srcPersonStatus = nullptr,
                    *srcPersonStatusList = nullptr;

    // The material to show after a delete (the row above the deleted one).
    int DeletedMaterialNeighbour = 0;

    // --- overrides of the base form --------------------------------------------------------
    void EditField(const QString& FieldName) override;
    void RefreshLookups() override;
    void SwapExecute() override;

    // --- handlers ----------------------------------------------------------------------------
    void FormCreate();
    void FormClose();
    void FormCanResize();
    void FormPanelExit();
    void TabSheet1Show();
    void TabSheet1Hide();
    void TabSheetConstructShow();
    void TabSheetConstructHide();
    void TabSheetMakerShow();
    void TabSheetMakerHide();
    void TabSheetMatNameShow();
    void TabSheetMatNameHide();
    void TabSheetSupplyStateShow();
    void TabSheetSupplyStateHide();
    void TabSheetPersonShow();
    void TabSheetPersonHide();
    void TabSheetPersonStatusShow();
    void TabSheetPersonStatusHide();
    void Insert2Execute();
    void SameExecute();
    void dsMaterialsAfterInsert();
    void dsMaterialsAfterPost();
    void dsMaterialsBeforeDelete();
    void dsMaterialsAfterDelete();
    void dsMatNameAfterPost();
    void dsPersonBeforeInsert();
    void dsPersonAfterInsert();
    void dsPersonAfterPost();
    void dsPersonAfterDelete();
    void ScrollBox9Exit();
    void ScrollBoxPersonFormExit();
    void editNameEnter();
    void editNameEditButtons0Click();
    void editConstructEditButtons0Click();
    void editMakerEditButtons0Click();
    void editPersonStatusEditButtons0Click();
    void ComplectTreeClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePages();
    void CreateMaterialsTab();
    void CreateCatalogueTabs();
    void CreatePersonsTab();
    void CreateDataSets();
    void TranslateTexts();
    void FillNavigationTree();
    void BindTabHandlers();

    // Building blocks of the record panels.
    static constexpr int EditorHeight = 24;
    QWidget* NewRecordPanel(QScrollArea* box, const QString& name);
    static QLabel* NewLabel(QWidget* panel, const QString& name, const QString& designText, int left,
                            int top);
    // The bar under a list panel of fixed height: dragging it changes the height.
    QWidget* NewPanelSplitter(QWidget* parent, const QString& name);
    bool PanelSplitterEvent(QWidget* bar, QEvent* event);
    int m_dragStartY = -1;
    int m_dragStartHeight = 0;
    static void PlaceEditor(QWidget* editor, const QString& name, int left, int top, int width,
                            int height = 0);

    // The record panels' rows, top to bottom: labels over their editors, the
    // rows as high as the font needs, so a panel shows whole where it can.
    struct PanelCell {
        QLabel* label;
        QWidget* editor;
        int designHeight;
    };
    using PanelRow = QList<PanelCell>;
    static void StackRows(QScrollArea* box, const QList<PanelRow>& rows);
    void LayOutRecordPanels();

    // The lists over the record panels keep the height chosen for them (the
    // designed one, the stored one, or dragged) while the tab has room; on a
    // lower tab they give way, down to a few rows, before the record panel
    // has to scroll. The chosen height is what the layout stores.
    struct ListPanel {
        QWidget* panel = nullptr;
        QWidget* holder = nullptr; // the panel, its bar and the record panel
        QWidget* bar = nullptr;
        QScrollArea* record = nullptr;
        kit::DataGrid* grid = nullptr;
        int chosen = 0;
    };
    ListPanel m_materialList, m_personList;
    void FitListPanel(ListPanel& list);
    static void ShowChosenHeight(ListPanel& list);

    // Without a stored layout: the columns of a list are fitted to its width
    // the first time it shows.
    void FitColumnsOnce(kit::DataGrid* grid);
    static void FitColumnsToWidth(kit::DataGrid* grid);
    QList<kit::DataGrid*> m_fittedGrids;
    bool m_storedLayout = true;
    bool m_shown = false;

    // The catalogue grids: one column as wide as the grid, Insert and a
    // confirmed Ctrl+Delete, an untouched new row dropped on leaving.
    TZundDBGrid* NewCatalogueGrid(kit::TabSheet* sheet, const QString& name, kit::DataSource* src,
                                  const QString& field);
    void FitCatalogueColumns();
    bool CatalogueGridKeyDown(TZundDBGrid* grid, QKeyEvent* e);
    void CatalogueGridExit(TZundDBGrid* grid);
    TZundDBGrid* CatalogueGridOf(const kit::DataSet* ds) const;
    // A catalogue's filter holds on its own tab only: its rows are also the
    // list of an editor on the materials tab, which needs them all.
    static void ScopeCatalogueFilter(TZundDBGrid* grid, bool onItsTab);
    QList<TZundDBGrid*> m_catalogueGrids;

    // The filter rows. The materials list and the table view's grid show the
    // same rows: a filter typed in one shows in the other.
    void SyncFilter(kit::DataGrid* from, kit::DataGrid* to);
    bool m_syncingFilter = false;
    // A new record is shown in its whole list, not hidden by a filter.
    static void ClearListFilter(kit::DataGrid* grid);
    // The list of a page (for ShowRecord).
    kit::DataGrid* ListGridOf(Page page) const;

    // The navigation tree follows the tab shown, and the tab follows the
    // tree's current entry (mouse or keys).
    void SyncTreeWithTab();
    bool m_syncingTree = false;

    // After a material or a material name is saved or a material deleted:
    // the other windows are told.
    void RefreshJobMaterials();

    // One routine per tab, run by its show (open) and hide (close) handler.
    void MaterialsTab(bool open);
    void CatalogueTab(kit::TabSheet* sheet, kit::DataSet* ds, kit::DataSource* src, bool open, bool keepOpen);
    void PersonsTab(bool open);
    void PersonStatusTab(bool open);
    // The button settings of a shown tab.
    void ShowTabButtons(kit::TabSheet* sheet, kit::DataSource* main, QAction* insertAction,
                        kit::DataSource* insertSource, bool same, kit::DataSource* deleteSource);
    // Opens or closes a data set; a refusal or an error leaves it closed.
    static void OpenGuarded(kit::DataSet* ds);
    static void CloseGuarded(kit::DataSet* ds);
    static void PostPending(kit::DataSet* ds);

    // New and copied materials share everything but the source row.
    void NewMaterial(kit::DataSet* source);
    // Remembered rows: the key (and, failing that, the row number) of the
    // current row when the data set closes, found again after it opens.
    void Remember(kit::DataSet* ds, const QString& keyField);
    struct RememberedRow {
        QVariant key;
        int recNo = 0;
    };
    QHash<const kit::DataSet*, RememberedRow> m_remembered;

    // The focus left a record panel: post its record.
    void FocusChanged(QWidget* old, QWidget* now);
    static bool IsInside(const QWidget* w, const QWidget* container);

    bool m_closing = false;
};
