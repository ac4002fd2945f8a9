#pragma once
#include "kit/data/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace kit {

class DataSet;
class DataSource;
class Field;

// Ties one editor to (data source, field name). It follows the source's
// signals and calls onDataChange whenever what the editor shows may be stale
// (scroll, reset, open/close, a change of its field, another data set bound),
// and onStateChange when the data set's state changes.
//
// The field is looked up by name on each use: fields are rebuilt when a data
// set is opened with another statement, so a pointer would not stay valid.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    DataSet* dataSet() const;
    // The field of the current row; nullptr when unbound, closed or absent.
    Field* field() const;
    bool isActive() const { return field() != nullptr; }
    bool isEditing() const;
    // Whether the user may change the value at all: bound to an open data set,
    // neither the data set, the field nor the source read-only or disabled.
    // Rights are not known here; the data set's hooks decide on edit().
    bool canModify() const;

    // Puts the data set into edit state (no-op when editing). A refusal by a
    // rights hook (Abort) returns false silently; any other error is shown in
    // the standard error box and returns false.
    bool edit();
    // True while edit() runs: the editor must not reload its contents then,
    // or the keystroke that started the edit would be lost.
    bool isStartingEdit() const { return m_startingEdit; }
    // True while onDataChange shows the row a reset left current. The data
    // set scrolls to that row next; that second call is left out when
    // nothing came in between, so an editor shows the row as it would
    // after both.
    bool isShowingReset() const { return m_showingReset; }

    std::function<void()> onDataChange;
    std::function<void()> onStateChange;
    // Writes pending input; false when the input was refused.
    std::function<bool()> onUpdateRecord;
    ~FieldLink() override;

private:
    void rebind();
    void dataChanged();
    void dataReset();
    void scrolled();
    void stateChanged();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_startingEdit = false;
    Bookmark m_shownAtReset = 0; // the row shown on the last reset, until anything else comes
    bool m_showingReset = false;
};

} // namespace kit
