/*
 * Builds, searches and trims the list of items a band holds. The typed helpers configure a new
 * item and pass it to add(), which takes ownership and returns a plain pointer for further
 * settings. That pointer stays good until the item is removed or the band is destroyed. Lookups
 * walk the list in the order of adding, so of two items with the same name the first is found.
 */
#include "ReportBand.h"

namespace kit {

ReportBand::ReportBand(BandKind kind, const QString& name, double heightMm)
    : m_kind(kind)
    , m_name(name)
    , m_height(heightMm)
{ }

ReportItem* ReportBand::add(std::unique_ptr<ReportItem> item)
{
    // Growing the vector moves only the unique_ptrs, not the items, so pointers handed out earlier
    // survive later additions.
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

bool ReportBand::removeItem(const QString& name)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->objectName() == name) {
            // Erasing destroys the item and invalidates the iterator, hence the immediate return;
            // a second item of that name stays.
            m_items.erase(it);
            return true;
        }
    return false;
}

ReportLabel* ReportBand::addLabel(const QString& name, const QString& caption, double left, double top,
                                  const QFont& font, Qt::Alignment align, double width)
{
    auto l = std::make_unique<ReportLabel>(name);
    l->setCaption(caption);
    l->setPosition(left, top);
    l->setFont(font);
    l->setAlignment(align);
    l->setWidth(width);
    // The default width of 0 makes the label self-sizing, while a width of 30 gives it a fixed
    // box.
    l->setAutoSize(width <= 0);
    return static_cast<ReportLabel*>(add(std::move(l)));
}

ReportFieldText* ReportBand::addField(const QString& fieldName, double left, double top, double width,
                                      const QFont& font, Qt::Alignment align, const QString& name)
{
    auto f = std::make_unique<ReportFieldText>(name.isEmpty() ? fieldName : name, fieldName);
    f->setPosition(left, top);
    f->setWidth(width);
    f->setFont(font);
    f->setAlignment(align);
    return static_cast<ReportFieldText*>(add(std::move(f)));
}

ReportLine* ReportBand::addHLine(const QString& name, double top, double left, double length)
{
    // With left 10, top 5 and length 50 the line runs from (10, 5) to (60, 5); a negative length
    // stores x2 as -1, the mark for the right edge.
    return static_cast<ReportLine*>(
        add(std::make_unique<ReportLine>(name, QLineF(left, top, length < 0 ? -1.0 : left + length, top))));
}

ReportLine* ReportBand::addVLine(const QString& name, double left, double top, double length)
{
    return static_cast<ReportLine*>(
        add(std::make_unique<ReportLine>(name, QLineF(left, top, left, length < 0 ? -1.0 : top + length))));
}

ReportRect* ReportBand::addRect(const QString& name, const QRectF& rect)
{
    return static_cast<ReportRect*>(add(std::make_unique<ReportRect>(name, rect)));
}

ReportItem* ReportBand::item(const QString& name) const
{
    for (const auto& i : m_items)
        if (i->objectName() == name)
            return i.get();
    return nullptr;
}

ReportLabel* ReportBand::label(const QString& name) const
{
    ReportItem* i = item(name);
    // The kind test is what makes the static_cast valid: an item of that name but another kind
    // gives nullptr.
    return i && i->kind() == ReportItem::Kind::Label ? static_cast<ReportLabel*>(i) : nullptr;
}

bool ReportBand::hasEvents() const
{
    if (beforePrint)
        return true;
    for (const auto& i : m_items) {
        if (i->kind() == ReportItem::Kind::Label && static_cast<ReportLabel*>(i.get())->onPrint)
            return true;
        if (i->kind() == ReportItem::Kind::FieldText && static_cast<ReportFieldText*>(i.get())->onPrint)
            return true;
    }
    return false;
}

} // namespace kit
