#pragma once
// The materials tab: the list over the record panel, new, copied and deleted
// materials, the name editor's list, and the table view's filter.

#include <QObject>

class QLabel;
class QWidget;
class TCatalogueTab;
class TMaterialForm;
class TRecordListPanel;
class TZundADOQuery;
class TZundDBGrid;

namespace kit {
class DataGrid;
class DataSet;
class DataSource;
class DbComboBox;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace kit

class TMaterialsTab : public QObject {
    Q_OBJECT
public:
    // The catalogues whose rows its editors list.
    TMaterialsTab(TMaterialForm& form, TCatalogueTab* constructs, TCatalogueTab* makers,
                  TCatalogueTab* names);

    // The list of all materials (the window's main data set).
    kit::DataSet* rows() const;
    TRecordListPanel* listPanel() const;

    void TranslateTexts();
    void LayOutRecordPanel();
    void FitEditors();
    // The tab was shown (open) or hidden.
    void Show(bool open);
    bool ShowRecord(const QVariant& key);
    // Saves the record being edited.
    void PostRecord();
    // Reads the record again, when it is open.
    void RefreshRecord();
    // The editor of a field of the list (null when none).
    QWidget* EditorOf(const QString& field) const;

private:
    void CreateDataSets();
    void CreateTableView();
    void CreateList();
    void CreateRecordPanel();
    void BindHooks();
    void TranslateList();

    // New and copied materials share everything but the source row.
    void NewMaterial(kit::DataSet* source);
    void CopyMaterial();
    void BeforeDelete();
    void AfterDelete();
    // The list shows the saved rows; the other windows are told.
    void Saved();
    // The list and the table view filter the same rows: a filter typed in
    // one shows in the other.
    void SyncFilter(kit::DataGrid* from, kit::DataGrid* to);
    void FocusChanged(QWidget* old, QWidget* now);

    TMaterialForm& m_form;
    TCatalogueTab* m_constructs;
    TCatalogueTab* m_makers;
    TCatalogueTab* m_names;
    kit::DataSet* m_list = nullptr; // plain: never asked for rights
    kit::DataSource* m_listSource = nullptr;
    TZundADOQuery* m_record = nullptr;
    kit::DataSource* m_recordSource = nullptr;
    TRecordListPanel* m_panel = nullptr;
    TZundDBGrid* m_listGrid = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_markLabel = nullptr;
    QLabel* m_constructLabel = nullptr;
    QLabel* m_makerLabel = nullptr;
    QLabel* m_shelfLifeLabel = nullptr;
    QLabel* m_serviceLifeLabel = nullptr;
    QLabel* m_commentsLabel = nullptr;
    kit::DbComboBox* m_nameEditor = nullptr;
    kit::DbEdit* m_markEditor = nullptr;
    kit::DbLookupCombo* m_constructEditor = nullptr;
    kit::DbLookupCombo* m_makerEditor = nullptr;
    kit::DbEdit* m_shelfLifeEditor = nullptr;
    kit::DbEdit* m_serviceLifeEditor = nullptr;
    kit::DbMemo* m_commentsEditor = nullptr;
    // The material to show after a delete (the row above the deleted one).
    int m_deletedNeighbour = 0;
    bool m_syncingFilter = false;
};
