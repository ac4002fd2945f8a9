/*
 * Shows a report one page at a time as an image in a scroll area, with a tool bar for paging,
 * zooming, printing, printer setup and saving as PDF. The state is the page index, counted from 0,
 * and the zoom factor; changes to either end in render(), which redraws the page and refreshes the
 * page label and buttons. The constructor only builds the widgets, so reload() has to run before a
 * page appears. Printing and setup share one printer object, so what is chosen in setup carries
 * over to the next print.
 */
#include "ReportPreview.h"
#include "Report.h"

#include "kit/ui/Application.h"
#include "kit/ui/DialogService.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace kit {

namespace {
// Zoom 1.0 shows the page at 96 dpi, about 3.78 pixels per millimetre, so paper 210 mm wide takes
// 794 pixels.
constexpr double ScreenDotsPerMm = 96.0 / 25.4;
}

ReportPreview::ReportPreview(Report* report, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_report(report)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    const ReportPreviewTexts& t = Report::previewTexts();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tool bar and its layout must exist before the first addButton() call, which parents each
    // button to the one and appends it to the other.
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar);

    QToolButton* b = addButton(QStringLiteral("btnPrint"), t.print, QStringLiteral("document-print"));
    connect(b, &QToolButton::clicked, this, &ReportPreview::printReport);
    b = addButton(QStringLiteral("btnPrintSetup"), t.printSetup, QStringLiteral("document-properties"));
    connect(b, &QToolButton::clicked, this, &ReportPreview::printerSetup);
    b = addButton(QStringLiteral("btnSavePdf"), t.savePdf, QStringLiteral("document-save-as"));
    connect(b, &QToolButton::clicked, this, &ReportPreview::savePdf);
    bar->addSpacing(12);
    // The four paging buttons are kept in members because updateButtons() switches them on and
    // off; the others need no later access.
    m_first = addButton(QStringLiteral("btnFirstPage"), t.firstPage, QStringLiteral("go-first"));
    connect(m_first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    m_prior = addButton(QStringLiteral("btnPriorPage"), t.priorPage, QStringLiteral("go-previous"));
    // Going below 0 or past the last page is harmless here, since setCurrentPage() clamps the
    // index.
    connect(m_prior, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("labPage"));
    bar->addWidget(m_pageLabel);
    m_next = addButton(QStringLiteral("btnNextPage"), t.nextPage, QStringLiteral("go-next"));
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    m_last = addButton(QStringLiteral("btnLastPage"), t.lastPage, QStringLiteral("go-last"));
    connect(m_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount() - 1); });
    bar->addSpacing(12);
    b = addButton(QStringLiteral("btnZoomOut"), t.zoomOut, QStringLiteral("zoom-out"));
    // Zooming out divides by the factor zooming in multiplies by, so one step each way returns to
    // the same zoom unless a limit was hit.
    connect(b, &QToolButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    b = addButton(QStringLiteral("btnZoomIn"), t.zoomIn, QStringLiteral("zoom-in"));
    connect(b, &QToolButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    b = addButton(QStringLiteral("btnFitWidth"), t.fitWidth, QStringLiteral("zoom-fit-width"));
    connect(b, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    // The stretch and the close button must stay the last two entries of the bar: addOption()
    // finds its place by counting back from the end.
    bar->addStretch(1);
    b = addButton(QStringLiteral("btnClose"), t.close, QStringLiteral("window-close"));
    connect(b, &QToolButton::clicked, this, &QWidget::close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("PreviewPage"));
    // The scroll area takes ownership of the label but does not size it to its content; render()
    // does that.
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);

    resize(900, 1000);
}

// Defaulted here, where QPrinter is a complete type, as deleting the printer requires.
ReportPreview::~ReportPreview() = default;

void ReportPreview::addOption(QWidget* option)
{
    // The layout's count includes spacers. With 14 entries the stretch is at index 12, so the
    // option goes in there and pushes the stretch and close button right; several options keep the
    // order in which they were added.
    auto* bar = static_cast<QHBoxLayout*>(m_toolBar->layout());
    option->setParent(m_toolBar);
    // Before the stretch and the close button.
    bar->insertWidget(bar->count() - 2, option);
}

QToolButton* ReportPreview::addButton(const QString& name, const QString& text, const QString& iconName)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    // An icon theme may lack the name; the button then keeps the default style and shows its text.
    const QIcon icon = QIcon::fromTheme(iconName);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    m_toolBar->layout()->addWidget(b);
    return b;
}

int ReportPreview::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

void ReportPreview::reload()
{
    if (m_report)
        setWindowTitle(m_report->title());
    // Does not lay the report out itself: it shows the pages the report already has, from the
    // first one.
    m_page = 0;
    render();
}

void ReportPreview::setCurrentPage(int page)
{
    const int n = pageCount();
    // Without pages the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (n == 0)
        return;
    m_page = std::clamp(page, 0, n - 1);
    render();
    // A new page starts at its top; zooming calls render() directly and so skips this.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double z)
{
    m_zoom = std::clamp(z, 0.25, 4.0);
    render();
}

void ReportPreview::fitWidth()
{
    if (!m_report)
        return;
    const double paper = m_report->pageSetup().paperSize.width() * ScreenDotsPerMm;
    // The scroll bar's width is taken off even while it is hidden, so that its appearing does not
    // make the page too wide. An area 900 wide with a 16 pixel bar leaves 860, which for 210 mm
    // paper gives a zoom of about 1.08.
    const double room = m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width() - 24;
    if (paper > 0 && room > 50)
        setZoom(room / paper);
}

// dpm is dots per millimetre. A page index out of range gives a null image, which render() shows
// as an empty view.
QImage ReportPreview::pageImage(int page, double dpm) const
{
    if (!m_report || page < 0 || page >= m_report->pageCount())
        return QImage();
    const ReportPage& p = m_report->pages()[page];
    QImage img(int(p.paperSize.width() * dpm + 0.5), int(p.paperSize.height() * dpm + 0.5),
               QImage::Format_RGB32);
    // QImage wants dots per metre, and fonts sized in points are scaled by it, so it has to agree
    // with dpm for text to match the page: 3.78 becomes 3780.
    const int dotsPerMeter = int(dpm * 1000.0 + 0.5);
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::white);
    QPainter painter(&img);
    Report::paintPage(painter, p, dpm);
    return img;
}

void ReportPreview::render()
{
    const int n = pageCount();
    const ReportPreviewTexts& t = Report::previewTexts();
    m_pageLabel->setText(n ? t.pageOf.arg(m_page + 1).arg(n) : QString());
    const QImage img = pageImage(m_page, ScreenDotsPerMm * m_zoom);
    m_view->setPixmap(QPixmap::fromImage(img));
    // The label has to follow the image's size, or the scroll range would still be that of the
    // previous page or zoom.
    m_view->resize(img.size());
    updateButtons();
}

void ReportPreview::updateButtons()
{
    const int n = pageCount();
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    // With no pages 0 + 1 < 0 is false, so all four paging buttons are off.
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
}

void ReportPreview::printReport()
{
    if (!m_report)
        return;
    runGuarded([this] {
        if (DialogService::instance()->printDialog(*m_printer))
            m_report->print(*m_printer);
    });
}

void ReportPreview::printerSetup()
{
    // Without a report only the printer is set up; there is no paper to read or write back.
    if (!m_report) {
        DialogService::instance()->printSetup(*m_printer);
        return;
    }
    runGuarded([this] {
        // The dialog starts from the report's paper and gives it back: an
        // answered setup that changed nothing on the pages would be a lie.
        ReportPageSetup& page = m_report->pageSetup();
        // QPageLayout takes the size in portrait plus an orientation, so paper of 297 x 210 is
        // passed as 210 x 297 with Landscape.
        const bool landscape = page.paperSize.width() > page.paperSize.height();
        const QSizeF portrait = landscape ? page.paperSize.transposed() : page.paperSize;
        m_printer->setPageLayout(
            QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, page.margins,
                        QPageLayout::Millimeter));
        if (!DialogService::instance()->printSetup(*m_printer))
            return;
        const QPageLayout chosen = m_printer->pageLayout();
        // fullRect() already reflects the orientation, so landscape paper comes back wider than
        // high, the form the test above relies on next time.
        page.paperSize = chosen.fullRect(QPageLayout::Millimeter).size();
        page.margins = chosen.margins(QPageLayout::Millimeter);
        // The new paper can change the number of pages. Someone on index 4 of a report that
        // shrinks to 3 pages lands on index 2, and qMax keeps the bound at 0 when no pages are
        // left. Calling reload() instead would jump back to the first page.
        const int at = m_page;
        m_report->prepare();
        m_page = std::clamp(at, 0, qMax(0, pageCount() - 1));
        render();
    });
}

void ReportPreview::savePdf()
{
    if (!m_report)
        return;
    const ReportPreviewTexts& t = Report::previewTexts();
    QString name = m_report->title();
    // Replaces characters that file names cannot hold on Windows, so a title "A/B: 1" is suggested
    // as "A_B_ 1".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("report");
    const QString path = DialogService::instance()->getSaveFileName(
        t.saveCaption, name + QStringLiteral(".pdf"), t.pdfFilters, nullptr, QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // The lambda captures path by reference, so it must run before this method returns.
    runGuarded([&] { m_report->writePdf(path); });
}

} // namespace kit
