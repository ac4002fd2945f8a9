/*
 * Lays bands out into pages of items positioned in millimetres and paints those pages on a
 * printer, a PDF file or a given painter. prepare() asks beforePrint, builds a Layouter for one
 * run and stores its pages; print() and writePdf() read the stored pages, so prepare() has to come
 * first. In the Layouter, body bands go through place(), which breaks the page when needed, and on
 * to emitBand(), which writes the items at m_y and moves it down. Page numbers are filled in last,
 * once the pages are counted. Report owns bands and labels; sections and the Layouter hold plain
 * pointers.
 */
#include "Report.h"
#include "ReportFont.h"
#include "ReportPreview.h"

#include "kit/data/DataSet.h"
#include "kit/data/DbError.h"
#include "kit/data/Field.h"
#include "kit/log/Log.h"
#include "kit/ui/Progress.h"

#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace kit {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// value with `decimals` places, rounded half away from zero like money.
QString fixedText(double d, int decimals)
{
    static const double scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // More than 6 places would run past the table. The comparison is negated so that NaN takes
    // this way out too.
    if (decimals > 6 || !(std::abs(d) < 1e15))
        return QString::number(d, 'f', decimals);
    // Works in whole units of the last place: -0.125 with 2 places is -12.5, rounded to -13, then
    // split into 0 and 13 for "-0.13".
    const qint64 units = std::llround(d * scale[decimals]);
    const qint64 a = units < 0 ? -units : units;
    const qint64 whole = a / qint64(scale[decimals]);
    QString s;
    s.reserve(24);
    // The sign comes from the rounded units: -0.13 keeps its minus although its whole part is 0,
    // and -0.001 with 2 places gives "0.00" without one.
    if (units < 0)
        s += QLatin1Char('-');
    s += QString::number(whole);
    if (decimals > 0) {
        s += QLatin1Char('.');
        // The remainder loses its leading zeros: 3.05 is 305 units, 305 % 100 gives "5", and the
        // loop pads it to "05".
        const QString frac = QString::number(a % qint64(scale[decimals]));
        for (int i = int(frac.size()); i < decimals; ++i)
            s += QLatin1Char('0');
        s += frac;
    }
    return s;
}

// Tries the forms in order: nothing for a null, the short date, the fixed number of places, and
// last the field's own text. A value that does not suit one form falls through to the next.
QString formatValue(const QVariant& v, const Field* f, int decimals, bool dateOnly)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (dateOnly) {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QString)
            dt = format::textToDateTime(v.toString(), nullptr);
        if (dt.isValid())
            return dt.date().toString(format::shortDateFormat());
    }
    // A negative count means no fixed places. A value held as text is read as a number only when
    // its field is numeric, so a code such as "007" in a text field keeps its zeros.
    if (decimals >= 0) {
        bool ok = isNumber(v);
        double d = ok ? v.toDouble() : 0.0;
        if (!ok && f && f->isNumeric())
            d = v.toString().toDouble(&ok);
        if (ok)
            return fixedText(d, decimals);
    }
    return f ? f->textOf(v) : v.toString();
}

// One shared default font for the placed items that draw no text.
const QFont& noFont()
{
    static const QFont f;
    return f;
}

// Both are taken off a box's width before a text is fitted: a 40 mm box leaves 40 * 0.985 - 0.05 =
// 39.35 mm.
constexpr double FitSlackMm = 0.05;
constexpr double FitSlackShare = 0.015;

// Thrown inside the layout when the person cancels its progress bar.
struct LayoutCancelled { };

// The paper as a device takes it: a standard size where the paper is one,
// turned for landscape (a fuzzy match alone would stand it upright).
QPageSize pageSizeOf(const ReportPageSetup& setup)
{
    const QSizeF upright = setup.isLandscape() ? setup.paperSize.transposed() : setup.paperSize;
    return QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// Goes with pageSizeOf(), which gives the upright size; the device needs both, or a landscape page
// comes out upright.
QPageLayout::Orientation orientationOf(const ReportPageSetup& setup)
{
    return setup.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Opaque white counts as no background, so such a band adds no fill item to the page.
bool paintsBackground(const QColor& c)
{
    return c.isValid() && c.alpha() > 0 && c != QColor(Qt::white);
}

} // namespace

// ---------------------------------------------------------------------------

class Report::Layouter {
public:
    // Sorts the enabled bands by kind, in the order they were added. Titles and summaries are all
    // kept; of the page header, column header and page footer the first enabled one wins. Other
    // kinds are passed over here, as they print through sections.
    explicit Layouter(Report& r)
        : m_report(r)
        , m_setup(r.m_page)
    {
        for (const auto& b : r.m_bands) {
            if (!b->isEnabled())
                continue;
            switch (b->kind()) {
            case BandKind::Title:
                m_title.push_back(b.get());
                break;
            case BandKind::PageHeader:
                if (!m_pageHeader)
                    m_pageHeader = b.get();
                break;
            case BandKind::ColumnHeader:
                if (!m_columnHeader)
                    m_columnHeader = b.get();
                break;
            case BandKind::Summary:
                m_summary.push_back(b.get());
                break;
            case BandKind::PageFooter:
                if (!m_pageFooter)
                    m_pageFooter = b.get();
                break;
            default:
                break;
            }
        }
    }

    // Lines of every section, for the progress bar.
    qint64 detailRows() const
    {
        // Has to count the same rows for which placeDetail() reports a step. A detail without a
        // data set prints one line but reports none, so it is left out here as well.
        qint64 n = 0;
        for (const ReportSection& s : m_report.m_sections)
            if (s.detail && s.detail->isEnabled() && s.detail->dataSet() && s.detail->dataSet()->isActive())
                n += s.detail->dataSet()->recordCount();
        return n;
    }

    QList<ReportPage> run(Progress* progress)
    {
        m_progress = progress;
        // place() and emitBand() write to the last page, so one must exist before the first band.
        newPage();
        for (const ReportSection& s : m_report.m_sections) {
            m_section = &s;
            // A header never ends a page alone: it goes with the section's
            // first line (or its footer when it has none).
            if (s.header)
                place(*s.header, -1, keepWithHeader(s));
            if (s.detail && s.detail->isEnabled())
                placeDetail(*s.detail);
            if (s.footer)
                place(*s.footer, -1);
        }
        // A summary belongs to no section: a page break there must not repeat the last section's
        // header.
        m_section = nullptr;
        for (ReportBand* b : m_summary)
            place(*b, -1);
        finishPage();
        if (!m_report.m_printIfEmpty && m_detailRows == 0)
            m_pages.clear();
        // Comes after the last page is finished and after an empty report is dropped, so that the
        // count is final.
        fillPageTexts();
        return m_pages;
    }

private:
    // A label that prints its page number: where it went, to fill once the
    // pages are counted.
    struct PageTextSlot {
        const ReportLabel* label;
        // Page and item are indexes, not pointers, because both lists still grow during the
        // layout. They stay right as long as items are only appended.
        qsizetype page;
        qsizetype item;
        QPointF origin;
        QString band;
    };

    // Builds each numbered item anew instead of changing its text, so that width, alignment and
    // fitting are worked out for the final text. The text from the first pass, onPrint included,
    // is replaced. Slots whose page was dropped are skipped.
    void fillPageTexts()
    {
        const int count = int(m_pages.size());
        for (const PageTextSlot& s : m_pageTexts) {
            if (s.page >= count)
                continue;
            const QString text = s.label->pageText(int(s.page) + 1, count);
            m_pages[s.page].items[s.item] = textItem(*s.label, text, s.origin, s.band, -1);
        }
    }

    // The lowest y a body band may reach, with the footer's height held back: A4 with a 10 mm
    // bottom margin and a 12 mm footer gives 297 - 10 - 12 = 275.
    double bottom() const { return m_setup.contentBottom() - (m_pageFooter ? m_pageFooter->height() : 0.0); }

    void newPage()
    {
        ReportPage page;
        page.paperSize = m_setup.paperSize;
        if (!m_pages.isEmpty())
            page.items.reserve(m_pages.last().items.size());
        m_pages.append(page);
        m_y = m_setup.margins.top();
        // Until a body band stands on the page, place() does not break it. Otherwise a band taller
        // than a page would first leave a page with nothing but headers behind.
        m_bodyOnPage = false;
        const bool first = m_pages.size() == 1;
        // These go in before the bands, and items are painted in list order, so the bands come out
        // on top of them.
        for (const PageItem& pi : m_report.m_pageItems)
            if (first || !pi.firstPageOnly)
                emitLabel(*pi.label, QPointF(0, 0), QString(), -1);
        if (m_pageHeader)
            emitBand(*m_pageHeader, -1);
        if (first)
            for (ReportBand* t : m_title) {
                emitBand(*t, -1);
                // What follows may go to the next page rather than run off this one.
                m_bodyOnPage = true;
            }
        if (m_columnHeader)
            emitBand(*m_columnHeader, -1);
    }

    // Puts the footer at its fixed place whatever m_y was. This moves m_y to the page's end, so
    // nothing may be placed on the page afterwards.
    void finishPage()
    {
        if (!m_pageFooter)
            return;
        m_y = m_setup.contentBottom() - m_pageFooter->height();
        emitBand(*m_pageFooter, -1);
    }

    // Prints the band once per record, or once with row -1 when it has no data set; a closed data
    // set prints nothing.
    void placeDetail(ReportBand& band)
    {
        DataSet* ds = band.dataSet();
        if (!ds) {
            place(band, -1);
            return;
        }
        if (!ds->isActive())
            return;
        const int n = ds->recordCount();
        // Fields of the band's data set are read by row number, so the cursor stays put unless the
        // band has events, whose handlers may look at the current record. In that case the old
        // place is kept and restored.
        const bool events = band.hasEvents();
        const Bookmark keep = events ? ds->bookmark() : 0;
        for (int r = 0; r < n; ++r) {
            // Rows count from 0 here, record numbers from 1.
            if (events)
                ds->setRecNo(r + 1);
            place(band, r);
            ++m_detailRows;
            if (m_progress && !m_progress->step(m_detailRows)) {
                // The throw skips the restore after the loop, so the cursor is put back here
                // first.
                if (events && keep && ds->bookmarkValid(keep))
                    ds->gotoBookmark(keep);
                throw LayoutCancelled();
            }
        }
        if (events && keep && ds->bookmarkValid(keep))
            ds->gotoBookmark(keep);
    }

    // The height that must still fit below a header: one detail line when the detail will print at
    // least one, otherwise the footer, otherwise nothing.
    double keepWithHeader(const ReportSection& s) const
    {
        if (s.detail && s.detail->isEnabled()) {
            DataSet* ds = s.detail->dataSet();
            if (!ds || (ds->isActive() && ds->recordCount() > 0))
                return s.detail->height();
        }
        return s.footer && s.footer->isEnabled() ? s.footer->height() : 0.0;
    }

    // Prints a body band, on a new page if it does not fit. Page headers, titles, column headers
    // and page footers go straight to emitBand(), so beforePrint is not asked for them.
    void place(ReportBand& band, int row, double keepWith = 0.0)
    {
        if (!band.isEnabled())
            return;
        bool print = true;
        // Asked before the height is read, so a height set by the handler counts for the page
        // break.
        if (band.beforePrint)
            band.beforePrint(band, print);
        if (!print)
            return;
        // With bottom() at 275, m_y at 268, a 6 mm header and 5 mm to keep with it, 279 is too far
        // and the header moves on; alone it would have stayed at 274. The 1e-6 keeps rounding in
        // the summed heights from pushing out a band that fits exactly.
        if (m_bodyOnPage && m_y + band.height() + keepWith > bottom() + 1e-6) {
            finishPage();
            newPage();
            // The check against the band itself keeps a header that caused the break from printing
            // twice.
            if (m_section && m_section->repeatHeader && m_section->header && m_section->header != &band &&
                m_section->header->isEnabled())
                emitBand(*m_section->header, -1);
        }
        emitBand(band, row);
        m_bodyOnPage = true;
    }

    void emitBand(ReportBand& band, int row)
    {
        // This reference is used to the end of the method, so no page may be appended while a band
        // is being emitted.
        ReportPage& page = m_pages.last();
        const double left = m_setup.margins.left();
        const double width = m_setup.contentWidth();
        const QRectF bandRect(left, m_y, width, band.height());
        page.bands.append(PlacedBand {band.objectName(), band.kind(), bandRect, row});
        // The fill is appended before the band's items, so it is painted beneath them.
        if (paintsBackground(band.color())) {
            PlacedItem fill(PlacedItem::Kind::Fill, noFont());
            fill.band = band.objectName();
            fill.row = row;
            fill.rect = bandRect;
            fill.color = band.color();
            page.items.append(fill);
        }
        const QPointF origin = bandRect.topLeft();
        for (const auto& it : band.items()) {
            if (!it->isVisible())
                continue;
            switch (it->kind()) {
            case ReportItem::Kind::Label:
                emitLabel(static_cast<ReportLabel&>(*it), origin, band.objectName(), row);
                break;
            case ReportItem::Kind::FieldText:
                emitField(static_cast<ReportFieldText&>(*it), band, origin, row);
                break;
            case ReportItem::Kind::Line: {
                const auto& l = static_cast<const ReportLine&>(*it);
                // A negative end stands for the far edge: in a band 190 mm wide, a line from (0,
                // 5) to (-1, 5) ends at (190, 5). The second test works on the line as the first
                // one left it.
                QLineF line = l.line();
                if (line.x2() < 0)
                    line.setP2(QPointF(width, line.y2()));
                if (line.y2() < 0)
                    line.setP2(QPointF(line.x2(), band.height()));
                PlacedItem p(PlacedItem::Kind::Line, noFont());
                p.name = l.objectName();
                p.band = band.objectName();
                p.row = row;
                p.line = line.translated(origin);
                p.rect = QRectF(p.line.p1(), p.line.p2()).normalized();
                p.color = l.color();
                p.penWidth = l.penWidth();
                page.items.append(p);
                break;
            }
            case ReportItem::Kind::Rect: {
                const auto& r = static_cast<const ReportRect&>(*it);
                PlacedItem p(PlacedItem::Kind::Rect, noFont());
                p.name = r.objectName();
                p.band = band.objectName();
                p.row = row;
                p.rect = r.rect().translated(origin);
                p.color = r.color();
                p.fill = r.fill();
                p.penWidth = r.penWidth();
                page.items.append(p);
                break;
            }
            }
        }
        m_y += band.height();
    }

    void emitLabel(ReportLabel& label, const QPointF& origin, const QString& bandName, int row)
    {
        QString text = label.caption();
        if (label.onPrint)
            label.onPrint(label, text);
        // Noted before emitText() appends the item: the current size of the list is the index the
        // label is about to get.
        if (label.pageText)
            m_pageTexts.push_back(
                PageTextSlot {&label, m_pages.size() - 1, m_pages.last().items.size(), origin, bandName});
        emitText(label, text, origin, bandName, row);
    }

    void emitField(ReportFieldText& item, ReportBand& band, const QPointF& origin, int row)
    {
        // The item's own data set goes before the band's. With neither, or with a closed one, the
        // text stays empty and no field is looked up.
        DataSet* ds = item.dataSet() ? item.dataSet() : band.dataSet();
        QString text;
        if (ds && ds->isActive()) {
            const ItemFields& fields = resolve(item, ds);
            Field* f = fields.value;
            // The row number means something only in the band's own data set; a field of another
            // one is read from that set's current record.
            const bool atRow = row >= 0 && ds == band.dataSet();
            bool shown = true;
            // With a key field, the item prints only on rows whose key equals its own: an item
            // with key 3 stays empty on a row with key 4 or with a null key.
            if (Field* k = fields.key) {
                const QVariant key = atRow ? ds->valueAt(row, k->index()) : k->value();
                shown = !key.isNull() && key.toLongLong() == item.key();
            }
            if (shown) {
                const QVariant v = atRow ? ds->valueAt(row, f->index()) : f->value();
                text = formatValue(v, f, item.decimals(), item.dateOnly());
            }
        }
        // Runs even when the text is empty, so a handler can supply one.
        if (item.onPrint)
            item.onPrint(item, text);
        emitText(item, text, origin, band.objectName(), row);
    }

    // Heights and meters are kept per item for the whole run, so an item's font is taken to stay
    // the same during a layout.
    double heightOf(const ReportTextItem& item)
    {
        auto it = m_heights.constFind(&item);
        if (it != m_heights.constEnd())
            return *it;
        const double h = lineHeightMm(item.font());
        m_heights.insert(&item, h);
        return h;
    }

    const TextMeter& meterOf(const ReportTextItem& item)
    {
        auto it = m_meters.find(&item);
        if (it == m_meters.end())
            it = m_meters.emplace(&item, std::make_unique<TextMeter>(item.font())).first;
        return *it->second;
    }

    // The field an item prints and the one that says on which rows.
    struct ItemFields {
        Field* value = nullptr;
        Field* key = nullptr;
    };

    // Looks the fields up once per item and data set instead of on each row. A missing field
    // throws and so ends the layout. The returned reference points into the hash and is good only
    // until the next insert.
    const ItemFields& resolve(const ReportFieldText& item, DataSet* ds)
    {
        auto key = qMakePair(&item, ds);
        auto it = m_fields.constFind(key);
        if (it != m_fields.constEnd())
            return *it;
        auto find = [&](const QString& name) {
            Field* f = ds->findField(name);
            if (!f)
                throw DbError(QStringLiteral("%1: field '%2' not found").arg(item.objectName(), name));
            return f;
        };
        ItemFields fields;
        fields.value = find(item.fieldName());
        if (!item.keyField().isEmpty())
            fields.key = find(item.keyField());
        return *m_fields.insert(key, fields);
    }

    void emitText(const ReportTextItem& item, const QString& text, const QPointF& origin,
                  const QString& bandName, int row)
    {
        m_pages.last().items.append(textItem(item, text, origin, bandName, row));
    }

    PlacedItem textItem(const ReportTextItem& item, const QString& text, const QPointF& origin,
                        const QString& bandName, int row)
    {
        PlacedItem p(PlacedItem::Kind::Text, item.font());
        p.name = item.objectName();
        p.band = bandName;
        p.row = row;
        p.text = text;
        p.alignment = item.alignment();
        p.color = item.color();
        p.clip = item.clip();
        const double h = heightOf(item);
        double left = item.left();
        double w = item.width();
        // The box of an auto-sized text serves as its anchor. With left 100, width 40 and a text
        // 25 mm wide, the text starts at 115 when aligned right, at 107.5 when centred and at 100
        // otherwise.
        if (item.autoSize()) {
            const double tw = textWidthMm(item.font(), text);
            if (item.alignment() & Qt::AlignRight)
                left = item.left() + item.width() - tw;
            else if (item.alignment() & Qt::AlignHCenter)
                left = item.left() + (item.width() - tw) / 2.0;
            w = tw;
            // The box is now exactly as wide as the measured text, so clipping could cut off its
            // edge after rounding on the device.
            p.clip = false;
        } else if (w > 0 && !text.isEmpty()) {
            // Slack for the rounding of glyph advances at the device's
            // resolution, which may make a text up to about 1 % wider.
            const double room = w * (1.0 - FitSlackShare) - FitSlackMm;
            if (!meterOf(item).fits(text, room)) {
                FittedText fit = fitText(item.font(), text, room, item.fitMinimum());
                p.font = fit.font;
                // A number keeps every digit, past its box if it must.
                p.text = item.clip() ? fit.text : text;
            }
        }
        // The box keeps its full width; the slack only limits the fitting.
        p.rect = QRectF(origin.x() + left, origin.y() + item.top(), w, h);
        return p;
    }

    Report& m_report;
    const ReportPageSetup& m_setup;
    std::vector<ReportBand*> m_title, m_summary;
    ReportBand* m_pageHeader = nullptr;
    ReportBand* m_columnHeader = nullptr;
    ReportBand* m_pageFooter = nullptr;
    // The section being printed; null before the first one and during the summary.
    const ReportSection* m_section = nullptr;
    QList<ReportPage> m_pages;
    QHash<QPair<const ReportFieldText*, DataSet*>, ItemFields> m_fields;
    std::vector<PageTextSlot> m_pageTexts;
    QHash<const ReportTextItem*, double> m_heights;
    std::unordered_map<const ReportTextItem*, std::unique_ptr<TextMeter>> m_meters;
    // Top of the next band, in millimetres from the top of the paper.
    double m_y = 0;
    bool m_bodyOnPage = false;
    // Counts on through all details, as the progress bar's total covers them together.
    int m_detailRows = 0;
    Progress* m_progress = nullptr;
};

// ---------------------------------------------------------------------------

Report::Report(QObject* parent)
    : QObject(parent)
{ }

Report::~Report()
{
    // The preview was given a pointer to this report, so it must go first. The QPointer is already
    // null when the window has deleted itself.
    if (m_preview)
        delete m_preview.data();
}

ReportBand* Report::addBand(BandKind kind, const QString& name, double heightMm)
{
    // Each band has its own allocation, so the returned pointer stays good when the vector grows.
    m_bands.push_back(std::make_unique<ReportBand>(kind, name, heightMm));
    return m_bands.back().get();
}

ReportBand* Report::band(const QString& name) const
{
    for (const auto& b : m_bands)
        if (b->objectName() == name)
            return b.get();
    return nullptr;
}

ReportSection& Report::addSection(const QString& name, ReportBand* header, ReportBand* detail,
                                  ReportBand* footer)
{
    m_sections.push_back(ReportSection {name, header, detail, footer, true});
    // Refers into the vector: a later addSection() may move the sections, so finish with it before
    // adding another.
    return m_sections.back();
}

ReportLabel* Report::addPageLabel(const QString& name, const QString& caption, double left, double top,
                                  const QFont& font, bool firstPageOnly)
{
    PageItem pi;
    pi.label = std::make_unique<ReportLabel>(name);
    pi.label->setCaption(caption);
    pi.label->setPosition(left, top);
    pi.label->setFont(font);
    pi.label->setAutoSize(true);
    pi.firstPageOnly = firstPageOnly;
    m_pageItems.push_back(std::move(pi));
    return m_pageItems.back().label.get();
}

// Bands are searched first, in the order they were added, then the page labels. With equal names
// the first one found wins.
ReportItem* Report::item(const QString& name) const
{
    for (const auto& b : m_bands)
        if (ReportItem* i = b->item(name))
            return i;
    for (const PageItem& pi : m_pageItems)
        if (pi.label->objectName() == name)
            return pi.label.get();
    return nullptr;
}

ReportLabel* Report::label(const QString& name) const
{
    ReportItem* i = item(name);
    // The kind is checked first, because the static_cast would accept any item.
    return i && i->kind() == ReportItem::Kind::Label ? static_cast<ReportLabel*>(i) : nullptr;
}

bool Report::prepare()
{
    bool print = true;
    if (beforePrint)
        beforePrint(*this, print);
    if (!print) {
        m_pages.clear();
        return false;
    }
    // Made only after beforePrint, since the constructor already picks the enabled bands; what the
    // handler switches on or off still counts.
    Layouter l(*this);
    const ReportPreviewTexts& texts = previewTexts();
    Progress progress(texts.progress, texts.cancel, l.detailRows());
    try {
        // Assigned only when run() returns, which is how an error leaves the previous pages in
        // place.
        m_pages = l.run(&progress);
    } catch (const LayoutCancelled&) {
        // The user stopped it: nothing to tell.
        m_pages.clear();
        return false;
    }
    const double width = m_page.contentWidth();
    const double height = m_page.contentBottom() - m_page.margins.top();
    for (const std::shared_ptr<const ReportPicture>& picture : m_endPictures) {
        // A missing picture, one without a draw function or one of empty size gives an empty box
        // and no page. This also keeps the division by its width below from meeting zero.
        const QRectF box = picture && picture->draw ? QRectF(QPointF(0, 0), picture->size) : QRectF();
        if (box.isEmpty())
            continue;
        ReportPage page;
        page.paperSize = m_page.paperSize;
        PlacedItem item;
        item.kind = PlacedItem::Kind::Picture;
        item.name = QStringLiteral("EndPicture");
        // Fitted to the width first, then to the height. On A4 with 10 mm margins (190 x 277), a
        // 300 x 600 picture would be 380 high, so it shrinks to 138.5 x 277.
        double w = width;
        double h = w * box.height() / box.width();
        if (h > height) {
            w *= height / h;
            h = height;
        }
        item.rect = QRectF(m_page.margins.left(), m_page.margins.top(), w, h);
        item.picture = picture;
        page.items << item;
        // Added after the page texts were filled, so the page count in those texts covers the band
        // pages alone.
        m_pages << page;
    }
    return true;
}

QList<ReportPage> Report::layout()
{
    prepare();
    return m_pages;
}

void Report::paintPage(QPainter& p, const ReportPage& page, double dpm)
{
    auto px = [dpm](const QRectF& r) {
        return QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PlacedItem& i : page.items) {
        switch (i.kind) {
        case PlacedItem::Kind::Fill:
            p.fillRect(px(i.rect), i.color);
            break;
        case PlacedItem::Kind::Picture: {
            if (!i.picture)
                break;
            const QSizeF size = i.picture->size;
            const QRectF to = px(i.rect);
            if (size.isEmpty() || to.isEmpty() || !i.picture->draw)
                break;
            // Saved and restored around the picture, so that its scale and clip do not reach the
            // items that follow.
            p.save();
            p.translate(to.topLeft());
            p.scale(to.width() / size.width(), to.height() / size.height());
            p.setClipRect(QRectF(QPointF(0, 0), size));
            i.picture->draw(p);
            p.restore();
            break;
        }
        case PlacedItem::Kind::Rect: {
            // A pen is at least one device dot wide, so thin lines do not vanish at low
            // resolution.
            QPen pen(i.color, std::max(i.penWidth * dpm, 1.0));
            p.setPen(pen);
            // Set for each rectangle, as the painter would otherwise keep the fill of the one
            // before.
            p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
            p.drawRect(px(i.rect));
            break;
        }
        case PlacedItem::Kind::Line: {
            QPen pen(i.color, std::max(i.penWidth * dpm, 1.0));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QLineF(i.line.p1() * dpm, i.line.p2() * dpm));
            break;
        }
        case PlacedItem::Kind::Text: {
            if (i.text.isEmpty())
                break;
            p.setFont(i.font);
            p.setPen(i.color);
            // Only the horizontal part of the alignment is used; text is always centred in its box
            // vertically.
            int flags = int(i.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
            if (!i.clip)
                flags |= Qt::TextDontClip;
            p.drawText(px(i.rect), flags, i.text);
            break;
        }
        }
    }
    p.restore();
}

void Report::print(QPrinter& printer) const
{
    // Item positions count from the paper's corner and already include the margins, so the printer
    // must not add its own. Size and orientation are set before the painter begins, so that they
    // hold for the first page.
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(m_page));
    printer.setPageOrientation(orientationOf(m_page));
    if (printer.docName().isEmpty())
        printer.setDocName(m_title);
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error("Cannot start printing");
    const double dpm = printer.resolution() / 25.4;
    for (int i = 0; i < m_pages.size(); ++i) {
        // The device starts with a page open, so a new one is needed only between pages.
        if (i > 0)
            printer.newPage();
        paintPage(p, m_pages[i], dpm);
    }
    p.end();
}

void Report::writePdf(const QString& path) const
{
    QPdfWriter w(path);
    // Margins are zero for the same reason as in print(): the items bring theirs along.
    w.setPageLayout(QPageLayout(pageSizeOf(m_page), orientationOf(m_page), QMarginsF(0, 0, 0, 0),
                                QPageLayout::Millimeter));
    w.setResolution(600);
    w.setTitle(m_title);
    w.setCreator(m_title);
    QPainter p;
    if (!p.begin(&w))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
    // Dots per inch to dots per millimetre: 600 / 25.4 is about 23.6.
    const double dpm = w.resolution() / 25.4;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0)
            w.newPage();
        paintPage(p, m_pages[i], dpm);
    }
    // A failure that shows only when the document is closed is reported as well.
    if (!p.end())
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
}

bool Report::saveAsPdf(const QString& path)
{
    // Outside the try block: errors from the layout reach the caller, while a failed write ends in
    // the log and a false result.
    if (!prepare())
        return false;
    try {
        writePdf(path);
    } catch (const std::runtime_error& e) {
        // The caller is told by the result; the reason stays in the log.
        logError(QStringLiteral("report PDF"), QString::fromStdString(e.what()));
        return false;
    }
    return QFile::exists(path);
}

ReportPreview* Report::preview(QWidget* parent)
{
    if (!prepare())
        return nullptr;
    // One window per report, reused while it is open. It deletes itself on closing, which clears
    // the QPointer, so the next call builds a new one; the parent matters only then.
    if (!m_preview) {
        m_preview = new ReportPreview(this, parent);
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
    }
    // prepare() has replaced the pages, so a window that is already open has to take them up
    // again.
    m_preview->reload();
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    return m_preview;
}

ReportPreview* Report::currentPreview() const
{
    return m_preview.data();
}

ReportPreviewTexts& Report::previewTexts()
{
    // Shared by all reports. prepare() reads its progress texts from here, so they have to be set
    // before the first layout.
    static ReportPreviewTexts texts;
    return texts;
}

} // namespace kit
