/*
 * Keeps three things in step: the page list, the tab bar and the stack. Tab i of the bar belongs
 * to m_pages[i], and m_active is the index that counts; syncBar() makes the bar follow it. A tab
 * click comes in through onBarChanged() and selectPage(), which may be vetoed, and then reaches
 * switchTo(), where the show and hide handlers run. The bar also signals when the code itself
 * changes it, so m_syncing is set around such changes to keep them from being taken for clicks.
 */
#include "kit/ui/PageControl.h"

#include "kit/ui/Application.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kit {

namespace {

// Clears the "still showing" mark of the page being left even when a handler
// of the new page brings the switch down.
struct Lingering {
    bool* flag = nullptr;
    ~Lingering()
    {
        if (flag)
            *flag = false;
    }
};

} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QTabBar(this);
    m_bar->setObjectName(QStringLiteral("tabBar"));
    m_bar->setDrawBase(true);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    connect(m_bar, &QTabBar::currentChanged, this, &PageControl::onBarChanged);
}

PageControl::~PageControl()
{
    // The pages die with the stack after this body; they must not call back.
    for (TabSheet* p : std::as_const(m_pages))
        p->m_control = nullptr;
    m_pages.clear();
}

TabSheet* PageControl::addPage(const QString& caption, const QString& objectName)
{
    auto* sheet = new TabSheet;
    if (!objectName.isEmpty())
        sheet->setObjectName(objectName);
    return addPage(sheet, caption);
}

TabSheet* PageControl::addPage(TabSheet* sheet, const QString& caption)
{
    // A null sheet, or one that already belongs to a control, comes back untouched; its caption is
    // not changed either.
    if (!sheet || sheet->m_control)
        return sheet;
    sheet->m_control = this;
    sheet->m_caption = caption;
    m_pages << sheet;
    m_stack->addWidget(sheet);
    // The first tab added to an empty bar becomes current and signals it, which must not run as a
    // user's choice.
    m_syncing = true;
    const int tab = m_bar->addTab(caption);
    m_bar->setTabVisible(tab, sheet->m_tabVisible);
    m_syncing = false;
    // Set directly, since switchTo() would run the page's show handlers.
    if (m_active < 0) {
        m_active = 0;
        m_stack->setCurrentWidget(sheet);
    }
    syncBar();
    return sheet;
}

TabSheet* PageControl::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

void PageControl::setActivePage(TabSheet* sheet)
{
    const int i = indexOf(sheet);
    if (i >= 0)
        switchTo(i);
}

void PageControl::setActivePageIndex(int index)
{
    if (page(index))
        switchTo(index);
}

bool PageControl::selectPage(TabSheet* sheet)
{
    const int i = indexOf(sheet);
    if (i < 0)
        return false;
    if (i == m_active)
        return true;
    bool allow = true;
    if (onChanging) {
        try {
            allow = onChanging(sheet);
        } catch (...) {
            handleException(std::current_exception());
            allow = false;
        }
    }
    if (!allow) {
        // After a click the bar already stands on the new tab. With page 0 active and tab 2
        // clicked, a veto leaves m_active at 0 and this moves the bar back to tab 0.
        syncBar();
        return false;
    }
    switchTo(i);
    if (onChange)
        runGuarded(onChange);
    return true;
}

TabSheet* PageControl::enclosingSheet() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* s = qobject_cast<TabSheet*>(w))
            return s;
    return nullptr;
}

bool PageControl::pagesShowing() const
{
    const TabSheet* s = enclosingSheet();
    return !s || s->isShowing();
}

QList<PageControl*> PageControl::nestedIn(TabSheet* sheet)
{
    QList<PageControl*> out;
    // findChildren() goes down through all levels; only controls whose nearest sheet is this one
    // are kept. Deeper ones are reached by the recursion in showTree() and hideTree(), through
    // active pages only.
    for (PageControl* c : sheet->findChildren<PageControl*>())
        if (c->enclosingSheet() == sheet)
            out << c;
    return out;
}

void PageControl::showTree(TabSheet* sheet)
{
    // The sheet's own handler goes first, and the nested controls are looked up after it, so a
    // page it selects in one of them is the page shown next.
    sheet->doShow();
    for (PageControl* c : nestedIn(sheet))
        if (c->m_cascade && c->activePage())
            showTree(c->activePage());
}

void PageControl::hideTree(TabSheet* sheet)
{
    sheet->doHide();
    for (PageControl* c : nestedIn(sheet))
        if (c->m_cascade && c->activePage())
            hideTree(c->activePage());
}

void PageControl::switchTo(int index)
{
    if (index == m_active || !page(index))
        return;
    TabSheet* oldPage = activePage();
    TabSheet* newPage = m_pages.at(index);
    // Read once before the switch, so that the show and hide halves agree even if a handler
    // changes what is visible.
    const bool showing = pagesShowing();
    {
        // This scope ends before hideTree(), so the old page has lost its mark by the time its
        // hide handlers run.
        Lingering guard;
        if (showing && oldPage) {
            oldPage->m_lingering = true;
            guard.flag = &oldPage->m_lingering;
        }
        // Index, stack and bar all change before any handler runs, so a handler already finds the
        // new page active.
        m_active = index;
        m_stack->setCurrentWidget(newPage);
        syncBar();
        if (showing)
            showTree(newPage);
    }
    // A handler may have switched again or deleted a page meanwhile.
    if (showing && oldPage && m_pages.contains(oldPage) && oldPage != activePage())
        hideTree(oldPage);
    // Asks activePage() again instead of using newPage, because a handler may have moved on to
    // another page.
    Q_EMIT activePageChanged(activePage());
}

void PageControl::syncBar()
{
    m_syncing = true;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_bar->tabText(i) != m_pages.at(i)->m_caption)
            m_bar->setTabText(i, m_pages.at(i)->m_caption);
    }
    if (m_active >= 0 && m_bar->currentIndex() != m_active)
        m_bar->setCurrentIndex(m_active);
    m_syncing = false;
    // A bar changed while hidden keeps its old (possibly zero) height otherwise.
    m_bar->updateGeometry();
}

void PageControl::onBarChanged(int index)
{
    if (m_syncing || index < 0)
        return;
    selectPage(page(index));
}

int PageControl::nearestVisible(int from) const
{
    // Looks to the right first, then to the left. From page 1 of four with page 2 hidden the
    // result is 3; with 3 hidden as well it is 0.
    for (int i = from + 1; i < m_pages.size(); ++i)
        if (m_pages.at(i)->m_tabVisible)
            return i;
    for (int i = from - 1; i >= 0; --i)
        if (m_pages.at(i)->m_tabVisible)
            return i;
    return -1;
}

void PageControl::tabVisibilityChanged(TabSheet* sheet)
{
    const int i = indexOf(sheet);
    if (i < 0)
        return;
    m_syncing = true;
    m_bar->setTabVisible(i, sheet->m_tabVisible);
    m_syncing = false;
    m_bar->updateGeometry();
    if (!sheet->m_tabVisible && i == m_active) {
        const int next = nearestVisible(i);
        // When no other tab is visible, the page stays active without a tab.
        if (next >= 0)
            switchTo(next);
    }
    syncBar();
}

void PageControl::detach(TabSheet* sheet)
{
    // Pages go away with their window: no handler runs here.
    const int i = indexOf(sheet);
    if (i < 0)
        return;
    sheet->m_control = nullptr;
    m_pages.removeAt(i);
    m_stack->removeWidget(sheet);
    m_syncing = true;
    m_bar->removeTab(i);
    m_syncing = false;
    // Keeps m_active on the same page after the list closes up: with page 2 active, removing page
    // 0 makes it 1. If the active page itself goes, its right neighbour takes over the index, or
    // the new last page when there is none: removing active page 2 of three gives 1, and removing
    // the only page gives -1.
    if (i < m_active) {
        --m_active;
    } else if (i == m_active) {
        m_active = m_pages.isEmpty() ? -1 : qMin(i, int(m_pages.size()) - 1);
        if (m_active >= 0)
            m_stack->setCurrentWidget(m_pages.at(m_active));
    }
    syncBar();
}

} // namespace kit
