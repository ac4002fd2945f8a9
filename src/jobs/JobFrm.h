#pragma once
// The objects and jobs window: the object tree on the left and, on the
// right, the summary tab and one tab per kind of record kept about an
// object (works, materials, defects, personnel, income). A record tab pairs
// a read-only grid over a view with a record panel over the table below it.
//
// The definition is split by concern: JobFrm.cpp (creation, show, close,
// lookups, resizing), JobFrmDataSets.cpp, JobFrmTabs.cpp (the tabs'
// widgets, activation and the show-all boxes), JobFrmTree.cpp (object paths
// and the tree's buttons), JobFrmSummary.cpp, JobFrmTexts.cpp,
// JobFrmRecords.cpp (what all record tabs share: copying to an object,
// painting, keys, action states) and JobFrmWorks.cpp.

#include "framework/BaseFrm.h"
#include "jobs/RecordTab.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class TmsTreeNode;
class TGridTab;
class TPeopleList;
class TTimesheetTab;
class TWorksTab;
class TZundADODataSet;
class TZundADOQuery;
class TZundDBGrid;

namespace kit {
class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class Field;
} // namespace kit

class TJobForm : public TBaseForm, public TJobContext {
    Q_OBJECT
public:
    explicit TJobForm(QWidget* parent = nullptr);
    ~TJobForm() override;

    // --- the tree panel ---------------------------------------------------------------
    QWidget* ToolPanel = nullptr; // right of ComplectTree, 32 px
    QToolButton *btnCloseTreePanel = nullptr, *btnAddNode = nullptr, *btnDelNode = nullptr,
                *SpeedButton2 = nullptr;
    QAction *AddNode = nullptr, *DelNode = nullptr, *CopyToNode = nullptr;

    // --- tabs --------------------------------------------------------------------------
    // TabSheet1 (summary) is the base form's.
    kit::TabSheet *TabSheetWork = nullptr, *TabSheetMaterial = nullptr, *TabSheetSupply = nullptr,
                  *TabSheetRasMat = nullptr, *TabSheetMatNavar = nullptr, *TabSheetMatRest = nullptr,
                  *TabSheetProblems = nullptr, *TabSheetPersonal = nullptr, *TabSheetPersonalWork = nullptr,
                  *TabSheetPersonalPay = nullptr, *TabSheetTabel = nullptr, *TabSheetIncom = nullptr;
    kit::PageControl *PageControlMaterial = nullptr, *PageControlPersonal = nullptr;
    QWidget* PanelMaterial = nullptr;

    // The record tabs: the scroll box filling the tab, the grid panel above
    // the splitter and the record panel below it.
    TZundADODataSet* dsObjectTree = nullptr;
    TZundADODataSet* dsPivotSum = nullptr;
    TZundADODataSet* dsPersonals = nullptr;
    TZundADODataSet* dsCurrency = nullptr;
    TZundADODataSet* dsRasMatState = nullptr;
    TZundADODataSet* dsMaterial = nullptr;
    TZundADODataSet* dsWorkView2 = nullptr;
    kit::DataSource* srcObjectTree = nullptr;
    kit::DataSource* srcPivotSum = nullptr;
    kit::DataSource* srcPersonals = nullptr;
    kit::DataSource* srcCurrency = nullptr;
    kit::DataSource* srcRasMatState = nullptr;
    kit::DataSource* srcMaterial = nullptr;
    kit::DataSource* srcWorkView2 = nullptr;

    // --- form state -------------------------------------------------------------------------------
    // One insert-select with "%d" for the target object, or empty.
    QString PendingCopySql;
    // The shared rules of the seven record tables.

    // --- overrides of the base form ---------------------------------------------------------------
    void SetComplectVisible(bool Value) override;
    void EditField(const QString& FieldName) override;
    void RefreshLookups() override;

    // --- handlers -------------------------------------------------------------------------------------
    void FormCreate();
    void FormClose();
    void FormCanResize();

    void TabSheet1Show();
    void TabSheet1Hide();
    void TabSheetMaterialShow();
    void TabSheetMaterialHide();

    // The object tree.
    void dsObjectTreeBeforeEdit();
    void dsObjectTreeBeforePost();
    void dsObjectTreeAfterPost();
    void ComplectTreeBeforeAddNode(QObject* Sender, int _type, bool& Confirm);
    void ComplectTreeBeforeDelNode(QObject* Sender, int _type, bool& Confirm);
    bool ComplectTreeExpanding() { return true; }
    void AddNodeExecute();
    void DelNodeExecute();
    void DelNodeUpdate();
    void btnCloseTreePanelClick();
    // The path of a node: the titles below its top-level ancestor down to
    // the node itself, joined by "/"; empty for a top-level node.
    static QString ObjectPath(const TmsTreeNode* node);
    void RebuildObjectPaths();
    // The ID of the object selected in the tree, or 0 when there is none.
    int SelectedObjectId() const;

    // Copying rows to an object, painting, keys and action states.
    void CopyToNodeExecute();
    void CopyToNodeUpdate();
    void InsertUpdate();
    static void gridPasportDrawColumnCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option);

    // --- what the record tabs ask of the window (TJobContext) ---------------------------------
    kit::Connection* JobConnection() const override;
    kit::DataSource* ObjectSource() const override { return srcObjectTree; }
    int CurrentObjectId() const override { return SelectedObjectId(); }
    bool GrantsRight(const QString& letter) const override { return HasRight(letter); }
    void CheckRight(QObject* sender, const QString& letter, bool& allow) override
    {
        CheckAccess(sender, letter, allow);
    }
    kit::DataSet* Currencies() const override;
    kit::DataSource* CurrencySource() const override { return srcCurrency; }
    kit::DataSource* PeopleSource() const override { return srcPersonals; }
    bool OpenReference(int page, const QVariant& key) override;
    bool RecordKey(const TRecordTab* tab, bool insert) override;
    bool Closing() const override { return m_closing; }
    kit::DataSource* MaterialSource() const override { return srcMaterial; }
    kit::DataSource* SupplyStateSource() const override { return srcRasMatState; }
    kit::DataSource* WorkListSource() const override { return srcWorkView2; }

    // Deletes the object's works with the work done on them, its
    // consumption rows, defects and incomes, and its own row, all in one
    // transaction; on any failure nothing is deleted and the error rises.
    void DeleteObjectRows(int objectId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTreePanel();
    void CreateDataSets();
    void CreatePages();
    void CreateSummaryTab();
    void CreateWorksTab();
    void CreateMaterialTabs();
    void CreateDefectsTab();
    void CreatePersonalTabs();
    void CreateIncomTab();
    void BindTabHandlers();
    void BindGrids();
    void TranslateTexts();
    void ApplyFieldLabels(kit::DataSet* ds);
    void AddStoredProperties();

    // Building blocks of the record tabs.
    struct RecordTab {
        QWidget* box = nullptr;       // fills the tab
        QWidget* gridPanel = nullptr; // above the splitter
        QScrollArea* form = nullptr;  // the record panel
        QSplitter* splitter = nullptr;
    };
    RecordTab NewRecordTab(QWidget* sheet, const QString& boxName, const QString& gridPanelName,
                           const QString& formName);
    TZundDBGrid* NewGrid(QWidget* panel, const QString& name, kit::DataSource* source, bool filterRow,
                         bool multiSelect = true);
    QWidget* NewPathStrip(QWidget* gridPanel, const QString& name, const QString& editName, QLineEdit*& edit,
                          const QString& boxName, QCheckBox*& box);
    static QLabel* NewLabel(QWidget* panel, const QString& name, int left, int top);
    static void Place(QWidget* editor, const QString& name, int left, int top, int width, int height = 0);

    // One leaf tab's activation: shown = true on OnShow, false on OnHide.
    struct TabData {
        kit::TabSheet* sheet = nullptr;
        kit::DataSet* view = nullptr;            // the grid's data set
        kit::DataSource* recordSource = nullptr; // null: no record data set
        QAction* same = nullptr;                 // the tab's duplicate action
        QList<kit::DataSet*> sets;               // opened / closed, in order
        bool needsParent = false;                // opens only while the parent tab shows
        TRecordTab* tab = nullptr;               // a tab that opens its own lists
        TGridTab* gridTab = nullptr;             // a grid-only tab that opens its own view
    };
    void ActivateTab(const TabData& tab, bool shown);
    TabData TabOf(kit::TabSheet* sheet) const;
    // The leaf tab shown now (a sub-tab on the material and personnel tabs).
    kit::TabSheet* ShownLeafTab() const;
    // Posts the record data set of the tab shown when it is editing; false
    // (after the error box) when the post fails.
    bool PostShownRecord();
    // The record table of a leaf tab, or null.

    // A show-all switch: the view's text, its master link and the grid's
    // object column.
    void ShowAll(QCheckBox* box, kit::DataSet* view, TZundDBGrid* grid, const QString& allSql,
                 const QString& ownSql, const QString& indexField);

    // Object paths.
    // Stores the paths of the nodes (and of all below them) that differ
    // from what their rows hold, in one transaction.
    void WritePaths(const QList<TmsTreeNode*>& roots, bool descendants = true);
    bool m_writingPaths = false;
    // What the object's row held when its edit began (the tree writes one
    // column per post).
    struct TreeRowBefore {
        int id = 0;
        QString title;
        qint64 ownerId = 0;
        qint64 state = 0;
    };
    TreeRowBefore m_treeBefore;
    bool m_pathsOfSubtree = false; // the post renamed or moved a node
    // The tree's rights: expanding and collapsing never asks, the rest asks
    // the tab shown.
    void TreeCheckAccess(QObject* sender, const QString& letter, bool& allow);

    void IdleUpdate();
    void PrintButtonClick();

    // The tabs that build their own widgets and data sets; they go first
    // when the window is taken down.
    TWorksTab* m_works = nullptr;
    QList<TRecordTab*> m_tabs;
    // The personnel tab's people list and timesheet: no record tabs.
    QPointer<TPeopleList> m_people;
    QPointer<TTimesheetTab> m_timesheet;
    TRecordTab* TabObjectOf(kit::TabSheet* sheet) const;
    QList<TGridTab*> m_gridTabs;
    TGridTab* GridTabOf(kit::TabSheet* sheet) const;
    // A tab sheet's path in the stored layout.
    QString StoredPathOf(const kit::TabSheet* sheet) const;

    QHash<const kit::DataSet*, QList<std::pair<QString, QString>>> m_labels;
    bool m_closing = false;
    // Expires with this part of the window (see the tree's rights handler).
    std::shared_ptr<bool> m_jobAlive = std::make_shared<bool>(true);
    bool m_shown = false; // the first showing has run
};
