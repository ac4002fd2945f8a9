/*
 * Converts values between the text a user types or sees and what a data set's record holds. A
 * field keeps no value of its own: it reads and writes one column of the data set's current row,
 * found by index. Typed text is parsed by setAsString according to the field's type, passes
 * through setValue, where convert brings it to the stored form, and ends in the data set; text for
 * showing comes back through textOf. The format helpers do the parsing and printing and share one
 * short date format.
 */
#include "Field.h"
#include "DataSet.h"
#include "Money.h"

#include <QLocale>
#include <cmath>

namespace kit {

namespace format {
namespace {
// Shared by the whole process: textToDateTime tries it first and textOf prints with it, so a
// change affects both reading and showing.
QString g_shortDate = QStringLiteral("dd.MM.yyyy");
}
QString shortDateFormat()
{
    return g_shortDate;
}
void setShortDateFormat(const QString& f)
{
    g_shortDate = f;
}
QString shortDateTimeFormat()
{
    return g_shortDate + QStringLiteral(" hh:mm:ss");
}

QString numberToText(double v, int decimals)
{
    if (decimals >= 0)
        return QString::number(v, 'f', decimals);
    // Shortest text that reads back the same, never in exponent form for money-sized values.
    QString s = QString::number(v, 'f', 10);
    // Trailing zeros go first, then a bare point: 2.5000000000 becomes 2.5, and 3.0000000000
    // becomes 3.
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    // A tiny negative such as -1e-12 prints as -0.0000000000 and would otherwise show as -0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double textToNumber(const QString& text, bool* ok)
{
    // Spaces, including the no-break space some locales group digits with, are dropped and a comma
    // counts as the decimal point: "1 234,50" reads as 1234.5.
    QString t = text.trimmed();
    t.remove(QChar(' '));
    t.remove(QChar(0x00A0));
    t.replace(',', '.');
    bool good = false;
    // Empty text gives 0 with ok false, so callers that treat empty as null must test for it
    // first.
    double v = t.isEmpty() ? 0 : t.toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good ? v : 0;
}

QDateTime textToDateTime(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    static const char* const forms[] = {
        "dd.MM.yyyy hh:mm:ss",    "dd.MM.yyyy hh:mm", "dd.MM.yyyy", "d.M.yyyy",
        "dd.MM.yy hh:mm:ss",      "dd.MM.yy",         "d.M.yy",     "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss",    "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss.zzz",
        "yyyy-MM-ddTHH:mm:ss.zzz"};
    QDateTime dt;
    // The configured format goes before the fixed list, so a text that fits several patterns is
    // read the way the user's dates are shown.
    dt = QDateTime::fromString(t, g_shortDate);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, shortDateTimeFormat());
    for (const char* f : forms) {
        if (dt.isValid())
            break;
        // Qt reads a two-digit year as 19xx. "05.03.24" arrives as 1924 and moves to 2024, while
        // years 50 to 99 stay in the 1900s.
        dt = QDateTime::fromString(t, QString::fromLatin1(f));
        // Two-digit years mean this century or the last one's end, as users expect.
        if (dt.isValid() && QByteArray(f).contains("yy") && !QByteArray(f).contains("yyyy") &&
            dt.date().year() < 1950)
            dt = dt.addYears(100);
    }
    if (ok)
        *ok = dt.isValid();
    return dt;
}

QString dateTimeToIso(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    // Midnight is written as a date alone, which isoToDateTime reads back as midnight; other times
    // keep whole seconds only.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(Qt::ISODate);
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime isoToDateTime(const QString& text)
{
    if (text.size() == 10) {
        QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) {
        bool ok = false;
        dt = textToDateTime(text, &ok);
    }
    return dt;
}

double roundMoney(double v)
{
    // The small nudge away from zero makes halves round outward despite binary error: 1.005 * 100
    // is 100.49999999999999, which would round to 1.00, but with the nudge gives 1.01.
    return std::round(v * 100.0 + (v >= 0 ? 1e-9 : -1e-9)) / 100.0;
}
} // namespace format

Field::Field(DataSet* owner, const QString& name, FieldType type, int size, int index)
    : m_owner(owner)
    , m_name(name)
    , m_type(type)
    , m_size(size)
    , m_index(index)
{ }

bool Field::isNumeric() const
{
    return m_type == FieldType::Integer || m_type == FieldType::Float || m_type == FieldType::Decimal;
}

QVariant Field::value() const
{
    return m_owner->currentValue(m_index);
}

bool Field::isNull() const
{
    QVariant v = value();
    return !v.isValid() || v.isNull();
}

void Field::setValue(const QVariant& v)
{
    bool ok = true;
    // Conversion comes before the write, so a value that does not fit the type throws with the
    // data set untouched.
    QVariant c = convert(v, &ok);
    if (!ok)
        throw DbError(kitText(KitText::InvalidValue).arg(v.toString(), displayLabel()));
    m_owner->setCurrentValue(this, c);
}

QString Field::asString() const
{
    // textOf returns a null string for a null value; callers get an empty, non-null one instead.
    return textOf(value()).isNull() ? QString(QLatin1String("")) : textOf(value());
}
qint64 Field::asInteger() const
{
    QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    // Null reads as 0.
    return v.toLongLong();
}
double Field::asFloat() const
{
    QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        bool ok;
        return format::textToNumber(v.toString(), &ok);
    }
    return v.toDouble();
}
bool Field::asBoolean() const
{
    QVariant v = value();
    // QVariant's own toBool would take any text other than empty, "0" or "false" as true, even
    // "-", so text is compared here.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("+") ||
            v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}
QDateTime Field::asDateTime() const
{
    QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return format::isoToDateTime(v.toString());
}

void Field::setAsString(const QString& text)
{
    // Clearing the input sets null, except in a string field, where the empty text is itself the
    // value.
    if (text.isEmpty() && m_type != FieldType::String) {
        setValue(QVariant());
        return;
    }
    bool ok = true;
    QVariant v;
    switch (m_type) {
    case FieldType::String:
        v = text;
        break;
    case FieldType::Integer: {
        double d = format::textToNumber(text, &ok);
        // "2,0" passes as 2, while "2,5" is refused rather than rounded.
        if (ok && d != std::floor(d))
            ok = false;
        v = qlonglong(d);
        if (!ok)
            throw DbError(kitText(KitText::NotWholeNumber).arg(text, displayLabel()));
        break;
    }
    case FieldType::Float:
    case FieldType::Decimal:
        // Decimals are still unrounded here; convert, reached through setValue, brings "12,345" to
        // 12.35.
        v = format::textToNumber(text, &ok);
        if (!ok)
            throw DbError(kitText(KitText::NotNumber).arg(text, displayLabel()));
        break;
    case FieldType::Boolean: {
        QString t = text.trimmed().toLower();
        // Lower-casing lets the "True" and "False" that textOf prints be typed back in.
        if (t == "1" || t == "true" || t == "+" || t == "yes")
            v = true;
        else if (t == "0" || t == "false" || t == "-" || t == "no")
            v = false;
        else
            throw DbError(kitText(KitText::NotYesNo).arg(text, displayLabel()));
        break;
    }
    case FieldType::DateTime: {
        QDateTime dt = format::textToDateTime(text, &ok);
        if (!ok)
            throw DbError(
                kitText(KitText::NotDate).arg(text, displayLabel(), format::shortDateFormat().toUpper()));
        v = dt;
        break;
    }
    }
    setValue(v);
}

QString Field::textOf(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (m_type) {
    case FieldType::Decimal:
        return Money::fromValue(v).toString();
    case FieldType::Float:
        return format::numberToText(v.toDouble());
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime: {
        QDateTime dt =
            v.typeId() == QMetaType::QDateTime ? v.toDateTime() : format::isoToDateTime(v.toString());
        // A stored text that cannot be read as a date is shown as it stands, so the user sees it
        // instead of a blank.
        if (!dt.isValid())
            return v.toString();
        return dt.time() == QTime(0, 0) ? dt.toString(format::shortDateFormat())
                                        : dt.toString(format::shortDateTimeFormat());
    }
    case FieldType::String:
        break;
    }
    return v.toString();
}

QString Field::displayText() const
{
    QString t = textOf(value());
    // Runs last, on the finished text, and for null values too, where the text is still a null
    // string.
    if (onGetText)
        onGetText(*this, t);
    return t;
}

QVariant Field::convert(const QVariant& v, bool* ok) const
{
    *ok = true;
    // Null passes for every field type and always leaves as an invalid QVariant, so nulls are
    // stored in one form.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (m_type) {
    case FieldType::String:
        if (v.typeId() == QMetaType::Double)
            return format::numberToText(v.toDouble());
        if (v.typeId() == QMetaType::QDateTime)
            return format::dateTimeToIso(v.toDateTime());
        return v.toString();
    case FieldType::Integer:
        if (v.typeId() == QMetaType::QString) {
            // Text and numbers differ here: the text "2.5" fails, but the number 2.5 is rounded to
            // 3. Empty text fails too, unlike in setAsString, which makes it null.
            double d = format::textToNumber(v.toString(), ok);
            if (*ok && d != std::floor(d))
                *ok = false;
            return qlonglong(d);
        }
        if (v.typeId() == QMetaType::Double)
            return qlonglong(std::llround(v.toDouble()));
        return QVariant(v.toLongLong(ok));
    case FieldType::Float:
    case FieldType::Decimal: {
        double d;
        if (v.typeId() == QMetaType::QString)
            d = format::textToNumber(v.toString(), ok);
        else
            d = v.toDouble(ok);
        // Rounding on the way in keeps sums from leaving binary residue in the record: 0.1 + 0.2
        // is stored as 0.3.
        if (m_type == FieldType::Decimal)
            d = format::roundMoney(d);
        return d;
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            QString t = v.toString().toLower();
            // Text outside this list becomes false with ok still true; setAsString is the stricter
            // way in and throws on unknown words.
            return t == "1" || t == "true" || t == "+" || t == "yes";
        }
        return v.toBool();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        // A bare date takes midnight as its time, so it is shown without a time part.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        {
            QDateTime dt = format::isoToDateTime(v.toString());
            *ok = dt.isValid();
            return dt;
        }
    }
    return v;
}

} // namespace kit
