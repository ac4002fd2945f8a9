#include "kit/ui/Accessibility.h"

#include "kit/ui/TabSheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>

namespace kit {

namespace {

// The name this unit gave a widget, so that a name set by a window's own
// code is never overwritten while ours follows the label it came from.
const char* const kGivenName = "kitGivenAccessibleName";

QString plain(QString text)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // A mnemonic marker is no part of what is read.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

bool hasWord(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// The combo box or spin box a part belongs to (its line edit, its list,
// the popup holding the list).
QWidget* ownerBox(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
            return p;
        if (p->isWindow() && p->windowType() != Qt::Popup)
            return nullptr;
    }
    return nullptr;
}

// A grid, list or tree; the title rows of a grid are parts of it.
bool isView(const QWidget* w)
{
    return qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w);
}

// A control a screen reader cannot name without help.
bool needsName(const QWidget* w)
{
    if (w->isWindow())
        return false; // Qt reads the caption of a window
    if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return true;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QComboBox*>(w) || isView(w))
        return true;
    if (auto* s = qobject_cast<const QAbstractSlider*>(w))
        return !qobject_cast<const QScrollBar*>(s);
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return !hasWord(b->text());
    return false;
}

// Hidden by the window's code, not merely waiting for its parent to show.
bool explicitlyHidden(const QWidget* w)
{
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

QString labelText(const QWidget* w)
{
    auto* l = qobject_cast<const QLabel*>(w);
    return l && !explicitlyHidden(l) ? plain(l->text()) : QString();
}

// --- labels by layout ----------------------------------------------------------

// The innermost layout under `layout` that holds w, and w's index in it.
QLayout* layoutHolding(QLayout* layout, const QWidget* w, int* index)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            *index = i;
            return layout;
        }
        if (QLayout* found = layoutHolding(item->layout(), w, index))
            return found;
    }
    return nullptr;
}

QString labelByLayout(const QWidget* w)
{
    QWidget* parent = w->parentWidget();
    int index = -1;
    QLayout* layout = parent ? layoutHolding(parent->layout(), w, &index) : nullptr;
    if (!layout)
        return QString();
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        return labelText(form->labelForField(const_cast<QWidget*>(w)));
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (const auto& [r, c] : {std::pair {row, column - 1}, std::pair {row - 1, column}}) {
            if (r < 0 || c < 0)
                continue;
            if (QLayoutItem* item = grid->itemAtPosition(r, c))
                if (const QString t = labelText(item->widget()); !t.isEmpty())
                    return t;
        }
        return QString();
    }
    if (qobject_cast<QBoxLayout*>(layout)) {
        // The item just before it, stretches and spacings skipped.
        for (int i = index - 1; i >= 0; --i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->spacerItem())
                continue;
            if (item->widget() && explicitlyHidden(item->widget()))
                continue;
            return labelText(item->widget());
        }
    }
    return QString();
}

// --- labels by position --------------------------------------------------------

// How far a label is from a control it may name: beside it on its line (the
// label on the left, not farther than a short word's run of space), or above
// it, within two lines; -1 when neither.
struct Reach {
    bool beside = false;
    int gap = -1;
};

Reach reach(const QRect& label, const QRect& control, int lineGap)
{
    const int middle = label.center().y();
    if (middle >= control.top() && middle <= control.bottom() && label.right() <= control.left() + 2 &&
        control.left() - label.right() <= lineGap * 8)
        return {true, control.left() - label.right()};
    if (label.bottom() <= control.top() + 2 && control.top() - label.bottom() <= lineGap * 2 &&
        label.right() >= control.left() && label.left() <= control.right())
        return {false, control.top() - label.bottom()};
    return {};
}

bool nearer(const Reach& a, const Reach& b)
{
    return (a.beside && !b.beside) || (a.beside == b.beside && a.gap < b.gap);
}

// The labels and controls of one parent ordered by their top edges, so that a
// panel of many is searched only near the control being named.
class Siblings {
public:
    struct Placed {
        const QWidget* widget;
        QRect rect;
    };

    explicit Siblings(const QWidget* parent)
    {
        for (QObject* o : parent->children()) {
            auto* sib = qobject_cast<QWidget*>(o);
            if (!sib || sib->isWindow() || explicitlyHidden(sib))
                continue;
            if (auto* l = qobject_cast<QLabel*>(sib)) {
                if (l->buddy())
                    m_buddies.insert(l->buddy(), l);
                else if (!l->text().isEmpty())
                    add(m_labels, m_tallestLabel, l);
            } else if (needsName(sib) || qobject_cast<QAbstractButton*>(sib)) {
                add(m_controls, m_tallestControl, sib);
            }
        }
        auto byTop = [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); };
        std::sort(m_labels.begin(), m_labels.end(), byTop);
        std::sort(m_controls.begin(), m_controls.end(), byTop);
    }

    const QLabel* buddyOf(const QWidget* w) const { return m_buddies.value(w); }

    // The label on w's left on its line, else above it, that belongs to w: a
    // label belongs to the nearest control beside it on its line, else to
    // the nearest one under it.
    const QWidget* labelOf(const QWidget* w, int lineGap) const
    {
        const QRect g = w->geometry();
        const Placed* chosen = nullptr;
        Reach chosenReach;
        for (const Placed& l : range(m_labels, g.top() - lineGap * 2 - m_tallestLabel - 2, g.bottom())) {
            const Reach r = reach(l.rect, g, lineGap);
            if (r.gap < 0 || ownerOf(l.rect, lineGap) != w)
                continue;
            if (!chosen || nearer(r, chosenReach)) {
                chosen = &l;
                chosenReach = r;
            }
        }
        return chosen ? chosen->widget : nullptr;
    }

private:
    static void add(QVector<Placed>& list, int& tallest, const QWidget* w)
    {
        list.push_back({w, w->geometry()});
        tallest = std::max(tallest, w->height());
    }
    // The entries whose top edge lies in [from, to].
    static std::pair<const Placed*, const Placed*> bounds(const QVector<Placed>& list, int from, int to)
    {
        auto lo = std::lower_bound(list.cbegin(), list.cend(), from,
                                   [](const Placed& p, int y) { return p.rect.top() < y; });
        auto hi =
            std::upper_bound(lo, list.cend(), to, [](int y, const Placed& p) { return y < p.rect.top(); });
        return {lo, hi};
    }
    struct Span {
        const Placed* b;
        const Placed* e;
        const Placed* begin() const { return b; }
        const Placed* end() const { return e; }
    };
    static Span range(const QVector<Placed>& list, int from, int to)
    {
        const auto [b, e] = bounds(list, from, to);
        return {b, e};
    }

    const QWidget* ownerOf(const QRect& label, int lineGap) const
    {
        const QWidget* found = nullptr;
        Reach best;
        const int middle = label.center().y();
        for (const Placed& c :
             range(m_controls, middle - m_tallestControl, label.bottom() + lineGap * 2 + 2)) {
            const Reach r = reach(label, c.rect, lineGap);
            if (r.gap >= 0 && (!found || nearer(r, best))) {
                found = c.widget;
                best = r;
            }
        }
        return found;
    }

    QHash<const QWidget*, const QLabel*> m_buddies;
    QVector<Placed> m_labels;
    QVector<Placed> m_controls;
    int m_tallestLabel = 0;
    int m_tallestControl = 0;
};

// While a batch of widgets is named, the siblings of each parent are ordered
// once for all of them.
QHash<const QWidget*, std::shared_ptr<Siblings>>*& batchSiblings()
{
    static QHash<const QWidget*, std::shared_ptr<Siblings>>* batch = nullptr;
    return batch;
}

std::shared_ptr<const Siblings> siblingsOf(const QWidget* parent)
{
    if (auto* batch = batchSiblings()) {
        std::shared_ptr<Siblings>& cached = (*batch)[parent];
        if (!cached)
            cached = std::make_shared<Siblings>(parent);
        return cached;
    }
    return std::make_shared<Siblings>(parent);
}

// --- enclosing containers --------------------------------------------------------

// How many widgets under container the test holds for (each counted once,
// hidden ones left out).
template<class Test>
int countUnder(const QWidget* container, Test test)
{
    int n = 0;
    for (const QWidget* c : container->findChildren<QWidget*>())
        if (c->isVisibleTo(container) && test(c))
            ++n;
    return n;
}

QString groupBoxTitle(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* box = qobject_cast<QGroupBox*>(p);
        if (!box)
            continue;
        if (plain(box->title()).isEmpty())
            return QString();
        // A grid with its tool buttons under a title: the title is the grid's.
        const bool view = isView(w);
        const int alike = countUnder(
            box, [view](const QWidget* c) { return needsName(c) && !ownerBox(c) && isView(c) == view; });
        return alike == 1 ? plain(box->title()) : QString();
    }
    return QString();
}

QString captionOf(const QWidget* w)
{
    QString t = w->windowTitle();
    t.remove(QStringLiteral("[*]"));
    return t.trimmed();
}

// The caption of the page or window a grid, list or tree fills alone.
QString viewCaption(const QWidget* w)
{
    auto onlyView = [w](const QWidget* container) {
        return countUnder(container, [](const QWidget* c) { return isView(c) && !ownerBox(c); }) == 1 &&
            w->isVisibleTo(container);
    };
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* sheet = qobject_cast<TabSheet*>(p)) {
            if (!plain(sheet->caption()).isEmpty())
                return onlyView(sheet) ? plain(sheet->caption()) : QString();
        }
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p->parentWidget()))
            return onlyView(p) ? captionOf(p) : QString();
    }
    return QString();
}

QString ownText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return plain(e->placeholderText());
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return plain(e->placeholderText());
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return plain(e->placeholderText());
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return plain(c->placeholderText());
    return QString();
}

QString buttonName(const QAbstractButton* b)
{
    const auto* tb = qobject_cast<const QToolButton*>(b);
    QAction* a = tb ? tb->defaultAction() : nullptr;
    for (const QString& t : {a ? a->toolTip() : QString(), a ? a->text() : QString(), b->toolTip()})
        if (hasWord(plain(t)))
            return plain(t);
    // A sign such as "..." inside an editor: say whose button it is.
    const QString sign = plain(a ? a->text() : b->text());
    if (auto* host = qobject_cast<QLineEdit*>(b->parentWidget())) {
        const QString editor = accessibleNameFor(host);
        if (!editor.isEmpty())
            return sign.isEmpty() ? editor : editor + QLatin1Char(' ') + sign;
    }
    return QString();
}

// The name a widget carries: its own, or the one the rule finds.
QString nameOf(const QWidget* w)
{
    const QString own = w->accessibleName();
    if (!own.isEmpty() && own != w->property(kGivenName).toString())
        return own;
    return accessibleNameFor(w);
}

} // namespace

QString accessibleNameFor(const QWidget* w)
{
    if (!w || !needsName(w))
        return QString();
    if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return captionOf(w);
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        if (QString t = buttonName(b); !t.isEmpty())
            return t;
    if (QWidget* box = ownerBox(w))
        return nameOf(box);
    const std::shared_ptr<const Siblings> siblings =
        w->parentWidget() ? siblingsOf(w->parentWidget()) : nullptr;
    QString t;
    if (siblings && !(t = labelText(siblings->buddyOf(w))).isEmpty())
        return t;
    if (!(t = labelByLayout(w)).isEmpty())
        return t;
    if (siblings && !(t = labelText(siblings->labelOf(w, std::max(12, w->fontMetrics().height())))).isEmpty())
        return t;
    if (!(t = groupBoxTitle(w)).isEmpty() || (isView(w) && !(t = viewCaption(w)).isEmpty()))
        return t;
    for (const QString& own : {ownText(w), plain(w->toolTip()), plain(w->statusTip())})
        if (!own.isEmpty())
            return own;
    return QString();
}

void nameAccessibly(const QList<QWidget*>& widgets)
{
    struct Batch {
        QHash<const QWidget*, std::shared_ptr<Siblings>> siblings;
        Batch() { batchSiblings() = &siblings; }
        ~Batch() { batchSiblings() = nullptr; }
    } batch;
    for (QWidget* w : widgets)
        nameAccessibly(w);
}

void nameAccessibly(QWidget* w)
{
    if (!w)
        return;
    const QString current = w->accessibleName();
    const QString given = w->property(kGivenName).toString();
    if (!current.isEmpty() && current != given)
        return; // the window's own code named it
    const QString name = accessibleNameFor(w);
    if (name == current)
        return;
    w->setAccessibleName(name);
    w->setProperty(kGivenName, name);
}

namespace {

// A combo box as a screen reader reads it. Qt's own on Linux reads the value
// shown as the name (leaving the label to a relation), so a combo could not
// be found by its label; here the name is the name and the value the value.
class AccessibleCombo : public QAccessibleWidget {
public:
    explicit AccessibleCombo(QComboBox* c)
        : QAccessibleWidget(c, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return value();
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? value() : own;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = isOpen();
        s.collapsed = !isOpen();
        s.editable = combo()->isEditable();
        return s;
    }

    // The list first (as Qt's own combo has it), then the child widgets.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return combo()->view() ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
        return QAccessibleWidget::child(index - 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && combo()->view() && child->object() == combo()->view())
            return 0;
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? -1 : i + 1;
    }

    QStringList actionNames() const override
    {
        return QStringList {showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (isOpen())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    bool isOpen() const { return combo()->view() && combo()->view()->isVisible(); }
    QString value() const
    {
        return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text()
                                                            : combo()->currentText();
    }
};

QAccessibleInterface* comboFactory(const QString&, QObject* object)
{
    // Asked with the most derived class first, so every combo gets ours.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* c = qobject_cast<QComboBox*>(object))
        return new AccessibleCombo(c);
    return nullptr;
}

class Namer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::FocusIn && type != QEvent::WindowTitleChange)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::Show) {
            // Named once the code that showed it is done: windows often
            // set their label texts and sizes after the showing started.
            m_pending << w;
            if (!m_scheduled) {
                m_scheduled = true;
                QMetaObject::invokeMethod(
                    this, [this] { namePending(); }, Qt::QueuedConnection);
            }
        } else if (type == QEvent::FocusIn || qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            // Focus is when a screen reader reads the name: a label may have
            // changed since the showing.
            nameAccessibly(w);
        }
        return false;
    }

private:
    void namePending()
    {
        m_scheduled = false;
        QList<QWidget*> alive;
        for (const QPointer<QWidget>& w : std::exchange(m_pending, {}))
            if (w)
                alive << w;
        nameAccessibly(alive);
    }

    QList<QPointer<QWidget>> m_pending;
    bool m_scheduled = false;
};

QPointer<Namer>& namerRef()
{
    static QPointer<Namer> namer;
    return namer;
}

} // namespace

void installAccessibleNames()
{
    if (namerRef() || !qApp)
        return;
    namerRef() = new Namer(qApp);
    qApp->installEventFilter(namerRef());
    QAccessible::installFactory(comboFactory);
}

} // namespace kit
