#include "ReportFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

namespace kit {

namespace {
// Text is measured at a high resolution so that hinting at small sizes does
// not distort widths.
constexpr double MeasureDpi = 1200.0;

const QImage& measureDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dpm = int(MeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

double pxToMm(double px) { return px * 25.4 / MeasureDpi; }
} // namespace

QString reportFontFamily()
{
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
