/*
 * Keeps the rows of a query in memory and moves a cursor over them. The rows stay in m_rows in the
 * order they were read, while m_view lists the store rows that pass the filter and the master
 * link, in sort order; m_cur is a position in m_view. A change of filter, sort or master rebuilds
 * the view and then tells the attached sources. Opening reads through the connection as one
 * operation, and closing puts the rows in a stash that a reopen in the same step may take back.
 * m_rowsSerial moves whenever the rows or the view change, which is how a detail tells whether its
 * last read still fits its master.
 */
#include "DataSet.h"
#include "BackgroundRead.h"
#include "DataSetSupport.h"
#include "DataSource.h"
#include "FilterExpression.h"

#include "TextCompare.h"
#include "kit/log/Log.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit {

using detail::splitNames;
using detail::Stmt;

namespace {

// Reads n decimal digits by hand: "2024" builds up as 2, 20, 202, 2024. Gives -1 at the first
// character that is no digit, a value no real number here can take. The caller makes sure that n
// characters exist.
int digits(const QChar* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        int c = p[i].unicode() - '0';
        if (c < 0 || c > 9)
            return -1;
        v = v * 10 + c;
    }
    return v;
}

// The cached text of a date is ISO; this reads it without QDateTime's slow path.
QDateTime fastIso(const QString& s)
{
    const QChar* p = s.constData();
    // The positions are fixed: in "2024-03-05 14:30:15" the dashes stand at 4 and 7, the hour
    // begins at 11, the minute at 14 and the second at 17. A shorter text of 16 characters has no
    // seconds, and a bare date gives midnight.
    if (s.size() >= 10 && p[4] == '-' && p[7] == '-') {
        int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
        int hh = 0, mi = 0, ss = 0;
        if (s.size() >= 19 && (p[10] == ' ' || p[10] == 'T')) {
            hh = digits(p + 11, 2);
            mi = digits(p + 14, 2);
            ss = digits(p + 17, 2);
        } else if (s.size() >= 16 && (p[10] == ' ' || p[10] == 'T')) {
            hh = digits(p + 11, 2);
            mi = digits(p + 14, 2);
        }
        // A -1 from digits, or a zero in the date, sends the text to the general parser below
        // instead of building a wrong date.
        if (y > 0 && m > 0 && d > 0 && hh >= 0 && mi >= 0 && ss >= 0)
            return QDateTime(QDate(y, m, d), QTime(hh, mi, ss));
    }
    return format::isoToDateTime(s);
}

} // namespace

// ---------------------------------------------------------------------------

DataSet::DataSet(QObject* parent)
    : QObject(parent)
{ }

DataSet::~DataSet()
{
    // The background read is stopped and deleted before the statement and the rows go.
    if (m_background) {
        m_background->cancel();
        delete m_background;
        m_background = nullptr;
    }
    dropStatement();
    // Sources may outlive the data set; clearing their back pointer keeps them from reaching a
    // destroyed object.
    for (const auto& s : m_sources)
        if (s)
            s->m_dataSet = nullptr;
}

// The data set's own connection wins over the default one. It throws when there is neither, so the
// result is not null; batchConnection is the variant that gives null instead.
Connection* DataSet::connection() const
{
    Connection* c = m_connection ? m_connection.data() : Connection::defaultConnection();
    if (!c)
        throw DbError(QStringLiteral("No database connection."));
    return c;
}

// Changes only the text and what was derived from it. Rows already read stay until the next read,
// and a stash made under the old text no longer matches in restoreStash.
void DataSet::setCommandText(const QString& sql)
{
    m_commandText = sql;
    m_derivedKnown = false;
    m_masterRead.valid = false;
    // A key looked up for a table taken from the old text may be wrong for the new one. With an
    // explicit update table the table stays the same, and so does its key.
    if (m_updateTable.isEmpty())
        m_keyField.clear();
    parseParams();
}

// Collects the ":name" parameters in order of appearance, passing over quoted texts, bracketed
// names and "--" comments. From "where a = :Id and b = ':x' or c = :id" it keeps just Id: ":x" is
// inside quotes, and the second id differs only in case. Whether the list is empty also decides
// how a master link works (see masterChanged).
void DataSet::parseParams()
{
    QStringList names;
    const QString& s = m_commandText;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        QChar c = s[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote is a quote character inside the text, so 'it''s' is one
                    // literal and the scan goes on after the pair.
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Left on the closing quote, which the loop's own step passes; an unclosed text puts i
            // at the end and stops the scan.
            i = j;
        } else if (c == '[') {
            int j = int(s.indexOf(']', i));
            i = j < 0 ? n : j;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            int j = int(s.indexOf('\n', i));
            i = j < 0 ? n : j;
        } else if (c == ':' && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == '_')) {
            // The second colon of a "::" cast, as in "a::text", begins no parameter.
            if (i > 0 && s[i - 1] == ':')
                continue;
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_'))
                ++j;
            QString name = s.mid(i + 1, j - i - 1);
            bool dup = false;
            for (const QString& x : names)
                if (x.compare(name, Qt::CaseInsensitive) == 0)
                    dup = true;
            if (!dup)
                names << name;
            // One back, because the loop adds one: the character right after the name must still
            // be looked at.
            i = j - 1;
        }
    }
    m_paramNames = names;
}

// Names match without regard to case, and the spelling that came first stays the key, so one
// parameter cannot sit in the map twice under two spellings.
void DataSet::setParam(const QString& name, const QVariant& v)
{
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = v;
            return;
        }
    m_params.insert(name, v);
}

QVariant DataSet::param(const QString& name) const
{
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Merges: parameters that p does not name keep their values.
void DataSet::setParams(const QVariantMap& p)
{
    for (auto it = p.begin(); it != p.end(); ++it)
        setParam(it.key(), it.value());
}

// The explicit table if one was set, else the first name after a "from" in the command text.
// "select * from [Order Lines] o" gives Order Lines. A "from (" does not match, so for a
// sub-select the name comes from the next "from" that has one. The result, even an empty one, is
// remembered until the text changes.
QString DataSet::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    if (!m_derivedKnown) {
        static const QRegularExpression rx(
            QStringLiteral("\\bfrom\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_]\\w*)"),
            QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = rx.match(m_commandText);
        QString t = m.hasMatch() ? m.captured(1) : QString();
        // Takes off the brackets or quotes around the name.
        if (t.size() > 1 && (t.startsWith('[') || t.startsWith('"')))
            t = t.mid(1, t.size() - 2);
        m_derivedTable = t;
        m_derivedKnown = true;
    }
    return m_derivedTable;
}

// Asks the engine for the primary key once and remembers it. An empty result is not remembered, so
// the question is put again at the next call, when the fields may be known.
QString DataSet::keyField() const
{
    if (m_keyField.isEmpty()) {
        QString t = updateTable();
        if (t.isEmpty())
            return {};
        Connection* c = connection();
        m_keyField = c->primaryKey(t);
        if (m_keyField.isEmpty() && t.endsWith(QLatin1String("View"), Qt::CaseInsensitive)) {
            // Views have no key of their own; by convention it is ID_ + entity.
            QString guess = QStringLiteral("ID_") + t.left(t.size() - 4);
            // For OrderView the guess is ID_Order; it counts only if the data set really has such
            // a field.
            if (fieldIndexOf(guess) >= 0)
                m_keyField = guess;
        }
    }
    return m_keyField;
}

// --- master link -------------------------------------------------------------

void DataSet::setMasterSource(DataSource* src)
{
    // Linking the same source again would connect its signals a second time.
    if (m_masterSource == src)
        return;
    // The old master must stop driving this data set before the new one is connected. A null src
    // leaves it unlinked.
    QObject::disconnect(m_masterConn1);
    QObject::disconnect(m_masterConn2);
    QObject::disconnect(m_masterConn3);
    m_masterSource = src;
    // The rows were read for another master, so the next signal must not find them current.
    m_masterRead.valid = false;
    if (src) {
        m_masterConn1 = connect(src, &DataSource::scrolled, this, [this] { masterChanged(); });
        m_masterConn2 = connect(src, &DataSource::dataReset, this, [this] { masterChanged(); });
        m_masterConn3 = connect(src, &DataSource::activeChanged, this, [this] { masterChanged(); });
    }
}

// Only stores the names; the rows follow at the next master signal or rebuild.
void DataSet::setMasterFields(const QString& fields)
{
    m_masterFields = splitNames(fields);
    m_masterRead.valid = false;
}

// These names serve twice: compileSort sorts by them when no sort was set, and rowPassesMaster
// pairs them with the master fields.
void DataSet::setIndexFieldNames(const QString& names)
{
    waitForRead();
    m_indexFieldNames = names;
    if (isActive()) {
        compileSort();
        // Taken before the rebuild empties the view, so that the same record stays current if it
        // is still shown.
        Bookmark b = bookmark();
        rebuildView(b);
        notifyReset();
        notifyScrolled();
    }
}

// The master link without parameters: all rows are in memory and each is compared with the
// master's current record. The first master field is matched with the first index field, the
// second with the second, up to the shorter list. With parameters the query has already chosen the
// rows, so every row passes.
bool DataSet::rowPassesMaster(int row) const
{
    if (!m_masterSource || !m_paramNames.isEmpty() || m_masterFields.isEmpty())
        return true;
    QStringList idx = splitNames(m_indexFieldNames);
    if (idx.isEmpty())
        return true;
    DataSet* m = m_masterSource->dataSet();
    // A closed or empty master has no current record, so its details show nothing.
    if (!m || !m->isActive() || m->isEmpty())
        return false;
    for (int i = 0; i < m_masterFields.size() && i < idx.size(); ++i) {
        Field* mf = m->findField(m_masterFields[i]);
        int fi = fieldIndexOf(idx[i]);
        if (!mf || fi < 0)
            return false;
        // The master's value is brought to this field's cached form first, so that both sides
        // compare alike.
        QVariant mv = toRaw(m_fields[size_t(fi)].get(), mf->value());
        if (FilterExpression::compareValues(m_fields[size_t(fi)]->dataType(), m_rows.peek(row, fi), mv,
                                            false) != 0)
            return false;
        // A master record without a value in the link field has no details, not even rows whose
        // own field is null.
        if (mv.isNull() || !mv.isValid())
            return false;
    }
    return true;
}

// Follows the master in one of two ways: with parameters the rows are read again for its current
// record, without them the rows already in memory are filtered anew.
void DataSet::masterChanged()
{
    if (!isActive() || !m_masterSource)
        return;
    // A move of the master signals a reset and a scroll (and its opening
    // more): the first reads, the rest find the rows read from the same
    // parameters of the same master rows and leave them. A refresh asked of
    // the master or of this data set always reads.
    if (!m_paramNames.isEmpty() && masterReadCurrent())
        return;
    // Filtering in memory needs every row, so a read still going on is waited for.
    if (m_paramNames.isEmpty())
        waitForRead();
    checkBrowseMode();
    if (!m_paramNames.isEmpty()) {
        readRowsGuarded();
    } else {
        rebuildView(0);
    }
    notifyReset();
    notifyScrolled();
    fire(afterScroll);
}

// --- filter and sort -----------------------------------------------------------

void DataSet::setFilter(const QString& expr)
{
    // Parsed before any member changes, so an exception here leaves the present filter in force.
    auto tree = FilterExpression::parse(expr);
    waitForRead();
    m_filterText = expr;
    m_filterTree = tree;
    // The new tree knows its fields only by name until bindFilter ties them to this data set.
    m_filterBound = false;
    // On a closed or unfiltered data set the expression is only kept; setFiltered binds it when
    // filtering is turned on for an open one.
    if (isActive() && m_filtered) {
        bindFilter();
        rebuildView(0);
        notifyReset();
        notifyScrolled();
        fire(afterScroll);
    }
}

void DataSet::setFiltered(bool f)
{
    if (m_filtered == f)
        return;
    waitForRead();
    m_filtered = f;
    if (isActive()) {
        if (f)
            bindFilter();
        rebuildView(0);
        notifyReset();
        notifyScrolled();
        fire(afterScroll);
    }
}

// Ties the names in the filter to the fields, once per expression. rebuildView leaves an unbound
// filter out, so this must run before the rebuild for the filter to take effect.
void DataSet::bindFilter()
{
    if (!m_filterTree || m_filterBound)
        return;
    QString unknown = m_filterTree->bind([this](const QString& n) -> const Field* { return findField(n); });
    if (!unknown.isEmpty())
        throw DbError(QStringLiteral("Filter: field '%1' not found.").arg(unknown));
    m_filterBound = true;
}

// Puts the rows in a new order and keeps the current record. An order naming an unknown field is
// refused with the old one still in force.
void DataSet::setSort(const QString& order)
{
    waitForRead();
    QString old = m_sortText;
    m_sortText = order;
    if (isActive()) {
        try {
            compileSort();
        } catch (...) {
            // compileSort empties the keys before it can fail, so putting the text back is not
            // enough: the old keys must be compiled again.
            m_sortText = old;
            compileSort();
            throw;
        }
        Bookmark b = bookmark();
        rebuildView(b);
        notifyReset();
        notifyScrolled();
    }
}

// Turns "Name DESC, [Total]" into the keys {Name, descending} and {Total, ascending}. A blank sort
// text falls back to the index field names. It throws on an unknown field, with the keys before it
// already stored; setSort repairs that.
void DataSet::compileSort()
{
    m_sortKeys.clear();
    const QString text = m_sortText.trimmed().isEmpty() ? m_indexFieldNames : m_sortText;
    for (QString part : text.split(',', Qt::SkipEmptyParts)) {
        // Split by hand: it runs after every read, and a regular expression
        // built each time cost more than a detail's rows.
        QStringList words;
        for (qsizetype i = 0, n = part.size(); i < n;) {
            while (i < n && part[i].isSpace())
                ++i;
            qsizetype end = i;
            while (end < n && !part[end].isSpace())
                ++end;
            if (end > i)
                words << part.mid(i, end - i);
            i = end;
        }
        // A part of spaces only, as in "Name, ,Total", is skipped.
        if (words.isEmpty())
            continue;
        QString name = words.first();
        if (name.startsWith('[') && name.endsWith(']'))
            name = name.mid(1, name.size() - 2);
        // Only the word DESC reverses the order; ASC, another word or none leaves the key
        // ascending.
        bool desc = words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        int fi = fieldIndexOf(name);
        if (fi < 0)
            throw DbError(QStringLiteral("Sort: field '%1' not found.").arg(name));
        m_sortKeys.push_back({fi, desc});
    }
}

// Builds m_view afresh: picks the store rows that pass the master and the filter, sorts them and
// places the cursor. keep is the bookmark of the record to stay on, 0 for the first row. It
// signals nothing; the callers send the reset and the scroll afterwards.
void DataSet::rebuildView(Bookmark keep)
{
    // A detail that read its rows under the old number sees by this that its master's rows are
    // new.
    ++m_rowsSerial;
    m_view.clear();
    const int count = m_rows.rowCount();
    m_view.reserve(size_t(count));
    const bool useFilter = m_filtered && m_filterTree && m_filterBound;
    // Only a link without parameters is filtered here, the same condition as in rowPassesMaster,
    // tested once to spare the call for each row.
    const bool useMaster = m_masterSource && m_paramNames.isEmpty() && !m_masterFields.isEmpty();
    for (int i = 0; i < count; ++i) {
        if (useMaster && !rowPassesMaster(i))
            continue;
        if (useFilter && !m_filterTree->matches([this, i](int c) { return m_rows.peek(i, c); }))
            continue;
        m_view.push_back(i);
    }
    if (!m_sortKeys.empty()) {
        // Keys are prepared once per row so the sort compares plain values:
        // doubles for numbers, numbers for plain ISO dates (ordered as their
        // texts), text for other dates. Strings get the collator's keys (the
        // order of "collate usertext"), made once per distinct text.
        enum class By : char { Number, DateKey, Text, Collated };
        struct Key {
            std::vector<double> num;
            std::vector<qint64> date;
            std::vector<QString> text;
            std::vector<int> entry; // Collated: the row's text entry, or -1
            std::vector<std::optional<QCollatorSortKey>> entryKeys;
            std::vector<std::optional<QCollatorSortKey>> collated; // rows without an entry
            std::vector<char> null;
            By by;
            bool desc;
        };
        // The key arrays are as long as the store and indexed by store row, not by view position:
        // the sort moves the entries of m_view, and the keys need not move along. Rows left out of
        // the view just keep empty keys.
        const size_t rows = size_t(count);
        std::vector<Key> keys(m_sortKeys.size());
        for (size_t k = 0; k < m_sortKeys.size(); ++k) {
            const int col = m_sortKeys[k].field;
            const FieldType t = m_fields[size_t(col)]->dataType();
            Key& key = keys[k];
            key.desc = m_sortKeys[k].desc;
            const bool numeric = t == FieldType::Integer || t == FieldType::Float ||
                t == FieldType::Decimal || t == FieldType::Boolean;
            // One way of comparing is chosen for a whole column. Dates go by number only if no
            // cell of the column is odd; a single one puts the whole column on text, since a
            // number and a text could not be compared.
            key.by = numeric                                                     ? By::Number
                : t == FieldType::String                                         ? By::Collated
                : m_rows.kind(col) == CellKind::Date && !m_rows.hasOddCells(col) ? By::DateKey
                                                                                 : By::Text;
            key.null.resize(rows);
            switch (key.by) {
            case By::Number:
                key.num.resize(rows);
                break;
            case By::DateKey:
                key.date.resize(rows);
                break;
            case By::Text:
                key.text.resize(rows);
                break;
            case By::Collated:
                key.entry.resize(rows, -1);
                key.entryKeys.resize(size_t(m_rows.textEntryCount(col)));
                key.collated.resize(rows);
                break;
            }
            const CellKind kind = m_rows.kind(col);
            for (int i : m_view) {
                const size_t at = size_t(i);
                bool isNull = m_rows.isNull(i, col);
                key.null[at] = isNull;
                if (isNull)
                    continue;
                switch (key.by) {
                case By::Number: {
                    qint64 n;
                    double d;
                    // Cents are divided so that they stand in the same unit as cells that take the
                    // general way below: 1250 becomes 12.5.
                    if (kind == CellKind::Money && m_rows.centsAt(i, col, n))
                        key.num[at] = double(n) / 100.0;
                    else if (kind == CellKind::Integer && m_rows.integerAt(i, col, n))
                        key.num[at] = double(n);
                    else if (kind == CellKind::Real && m_rows.realAt(i, col, d))
                        key.num[at] = d;
                    else {
                        const QVariant v = m_rows.peek(i, col);
                        key.num[at] = t == FieldType::Boolean ? double(v.toBool()) : v.toDouble();
                    }
                    break;
                }
                case By::DateKey:
                    m_rows.dateKeyAt(i, col, key.date[at]);
                    break;
                case By::Text:
                    key.text[at] = m_rows.value(i, col).toString();
                    break;
                case By::Collated: {
                    const int e = m_rows.textEntry(i, col);
                    if (e >= 0) {
                        // Rows sharing a text point to one entry, so a column of 10000 rows with
                        // 20 different texts makes 20 collator keys.
                        key.entry[at] = e;
                        if (!key.entryKeys[size_t(e)])
                            key.entryKeys[size_t(e)].emplace(
                                text::sortKey(m_rows.entryText(col, e).toString()));
                    } else {
                        key.collated[at].emplace(text::sortKey(m_rows.value(i, col).toString()));
                    }
                    break;
                }
                }
            }
        }
        // Stable, so rows equal in every key keep the order in which they were read.
        std::stable_sort(m_view.begin(), m_view.end(), [&keys](int a, int b) {
            const size_t x = size_t(a), y = size_t(b);
            for (const Key& k : keys) {
                int c;
                bool na = k.null[x], nb = k.null[y];
                if (na || nb) {
                    // Null sorts before any value. The reversal below applies to nulls too, so a
                    // descending key puts them last.
                    c = na == nb ? 0 : (na ? -1 : 1);
                } else {
                    switch (k.by) {
                    case By::Number:
                        c = k.num[x] < k.num[y] ? -1 : (k.num[x] > k.num[y] ? 1 : 0);
                        break;
                    case By::DateKey:
                        c = k.date[x] < k.date[y] ? -1 : (k.date[x] > k.date[y] ? 1 : 0);
                        break;
                    case By::Text:
                        c = k.text[x].compare(k.text[y]);
                        break;
                    case By::Collated: {
                        const int ea = k.entry[x], eb = k.entry[y];
                        // The same entry is the same text, so the collator keys need no comparing.
                        // Otherwise each side has its key either in the entry or in the row: the
                        // loop above filled one of the two for every row of the view that is not
                        // null.
                        if (ea >= 0 && ea == eb)
                            c = 0;
                        else
                            c = (ea >= 0 ? *k.entryKeys[size_t(ea)] : *k.collated[x])
                                    .compare(eb >= 0 ? *k.entryKeys[size_t(eb)] : *k.collated[y]);
                        break;
                    }
                    }
                }
                // The first key that differs decides; later keys are only looked at on a tie.
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            // Equal rows must answer false both ways, as the sort requires a strict order.
            return false;
        });
    }
    m_cur = m_view.empty() ? -1 : 0;
    // When the record to keep is filtered out, the cursor stays on the first row, or on -1 in an
    // empty view.
    if (keep) {
        int r = rowOfBookmark(keep);
        if (r >= 0)
            m_cur = r;
    }
    m_bof = true;
    m_eof = m_view.empty();
}

// --- fields ---------------------------------------------------------------------

Field* DataSet::addCalcField(const QString& name, FieldType type, int size)
{
    // The definition goes to m_calcDefs, while findField looks in m_fields. The pointer given back
    // is for setting the field up; the data set keeps the ownership.
    auto f = std::make_unique<Field>(this, name, type, size, -1);
    f->m_calculated = true;
    f->m_readOnly = false;
    Field* p = f.get();
    m_calcDefs.push_back(std::move(f));
    return p;
}

// The slots hold positions in m_fields, and also -1 for names not found, so they must be emptied
// whenever the fields change.
void DataSet::forgetFieldNames()
{
    for (NameSlot& slot : m_nameSlots)
        slot = NameSlot();
}

// Finds a field by name without regard to case, -1 when there is none. A small table remembers
// recent answers by the address of the name's characters, so a caller passing the same string
// again gets its answer without a search. The method is const yet writes that table.
int DataSet::fieldIndexOf(const QString& name) const
{
    NameSlot& slot = m_nameSlots[(quintptr(name.constData()) >> 4) % std::size(m_nameSlots)];
    // The same address and length mean the same text: the slot's own copy shares the characters
    // and keeps them alive, so the address cannot pass to another string, and a write to a shared
    // QString makes a new buffer first.
    if (!name.isEmpty() && slot.name.constData() == name.constData() && slot.name.size() == name.size())
        return slot.index;
    // Editors and grid columns look their fields up by name on every
    // refresh: names of another length are passed over without folding
    // case (the comparison folds one character to one).
    int found = -1;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QString& f = m_fields[i]->m_name;
        if (f.size() == name.size() && f.compare(name, Qt::CaseInsensitive) == 0) {
            found = int(i);
            break;
        }
    }
    // A miss is remembered as well, with -1. Empty names are left out, since their address tells
    // nothing about them.
    if (!name.isEmpty()) {
        slot.name = name;
        slot.index = found;
    }
    return found;
}

Field* DataSet::findField(const QString& name) const
{
    int i = fieldIndexOf(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

// For callers that need the field: throws where findField gives null.
Field* DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: field '%2' not found.")
                          .arg(objectName().isEmpty() ? QStringLiteral("Data set") : objectName(), name));
    return f;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields)
        out << f->fieldName();
    return out;
}

// --- open / close ---------------------------------------------------------------

void DataSet::doBeforeOpen()
{
    fire(beforeOpen);
}
void DataSet::doBeforeInsert()
{
    fire(beforeInsert);
}
void DataSet::doBeforeEdit()
{
    fire(beforeEdit);
}
void DataSet::doBeforeDelete()
{
    fire(beforeDelete);
}

// The way to the database for open and masterChanged. The connection may run readRows again after
// a busy failure, so readRows must be able to start over from a half-done read.
void DataSet::readRowsGuarded()
{
    Connection* c = connection();
    if (!c)
        throw DbError(QStringLiteral("%1: no connection.").arg(objectName()));
    c->runOperation([this] { readRows(); });
}

// Takes back the rows of the last close, provided the command text and the parameters are still
// the same. The rows are swapped, not copied, and their ids come along, so the bookmark saved at
// closing still finds its record.
bool DataSet::restoreStash()
{
    if (!m_stash.valid || m_stash.commandText != m_commandText || m_stash.params != masterParams())
        return false;
    std::swap(m_rows, m_stash.rows);
    // Read out before the stash is emptied on the next line.
    const Bookmark keep = m_stash.current;
    m_stash = Stash();
    rebuildView(keep);
    return true;
}

namespace {
// How many ReuseUnchanged scopes are open, one inside another.
int g_reuseDepth = 0;
// Data sets whose close was put off until the outermost scope ends; a pointer turns null if its
// data set is destroyed before that.
QList<QPointer<DataSet>> g_closeHeld;
} // namespace

DataSet::ReuseUnchanged::ReuseUnchanged()
{
    // The outermost scope asks the server afresh: a change made before it
    // began must not be taken for the state of an earlier read.
    if (g_reuseDepth++ == 0)
        Connection::forgetOutsideStamps();
}

DataSet::ReuseUnchanged::~ReuseUnchanged()
{
    if (--g_reuseDepth > 0)
        return;
    // Every close in such a step is followed by its reopen, which may have
    // found the list open and left it so; one whose parameters changed
    // meanwhile is read again.
    const QList<QPointer<DataSet>> held = std::exchange(g_closeHeld, {});
    // A data set may be listed twice, or have been settled by open or closeNow meanwhile. The
    // flag, cleared at the first visit, tells which entries still need work.
    for (const QPointer<DataSet>& ds : held)
        if (ds && ds->m_closeHeld) {
            ds->m_closeHeld = false;
            if (ds->masterParams() == ds->m_heldParams)
                continue;
            // Not editing (a held close never is), so nothing typed is lost;
            // a scope's end may not throw.
            try {
                ds->closeNow();
                ds->open();
            } catch (...) {
                logError(QStringLiteral("data set %1").arg(ds->objectName()),
                         QStringLiteral("reading again failed"));
            }
        }
}

// Inside a ReuseUnchanged scope, gives back the stashed rows without a read if the database has
// not changed since they were read. False means that the caller must read.
bool DataSet::reuseUnchanged()
{
    if (g_reuseDepth == 0 || !m_stash.valid || !m_stash.stamp.valid || m_stash.commandText != m_commandText)
        return false;
    // The stamp is compared last because it may cost a small read of the file or a round trip to
    // the server; the other tests cost neither.
    Connection* c = connection();
    if (!c || !c->isOpen() || m_stash.params != masterParams() || !(c->changeStamp() == m_stash.stamp))
        return false;
    // Copied out first: restoreStash empties the stash.
    const Connection::ChangeStamp stamp = m_stash.stamp;
    const MasterRead masterRead = m_stash.masterRead;
    // Nothing but the close itself touched the rows since: the details read
    // from them keep their reads.
    const bool sameRows = m_rowsSerial == m_stash.rowsSerial + 1;
    const quint64 serial = m_stash.rowsSerial;
    if (!restoreStash())
        return false;
    // With serial 7 at closing, the close made it 8 and the rebuild in restoreStash 9. Back at 7,
    // details that read from these rows find their master unchanged.
    if (sameRows)
        m_rowsSerial = serial;
    // The close cleared the stamp; without it the next close would stash rows that could not be
    // reused.
    m_readStamp = stamp;
    const DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    // The record of the master read holds only if the master is the same data set and still has
    // the rows of that time.
    if (masterRead.valid && masterRead.master == master &&
        (!master || master->m_rowsSerial == masterRead.serial))
        m_masterRead = masterRead;
    return true;
}

// Reads the rows, or takes back those of a close just before, then tells the sources and the
// handlers. Does nothing on a data set already open. If reading fails, the state stays inactive
// and the exception passes on, except after the user gave up on a busy database and the stash
// could be restored.
void DataSet::open()
{
    // The close before this was only put off. With the same parameters the data set simply stays
    // open and its read goes on; with others it is closed for real and read again below.
    if (isActive() && m_closeHeld) {
        m_closeHeld = false;
        if (masterParams() != m_heldParams)
            closeNow();
    }
    if (isActive())
        return;
    doBeforeOpen();
    Connection* c = connection();
    // Compared in the handler below: a count that has grown means the failure was a busy database
    // given up, not an error in the statement.
    const int abandoned = c ? c->abandonedCount() : 0;
    try {
        if (!reuseUnchanged())
            readRowsGuarded();
    } catch (...) {
        // Given up on a busy database, and the user has had the message: the
        // rows read last are better than an empty window.
        if (!c || c->abandonedCount() == abandoned || !restoreStash())
            throw;
        logError(QStringLiteral("data set %1").arg(objectName()),
                 QStringLiteral("the database is busy; the rows read before are shown"));
    }
    // Set before the signals, so that whoever answers them finds the data set open.
    m_state = DataSetState::Browse;
    // While controls are disabled this signal is left out; enableControls sends it at the end.
    for (const auto& s : m_sources)
        if (s && m_disableCount == 0)
            Q_EMIT s->activeChanged(true);
    notifyReset();
    notifyState();
    notifyScrolled();
    fire(afterOpen);
    Q_EMIT opened();
    fire(afterScroll);
}

void DataSet::close()
{
    if (!isActive())
        return;
    // A window closing and reopening its lists in one step (its showing or
    // activation) would give up a read going on and begin it again.
    if (g_reuseDepth > 0 && isReading() && !isEditing()) {
        // The parameters are those of the first close held; closing again in the same scope must
        // neither replace them nor list the data set twice.
        if (!m_closeHeld) {
            m_closeHeld = true;
            m_heldParams = masterParams();
            g_closeHeld << this;
        }
        return;
    }
    closeNow();
}

// Closes at once, whatever scope is open. The rows move to the stash together with all that a
// reopen needs to judge whether they still fit: text, parameters, stamp, serial and current
// record.
void DataSet::closeNow()
{
    if (!isActive())
        return;
    m_closeHeld = false;
    // Unsaved changes are dropped, before beforeClose runs and before the rows are stashed.
    if (isEditing())
        cancel();
    fire(beforeClose);
    // Kept for a reopen in the same step (see restoreStash); freed when the
    // event loop runs, so closing costs no more than before.
    // Rows of a read given up half-way are no copy of anything.
    m_stash.valid = !isReading();
    m_stash.commandText = m_commandText;
    m_stash.params = m_params;
    // Must come before the view is emptied, as the bookmark is found through it.
    m_stash.current = bookmark();
    m_stash.stamp = m_readStamp;
    m_stash.masterRead = m_masterRead;
    // The number before this close raises it; reuseUnchanged counts on the difference being
    // exactly one.
    m_stash.rowsSerial = m_rowsSerial;
    m_stash.rows.clear();
    // The stash was emptied first, so the swap leaves m_rows without rows and copies nothing.
    std::swap(m_stash.rows, m_rows);
    // One queued call is enough for several closes in a step: it drops whatever stash there is
    // when it runs. Qt discards the call if the data set is destroyed first.
    if (!m_stashClearQueued) {
        m_stashClearQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_stashClearQueued = false;
                m_stash = Stash();
            },
            Qt::QueuedConnection);
    }
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    ++m_rowsSerial;
    m_masterRead.valid = false;
    m_readStamp = Connection::ChangeStamp();
    dropStatement();
    m_modified = false;
    m_keptAfterBusy = false;
    for (const auto& s : m_sources)
        if (s && m_disableCount == 0)
            Q_EMIT s->activeChanged(false);
    notifyReset();
    notifyState();
    fire(afterClose);
    Q_EMIT closed();
}

// Runs the query again by closing and opening. Inside a ReuseUnchanged scope an unchanged database
// gives the same rows back without a read.
void DataSet::requery()
{
    checkBrowseMode();
    fire(beforeRefresh);
    close();
    open();
    fire(afterRefresh);
}

// --- navigation ---------------------------------------------------------------

int DataSet::currentRow() const
{
    // While a row's calculated fields are worked out that row counts as current, so handlers read
    // its fields in the usual way and the cursor need not move. The result is a store row, not a
    // position in the view.
    if (m_calcRow >= 0)
        return m_calcRow;
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return -1;
    return m_view[size_t(m_cur)];
}

// From the cached form to the one callers see: date texts become QDateTime, all else passes
// unchanged. toRaw goes the other way.
QVariant DataSet::fromRaw(const Field* f, const QVariant& v) const
{
    if (f->dataType() == FieldType::DateTime && v.isValid() && v.typeId() == QMetaType::QString)
        return fastIso(v.toString());
    return v;
}

QVariant DataSet::toRaw(const Field* f, const QVariant& v) const
{
    // Null and invalid both become the invalid QVariant, so the cache has one form of null.
    if (!v.isValid() || v.isNull())
        return QVariant();
    bool ok = true;
    QVariant c = f->convert(v, &ok);
    // A value the field cannot convert is passed on as it came, not turned into null.
    if (!ok)
        return v;
    if (f->dataType() == FieldType::DateTime)
        return format::dateTimeToIso(c.toDateTime());
    return c;
}

QVariant DataSet::currentValue(int fieldIndex) const
{
    const int r = currentRow();
    if (r < 0 || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    return cellValue(r, fieldIndex);
}

// Writes a value into the current record. A handler computing calculated fields writes straight to
// its row, without signals and without marking the record as modified; otherwise the data set must
// be in edit or insert mode and the field writable.
void DataSet::setCurrentValue(Field* f, const QVariant& v)
{
    if (m_state == DataSetState::CalcFields) {
        if (m_calcRow >= 0)
            m_rows.set(m_calcRow, f->index(), toRaw(f, v));
        return;
    }
    if (!isEditing())
        throw DbError(QStringLiteral("%1: the data set is not in edit or insert mode.").arg(objectName()));
    if (f->isReadOnly())
        throw DbError(QStringLiteral("Field '%1' cannot be modified.").arg(f->displayLabel()));
    const int r = currentRow();
    if (r < 0)
        throw DbError(QStringLiteral("No current record."));
    m_rows.set(r, f->index(), toRaw(f, v));
    m_modified = true;
    // Other fields may feed the calculated ones, so these are worked out again. Setting a
    // calculated field does not start that.
    if (!f->isCalculated())
        computeCalc(r);
    notifyField(f);
    notifyRow(m_cur);
}

// row is a position in the view, here and in the other methods ending in At; cellValue takes the
// store row behind it. Out of range gives an invalid value.
QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    return cellValue(m_view[size_t(row)], fieldIndex);
}

QVariant DataSet::cellValue(int storeRow, int fieldIndex) const
{
    // A plain ISO date is made from its number, without a text between.
    if (m_rows.kind(fieldIndex) == CellKind::Date) {
        QDateTime dt;
        // Fails for cells that hold no plain date, which then go through their text below.
        if (m_rows.dateAt(storeRow, fieldIndex, dt))
            return dt;
    }
    return fromRaw(m_fields[size_t(fieldIndex)].get(), m_rows.value(storeRow, fieldIndex));
}

// Gives the number as it is cached, without building a QVariant. False means there is none to
// give, and valueAt remains for the general case.
bool DataSet::centsAt(int row, int fieldIndex, qint64& cents) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= m_rows.columnCount())
        return false;
    return m_rows.centsAt(m_view[size_t(row)], fieldIndex, cents);
}

bool DataSet::integerAt(int row, int fieldIndex, qint64& v) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= m_rows.columnCount())
        return false;
    return m_rows.integerAt(m_view[size_t(row)], fieldIndex, v);
}

QString DataSet::displayTextAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    const Field* f = m_fields[size_t(fieldIndex)].get();
    // For a row out of range this is the text of an invalid value, and the handler below still
    // gets to change it.
    QString t = f->textOf(valueAt(row, fieldIndex));
    if (f->onGetText)
        f->onGetText(*f, t);
    return t;
}

Bookmark DataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return 0;
    return m_rows.id(m_view[size_t(row)]);
}

// Looks through the view from the start, so the time grows with the rows shown. A record hidden by
// the filter gives -1 like an unknown one; 0 is the bookmark of no record.
int DataSet::rowOfBookmark(Bookmark b) const
{
    if (!b)
        return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_rows.id(m_view[i]) == b)
            return int(i);
    return -1;
}

// Does not check viewIndex; callers pass a position inside the view. With fireScroll the handlers
// run and the sources are told even if the row stays the same, so first() on the first row still
// counts as a move.
void DataSet::setCurrentRow(int viewIndex, bool fireScroll)
{
    if (viewIndex == m_cur && !fireScroll)
        return;
    if (fireScroll)
        fire(beforeScroll);
    m_cur = viewIndex;
    notifyScrolled();
    if (fireScroll)
        fire(afterScroll);
}

void DataSet::first()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    checkBrowseMode();
    if (!m_view.empty())
        setCurrentRow(0, true);
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::last()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    // The last row is not known until the whole read is done.
    waitForRead();
    checkBrowseMode();
    if (!m_view.empty())
        setCurrentRow(int(m_view.size()) - 1, true);
    m_eof = true;
    m_bof = m_view.empty();
}

void DataSet::next()
{
    if (!isActive())
        return;
    checkBrowseMode();
    // The cursor stands on the last row read so far, which need not be the last of the query. The
    // rest is waited for, and the test below is then made on the full view.
    if (m_cur + 1 >= int(m_view.size()))
        waitForRead();
    if (m_cur + 1 < int(m_view.size())) {
        setCurrentRow(m_cur + 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        // Set only by the attempt to pass the last row, and the cursor stays there. A loop running
        // until the end is reached therefore still handles that last row.
        m_eof = true;
    }
}

// Needs no waiting, unlike next: the rows before the cursor are already there.
void DataSet::prior()
{
    if (!isActive())
        return;
    checkBrowseMode();
    if (m_cur > 0) {
        setCurrentRow(m_cur - 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

// Moves by a number of rows, stopping at either end, and gives the distance really covered. From
// position 7 of 10 rows, a move by 5 is cut to position 9 and returns 2; since 2 is not 5, the end
// flag is set.
int DataSet::moveBy(int distance)
{
    if (distance > 0 && m_cur + qint64(distance) >= qint64(m_view.size()))
        waitForRead();
    if (!isActive() || m_view.empty())
        return 0;
    checkBrowseMode();
    int target = std::clamp(m_cur + distance, 0, int(m_view.size()) - 1);
    int moved = target - m_cur;
    if (moved)
        setCurrentRow(target, true);
    m_bof = distance < 0 && moved != distance;
    m_eof = distance > 0 && moved != distance;
    return moved;
}

// Record numbers start at 1: n = 1 is position 0. Zero or less goes to the first record, a number
// past the end to the last.
void DataSet::setRecNo(int n)
{
    if (n > int(m_view.size()))
        waitForRead();
    if (!isActive() || m_view.empty())
        return;
    checkBrowseMode();
    int target = std::clamp(n - 1, 0, int(m_view.size()) - 1);
    if (target != m_cur)
        setCurrentRow(target, true);
    m_bof = m_eof = false;
}

// The row's id rather than its position, so it still finds the record after a new sort or filter.
// 0 when there is no current record.
Bookmark DataSet::bookmark() const
{
    const int r = currentRow();
    return r >= 0 ? m_rows.id(r) : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    if (rowOfBookmark(b) < 0)
        const_cast<DataSet*>(this)->waitForRead();
    // Asked again, because a read still going on may have brought the record meanwhile.
    return rowOfBookmark(b) >= 0;
}

void DataSet::gotoBookmark(Bookmark b)
{
    // Waits only if the record is not among the rows read so far.
    if (rowOfBookmark(b) < 0)
        waitForRead();
    int r = rowOfBookmark(b);
    if (r < 0)
        throw DbError(QStringLiteral("Record not found."));
    checkBrowseMode();
    setCurrentRow(r, true);
    m_bof = m_eof = false;
}

// Moves to the first row, in view order, whose fields equal the values, and tells whether there
// was one; the cursor stays put when there is none. Fields without a value in the list look for
// null. The two flags matter for string fields only.
bool DataSet::locate(const QString& fields, const QVariantList& values, bool caseInsensitive, bool partialKey)
{
    if (!isActive())
        return false;
    waitForRead();
    QStringList names = splitNames(fields);
    std::vector<int> idx;
    std::vector<QVariant> wanted;
    for (int i = 0; i < names.size(); ++i) {
        int fi = fieldIndexOf(names[i]);
        if (fi < 0)
            throw DbError(QStringLiteral("%1: field '%2' not found.").arg(objectName(), names[i]));
        idx.push_back(fi);
        // Brought to the cached form once, before the loop, so the rows can be compared without
        // converting each cell.
        wanted.push_back(toRaw(m_fields[size_t(fi)].get(), i < values.size() ? values[i] : QVariant()));
    }
    checkBrowseMode();
    // One whole number (a key: the tree finds its object's row on every
    // move) is compared as it is cached, without the general comparison.
    if (idx.size() == 1 && m_fields[size_t(idx[0])]->dataType() == FieldType::Integer &&
        wanted[0].typeId() == QMetaType::LongLong) {
        const int col = idx[0];
        const qlonglong key = *static_cast<const qlonglong*>(wanted[0].constData());
        for (size_t r = 0; r < m_view.size(); ++r) {
            qint64 n;
            // A cell without a plain whole number to give falls back to the general comparison. A
            // null search value is no LongLong and so goes to the loop below instead.
            if (m_rows.integerAt(m_view[r], col, n)
                    ? n != key
                    : FilterExpression::compareValues(FieldType::Integer, m_rows.value(m_view[r], col),
                                                      wanted[0], false) != 0)
                continue;
            // Already on the record: no scroll is signalled, so the details are not disturbed.
            if (int(r) != m_cur)
                setCurrentRow(int(r), true);
            m_bof = m_eof = false;
            return true;
        }
        return false;
    }
    for (size_t r = 0; r < m_view.size(); ++r) {
        const int row = m_view[r];
        bool ok = true;
        for (size_t k = 0; k < idx.size() && ok; ++k) {
            const Field* f = m_fields[size_t(idx[k])].get();
            const QVariant v = m_rows.peek(row, idx[k]);
            const QVariant& w = wanted[k];
            bool vn = !v.isValid() || v.isNull(), wn = !w.isValid() || w.isNull();
            // Null matches null and nothing else, also in a partial search.
            if (vn || wn) {
                ok = vn && wn;
            } else if (f->dataType() == FieldType::String) {
                if (caseInsensitive) // as the engine's same_text and like
                    ok = partialKey ? text::startsWith(v.toString(), w.toString())
                                    : text::equal(v.toString(), w.toString());
                else
                    ok = partialKey ? v.toString().startsWith(w.toString()) : v.toString() == w.toString();
            } else {
                ok = FilterExpression::compareValues(f->dataType(), v, w, false) == 0;
            }
        }
        if (ok) {
            if (int(r) != m_cur)
                setCurrentRow(int(r), true);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// Gives a field of the first matching record, or an invalid value when nothing matches. It borrows
// the cursor through locate and puts it back, with the controls disabled so that the sources do
// not follow the detour.
QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    Bookmark b = bookmark();
    disableControls();
    QVariant out;
    try {
        if (locate(keyFields, values))
            out = fieldByName(resultField)->value();
        // Set directly: going back through setCurrentRow would signal another scroll.
        if (b && bookmarkValid(b))
            m_cur = rowOfBookmark(b);
    } catch (...) {
        // The count must come down on this way out too, or the sources would stay silent for good.
        enableControls();
        throw;
    }
    enableControls();
    return out;
}

// --- controls -----------------------------------------------------------------

void DataSet::attachSource(DataSource* s)
{
    if (!m_sources.contains(s))
        m_sources.append(s);
}

void DataSet::detachSource(DataSource* s)
{
    m_sources.removeAll(s);
}

QList<DataSource*> DataSet::dataSources() const
{
    QList<DataSource*> out;
    for (const auto& s : m_sources)
        if (s)
            out << s.data();
    return out;
}

void DataSet::disableControls()
{
    ++m_disableCount;
}

// Calls nest: only the one matching the first disableControls sends the signals, and one too many
// is ignored. The sources get a full refresh in place of the single changes they missed.
void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        // Whatever happened meanwhile counts as new rows for the details.
        if (m_pendingReset)
            ++m_rowsSerial;
        m_pendingReset = false;
        for (const auto& s : m_sources)
            if (s) {
                Q_EMIT s->activeChanged(isActive());
                Q_EMIT s->dataReset();
                Q_EMIT s->stateChanged();
                Q_EMIT s->scrolled();
            }
    }
}

// For the read batches in the notifications. Unlike connection() it does not throw: no connection,
// a closed one or a server gives null.
Connection* DataSet::batchConnection() const
{
    Connection* c = m_connection ? m_connection.data() : Connection::defaultConnection();
    return c && c->isOpen() && !c->isServer() ? c : nullptr;
}

void DataSet::notifyReset()
{
    // While controls are disabled the signal is only noted. The other notify methods do the same,
    // so even a missed scroll or field change ends in one reset.
    if (m_disableCount) {
        m_pendingReset = true;
        return;
    }
    // The details read again after this one share one read of the file.
    const Connection::ReadBatch batch(batchConnection());
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->dataReset();
}

void DataSet::notifyScrolled()
{
    if (m_disableCount) {
        m_pendingReset = true;
        return;
    }
    // Details following this scroll read inside the batch, which lasts until the loop is done and
    // the object goes out of scope.
    const Connection::ReadBatch batch(batchConnection());
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->scrolled();
}

void DataSet::notifyState()
{
    if (m_disableCount) {
        m_pendingReset = true;
        return;
    }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->stateChanged();
}

// row is a position in the view, as the cursor is.
void DataSet::notifyRow(int row)
{
    if (m_disableCount) {
        m_pendingReset = true;
        return;
    }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->rowChanged(row);
}

void DataSet::notifyField(Field* f)
{
    if (m_disableCount) {
        m_pendingReset = true;
        return;
    }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->fieldChanged(f);
}

} // namespace kit
