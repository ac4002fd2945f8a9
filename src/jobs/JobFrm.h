#pragma once
// The objects and jobs window: the object tree on the left and, on the
// right, the summary tab and one tab per kind of record kept about an
// object (works, materials, defects, personnel, income). A record tab pairs
// a read-only grid over a view with a record panel over the table below it.
//
// The definition is split by concern: JobFrm.cpp (creation, show, close,
// lookups, resizing), JobFrmDataSets.cpp, JobFrmTabs.cpp (the tabs'
// widgets, activation and the show-all boxes), JobFrmTexts.cpp,
// JobFrmRecords.cpp (what all record tabs share: copying to an object,
// painting, keys, action states). The tree's tool panel and rules are
// TObjectTreePanel and TObjectTreeRules, the summary TSummaryTab, the
// works tab TWorksTab.

#include "framework/BaseFrm.h"
#include "jobs/RecordTab.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class TObjectTreePanel;
class TObjectTreeRules;
class TRecordTable;
class TSummaryTab;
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

    // The record tabs: the scroll box filling the tab, the grid panel above
    // the splitter and the record panel below it.
    QWidget *ScrollBoxSupply = nullptr, *ScrollBoxRasMat = nullptr, *ScrollBoxProblems = nullptr,
            *ScrollBoxPersonalWork = nullptr, *ScrollBoxPersonalPay = nullptr, *ScrollBoxTabel = nullptr,
            *ScrollBoxIncom = nullptr, *ScrollBoxMatNavar = nullptr, *PanelMatRest = nullptr;
    QWidget *PanelSupplyView = nullptr, *PanelRasMatView = nullptr, *Panel1 = nullptr, *Panel4 = nullptr,
            *Panel7 = nullptr, *Panel8 = nullptr, *Panel9 = nullptr, *Panel6 = nullptr;
    QScrollArea *ScrollBoxSupplyForm = nullptr, *ScrollBoxRasMatForm = nullptr,
                *ScrollBoxProblemForm = nullptr, *ScrollBoxPersonalWorkForm = nullptr,
                *ScrollBoxPersonalPayForm = nullptr, *ScrollBoxTabelForm = nullptr,
                *ScrollBoxIncomForm = nullptr;
    // The path strips of the tabs linked to the tree: the current object's
    // path and the show-all box.
    QWidget *PanelRasMatTop = nullptr, *PanelDefectTop = nullptr, *PanelIncomTop = nullptr;
    QLineEdit *editWorkNameRasMat = nullptr, *editWorkNameDefect = nullptr, *editWorkNameIncom = nullptr;
    QCheckBox *cbShowAllRasMat = nullptr, *cbShowAllDefect = nullptr, *cbShowAllIncom = nullptr;

    // The grids.
    TZundDBGrid *GridSupply = nullptr, *gridRasMatView = nullptr, *GridPivotRasMat = nullptr,
                *GridMatRest = nullptr, *gridDefectView = nullptr, *GridPersonal = nullptr,
                *gridWorkPerson = nullptr, *gridPersonPay = nullptr, *gridTabel = nullptr,
                *gridIncomView = nullptr;
    kit::DbDateEdit* editTabelDate = nullptr; // the timesheet's month

    // --- actions of the tabs ---------------------------------------------------------------
    QAction *SupplyDup = nullptr, *PersonWorkDup = nullptr, *CountSumSupply = nullptr,
            *CountSumRasMat = nullptr, *CountSumWorkPerson = nullptr, *PersonFilter = nullptr;

    // --- data sets and their sources ------------------------------------------------------------
    TZundADODataSet *dsObjectTree = nullptr, *dsSupplyView = nullptr, *dsSupply = nullptr,
                    *dsRasMatView = nullptr, *dsRasMat = nullptr, *dsPivotRasMat = nullptr,
                    *dsMatRest = nullptr, *dsDefectView = nullptr, *dsDefect = nullptr,
                    *dsPersonals = nullptr, *dsPersonal = nullptr, *dsWorkPersonView = nullptr,
                    *dsWorkPerson = nullptr, *dsPayView = nullptr, *dsPay = nullptr, *dsTabelView = nullptr,
                    *dsTabel = nullptr, *dsIncomView = nullptr, *dsIncom = nullptr, *dsCurrency = nullptr,
                    *dsRasMatState = nullptr, *dsMaterial = nullptr, *dsSupplyView2 = nullptr,
                    *dsWorkView2 = nullptr;
    kit::DataSource *srcObjectTree = nullptr, *srcSupplyView = nullptr, *srcSupply = nullptr,
                    *srcRasMatView = nullptr, *srcRasMat = nullptr, *srcPivotRasMat = nullptr,
                    *srcMatRest = nullptr, *srcDefectView = nullptr, *srcDefect = nullptr,
                    *srcPersonals = nullptr, *srcPersonal = nullptr, *srcWorkPersonView = nullptr,
                    *srcWorkPerson = nullptr, *srcPayView = nullptr, *srcPay = nullptr,
                    *srcTabelView = nullptr, *srcTabel = nullptr, *srcIncomView = nullptr,
                    *srcIncom = nullptr, *srcCurrency = nullptr, *srcRasMatState = nullptr,
                    *srcMaterial = nullptr, *srcSupplyView2 = nullptr, *srcWorkView2 = nullptr;

    // --- form state -------------------------------------------------------------------------------
    // The shared rules of the seven record tables.
    TRecordTable *SupplyTable = nullptr, *RasMatTable = nullptr, *DefectTable = nullptr,
                 *WorkPersonTable = nullptr, *PayTable = nullptr, *IncomTable = nullptr;
    QList<TRecordTable*> RecordTables() const;

    // --- overrides of the base form ---------------------------------------------------------------
    void SetComplectVisible(bool Value) override;
    void EditField(const QString& FieldName) override;
    void RefreshLookups() override;

    // --- handlers -------------------------------------------------------------------------------------
    void FormCreate();
    void FormClose();
    void FormCanResize();

    void TabSheetMaterialShow();
    void TabSheetMaterialHide();
    void TabSheetSupplyShow();
    void TabSheetSupplyHide();
    void TabSheetRasMatShow();
    void TabSheetRasMatHide();
    void TabSheetMatNavarShow();
    void TabSheetMatNavarHide();
    void TabSheetMatRestShow();
    void TabSheetMatRestHide();
    void TabSheetProblemsShow();
    void TabSheetProblemsHide();
    void TabSheetPersonalShow();
    void TabSheetPersonalHide();
    void TabSheetPersonalWorkShow();
    void TabSheetPersonalWorkHide();
    void TabSheetPersonalPayShow();
    void TabSheetPersonalPayHide();
    void TabSheetTabelShow();
    void TabSheetTabelHide();
    void TabSheetIncomShow();
    void TabSheetIncomHide();

    void cbShowAllRasMatClick();
    void cbShowAllDefectClick();
    void cbShowAllIncomClick();

    // The ID of the object selected in the tree, or 0 when there is none.
    int SelectedObjectId() const;

    // Copying rows to an object, painting, keys and action states.
    void gridExit(TZundDBGrid* grid);
    void CopyToObject();
    bool CanCopyToObject() const;
    void InsertUpdate();
    bool GridKeyDown(TZundDBGrid* grid, QKeyEvent* event);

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
    bool OpenReference(int page, const QVariant& key) override { return ShowReference(page, key); }
    bool RecordKey(const TRecordTab* tab, bool insert) override;

    // --- the supply and consumption tabs (JobFrmSupply.cpp, JobFrmRasMat.cpp,
    //     JobFrmMatPivot.cpp) --------------------------------------------------------------
    QLabel *labSupplyMat = nullptr, *labSupplyVendor = nullptr, *labSupplyState = nullptr,
           *labSupplyAsk = nullptr, *labSupplySet = nullptr, *labSupplyBuy = nullptr,
           *labSupplyAmount = nullptr, *labSupplyUnit = nullptr, *labSupplyPrice = nullptr,
           *labSupplySumma = nullptr, *labSupplyCurrency = nullptr, *labSupplyComments = nullptr;
    kit::DbLookupCombo *editSupplyMat = nullptr, *editSupplyState = nullptr, *editSupplyCurrency = nullptr;
    kit::DbComboBox *editSupplyVendor = nullptr, *editSupplyUnit = nullptr;
    kit::DbDateEdit *editSupplyAsk = nullptr, *editSupplySet = nullptr, *editSupplyBuy = nullptr;
    kit::DbEdit *editSupplyAmount = nullptr, *editSupplyPrice = nullptr, *editSupplySumma = nullptr;
    kit::DbMemo* editSupplyComments = nullptr;
    kit::DbCheckBox *editActiveSupply = nullptr, *editSupplyComm = nullptr;
    QToolButton* btnCountSumSupply = nullptr;

    QLabel *labRasMatMaterial = nullptr, *labRasMatAmount = nullptr, *labRasMatCost = nullptr,
           *labRasMatSumma = nullptr, *labRasMatCur = nullptr, *labRasMatComments = nullptr;
    kit::DbLookupCombo *editRasMatMaterial = nullptr, *editRasMatCur = nullptr;
    kit::DbEdit *editRasMatAmount = nullptr, *editRasMatUnit = nullptr, *editRasMatCost = nullptr,
                *editRasMatSumma = nullptr;
    kit::DbMemo* editRasMatComments = nullptr;
    kit::DbCheckBox *editRasMatActive = nullptr, *editRasMatComm = nullptr;
    QToolButton* SpeedButton1 = nullptr; // calculates the consumption row's sum

    void dsSupplyAfterInsert();
    void dsSupplyBeforeDelete();
    void CountSumSupplyExecute();
    void CountSumSupplyUpdate();
    void SupplyDupExecute();
    void SupplyDupUpdate();
    void editSupplyMatExit();
    void editMaterialEditButtons0Click();
    void editSupplyStateEditButtons0Click();
    void editVendorEnter();
    void editSupplyUnitEnter();
    void GridSupplyMouseUp();
    void dsRasMatAfterInsert();
    void dsRasMatBeforePost();
    void CountSumRasMatExecute();
    void CountSumRasMatUpdate();

    // Building and wiring, called by the frame: the record panels, the
    // balance grid's columns, the two tables' own rules.
    void CreateSupplyPanel(QWidget* panel);
    void CreateRasMatPanel(QWidget* panel);
    void CreateMatPivotColumns();
    void BindMaterialTables();
    // The long editors of the two panels keep equal margins.
    void FitMaterialEditors();
    // The actions of the two tabs, at every idle point.
    void MaterialIdleUpdate();
    // The reference window on a page at a key; false when it cannot be shown.
    bool ShowReference(int page, const QVariant& key);
    // The default currency as the currency list finds it (null without the list).
    QVariant DefaultCurrencyOfList() const;

    // --- the personnel tabs (JobFrmPersonal, JobFrmWorkPerson, JobFrmPay, JobFrmTabel) ---
    // The people list's tool panel.
    QWidget* PanelPersonalTools = nullptr;
    QToolButton *btnPersonalFilter = nullptr, *btnEditPerson = nullptr;
    // Work done by people.
    QLabel *labPersonalWorkWork = nullptr, *labPersonalWorkPerson = nullptr, *labPersonalWorkCost = nullptr,
           *labPersonalWorkAmount = nullptr, *labPersonalWorkUnit = nullptr, *labPersonalWorkSumma = nullptr,
           *labPersonalWorkCur = nullptr, *labPersonalWorkComments = nullptr;
    kit::DbLookupCombo *editWorkPersonWork = nullptr, *editWorkPersonPerson = nullptr;
    kit::DbEdit *editWorkPersonCost = nullptr, *editWorkPersonAmount = nullptr, *editWorkPersonUnit = nullptr,
                *editWorkPersonSumma = nullptr, *editWorkPersonCur = nullptr;
    kit::DbMemo* editPersonalWorkComments = nullptr;
    kit::DbCheckBox *editPersonalWorkActive = nullptr, *editPersonalWorkComm = nullptr;
    QToolButton* btnWorkPersonSumma = nullptr;
    // Pay.
    QLabel *labPayName = nullptr, *labPaySumma = nullptr, *labPayFIO = nullptr, *labPayCurrency = nullptr,
           *labPayDate = nullptr, *labPayComments = nullptr;
    kit::DbEdit *editPayName = nullptr, *editPaySumma = nullptr;
    kit::DbLookupCombo *editPayPerson = nullptr, *editPayCur = nullptr;
    kit::DbDateEdit* editPayDate = nullptr;
    kit::DbMemo* editPayComments = nullptr;
    kit::DbCheckBox *editPayActive = nullptr, *editPayCommited = nullptr;
    // The timesheet's record panel.
    QLabel *labTabelHours = nullptr, *labTabelComments = nullptr;
    kit::DbEdit *editTabelHours = nullptr, *editTabelComments = nullptr;

    void dsWorkPersonAfterInsert();
    void CountSumWorkPersonExecute();
    void CountSumWorkPersonUpdate();
    void PersonWorkDupExecute();
    void PersonWorkDupUpdate();
    void dsPayAfterInsert();
    void dsTabelViewBeforeOpen();
    void editTabelDateChange();
    // Finds, or with the add right creates, the Tabel row of the cell under
    // the timesheet's cursor; run queued after the current cell changes.
    void TabelCellRecord();
    void gridTabelDblClick();
    // The hours typed: "0.0" for text that is no number; false (after a
    // message, the hours as they were) for a number outside 0 to 24.
    bool editTabelHoursExit();
    void dsTabelAfterPost();
    void ScrollBoxTabelFormExit();
    void PersonFilterExecute();
    void btnEditPersonClick();
    // The filter-row value that stands for exactly this name.
    static QString PersonFilterValue(const QString& fio);
    // The timesheet sub-tab was shown: its cell's row is found.
    void TabelShown();

    // --- the defects and income tabs, deleting objects (JobFrmDefects.cpp,
    //     JobFrmIncom.cpp) ------------------------------------------------------------------
    QLabel *labDefectDate = nullptr, *labDefectName = nullptr, *labDefectCase = nullptr,
           *labDefectAction = nullptr;
    kit::DbMemo *editDefectName = nullptr, *editDefectCase = nullptr, *editDefectAction = nullptr;
    kit::DbDateEdit* editDefectDate = nullptr;

    QLabel *labIncomName = nullptr, *labIncomSumma = nullptr, *labIncomPerson = nullptr,
           *labIncomDate = nullptr, *labIncomCur = nullptr, *labIncomComments = nullptr;
    kit::DbEdit *editIncomName = nullptr, *editIncomSumma = nullptr;
    kit::DbLookupCombo *editIncomCur = nullptr, *editIncomPerson = nullptr;
    kit::DbDateEdit* editIncomDate = nullptr;
    kit::DbMemo* editIncomComments = nullptr;
    kit::DbCheckBox *editIncomActive = nullptr, *editIncomCommited = nullptr;

    void dsDefectAfterInsert();
    void dsDefectBeforePost();
    void dsIncomAfterInsert();
    void dsIncomBeforePost();
    // The object of a new defect or income (an edited row keeps its own).
    void SetRecordObject(kit::DataSet* record, kit::DataSet* view, const QString& viewField);

    // Building and wiring, called by the frame: the grids' columns and the
    // record panels, the two tables' own rules.
    void CreateDefectPanel(QScrollArea* box);
    void CreateIncomPanel(QScrollArea* box);
    void BindDefectIncomTables();
    // The defect panel's long editors keep equal margins.
    void FitDefectEditors();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- the pages (TabSheet1, the summary's, is the base form's) ------------------------------
    kit::TabSheet* TabSheetWork = nullptr;
    kit::TabSheet* TabSheetMaterial = nullptr;
    kit::TabSheet* TabSheetSupply = nullptr;
    kit::TabSheet* TabSheetRasMat = nullptr;
    kit::TabSheet* TabSheetMatNavar = nullptr;
    kit::TabSheet* TabSheetMatRest = nullptr;
    kit::TabSheet* TabSheetProblems = nullptr;
    kit::TabSheet* TabSheetPersonal = nullptr;
    kit::TabSheet* TabSheetPersonalWork = nullptr;
    kit::TabSheet* TabSheetPersonalPay = nullptr;
    kit::TabSheet* TabSheetTabel = nullptr;
    kit::TabSheet* TabSheetIncom = nullptr;
    kit::PageControl* PageControlMaterial = nullptr;
    kit::PageControl* PageControlPersonal = nullptr;
    QWidget* PanelMaterial = nullptr;
    QWidget* PanelPersonal = nullptr;     // the people list beside the personnel's pages
    QWidget* PanelGridPersonal = nullptr; // the people list's side
    QWidget* PanelTabPersonal = nullptr;  // the personnel's pages' side
    // The hand-over between tabs: one insert-select with "%d" for the
    // target object, or empty.
    QString PendingCopySql;

    void CreateTreePanel();
    void CreateDataSets();
    void CreatePages();
    void CreateSummaryTab();
    void CreateWorksTab();
    void CreateMaterialTabs();
    void CreateDefectsTab();
    void CreatePersonalTabs();
    void CreateIncomTab();
    void CreateRecordTables();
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
        TSummaryTab* summary = nullptr;          // the summary, which opens its own
    };
    void ActivateTab(const TabData& tab, bool shown);
    TabData TabOf(kit::TabSheet* sheet) const;
    // The leaf tab shown now (a sub-tab on the material and personnel tabs).
    kit::TabSheet* ShownLeafTab() const;
    // Posts the record data set of the tab shown when it is editing; false
    // (after the error box) when the post fails.
    bool PostShownRecord();
    // The record table of a leaf tab, or null.
    TRecordTable* RecordTableOf(kit::TabSheet* sheet) const;

    // A show-all switch: the view's text, its master link and the grid's
    // object column.
    void ShowAll(QCheckBox* box, kit::DataSet* view, TZundDBGrid* grid, const QString& allSql,
                 const QString& ownSql, const QString& indexField);

    // The object tree's tool panel and rules; they go before the tabs when
    // the window is taken down.
    TObjectTreePanel* m_treePanel = nullptr;
    TObjectTreeRules* m_treeRules = nullptr;
    // The job window's part of the first tab sheet.
    TSummaryTab* m_summary = nullptr;

    void FocusChanged(QWidget* old, QWidget* now);
    static bool IsInside(const QWidget* w, const QWidget* container);
    void IdleUpdate();
    void PrintButtonClick();

    // The tabs that build their own widgets and data sets; they go first
    // when the window is taken down.
    TWorksTab* m_works = nullptr;
    QList<TRecordTab*> m_tabs;
    TRecordTab* TabObjectOf(kit::TabSheet* sheet) const;

    QHash<const kit::DataSet*, QList<std::pair<QString, QString>>> m_labels;
    QList<TZundDBGrid*> m_paintedGrids;
    bool m_closing = false;
    bool m_shown = false; // the first showing has run

    // --- the personnel tabs ---
    void CreatePersonnelPanels();
    void BindPersonnelTables();
    void TranslatePersonnelTexts();
    void CreatePeopleList();
    void CreateWorkPersonPanel(QWidget* panel);
    void CreatePayPanel(QWidget* panel);
    void CreateTabelPanel(QWidget* panel);
    void PersonnelIdleUpdate();
    void PersonnelFocusChanged(QWidget* old, QWidget* now);
    void SetTabelPeriod();
    void QueueTabelCellRecord();
    // Keeps the editors at equal margins in the record panel as it resizes.
    static void FollowPanelWidth(QScrollArea* panel, const QList<QWidget*>& editors);
    // The day and person of the timesheet's current cell; false on a column
    // that is no day, or a day the month does not have.
    bool TabelCell(QDate& day, qint64& person, bool& dayColumn) const;
    // The record panel of the timesheet shows the row of dsTabel, or (no
    // row for the cell) nothing and takes no input.
    void ShowTabelRecord(bool shown);
    // The row number of dsTabel for (person, day), from an index built once
    // per opening; 0 when there is none.
    int TabelRowOf(qint64 person, const QDate& day);
    void IndexTabelRows();
    QHash<QPair<qint64, qint64>, int> m_tabelRows; // (person, Julian day) -> row number
    bool m_tabelIndexed = false;
    bool m_tabelQueued = false;
    QDate m_tabelDate; // the picker's last date: the month shown
};
