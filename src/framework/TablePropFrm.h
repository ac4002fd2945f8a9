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
    // Refills the lists from the grid (on attach and every activation).
    void FillLists();

    // --- components -----------------------------------------------------------
    QWidget* ColumnListPanel = nullptr;
    QListWidget* ColumnList = nullptr; // checkable items; data = column index in the grid
    QToolButton *btnColumnUp = nullptr, *btnColumnDown = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr; // grouping section
    QWidget* GroupToolPanel = nullptr;
    QToolButton *btnGroupRight = nullptr, *btnGroupLeft = nullptr, *btnGroupAllRight = nullptr,
                *btnGroupAllLeft = nullptr;
    QWidget* FieldListPanel = nullptr;
    QLabel* labGroup = nullptr;
    QListWidget* FieldList = nullptr; // text = label, data = field name
    QToolButton *btnGroupUp = nullptr, *btnGroupDown = nullptr;
    QWidget* Panel3 = nullptr; // sorting section
    QWidget* SortToolPanel = nullptr;
    QToolButton *btnSortRight = nullptr, *btnSortLeft = nullptr, *btnSortAllRight = nullptr,
                *btnSortAllLeft = nullptr;
    QWidget* SortListPanel = nullptr;
    QLabel* labSort = nullptr;
    QTableWidget* SortList = nullptr; // key | value (TNS_ASC / TNS_DESC)
    QToolButton *btnSortUp = nullptr, *btnSortDown = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton *btnApply = nullptr, *btnClose = nullptr;
    QWidget *VSplitter = nullptr, *HSplitter = nullptr; // splitter handles

    // --- handlers -------------------------------------------------------------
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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

    QPointer<TBaseForm> m_form;
    QPointer<kit::DataGrid> m_grid;
    bool m_hooked = false;
    bool m_restored = false;
};
