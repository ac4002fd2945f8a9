#pragma once
#include "kit/grid/FieldLink.h"

#include <QIcon>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QWidget;

namespace kit {

class DataSet;
class DataSource;
class Field;

// What every editor bound to a field shares:
//  - it shows the field of the data set's current row and follows scrolls,
//    resets and changes of that field;
//  - the user's first change puts the data set into edit state; a refusal
//    (a rights hook throwing Abort) puts the shown value back silently;
//  - typed input is written to the field when the editor is left or Enter is
//    pressed; the record itself is never posted here;
//  - input the field cannot take is reported in the standard error box, the
//    record stays in edit and the focus comes back to the editor;
//  - it is read-only while its field, data set or source is read-only or
//    disabled, or while setReadOnly(true) is set;
//  - edit buttons at its right edge, and the enter/exit/change callbacks.
//
// The widget classes (DbEdit, DbComboBox, ...) derive from a Qt widget and
// from this class; they supply showing, writing and the read-only look.
class DbEditorBase {
public:
    explicit DbEditorBase(QWidget* self);
    virtual ~DbEditorBase();
    DbEditorBase(const DbEditorBase&) = delete;
    DbEditorBase& operator=(const DbEditorBase&) = delete;

    DataSource* dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource* source) { m_link->setDataSource(source); }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString& name) { m_link->setFieldName(name); }
    void bind(DataSource* source, const QString& fieldName);
    DataSet* dataSet() const { return m_link->dataSet(); }
    Field* field() const { return m_link->field(); }
    // Bound: a source and a field name are set. An unbound editor keeps its
    // own value (the timesheet's month picker).
    bool isBound() const { return m_link->dataSource() && !m_link->fieldName().isEmpty(); }

    // The editor's own read-only switch (the data's read-only state adds to it).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Whether the user can change the value now.
    bool canModify() const { return !m_readOnly && (!isBound() || m_link->canModify()); }

    // Pending input not yet written to the field.
    bool isModified() const { return m_modified; }
    // Writes pending input to the field. False (after the error message) when
    // the field refuses it; true when written or nothing was pending.
    bool updateRecord();
    // Drops pending input and shows the field's value again.
    void reset();

    // Edit buttons (the "..." of a reference editor). Returns the button's index.
    int addEditButton(const QString& text = QStringLiteral("..."));
    int addEditButton(const QIcon& icon, const QString& toolTip = QString());
    int editButtonCount() const { return int(m_buttons.size()); }
    QAction* editButton(int index) const;
    // Runs as a click on button `index` would.
    void clickEditButton(int index);

    // Callbacks the windows bind their handlers to (editWorkUnitEnter, ...).
    // onEnter: the editor receives the focus (before anything else, so a window
    // can fill a list); onExit: the focus leaves it, after the input has been
    // written; onChange: the shown value changed (by the user, a setter or the
    // data set).
    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::function<void()> onChange;
    std::function<void(int index)> onEditButtonClick;

protected:
    // Shows f's value, or nothing when f is null (unbound, closed).
    virtual void showField(Field* f) = 0;
    // Writes the pending input to f; throws DbError when f cannot take it.
    virtual void writeField(Field* f) = 0;
    // Puts on or takes off the read-only look and behaviour.
    virtual void applyReadOnly(bool readOnly) = 0;
    // The line edit that carries edit buttons; nullptr when there is none.
    virtual QLineEdit* buttonHost() const = 0;
    // Takes pending input of an unbound editor; false (after a message) when
    // it is not acceptable. The default takes anything.
    virtual bool commitUnbound() { return true; }

    // The user is changing the contents: starts the edit. False when refused:
    // the field's value is shown again and the change must be dropped.
    bool beginEdit();
    // The user changed the contents (after beginEdit succeeded).
    void userChanged();
    // The user picked a value (from a list or calendar): write it at once.
    bool commitNow();
    // Shows the field again (or keeps pending input while starting an edit).
    void refresh();
    void changed();
    // Call from focusInEvent / focusOutEvent.
    void focusEntered(Qt::FocusReason reason);
    void focusLeft(Qt::FocusReason reason);
    // Enter: write the input. Escape: drop it. True when the key was handled.
    bool handleKey(int key);

    // The focus is in a window of the editor's own (its list, its calendar).
    bool focusInOwnPopup() const;
    bool isLoading() const { return m_loading; }
    FieldLink* link() const { return m_link; }
    QWidget* widget() const { return m_self; }
    void updateReadOnly();

private:
    QWidget* m_self;
    FieldLink* m_link;
    QList<QAction*> m_buttons;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_loading = false;
    bool m_entered = false;
    bool m_writing = false;
    bool m_lastReadOnly = false;
    bool m_readOnlyApplied = false;
};

} // namespace kit
