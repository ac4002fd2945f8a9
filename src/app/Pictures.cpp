/*
 * Paints the banner, the About picture and the small tool bar glyphs with QPainter, at fixed pixel
 * sizes. The functions share no state: each makes its own pixmap, draws from back to front and
 * returns the result, so the order of the drawing calls decides what covers what.
 */
#include "app/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap BannerPicture()
{
    QPixmap pm(300, 110);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 110);
    g.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    g.setColorAt(1, QColor(0x0b, 0x2f, 0x62));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0b, 0x2f, 0x62), 2));
    // The 2-pixel pen is centred on the outline, so the rectangle is inset by 1 to keep the whole
    // line inside the pixmap.
    p.drawRoundedRect(QRectF(1, 1, 298, 108), 14, 14);
    // a roof over the name
    QPainterPath roof;
    roof.moveTo(40, 44);
    roof.lineTo(150, 12);
    roof.lineTo(260, 44);
    p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath would also fill this open path with the panel's gradient; without a brush only the
    // two strokes appear.
    p.setBrush(Qt::NoBrush);
    p.drawPath(roof);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(38);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 44, 300, 56), Qt::AlignCenter, QStringLiteral("KORVAT"));
    return pm;
}

QPixmap AboutPicture()
{
    // A new pixmap's content is undefined. Here the opaque sky covers all of it, so no transparent
    // fill is needed first.
    QPixmap pm(360, 170);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0, QColor(0xd8, 0xec, 0xff));
    sky.setColorAt(1, Qt::white);
    p.fillRect(pm.rect(), sky);
    // a house under construction: walls, roof, a scaffold
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    p.setBrush(QColor(0xe8, 0xd2, 0xb0));
    p.drawRect(QRectF(40, 70, 110, 80));
    p.setBrush(QColor(0xb0, 0x3a, 0x2e));
    QPolygonF roof;
    // The eaves reach 10 pixels past the walls on both sides (30 to 160 against 40 to 150) and,
    // drawn later, cover the walls' top edge.
    roof << QPointF(30, 72) << QPointF(95, 22) << QPointF(160, 72);
    p.drawPolygon(roof);
    p.setBrush(QColor(0x7a, 0xb6, 0xe8));
    p.drawRect(QRectF(60, 90, 24, 24));
    p.drawRect(QRectF(106, 90, 24, 24));
    p.setPen(QPen(QColor(0xc0, 0x8a, 0x2a), 3));
    // Uprights at x = 160 and 190, then planks at y = 80, 110 and 140 that stick out 2 pixels on
    // each side.
    for (int x = 160; x <= 190; x += 30)
        p.drawLine(x, 60, x, 150);
    for (int y = 80; y <= 140; y += 30)
        p.drawLine(158, y, 192, y);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x0b, 0x2f, 0x62));
    p.drawText(QRect(200, 50, 160, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ardmoss"));
    p.drawText(QRect(200, 86, 160, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tervane"));
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    p.drawLine(10, 150, 350, 150);
    return pm;
}

// Each case draws on the same transparent 16 by 16 canvas. There is no default, so a compiler can
// warn when a new Glyph has no drawing.
QIcon GlyphIcon(Glyph glyph)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    p.setPen(QPen(ink, 1.2));
    switch (glyph) {
    case Glyph::Cut:
        p.drawLine(QPointF(4, 1), QPointF(10.5, 10));
        p.drawLine(QPointF(12, 1), QPointF(5.5, 10));
        p.drawEllipse(QRectF(1.5, 10, 5, 5));
        p.drawEllipse(QRectF(9.5, 10, 5, 5));
        break;
    case Glyph::Copy:
        p.setBrush(Qt::white);
        // The second sheet comes last, so its white fill hides the corner of the first.
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        break;
    case Glyph::Paste:
        p.setBrush(QColor(0xd9, 0xb0, 0x6a));
        p.drawRect(QRectF(2.5, 2.5, 11, 12.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 1, 5, 3));
        p.drawRect(QRectF(6.5, 6.5, 8, 8.5));
        break;
    case Glyph::Find:
        p.setPen(QPen(ink, 1.8));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        break;
    case Glyph::Job:
        p.setBrush(QColor(0xe8, 0xd2, 0xb0));
        p.drawRect(QRectF(3, 7.5, 10, 7));
        p.setBrush(QColor(0xb0, 0x3a, 0x2e));
        p.drawPolygon(QPolygonF() << QPointF(1.5, 8) << QPointF(8, 2) << QPointF(14.5, 8));
        break;
    // The braces end the life of the QFont here; without them the jump to the next case would
    // cross its initialisation, which C++ forbids.
    case Glyph::Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x5f, 0xa8));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QFont f(QStringLiteral("Sans Serif"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Glyph::Material:
        p.setBrush(QColor(0xc0, 0x6a, 0x3a));
        // The middle row is shifted by 3: bricks start at x = 0 and 7 in the outer rows, at 3 and
        // 10 in the middle one.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawRect(QRectF(1.5 + col * 7 + (row % 2) * 3 - 1.5, 2.5 + row * 4.5, 6, 3.5));
        break;
    }
    return QIcon(pm);
}
