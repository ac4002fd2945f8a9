#pragma once
#include "kit/grid/DbEditorBase.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QStandardItemModel;
class QTreeView;

namespace kit {

// A lookup editor: the bound field holds a key (IMaterial); the editor shows
// the list field (Mat) of the list data set's row with that key (ID_Material)
// and offers the list's rows to choose from, either as a plain list or as a
// grid of several list fields with titles, sortable by title and resizable.
//
// The user may type: on leaving (or Enter) a text equal to the list field of a
// row (exactly, else ignoring letter case) selects that row; an empty text
// clears the key. A text that matches no row is dropped (the old value comes
// back), unless acceptTypedText is set: then the key becomes null and the text
// stays as text(), so the window's exit handler can create the row and set
// its key with setKeyValue().
//
// While it shows a key, the list data set is moved to that row (when
// syncListPosition, the default), so editors on the list source show the
// chosen row's other fields.
class DbLookupCombo : public QComboBox, public DbEditorBase {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    DbLookupCombo(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);
    ~DbLookupCombo() override;

    DataSource* listSource() const { return m_listSource; }
    void setListSource(DataSource* source);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString& name);
    QString listField() const { return m_listField; }
    void setListField(const QString& name);
    // One call for the list: source, key field, shown field.
    void setLookup(DataSource* listSource, const QString& keyField, const QString& listField);
    // Fields of the drop-down grid; titles are their display labels. Empty
    // (the default) gives a plain list of the list field.
    QStringList dropDownFields() const { return m_dropDownFields; }
    void setDropDownFields(const QStringList& fields);

    bool acceptsTypedText() const { return m_acceptTyped; }
    void setAcceptTypedText(bool accept) { m_acceptTyped = accept; }
    bool syncListPosition() const { return m_syncList; }
    void setSyncListPosition(bool sync) { m_syncList = sync; }

    // The key shown: the field's value (bound) or the editor's own (unbound).
    QVariant keyValue() const;
    // Bound: writes the key to the field (the data set goes into edit).
    void setKeyValue(const QVariant& key);
    QString text() const { return currentText(); }

    // The list field's text of the list row with this key; null when none.
    QString textOfKey(const QVariant& key) const;
    // The key of the row whose list field is text; invalid when none.
    QVariant keyOfText(const QString& text) const;

    // As the user choosing the row with this key from the drop-down.
    void pickKey(const QVariant& key);
    // The drop-down's model (filled from the list on demand) and its grid
    // (nullptr without drop-down fields).
    QStandardItemModel* listModel();
    QTreeView* dropDownGrid() const { return m_grid; }
    void reloadList();

    void setReadOnly(bool readOnly) { DbEditorBase::setReadOnly(readOnly); }
    bool isReadOnly() const { return DbEditorBase::isReadOnly(); }

    void showPopup() override;

protected:
    void showField(Field* f) override;
    void writeField(Field* f) override;
    void applyReadOnly(bool readOnly) override;
    QLineEdit* buttonHost() const override { return lineEdit(); }

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void init();
    void listChanged();
    void setTextQuietly(const QString& text);
    void showKey(const QVariant& key);
    void moveListTo(const QVariant& key);
    void writeKey(Field* f, const QVariant& key);
    DataSet* listDataSet() const;
    int rowOfKey(const QVariant& key) const;
    void setupView();

    QPointer<DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listConnections;
    QString m_keyField;
    QString m_listField;
    QStringList m_dropDownFields;
    QStandardItemModel* m_model = nullptr;
    QTreeView* m_grid = nullptr;
    bool m_modelDirty = true;
    bool m_acceptTyped = false;
    bool m_syncList = true;
    bool m_quiet = false;
    bool m_keepTyped = false;
    bool m_moving = false;
    QVariant m_key; // the unbound key
};

} // namespace kit
