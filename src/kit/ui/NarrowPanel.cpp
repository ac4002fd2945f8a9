#include "NarrowPanel.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr int BandGap = 12;        // between a folded band's halves
constexpr int LabelGap = 8;        // at most between a label and the editor under it
constexpr int MinEditorWidth = 64; // an editor beside a button still shows an amount
} // namespace

NarrowPanel::NarrowPanel(QScrollArea* area, double minScale)
    : QObject(area)
    , m_area(area)
    , m_minScale(minScale)
{
    QWidget* content = area->widget();
    if (!content)
        return;
    int left = -1;
    int right = 0;
    for (QObject* o : content->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        m_items.push_back({w, w->geometry(), qobject_cast<QLabel*>(w) != nullptr, 0});
        left = left < 0 ? w->x() : std::min(left, w->x());
        right = std::max(right, w->geometry().right() + 1);
    }
    if (m_items.isEmpty())
        return;
    m_margin = std::max(0, left);
    m_design = std::max(content->minimumWidth(), right + m_margin);
    m_minHeight = content->minimumHeight();

    // Bands: controls whose heights touch or overlap (a label and the editor
    // under it) go together.
    std::sort(m_items.begin(), m_items.end(),
              [](const Item& a, const Item& b) { return a.place.y() < b.place.y(); });
    int bandBottom = -1;
    int bandTop = 0;
    bool labelAtBottom = false;
    for (Item& it : m_items) {
        // A label sized to its text ends a little above its editor.
        const int reach = labelAtBottom ? LabelGap : 2;
        if (bandBottom < 0 || it.place.y() > bandBottom + reach) {
            if (bandBottom >= 0)
                m_bandHeights << bandBottom - bandTop;
            bandTop = it.place.y();
            bandBottom = it.place.bottom() + 1;
        }
        if (it.place.bottom() + 1 >= bandBottom)
            labelAtBottom = it.label;
        bandBottom = std::max(bandBottom, it.place.bottom() + 1);
        it.band = int(m_bandHeights.size());
    }
    m_bandHeights << bandBottom - bandTop;

    // Fold at the left edge of a control nearest the middle.
    const int middle = m_margin + (m_design - 2 * m_margin) / 2;
    m_split = m_design;
    for (const Item& it : m_items)
        if (it.place.x() > m_margin && std::abs(it.place.x() - middle) < std::abs(m_split - middle))
            m_split = it.place.x();

    const int inner = (m_split < m_design ? m_split : m_design) - 2 * m_margin;
    content->setMinimumWidth(2 * m_margin + int(std::ceil(inner * m_minScale)));
    area->viewport()->installEventFilter(this);
}

// The height stays as designed. The floor of 1 covers a control that starts beyond the folded half
// and is left no width.
void NarrowPanel::place(const Item& it, int x, int y, int width) const
{
    if (it.label)
        it.widget->move(x, y);
    else
        it.widget->setGeometry(x, y, std::max(1, width), it.place.height());
}

void NarrowPanel::fit()
{
    if (m_items.isEmpty())
        return;
    const int available = m_area->viewport()->width() - 2 * m_margin;
    const int inner = m_design - 2 * m_margin;
    const bool fold = m_split < m_design && available < inner * m_minScale;
    m_folded = fold;
    if (!fold) {
        const double scale = std::clamp(double(available) / inner, m_minScale, 1.0);
        for (const Item& it : m_items)
            if (it.widget)
                place(it, m_margin + int(std::lround((it.place.x() - m_margin) * scale)), it.place.y(),
                      int(std::lround(it.place.width() * scale)));
        m_area->widget()->setMinimumHeight(m_minHeight);
        keepCaptions();
        return;
    }
    // Each band's right half goes under its left one; the bands below move
    // down by what the bands above gained.
    const int foldedInner = m_split - 2 * m_margin;
    const double scale = std::clamp(double(available) / foldedInner, m_minScale, 1.0);
    const int shift = m_split - m_margin;
    QVector<int> bandTop(m_bandHeights.size(), -1);
    for (const Item& it : m_items)
        if (bandTop[it.band] < 0 || it.place.y() < bandTop[it.band])
            bandTop[it.band] = it.place.y();
    int gained = 0;
    int bottom = 0;
    for (int band = 0; band < m_bandHeights.size(); ++band) {
        bool hasRight = false;
        for (const Item& it : m_items) {
            if (it.band != band || !it.widget)
                continue;
            const bool right = it.place.x() >= m_split;
            hasRight = hasRight || right;
            const int x = right ? it.place.x() - shift : it.place.x();
            const int y = it.place.y() + gained + (right ? m_bandHeights[band] + BandGap : 0);
            // A control spanning both halves keeps to the left one.
            const int width = std::min(it.place.width(), m_split - m_margin - x);
            place(it, m_margin + int(std::lround((x - m_margin) * scale)), y,
                  int(std::lround(width * scale)));
            bottom = std::max(bottom, y + it.place.height());
        }
        if (hasRight)
            gained += m_bandHeights[band] + BandGap;
    }
    m_area->widget()->setMinimumHeight(std::max(m_minHeight, bottom + m_margin));
    keepCaptions();
}

void NarrowPanel::keepCaptions() const
{
    // A button beside an editor (a sum's calculate button) keeps its whole
    // caption: it grows leftwards into the editor, which gives way.
    for (const Item& it : m_items) {
        auto* button = qobject_cast<QToolButton*>(it.widget.data());
        if (!button)
            continue;
        // A button showing an action takes the action's caption for tool
        // buttons, which every change of the action shows again.
        auto setCaption = [button](const QString& text) {
            if (QAction* a = button->defaultAction())
                a->setIconText(text);
            else
                button->setText(text);
        };
        // The caption it was made with comes back when there is room again.
        if (!button->property("fullText").isValid())
            button->setProperty("fullText", button->text());
        setCaption(button->property("fullText").toString());
        const QRect now = button->geometry();
        int need = button->sizeHint().width();
        if (now.width() >= need)
            continue;
        for (const Item& left : m_items) {
            if (!left.widget || left.label || left.widget == button)
                continue;
            const QRect g = left.widget->geometry();
            // Its neighbour on the same line, just left of it.
            if (g.top() != now.top() || g.right() >= now.left() || now.left() - g.right() > 12)
                continue;
            const int gap = now.left() - g.right() - 1;
            // The editor stays wide enough for an amount; where even then
            // the caption has no room, the button takes its short one.
            const int least = g.left() + MinEditorWidth + gap;
            const QString shortText = button->property("shortText").toString();
            if (now.right() + 1 - need < least && !shortText.isEmpty()) {
                setCaption(shortText);
                need = button->sizeHint().width();
            }
            const int x = std::max(least, now.right() + 1 - need);
            left.widget->resize(x - gap - g.left(), g.height());
            button->setGeometry(x, now.top(), now.right() + 1 - x, now.height());
            break;
        }
    }
}

bool NarrowPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so the viewport still handles its own resize.
    if (event->type() == QEvent::Resize && watched == m_area->viewport())
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace kit
