#include "kit/grid/DbMemo.h"

#include "kit/data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace kit {

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , DbEditorBase(this)
{
    init();
}

DbMemo::DbMemo(DataSource* source, const QString& fieldName, QWidget* parent)
    : QPlainTextEdit(parent)
    , DbEditorBase(this)
{
    init();
    bind(source, fieldName);
}

void DbMemo::init()
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_quiet && !isLoading())
            contentsEdited();
    });
    refresh();
}

void DbMemo::setTextQuietly(const QString& text)
{
    m_quiet = true;
    replaceText(text);
    m_quiet = false;
    m_accepted = text;
}

// What setPlainText leaves (the text, the caret at the start, no undo
// history, not modified, the top in view), by one edit of the document:
// setPlainText lays the text out three times over (a selection of the
// whole, the change, the caret's place), the edit once or when it shows.
void DbMemo::replaceText(const QString& text)
{
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // clears the history
    const int oldEnd = doc->characterCount() - 1;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    // The new text goes in after the old one, then the old one goes: a
    // caret inside the old text ends at the start without being moved.
    edit.setPosition(oldEnd);
    edit.insertText(text);
    edit.setPosition(0);
    edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    const QTextCursor caret = textCursor();
    if (caret.position() != 0 || caret.hasSelection())
        setTextCursor(QTextCursor(doc));
    else if (verticalScrollBar()->value() != verticalScrollBar()->minimum())
        ensureCursorVisible();
}

void DbMemo::contentsEdited()
{
    QString now = toPlainText();
    if (!beginEdit())
        return; // refresh() has put the field's text back
    if (m_maxLength > 0 && now.size() > m_maxLength) {
        // Refuse the part that does not fit, keeping the caret where it was.
        const int pos = std::min(textCursor().position(), int(m_accepted.size()));
        setTextQuietly(m_accepted);
        QTextCursor c = textCursor();
        c.setPosition(pos);
        setTextCursor(c);
        return;
    }
    m_accepted = now;
    userChanged();
    changed();
}

void DbMemo::showField(Field* f)
{
    m_maxLength = f && f->dataType() == FieldType::String ? f->size() : 0;
    const QString text = f ? f->displayText() : QString();
    if (toPlainText() != text) {
        setTextQuietly(text);
        changed();
    }
    m_accepted = text;
}

void DbMemo::writeField(Field* f)
{
    f->setAsString(toPlainText());
}

void DbMemo::applyReadOnly(bool readOnly)
{
    QPlainTextEdit::setReadOnly(readOnly);
}

void DbMemo::focusInEvent(QFocusEvent* e)
{
    focusEntered(e->reason());
    QPlainTextEdit::focusInEvent(e);
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    focusLeft(e->reason());
}

void DbMemo::keyPressEvent(QKeyEvent* e)
{
    // Enter belongs to the text here; only Escape is the editor's.
    if (e->key() == Qt::Key_Escape && handleKey(e->key())) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

} // namespace kit
