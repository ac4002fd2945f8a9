/*
 * Keeps a page's caption, tab flag and handlers, and asks the owning PageControl for its index and
 * active state. Caption and visibility changes are stored first, then passed to the control if
 * there is one.
 */
#include "kit/ui/TabSheet.h"

#include "kit/ui/Application.h"
#include "kit/ui/PageControl.h"

namespace kit {

TabSheet::TabSheet(QWidget* parent)
    : QWidget(parent)
{ }

TabSheet::~TabSheet()
{
    if (m_control)
        m_control->detach(this);
}

void TabSheet::doShow()
{
    if (onShow)
        runGuarded(onShow);
}

void TabSheet::doHide()
{
    if (onHide)
        runGuarded(onHide);
}

int TabSheet::pageIndex() const
{
    return m_control ? m_control->indexOf(this) : -1;
}

void TabSheet::setCaption(const QString& caption)
{
    m_caption = caption;
    if (m_control)
        m_control->syncBar();
}

void TabSheet::setTabVisible(bool visible)
{
    if (m_tabVisible == visible)
        return;
    m_tabVisible = visible;
    if (m_control)
        m_control->tabVisibilityChanged(this);
}

bool TabSheet::isActive() const
{
    return m_control && m_control->activePage() == this;
}

bool TabSheet::isShowing() const
{
    // Checked first because a page being left still counts as showing, whichever page the control
    // calls active.
    if (m_lingering)
        return true;
    return isActive() && m_control->pagesShowing();
}

} // namespace kit
