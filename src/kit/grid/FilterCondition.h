#pragma once
#include <kit/data/Field.h>

#include <QString>

namespace kit {

// One filter cell's text turned into a SQL condition on its column.
//
// The language (see docs/filter-syntax.md):
//   value            equal; a bare text with * or % matches as a pattern
//   = <> != < > <= >= value
//   'text'           a value between apostrophes (an apostrophe inside doubled)
//   null, not null   (also "is null", "is not null")
//   c1 and c2, c1 or c2, && and || as well
// Values become SQL literals checked against the column's type: strings
// quoted with doubled apostrophes and compared through the connection's
// "usertext" collation and case-blind like, numbers validated ("," read as "."),
// dates read in the short date format and written as ISO text. Text that
// cannot be read gives an error and no SQL at all.
class FilterCondition {
public:
    enum class Error {
        None,
        Syntax,         // %1: the part that cannot be read
        Unclosed,       // an apostrophe is not closed
        MissingValue,   // an operator or "and"/"or" with nothing after it
        BadNumber,      // %1: the value
        BadDate,        // %1: the value, %2: the date format
        BadBoolean,     // %1: the value
        PatternNotText, // %1: the value; * and % only in text columns
    };

    FilterCondition() = default;

    static FilterCondition parse(const QString& text, const QString& fieldName, FieldType type);
    static FilterCondition parse(const QString& text, const Field& field)
    {
        return parse(text, field.fieldName(), field.dataType());
    }

    bool isEmpty() const { return m_error == Error::None && m_sql.isEmpty(); }
    bool isValid() const { return m_error == Error::None; }
    // The condition, e.g. "Name collate usertext = 'O''Brien'" or
    // "(Sum >= 10 and Sum < 20)".
    QString sql() const { return m_sql; }
    Error error() const { return m_error; }
    QString errorText() const { return m_errorText; }

    // The texts of the errors are the kit's texts (KitTexts.h), which the
    // program translates; %1, %2 as noted at Error.
    static void setErrorText(Error e, const QString& text);
    static QString errorTemplate(Error e);

    // SQL spelling shared with the other rewrites.
    static QString sqlString(const QString& text);     // 'it''s'
    static QString sqlIdentifier(const QString& name); // Name or "odd name"

private:
    static FilterCondition failure(Error e, const QString& a1 = {}, const QString& a2 = {});
    QString m_sql;
    Error m_error = Error::None;
    QString m_errorText;
};

} // namespace kit
