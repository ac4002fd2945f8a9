/*
 * Turns typing, Enter, Tab and choices from a drop-down list into one signal, committed(), that
 * carries the column but not the text. Typing starts a timer that delays the signal; the other
 * ways stop the timer first, so one input is not reported a second time by a late timeout. The
 * values of the list come from the owner, who is asked for them each time the list is to open.
 */
#include "FilterCell.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QStyle>

namespace kit {

namespace {

// The style's arrow is decoded from its image files each time it is asked
// for; a window has a filter cell per column of every grid.
QIcon dropIcon(QStyle* style)
{
    // One icon serves all cells and is made again when the style changes. The QPointer becomes
    // null when its style is deleted, so a new style at the same address is not mistaken for the
    // old one.
    static QPointer<QStyle> madeBy;
    static QIcon icon;
    if (madeBy != style || icon.isNull()) {
        icon = style->standardIcon(QStyle::SP_ArrowDown);
        madeBy = style;
    }
    return icon;
}

} // namespace

FilterCell::FilterCell(int column, QWidget* parent)
    : QLineEdit(parent)
    , m_column(column)
{
    setFrame(true);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { Q_EMIT committed(m_column); });
    // textEdited is emitted for the user's edits but not for setText(), so text set by the program
    // starts no timer. Each edit restarts the 200 ms, and only a pause that long commits.
    connect(this, &QLineEdit::textEdited, this, [this] { m_debounce.start(); });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        m_debounce.stop();
        Q_EMIT committed(m_column);
    });
    QAction* drop = addAction(dropIcon(style()), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, [this] { showValueList(); });
}

void FilterCell::setFilterText(const QString& text)
{
    // Without this, a timer still running from earlier typing would commit the text set here.
    m_debounce.stop();
    setText(text);
}

bool FilterCell::showValueList()
{
    // The owner has to call setValueList() while this signal is being delivered, because m_values
    // is read right after it; a queued connection would come too late.
    Q_EMIT listRequested(m_column);
    if (m_values.isEmpty())
        return false;
    if (!m_popup) {
        m_popup = new QListWidget(this);
        m_popup->setWindowFlags(Qt::Popup);
        m_popup->setObjectName(QStringLiteral("filterValueList"));
        connect(m_popup, &QListWidget::itemActivated, this,
                [this](QListWidgetItem* it) { chooseValue(it->text()); });
        connect(m_popup, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* it) { chooseValue(it->text()); });
    }
    m_popup->clear();
    m_popup->addItems(m_values);
    // The popup is at most 12 rows high: 30 values get the height of 12 and are scrolled.
    const int rows = qMin(int(m_values.size()), 12);
    m_popup->resize(qMax(width(), 120), rows * (m_popup->sizeHintForRow(0) + 1) + 4);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_popup->setFocus();
    return true;
}

void FilterCell::chooseValue(const QString& value)
{
    // The popup is made on the first showValueList(), so it may not exist when a value is chosen
    // from code.
    if (m_popup)
        m_popup->hide();
    m_debounce.stop();
    setText(value);
    Q_EMIT committed(m_column);
}

void FilterCell::setInvalid(bool invalid, const QString& reason)
{
    m_invalid = invalid;
    setToolTip(invalid ? reason : QString());
    setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 1px solid #d00000; background: #ffe4e4; }")
                          : QString());
}

bool FilterCell::event(QEvent* e)
{
    // Tab is caught here because QWidget::event() uses it to move the focus before keyPressEvent()
    // would see it. Typing that still waits for the timer is committed first, so the filter is up
    // to date when the focus moves on.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (m_debounce.isActive()) {
                m_debounce.stop();
                Q_EMIT committed(m_column);
            }
            Q_EMIT tabPressed(m_column, k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QLineEdit::event(e);
}

void FilterCell::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) || e->key() == Qt::Key_F4) {
        showValueList();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace kit
