#pragma once
// How the grid printer places a table on pages: page texts, column widths,
// the title rows and the rows split across pages. Not part of the kit's
// interface; GridPrinter is.
#include "GridPrinter.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>

#include <functional>

namespace kit {

class TableSource;

namespace detail {

constexpr double kCellPadMm = 0.7; // between a cell's lines and its text

// f at k times its size (k < 1); f itself otherwise.
QFont scaledFont(const QFont& f, double k);

// Text sizes in millimetres, measured on a fine raster so that they hold for
// any printer resolution.
class TextMeasure {
public:
    TextMeasure();
    double lineHeight(const QFont& f) const;
    // Height of text wrapped into widthMm (at its words, or anywhere).
    double height(const QFont& f, const QString& text, double widthMm, bool breakAnywhere = false) const;
    // Width of the widest word of text.
    double longestWord(const QFont& f, const QString& text) const;

private:
    QImage m_dev;
    double m_pxPerMm;
};

class GridPageLayout {
public:
    // What the printer settles before laying out (page texts substituted).
    struct Input {
        const TableSource* table = nullptr;
        QMarginsF margins;
        QFont font;
        QFont titleFont;
        QFont pageFont;
        PageTexts header;
        PageTexts footer;
        bool fit = true;
    };

    GridPageLayout(const Input& in, const QSizeF& pageMm);
    QList<PrintedPage> pages();

private:
    using Kind = PrintedItem::Kind;
    using TextOf = std::function<QString(int column)>;
    struct PlacedTexts {
        PageTexts texts;
        double height = 0;
    };
    // A title cell: one column, or an upper title over several.
    struct Span {
        int column;
        int span;
        QString text;
        int level; // 0 upper (or the only), 1 lower, 2 both
        double fontScale = 1.0;
        bool breakAnywhere = false;
    };

    PlacedTexts measurePageTexts(const PageTexts& texts) const;
    void placeColumns();
    void buildTitleSpans();
    void widenForTitles();
    void shrinkTitleFonts();
    void measureTitleRows();
    double spanWidth(const Span& s) const;
    double rowHeight(const TextOf& textOf) const;
    void startPage();
    void addPageTexts(PrintedPage& page, const PlacedTexts& placed, Kind kind, double top) const;
    void addTitles(PrintedPage& page) const;
    void placeRow(Kind kind, int row, const TextOf& textOf);

    const Input m_in;
    const QSizeF m_pageMm;
    const TextMeasure m_measure;
    const int m_cols;
    double m_left = 0;
    double m_availW = 0;
    PlacedTexts m_header;
    PlacedTexts m_footer;
    double m_bodyTop = 0;
    double m_footerTop = 0;
    double m_bodyBottom = 0;
    QList<double> m_x;
    QList<double> m_w;
    QList<Span> m_spans;
    double m_upperH = 0;
    double m_lowerH = 0;
    double m_titleH = 0;

    QList<PrintedPage> m_pages;
    double m_y = 0;
    int m_rowsOnPage = 0;
};

} // namespace detail
} // namespace kit
