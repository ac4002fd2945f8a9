#pragma once
#include "ReportBand.h"
#include "ReportPage.h"

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace kit {

class ReportPreview;

// The paper: size and margins in millimetres (A4 portrait, 10 mm by default).
struct ReportPageSetup {
    QSizeF paperSize {210.0, 297.0};
    QMarginsF margins {10.0, 10.0, 10.0, 10.0};
    double contentWidth() const { return paperSize.width() - margins.left() - margins.right(); }
    double contentBottom() const { return paperSize.height() - margins.bottom(); }
    bool isLandscape() const { return paperSize.width() > paperSize.height(); }
    // The same paper turned (the margins stay on their sides).
    void setLandscape(bool landscape)
    {
        if (landscape != isLandscape())
            paperSize.transpose();
    }
};

// A section prints its header, one detail line per row of the detail's data
// set and its footer. When a page is full it goes on on the next page, with
// its header printed again there when repeatHeader is set.
struct ReportSection {
    QString name;
    ReportBand* header = nullptr;
    ReportBand* detail = nullptr;
    ReportBand* footer = nullptr;
    bool repeatHeader = true;
};

// Texts of the preview window; the kit has none of its own.
struct ReportPreviewTexts {
    QString print;
    QString printSetup;
    QString savePdf;
    QString close;
    QString firstPage = QStringLiteral("|<"), priorPage = QStringLiteral("<");
    QString nextPage = QStringLiteral(">"), lastPage = QStringLiteral(">|");
    QString zoomIn = QStringLiteral("+");
    QString zoomOut = QStringLiteral("-");
    QString fitWidth = QStringLiteral("<->");
    QString pageOf = QStringLiteral("%1 / %2"); // page number, page count
    QString saveCaption;
    // The progress bar of a long layout ("more than a few thousand lines").
    QString progress;
    QString cancel;
    QStringList pdfFilters {QStringLiteral("PDF|*.pdf")};
};

// A banded report: bands in print order, laid out into pages of positioned
// items, painted on a printer, a PDF file or the preview.
class Report : public QObject {
    Q_OBJECT
public:
    // Runs before every layout; clearing printReport stops it (no pages).
    using BeforePrint = std::function<void(Report& report, bool& printReport)>;

    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    ReportPageSetup& pageSetup() { return m_page; }
    const ReportPageSetup& pageSetup() const { return m_page; }
    // Lay out even without a detail row (the title and headers alone).
    bool printIfEmpty() const { return m_printIfEmpty; }
    void setPrintIfEmpty(bool p) { m_printIfEmpty = p; }

    // Bands. Title, page header, column header, summary and page footer are
    // found by kind; the others print through sections.
    ReportBand* addBand(BandKind kind, const QString& name, double heightMm);
    ReportBand* band(const QString& name) const;
    ReportSection& addSection(const QString& name, ReportBand* header, ReportBand* detail,
                              ReportBand* footer);
    const std::vector<ReportSection>& sections() const { return m_sections; }
    // Items placed on the paper outside every band (from the paper's corner).
    ReportLabel* addPageLabel(const QString& name, const QString& caption, double left, double top,
                              const QFont& font, bool firstPageOnly = true);
    ReportItem* item(const QString& name) const; // in any band or on the page
    ReportLabel* label(const QString& name) const;

    BeforePrint beforePrint;

    // Pictures (a chart, say) printed after the bands, each on a page of
    // its own, as wide as the content and kept in proportion; none by default.
    void setEndPictures(const QList<std::shared_ptr<const ReportPicture>>& pictures)
    {
        m_endPictures = pictures;
    }

    // Runs beforePrint and lays the report out; false when it was stopped,
    // or cancelled on its progress bar (then there are no pages). Errors (of
    // data sets, events) propagate; the previous pages are kept then.
    bool prepare();
    const QList<ReportPage>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    // prepare() and the pages it made (empty when stopped).
    QList<ReportPage> layout();

    // Paint the prepared pages (prepare first). dotsPerMm maps millimetres to
    // the device.
    static void paintPage(QPainter& painter, const ReportPage& page, double dotsPerMm);
    void print(QPrinter& printer) const;
    // Prepares and writes a PDF; false when stopped or when the file cannot be written.
    bool saveAsPdf(const QString& path);
    void writePdf(const QString& path) const;

    // Prepares and shows the preview window (not modal). nullptr when stopped.
    ReportPreview* preview(QWidget* parent = nullptr);
    ReportPreview* currentPreview() const;
    static ReportPreviewTexts& previewTexts();

private:
    struct PageItem {
        std::unique_ptr<ReportLabel> label;
        bool firstPageOnly = true;
    };
    class Layouter;

    QString m_title;
    ReportPageSetup m_page;
    bool m_printIfEmpty = true;
    std::vector<std::unique_ptr<ReportBand>> m_bands;
    std::vector<ReportSection> m_sections;
    std::vector<PageItem> m_pageItems;
    QList<ReportPage> m_pages;
    QList<std::shared_ptr<const ReportPicture>> m_endPictures;
    QPointer<ReportPreview> m_preview;
};

} // namespace kit
