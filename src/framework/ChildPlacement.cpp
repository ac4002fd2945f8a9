#include "framework/ChildPlacement.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

QRect FitInside(const QRect& frame, const QRect& area, const QSize& minimum)
{
    // An invalid area, as areaRect() gives before the frame shows, leaves the rectangle as it is.
    if (!area.isValid())
        return frame;
    // The area is applied last and so wins over the minimum. A 300x200 frame at x 900 in a
    // 1000x600 area at 0,0 keeps its size, and moveRight(999) puts its left edge at 700.
    QSize size = frame.size().expandedTo(minimum).boundedTo(area.size());
    QRect r(frame.topLeft(), size);
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

namespace {

QRect areaRect(QMdiSubWindow* sub)
{
    // Before the frame shows, the area has no size of its own yet.
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    return area && area->isVisible() ? area->viewport()->rect() : QRect();
}

// Walks up from w itself; a frame of another area is passed over, and a null w gives null.
QMdiSubWindow* frameIn(QWidget* w, QMdiArea* area)
{
    for (; w; w = w->parentWidget())
        if (auto* s = qobject_cast<QMdiSubWindow*>(w))
            if (s->mdiArea() == area)
                return s;
    return nullptr;
}

bool isNormal(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

} // namespace

void CentreOverOwner(QMdiSubWindow* sub, QWidget* owner)
{
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect area = areaRect(sub);
    if (!area.isValid())
        return;
    QMdiSubWindow* ownerFrame = frameIn(owner, sub->mdiArea());
    QRect over =
        ownerFrame && ownerFrame != sub && !ownerFrame->isMinimized() ? ownerFrame->geometry() : area;
    // A maximised owner covers the area.
    if (ownerFrame && ownerFrame->isMaximized())
        over = area;
    QRect r(QPoint(), sub->size().expandedTo(sub->minimumSizeHint()).boundedTo(area.size()));
    r.moveCenter(over.center());
    sub->setGeometry(FitInside(r, area, sub->minimumSizeHint()));
}

TChildPlace::TChildPlace(QMdiSubWindow* sub)
    : QObject(sub)
    , m_sub(sub)
    , m_givenPos(sub->pos())
    , m_givenSize(sub->size())
{
    sub->installEventFilter(this);
    if (QMdiArea* area = sub->mdiArea()) {
        area->viewport()->installEventFilter(this);
        m_areaSize = area->size();
    }
}

TChildPlace* TChildPlace::keep(QMdiSubWindow* sub)
{
    if (!sub)
        return nullptr;
    auto* place = sub->findChild<TChildPlace*>(QString(), Qt::FindDirectChildrenOnly);
    if (!place)
        place = new TChildPlace(sub);
    place->fit();
    return place;
}

TChildPlace* TChildPlace::of(const QWidget* window)
{
    // Not by the frame's class: while the frame is being destroyed (the
    // program closing with the window open) it is a frame no longer.
    QWidget* frame = window ? window->parentWidget() : nullptr;
    return frame ? frame->findChild<TChildPlace*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TChildPlace::fit()
{
    if (!m_sub || !m_sub->isVisible() || !isNormal(m_sub))
        return;
    const QRect area = areaRect(m_sub);
    if (!area.isValid())
        return;
    const QRect fitted = FitInside(given(), area, m_sub->minimumSizeHint());
    if (fitted == m_sub->geometry())
        return;
    m_fitting = true;
    m_sub->setGeometry(fitted);
    m_fitting = false;
}

bool TChildPlace::eventFilter(QObject* watched, QEvent* event)
{
    if (m_sub && watched == m_sub) {
        const bool given = !m_fitting && m_sub->isVisible() && isNormal(m_sub);
        if (event->type() == QEvent::Move && given)
            m_givenPos = m_sub->pos();
        else if (event->type() == QEvent::Resize && given)
            m_givenSize = m_sub->size();
        else if (event->type() == QEvent::WindowStateChange && isNormal(m_sub))
            // Back from maximised or minimised at a place kept from before,
            // when the area may have been larger.
            QTimer::singleShot(0, this, [this] { fit(); });
    } else if (m_sub && m_sub->mdiArea() && watched == m_sub->mdiArea()->viewport() &&
               event->type() == QEvent::Resize) {
        // Only a new size of the area itself: the viewport also changes as
        // the scroll bars come and go, which a window dragged past the edge does.
        if (m_sub->mdiArea()->size() != m_areaSize) {
            m_areaSize = m_sub->mdiArea()->size();
            fit();
        }
    }
    return QObject::eventFilter(watched, event);
}
