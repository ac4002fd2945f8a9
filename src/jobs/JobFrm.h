#pragma once
// The objects and jobs window: the object tree on the left and, on the
// right, the summary tab and one tab per kind of record kept about an
// object (works, materials, defects, personnel, income). A record tab pairs
// a read-only grid over a view with a record panel over the table below it.
//
// The window is a frame: the pages, the shared buttons, the current object
// and the hand-over between the tabs (TJobContext). Its definition:
// JobFrm.cpp (creation, show, close, the lookup lists' refresh, what the
// tabs ask of the frame, idle work), JobFrmDataSets.cpp (the lists the tabs
// share), JobFrmTabs.cpp (the pages, making and activating the tabs),
// JobFrmTexts.cpp (the frame's texts and column labels), JobFrmRecords.cpp
// (copying rows to another object, the insert command's state).
//
// Each tab is a class of its own, over TRecordTab (RecordTab.*) for the
// record tabs and TGridTab (GridTab.*) for the grid-only ones: TSummaryTab,
// TWorksTab, TSupplyTab, TConsumptionTab, TProfitTab, TMaterialBalanceTab,
// TDefectsTab, TPeopleList, TWorkByPersonTab, TPayTab, TTimesheetTab and
// TIncomeTab, each in the file of its name. The object tree's tool panel is
// TObjectTreePanel, its paths, rights and deletion TObjectTreeRules.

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
class TGridTab;
class THoursChart;
class TObjectTreePanel;
class TObjectTreeRules;
class TPeopleList;
class TSummaryTab;
class TTimesheetTab;
class TmsTreeNode;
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

    // --- form state -------------------------------------------------------------------------------
    // The shared rules of the seven record tables.

    // --- overrides of the base form ---------------------------------------------------------------
    void SetComplectVisible(bool Value) override;
    bool TreeWanted() const override;
    void EditField(const QString& FieldName) override;
    void RefreshLookups() override;
    // The tab whose editor offers the works list is on screen.
    bool WorkListShown() const;

    // --- handlers -------------------------------------------------------------------------------------
    void FormCreate();
    void FormClose();
    void FormCanResize();

    void TabSheetMaterialShow();
    void TabSheetMaterialHide();

    // The ID of the object selected in the tree, or 0 when there is none.
    int SelectedObjectId() const;

    // Copying rows to an object, painting, keys and action states.
    void CopyToObject();
    bool CanCopyToObject() const;
    void InsertUpdate();

    // --- what the record tabs ask of the window (TJobContext) ---------------------------------
    kit::Connection* JobConnection() const override;
    kit::DataSource* ObjectSource() const override { return m_lists.srcObjectTree; }
    int CurrentObjectId() const override { return SelectedObjectId(); }
    bool GrantsRight(const QString& letter) const override { return HasRight(letter); }
    void CheckRight(QObject* sender, const QString& letter, bool& allow) override
    {
        CheckAccess(sender, letter, allow);
    }
    kit::DataSet* Currencies() const override;
    kit::DataSource* CurrencySource() const override { return m_lists.srcCurrency; }
    kit::DataSource* PeopleSource() const override { return m_lists.srcPersonals; }
    bool OpenReference(int page, const QVariant& key) override;
    bool RecordKey(const TRecordTab* tab, bool insert) override;
    bool Closing() const override { return m_closing; }
    kit::DataSource* MaterialSource() const override { return m_lists.srcMaterial; }
    kit::DataSource* SupplyStateSource() const override { return m_lists.srcRasMatState; }
    kit::DataSource* WorkListSource() const override { return m_lists.srcWorkView2; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pages (TabSheet1, the summary's, is the base form's); each has
    // the object name of its member, which stored layouts know it by.
    struct Pages {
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
    };
    Pages m_pages;
    // The lists the window shares with its tabs: the object tree and the
    // lookups; each has the object name of its member.
    struct Lists {
        TZundADODataSet* dsObjectTree = nullptr;
        TZundADODataSet* dsPersonals = nullptr;
        TZundADODataSet* dsCurrency = nullptr;
        TZundADODataSet* dsRasMatState = nullptr;
        TZundADODataSet* dsMaterial = nullptr;
        TZundADODataSet* dsWorkView2 = nullptr;
        kit::DataSource* srcObjectTree = nullptr;
        kit::DataSource* srcPersonals = nullptr;
        kit::DataSource* srcCurrency = nullptr;
        kit::DataSource* srcRasMatState = nullptr;
        kit::DataSource* srcMaterial = nullptr;
        kit::DataSource* srcWorkView2 = nullptr;
    };
    Lists m_lists;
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
    void BindTabHandlers();
    void BindGrids();
    void TranslateTexts();
    void ApplyFieldLabels(kit::DataSet* ds);
    void AddStoredProperties();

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
        TSummaryTab* summary = nullptr;          // the summary, which opens its own
    };
    void ActivateTab(const TabData& tab, bool shown);
    TabData TabOf(kit::TabSheet* sheet) const;
    // The leaf tab shown now (a sub-tab on the material and personnel tabs).
    kit::TabSheet* ShownLeafTab() const;
    // Posts the record data set of the tab shown when it is editing; false
    // (after the error box) when the post fails.
    bool PostShownRecord();

    // The object tree's tool panel and rules; they go before the tabs when
    // the window is taken down.
    TObjectTreePanel* m_treePanel = nullptr;
    TObjectTreeRules* m_treeRules = nullptr;
    // The job window's part of the first tab sheet.
    TSummaryTab* m_summary = nullptr;

    void IdleUpdate();
    void PrintButtonClick();

    // The tabs that build their own widgets and data sets; they go first
    // when the window is taken down.
    TWorksTab* m_works = nullptr;
    QList<TRecordTab*> m_tabs;
    // The personnel tab's people list and timesheet: no record tabs.
    QPointer<TPeopleList> m_people;
    QPointer<TTimesheetTab> m_timesheet;
    // The timesheet lists every person whatever the object, so while it
    // shows, the tree and the people list give its month the width.
    void SetWideSheet(bool wide);
    bool m_wideSheet = false;
    QPointer<THoursChart> m_hoursChart; // beside the timesheet's grid
    TRecordTab* TabObjectOf(kit::TabSheet* sheet) const;
    QList<TGridTab*> m_gridTabs;
    TGridTab* GridTabOf(kit::TabSheet* sheet) const;
    // A tab sheet's path in the stored layout.
    QString StoredPathOf(const kit::TabSheet* sheet) const;

    QHash<const kit::DataSet*, QList<std::pair<QString, QString>>> m_labels;
    bool m_closing = false;
    bool m_shown = false; // the first showing has run
};
