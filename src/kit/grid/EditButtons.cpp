/*
 * Creates editor buttons as actions and draws short texts into icons for them. One function
 * attaches the action to the line edit or the owner, the other renders a pixmap that can serve as
 * its icon.
 */
#include "kit/grid/EditButtons.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace kit {

QAction* EditButtons::add(QWidget* owner, QLineEdit* host, const QIcon& icon, const QString& text)
{
    // The owner is the action's parent and deletes it, even when the host shows it.
    auto* a = new QAction(icon, text, owner);
    a->setToolTip(text);
    if (host)
        host->addAction(a, QLineEdit::TrailingPosition);
    else
        owner->addAction(a);
    return a;
}

QIcon EditButtons::textIcon(const QString& text, const QWidget* styleFrom)
{
    const QFont font = styleFrom ? styleFrom->font() : QFont();
    const QFontMetrics fm(font);
    const int h = fm.height();
    // At least as wide as high, so a narrow text still gives a square icon.
    const int w = std::max(h, fm.horizontalAdvance(text) + 2);
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setFont(font);
        p.setPen(styleFrom ? styleFrom->palette().color(QPalette::ButtonText) : QColor(Qt::black));
        p.drawText(pm.rect(), Qt::AlignCenter, text);
    }
    return QIcon(pm);
}

} // namespace kit
