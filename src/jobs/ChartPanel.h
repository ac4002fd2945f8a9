#pragma once
// A chart page: a strip of controls over a Qt chart of bars (and a line),
// with the same values as a table one click away, values on hover, each
// bar's month, series and value in the accessible text, and saving as PNG,
// SVG or PDF and printing from its own menu. The tabs give it categories
// and series; it draws, saves and prints them.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <kit/report/ReportPage.h>

#include <functional>
#include <memory>

class QBoxLayout;
class QChart;
class QChartView;
class QHBoxLayout;
class QMenu;
class QPainter;
class QPrinter;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QToolButton;

struct ChartSeries {
    QString name;
    QList<double> values; // one per category
};

struct ChartContent {
    QString title;
    QStringList categories;
    QList<ChartSeries> bars;
    ChartSeries line; // drawn over the bars when it has values
    bool stacked = false;
    QString valueTitle;    // the value axis
    QString categoryTitle; // the category axis and the table's first column
};

class TChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit TChartPanel(const QString& name, QWidget* parent = nullptr);
    ~TChartPanel() override;

    // Where a tab puts its own controls, before the menu button.
    QHBoxLayout* strip() const { return m_strip; }
    void SetContent(const ChartContent& content);
    const ChartContent& content() const { return m_content; }

    // "month, series: value" for every bar and point, in drawing order.
    QStringList ValueTexts() const;
    // Writes the chart at size (pixels; a PDF page of that size at 96 dpi)
    // in the format of the path's suffix (png, svg, pdf); false when it
    // cannot be written.
    bool SaveImage(const QString& path, const QSize& size) const;
    // The chart as it stands now, laid out at size, for a report's page.
    kit::ReportPicture Picture(const QSize& size) const;
    // Asks for a file and saves the chart at its size on screen.
    void SaveAs();
    // The print dialog, then the chart on one page.
    void Print();
    // The chart on one page of the printer; false when it cannot be painted.
    bool PrintOn(QPrinter& printer) const;
    void ShowTable(bool table);
    bool tableShown() const;
    // The menu's and the strip's texts, from the language file.
    void Translate();

    // A "table | chart" bar put into the table's column at `at`, the chart
    // added under it: the chart takes the table's place while its page is
    // chosen (the table and its stored layout stay as they are), and
    // `shown` runs each time it is, while `owner` lives.
    void AddPageBar(QBoxLayout* column, int at, QTabBar* bar, QWidget* table, QObject* owner,
                    std::function<void()> shown);

    QChartView* chartView() const { return m_view; }
    QTableWidget* table() const { return m_table; }
    QMenu* menu() const { return m_menu; }

private:
    // A chart of the content, owned by the caller.
    static QChart* NewChart(const ChartContent& content);
    QChart* NewChart() const { return NewChart(m_content); }
    // Draws a chart of its own laid out at size, from the painter's origin.
    static void Render(const ChartContent& content, QPainter& painter, const QSizeF& size);
    void Render(QPainter& painter, const QSizeF& size) const { Render(m_content, painter, size); }
    void FillTable();
    QString ValueText(double v) const;
    void ContextMenu(const QPoint& at);

    ChartContent m_content;
    QHBoxLayout* m_strip = nullptr;
    QStackedWidget* m_pages = nullptr;
    QChartView* m_view = nullptr;
    QTableWidget* m_table = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_tableButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_save = nullptr;
    QAction* m_print = nullptr;
    QAction* m_showTable = nullptr;
};
