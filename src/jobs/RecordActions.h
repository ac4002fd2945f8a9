#pragma once
// The row actions of a record tab: actions run guarded, the sum calculated,
// the view's row duplicated, the selected rows made into a copy statement,
// the values a column holds offered and the default currency of a new row.

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QToolButton;
class TRecordTab;

namespace kit {
class DbComboBox;
class DbEdit;
} // namespace kit

class TRecordActions : public QObject {
    Q_OBJECT
public:
    explicit TRecordActions(TRecordTab& tab);

    // An action of the tab, run guarded; the tab's box holds it.
    QAction* NewAction(const char* name, std::function<void()> run);
    // The sum: the action calculates Summa := units times price, enabled while
    // any editor of the record panel has the focus on a row; the button runs
    // it and leaves the focus where it was. As units or price are typed the
    // sum follows their product while it is empty or still the last product;
    // a sum typed by hand stays, marked (its hint tells the product).
    void BindSum(kit::DbEdit* sum, QToolButton* button, const char* action, const char* units,
                 const char* price);
    // Duplicating the view's row: head followed by its key makes the copy
    // (the right to add is asked first) and the view stands on the copy.
    void BindDuplicate(const char* action, const QString& head);
    // The rows selected in the grid (as the mouse is released over it) make
    // head followed by their keys and ")"; leaving the grid clears the
    // selection, not the statement, so that the target can be picked.
    void CopySelection(const QString& head);
    // The box offers the values the column already holds when it is entered.
    void OfferTyped(kit::DbComboBox* box, const QString& table, const QString& column);
    // The record's field := the default currency when the list has it, else
    // the row the list stands on; left as it is without the list.
    void SetDefaultCurrency(const QString& field);

    // The duplicate action, or null.
    QAction* duplicateAction() const { return m_duplicate; }
    // Whether leaving the grid clears its selection (see CopySelection).
    bool copiesSelection() const { return m_copiesSelection; }
    // The actions' states, at every idle point.
    void IdleUpdate();
    // The texts, from the language file.
    void Translate();

private:
    void Duplicate(const QString& head);
    // The product of what the units and price editors show.
    QString ShownProduct() const;
    // Units or price typed: the sum follows when it has not been typed.
    void FollowProduct();
    // Another row shown: its stored product is the last one.
    void RowShown();
    // The sum's hint (its text) and the mark of a sum typed by hand.
    void MarkSum();
    void SelectionChanged(const QString& head, Qt::KeyboardModifiers modifiers, const QPoint& pos);

    TRecordTab& m_tab;
    kit::DbEdit* m_sumEditor = nullptr;
    QAction* m_countSum = nullptr;
    QToolButton* m_sumButton = nullptr;
    kit::DbEdit* m_unitsEditor = nullptr;
    kit::DbEdit* m_priceEditor = nullptr;
    QString m_units;
    QString m_price;
    QString m_lastProduct; // the sum follows while it shows this
    QAction* m_duplicate = nullptr;
    bool m_copiesSelection = false;
};
