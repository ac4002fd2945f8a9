#pragma once
#include "Field.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace kit {

// A client-side filter over cached rows: comparisons (=, <>, <, >, <=, >=,
// LIKE with * or % wildcards) of a field with a literal, IS [NOT] NULL,
// "F = NULL", AND / OR / NOT and parentheses. Strings are single-quoted with
// doubled quotes inside; string comparisons ignore letter case and follow
// the user's alphabet (kit::text), as the engine's do.
class FilterExpression {
public:
    struct Node;
    // Throws DbError with the position of the fault for text it cannot read.
    static std::shared_ptr<FilterExpression> parse(const QString& text);

    // Resolves field names to column indexes and types; returns the first
    // unknown field name, or an empty text.
    QString bind(const std::function<const Field*(const QString&)>& find);
    // value(i) gives the raw cached value of column i for the row tested.
    bool matches(const std::function<QVariant(int)>& value) const;

    // Compares raw cached values of one field type: <0, 0, >0; nulls first.
    static int compareValues(FieldType type, const QVariant& a, const QVariant& b,
                             bool caseInsensitive = true);

private:
    std::shared_ptr<Node> m_root;
};

} // namespace kit
