#pragma once
// Keeps every dialog and top-level window of the program (message boxes,
// the find dialog, previews, file and font dialogs) inside the main
// window's working area when it opens, so that none of its buttons lies
// off the frame. Installed on the application by the main window.

#include <QObject>
#include <QPointer>

class QMdiArea;
class QWidget;

class TDialogPlacement : public QObject {
    Q_OBJECT
public:
    // frame: the main window; area: its working area.
    TDialogPlacement(QWidget* frame, QMdiArea* area);

    // w's frame moved (and shrunk where the area allows less) into the area.
    void PlaceInside(QWidget* w) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_frame;
    QPointer<QMdiArea> m_area;
};
