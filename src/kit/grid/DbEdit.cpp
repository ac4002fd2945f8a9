#include "kit/grid/DbEdit.h"

#include "kit/data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kit {

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent)
    , DbEditorBase(this)
{
    init();
}

DbEdit::DbEdit(DataSource* source, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent)
    , DbEditorBase(this)
{
    init();
    bind(source, fieldName);
}

void DbEdit::init()
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (beginEdit())
            userChanged();
    });
    connect(this, &QLineEdit::textChanged, this, [this] { changed(); });
    refresh();
}

void DbEdit::showField(Field* f)
{
    if (!f && !isBound())
        return; // an unbound edit keeps what it holds
    // Setting the length or the text lays the text out again: only what
    // changed is set (the record panel refreshes on every move). The same
    // text leaves the caret at its end, where setting it again put it.
    // A new text shows from its start; after a reset the data set's scroll
    // to the row would show the same text again, so the caret stays at the
    // end where setText puts it.
    const int length = f && f->dataType() == FieldType::String && f->size() > 0 ? f->size() : 32767;
    if (maxLength() != length)
        setMaxLength(length);
    const QString text = f ? f->displayText() : QString();
    if (this->text() != text) {
        setText(text);
        if (!link()->isShowingReset())
            setCursorPosition(0);
    } else if (cursorPosition() != text.size() || hasSelectedText()) {
        setCursorPosition(int(text.size()));
    }
}

void DbEdit::writeField(Field* f)
{
    f->setAsString(text());
}

void DbEdit::applyReadOnly(bool readOnly)
{
    QLineEdit::setReadOnly(readOnly);
}

void DbEdit::focusInEvent(QFocusEvent* e)
{
    focusEntered(e->reason());
    QLineEdit::focusInEvent(e);
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    focusLeft(e->reason());
}

void DbEdit::keyPressEvent(QKeyEvent* e)
{
    if (handleKey(e->key())) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace kit
