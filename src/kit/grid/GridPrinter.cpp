/*
 * Prints a table in two steps: layout() hands the settings and the substituted page texts to
 * GridPageLayout, which returns items placed in millimetres, and paintPage() scales those items to
 * the device's dots and draws them. print() runs both for a whole device. Measuring and painting
 * take their fonts from the same settings and scaling, so text wraps on paper as it was measured.
 * Neither step changes the settings, so a table can be laid out and painted repeatedly, as the
 * preview does.
 */
#include "GridPrinter.h"

#include "ExportTable.h"
#include "GridPageLayout.h"

#include <kit/data/Field.h>

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace kit {

GridPrinter::GridPrinter()
{
    m_pageFont.setPointSizeF(10);
}

void GridPrinter::setSubstitution(const QString& pattern, const QString& value)
{
    // A known pattern keeps its place in the list, because substitute() applies the entries in
    // that order.
    for (auto& s : m_substitutions)
        if (s.first == pattern) {
            s.second = value;
            return;
        }
    m_substitutions.append({pattern, value});
}

void GridPrinter::setTodayWord(const QString& todayWord)
{
    m_todayWord = todayWord;
    m_todayRegistered = true;
}

QString GridPrinter::substitute(const QString& text) const
{
    QString out = text;
    if (m_todayRegistered) {
        // Without a fixed date the day is read at each call, so a preview left open past midnight
        // gives the new date when laid out again.
        const QString today =
            (m_today.isValid() ? m_today : QDate::currentDate()).toString(format::shortDateFormat());
        if (!m_todayWord.isEmpty())
            out.replace(QStringLiteral("%[") + m_todayWord + u']', today);
        out.replace(QStringLiteral("%[Today]"), today);
    }
    // Each pass works on the result of the one before: with "A" to "B" and then "B" to "C", the
    // text "A" ends as "C". The date has already been put in, so a date word brought in by a value
    // here stays as written. An empty pattern is skipped, since QString::replace would insert the
    // value around every character.
    for (const auto& s : m_substitutions)
        if (!s.first.isEmpty())
            out.replace(s.first, s.second);
    return out;
}

QFont GridPrinter::fontOf(PrintedItem::Kind kind) const
{
    switch (kind) {
    case PrintedItem::Kind::PageHeader:
    case PrintedItem::Kind::PageFooter:
        return m_pageFont;
    case PrintedItem::Kind::Title: {
        QFont f = m_font;
        f.setBold(true);
        return f;
    }
    case PrintedItem::Kind::Cell:
    case PrintedItem::Kind::Footer:
        break;
    }
    return m_font;
}

QList<PrintedPage> GridPrinter::layout(const QSizeF& pageMm) const
{
    detail::GridPageLayout::Input in;
    in.table = m_table;
    in.margins = m_margins;
    in.font = m_font;
    in.titleFont = fontOf(PrintedItem::Kind::Title);
    in.pageFont = m_pageFont;
    in.header = {substitute(m_header.left), substitute(m_header.center), substitute(m_header.right)};
    in.footer = {substitute(m_footer.left), substitute(m_footer.center), substitute(m_footer.right)};
    in.fit = m_fit;
    return detail::GridPageLayout(in, pageMm).pages();
}

void GridPrinter::paintPage(QPainter& painter, const PrintedPage& page, double dotsPerMm) const
{
    painter.save();
    QPen pen(Qt::black);
    // Lines are 0.15 mm wide but at least one dot: 600 dpi gives about 3.5 dots, while 96 dpi
    // would give 0.57 and is raised to 1.
    pen.setWidthF(qMax(1.0, 0.15 * dotsPerMm));
    painter.setPen(pen);
    auto px = [&](const QRectF& r) {
        return QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    PrintedItem::Kind current = PrintedItem::Kind::Cell;
    double scale = 1.0;
    painter.setFont(fontOf(current));
    for (const PrintedItem& it : page.items) {
        // The font is set only when kind or scale changes; both start out matching the font set
        // before the loop.
        if (it.kind != current || it.fontScale != scale) {
            current = it.kind;
            scale = it.fontScale;
            painter.setFont(detail::scaledFont(fontOf(current), scale));
        }
        const QRectF r = px(it.rectMm);
        if (it.framed)
            painter.drawRect(r);
        // The layout subtracted this same padding when it measured, so both must change together
        // or lines will wrap differently and be cut.
        const double pad = it.framed ? detail::kCellPadMm * dotsPerMm : 0;
        const int wrap = it.breakAnywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
        painter.drawText(r.adjusted(pad, pad, -pad, -pad), int(it.alignment) | wrap, it.text);
    }
    painter.restore();
}

int GridPrinter::print(QPagedPaintDevice* device) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(device))
        printer->setFullPage(true); // our own margins, from the paper's corner
    else
        device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Read after the margins are settled; the full rectangle is the whole paper as it is oriented.
    const QSizeF pageMm = device->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QList<PrintedPage> pages = layout(pageMm);
    QPainter painter;
    if (!painter.begin(device))
        throw ExportError(QStringLiteral("cannot start printing"));
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        // begin() has already opened the first page, so a new one is needed only between pages.
        if (i > 0)
            device->newPage();
        paintPage(painter, pages[i], dotsPerMm);
    }
    painter.end();
    return int(pages.size());
}

} // namespace kit
