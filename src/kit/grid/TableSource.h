#pragma once
#include <kit/data/Field.h>

#include <QString>
#include <QVariant>

namespace kit {

// What exporters and the grid printer read: a rectangle of cells with column
// titles. The grid gives one for its selection (rows, rectangle, columns or all).
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int columnCount() const = 0;
    // Title of a column; a "|" splits a two-level title ("Money|Dollar").
    virtual QString title(int column) const = 0;
    virtual FieldType type(int column) const = 0;
    virtual Qt::Alignment alignment(int column) const { return Qt::AlignLeft | Qt::AlignVCenter; }
    virtual int width(int column) const { return 100; } // pixels on screen
    virtual int rowCount() const = 0;
    // Typed value (numbers as numbers, dates as QDateTime) and the text shown.
    virtual QVariant value(int row, int column) const = 0;
    virtual QString text(int row, int column) const = 0;
    // Footer row: empty when the grid has none.
    virtual bool hasFooter() const { return false; }
    virtual QString footerText(int column) const { return {}; }
};

} // namespace kit
