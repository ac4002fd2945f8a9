#pragma once
#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <functional>

namespace kit {

class DataSet;

// What a band holds. Geometry is in millimetres from the band's top-left
// corner (page items: from the paper's corner).
class ReportItem {
public:
    enum class Kind { Label, FieldText, Line, Rect };

    ReportItem(Kind kind, const QString& name)
        : m_kind(kind)
        , m_name(name)
    { }
    virtual ~ReportItem() = default;
    ReportItem(const ReportItem&) = delete;
    ReportItem& operator=(const ReportItem&) = delete;

    Kind kind() const { return m_kind; }
    QString objectName() const { return m_name; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

private:
    Kind m_kind;
    QString m_name;
    bool m_visible = true;
};

// A single line of text. Without autoSize the text keeps to its width (see
// clip); with it the item grows from its left edge, its right edge or its
// centre, as its alignment says.
class ReportTextItem : public ReportItem {
public:
    using ReportItem::ReportItem;

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    void setPosition(double left, double top)
    {
        m_left = left;
        m_top = top;
    }
    void setWidth(double w) { m_width = w; }

    QFont font() const { return m_font; }
    void setFont(const QFont& f) { m_font = f; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool a) { m_autoSize = a; }
    QColor color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    // A fixed-width text wider than its box is drawn in a smaller font until
    // it fits, down to minPointSize; what still does not fit is cut with
    // "…" (the cut text is all that is placed, so a PDF holds only what
    // shows). Without clip the text is never cut (numbers, which must never
    // lose digits): it gets as small as it must to fit, or, when a minimum
    // was set for it, no smaller than that and past its box beyond.
    bool clip() const { return m_clip; }
    void setClip(bool c) { m_clip = c; }
    double minPointSize() const { return m_minPointSize; }
    void setMinPointSize(double pt)
    {
        m_minPointSize = pt;
        m_minimumSet = true;
    }
    // The minimum a fitting text gets: none for a number without one of its own.
    double fitMinimum() const { return m_clip || m_minimumSet ? m_minPointSize : 0.0; }
    // The smallest type that prints legibly.
    static constexpr double LegibleMinimum = 4.0;

private:
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_autoSize = false;
    bool m_clip = true;
    double m_minPointSize = LegibleMinimum;
    bool m_minimumSet = false;
    QColor m_color = Qt::black;
};

// A caption. The print event runs each time the label is laid out, with the
// caption as the text to print; it may change it.
class ReportLabel : public ReportTextItem {
public:
    using PrintEvent = std::function<void(ReportLabel& label, QString& text)>;
    // What the label prints on a page once the report's pages are counted
    // (page from 1); set, it replaces the caption and the print event's text.
    using PageText = std::function<QString(int page, int pageCount)>;

    explicit ReportLabel(const QString& name)
        : ReportTextItem(Kind::Label, name)
    { }
    QString caption() const { return m_caption; }
    void setCaption(const QString& c) { m_caption = c; }
    PrintEvent onPrint;
    PageText pageText;

private:
    QString m_caption;
};

// The value of a field in the band's current row (or of its own data set).
// Numbers print with `decimals` places when it is 0 or more, else as the
// field shows them; null prints as nothing.
class ReportFieldText : public ReportTextItem {
public:
    using PrintEvent = std::function<void(ReportFieldText& item, QString& text)>;

    ReportFieldText(const QString& name, const QString& fieldName)
        : ReportTextItem(Kind::FieldText, name)
        , m_fieldName(fieldName)
    { }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& f) { m_fieldName = f; }
    // nullptr: the band's data set.
    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* ds) { m_dataSet = ds; }
    int decimals() const { return m_decimals; }
    void setDecimals(int d) { m_decimals = d; }
    // Prints only on rows whose keyField holds key, blank on the others: an
    // amount with its currency beside it gives one column per currency.
    void setOnlyWhere(const QString& keyField, qint64 key)
    {
        m_keyField = keyField;
        m_key = key;
    }
    QString keyField() const { return m_keyField; }
    qint64 key() const { return m_key; }
    // A date-time (or text that reads as one) prints as its date alone, in
    // the short date format; other text prints as it is.
    bool dateOnly() const { return m_dateOnly; }
    void setDateOnly(bool d) { m_dateOnly = d; }
    PrintEvent onPrint;

private:
    QString m_fieldName;
    DataSet* m_dataSet = nullptr;
    int m_decimals = -1;
    QString m_keyField;
    qint64 m_key = 0;
    bool m_dateOnly = false;
};

// A straight line. A negative x2 reaches the band's right edge.
class ReportLine : public ReportItem {
public:
    ReportLine(const QString& name, const QLineF& line)
        : ReportItem(Kind::Line, name)
        , m_line(line)
    { }
    QLineF line() const { return m_line; }
    void setLine(const QLineF& l) { m_line = l; }
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double mm) { m_penWidth = mm; }
    QColor color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }

private:
    QLineF m_line;
    double m_penWidth = 0.2;
    QColor m_color = Qt::black;
};

// A rectangle outline, optionally filled.
class ReportRect : public ReportItem {
public:
    ReportRect(const QString& name, const QRectF& rect)
        : ReportItem(Kind::Rect, name)
        , m_rect(rect)
    { }
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF& r) { m_rect = r; }
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double mm) { m_penWidth = mm; }
    QColor color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    QColor fill() const { return m_fill; } // invalid = none
    void setFill(const QColor& c) { m_fill = c; }

private:
    QRectF m_rect;
    double m_penWidth = 0.2;
    QColor m_color = Qt::black;
    QColor m_fill;
};

} // namespace kit
