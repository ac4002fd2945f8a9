#include "kit/grid/DbEditorBase.h"

#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "kit/grid/EditButtons.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QWidget>

namespace kit {

DbEditorBase::DbEditorBase(QWidget* self)
    : m_self(self)
    , m_link(new FieldLink(self))
{
    // A record panel's texts change on every move through the records, and
    // laying them out with the font's full shaping (kerning) was most of the
    // cost of showing the next record. Scripts that need shaping keep it;
    // everything else of the font still comes from the window.
    QFont plain;
    plain.setStyleStrategy(QFont::PreferNoShaping);
    self->setFont(plain);
    m_link->onDataChange = [this] { refresh(); };
    m_link->onStateChange = [this] { updateReadOnly(); };
    m_link->onUpdateRecord = [this] { return updateRecord(); };
}

DbEditorBase::~DbEditorBase()
{
    // The widget part still exists but this part does not: no more calls in.
    m_link->onDataChange = nullptr;
    m_link->onStateChange = nullptr;
    m_link->onUpdateRecord = nullptr;
    delete m_link;
}

void DbEditorBase::bind(DataSource* source, const QString& fieldName)
{
    // The name first, so that the source's first refresh finds the field.
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DbEditorBase::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
}

void DbEditorBase::updateReadOnly()
{
    const bool ro = !canModify();
    if (m_readOnlyApplied && ro == m_lastReadOnly)
        return;
    m_readOnlyApplied = true;
    m_lastReadOnly = ro;
    applyReadOnly(ro);
}

void DbEditorBase::refresh()
{
    if (m_link->isStartingEdit())
        return;
    m_loading = true;
    try {
        showField(m_link->field());
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    m_modified = false;
    updateReadOnly();
}

void DbEditorBase::reset()
{
    refresh();
}

void DbEditorBase::changed()
{
    if (onChange)
        runGuarded(onChange);
}

bool DbEditorBase::beginEdit()
{
    if (!isBound())
        return !m_readOnly;
    if (!canModify() || !m_link->edit()) {
        refresh();
        return false;
    }
    return true;
}

void DbEditorBase::userChanged()
{
    m_modified = true;
}

bool DbEditorBase::updateRecord()
{
    if (!m_modified || m_writing)
        return true;
    if (!isBound()) {
        if (!commitUnbound()) {
            if (!m_self->hasFocus())
                m_self->setFocus(Qt::OtherFocusReason);
            return false;
        }
        m_modified = false;
        return true;
    }
    Field* f = m_link->field();
    if (!f) {
        m_modified = false;
        return true;
    }
    // The record may have been posted or cancelled behind the editor's back.
    if (!m_link->isEditing() && !beginEdit())
        return true;
    m_writing = true;
    try {
        writeField(m_link->field());
    } catch (const Abort&) {
        m_writing = false;
        refresh();
        return true;
    } catch (...) {
        m_writing = false;
        showErrorBox(exceptionMessage(std::current_exception()));
        if (!m_self->hasFocus())
            m_self->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_writing = false;
    m_modified = false;
    return true;
}

bool DbEditorBase::commitNow()
{
    userChanged();
    return updateRecord();
}

void DbEditorBase::focusEntered(Qt::FocusReason reason)
{
    Q_UNUSED(reason);
    updateReadOnly();
    if (m_entered)
        return;
    m_entered = true;
    if (onEnter)
        runGuarded(onEnter);
}

bool DbEditorBase::focusInOwnPopup() const
{
    // A combo box's list takes the focus from it twice: once as a popup
    // opening, then again, for an ordinary reason, as the list's own view.
    for (const QWidget* w : {QApplication::focusWidget(), QApplication::activePopupWidget()}) {
        bool window = false;
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            if (p == m_self) {
                if (window)
                    return true;
                break;
            }
            window = window || p->isWindow();
        }
    }
    return false;
}

void DbEditorBase::focusLeft(Qt::FocusReason reason)
{
    // A popup (the editor's own list or calendar, a menu) or another window
    // taking the focus does not leave the editor.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || focusInOwnPopup())
        return;
    if (!m_entered || m_writing)
        return;
    if (!updateRecord())
        return;
    m_entered = false;
    if (onExit)
        runGuarded(onExit);
}

bool DbEditorBase::handleKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return !updateRecord();
    if (key == Qt::Key_Escape && m_modified) {
        reset();
        return true;
    }
    return false;
}

int DbEditorBase::addEditButton(const QString& text)
{
    QAction* a = EditButtons::add(m_self, buttonHost(), EditButtons::textIcon(text, m_self), text);
    m_buttons << a;
    const int index = int(m_buttons.size()) - 1;
    QObject::connect(a, &QAction::triggered, m_link, [this, index] { clickEditButton(index); });
    return index;
}

int DbEditorBase::addEditButton(const QIcon& icon, const QString& toolTip)
{
    QAction* a = EditButtons::add(m_self, buttonHost(), icon, toolTip);
    m_buttons << a;
    const int index = int(m_buttons.size()) - 1;
    QObject::connect(a, &QAction::triggered, m_link, [this, index] { clickEditButton(index); });
    return index;
}

QAction* DbEditorBase::editButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void DbEditorBase::clickEditButton(int index)
{
    if (onEditButtonClick)
        runGuarded([&] { onEditButtonClick(index); });
}

} // namespace kit
