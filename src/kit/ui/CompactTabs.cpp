#include "kit/ui/CompactTabs.h"

#include <QProxyStyle>
#include <QTabBar>

namespace kit {

namespace {

class CompactTabStyle : public QProxyStyle {
public:
    explicit CompactTabStyle(int sidePadding)
        : m_pad(sidePadding)
    { }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 2 * m_pad;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_pad;
};

} // namespace

void setCompactTabs(QTabBar* bar, int sidePadding)
{
    if (!bar)
        return;
    // Without a base of its own the proxy follows the application's style. It
    // goes once the bar is wholly gone: the bar's own teardown still asks it.
    auto* style = new CompactTabStyle(sidePadding);
    bar->setStyle(style);
    QObject::connect(bar, &QObject::destroyed, [style] { delete style; });
}

} // namespace kit
