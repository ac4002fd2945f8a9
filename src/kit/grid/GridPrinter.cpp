#include "GridPrinter.h"

#include "ExportTable.h"
#include "TableSource.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace kit {

namespace {
constexpr double kPad = 0.7;          // mm between a cell's lines and its text
constexpr double kGap = 2.0;          // mm between page texts and the table
constexpr double kScreenDpi = 96.0;   // the grid's widths are screen pixels

// Text sizes in millimetres, measured on a fine raster so that they hold for
// any printer resolution.
class Measure {
public:
    Measure() : m_dev(1, 1, QImage::Format_RGB32)
    {
        const int dpm = qRound(1200 / 0.0254);
        m_dev.setDotsPerMeterX(dpm);
        m_dev.setDotsPerMeterY(dpm);
        m_pxPerMm = 1200 / 25.4;
    }
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, &m_dev).height() / m_pxPerMm; }
    // Height of text wrapped into widthMm.
    double height(const QFont& f, const QString& text, double widthMm) const
    {
        const QFontMetricsF fm(f, &m_dev);
        const double w = qMax(1.0, widthMm * m_pxPerMm);
        if (!text.contains(u'\n') && fm.horizontalAdvance(text) <= w)
            return fm.height() / m_pxPerMm;
        return fm.boundingRect(QRectF(0, 0, w, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text).height()
            / m_pxPerMm;
    }

private:
    QImage m_dev;
    double m_pxPerMm;
};

struct Title {
    QString top, bottom;
    bool twoLevel = false;
};

Title splitTitle(const QString& title)
{
    const int bar = title.indexOf(u'|');
    if (bar < 0)
        return {title, {}, false};
    QString bottom = title.mid(bar + 1);
    bottom.replace(u'|', u' ');
    return {title.left(bar), bottom, true};
}

Qt::Alignment horizontal(Qt::Alignment a)
{
    return a & Qt::AlignHorizontal_Mask ? a & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
}
} // namespace

GridPrinter::GridPrinter()
{
    m_pageFont.setPointSizeF(10);
}

void GridPrinter::setSubstitution(const QString& pattern, const QString& value)
{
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
        const QString today = (m_today.isValid() ? m_today : QDate::currentDate())
                                  .toString(format::shortDateFormat());
        if (!m_todayWord.isEmpty())
            out.replace(QStringLiteral("%[") + m_todayWord + u']', today);
        out.replace(QStringLiteral("%[Today]"), today);
    }
    for (const auto& s : m_substitutions)
        if (!s.first.isEmpty())
            out.replace(s.first, s.second);
    return out;
}

QFont GridPrinter::fontOf(PrintedItem::Kind kind) const
{
    switch (kind) {
    case PrintedItem::Kind::PageHeader:
    case PrintedItem::Kind::PageFooter: return m_pageFont;
    case PrintedItem::Kind::Title: {
        QFont f = m_font;
        f.setBold(true);
        return f;
    }
    case PrintedItem::Kind::Cell:
    case PrintedItem::Kind::Footer: break;
    }
    return m_font;
}

QList<PrintedPage> GridPrinter::layout(const QSizeF& pageMm) const
{
    using Kind = PrintedItem::Kind;
    const Measure m;
    const double left = m_margins.left();
    const double availW = qMax(1.0, pageMm.width() - m_margins.left() - m_margins.right());

    // Page texts.
    struct Placed {
        PageTexts texts;
        double height = 0;
    };
    auto pageTexts = [&](const PageTexts& raw) {
        Placed p;
        p.texts = {substitute(raw.left), substitute(raw.center), substitute(raw.right)};
        for (const QString& t : {p.texts.left, p.texts.center, p.texts.right})
            if (!t.isEmpty())
                p.height = qMax(p.height, m.height(m_pageFont, t, availW));
        return p;
    };
    const Placed header = pageTexts(m_header);
    const Placed footer = pageTexts(m_footer);
    const double bodyTop = m_margins.top() + (header.height > 0 ? header.height + kGap : 0);
    const double footerTop = pageMm.height() - m_margins.bottom() - footer.height;
    const double bodyBottom = footer.height > 0 ? footerTop - kGap : footerTop;

    // Columns.
    const int cols = m_table ? m_table->columnCount() : 0;
    QList<double> x, w;
    double total = 0;
    for (int c = 0; c < cols; ++c) {
        w << qMax(1, m_table->width(c)) * 25.4 / kScreenDpi;
        total += w.last();
    }
    const double scale = m_fit && total > availW ? availW / total : 1.0;
    double pos = left;
    for (int c = 0; c < cols; ++c) {
        w[c] *= scale;
        x << pos;
        pos += w[c];
    }

    // Titles: one row, or two when any title has two levels.
    const QFont titleFont = fontOf(Kind::Title);
    QList<Title> titles;
    bool twoLevel = false;
    for (int c = 0; c < cols; ++c) {
        titles << splitTitle(m_table->title(c));
        twoLevel = twoLevel || titles.last().twoLevel;
    }
    struct Span {
        int column, span;
        QString text;
        int level;   // 0 upper (or the only), 1 lower, 2 both
    };
    QList<Span> spans;
    for (int c = 0; c < cols;) {
        const Title& t = titles[c];
        if (!t.twoLevel) {
            spans.append({c, 1, t.top, twoLevel ? 2 : 0});
            ++c;
            continue;
        }
        int span = 1;
        while (c + span < cols && titles[c + span].twoLevel && titles[c + span].top == t.top)
            ++span;
        spans.append({c, span, t.top, 0});
        for (int k = c; k < c + span; ++k)
            spans.append({k, 1, titles[k].bottom, 1});
        c += span;
    }
    auto spanWidth = [&](const Span& s) { return x[s.column + s.span - 1] + w[s.column + s.span - 1] - x[s.column]; };
    double h0 = 0, h1 = 0, both = 0;
    for (const Span& s : spans) {
        const double h = m.height(titleFont, s.text, spanWidth(s) - 2 * kPad) + 2 * kPad;
        double& slot = s.level == 0 ? h0 : s.level == 1 ? h1 : both;
        slot = qMax(slot, h);
    }
    if (twoLevel && both > h0 + h1)
        h1 += both - (h0 + h1);
    const double titleH = cols ? h0 + h1 : 0;

    auto rowHeight = [&](auto textOf) {
        double h = m.lineHeight(m_font);
        for (int c = 0; c < cols; ++c)
            h = qMax(h, m.height(m_font, textOf(c), w[c] - 2 * kPad));
        return h + 2 * kPad;
    };

    QList<PrintedPage> pages;
    double y = 0;
    int rowsOnPage = 0;
    auto newPage = [&] {
        PrintedPage p;
        p.sizeMm = pageMm;
        auto texts = [&](const Placed& pl, Kind kind, double top) {
            const QList<QPair<QString, Qt::Alignment>> parts{
                {pl.texts.left, Qt::AlignLeft}, {pl.texts.center, Qt::AlignHCenter}, {pl.texts.right, Qt::AlignRight}};
            for (const auto& part : parts)
                if (!part.first.isEmpty()) {
                    PrintedItem it;
                    it.kind = kind;
                    it.rectMm = QRectF(left, top, availW, pl.height);
                    it.text = part.first;
                    it.alignment = part.second | Qt::AlignTop;
                    p.items << it;
                }
        };
        texts(header, Kind::PageHeader, m_margins.top());
        texts(footer, Kind::PageFooter, footerTop);
        for (const Span& s : spans) {
            PrintedItem it;
            it.kind = Kind::Title;
            it.rectMm = QRectF(x[s.column], bodyTop + (s.level == 1 ? h0 : 0), spanWidth(s),
                               s.level == 0 ? h0 : s.level == 1 ? h1 : h0 + h1);
            it.text = s.text;
            it.alignment = Qt::AlignCenter;
            it.column = s.column;
            it.columnSpan = s.span;
            it.framed = true;
            p.items << it;
        }
        pages << p;
        y = bodyTop + titleH;
        rowsOnPage = 0;
    };
    auto place = [&](Kind kind, int row, auto textOf) {
        double h = rowHeight(textOf);
        if (y + h > bodyBottom + 1e-9) {
            if (rowsOnPage > 0)
                newPage();
            if (y + h > bodyBottom)
                h = qMax(bodyBottom - y, m.lineHeight(m_font));   // taller than a page: cut
        }
        for (int c = 0; c < cols; ++c) {
            PrintedItem it;
            it.kind = kind;
            it.rectMm = QRectF(x[c], y, w[c], h);
            it.text = textOf(c);
            it.alignment = horizontal(m_table->alignment(c)) | Qt::AlignTop;
            it.row = row;
            it.column = c;
            it.framed = true;
            pages.last().items << it;
        }
        if (row >= 0) {
            PrintedPage& p = pages.last();
            if (p.firstRow < 0)
                p.firstRow = row;
            p.lastRow = row;
        }
        y += h;
        ++rowsOnPage;
    };

    newPage();
    if (!m_table)
        return pages;
    for (int r = 0, n = m_table->rowCount(); r < n; ++r)
        place(Kind::Cell, r, [&](int c) { return m_table->text(r, c); });
    if (m_table->hasFooter())
        place(Kind::Footer, -1, [&](int c) { return m_table->footerText(c); });
    return pages;
}

void GridPrinter::paintPage(QPainter& painter, const PrintedPage& page, double dotsPerMm) const
{
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(qMax(1.0, 0.15 * dotsPerMm));
    painter.setPen(pen);
    auto px = [&](const QRectF& r) {
        return QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    PrintedItem::Kind current = PrintedItem::Kind::Cell;
    painter.setFont(fontOf(current));
    for (const PrintedItem& it : page.items) {
        if (it.kind != current) {
            current = it.kind;
            painter.setFont(fontOf(current));
        }
        const QRectF r = px(it.rectMm);
        if (it.framed)
            painter.drawRect(r);
        const double pad = it.framed ? kPad * dotsPerMm : 0;
        painter.drawText(r.adjusted(pad, pad, -pad, -pad), int(it.alignment) | Qt::TextWordWrap, it.text);
    }
    painter.restore();
}

int GridPrinter::print(QPagedPaintDevice* device) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(device))
        printer->setFullPage(true);   // our own margins, from the paper's corner
    else
        device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const QSizeF pageMm = device->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QList<PrintedPage> pages = layout(pageMm);
    QPainter painter;
    if (!painter.begin(device))
        throw ExportError(QStringLiteral("cannot start printing"));
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(painter, pages[i], dotsPerMm);
    }
    painter.end();
    return int(pages.size());
}

} // namespace kit
