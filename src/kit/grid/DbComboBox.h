#pragma once
#include "kit/grid/DbEditorBase.h"

#include <QComboBox>
#include <QStringList>

namespace kit {

// A text editor with a drop-down list of suggestions: the user types any text
// or picks one of the items. The window fills the list, typically in onEnter
// (each time the editor gets the focus) from the values already used.
// Typed text is written when the editor is left or Enter is pressed; a value
// picked from the list is written at once.
class DbComboBox : public QComboBox, public DbEditorBase {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    DbComboBox(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    // Replaces the list; the text shown stays as it is.
    void setItems(const QStringList& items);
    QStringList items() const;
    QString text() const { return currentText(); }
    // As the user picking item `index` from the list.
    void pickItem(int index);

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
    void setTextQuietly(const QString& text);
    bool m_quiet = false;
};

} // namespace kit
