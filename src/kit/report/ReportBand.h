#pragma once
#include "ReportItems.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class DataSet;

enum class BandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // at the top of every page
    ColumnHeader, // under the page header on every page
    Detail,       // once per row of its data set
    SubDetail,    // the same, inside a section of its own
    GroupHeader,  // a section's header, before its lines
    GroupFooter,  // a section's footer, after its lines
    Summary,      // once, after everything
    PageFooter    // at the bottom of every page
};

// A horizontal strip of the page with a height and the items it holds.
class ReportBand {
public:
    using BeforePrint = std::function<void(ReportBand& band, bool& printBand)>;

    ReportBand(BandKind kind, const QString& name, double heightMm);
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    QString objectName() const { return m_name; }
    BandKind kind() const { return m_kind; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    // Background; invalid or white means none.
    QColor color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }
    // Detail bands print once per row of this data set; while the band's
    // events run the data set stands on that row.
    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* ds) { m_dataSet = ds; }

    // Items. Names are component names; the band owns its items.
    ReportLabel* addLabel(const QString& name, const QString& caption, double left, double top,
                          const QFont& font, Qt::Alignment align = Qt::AlignLeft, double width = 0);
    ReportFieldText* addField(const QString& fieldName, double left, double top, double width,
                              const QFont& font, Qt::Alignment align = Qt::AlignLeft,
                              const QString& name = QString());
    // Horizontal line at top; length < 0 reaches the band's right edge.
    ReportLine* addHLine(const QString& name, double top, double left = 0, double length = -1);
    // Vertical line at left; length < 0 reaches the band's bottom.
    ReportLine* addVLine(const QString& name, double left, double top = 0, double length = -1);
    ReportRect* addRect(const QString& name, const QRectF& rect);
    ReportItem* add(std::unique_ptr<ReportItem> item);
    // Drops the item of that name (a column the next printing does without).
    bool removeItem(const QString& name);

    const std::vector<std::unique_ptr<ReportItem>>& items() const { return m_items; }
    ReportItem* item(const QString& name) const;
    ReportLabel* label(const QString& name) const;

    BeforePrint beforePrint;
    // True when a handler needs the data set on the row being printed.
    bool hasEvents() const;

private:
    BandKind m_kind;
    QString m_name;
    double m_height;
    QColor m_color;
    bool m_enabled = true;
    DataSet* m_dataSet = nullptr;
    std::vector<std::unique_ptr<ReportItem>> m_items;
};

} // namespace kit
