#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;
class QGroupBox;

namespace kit {

class GridPrinter;

// The preview of a GridPrinter's pages, with print, printer setup, save as
// PDF, zoom and the page header and footer texts (typed texts go to the grid
// printer; its substitutions such as today's date apply). Every dialog it
// opens goes through the dialog service. It is not modal by itself: the
// caller shows it or runs exec().
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // Interface texts; the program passes its translations.
    struct Texts {
        QString caption;
        QString print;
        QString printSetup;
        QString savePdf;
        QString zoomIn;
        QString zoomOut;
        QString fitWidth;
        QString close;
        QString pageTexts; // the header/footer panel's button and title
        QString header;
        QString footer;
        QString left;
        QString center;
        QString right;
        QString savePdfCaption; // the save dialog's caption
        QString pdfFilter = QStringLiteral("PDF (*.pdf)");
        QString pdfFileName; // the name the save dialog starts with
    };

    // printer is not owned and must outlive the preview.
    explicit PrintPreview(GridPrinter* printer, QWidget* parent = nullptr);
    ~PrintPreview() override;

    void setTexts(const Texts& texts);
    Texts texts() const { return m_texts; }

    GridPrinter* gridPrinter() const { return m_grid; }
    // The paper, orientation and output of the preview and of printing.
    QPrinter* printer() const { return m_printer; }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    int pageCount() const;
    // Lays the pages out again (after the table or the texts changed).
    void updatePreview();

public Q_SLOTS:
    // Print dialog (dialog service); accepted: prints. Returns true when printed.
    bool printExecute();
    // Printer setup (dialog service); accepted: the preview follows the paper.
    bool printSetupExecute();
    // Save dialog (dialog service) for a PDF file; writes it. Returns the
    // file written, empty when cancelled. Throws ExportError when the file
    // cannot be written.
    QString savePdfExecute();
    void zoomIn();
    void zoomOut();
    void fitWidth();

private:
    void applyTexts();
    void pageTextEdited();

    GridPrinter* m_grid;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_preview;
    Texts m_texts;
    QToolButton* m_btnPrint;
    QToolButton* m_btnSetup;
    QToolButton* m_btnPdf;
    QToolButton* m_btnZoomIn;
    QToolButton* m_btnZoomOut;
    QToolButton* m_btnFit;
    QToolButton* m_btnTexts;
    QToolButton* m_btnClose;
    QGroupBox* m_textsPanel;
    QLabel* m_labHeader;
    QLabel* m_labFooter;
    QLabel* m_labLeft;
    QLabel* m_labCenter;
    QLabel* m_labRight;
    QLineEdit* m_edits[6]; // header left, centre, right; footer left, centre, right
};

} // namespace kit
