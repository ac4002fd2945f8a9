/*
 * Answers questions about a laid-out page by scanning its items and bands in stored order,
 * comparing names exactly.
 */
#include "ReportPage.h"

namespace kit {

QStringList ReportPage::texts(const QString& itemName) const
{
    QStringList out;
    for (const PlacedItem& i : items)
        if (i.kind == PlacedItem::Kind::Text && i.name == itemName)
            out << i.text;
    return out;
}

// Takes the first match of whatever kind. The pointer leads into items, so changing that list can
// leave it dangling.
const PlacedItem* ReportPage::find(const QString& itemName) const
{
    for (const PlacedItem& i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

int ReportPage::bandCount(const QString& bandName) const
{
    int n = 0;
    for (const PlacedBand& b : bands)
        if (b.name == bandName)
            ++n;
    return n;
}

QStringList ReportPage::allTexts() const
{
    QStringList out;
    for (const PlacedItem& i : items)
        if (i.kind == PlacedItem::Kind::Text && !i.text.isEmpty())
            out << i.text;
    return out;
}

} // namespace kit
