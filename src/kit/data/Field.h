#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace kit {

class DataSet;

enum class FieldType { String, Integer, Float, Decimal, Boolean, DateTime };

// Conversions shared by fields, editors and grids. The program uses "." for
// its numbers whatever the user's regional settings say.
namespace format {
QString shortDateFormat(); // "dd.MM.yyyy"
void setShortDateFormat(const QString& f);
QString shortDateTimeFormat();                     // short date + " hh:mm:ss"
QString numberToText(double v, int decimals = -1); // "." separator, no grouping
// Parses a number written with "." (a "," is accepted as well); ok=false on garbage.
double textToNumber(const QString& text, bool* ok);
// Parses a date in the short format, with or without a time; also ISO text.
QDateTime textToDateTime(const QString& text, bool* ok);
// ISO text as stored in the database: date only when the time is midnight.
QString dateTimeToIso(const QDateTime& dt);
QDateTime isoToDateTime(const QString& text);
double roundMoney(double v); // to cents, half away from zero
} // namespace format

// One column of a data set; its value is the value in the data set's current
// row (or the row being edited).
class Field {
public:
    Field(DataSet* owner, const QString& name, FieldType type, int size, int index);

    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }   // characters for strings, 0 otherwise
    int index() const { return m_index; } // position among the data set's fields
    DataSet* dataSet() const { return m_owner; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& s) { m_label = s; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }
    int displayWidth() const { return m_displayWidth; } // characters, 0 = from size
    void setDisplayWidth(int w) { m_displayWidth = w; }
    bool isCalculated() const { return m_calculated; }
    bool isNumeric() const;

    // The base table column this field is written to; empty when it is not
    // writable (joined, computed).
    QString originColumn() const { return m_origin; }
    void setOriginColumn(const QString& c) { m_origin = c; }

    QVariant value() const;
    // Sets the value in the current row; the data set must be in edit or insert
    // state (or computing calculated fields). The value is converted to the
    // field's type; a value that does not convert throws DbError.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    bool isNull() const;

    QString asString() const; // the value as text, "" for null
    qint64 asInteger() const; // 0 for null
    double asFloat() const;   // 0 for null
    bool asBoolean() const;
    QDateTime asDateTime() const;
    // Parses text the user typed; bad input throws DbError with a clear message.
    void setAsString(const QString& text);

    // The text shown in grids and editors: two decimals for money, the short
    // date format, the onGetText hook when set.
    QString displayText() const;
    QString textOf(const QVariant& v) const;
    std::function<void(const Field&, QString& text)> onGetText;

    // Converts a value to this field's type; ok=false when impossible.
    QVariant convert(const QVariant& v, bool* ok) const;

private:
    friend class DataSet;
    DataSet* m_owner;
    QString m_name;
    FieldType m_type;
    int m_size;
    int m_index;
    QString m_label;
    QString m_origin;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_calculated = false;
    int m_displayWidth = 0;
};

} // namespace kit
