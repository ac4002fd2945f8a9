#pragma once
// The persons tab: the list over the record panel and new persons; the
// status editor picks from its own copy of the statuses.

#include <QObject>

class QLabel;
class QWidget;
class TCatalogueTab;
class TMaterialForm;
class TRecordListPanel;
class TZundADODataSet;
class TZundDBGrid;

namespace kit {
class DataSet;
class DataSource;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class TabSheet;
} // namespace kit

class TPersonsTab : public QObject {
    Q_OBJECT
public:
    // statuses: the tab the status editor's button shows.
    TPersonsTab(TMaterialForm& form, kit::TabSheet* sheet, TCatalogueTab* statuses);

    TRecordListPanel* listPanel() const;

    void TranslateTexts();
    void LayOutRecordPanel();
    void FitEditors();
    // The tab was shown (open) or hidden.
    void Show(bool open);
    bool ShowRecord(const QVariant& key);

private:
    void CreateDataSets();
    void CreateList();
    void CreateRecordPanel();
    void BindHooks();
    void BeforeInsert();
    void AfterPost();
    void FocusChanged(QWidget* old, QWidget* now);

    TMaterialForm& m_form;
    kit::TabSheet* m_sheet;
    TCatalogueTab* m_statuses;
    kit::DataSet* m_list = nullptr; // plain
    kit::DataSource* m_listSource = nullptr;
    TZundADODataSet* m_record = nullptr;
    kit::DataSource* m_recordSource = nullptr;
    // Plain: the status editor's list, read unasked.
    kit::DataSet* m_statusList = nullptr;
    kit::DataSource* m_statusListSource = nullptr;
    TRecordListPanel* m_panel = nullptr;
    TZundDBGrid* m_listGrid = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLabel* m_phoneLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_commentsLabel = nullptr;
    kit::DbEdit* m_nameEditor = nullptr;
    kit::DbEdit* m_addressEditor = nullptr;
    kit::DbEdit* m_phoneEditor = nullptr;
    kit::DbLookupCombo* m_statusEditor = nullptr;
    kit::DbMemo* m_commentsEditor = nullptr;
};
