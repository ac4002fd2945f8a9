/*
 * Watches for windows being shown and brings each dialog, plain window or tool window that reaches
 * past the MDI area back into it. The event filter picks the windows, PlaceInside does the
 * geometry in global coordinates, and the event itself is always passed on. Both pointers clear
 * themselves when their widgets go, after which nothing is moved.
 */
#include "app/DialogPlacement.h"

#include "framework/ChildPlacement.h"

#include <QEvent>
#include <QMdiArea>
#include <QWidget>

TDialogPlacement::TDialogPlacement(QWidget* frame, QMdiArea* area)
    : QObject(frame)
    , m_frame(frame)
    , m_area(area)
{ }

void TDialogPlacement::PlaceInside(QWidget* w) const
{
    if (!m_frame || !m_area || !m_frame->isVisible() || m_frame->isMinimized())
        return;
    QWidget* viewport = m_area->viewport();
    const QRect area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const QRect frame = w->frameGeometry();
    if (area.contains(frame))
        return;
    // The frame (title bar and border) around the client part.
    const QMargins margins(w->geometry().left() - frame.left(), w->geometry().top() - frame.top(),
                           frame.right() - w->geometry().right(), frame.bottom() - w->geometry().bottom());
    // FitInside works on whole frames, so the client's minimum grows by the margins here; resize
    // takes the client size, so they come off again below.
    const QRect placed = FitInside(frame, area, w->minimumSizeHint().grownBy(margins));
    if (placed.size() != frame.size())
        w->resize(placed.size().shrunkBy(margins));
    // A window's position is that of its frame.
    w->move(placed.topLeft());
}

bool TDialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && w != m_frame && (type == Qt::Dialog || type == Qt::Window || type == Qt::Tool))
            PlaceInside(w);
    }
    return QObject::eventFilter(watched, event);
}
