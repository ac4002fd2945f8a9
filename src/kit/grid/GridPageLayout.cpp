#include "GridPageLayout.h"

#include "ExportSupport.h"
#include "TableSource.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace kit::detail {

namespace {
constexpr double kGap = 2.0;        // mm between page texts and the table
constexpr double kScreenDpi = 96.0; // the grid's widths are screen pixels
// Text is a little wider on a coarse device (the preview) than measured here.
constexpr double kWordSlack = 1.04;
constexpr double kSmallestTitleFont = 0.6; // of the title font

Qt::Alignment horizontal(Qt::Alignment a)
{
    return a & Qt::AlignHorizontal_Mask ? a & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
}
} // namespace

// --- text sizes ------------------------------------------------------------------

TextMeasure::TextMeasure()
    : m_dev(1, 1, QImage::Format_RGB32)
{
    const int dpm = qRound(1200 / 0.0254);
    m_dev.setDotsPerMeterX(dpm);
    m_dev.setDotsPerMeterY(dpm);
    m_pxPerMm = 1200 / 25.4;
}

double TextMeasure::lineHeight(const QFont& f) const
{
    return QFontMetricsF(f, &m_dev).height() / m_pxPerMm;
}

double TextMeasure::height(const QFont& f, const QString& text, double widthMm, bool breakAnywhere) const
{
    const QFontMetricsF fm(f, &m_dev);
    const double w = qMax(1.0, widthMm * m_pxPerMm);
    if (!text.contains(u'\n') && fm.horizontalAdvance(text) <= w)
        return fm.height() / m_pxPerMm;
    const int wrap = breakAnywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    return fm.boundingRect(QRectF(0, 0, w, 1e9), wrap | Qt::AlignLeft, text).height() / m_pxPerMm;
}

double TextMeasure::longestWord(const QFont& f, const QString& text) const
{
    const QFontMetricsF fm(f, &m_dev);
    double widest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    return widest / m_pxPerMm;
}

QFont scaledFont(const QFont& f, double k)
{
    if (k >= 1.0)
        return f;
    QFont out = f;
    if (f.pointSizeF() > 0)
        out.setPointSizeF(f.pointSizeF() * k);
    else if (f.pixelSize() > 0)
        out.setPixelSize(qMax(1, qRound(f.pixelSize() * k)));
    return out;
}

// --- geometry ----------------------------------------------------------------------

GridPageLayout::GridPageLayout(const Input& in, const QSizeF& pageMm)
    : m_in(in)
    , m_pageMm(pageMm)
    , m_cols(in.table ? in.table->columnCount() : 0)
{
    m_left = m_in.margins.left();
    m_availW = qMax(1.0, pageMm.width() - m_in.margins.left() - m_in.margins.right());
    m_header = measurePageTexts(m_in.header);
    m_footer = measurePageTexts(m_in.footer);
    m_bodyTop = m_in.margins.top() + (m_header.height > 0 ? m_header.height + kGap : 0);
    m_footerTop = pageMm.height() - m_in.margins.bottom() - m_footer.height;
    m_bodyBottom = m_footer.height > 0 ? m_footerTop - kGap : m_footerTop;
    placeColumns();
    buildTitleSpans();
    widenForTitles();
    shrinkTitleFonts();
    measureTitleRows();
}

GridPageLayout::PlacedTexts GridPageLayout::measurePageTexts(const PageTexts& texts) const
{
    PlacedTexts p;
    p.texts = texts;
    for (const QString& t : {texts.left, texts.center, texts.right})
        if (!t.isEmpty())
            p.height = qMax(p.height, m_measure.height(m_in.pageFont, t, m_availW));
    return p;
}

// Columns keep their screen widths, narrowed in proportion to fit the page.
void GridPageLayout::placeColumns()
{
    double total = 0;
    for (int c = 0; c < m_cols; ++c) {
        m_w << qMax(1, m_in.table->width(c)) * 25.4 / kScreenDpi;
        total += m_w.last();
    }
    const double scale = m_in.fit && total > m_availW ? m_availW / total : 1.0;
    double pos = m_left;
    for (int c = 0; c < m_cols; ++c) {
        m_w[c] *= scale;
        m_x << pos;
        pos += m_w[c];
    }
}

// One title row, or two when any title has two levels; neighbours with the
// same upper title share one upper cell.
void GridPageLayout::buildTitleSpans()
{
    using exportsupport::splitTitle;
    using exportsupport::TitleParts;
    QList<TitleParts> titles;
    bool twoLevel = false;
    for (int c = 0; c < m_cols; ++c) {
        titles << splitTitle(m_in.table->title(c));
        twoLevel = twoLevel || titles.last().twoLevel;
    }
    for (int c = 0; c < m_cols;) {
        const TitleParts& t = titles[c];
        if (!t.twoLevel) {
            m_spans.append({c, 1, t.top, twoLevel ? 2 : 0});
            ++c;
            continue;
        }
        int span = 1;
        while (c + span < m_cols && titles[c + span].twoLevel && titles[c + span].top == t.top)
            ++span;
        m_spans.append({c, span, t.top, 0});
        for (int k = c; k < c + span; ++k)
            m_spans.append({k, 1, titles[k].bottom, 1});
        c += span;
    }
}

// A column narrower than the longest word of its title gets the width it
// needs from the columns that have more than their own titles need; the
// table stays as wide as the page allows.
void GridPageLayout::widenForTitles()
{
    QList<double> need(m_cols, 0.0);
    for (const Span& s : m_spans)
        if (s.span == 1)
            need[s.column] = qMax(
                need[s.column], m_measure.longestWord(m_in.titleFont, s.text) * kWordSlack + 2 * kCellPadMm);
    double deficit = 0, spare = 0, total = 0;
    for (int c = 0; c < m_cols; ++c) {
        deficit += qMax(0.0, need[c] - m_w[c]);
        spare += qMax(0.0, m_w[c] - need[c]);
        total += m_w[c];
    }
    if (deficit <= 0)
        return;
    // Unused page width first; what is still missing comes from the spare
    // width of the others, in proportion to it. When that is not enough the
    // narrow columns share what there is (their titles' fonts shrink the rest).
    const double unused = m_in.fit ? qMax(0.0, m_availW - total) : deficit;
    const double taken = qMin(spare, qMax(0.0, deficit - unused));
    const double given = qMin(deficit, unused + taken);
    const double share = spare > 0 ? taken / spare : 0.0;
    double pos = m_left;
    for (int c = 0; c < m_cols; ++c) {
        if (m_w[c] < need[c])
            m_w[c] += (need[c] - m_w[c]) * given / deficit;
        else
            m_w[c] -= (m_w[c] - need[c]) * share;
        m_x[c] = pos;
        pos += m_w[c];
    }
}

// What the widths could not make room for: a smaller font for that title,
// its words broken anywhere when even that is too wide.
void GridPageLayout::shrinkTitleFonts()
{
    for (Span& s : m_spans) {
        const double room = spanWidth(s) - 2 * kCellPadMm;
        const double word = m_measure.longestWord(m_in.titleFont, s.text) * kWordSlack;
        if (word <= room + 1e-6 || word <= 0)
            continue;
        s.fontScale = qMax(kSmallestTitleFont, room / word);
        s.breakAnywhere = word * s.fontScale > room;
    }
}

void GridPageLayout::measureTitleRows()
{
    double both = 0;
    for (const Span& s : m_spans) {
        const double h = m_measure.height(scaledFont(m_in.titleFont, s.fontScale), s.text,
                                          spanWidth(s) - 2 * kCellPadMm, s.breakAnywhere) +
            2 * kCellPadMm;
        double& slot = s.level == 0 ? m_upperH : s.level == 1 ? m_lowerH : both;
        slot = qMax(slot, h);
    }
    // A one-level title beside two-level ones is as tall as both rows.
    if (both > m_upperH + m_lowerH)
        m_lowerH += both - (m_upperH + m_lowerH);
    m_titleH = m_cols ? m_upperH + m_lowerH : 0;
}

double GridPageLayout::spanWidth(const Span& s) const
{
    return m_x[s.column + s.span - 1] + m_w[s.column + s.span - 1] - m_x[s.column];
}

double GridPageLayout::rowHeight(const TextOf& textOf) const
{
    double h = m_measure.lineHeight(m_in.font);
    for (int c = 0; c < m_cols; ++c)
        h = qMax(h, m_measure.height(m_in.font, textOf(c), m_w[c] - 2 * kCellPadMm));
    return h + 2 * kCellPadMm;
}

// --- pages -------------------------------------------------------------------------

QList<PrintedPage> GridPageLayout::pages()
{
    m_pages.clear();
    startPage();
    if (!m_in.table)
        return m_pages;
    const TableSource* table = m_in.table;
    for (int r = 0, n = table->rowCount(); r < n; ++r)
        placeRow(Kind::Cell, r, [table, r](int c) { return table->text(r, c); });
    if (table->hasFooter())
        placeRow(Kind::Footer, -1, [table](int c) { return table->footerText(c); });
    return m_pages;
}

void GridPageLayout::startPage()
{
    PrintedPage p;
    p.sizeMm = m_pageMm;
    addPageTexts(p, m_header, Kind::PageHeader, m_in.margins.top());
    addPageTexts(p, m_footer, Kind::PageFooter, m_footerTop);
    addTitles(p);
    m_pages << p;
    m_y = m_bodyTop + m_titleH;
    m_rowsOnPage = 0;
}

void GridPageLayout::addPageTexts(PrintedPage& page, const PlacedTexts& placed, Kind kind, double top) const
{
    const QList<QPair<QString, Qt::Alignment>> parts {{placed.texts.left, Qt::AlignLeft},
                                                      {placed.texts.center, Qt::AlignHCenter},
                                                      {placed.texts.right, Qt::AlignRight}};
    for (const auto& part : parts)
        if (!part.first.isEmpty()) {
            PrintedItem it;
            it.kind = kind;
            it.rectMm = QRectF(m_left, top, m_availW, placed.height);
            it.text = part.first;
            it.alignment = part.second | Qt::AlignTop;
            page.items << it;
        }
}

void GridPageLayout::addTitles(PrintedPage& page) const
{
    for (const Span& s : m_spans) {
        PrintedItem it;
        it.kind = Kind::Title;
        it.rectMm = QRectF(m_x[s.column], m_bodyTop + (s.level == 1 ? m_upperH : 0), spanWidth(s),
                           s.level == 0       ? m_upperH
                               : s.level == 1 ? m_lowerH
                                              : m_upperH + m_lowerH);
        it.text = s.text;
        it.alignment = Qt::AlignCenter;
        it.column = s.column;
        it.columnSpan = s.span;
        it.framed = true;
        it.fontScale = s.fontScale;
        it.breakAnywhere = s.breakAnywhere;
        page.items << it;
    }
}

// A row that does not fit goes to a new page; one taller than a page is cut.
void GridPageLayout::placeRow(Kind kind, int row, const TextOf& textOf)
{
    double h = rowHeight(textOf);
    if (m_y + h > m_bodyBottom + 1e-9) {
        if (m_rowsOnPage > 0)
            startPage();
        if (m_y + h > m_bodyBottom)
            h = qMax(m_bodyBottom - m_y, m_measure.lineHeight(m_in.font));
    }
    PrintedPage& page = m_pages.last();
    for (int c = 0; c < m_cols; ++c) {
        PrintedItem it;
        it.kind = kind;
        it.rectMm = QRectF(m_x[c], m_y, m_w[c], h);
        it.text = textOf(c);
        it.alignment = horizontal(m_in.table->alignment(c)) | Qt::AlignTop;
        it.row = row;
        it.column = c;
        it.framed = true;
        page.items << it;
    }
    if (row >= 0) {
        if (page.firstRow < 0)
            page.firstRow = row;
        page.lastRow = row;
    }
    m_y += h;
    ++m_rowsOnPage;
}

} // namespace kit::detail
