#pragma once
// The building of a record tab's record panel: labels and editors placed on
// it, the texts they show from the language file, the editors' tab order
// and the long editors that keep equal margins as the panel's width changes.

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QEvent;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;
class TRecordActions;
class TRecordTab;

namespace kit {
class DbLookupCombo;
} // namespace kit

// The long editors of a record panel keep equal margins on both sides as
// the panel's width changes.
void FollowPanelWidth(QScrollArea* panel, const QList<QWidget*>& editors);

class TRecordPanel : public QObject {
    Q_OBJECT
public:
    // The last rows of a record panel of money: on the row at top the sum
    // (label over the editor with its calculate button, bound by BindSum;
    // none when sum is null) width wide in the column x[0], the currency
    // (label over its list) and the two flags in x[1] to x[3]; on the row at
    // below the comments from x[0] to the last column's end. The panel's
    // least size follows. Returns the editors in their tab order.
    struct MoneyRows {
        const char* sumLabel;
        const char* sumKey;
        const char* sum;
        const char* button;
        const char* action;
        const char* units;
        const char* price;
        const char* currencyLabel;
        const char* currency;
        const char* active;
        const char* committed;
        const char* commentsLabel;
        const char* comments;
    };

    // The panel of tab, in its scroll area form; a sum of the money rows is
    // bound through actions.
    TRecordPanel(TRecordTab& tab, QScrollArea* form, TRecordActions& actions);

    // The scroll area's content.
    QWidget* widget() const;

    // A label and an editor placed on the record panel.
    static QLabel* NewLabel(QWidget* panel, const QString& name, int left, int top);
    static void Place(QWidget* editor, const QString& name, int left, int top, int width, int height = 0);
    // The top of row r of a record panel's labels (each over its editor).
    static int RowTop(int r) { return 8 + r * 54; }
    // A label whose text is the key's (set on every translation).
    QLabel* NewLabel(QWidget* panel, const QString& name, int left, int top, const char* key);
    // A label of the record panel whose text is the key's, set again by Translate().
    QLabel* NewLabel(const QString& name, const char* key, int left, int top);
    // The sum editor with its calculate button beside it, as wide as the
    // button's caption, the two together width wide.
    static void PlaceSum(QWidget* sum, const QString& sumName, QToolButton* button, const QString& buttonName,
                         int left, int top, int width);
    QList<QWidget*> AddMoneyRows(QWidget* panel, const MoneyRows& names, const int (&x)[4], int editorWidth,
                                 int top, int below);
    // An editor of the record's currency over the currency list.
    kit::DbLookupCombo* NewCurrencyEditor(QWidget* panel, const QString& field);
    // The widget (a label, a box or a button) shows the text of key from the
    // language file, now and whenever the tab is translated; a label is
    // sized to it.
    void SetTextKey(QWidget* widget, const char* key);
    // The editors in the order the Tab key visits them.
    static void ChainTabOrder(const QList<QWidget*>& order);
    // These editors keep equal margins in the record panel as it resizes
    // (the tab's FitEditors runs on each resize).
    void FollowPanelWidth(const QList<QWidget*>& editors);
    // The editors given to FollowPanelWidth fitted to the panel's width.
    void FitEditors();
    // The record panel closes up on a narrow window instead of scrolling
    // sideways (after FollowPanelWidth, so that it runs first on a resize).
    void CloseUpWhenNarrow();
    // The record panel is built: the editors' tab order, the long editors
    // that keep equal margins and the panel closing up on a narrow window.
    void FinishPanel(const QList<QWidget*>& order, const QList<QWidget*>& longEditors);
    // The texts, from the language file.
    void Translate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TRecordTab& m_tab;
    QScrollArea* m_form;
    TRecordActions& m_actions;
    QList<QPointer<QWidget>> m_wideEditors;
    QList<std::pair<QPointer<QWidget>, const char*>> m_textKeys;
};
