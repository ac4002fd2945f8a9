#include "kit/grid/DbEdit.h"

#include "kit/data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kit {

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), DbEditorBase(this) { init(); }

DbEdit::DbEdit(DataSource* source, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent), DbEditorBase(this)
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
        return;   // an unbound edit keeps what it holds
    setMaxLength(f && f->dataType() == FieldType::String && f->size() > 0 ? f->size() : 32767);
    const QString text = f ? f->displayText() : QString();
    if (this->text() != text) {
        setText(text);
        setCursorPosition(0);
    }
}

void DbEdit::writeField(Field* f) { f->setAsString(text()); }

void DbEdit::applyReadOnly(bool readOnly) { QLineEdit::setReadOnly(readOnly); }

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
