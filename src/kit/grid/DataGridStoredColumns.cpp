/*
 * Maps property names, in either case, to getters and setters of one grid column, which
 * storedColumnKey identifies by its field name. An unknown column or property reads as an invalid
 * value and makes the setter return false. Sort properties go through setSortMarker, so the
 * numbering of the other columns stays consistent.
 */
#include "DataGrid.h"

// The columns' properties as the property storage reads and writes them.

namespace kit {

QString DataGrid::storedColumnKey(int column) const
{
    GridColumn* c = this->column(column);
    return c ? c->fieldName() : QString();
}

QVariant DataGrid::storedColumnProperty(int column, const QString& property) const
{
    GridColumn* c = this->column(column);
    if (!c)
        return {};
    const QString p = property.toLower();
    if (p == "width")
        return c->width();
    if (p == "visible")
        return c->isVisible();
    if (p == "index")
        return c->position();
    if (p == "title" || p == "title.caption")
        return c->titleText();
    if (p == "sortmarker")
        return int(c->sortMarker());
    if (p == "sortindex")
        return c->sortIndex();
    return {};
}

bool DataGrid::setStoredColumnProperty(int column, const QString& property, const QVariant& value)
{
    GridColumn* c = this->column(column);
    if (!c || !value.isValid())
        return false;
    const QString p = property.toLower();
    bool ok = true;
    if (p == "width") {
        int w = value.toInt(&ok);
        // The result tells whether the number could be read; a width of 0 or less is passed over
        // and still answers true.
        if (ok && w > 0)
            c->setWidth(w);
    } else if (p == "visible") {
        const QString t = value.toString().toLower();
        c->setVisible(t == "true" || t == "1");
    } else if (p == "index") {
        int pos = value.toInt(&ok);
        if (ok)
            c->setPosition(pos);
    } else if (p == "title" || p == "title.caption") {
        c->setTitle(value.toString());
    } else if (p == "sortmarker") {
        int m = value.toInt(&ok);
        // The range is checked before the cast to SortMarker. An unmarked column has index 0 and
        // is therefore appended as the last key.
        if (ok && m >= 0 && m <= 2)
            setSortMarker(c, SortMarker(m), c->sortIndex());
    } else if (p == "sortindex") {
        int i = value.toInt(&ok);
        // A place counts only for a marked column, so the marker has to be restored before the
        // index.
        if (ok && i > 0 && c->sortMarker() != SortMarker::None)
            setSortMarker(c, c->sortMarker(), i);
    } else {
        return false;
    }
    return ok;
}

} // namespace kit
