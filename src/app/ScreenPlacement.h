#pragma once
// Keeps a top-level window inside the part of its screen that windows may
// use, at start and whenever it moves to another screen or that part
// changes (a smaller monitor, another resolution, a docked laptop). The
// window shows at the place it was given (its stored layout, or where the
// user moved and sized it) brought inside the screen; the given place itself
// is kept, so a larger screen gives the window its size back, and it is what
// the layout stores.

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

class TScreenPlace : public QObject {
    Q_OBJECT
public:
    // window: a top-level window; its place now is the given one.
    explicit TScreenPlace(QWidget* window);

    // The place as the window's own pos() and size(): the frame's top left
    // and the size inside the frame.
    QRect given() const { return QRect(m_givenPos, m_givenSize); }
    // place: from a stored layout; the window goes there, brought inside its screen.
    void give(const QRect& place);

    // The given place brought inside available (a screen's available
    // geometry); a maximised, minimised or full-screen window is left alone.
    void fit(const QRect& available);
    // ... inside the available part of the window's screen.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScreen(QScreen* screen);

    QPointer<QWidget> m_window;
    QPoint m_givenPos;
    QSize m_givenSize;
    // Where fit() put the window: the platform reports it back later, and
    // that report is not the user's.
    QPoint m_fittedPos;
    QSize m_fittedSize;
    bool m_fitting = false;
    bool m_windowWatched = false;
    QMetaObject::Connection m_screenChange;
};
