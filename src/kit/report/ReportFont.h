#pragma once
#include <QFont>
#include <QString>

namespace kit {

// Fonts and text metrics of reports, in millimetres. Reports are designed
// for Arial; its metric twin "Liberation Sans" keeps the widths where it is
// installed, else the system's default family is used.
QString reportFontFamily();
QFont reportFont(double pointSize, bool bold = false);

// Width of text and height of one line in the font, in millimetres,
// independent of any screen.
double textWidthMm(const QFont& font, const QString& text);
double lineHeightMm(const QFont& font);

} // namespace kit
