/*
 * Runs the stored check ahead of the base editor's handling of leaving and Enter.
 */
#include "jobs/HoursEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

void THoursEdit::focusOutEvent(QFocusEvent* e)
{
    // A popup or another window taking the focus is not leaving.
    if (m_beforeLeave && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        m_beforeLeave();
    kit::DbEdit::focusOutEvent(e);
}

void THoursEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_beforeLeave && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        m_beforeLeave();
    kit::DbEdit::keyPressEvent(e);
}
