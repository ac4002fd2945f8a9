#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <vector>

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
// Widths in one font, for measuring many texts in it.
class TextMeter {
public:
    explicit TextMeter(const QFont& font);
    double widthMm(const QString& text) const;
    // Whether text is no wider than limitMm: from the advances of
    // its characters alone (cheap; texts near the limit are measured whole).
    bool fits(const QString& text, double limitMm) const;

private:
    QFontMetricsF m_fm;
    mutable std::vector<double> m_advance; // mm per character below 0x500; < 0 unknown
};

// text cut at its end with "…" so that it is at most widthMm wide.
QString elidedTextMm(const QFont& font, const QString& text, double widthMm);

// What a text wider than widthMm becomes: the font made smaller in quarter
// points until it fits, not below minPointSize (when minPointSize <= 0 as
// small as needed), and the text cut with "…" when even that is too wide.
struct FittedText {
    QFont font;
    QString text;
    bool shrunk = false;
    bool cut = false;
};
FittedText fitText(const QFont& font, const QString& text, double widthMm, double minPointSize);

} // namespace kit
