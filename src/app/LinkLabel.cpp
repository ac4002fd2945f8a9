/*
 * A left-button release inside the label emits the signal, then passes the stored address to an
 * opener shared by all labels.
 */
#include "app/LinkLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>

TLinkLabel::TLinkLabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    setPalette(pal);
}

std::function<bool(const QUrl&)>& TLinkLabel::urlOpener()
{
    // Callers get a reference, so assigning to it replaces the opener everywhere; an empty
    // function would make openLink() throw.
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

bool TLinkLabel::openLink()
{
    if (urlOpener()(m_url))
        return true;
    QApplication::beep();
    return false;
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release here even after the pointer was dragged off, which cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        openLink();
    }
}

QUrl MakerPriceListUrl()
{
    return QUrl(QStringLiteral("https://korvat.example/price/"));
}
QUrl MakerHomeUrl()
{
    return QUrl(QStringLiteral("https://ardmoss.example/tervane/"));
}
