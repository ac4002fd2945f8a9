#pragma once
// Where a child window goes in the frame's working area: always wholly
// inside it, so that its caption and buttons can be reached.

#include <QRect>
#include <QSize>

class QMdiSubWindow;
class QWidget;

// frame moved (and, when larger than area, shrunk) to lie inside area; at
// least minimum where the area allows.
QRect FitInside(const QRect& frame, const QRect& area, const QSize& minimum = QSize());

// sub brought inside its working area (a layout restored from the ini file
// may place it outside, or larger than the area is now). A maximised or
// minimised frame is left alone.
void KeepInsideArea(QMdiSubWindow* sub);

// sub centred over the frame of owner (a child window of the same area), then
// kept inside the area; centred in the area when owner has no frame there.
void CentreOverOwner(QMdiSubWindow* sub, QWidget* owner);
