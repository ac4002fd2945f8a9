#pragma once
// What a PDF reader finds in a report's file: the words of every page with
// their boxes (pdftotext -bbox), in points from the page's top-left corner.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>

struct PdfWord {
    QRectF box; // points
    QString text;
};

inline constexpr double PtPerMm = 72.0 / 25.4;

inline QRectF mmToPt(const QRectF& mm)
{
    return QRectF(mm.x() * PtPerMm, mm.y() * PtPerMm, mm.width() * PtPerMm, mm.height() * PtPerMm);
}

// Empty with *error set when pdftotext fails.
inline QList<QList<PdfWord>> pdfWords(const QString& pdf, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) {
        *error = QStringLiteral("pdftotext did not finish");
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<PdfWord>> pages;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.append(QList<PdfWord>());
            continue;
        }
        const QPointF tl(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF br(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.last().append({QRectF(tl, br), QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText()});
    }
    return pages;
}
