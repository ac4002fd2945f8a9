/*
 * Keeps two places for one window: the given one, changed by give() and by the user's moves and
 * resizes, and the fitted one, which fit() derives from it for the current screen. The event
 * filter updates the given place on Move and Resize, and runs fit() after the first Show, a change
 * of screen and a return to the normal state. Because fit() starts from the given place, shrinking
 * does not add up from screen to screen.
 */
#include "app/ScreenPlacement.h"

#include "framework/ChildPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

bool isNormal(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

} // namespace

TScreenPlace::TScreenPlace(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_givenPos(window->pos())
    , m_givenSize(window->size())
    , m_fittedPos(window->pos())
    , m_fittedSize(window->size())
{
    window->installEventFilter(this);
}

void TScreenPlace::give(const QRect& place)
{
    if (!place.isValid() || !m_window)
        return;
    m_givenPos = place.topLeft();
    m_givenSize = place.size();
    // There first, so that a window not yet shown finds its screen under it.
    m_window->resize(m_givenSize);
    m_window->move(m_givenPos);
    fit();
}

void TScreenPlace::fit()
{
    if (!m_window)
        return;
    // Before it shows, the screen is the one under the window's centre.
    const QScreen* screen = m_window->screen();
    if (screen)
        fit(screen->availableGeometry());
}

void TScreenPlace::fit(const QRect& available)
{
    if (!m_window || !available.isValid() || !isNormal(m_window))
        return;
    // The frame (title bar and borders) goes inside the screen too; it is
    // known only once the window shows.
    const QRect frame = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    // pos() is the frame's corner but size() leaves the frame out, so the margins are added before
    // fitting and taken off afterwards. With 31 on top and 8 on the other sides, a given 1200 x
    // 800 is fitted as 1216 x 839.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect wanted(m_givenPos, m_givenSize.grownBy(margins));
    const QRect placed = FitInside(wanted, available, m_window->minimumSizeHint().grownBy(margins));
    // Stored before the window is touched, because the filter compares late Move and Resize
    // reports with these two values; m_fitting covers only events that arrive during the calls
    // below.
    m_fittedPos = placed.topLeft();
    m_fittedSize = placed.size().shrunkBy(margins);
    m_fitting = true;
    if (m_window->size() != m_fittedSize)
        m_window->resize(m_fittedSize);
    if (m_window->pos() != m_fittedPos)
        m_window->move(m_fittedPos);
    m_fitting = false;
}

void TScreenPlace::watchScreen(QScreen* screen)
{
    // The old connection goes first, or a screen the window has left would still cause fits.
    disconnect(m_screenChange);
    if (screen)
        m_screenChange = connect(screen, &QScreen::availableGeometryChanged, this, [this] { fit(); });
}

bool TScreenPlace::eventFilter(QObject* watched, QEvent* event)
{
    if (m_window && watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
            if (!m_fitting && isNormal(m_window) && m_window->pos() != m_fittedPos)
                m_givenPos = m_window->pos();
            break;
        case QEvent::Resize:
            if (!m_fitting && isNormal(m_window) && m_window->size() != m_fittedSize)
                m_givenSize = m_window->size();
            break;
        case QEvent::Show:
            // The flag keeps the connection to one, so hiding and showing the window again does
            // not double it.
            if (!m_windowWatched && m_window->windowHandle()) {
                m_windowWatched = true;
                connect(m_window->windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
                    watchScreen(screen);
                    fit();
                });
                watchScreen(m_window->windowHandle()->screen());
                // The frame's size is known now.
                QTimer::singleShot(0, this, [this] { fit(); });
            }
            break;
        case QEvent::WindowStateChange:
            // Back from maximised at a place kept from a larger screen.
            if (isNormal(m_window))
                QTimer::singleShot(0, this, [this] { fit(); });
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
