#pragma once
#include "kit/grid/DbEditorBase.h"

#include <QPlainTextEdit>

namespace kit {

// A multi-line, word-wrapping text editor bound to a field (comments, causes,
// measures). Enter starts a new line; the text is written when the editor is
// left; Tab moves to the next editor. Limited to the field's length.
class DbMemo : public QPlainTextEdit, public DbEditorBase {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setReadOnly(bool readOnly) { DbEditorBase::setReadOnly(readOnly); }
    bool isReadOnly() const { return DbEditorBase::isReadOnly(); }
    QString text() const { return toPlainText(); }
    // 0 = no limit; taken from the field's size when bound.
    int maxLength() const { return m_maxLength; }

protected:
    void showField(Field* f) override;
    void writeField(Field* f) override;
    void applyReadOnly(bool readOnly) override;
    QLineEdit* buttonHost() const override { return nullptr; }

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void init();
    void contentsEdited();
    void setTextQuietly(const QString& text);
    void replaceText(const QString& text);

    int m_maxLength = 0;
    QString m_accepted; // the text before the user's last change
    bool m_quiet = false;
};

} // namespace kit
