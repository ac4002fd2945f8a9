#include "kit/grid/DbComboBox.h"

#include "kit/data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace kit {

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent)
    , DbEditorBase(this)
{
    init();
}

DbComboBox::DbComboBox(DataSource* source, const QString& fieldName, QWidget* parent)
    : QComboBox(parent)
    , DbEditorBase(this)
{
    init();
    bind(source, fieldName);
}

void DbComboBox::init()
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No completer: inline completion changes what the user typed, and a
    // completer's popup swallows the focus-out that writes the value.
    setCompleter(nullptr);
    // textEdited fires for typing but not for setText, so a text set by code never starts an edit
    // here.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (beginEdit())
            userChanged();
    });
    // blockSignals on the combo box doesn't silence its line edit, which is why m_quiet is needed
    // as well.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_quiet)
            changed();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { pickItem(index); });
    refresh();
}

void DbComboBox::setTextQuietly(const QString& text)
{
    // Compared before anything moves: dropping the current item empties the line edit, and that
    // passing state must not be reported as a change.
    const bool changedText = lineEdit()->text() != text;
    m_quiet = true;
    const bool blocked = blockSignals(true);
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    // Puts back the earlier state instead of plain false, so a caller that had blocked the signals
    // keeps them blocked.
    blockSignals(blocked);
    m_quiet = false;
    if (changedText)
        changed();
}

void DbComboBox::setItems(const QStringList& items)
{
    const QString keep = lineEdit()->text();
    // Read before the list is touched, because clear() also wipes the text. Text typed but not yet
    // written is put back and reported again at the end.
    const bool wasModified = isModified();
    m_quiet = true;
    const bool blocked = blockSignals(true);
    clear();
    addItems(items);
    // Qt may make the first item added to an empty list the current one, which would look like a
    // choice.
    setCurrentIndex(-1);
    lineEdit()->setText(keep);
    blockSignals(blocked);
    m_quiet = false;
    if (wasModified)
        userChanged();
}

QStringList DbComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void DbComboBox::pickItem(int index)
{
    if (index < 0 || index >= count())
        return;
    // Copied before beginEdit, so whatever starting the edit does to the list can't change what
    // was picked.
    const QString picked = itemText(index);
    if (!beginEdit())
        return;
    setTextQuietly(picked);
    commitNow();
}

void DbComboBox::showPopup()
{
    if (!canModify())
        return;
    QComboBox::showPopup();
}

void DbComboBox::showField(Field* f)
{
    if (!f && !isBound())
        return;
    // A string field of size 20 takes 20 characters; other fields, or a size of 0, get QLineEdit's
    // default limit. It is set before the text, which QLineEdit cuts to the limit in force.
    const int length = f && f->dataType() == FieldType::String && f->size() > 0 ? f->size() : 32767;
    if (lineEdit()->maxLength() != length)
        lineEdit()->setMaxLength(length);
    // The same text with no item chosen is left as it is: setting it lays
    // it out again, on every move of the record.
    const QString text = f ? f->displayText() : QString();
    if (lineEdit()->text() != text || currentIndex() != -1) {
        setTextQuietly(text);
        // Shows the beginning of a text too long for the box.
        lineEdit()->setCursorPosition(0);
    } else {
        if (lineEdit()->hasSelectedText())
            lineEdit()->deselect();
        if (lineEdit()->cursorPosition() != 0)
            lineEdit()->setCursorPosition(0);
    }
}

void DbComboBox::writeField(Field* f)
{
    f->setAsString(lineEdit()->text());
}

void DbComboBox::applyReadOnly(bool readOnly)
{
    lineEdit()->setReadOnly(readOnly);
}

void DbComboBox::focusInEvent(QFocusEvent* e)
{
    focusEntered(e->reason());
    QComboBox::focusInEvent(e);
}

void DbComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    focusLeft(e->reason());
}

void DbComboBox::keyPressEvent(QKeyEvent* e)
{
    if (!canModify() &&
        (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
         e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
        e->accept();
        return;
    }
    if (handleKey(e->key())) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DbComboBox::wheelEvent(QWheelEvent* e)
{
    // Scrolling over a record panel must not change values in passing.
    e->ignore();
}

} // namespace kit
