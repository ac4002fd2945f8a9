#include "kit/grid/DbDateEdit.h"

#include "kit/data/DbError.h"
#include "kit/data/Field.h"
#include "kit/data/KitTexts.h"
#include "kit/grid/EditButtons.h"
#include "kit/ui/Application.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

namespace kit {

QString DbDateEdit::invalidDateText()
{
    return kitText(KitText::DateEditNotDate);
}
void DbDateEdit::setInvalidDateText(const QString& text)
{
    setKitText(KitText::DateEditNotDate, text);
}

DbDateEdit::DbDateEdit(QWidget* parent)
    : QLineEdit(parent)
    , DbEditorBase(this)
{
    init();
}

DbDateEdit::DbDateEdit(DataSource* source, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent)
    , DbEditorBase(this)
{
    init();
    bind(source, fieldName);
}

DbDateEdit::~DbDateEdit() = default;

void DbDateEdit::init()
{
    // Created before refresh and bind, since applyReadOnly uses the button without checking that
    // it exists.
    m_calendarButton = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this);
    addAction(m_calendarButton, QLineEdit::TrailingPosition);
    connect(m_calendarButton, &QAction::triggered, this, &DbDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (beginEdit())
            userChanged();
    });
    refresh();
}

void DbDateEdit::setDateOnly(bool dateOnly)
{
    m_dateOnly = dateOnly;
    refresh();
}

QString DbDateEdit::textOf(const QDateTime& dt) const
{
    if (!dt.isValid())
        return QString();
    // Midnight is shown as a date alone: 5 March 14:30 keeps its time, 5 March 00:00 appears as
    // just the day.
    if (m_dateOnly || dt.time() == QTime(0, 0))
        return dt.date().toString(format::shortDateFormat());
    return dt.toString(format::shortDateTimeFormat());
}

QDateTime DbDateEdit::parse(const QString& text, bool* ok) const
{
    *ok = true;
    // Blank text is a valid answer meaning no date: ok stays true and the result is invalid.
    // Unreadable text gives an invalid result with ok false, so callers have to look at both.
    if (text.trimmed().isEmpty())
        return QDateTime();
    QDateTime dt = format::textToDateTime(text, ok);
    if (!*ok)
        return QDateTime();
    if (m_dateOnly)
        dt = QDateTime(dt.date(), QTime(0, 0));
    return dt;
}

QDateTime DbDateEdit::value() const
{
    bool ok = false;
    QDateTime dt = parse(text(), &ok);
    // Blank and unreadable text both come back as an invalid value; writeField and commitUnbound
    // call parse themselves to tell them apart.
    return ok ? dt : QDateTime();
}

void DbDateEdit::showValue(const QDateTime& dt)
{
    const QString t = textOf(dt);
    if (text() != t)
        setText(t);
    // Called even when the text is the same, since the value may differ where the text doesn't.
    noteValue(dt);
}

void DbDateEdit::noteValue(const QDateTime& dt)
{
    // Nothing is reported while the value stays the same. A first empty value is noted silently, a
    // date after it calls changed(), and the same date shown again does not.
    if (m_lastKnown && m_lastShown == dt)
        return;
    const bool first = !m_lastKnown;
    m_lastKnown = true;
    m_lastShown = dt;
    if (!first || dt.isValid())
        changed();
}

void DbDateEdit::showField(Field* f)
{
    // No field to ask, so a refresh brings back the last value committed or set.
    if (!isBound()) {
        showValue(m_value);
        return;
    }
    if (!f || f->isNull()) {
        showValue(QDateTime());
        return;
    }
    QDateTime dt = f->asDateTime();
    if (!dt.isValid()) {
        // A text column holding something that is no date: show it as it is.
        if (const QString t = f->displayText(); text() != t)
            setText(t);
        // For listeners a text that is no date counts as an empty value, though it stays visible.
        noteValue(QDateTime());
        return;
    }
    if (m_dateOnly)
        dt = QDateTime(dt.date(), QTime(0, 0));
    showValue(dt);
}

void DbDateEdit::writeField(Field* f)
{
    bool ok = false;
    const QDateTime dt = parse(text(), &ok);
    // Thrown before the field is touched, so unreadable text leaves its old value in place.
    if (!ok)
        throw DbError(invalidDateText().arg(text(), format::shortDateFormat().toUpper()));
    // Blank text writes null. A string field gets formatted text, with the time even at midnight
    // unless m_dateOnly is set; other types get the date value itself.
    if (!dt.isValid())
        f->setValue(QVariant());
    else if (f->dataType() == FieldType::String)
        f->setValue(m_dateOnly ? dt.date().toString(format::shortDateFormat())
                               : dt.toString(format::shortDateTimeFormat()));
    else
        f->setValue(dt);
}

bool DbDateEdit::commitUnbound()
{
    bool ok = false;
    const QDateTime dt = parse(text(), &ok);
    if (!ok) {
        // Without a field the error is shown here and false returned, with m_value left as it was.
        showErrorBox(invalidDateText().arg(text(), format::shortDateFormat().toUpper()));
        return false;
    }
    m_value = dt;
    // Rewrites what was typed in the standard format.
    showValue(dt);
    return true;
}

void DbDateEdit::setValue(const QDateTime& value)
{
    if (!isBound()) {
        m_value = value.isValid() && m_dateOnly ? QDateTime(value.date(), QTime(0, 0)) : value;
        showValue(m_value);
        return;
    }
    if (!beginEdit())
        return;
    // A bound editor passes the value on as text that writeField parses again, so just what the
    // short format can hold survives. setText doesn't fire textEdited, hence the explicit
    // beginEdit and commitNow.
    setText(textOf(value));
    commitNow();
}

void DbDateEdit::pickDate(const QDate& date)
{
    // Hidden before canModify is asked, so the calendar closes even if the date can't be taken.
    if (m_calendar)
        m_calendar->hide();
    if (!canModify())
        return;
    QDateTime dt(date, QTime(0, 0));
    // A picked day keeps the time of day the value had.
    if (!m_dateOnly) {
        // Read from the present text, before setValue replaces it: with 5 March 14:30 shown,
        // picking 7 March gives 7 March 14:30.
        const QDateTime old = value();
        if (old.isValid())
            dt.setTime(old.time());
    }
    setValue(dt);
    setFocus(Qt::PopupFocusReason);
}

QCalendarWidget* DbDateEdit::calendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        // Makes the child a window of its own that closes on a click outside it; as a child it is
        // still deleted with the editor.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DbDateEdit::pickDate);
        connect(m_calendar, &QCalendarWidget::activated, this, &DbDateEdit::pickDate);
    }
    return m_calendar;
}

void DbDateEdit::showCalendar()
{
    if (!canModify())
        return;
    QCalendarWidget* c = calendar();
    const QDate d = date();
    c->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    // The size must be settled first, as the placing below uses height and width.
    c->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // Opens above the editor when there is no room below. With the screen ending at 1079, the
        // editor from 975 to 1000 and a calendar 200 high, 1200 is too low, so the top goes to
        // 775.
        if (pos.y() + c->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - c->height());
        // std::clamp needs an upper bound not below the lower one, which the max ensures when the
        // calendar is wider than the screen.
        pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() - c->width())));
    }
    c->move(pos);
    c->show();
    c->setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::applyReadOnly(bool readOnly)
{
    QLineEdit::setReadOnly(readOnly);
    m_calendarButton->setEnabled(!readOnly);
}

void DbDateEdit::focusInEvent(QFocusEvent* e)
{
    focusEntered(e->reason());
    QLineEdit::focusInEvent(e);
}

void DbDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    focusLeft(e->reason());
}

void DbDateEdit::keyPressEvent(QKeyEvent* e)
{
    // Tested ahead of handleKey so that Alt+Down opens the calendar, while Down alone goes on to
    // handleKey.
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        showCalendar();
        e->accept();
        return;
    }
    if (handleKey(e->key())) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace kit
