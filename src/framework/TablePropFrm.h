#pragma once
// The table properties dialog of a table window: which columns of the focused
// grid show and in what order, the grouping of the base grid and the sort
// order. A non-modal child window, one per table window, refilled from the
// grid each time it becomes active; Apply changes the grid, Close changes
// nothing.

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class TBaseForm;
namespace kit {
class DataGrid;
class GridColumn;
} // namespace kit

class TTablePropForm : public QWidget {
    Q_OBJECT
public:
    explicit TTablePropForm(QWidget* parent = nullptr);
    ~TTablePropForm() override;

    // Remembers the form; without a target grid the dialog closes at once
    // (false). Otherwise sets the caption, shows the grouping section only
    // for gridPasport and fills the lists.
    bool Attach(TBaseForm* form);
    TBaseForm* BaseForm() const { return m_form; }
    // The form's focused grid at the time of Attach (null when none).
    kit::DataGrid* TargetGrid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Refills the lists from the grid (on attach and every activation).
    void FillLists();

    void btnColumnUpClick();
    void btnColumnDownClick();
    void btnGroupRightClick();
    void btnGroupLeftClick();
    void btnGroupAllRightClick();
    void btnGroupAllLeftClick();
    void btnGroupUpClick();
    void btnGroupDownClick();
    void btnSortRightClick();
    void btnSortLeftClick();
    void btnSortAllRightClick();
    void btnSortAllLeftClick();
    void btnSortUpClick();
    void btnSortDownClick();
    void btnApplyClick();
    void btnCloseClick();

    // Sort rows: key (display label) and value text.
    int SortRowCount() const;
    QString SortKey(int row) const;
    QString SortValue(int row) const;
    void SetSortValue(int row, const QString& value);

    void CreateColumnSection(QWidget* split);
    void CreateGroupingSection(QWidget* vsplit);
    void CreateSortingSection(QWidget* vsplit);
    void CreateButtonPanel();
    void BindButtons();
    void AddSortRow(int at, const QString& key, const QString& value);
    void SwapSortRows(int a, int b);
    void SwapColumnItems(int a, int b);
    void SwapFieldItems(int a, int b);
    bool FieldListHas(const QString& text) const;
    bool SortListHas(const QString& key) const;
    void UpdateSortListEnabled();
    void HookActivation();

    QWidget* m_columnListPanel = nullptr;
    QListWidget* m_columnList = nullptr; // checkable items; data = column index in the grid
    QToolButton* m_columnUpButton = nullptr;
    QToolButton* m_columnDownButton = nullptr;
    QWidget* m_groupAndSortPanel = nullptr; // "Panel1"
    QWidget* m_groupingSection = nullptr;   // "Panel2"
    QWidget* m_groupToolPanel = nullptr;
    QToolButton* m_groupAddButton = nullptr;       // "btnGroupRight"
    QToolButton* m_groupRemoveButton = nullptr;    // "btnGroupLeft"
    QToolButton* m_groupAddAllButton = nullptr;    // "btnGroupAllRight"
    QToolButton* m_groupRemoveAllButton = nullptr; // "btnGroupAllLeft"
    QWidget* m_fieldListPanel = nullptr;
    QLabel* m_groupLabel = nullptr;
    QListWidget* m_fieldList = nullptr; // text = label, data = field name
    QToolButton* m_groupUpButton = nullptr;
    QToolButton* m_groupDownButton = nullptr;
    QWidget* m_sortingSection = nullptr; // "Panel3"
    QWidget* m_sortToolPanel = nullptr;
    QToolButton* m_sortAddButton = nullptr;       // "btnSortRight"
    QToolButton* m_sortRemoveButton = nullptr;    // "btnSortLeft"
    QToolButton* m_sortAddAllButton = nullptr;    // "btnSortAllRight"
    QToolButton* m_sortRemoveAllButton = nullptr; // "btnSortAllLeft"
    QWidget* m_sortListPanel = nullptr;
    QLabel* m_sortLabel = nullptr;
    QTableWidget* m_sortList = nullptr; // key | value (TNS_ASC / TNS_DESC)
    QToolButton* m_sortUpButton = nullptr;
    QToolButton* m_sortDownButton = nullptr;
    QWidget* m_buttonPanel = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QWidget* m_columnsSplitterHandle = nullptr;  // "VSplitter"
    QWidget* m_sectionsSplitterHandle = nullptr; // "HSplitter"

    QPointer<TBaseForm> m_form;
    QPointer<kit::DataGrid> m_grid;
    bool m_hooked = false;
    bool m_restored = false;
};
