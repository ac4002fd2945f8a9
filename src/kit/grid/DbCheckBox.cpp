/*
 * Shows a field as a check mark and writes the user's toggle back. The editor base calls showField
 * to bring the field's value into the box and writeField to store the box's state; nextCheckState
 * stands between the click and the toggle. Changing the value texts refreshes the box, since the
 * same field text may now mean the other state.
 */
#include "kit/grid/DbCheckBox.h"

#include "kit/data/Field.h"

#include <QButtonGroup>
#include <QFocusEvent>

namespace kit {

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , DbEditorBase(this)
{
    init();
}

DbCheckBox::DbCheckBox(DataSource* source, const QString& fieldName, QWidget* parent)
    : QCheckBox(parent)
    , DbEditorBase(this)
{
    init();
    bind(source, fieldName);
}

void DbCheckBox::init()
{
    connect(this, &QCheckBox::stateChanged, this, [this] { changed(); });
    refresh();
}

void DbCheckBox::setValueChecked(const QString& v)
{
    m_checked = v;
    refresh();
}

void DbCheckBox::setValueUnchecked(const QString& v)
{
    m_unchecked = v;
    refresh();
}

void DbCheckBox::setValues(const QString& checked, const QString& unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

bool DbCheckBox::matches(const QString& text, const QString& values)
{
    // Spaces around the alternatives are dropped but those in text are not: "yes" matches "True;
    // Yes", " yes" does not.
    for (const QString& v : values.split(';'))
        if (text.compare(v.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString DbCheckBox::firstOf(const QString& values)
{
    return values.section(';', 0, 0).trimmed();
}

void DbCheckBox::showField(Field* f)
{
    // An unbound box keeps the state it has; a bound one with no field, or with a null value,
    // shows unchecked.
    if (!f && !isBound())
        return;
    bool on = false;
    if (f && !f->isNull())
        on = f->dataType() == FieldType::Boolean ? f->asBoolean() : matches(f->asString(), m_checked);
    if (isChecked() == on)
        return;
    // Unchecking a button of no group makes Qt collect every button under
    // its parent (the whole record panel) to learn that it is in no group;
    // a group of its own for the moment answers at once, and unchecks it
    // the same way.
    if (!on && !group() && !autoExclusive()) {
        QButtonGroup alone;
        // A button group is exclusive by default, and an exclusive group refuses to uncheck its
        // checked button.
        alone.setExclusive(false);
        alone.addButton(this);
        setChecked(false);
        alone.removeButton(this);
        return;
    }
    setChecked(on);
}

void DbCheckBox::writeField(Field* f)
{
    const QString v = firstOf(isChecked() ? m_checked : m_unchecked);
    // A yes/no field gets the text when it is one of these words; with another, such as "On", the
    // state itself is stored.
    if (f->dataType() == FieldType::Boolean && !matches(v, QStringLiteral("1;0;true;false;+;-;yes;no")))
        f->setValue(isChecked());
    else
        f->setAsString(v);
}

void DbCheckBox::applyReadOnly(bool readOnly)
{
    Q_UNUSED(readOnly);
}

void DbCheckBox::nextCheckState()
{
    // Qt comes here for a click but not for setChecked, so showField never starts an edit. When
    // beginEdit refuses, the mark stays as it was.
    if (!beginEdit())
        return;
    QCheckBox::nextCheckState();
    if (isBound())
        commitNow();
}

void DbCheckBox::focusInEvent(QFocusEvent* e)
{
    focusEntered(e->reason());
    QCheckBox::focusInEvent(e);
}

void DbCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    focusLeft(e->reason());
}

} // namespace kit
