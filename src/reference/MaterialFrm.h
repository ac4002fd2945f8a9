#pragma once
// The reference tables window: materials, conditions of use, makers,
// material names, supply states, persons and person statuses, one tab each.
// Materials and persons are edited in a record panel under a read-only list;
// the five one-column catalogues are edited right in their grids. The window
// holds the frame: the navigation tree, the pages, the shared buttons and
// the hand-over between the tabs.

#include "framework/BaseFrm.h"

#include <QList>
#include <QVariant>

#include <memory>

class TCatalogueTab;
class TMaterialsTab;
class TPersonsTab;

class TMaterialForm : public TBaseForm {
    Q_OBJECT
    // The window's tabs work on its shared parts (its pages, main grid and
    // commands) as the window itself does.
    friend class TCatalogueTab;
    friend class TMaterialsTab;
    friend class TPersonsTab;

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

    void EditField(const QString& FieldName) override;
    void RefreshLookups() override;
    void SwapExecute() override;

    // --- what the tabs ask of the frame ---------------------------------------------------
    // The button settings of a shown tab.
    void ShowTabButtons(kit::TabSheet* sheet, kit::DataSource* main, QAction* insertAction,
                        kit::DataSource* insertSource, bool same, kit::DataSource* deleteSource);
    // Without a stored layout: the columns of a list are fitted to its width
    // the first time it shows.
    void FitColumnsOnce(kit::DataGrid* grid);
    // The window is being closed: leaving a panel saves nothing more.
    bool Closing() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreatePages();
    void FormCreate();
    void TranslateTexts();
    void FillNavigationTree();
    void BindTabHandlers();
    void LayOutRecordPanels();
    void FitEditors();
    // The lists over the record panels at their chosen heights.
    void ShowChosenHeights();
    static void FitColumnsToWidth(kit::DataGrid* grid);
    // The navigation tree follows the tab shown, and the tab follows the
    // tree's current entry (mouse or keys).
    void ShowTreeEntry();
    void SyncTreeWithTab();

    // The connections of this part of the window end with it, before the
    // base part and the children are taken down.
    QObject m_frameContext;
    std::unique_ptr<TCatalogueTab> m_constructs;
    std::unique_ptr<TCatalogueTab> m_makers;
    std::unique_ptr<TCatalogueTab> m_materialNames;
    std::unique_ptr<TCatalogueTab> m_supplyStates;
    std::unique_ptr<TCatalogueTab> m_personStatuses;
    std::unique_ptr<TMaterialsTab> m_materials;
    std::unique_ptr<TPersonsTab> m_persons;
    QList<kit::DataGrid*> m_fittedGrids;
    bool m_storedLayout = true;
    bool m_shown = false;
    bool m_syncingTree = false;
    bool m_closing = false;
};
