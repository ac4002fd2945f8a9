#pragma once
#include "kit/ui/TabSheet.h"

#include <QList>
#include <QWidget>

#include <functional>

class QTabBar;
class QStackedWidget;

namespace kit {

// Tabs over pages (a QTabBar above a QStackedWidget), each page a TabSheet.
//
// Switching from page A to page B, when the control's pages show at all:
//   1. B's onShow runs, then the onShow of the active pages of the page
//      controls nested in B (pre-order). A still counts as showing here, so
//      B's handler sees both;
//   2. A's onHide runs, then those of the active pages nested in A. Now only
//      B shows.
// Switching inside a control whose enclosing page does not show runs no
// handler. setCascadeHandlers(false) on a nested control keeps its pages'
// handlers out of the switches of the enclosing control (for a parent page
// whose own handler calls them).
//
// A change made by the user (tab click, keyboard, or selectPage) first asks
// onChanging, which vetoes by returning false (a throw also vetoes: Abort
// silently, others reported), and after the switch calls onChange.
// setActivePage() / setActivePageIndex() switch without asking either.
//
// A hidden tab (TabSheet::setTabVisible(false)) leaves the tab bar but keeps
// its page and index; hiding the active page's tab switches to the next
// visible page (else the previous one). setActivePage may still select it.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    ~PageControl() override;

    // Appends a page; the first page becomes the active one (no handler runs).
    TabSheet* addPage(const QString& caption, const QString& objectName = QString());
    TabSheet* addPage(TabSheet* sheet, const QString& caption);

    int pageCount() const { return int(m_pages.size()); }
    TabSheet* page(int index) const;
    const QList<TabSheet*>& pages() const { return m_pages; }
    int indexOf(const TabSheet* sheet) const { return int(m_pages.indexOf(const_cast<TabSheet*>(sheet))); }

    TabSheet* activePage() const { return page(m_active); }
    int activePageIndex() const { return m_active; }
    void setActivePage(TabSheet* sheet);
    void setActivePageIndex(int index);
    // As a click on the tab: onChanging, the switch, onChange. False if vetoed.
    bool selectPage(TabSheet* sheet);

    // The page this control sits in, if any.
    TabSheet* enclosingSheet() const;
    // Whether the active page of this control shows (see TabSheet::isShowing).
    bool pagesShowing() const;

    bool cascadeHandlers() const { return m_cascade; }
    void setCascadeHandlers(bool on) { m_cascade = on; }

    QTabBar* tabBar() const { return m_bar; }

    std::function<bool(TabSheet* newPage)> onChanging;
    std::function<void()> onChange;

Q_SIGNALS:
    void activePageChanged(kit::TabSheet* page);

private:
    friend class TabSheet;
    void switchTo(int index);
    void syncBar();
    void onBarChanged(int index);
    void detach(TabSheet* sheet);
    void tabVisibilityChanged(TabSheet* sheet);
    int nearestVisible(int from) const;
    static QList<PageControl*> nestedIn(TabSheet* sheet);
    static void showTree(TabSheet* sheet);
    static void hideTree(TabSheet* sheet);

    QTabBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<TabSheet*> m_pages;
    int m_active = -1;
    bool m_syncing = false;
    bool m_cascade = true;
};

} // namespace kit
