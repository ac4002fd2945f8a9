/*
 * Adds optional commands and helpers to a record tab: counting a sum, duplicating a row, copying
 * the selection, offering typed values and a default currency. A tab binds what it needs, and what
 * was not bound stays null and is skipped by IdleUpdate and Translate. For the sum, m_lastProduct
 * remembers units times price as last seen, which tells a sum that follows the product from one
 * typed by hand.
 */
#include "jobs/RecordActions.h"

#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTab.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Money.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QToolButton>

#include <utility>

TRecordActions::TRecordActions(TRecordTab& tab)
    : QObject(&tab)
    , m_tab(tab)
{ }

// The tab owns the action. An exception from run is handled by runGuarded and does not travel into
// Qt's signal code.
QAction* TRecordActions::NewAction(const char* name, std::function<void()> run)
{
    auto* a = new QAction(QString::fromLatin1(name), &m_tab);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { kit::runGuarded(run); });
    m_tab.box()->addAction(a);
    return a;
}

// Ties the sum editor to its units and price fields. The two editors are searched among the
// children of the sum's parent, so they must exist before this call.
void TRecordActions::BindSum(kit::DbEdit* sum, QToolButton* button, const char* action, const char* units,
                             const char* price)
{
    m_sumEditor = sum;
    m_sumButton = button;
    m_units = QLatin1String(units);
    m_price = QLatin1String(price);
    // The editor keeps the focus while the button is pressed.
    button->setFocusPolicy(Qt::NoFocus);
    // The stored field names are used when the action runs, since the lambda outlives the
    // arguments.
    m_countSum = NewAction(action, [this] {
        CountSumOf(m_tab.record(), qPrintable(m_units), qPrintable(m_price));
        RowShown();
    });
    button->setDefaultAction(m_countSum);
    // The units and price editors of the record panel.
    for (kit::DbEdit* e : sum->parentWidget()->findChildren<kit::DbEdit*>()) {
        // Skips editors bound to another source, which could have a field of the same name.
        if (e->dataSource() != m_tab.recordSource())
            continue;
        if (e->dataField() == m_units)
            m_unitsEditor = e;
        else if (e->dataField() == m_price)
            m_priceEditor = e;
    }
    // textEdited comes only from the user's typing, so loading a row into the editors does not
    // recount its sum. The sum below uses textChanged, because its mark must also follow values
    // set by code.
    for (kit::DbEdit* e : {m_unitsEditor, m_priceEditor})
        if (e)
            connect(e, &QLineEdit::textEdited, this,
                    [this] { kit::runGuarded([this] { FollowProduct(); }); });
    connect(sum, &QLineEdit::textChanged, this, [this] { MarkSum(); });
    kit::DataSource* record = m_tab.recordSource();
    for (auto signal : {&kit::DataSource::scrolled, &kit::DataSource::dataReset})
        connect(record, signal, this, [this] { RowShown(); });
    connect(record, &kit::DataSource::activeChanged, this, [this] { RowShown(); });
}

// Works on the editors' texts, so it includes typing not yet written to the fields. Empty when
// either editor was not found.
QString TRecordActions::ShownProduct() const
{
    if (!m_unitsEditor || !m_priceEditor)
        return QString();
    return kit::Money::fromValue(m_priceEditor->text()).times(m_unitsEditor->text()).toString();
}

// Lets the sum follow units and price until the user overrides it. With 2 units at 10 the last
// product is 20; typing 3 units gives 30, and a sum of 20 becomes 30, while a sum of 25 stays.
void TRecordActions::FollowProduct()
{
    kit::DataSet* record = m_tab.record();
    const QString product = ShownProduct();
    const QString sum = m_sumEditor->text().trimmed();
    // The new product is remembered even when the sum does not follow, so the next keystroke
    // compares with the product just before it.
    const QString last = std::exchange(m_lastProduct, product);
    // The editor typed into started the edit (unless it was refused); a sum
    // typed by hand, or being typed, stays.
    const bool follows = record->isActive() && record->isEditing() && !m_sumEditor->isModified() &&
        (sum.isEmpty() || kit::Money::parse(sum) == kit::Money::parse(last));
    if (follows && product != sum)
        record->fieldByName(QStringLiteral("Summa"))->setAsString(product);
    // Needed even if the sum was left alone: its text did not change, but the product it is
    // compared with did.
    MarkSum();
}

// Takes the stored product of the row as the starting point for FollowProduct. It does nothing
// during an edit, where m_lastProduct must keep following the typing.
void TRecordActions::RowShown()
{
    kit::DataSet* record = m_tab.record();
    if (!m_sumEditor || !record->isActive() || record->isEmpty() || record->isEditing())
        return;
    m_lastProduct = kit::Money::fromValue(record->fieldByName(m_price)->value())
                        .times(record->fieldByName(m_units)->value())
                        .toString();
    MarkSum();
}

// Shows a sum that differs from units times price in italics, with the product in the hint. For 2
// units at 10, a sum of 25 is marked and 20 is not; an empty sum is never marked, and a text that
// is no amount is.
void TRecordActions::MarkSum()
{
    const QString sum = m_sumEditor->text();
    const QString product = ShownProduct();
    const std::optional<kit::Money> typed = kit::Money::parse(sum);
    const bool byHand =
        !sum.trimmed().isEmpty() && !product.isEmpty() && (!typed || *typed != kit::Money::parse(product));
    // A sum wider than its editor reads in the hint.
    m_sumEditor->setToolTip(byHand ? sum + QLatin1Char('\n') +
                                    TranslateFormat(QStringLiteral("TNS_SUM_BY_HAND"), {product})
                                   : sum);
    // The font is set only when the mark changes, not on each keystroke.
    if (m_sumEditor->font().italic() != byHand) {
        QFont font = m_sumEditor->font();
        font.setItalic(byHand);
        m_sumEditor->setFont(font);
    }
}

void TRecordActions::BindDuplicate(const char* action, const QString& head)
{
    m_duplicate = NewAction(action, [this, head] { Duplicate(head); });
}

// head is the start of an SQL statement that ends where the key belongs: for row 7, "7;" is
// appended. Does nothing while the record is being edited.
void TRecordActions::Duplicate(const QString& head)
{
    kit::DataSet* view = m_tab.view();
    if (!view->isActive() || view->isEmpty() || m_tab.record()->isEditing())
        return;
    // The right to add is asked of the frame before anything is written; a refusal ends the
    // command here.
    bool allow = true;
    m_tab.frame().CheckRight(&m_tab, QStringLiteral("A"), allow);
    if (!allow)
        kit::abort();
    const qint64 id = view->fieldByName(m_tab.m_table.keyField)->asInteger();
    kit::Connection* c = view->connection();
    // Kept to see whether the statement inserted a row. If the id is the same afterwards, the view
    // stays where it was.
    const qint64 before = c->lastInsertId();
    QueryField(head + QString::number(id) + QLatin1Char(';'), QString(), true);
    // The copy's own key: the largest key may be another user's row.
    const qint64 copy = c->lastInsertId();
    // The view must be read again first, or the new row would not be there to locate.
    RefreshKeepPosition(view, false);
    if (copy != before)
        m_tab.LocateInView(copy);
}

void TRecordActions::CopySelection(const QString& head)
{
    m_copiesSelection = true;
    connect(m_tab.grid(), &kit::DataGrid::mouseReleased, this,
            [this, head](Qt::MouseButton, Qt::KeyboardModifiers modifiers, const QPoint& pos) {
                kit::runGuarded([&] { SelectionChanged(head, modifiers, pos); });
            });
}

// Turns the selected rows into a copy statement and announces it; an empty string means there is
// nothing to copy. Keys 4 and 9 give head followed by "4,9);", so head must end inside an open
// bracket.
void TRecordActions::SelectionChanged(const QString& head, Qt::KeyboardModifiers modifiers, const QPoint& pos)
{
    kit::DataSet* view = m_tab.view();
    QList<int> rows = m_tab.grid()->selectedRowNumbers();
    kit::Field* key = view->isActive() ? view->findField(m_tab.m_table.keyField) : nullptr;
    // A click that left the record panel saved the record and read the rows
    // again, which dropped the selection the click made: the row clicked is
    // what the user chose. Ctrl+click unselects.
    const QModelIndex clicked = m_tab.grid()->indexAt(pos);
    // The row number is checked against the rows read so far, as the grid's index and the reread
    // view may not match.
    if (rows.isEmpty() && key && clicked.isValid() && clicked.row() < view->recordCountSoFar() &&
        !(modifiers & Qt::ControlModifier)) {
        m_tab.grid()->selectRow(clicked.row(), false);
        rows = m_tab.grid()->selectedRowNumbers();
    }
    if (rows.isEmpty() || !key) {
        emit m_tab.copyStatementChanged(QString());
        return;
    }
    QStringList ids;
    for (int r : rows)
        ids << QString::number(view->valueAt(r, key->index()).toLongLong());
    emit m_tab.copyStatementChanged(head + ids.join(QLatin1Char(',')) + QStringLiteral(");"));
}

void TRecordActions::OfferTyped(kit::DbComboBox* box, const QString& table, const QString& column)
{
    // The values are read each time the box is entered, so those added meanwhile are offered too.
    box->onEnter = kit::bound(this, [box, table, column] { box->setItems(DistinctValues(table, column)); });
}

// Leaves the field alone when the currencies are closed or empty. Otherwise it moves the frame's
// currency data set to the default one and takes the key from the row it then stands on.
void TRecordActions::SetDefaultCurrency(const QString& field)
{
    kit::DataSet* currencies = m_tab.frame().Currencies();
    if (!currencies->isActive() || currencies->isEmpty())
        return;
    currencies->locate(QStringLiteral("ID_Currency"), DefaultCurrencyId);
    m_tab.record()->fieldByName(field)->setValue(
        currencies->fieldByName(QStringLiteral("ID_Currency"))->value());
}

void TRecordActions::IdleUpdate()
{
    kit::DataSet* record = m_tab.record();
    kit::DataSet* view = m_tab.view();
    const bool onRow = record->isActive() && !record->isEmpty();
    // Counting is offered only while the focus is inside the record area, which is why its button
    // must not take the focus.
    if (m_countSum)
        m_countSum->setEnabled(onRow && IsInside(QApplication::focusWidget(), m_tab.recordArea()));
    // The same conditions as at the start of Duplicate, apart from the right, which is asked only
    // when the command runs.
    if (m_duplicate)
        m_duplicate->setEnabled(record->isActive() && !record->isEditing() && view->isActive() &&
                                !view->isEmpty());
}

void TRecordActions::Translate()
{
    if (m_duplicate)
        m_duplicate->setText(TranslateKey(QStringLiteral("TNS_BUTTON_SAME")));
    if (m_countSum) {
        m_countSum->setText(TranslateKey(QStringLiteral("TNS_COUNT")));
        m_sumButton->setText(m_countSum->text());
        // Both lengths of the caption are kept as properties of the button and must be renewed
        // with the language.
        m_sumButton->setProperty("fullText", m_countSum->text());
        m_sumButton->setProperty("shortText", TranslateKey(QStringLiteral("TNS_COUNT_SHORT")));
        // The hint of a sum typed by hand contains translated text, so it is built again.
        MarkSum();
    }
}
