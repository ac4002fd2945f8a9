/*
 * Shows a grid's pages in a dialog from which they can be printed, saved as PDF or given other
 * header and footer texts. Preview, paper and PDF are all painted by GridPrinter::print(), so they
 * share one layout code. m_printer holds the paper settings common to the three, while m_grid
 * holds the page texts and the table. Edited texts are written straight into the caller's
 * GridPrinter and so remain there after the dialog closes.
 */
#include "PrintPreview.h"

#include "ExportTable.h"
#include "GridPrinter.h"

#include <kit/ui/DialogService.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

namespace {
// The button gets only its object name here; its caption comes from applyTexts().
QToolButton* button(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

// The GridPrinter is borrowed and must outlive the dialog, since each repaint of the pages calls
// it. The QPrinter is owned and has to exist before the preview widget that is built on it.
PrintPreview::PrintPreview(GridPrinter* printer, QWidget* parent)
    : QDialog(parent)
    , m_grid(printer)
    , m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PrintPreview"));
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    // Item positions count from the paper's corner, so the printer must not add margins of its
    // own.
    m_printer->setFullPage(true);

    auto* bar = new QHBoxLayout;
    m_btnPrint = button(this, "btnPrint");
    m_btnSetup = button(this, "btnPrinterSetup");
    m_btnPdf = button(this, "btnSavePdf");
    m_btnZoomIn = button(this, "btnZoomIn");
    m_btnZoomOut = button(this, "btnZoomOut");
    m_btnFit = button(this, "btnFitWidth");
    m_btnTexts = button(this, "btnPageTexts");
    m_btnTexts->setCheckable(true);
    m_btnClose = button(this, "btnClose");
    for (QToolButton* b : {m_btnPrint, m_btnSetup, m_btnPdf, m_btnZoomIn, m_btnZoomOut, m_btnFit, m_btnTexts})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(m_btnClose);

    m_textsPanel = new QGroupBox(this);
    m_textsPanel->setObjectName(QStringLiteral("PageTextsPanel"));
    // Hidden to match the unchecked button; from here on toggled keeps the two in step.
    m_textsPanel->hide();
    auto* grid = new QGridLayout(m_textsPanel);
    m_labLeft = new QLabel(m_textsPanel);
    m_labCenter = new QLabel(m_textsPanel);
    m_labRight = new QLabel(m_textsPanel);
    m_labHeader = new QLabel(m_textsPanel);
    m_labFooter = new QLabel(m_textsPanel);
    grid->addWidget(m_labLeft, 0, 1);
    grid->addWidget(m_labCenter, 0, 2);
    grid->addWidget(m_labRight, 0, 3);
    grid->addWidget(m_labHeader, 1, 0);
    grid->addWidget(m_labFooter, 2, 0);
    static const char* names[6] = {"editHeaderLeft", "editHeaderCenter", "editHeaderRight",
                                   "editFooterLeft", "editFooterCenter", "editFooterRight"};
    const PageTexts h = m_grid->pageHeader(), f = m_grid->pageFooter();
    const QString initial[6] = {h.left, h.center, h.right, f.left, f.center, f.right};
    // The index gives the place: i / 3 picks the header or footer row and i % 3 the column, each
    // moved by one for the labels. For i = 4 that is row 2, column 2, the footer's centre.
    // pageTextEdited() reads the fields back in this same order.
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = new QLineEdit(initial[i], m_textsPanel);
        m_edits[i]->setObjectName(QLatin1String(names[i]));
        grid->addWidget(m_edits[i], 1 + i / 3, 1 + i % 3);
        connect(m_edits[i], &QLineEdit::editingFinished, this, &PrintPreview::pageTextEdited);
    }

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("PreviewWidget"));
    // The widget asks for its pages through this signal, both to fill the preview and to print, so
    // this one connection serves the two.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { m_grid->print(p); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_textsPanel);
    layout->addWidget(m_preview, 1);

    connect(m_btnPrint, &QToolButton::clicked, this, &PrintPreview::printExecute);
    connect(m_btnSetup, &QToolButton::clicked, this, &PrintPreview::printSetupExecute);
    connect(m_btnPdf, &QToolButton::clicked, this, &PrintPreview::savePdfExecute);
    connect(m_btnZoomIn, &QToolButton::clicked, this, &PrintPreview::zoomIn);
    connect(m_btnZoomOut, &QToolButton::clicked, this, &PrintPreview::zoomOut);
    connect(m_btnFit, &QToolButton::clicked, this, &PrintPreview::fitWidth);
    connect(m_btnTexts, &QToolButton::toggled, m_textsPanel, &QWidget::setVisible);
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::accept);

    resize(800, 600);
    // Needs all the buttons and labels to exist, so it stays after their creation; setTexts() runs
    // it again with the caller's texts.
    applyTexts();
}

PrintPreview::~PrintPreview()
{
    // Left to the base class, this child would be deleted only after this body, and so after the
    // printer. Deleting it here also takes it off the parent's list, so it is not deleted twice.
    delete m_preview; // it uses the printer until it goes
    m_preview = nullptr;
    delete m_printer;
}

void PrintPreview::setTexts(const Texts& texts)
{
    m_texts = texts;
    applyTexts();
}

void PrintPreview::applyTexts()
{
    setWindowTitle(m_texts.caption);
    m_btnPrint->setText(m_texts.print);
    m_btnSetup->setText(m_texts.printSetup);
    m_btnPdf->setText(m_texts.savePdf);
    // The zoom buttons fall back to a sign when no text is given, so they never appear blank.
    m_btnZoomIn->setText(m_texts.zoomIn.isEmpty() ? QStringLiteral("+") : m_texts.zoomIn);
    m_btnZoomOut->setText(m_texts.zoomOut.isEmpty() ? QStringLiteral("-") : m_texts.zoomOut);
    m_btnFit->setText(m_texts.fitWidth);
    m_btnTexts->setText(m_texts.pageTexts);
    m_btnClose->setText(m_texts.close);
    m_textsPanel->setTitle(m_texts.pageTexts);
    m_labHeader->setText(m_texts.header);
    m_labFooter->setText(m_texts.footer);
    m_labLeft->setText(m_texts.left);
    m_labCenter->setText(m_texts.center);
    m_labRight->setText(m_texts.right);
}

void PrintPreview::pageTextEdited()
{
    const PageTexts h {m_edits[0]->text(), m_edits[1]->text(), m_edits[2]->text()};
    const PageTexts f {m_edits[3]->text(), m_edits[4]->text(), m_edits[5]->text()};
    const PageTexts oh = m_grid->pageHeader(), of = m_grid->pageFooter();
    // editingFinished also comes when a field merely loses focus or Enter is pressed; without a
    // change the pages need no new layout.
    if (h.left == oh.left && h.center == oh.center && h.right == oh.right && f.left == of.left &&
        f.center == of.center && f.right == of.right)
        return;
    m_grid->setPageHeader(h);
    m_grid->setPageFooter(f);
    updatePreview();
}

int PrintPreview::pageCount() const
{
    return m_preview->pageCount();
}

void PrintPreview::updatePreview()
{
    // Has the widget request its pages again, which runs the whole layout with the present
    // settings.
    m_preview->updatePreview();
}

bool PrintPreview::printExecute()
{
    // A false result ends here with nothing printed, and the caller gets the same false.
    if (!DialogService::instance()->printDialog(*m_printer))
        return false;
    m_preview->print();
    return true;
}

bool PrintPreview::printSetupExecute()
{
    if (!DialogService::instance()->printSetup(*m_printer))
        return false;
    // The paper may now have another size or orientation, and column widths and page breaks depend
    // on both.
    updatePreview();
    return true;
}

QString PrintPreview::savePdfExecute()
{
    int filter = 1;
    QString name = DialogService::instance()->getSaveFileName(
        m_texts.savePdfCaption, m_texts.pdfFileName, {m_texts.pdfFilter}, &filter, QStringLiteral("pdf"));
    // An empty name means that no file was chosen; the empty result tells the caller that nothing
    // was saved.
    if (name.isEmpty())
        return {};
    // Only a name without any suffix is completed: "report" becomes "report.pdf", but "report.txt"
    // stays as it is, and so does "list.2", whose suffix is "2".
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    {
        // The block ends the writer's life before the file is checked below, so that its output is
        // finished and closed by then.
        QPdfWriter writer(name);
        // Takes over the paper size and orientation chosen for the printer, so the PDF breaks into
        // pages as the preview does; print() then sets the writer's margins to zero.
        writer.setPageLayout(m_printer->pageLayout());
        writer.setCreator(QString());
        m_grid->print(&writer);
    }
    // print() throws only when painting cannot start, so the file itself is looked at as well;
    // here the error carries the file name.
    if (!QFileInfo(name).exists() || QFileInfo(name).size() == 0)
        throw ExportError(name);
    return name;
}

void PrintPreview::zoomIn()
{
    m_preview->zoomIn();
}

void PrintPreview::zoomOut()
{
    m_preview->zoomOut();
}

void PrintPreview::fitWidth()
{
    m_preview->fitToWidth();
}

} // namespace kit
