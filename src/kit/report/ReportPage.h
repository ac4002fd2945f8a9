#pragma once
#include "ReportBand.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;

namespace kit {

// A drawing of its own size (pixels at 96 dpi) that a page scales into a box.
struct ReportPicture {
    QSizeF size;
    std::function<void(QPainter& painter)> draw; // from the origin, within size
};

// One thing drawn on a laid-out page. Coordinates are millimetres from the
// paper's top-left corner.
struct PlacedItem {
    enum class Kind { Text, Line, Rect, Fill, Picture };
    PlacedItem() = default;
    // Copies the font instead of building a default one first (layout is hot).
    PlacedItem(Kind k, const QFont& f)
        : kind(k)
        , font(f)
    { }
    Kind kind = Kind::Text;
    QString name; // the item's component name
    QString band; // the band it came from (empty for page items)
    int row = -1; // data row of a detail band, else -1
    QRectF rect;  // text box, rectangle or filled area
    QLineF line;  // lines
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color;                                 // text, pen or fill colour
    QColor fill;                                  // rectangles: fill, invalid = none
    double penWidth = 0;                          // mm
    bool clip = true;                             // texts: cut at the box (false for self-sizing labels)
    std::shared_ptr<const ReportPicture> picture; // pictures: drawn into rect, in proportion
};

// Where a band landed.
struct PlacedBand {
    QString name;
    BandKind kind = BandKind::Detail;
    QRectF rect;
    int row = -1;
};

struct ReportPage {
    QSizeF paperSize; // mm
    QList<PlacedBand> bands;
    QList<PlacedItem> items;

    // Inspection helpers: every text item of that name, in page order.
    QStringList texts(const QString& itemName) const;
    const PlacedItem* find(const QString& itemName) const;
    int bandCount(const QString& bandName) const;
    QStringList allTexts() const;
};

} // namespace kit
