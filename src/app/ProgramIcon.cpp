/*
 * Draws the program's icon from shapes, once for each of six sizes, and collects the pixmaps in
 * one QIcon.
 */
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A house under a red roof with a lit window: a building firm's mark.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are fractions of the side, so one drawing serves all sizes.
    const qreal s = size;
    QPainterPath roof;
    roof.moveTo(s * 0.50, s * 0.06);
    roof.lineTo(s * 0.96, s * 0.46);
    roof.lineTo(s * 0.04, s * 0.46);
    roof.closeSubpath();
    // The outline is 1/32 of the side but at least 1 pixel: 1 at size 16, 4 at size 128.
    p.setPen(QPen(QColor(120, 30, 20), qMax(1.0, s / 32)));
    p.setBrush(QColor(200, 55, 35));
    p.drawPath(roof);
    const QRectF wall(s * 0.16, s * 0.46, s * 0.68, s * 0.48);
    p.setPen(QPen(QColor(90, 70, 40), qMax(1.0, s / 32)));
    p.setBrush(QColor(235, 205, 140));
    p.drawRect(wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 110, 170));
    p.drawRect(QRectF(s * 0.26, s * 0.56, s * 0.20, s * 0.18));
    p.setBrush(QColor(110, 70, 35));
    p.drawRect(QRectF(s * 0.56, s * 0.60, s * 0.18, s * 0.34));
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // Small sizes are drawn for themselves instead of being scaled down.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}
