#pragma once
// What every record tab of the job window shares: a record data set over
// one table row that follows the current row of a view through its key, a
// grid over the view and a record panel of editors over the record.
//
//  - insert: the record leaves its view while the new row is made, gets the
//    table's defaults, is stored at once and the view stands on it;
//  - post: the view is read again on the same row number, or, after a new
//    row, the record follows the view again and the view stands on the row;
//  - delete: the view is read again on the same row number (or its last);
//  - the view keeps its row across closing and opening;
//  - leaving the record panel posts the record.
// The table's own rules (defaults, the object of a row, what a delete asks)
// are the window's handlers on the record data set.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace kit {
class DataGrid;
class DataSet;
class DataSource;
} // namespace kit

class TRecordTable : public QObject {
    Q_OBJECT
public:
    struct Parts {
        kit::DataSet* record = nullptr;        // "select * from T where K = :K;"
        kit::DataSet* view = nullptr;          // the grid's view
        kit::DataSource* viewSource = nullptr; // the record's master
        QString table;                         // the table a new row goes to
        QString keyField;                      // the key in the table and the view
        QWidget* panel = nullptr;              // the record panel
        kit::DataGrid* grid = nullptr;         // the grid over the view
    };

    TRecordTable(const Parts& parts, QObject* parent = nullptr);
    ~TRecordTable() override;

    kit::DataSet* record() const { return m_parts.record; }
    kit::DataSet* view() const { return m_parts.view; }
    kit::DataSource* viewSource() const { return m_parts.viewSource; }
    QString table() const { return m_parts.table; }
    QString keyField() const { return m_parts.keyField; }
    QWidget* panel() const { return m_parts.panel; }
    kit::DataGrid* grid() const { return m_parts.grid; }

    // The table's defaults of a new row (the fields are set, not posted).
    std::function<void()> onDefaults;
    // Whether the window grants a right letter; without it every right is.
    std::function<bool(const QString& letter)> hasRight;
    // The editor that takes the focus after an insert.
    QPointer<QWidget> firstEditor;

    // The record follows the view / is on its own while a new row is made.
    bool isAttached() const;
    void Attach();
    void Detach();

    // --- the rules (bound to the data sets' events) ---------------------------------------
    void BeforeInsert();
    void AfterInsert();
    void AfterPost();
    void AfterCancel();
    void AfterDelete();
    void ViewBeforeClose();
    void ViewAfterOpen();
    // The focus left the record panel.
    void PanelExit();
    // Posts the record when it is editing.
    void PostPending();

    // Moves the view to the row with key; when a filter of the view hides
    // it, the filter is cleared and the row found again. False when the
    // view has no such row.
    bool LocateInView(const QVariant& key);
    // The key of the last row this table stored as new (null before any).
    QVariant lastNewKey() const { return m_newKey; }
    // The key of the view's current row (null when it is empty or closed).
    QVariant viewKey() const;
    QVariant recordKey() const;

private:
    Parts m_parts;
    QVariant m_newKey;
    // The key of the view's row when it closed.
    QVariant m_savedKey;
};
