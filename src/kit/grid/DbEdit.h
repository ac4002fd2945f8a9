#pragma once
#include "kit/grid/DbEditorBase.h"

#include <QLineEdit>

namespace kit {

// A one-line text editor bound to a field: text, numbers, or any field shown
// as its display text. Limited to the field's length. With setReadOnly(true)
// it is the read-only edit of a record panel (a unit, a currency name).
class DbEdit : public QLineEdit, public DbEditorBase {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    DbEdit(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    // Hides QLineEdit's own switch: the editor's flag adds to the data's state.
    void setReadOnly(bool readOnly) { DbEditorBase::setReadOnly(readOnly); }
    // Pending input not yet written to the field (not QLineEdit's flag).
    bool isModified() const { return DbEditorBase::isModified(); }
    bool isReadOnly() const { return DbEditorBase::isReadOnly(); }

protected:
    void showField(Field* f) override;
    void writeField(Field* f) override;
    void applyReadOnly(bool readOnly) override;
    QLineEdit* buttonHost() const override { return const_cast<DbEdit*>(this); }

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void init();
};

} // namespace kit
