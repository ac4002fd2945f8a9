#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>

class QScrollArea;
class QWidget;

namespace kit {

// A panel whose controls are placed by hand for one width, inside a scroll
// area. When the area is narrower, the controls' left edges and widths close
// up in proportion, down to minScale; narrower still, each band of controls
// (a row of labels over their editors) folds in two, its right half going
// under its left. So the panel scrolls, if at all, only downwards. Wider
// than its design, it keeps its places. Labels only move: their width
// follows their text. Attach it after the window's own width handlers on
// the same area, so those (stretching long editors to the right margin) run
// after it on every resize. A tool button keeps the width of its caption,
// taken from the control just left of it as long as that one keeps room for
// an amount; then the button shows its "shortText" property, if it has one.
class NarrowPanel : public QObject {
    Q_OBJECT
public:
    static constexpr double DefaultMinScale = 0.7;
    explicit NarrowPanel(QScrollArea* area, double minScale = DefaultMinScale);

    void fit();
    bool folded() const { return m_folded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        QRect place; // as designed
        bool label;
        int band;
    };
    void place(const Item& it, int x, int y, int width) const;
    void keepCaptions() const;
    QScrollArea* m_area;
    QVector<Item> m_items;
    QVector<int> m_bandHeights;
    int m_margin = 0;
    int m_design = 0;    // design width
    int m_split = 0;     // where a band folds
    int m_minHeight = 0; // the content's own minimum height
    double m_minScale;
    bool m_folded = false;
};

} // namespace kit
