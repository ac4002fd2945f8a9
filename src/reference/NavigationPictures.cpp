/*
 * Draws the seven navigation icons in code, so no image files are needed. Each picture is a small
 * painting function handed to drawn(), which prepares a transparent pixmap and a scaled painter,
 * runs the function and wraps the result in an icon. The position in the returned list is all that
 * tells the pictures apart, so one inserted in the middle shifts those after it. QPixmap needs a
 * running GUI application, so the list cannot be built before that exists.
 */
#include "reference/NavigationPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

// Drawn on a 16-unit square at 32 pixels, so it stays sharp when scaled.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the pictures use units from 0 to 16: the point (8, 8) lands on pixel (16, 16),
    // and a pen of 0.8 is 1.6 pixels wide.
    p.scale(2, 2);
    draw(p);
    // The painter has to let go of the pixmap before the icon takes it over.
    p.end();
    return QIcon(pm);
}

const QColor Ink(0x30, 0x30, 0x38);

} // namespace

QList<QIcon> NavigationPictures()
{
    QList<QIcon> icons;
    // Materials: a stack of bricks.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(0xc0, 0x50, 0x30));
        // The middle row is shifted by 3, so its bricks start at 4.5 and 11 instead of 1.5 and 8
        // and the joints are staggered.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawRect(QRectF(1.5 + col * 6.5 + (row % 2) * 3, 3 + row * 4, 6, 3.5));
    });
    // Conditions of use: a thermometer with a drop.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.9));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3.5, 1.5, 3, 10), 1.5, 1.5);
        p.setBrush(QColor(0xd0, 0x30, 0x30));
        // The bulb starts at 10 while the tube reaches down to 11.5, so drawing it second hides
        // the tube's lower end.
        p.drawEllipse(QRectF(2.5, 10, 5, 5));
        QPainterPath drop;
        drop.moveTo(12, 3);
        // The first curve runs down the right side to (12, 12), the second back up the left side
        // to the tip.
        drop.cubicTo(15.5, 8, 14.5, 12, 12, 12);
        drop.cubicTo(9.5, 12, 8.5, 8, 12, 3);
        p.setBrush(QColor(0x30, 0x80, 0xd0));
        p.drawPath(drop);
    });
    // Makers: a factory with a chimney.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(0x70, 0x80, 0x90));
        QPainterPath f;
        f.moveTo(1.5, 14.5);
        f.lineTo(1.5, 7);
        f.lineTo(5.5, 9.5);
        f.lineTo(5.5, 7);
        f.lineTo(9.5, 9.5);
        f.lineTo(9.5, 2);
        f.lineTo(12.5, 2);
        f.lineTo(12.5, 14.5);
        f.closeSubpath();
        p.drawPath(f);
        p.setBrush(QColor(0xf0, 0xd0, 0x40));
        p.drawRect(QRectF(3, 11, 2, 2));
        p.drawRect(QRectF(7, 11, 2, 2));
    });
    // Material names: a tag.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.9));
        p.setBrush(QColor(0xf0, 0xc0, 0x50));
        QPainterPath t;
        t.moveTo(1.5, 6);
        t.lineTo(6, 1.5);
        t.lineTo(14.5, 1.5);
        t.lineTo(14.5, 10);
        t.lineTo(10, 14.5);
        t.closeSubpath();
        p.drawPath(t);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(10, 4, 2.5, 2.5));
    });
    // Supply states: a lorry.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(0x40, 0x90, 0x50));
        p.drawRect(QRectF(1, 4, 9, 7));
        p.setBrush(QColor(0x90, 0xc0, 0xe0));
        p.drawRect(QRectF(10, 6.5, 4.5, 4.5));
        p.setBrush(Ink);
        // The wheels come last, as they overlap the lower edge of the body at 11.
        p.drawEllipse(QRectF(2.5, 10.5, 3.5, 3.5));
        p.drawEllipse(QRectF(10, 10.5, 3.5, 3.5));
    });
    // Personnel: a worker in a helmet.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(0xf0, 0xc8, 0xa0));
        p.drawEllipse(QRectF(5, 3.5, 6, 6));
        p.setBrush(QColor(0xf0, 0xb0, 0x20));
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half turn: the upper half
        // of the ellipse, cut flat at 5.
        p.drawChord(QRectF(4.5, 2, 7, 6), 0, 180 * 16);
        p.setBrush(QColor(0x30, 0x60, 0xb0));
        p.drawRoundedRect(QRectF(2.5, 10, 11, 5), 2, 2);
    });
    // Person statuses: a badge with a star.
    icons << drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(0xe0, 0xe0, 0xf0));
        p.drawRoundedRect(QRectF(2, 1.5, 12, 13), 2, 2);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between the radii 5 and 2.2. The angle
            // starts at minus 90 degrees, which is up because y grows downwards: point 0 is (8,
            // 3.5), point 1 about (9.3, 6.7).
            const double r = i % 2 ? 2.2 : 5;
            const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
            const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setBrush(QColor(0xd0, 0x40, 0x40));
        p.drawPath(star);
    });
    return icons;
}
