#pragma once
#include <QString>
#include <QWidget>

#include <functional>

namespace kit {

class PageControl;

// One page of a PageControl, with a show and a hide handler.
//
// A page "shows" while it is the active page of its control and the control's
// enclosing page (when the control sits inside another page) shows too, all
// the way up. The handlers run when that changes through a page switch (see
// PageControl), not when pages are added or removed, nor when the widgets are
// shown or hidden on screen.
class TabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TabSheet(QWidget* parent = nullptr);
    ~TabSheet() override;

    std::function<void()> onShow;
    std::function<void()> onHide;

    // Run the handler when assigned; an exception goes to handleException
    // (Abort silently), so one failing handler does not stop a page switch.
    void doShow();
    void doHide();

    PageControl* pageControl() const { return m_control; }
    int pageIndex() const; // -1 outside a control; hidden tabs keep theirs
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool tabVisible() const { return m_tabVisible; }
    void setTabVisible(bool visible);

    bool isActive() const;  // the active page of its own control
    bool isShowing() const; // active here and in every enclosing control

private:
    friend class PageControl;
    PageControl* m_control = nullptr;
    int m_tag = 0;
    QString m_caption;
    bool m_tabVisible = true;
    bool m_lingering = false; // the page being left, until the new one is shown
};

} // namespace kit
