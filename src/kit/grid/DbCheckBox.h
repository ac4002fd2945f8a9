#pragma once
#include "kit/grid/DbEditorBase.h"

#include <QCheckBox>

namespace kit {

// A check box bound to a field. The field's text is compared with the checked
// and unchecked values ("True"/"False" by default, "+"/"-" for the views'
// flag texts; several alternatives may be given separated by ";"). A yes/no
// field is read by its value whatever the texts. A toggle by the user is
// written at once (as the first of the values); the record is not posted.
class DbCheckBox : public QCheckBox, public DbEditorBase {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    DbCheckBox(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    QString valueChecked() const { return m_checked; }
    void setValueChecked(const QString& v);
    QString valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString& v);
    void setValues(const QString& checked, const QString& unchecked);

    void setReadOnly(bool readOnly) { DbEditorBase::setReadOnly(readOnly); }
    bool isReadOnly() const { return DbEditorBase::isReadOnly(); }

protected:
    void showField(Field* f) override;
    void writeField(Field* f) override;
    void applyReadOnly(bool readOnly) override;
    QLineEdit* buttonHost() const override { return nullptr; }
    void nextCheckState() override;

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void init();
    static bool matches(const QString& text, const QString& values);
    static QString firstOf(const QString& values);

    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

} // namespace kit
