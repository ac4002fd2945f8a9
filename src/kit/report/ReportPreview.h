#pragma once
#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;

namespace kit {

class Report;

// The preview window of a report: its prepared pages one at a time, with
// page moves, zoom, print, printer setup and saving as PDF. Every dialog
// goes through the dialog service; the button texts are
// Report::previewTexts(), set by the program.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(Report* report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    Report* report() const { return m_report; }
    // Shows the report's pages again from the first (after prepare()).
    void reload();
    int currentPage() const { return m_page; } // 0-based
    int pageCount() const;
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double z);
    // The page as shown, for tests and the screen.
    QImage pageImage(int page, double dotsPerMm) const;
    QPrinter& printer() { return *m_printer; }
    // A control of the report's own (an option) in the tool bar, before the close button.
    void addOption(QWidget* option);

public Q_SLOTS:
    void printReport(); // print dialog, then print
    void printerSetup();
    void savePdf(); // asks for a file name, writes the PDF
    void fitWidth();

private:
    void render();
    void updateButtons();
    QToolButton* addButton(const QString& name, const QString& text, const QString& iconName);

    QPointer<Report> m_report;
    std::unique_ptr<QPrinter> m_printer;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QWidget* m_toolBar = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prior = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

} // namespace kit
