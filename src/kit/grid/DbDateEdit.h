#pragma once
#include "kit/grid/DbEditorBase.h"

#include <QDateTime>
#include <QLineEdit>

class QCalendarWidget;

namespace kit {

// A date editor: typed in the short date format (dd.MM.yyyy; d.M.yy and ISO
// are read as well), or picked in a calendar dropped down from its button
// (or with Alt+Down / F4). An empty text is a null date. Date-only (the
// default) shows and writes the date alone, at midnight; otherwise the time
// is shown and kept as well.
//
// Bound to a date-time field it writes a date-time; bound to a text field it
// writes the date as text in the short format. Unbound (no source) it keeps
// its own value, and onChange tells of each new value.
class DbDateEdit : public QLineEdit, public DbEditorBase {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    DbDateEdit(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);
    ~DbDateEdit() override;

    bool isDateOnly() const { return m_dateOnly; }
    void setDateOnly(bool dateOnly);

    // The value shown (pending typing included once it is a date); null when empty.
    QDateTime value() const;
    QDate date() const { return value().date(); }
    // As the user choosing the value: bound, it is written to the field (the
    // data set goes into edit); unbound, it becomes the editor's value.
    void setValue(const QDateTime& value);
    void setDate(const QDate& date) { setValue(date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime()); }
    void clearValue() { setValue(QDateTime()); }

    // The calendar drop-down (created on first use).
    QCalendarWidget* calendar();
    void showCalendar();
    // As a click on a day of the calendar.
    void pickDate(const QDate& date);

    void setReadOnly(bool readOnly) { DbEditorBase::setReadOnly(readOnly); }
    // Pending input not yet written to the field (not QLineEdit's flag).
    bool isModified() const { return DbEditorBase::isModified(); }
    bool isReadOnly() const { return DbEditorBase::isReadOnly(); }

    // Message for a text that is no date; "%1" is the text, "%2" the format.
    static QString invalidDateText();
    static void setInvalidDateText(const QString& text);

protected:
    void showField(Field* f) override;
    void writeField(Field* f) override;
    void applyReadOnly(bool readOnly) override;
    QLineEdit* buttonHost() const override { return const_cast<DbDateEdit*>(this); }
    bool commitUnbound() override;

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void init();
    QString textOf(const QDateTime& dt) const;
    // Parses text; ok=false for text that is no date. Empty text is a null date.
    QDateTime parse(const QString& text, bool* ok) const;
    void showValue(const QDateTime& dt);
    void noteValue(const QDateTime& dt);

    bool m_dateOnly = true;
    QDateTime m_value;     // the unbound value
    QDateTime m_lastShown; // for onChange: fired when the value changes
    bool m_lastKnown = false;
    QCalendarWidget* m_calendar = nullptr;
    QAction* m_calendarButton = nullptr;
};

} // namespace kit
