/*
 * Measures and fits report text in millimetres, independent of the screen. Metrics come from fonts
 * bound to a tiny off-screen image with a fixed high resolution, and pxToMm() turns their pixels
 * into millimetres. fitText() combines the width measurement with elidedTextMm(), while TextMeter
 * keeps character advances so that many texts in one font are checked cheaply.
 */
#include "ReportFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <cmath>

namespace kit {

namespace {
// Text is measured at a high resolution so that hinting at small sizes does
// not distort widths.
constexpr double MeasureDpi = 1200.0;

const QImage& measureDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // An inch is 0.0254 m, so 1200 dpi becomes 47244 dots per metre, rounded to the nearest
        // whole number.
        const int dpm = int(MeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

double pxToMm(double px)
{
    return px * 25.4 / MeasureDpi;
}
} // namespace

QString reportFontFamily()
{
    // Looked up once, on the first call, and kept for the life of the program; the font database
    // needs the GUI application to exist by then.
    static const QString family = [] {
        const QString twin = QStringLiteral("Liberation Sans");
        if (QFontDatabase::families().contains(twin, Qt::CaseInsensitive))
            return twin;
        return QFont().family();
    }();
    return family;
}

QFont reportFont(double pointSize, bool bold)
{
    QFont f(reportFontFamily());
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // Without kerning a text's width is close to the sum of its characters' advances, which
    // TextMeter::fits() builds on.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double textWidthMm(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    QFontMetricsF fm(font, &measureDevice());
    return pxToMm(fm.horizontalAdvance(text));
}

TextMeter::TextMeter(const QFont& font)
    : m_fm(font, &measureDevice())
    , m_advance(0x500, -1.0)
{ }

bool TextMeter::fits(const QString& text, double limitMm) const
{
    // For a limit of 100 mm, a sum up to 97 is accepted at once; anything above is decided by
    // measuring the whole text.
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Combining marks and other scripts join or shape: measure whole.
        if (u >= 0x500 || (u >= 0x300 && u < 0x370))
            return widthMm(text) <= limitMm;
        // Filled on first use, so each character below 0x500 is measured once per meter.
        double& a = m_advance[u];
        if (a < 0)
            a = pxToMm(m_fm.horizontalAdvance(c));
        sum += a;
    }
    // Ligatures and rounding may differ a little from the sum.
    return sum <= limitMm * 0.97 || widthMm(text) <= limitMm;
}

double TextMeter::widthMm(const QString& text) const
{
    return text.isEmpty() ? 0.0 : pxToMm(m_fm.horizontalAdvance(text));
}

QString elidedTextMm(const QFont& font, const QString& text, double widthMm)
{
    QFontMetricsF fm(font, &measureDevice());
    return fm.elidedText(text, Qt::ElideRight, widthMm * MeasureDpi / 25.4);
}

FittedText fitText(const QFont& font, const QString& text, double widthMm, double minPointSize)
{
    FittedText r {font, text};
    const double wide = textWidthMm(font, text);
    if (wide <= widthMm || widthMm <= 0)
        return r;
    // The first guess scales the size and rounds down to a quarter point: 10 pt text 50 mm wide in
    // a 42 mm box gives 8.4, so the search starts at 8.25.
    const double size = font.pointSizeF();
    // Widths grow with the size (no hinting), so the first guess is close;
    // quarter points down from there until it fits.
    double s = std::floor(size * widthMm / wide * 4.0) / 4.0;
    QFont f = font;
    for (;;) {
        // Clamping before measuring makes the loop end: it stops at the minimum, or at 0.25 pt
        // when there is none, even if the text is still too wide.
        if (minPointSize > 0 && s < minPointSize)
            s = minPointSize;
        if (s < 0.25)
            s = 0.25;
        f.setPointSizeF(s);
        if (textWidthMm(f, text) <= widthMm || (minPointSize > 0 && s <= minPointSize) || s <= 0.25)
            break;
        s -= 0.25;
    }
    r.font = f;
    r.shrunk = s < size;
    // Measured again because the loop may have stopped at its lower bound rather than on a fit.
    if (textWidthMm(f, text) > widthMm) {
        r.text = elidedTextMm(f, text, widthMm);
        r.cut = true;
    }
    return r;
}

double lineHeightMm(const QFont& font)
{
    static QHash<QString, double> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFontMetricsF fm(font, &measureDevice());
    const double h = pxToMm(fm.height());
    cache.insert(key, h);
    return h;
}

} // namespace kit
