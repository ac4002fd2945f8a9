#pragma once
// A one-column catalogue (conditions of use, makers, material names, supply
// states, person statuses), edited right in its grid: one column as wide as
// the grid, Insert and a confirmed Ctrl+Delete, an untouched new row dropped
// on leaving.

#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;
class TMaterialForm;
class TZundADOQuery;
class TZundDBGrid;

namespace kit {
class DataSet;
class DataSource;
class TabSheet;
} // namespace kit

class TCatalogueTab : public QObject {
    Q_OBJECT
public:
    // Object names, the table and its columns of one catalogue.
    struct Design {
        const char* rows;
        const char* source;
        const char* grid;
        const char* table;
        const char* nameField;
        const char* keyField;
        const char* titleKey;
        // The current row is found again after the rows are read anew.
        bool remembersRow;
        // The rows' field carries the caption as well (for their other lists).
        bool labelsRows;
    };

    // listedOn: the tab whose editor lists these rows too (or none).
    TCatalogueTab(TMaterialForm& form, kit::TabSheet* sheet, const Design& design, kit::TabSheet* listedOn);

    kit::TabSheet* sheet() const;
    kit::DataSet* rows() const;
    kit::DataSource* source() const;

    void TranslateTexts();
    // The tab was shown (open) or hidden.
    void Show(bool open);
    // The rows as the list of an editor on another tab: opened and closed
    // with that tab unless their own tab shows.
    void OpenAsList();
    void CloseAsList();
    // Moves to the row with this key, clearing the filter when it hides it.
    bool ShowRecord(const QVariant& key);

Q_SIGNALS:
    // A row was saved.
    void rowsSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateDataSet();
    void CreateGrid();
    bool KeyDown(QKeyEvent* e);
    void Leave();
    void FitColumn();
    // A catalogue's filter holds on its own tab only: its rows are also the
    // list of an editor on the materials tab, which needs them all.
    void ScopeFilter(bool onItsTab);
    void FocusChanged(QWidget* old, QWidget* now);

    TMaterialForm& m_form;
    kit::TabSheet* m_sheet;
    kit::TabSheet* m_listedOn;
    Design m_design;
    TZundADOQuery* m_rows = nullptr;
    kit::DataSource* m_source = nullptr;
    TZundDBGrid* m_grid = nullptr;
};
