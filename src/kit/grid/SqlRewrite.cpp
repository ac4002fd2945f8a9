/*
 * Edits the text of an SQL statement to put in a filter condition or a sort order, without a full
 * parser. Two approaches stand side by side: applyFilter and applyOrderBy work on whole lines and
 * rely on how a line begins, while replaceOrderClause and statementEnd walk the characters with
 * scanTopLevel. linesOf and setLines carry the lines out of a data set and back, so a caller
 * reads, rewrites and then stores.
 */
#include "SqlRewrite.h"

#include <kit/data/DataSet.h>

#include <QRegularExpression>

namespace kit::sql {

QStringList splitLines(const QString& text)
{
    // "\r\n" has to come first among the alternatives; otherwise each such break would count twice
    // and leave an empty line between.
    static const QRegularExpression br(QStringLiteral("\r\n|\r|\n"));
    return text.split(br);
}

QString lineBreakOf(const QString& text)
{
    int i = int(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
    if (i < 0)
        return QStringLiteral("\n");
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    return QStringLiteral("\n");
}

QStringList applyFilter(const QStringList& lines, const QString& condition, bool* found)
{
    int marker = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The line is compared untrimmed, so an indented marker is not recognised.
        if (lines[i].left(3).compare(QLatin1String("1=1"), Qt::CaseInsensitive) == 0) {
            marker = i;
            break;
        }
    }
    if (found)
        *found = marker >= 0;
    if (marker < 0)
        return lines;
    QStringList out = lines.mid(0, marker);
    const QString c = condition.trimmed();
    // The marker stays in the result, so a later call finds it and replaces the condition instead
    // of adding to it. With "a > 5", the lines "where", "1=1", "order by b;" become "where", "1=1
    // and a > 5", ";".
    out << (c.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("1=1 and ") + c);
    out << QStringLiteral(";");
    return out;
}

namespace {

// Walks text at the statement's own level; calls visit(i) for each character
// that is outside literals, bracketed names, comments and parentheses.
template<typename Visit>
void scanTopLevel(const QString& s, Visit visit)
{
    int depth = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == '\'' || c == '"' || c == '`') {
            int j = i + 1;
            while (j < s.size()) {
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the literal, as in 'it''s', and
                    // does not end it. A literal that is never closed runs to the end of the text.
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == '[') {
            int j = int(s.indexOf(']', i + 1));
            i = j < 0 ? int(s.size()) : j;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            int j = int(s.indexOf('\n', i));
            int k = int(s.indexOf('\r', i));
            // The comment ends at whichever line break comes first, so texts with a bare "\r" work
            // as well.
            if (j < 0 || (k >= 0 && k < j))
                j = k;
            i = j < 0 ? int(s.size()) : j;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            int j = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = j < 0 ? int(s.size()) : j + 1;
            continue;
        }
        if (c == '(') {
            ++depth;
            continue;
        }
        if (c == ')') {
            --depth;
            continue;
        }
        // Characters inside parentheses are passed over, which hides the "order by" of a subquery
        // or of "over (order by id)". The visitor returns false to stop the walk.
        if (depth == 0 && !visit(i))
            return;
    }
}

// Matches whole words in any letter case: "order" is not found in "reorder" or "order_id".
bool wordAt(const QString& s, int i, const QString& w)
{
    if (s.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
        return false;
    if (i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == '_'))
        return false;
    int a = i + int(w.size());
    return a >= s.size() || !(s[a].isLetterOrNumber() || s[a] == '_');
}

} // namespace

int statementEnd(const QString& text)
{
    int end = -1;
    scanTopLevel(text, [&](int i) {
        if (text[i] == ';') {
            end = i;
            return false;
        }
        return true;
    });
    return end;
}

QString replaceOrderClause(const QString& text, const QString& order)
{
    QString s = text;
    int end = statementEnd(s);
    int orderPos = -1;
    scanTopLevel(s, [&](int i) {
        // Stops at the first statement's end, so an "order by" in a later statement is left alone.
        if (end >= 0 && i >= end)
            return false;
        if (wordAt(s, i, QStringLiteral("order"))) {
            int j = i + 5;
            while (j < s.size() && s[j].isSpace())
                ++j;
            if (wordAt(s, j, QStringLiteral("by"))) {
                orderPos = i;
                return false;
            }
        }
        return true;
    });
    if (orderPos >= 0) {
        int stop = end >= 0 ? end : int(s.size());
        s.remove(orderPos, stop - orderPos);
    }
    const QString o = order.trimmed();
    if (!o.isEmpty()) {
        // The removal above may have shifted the semicolon, so its place is looked up again. With
        // order "b", "select x from t order by a;" is cut to "select x from t ;" and then gets the
        // new clause before the ";".
        int e = statementEnd(s);
        const QString clause = QStringLiteral(" order by ") + order;
        if (e >= 0)
            s.insert(e, clause);
        else
            s += clause;
    }
    return s;
}

QStringList applyOrderBy(const QStringList& lines, const QString& order)
{
    QStringList out = lines;
    const QString o = order.trimmed();
    for (int i = 0; i < out.size(); ++i) {
        // Leading blanks are ignored here, unlike in applyFilter, but the words must be separated
        // by exactly one space.
        if (out[i].trimmed().left(8).compare(QLatin1String("ORDER BY"), Qt::CaseInsensitive) == 0) {
            const bool closes = out[i].trimmed().endsWith(';');
            if (!o.isEmpty())
                out[i] = QStringLiteral("ORDER BY ") + o + (closes ? QStringLiteral(";") : QString());
            else if (closes)
                out[i] = QStringLiteral(";");
            else
                out.removeAt(i);
            // Only the first such line is rewritten. Returning at once also keeps the loop from
            // running on after removeAt has shifted the lines.
            return out;
        }
    }
    if (o.isEmpty())
        return out;
    int last = int(out.size()) - 1;
    while (last >= 0 && out[last].trimmed().isEmpty())
        --last;
    if (last < 0)
        return out;
    QString tail = out[last];
    if (tail.trimmed() == QLatin1String(";")) {
        out.insert(last, QStringLiteral("ORDER BY ") + o);
    } else if (tail.trimmed().endsWith(';')) {
        // The semicolon moves to the new last line: "where a = 1;" with order "b" becomes "where a
        // = 1" and "ORDER BY b;".
        int semi = int(tail.lastIndexOf(';'));
        out[last] = tail.left(semi);
        out.insert(last + 1, QStringLiteral("ORDER BY ") + o + QStringLiteral(";"));
    } else {
        out.insert(last + 1, QStringLiteral("ORDER BY ") + o);
    }
    return out;
}

QStringList linesOf(const DataSet& ds)
{
    // Joining and splitting again breaks up an entry that itself contains line breaks, so each
    // result is one true line.
    if (auto q = qobject_cast<const Query*>(&ds))
        return splitLines(q->sql().join('\n'));
    return splitLines(ds.commandText());
}

void setLines(DataSet& ds, const QStringList& lines)
{
    if (auto q = qobject_cast<Query*>(&ds)) {
        q->setSql(lines);
        return;
    }
    ds.setCommandText(lines.join(lineBreakOf(ds.commandText())));
}

} // namespace kit::sql
