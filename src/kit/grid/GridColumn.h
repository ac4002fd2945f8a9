#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

namespace kit {

class DataGrid;
class Field;

enum class SortMarker { None, Down, Up };
// MoneySum: a sum of amounts of money, with its cents whatever type the
// values gave the field (a computed column of whole amounts reads as integer).
enum class FooterKind { None, Sum, Text, MoneySum };

// One column of a DataGrid: which field it shows and how. The grid owns its
// columns; a column changed through its setters tells its grid to repaint.
class GridColumn {
public:
    GridColumn(DataGrid* grid, const QString& fieldName);

    DataGrid* grid() const { return m_grid; }
    // Position among the grid's columns (the model's column), fixed while the
    // column lives; the place on screen is position().
    int index() const;
    int position() const; // visual place, 0 = leftmost
    void setPosition(int pos);

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // The field of the grid's data set with that name; nullptr when closed or absent.
    Field* field() const;

    // Title; "Money|Dollar" gives a two-level title grouped under "Money".
    // Empty: the field's display label.
    QString title() const;
    QString titleText() const { return m_title; }
    void setTitle(const QString& t);
    QString titleTop() const;    // "Money" or empty
    QString titleBottom() const; // "Dollar" or the whole title
    // Title font override (e.g. the grouping form's blue underlined titles).
    std::optional<QFont> titleFont() const { return m_titleFont; }
    void setTitleFont(const std::optional<QFont>& f);
    // Title colour override; none: the header's text colour.
    std::optional<QColor> titleColor() const { return m_titleColor; }
    void setTitleColor(const std::optional<QColor>& c);

    int width() const;
    void setWidth(int w);
    bool isVisible() const { return m_visible; }
    void setVisible(bool v);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }
    // A title button takes clicks (title click event, sort marking).
    bool titleButton() const { return m_titleButton; }
    void setTitleButton(bool b) { m_titleButton = b; }
    // Alignment of the cells; by default numbers right, the rest left.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a)
    {
        m_alignment = a;
        m_alignmentSet = true;
    }

    SortMarker sortMarker() const { return m_marker; }
    int sortIndex() const { return m_sortIndex; } // 1-based place in the sort, 0 = none
    // Through the grid, which keeps the marking order.
    void setSortMarker(SortMarker m);

    FooterKind footerKind() const { return m_footerKind; }
    void setFooterKind(FooterKind k);
    QString footerText() const { return m_footerText; } // for FooterKind::Text
    void setFooterText(const QString& t);

    // Filter cell.
    QString filterText() const { return m_filterText; }
    QStringList filterValueList() const { return m_valueList; }

private:
    friend class DataGrid;
    void changed();

    DataGrid* m_grid;
    QString m_fieldName;
    QString m_title;
    std::optional<QFont> m_titleFont;
    std::optional<QColor> m_titleColor;
    int m_width = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_titleButton = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_alignmentSet = false;
    SortMarker m_marker = SortMarker::None;
    int m_sortIndex = 0;
    FooterKind m_footerKind = FooterKind::None;
    QString m_footerText;
    QString m_filterText;
    QStringList m_valueList;
};

} // namespace kit
