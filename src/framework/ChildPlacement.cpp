#include "framework/ChildPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QRect FitInside(const QRect& frame, const QRect& area, const QSize& minimum)
{
    if (!area.isValid())
        return frame;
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

QMdiSubWindow* frameIn(QWidget* w, QMdiArea* area)
{
    for (; w; w = w->parentWidget())
        if (auto* s = qobject_cast<QMdiSubWindow*>(w))
            if (s->mdiArea() == area)
                return s;
    return nullptr;
}

} // namespace

void KeepInsideArea(QMdiSubWindow* sub)
{
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect area = areaRect(sub);
    const QRect fitted = FitInside(sub->geometry(), area, sub->minimumSizeHint());
    if (fitted != sub->geometry())
        sub->setGeometry(fitted);
}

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
