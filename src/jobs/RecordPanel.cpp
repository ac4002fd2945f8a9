/*
 * Builds the labels and editors in a record tab's scroll area, binds them to the tab's record
 * source and remembers which widget shows which language key, so that a translation can set the
 * texts again. A resize of the viewport reaches the event filter here, goes out to the tab's
 * FitEditors and comes back to this class, which stretches the long editors. Controls are placed
 * first; FinishPanel then chains the Tab key and installs the resize handling, as the stretching
 * starts from the left edge each editor was given.
 */
#include "jobs/RecordPanel.h"

#include "jobs/RecordActions.h"
#include "jobs/RecordTab.h"
#include "shared/Translation.h"

#include <kit/data/DataSource.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/NarrowPanel.h>

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

// A label sized to its text, or a box or button.
void showKeyText(QWidget* widget, const char* key)
{
    const QString text = TranslateKey(QLatin1String(key));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        // A label placed by hand has no layout to size it, so a longer translation would be cut
        // off without this.
        label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    }
}

class WidthFollower : public QObject {
public:
    // The panel is the parent and so ends this object. The editors are held as plain pointers and
    // must live as long as the panel can still be resized.
    WidthFollower(QScrollArea* panel, QList<QWidget*> editors)
        : QObject(panel)
        , m_panel(panel)
        , m_editors(std::move(editors))
    {
        panel->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The left edge is used as the right margin too: an editor at x 16 in a viewport 600 wide
        // becomes 568 wide. At 140 the result would be 108, so the least width of 120 applies and
        // the right margin is lost.
        if (event->type() == QEvent::Resize && watched == m_panel->viewport())
            for (QWidget* e : m_editors)
                e->resize(qMax(120, m_panel->viewport()->width() - 2 * e->x()), e->height());
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea* m_panel;
    QList<QWidget*> m_editors;
};

} // namespace

void FollowPanelWidth(QScrollArea* panel, const QList<QWidget*>& editors)
{
    new WidthFollower(panel, editors);
}

TRecordPanel::TRecordPanel(TRecordTab& tab, QScrollArea* form, TRecordActions& actions)
    : QObject(&tab)
    , m_tab(tab)
    , m_form(form)
    , m_actions(actions)
{ }

QWidget* TRecordPanel::widget() const
{
    return m_form->widget();
}

QLabel* TRecordPanel::NewLabel(QWidget* panel, const QString& name, int left, int top)
{
    auto* l = new QLabel(panel);
    l->setObjectName(name);
    l->move(left, top);
    return l;
}

void TRecordPanel::Place(QWidget* editor, const QString& name, int left, int top, int width, int height)
{
    editor->setObjectName(name);
    // A height of zero or less, the default included, gives the standard 24.
    editor->setGeometry(left, top, width, height > 0 ? height : 24);
}

QLabel* TRecordPanel::NewLabel(QWidget* panel, const QString& name, int left, int top, const char* key)
{
    QLabel* l = NewLabel(panel, name, left, top);
    SetTextKey(l, key);
    return l;
}

QLabel* TRecordPanel::NewLabel(const QString& name, const char* key, int left, int top)
{
    QLabel* l = NewLabel(widget(), name, left, top);
    SetTextKey(l, key);
    return l;
}

void TRecordPanel::PlaceSum(QWidget* sum, const QString& sumName, QToolButton* button,
                            const QString& buttonName, int left, int top, int width)
{
    // As wide as the style draws its caption.
    button->setText(TranslateKey(QStringLiteral("TNS_COUNT")));
    // For a panel too narrow for the caption beside the sum; its hint says it in full.
    button->setProperty("shortText", TranslateKey(QStringLiteral("TNS_COUNT_SHORT")));
    // Measured only after the caption is set, as the hint depends on it. With width 200 and a
    // button of 60 the sum gets 136, a gap of 4 follows and the button starts at left + 140.
    const int buttonWidth = button->sizeHint().width();
    Place(sum, sumName, left, top, width - buttonWidth - 4);
    button->setObjectName(buttonName);
    button->setGeometry(left + width - buttonWidth, top, buttonWidth, 24);
}

// Each label stands 18 above its editor. Without a sum the column x[0] stays empty in the upper
// row and the sum, button, units and price names are not read.
QList<QWidget*> TRecordPanel::AddMoneyRows(QWidget* panel, const MoneyRows& names, const int (&x)[4],
                                           int editorWidth, int top, int below)
{
    kit::DataSource* record = m_tab.recordSource();
    QList<QWidget*> editors;
    if (names.sum) {
        NewLabel(panel, QLatin1String(names.sumLabel), x[0], top, names.sumKey);
        auto* sum = new kit::DbEdit(record, QStringLiteral("Summa"), panel);
        auto* button = new QToolButton(panel);
        PlaceSum(sum, QLatin1String(names.sum), button, QLatin1String(names.button), x[0], top + 18,
                 editorWidth);
        m_actions.BindSum(sum, button, names.action, names.units, names.price);
        // Only the editor joins the list, so the calculate button is not chained into the tab
        // order.
        editors << sum;
    }
    NewLabel(panel, QLatin1String(names.currencyLabel), x[1], top, "TNS_CURRENCY");
    auto* currency = NewCurrencyEditor(panel, QStringLiteral("ICurrency"));
    Place(currency, QLatin1String(names.currency), x[1], top + 18, editorWidth);
    auto* active = new kit::DbCheckBox(record, QStringLiteral("Active"), panel);
    Place(active, QLatin1String(names.active), x[2], top + 18, editorWidth);
    auto* committed = new kit::DbCheckBox(record, QStringLiteral("Commited"), panel);
    Place(committed, QLatin1String(names.committed), x[3], top + 18, editorWidth);

    NewLabel(panel, QLatin1String(names.commentsLabel), x[0], below, "TNS_COMMENTS");
    auto* comments = new kit::DbMemo(record, QStringLiteral("Comments"), panel);
    comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(comments, QLatin1String(names.comments), x[0], below + 18, x[3] + editorWidth - x[0], 52);
    // With x[3] 508, editorWidth 150 and below 100 the least size is 674 by 182: the comments'
    // right end plus 16, their bottom plus 12.
    panel->setMinimumSize(x[3] + editorWidth + 16, below + 18 + 52 + 12);
    return editors << currency << active << committed << comments;
}

kit::DbLookupCombo* TRecordPanel::NewCurrencyEditor(QWidget* panel, const QString& field)
{
    auto* e = new kit::DbLookupCombo(m_tab.recordSource(), field, panel);
    e->setLookup(m_tab.frame().CurrencySource(), QStringLiteral("ID_Currency"),
                 QStringLiteral("Name_Currency"));
    return e;
}

void TRecordPanel::SetTextKey(QWidget* widget, const char* key)
{
    // The key is kept as a pointer, not copied, so its text must outlive the panel, as a literal
    // does. A widget given a second key shows that one after a translation too, since the entries
    // are applied in order.
    m_textKeys.append({widget, key});
    showKeyText(widget, key);
}

void TRecordPanel::ChainTabOrder(const QList<QWidget*>& order)
{
    // Each pair continues from the one before, so the pairs must be linked from first to last; a
    // list of none or one changes nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TRecordPanel::FollowPanelWidth(const QList<QWidget*>& editors)
{
    // Further calls add to the list. Nothing is resized here; the editors keep their placed width
    // until the next resize or FitEditors.
    for (QWidget* e : editors)
        m_wideEditors << e;
    // The viewport gets its width only after the window's own resize.
    m_form->viewport()->installEventFilter(this);
}

void TRecordPanel::FitEditors()
{
    const int width = m_form->viewport()->width();
    // An editor destroyed meanwhile reads as null here and is skipped.
    for (QWidget* e : std::as_const(m_wideEditors))
        if (e)
            e->resize(qMax(120, width - 2 * e->x()), e->height());
}

bool TRecordPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The tab's own fitting (a tab may fit more than these editors).
    if (event->type() == QEvent::Resize && !m_wideEditors.isEmpty() && watched == m_form->viewport())
        m_tab.FitEditors();
    // The event is passed on, so the viewport still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void TRecordPanel::CloseUpWhenNarrow()
{
    new kit::NarrowPanel(m_form);
}

void TRecordPanel::FinishPanel(const QList<QWidget*>& order, const QList<QWidget*>& longEditors)
{
    ChainTabOrder(order);
    FollowPanelWidth(longEditors);
    // Qt asks the event filter installed last first, hence this step after FollowPanelWidth.
    CloseUpWhenNarrow();
}

void TRecordPanel::Translate()
{
    // The calculate button is not in this list, as PlaceSum sets its caption directly.
    for (const auto& [widget, key] : std::as_const(m_textKeys))
        if (widget)
            showKeyText(widget, key);
}
