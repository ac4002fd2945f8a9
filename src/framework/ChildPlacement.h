#pragma once
// Where a child window goes in the frame's working area: always wholly
// inside it, so that its caption and buttons can be reached.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QMdiSubWindow;
class QWidget;

// frame moved (and, when larger than area, shrunk) to lie inside area; at
// least minimum where the area allows.
QRect FitInside(const QRect& frame, const QRect& area, const QSize& minimum = QSize());

// sub centred over the frame of owner (a child window of the same area), then
// kept inside the area; centred in the area when owner has no frame there.
void CentreOverOwner(QMdiSubWindow* sub, QWidget* owner);

// Keeps a child window inside its working area while the area changes (the
// main window resized, or moved to a smaller screen). The window shows at
// the place it was given (by its stored layout, the user or an arrange
// command) brought inside the area; the given place itself is kept, so a
// larger area gives the window its size back, and it is what the layout
// stores. A maximised or minimised frame is left to the area.
class TChildPlace : public QObject {
    Q_OBJECT
public:
    // The keeper of sub, made on the first call; sub brought inside its area.
    static TChildPlace* keep(QMdiSubWindow* sub);
    // The keeper of the frame window is the widget of, or nullptr.
    static TChildPlace* of(const QWidget* window);

    // Where the window was put last, other than by being brought inside.
    QRect given() const { return QRect(m_givenPos, m_givenSize); }
    // The given place brought inside the area as it is now.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TChildPlace(QMdiSubWindow* sub);

    QPointer<QMdiSubWindow> m_sub;
    QPoint m_givenPos;
    QSize m_givenSize;
    QSize m_areaSize;
    bool m_fitting = false;
};
