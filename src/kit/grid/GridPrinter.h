#pragma once
#include <QDate>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace kit {

class TableSource;

// Texts printed at the top or bottom of every page: left, centre and right;
// each may hold several lines ("\n").
struct PageTexts {
    QString left;
    QString center;
    QString right;
    bool isEmpty() const { return left.isEmpty() && center.isEmpty() && right.isEmpty(); }
};

// One text placed on a page, in millimetres from the paper's top-left corner.
struct PrintedItem {
    enum class Kind { PageHeader, PageFooter, Title, Cell, Footer };
    Kind kind = Kind::Cell;
    QRectF rectMm;
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int row = -1;    // the table's row (cells), -1 otherwise
    int column = -1; // the table's column (a merged upper title: its first column)
    int columnSpan = 1;
    bool framed = false; // grid lines around it
    // A title whose longest word is wider than its column even after the
    // columns have shared out their width: its font made smaller, and as a
    // last resort its words broken anywhere, so that it still shows whole.
    double fontScale = 1.0;
    bool breakAnywhere = false;
};

struct PrintedPage {
    QSizeF sizeMm;
    QList<PrintedItem> items;
    // The table rows on this page, first and last (-1 when none).
    int firstRow = -1;
    int lastRow = -1;
};

// Prints a table: the titles (two-level titles as two title rows) on every
// page, the rows split across pages, the footer row after the last row, and
// page header and footer texts in which registered substitutions are made.
// Columns keep their screen widths, narrowed in proportion when the table is
// wider than the page. Titles wrap at their words and are never cut: a column
// too narrow for a title's longest word is widened with width taken from
// columns that have room to spare, or else the title's font is made smaller.
class GridPrinter {
public:
    GridPrinter();

    void setTable(const TableSource* table) { m_table = table; } // not owned
    const TableSource* table() const { return m_table; }

    // Margins on the paper, in millimetres (2 on each side by default).
    void setMarginsMm(const QMarginsF& m) { m_margins = m; }
    QMarginsF marginsMm() const { return m_margins; }
    // Font of titles (bold), cells and footer.
    void setFont(const QFont& f) { m_font = f; }
    QFont font() const { return m_font; }
    // Font of the page header and footer texts.
    void setPageTextFont(const QFont& f) { m_pageFont = f; }
    QFont pageTextFont() const { return m_pageFont; }
    void setPageHeader(const PageTexts& t) { m_header = t; }
    PageTexts pageHeader() const { return m_header; }
    void setPageFooter(const PageTexts& t) { m_footer = t; }
    PageTexts pageFooter() const { return m_footer; }
    // Narrow the columns to the page width when the table is wider (default);
    // otherwise what does not fit is cut off at the right margin.
    void setFitToPageWidth(bool f) { m_fit = f; }
    bool fitToPageWidth() const { return m_fit; }

    // Substitutions made in page header and footer texts: each occurrence of
    // pattern becomes value. Setting a pattern again replaces its value.
    void setSubstitution(const QString& pattern, const QString& value);
    void clearSubstitutions() { m_substitutions.clear(); }
    // "%[" + todayWord + "]" and "%[Today]" become today's date in the short
    // date format (todayWord is the program's translated word for "today";
    // an empty word registers "%[Today]" alone).
    void setTodayWord(const QString& todayWord);
    // The date the today substitutions give (default: invalid = the day of
    // printing); tests fix it.
    void setToday(const QDate& d) { m_today = d; }
    QString substitute(const QString& text) const;

    // Pages for paper of this size (millimetres, orientation included).
    QList<PrintedPage> layout(const QSizeF& pageMm) const;
    // Paints one laid-out page; the painter's device has dotsPerMm dots in a
    // millimetre and its origin at the paper's corner.
    void paintPage(QPainter& painter, const PrintedPage& page, double dotsPerMm) const;
    // Lays out for the device's paper and paints every page (a QPrinter, a
    // QPdfWriter, the preview's printer). Returns the number of pages.
    int print(QPagedPaintDevice* device) const;

private:
    QFont fontOf(PrintedItem::Kind kind) const;

    const TableSource* m_table = nullptr;
    QMarginsF m_margins {2, 2, 2, 2};
    QFont m_font;
    QFont m_pageFont;
    PageTexts m_header;
    PageTexts m_footer;
    bool m_fit = true;
    QList<QPair<QString, QString>> m_substitutions;
    QString m_todayWord;
    bool m_todayRegistered = false;
    QDate m_today;
};

} // namespace kit
