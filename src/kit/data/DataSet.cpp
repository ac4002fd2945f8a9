#include "DataSet.h"
#include "DataSource.h"
#include "FilterExpression.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <cstring>

namespace kit {

void bindVariant(sqlite3_stmt* st, int idx, const QVariant& v);
void bindNamedParams(sqlite3_stmt* st, const QVariantMap& params);

namespace {

struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { if (st) sqlite3_finalize(st); }
};

FieldType typeFromDecl(const char* decl, int* size, bool* known)
{
    *size = 0;
    *known = decl != nullptr;
    if (!decl)
        return FieldType::String;
    QByteArray d = QByteArray(decl).toUpper();
    int open = int(d.indexOf('('));
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB")) {
        if (open >= 0)
            *size = d.mid(open + 1, d.indexOf(')') - open - 1).trimmed().toInt();
        return FieldType::String;
    }
    if (d.contains("BOOL"))
        return FieldType::Boolean;
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::DateTime;
    if (d.contains("DEC") || d.contains("NUMERIC") || d.contains("MONEY") || d.contains("CURRENCY"))
        return FieldType::Decimal;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        return FieldType::Float;
    *known = false;
    return FieldType::String;
}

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
        if (y > 0 && m > 0 && d > 0 && hh >= 0 && mi >= 0 && ss >= 0)
            return QDateTime(QDate(y, m, d), QTime(hh, mi, ss));
    }
    return format::isoToDateTime(s);
}

QStringList splitNames(const QString& s)
{
    QStringList out;
    for (QString part : s.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        QStringList words = part.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString name = words.first();
        if (name.startsWith('[') && name.endsWith(']'))
            name = name.mid(1, name.size() - 2);
        out << name;
    }
    return out;
}

// Repeated texts of a column (units, currency names, flags, object paths)
// share one QString, which saves most of the allocations of a large read.
// A small direct-mapped cache; a column whose texts rarely repeat stops
// using it after a while.
class TextInterner {
public:
    // Fills an empty cell with the text; repeated texts share one QString.
    void put(QVariant* cell, const char* data, int size)
    {
        if (m_off || size > 64) {
            new (cell) QVariant(QString::fromUtf8(data, size));
            return;
        }
        if (m_slots.empty())
            m_slots.resize(kSlots);
        uint32_t h = 2166136261u ^ uint32_t(size);
        for (int i = 0; i < size; ++i)
            h = (h ^ uint8_t(data[i])) * 16777619u;
        Slot& slot = m_slots[h & (kSlots - 1)];
        ++m_lookups;
        if (slot.size == size && slot.hash == h && std::memcmp(slot.bytes, data, size_t(size)) == 0) {
            ++m_hits;
            new (cell) QVariant(slot.text);
            return;
        }
        slot.size = size;
        slot.hash = h;
        std::memcpy(slot.bytes, data, size_t(size));
        slot.text = QString::fromUtf8(data, size);
        new (cell) QVariant(slot.text);
        if (m_lookups == 4096 && m_hits < 1024)
            m_off = true;
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        int size = -1;
        uint32_t hash = 0;
        char bytes[64];
        QString text;
    };
    std::vector<Slot> m_slots;
    int m_lookups = 0, m_hits = 0;
    bool m_off = false;
};

} // namespace

// ---------------------------------------------------------------------------

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet()
{
    for (const auto& s : m_sources)
        if (s)
            s->m_dataSet = nullptr;
}

Connection* DataSet::connection() const
{
    Connection* c = m_connection ? m_connection.data() : Connection::defaultConnection();
    if (!c)
        throw DbError(QStringLiteral("No database connection."));
    return c;
}

void DataSet::setCommandText(const QString& sql)
{
    m_commandText = sql;
    m_derivedKnown = false;
    if (m_updateTable.isEmpty())
        m_keyField.clear();
    parseParams();
}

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
                    if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            i = j;
        } else if (c == '[') {
            int j = int(s.indexOf(']', i));
            i = j < 0 ? n : j;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            int j = int(s.indexOf('\n', i));
            i = j < 0 ? n : j;
        } else if (c == ':' && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == '_')) {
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
            i = j - 1;
        }
    }
    m_paramNames = names;
}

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

void DataSet::setParams(const QVariantMap& p)
{
    for (auto it = p.begin(); it != p.end(); ++it)
        setParam(it.key(), it.value());
}

QString DataSet::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    if (!m_derivedKnown) {
        static const QRegularExpression rx(QStringLiteral("\\bfrom\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_]\\w*)"),
                                           QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = rx.match(m_commandText);
        QString t = m.hasMatch() ? m.captured(1) : QString();
        if (t.size() > 1 && (t.startsWith('[') || t.startsWith('"')))
            t = t.mid(1, t.size() - 2);
        m_derivedTable = t;
        m_derivedKnown = true;
    }
    return m_derivedTable;
}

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
            if (fieldIndexOf(guess) >= 0)
                m_keyField = guess;
        }
    }
    return m_keyField;
}

// --- master link -------------------------------------------------------------

void DataSet::setMasterSource(DataSource* src)
{
    if (m_masterSource == src)
        return;
    QObject::disconnect(m_masterConn1);
    QObject::disconnect(m_masterConn2);
    QObject::disconnect(m_masterConn3);
    m_masterSource = src;
    if (src) {
        m_masterConn1 = connect(src, &DataSource::scrolled, this, [this] { masterChanged(); });
        m_masterConn2 = connect(src, &DataSource::dataReset, this, [this] { masterChanged(); });
        m_masterConn3 = connect(src, &DataSource::activeChanged, this, [this] { masterChanged(); });
    }
}

void DataSet::setMasterFields(const QString& fields)
{
    m_masterFields = splitNames(fields);
}

void DataSet::setIndexFieldNames(const QString& names)
{
    m_indexFieldNames = names;
    if (isActive()) {
        compileSort();
        Bookmark b = bookmark();
        rebuildView(b);
        notifyReset();
        notifyScrolled();
    }
}

bool DataSet::rowPassesMaster(const Row& r) const
{
    if (!m_masterSource || !m_paramNames.isEmpty() || m_masterFields.isEmpty())
        return true;
    QStringList idx = splitNames(m_indexFieldNames);
    if (idx.isEmpty())
        return true;
    DataSet* m = m_masterSource->dataSet();
    if (!m || !m->isActive() || m->isEmpty())
        return false;
    for (int i = 0; i < m_masterFields.size() && i < idx.size(); ++i) {
        Field* mf = m->findField(m_masterFields[i]);
        int fi = fieldIndexOf(idx[i]);
        if (!mf || fi < 0)
            return false;
        QVariant mv = toRaw(m_fields[size_t(fi)].get(), mf->value());
        if (FilterExpression::compareValues(m_fields[size_t(fi)]->dataType(), r.values[fi], mv, false) != 0)
            return false;
        if (mv.isNull() || !mv.isValid())
            return false;
    }
    return true;
}

void DataSet::masterChanged()
{
    if (!isActive() || !m_masterSource)
        return;
    checkBrowseMode();
    if (!m_paramNames.isEmpty()) {
        readRows();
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
    auto tree = FilterExpression::parse(expr);
    m_filterText = expr;
    m_filterTree = tree;
    m_filterBound = false;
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

void DataSet::bindFilter()
{
    if (!m_filterTree || m_filterBound)
        return;
    QString unknown = m_filterTree->bind([this](const QString& n) -> const Field* { return findField(n); });
    if (!unknown.isEmpty())
        throw DbError(QStringLiteral("Filter: field '%1' not found.").arg(unknown));
    m_filterBound = true;
}

void DataSet::setSort(const QString& order)
{
    QString old = m_sortText;
    m_sortText = order;
    if (isActive()) {
        try {
            compileSort();
        } catch (...) {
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

void DataSet::compileSort()
{
    m_sortKeys.clear();
    const QString text = m_sortText.trimmed().isEmpty() ? m_indexFieldNames : m_sortText;
    for (QString part : text.split(',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString name = words.first();
        if (name.startsWith('[') && name.endsWith(']'))
            name = name.mid(1, name.size() - 2);
        bool desc = words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        int fi = fieldIndexOf(name);
        if (fi < 0)
            throw DbError(QStringLiteral("Sort: field '%1' not found.").arg(name));
        m_sortKeys.push_back({fi, desc});
    }
}

void DataSet::rebuildView(Bookmark keep)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool useFilter = m_filtered && m_filterTree && m_filterBound;
    const bool useMaster = m_masterSource && m_paramNames.isEmpty() && !m_masterFields.isEmpty();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row& r = m_rows[size_t(i)];
        if (useMaster && !rowPassesMaster(r))
            continue;
        if (useFilter && !m_filterTree->matches([&r](int c) { return r.values[c]; }))
            continue;
        m_view.push_back(i);
    }
    if (!m_sortKeys.empty()) {
        // Keys are prepared once per row so the sort compares plain values:
        // folded text for strings and dates, doubles for numbers.
        struct Key { std::vector<QString> text; std::vector<double> num; std::vector<char> null; bool numeric; bool desc; };
        std::vector<Key> keys(m_sortKeys.size());
        for (size_t k = 0; k < m_sortKeys.size(); ++k) {
            const int col = m_sortKeys[k].field;
            const FieldType t = m_fields[size_t(col)]->dataType();
            Key& key = keys[k];
            key.desc = m_sortKeys[k].desc;
            key.numeric = t == FieldType::Integer || t == FieldType::Float || t == FieldType::Decimal || t == FieldType::Boolean;
            key.null.resize(m_rows.size());
            if (key.numeric)
                key.num.resize(m_rows.size());
            else
                key.text.resize(m_rows.size());
            for (int i : m_view) {
                const QVariant& v = m_rows[size_t(i)].values[col];
                bool isNull = !v.isValid() || v.isNull();
                key.null[size_t(i)] = isNull;
                if (isNull)
                    continue;
                if (key.numeric)
                    key.num[size_t(i)] = t == FieldType::Boolean ? double(v.toBool()) : v.toDouble();
                else
                    key.text[size_t(i)] = t == FieldType::DateTime ? v.toString() : v.toString().toCaseFolded();
            }
        }
        std::stable_sort(m_view.begin(), m_view.end(), [&keys](int a, int b) {
            for (const Key& k : keys) {
                int c;
                bool na = k.null[size_t(a)], nb = k.null[size_t(b)];
                if (na || nb)
                    c = na == nb ? 0 : (na ? -1 : 1);
                else if (k.numeric)
                    c = k.num[size_t(a)] < k.num[size_t(b)] ? -1 : (k.num[size_t(a)] > k.num[size_t(b)] ? 1 : 0);
                else
                    c = k.text[size_t(a)].compare(k.text[size_t(b)]);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    m_cur = m_view.empty() ? -1 : 0;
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
    auto f = std::make_unique<Field>(this, name, type, size, -1);
    f->m_calculated = true;
    f->m_readOnly = false;
    Field* p = f.get();
    m_calcDefs.push_back(std::move(f));
    return p;
}

int DataSet::fieldIndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field* DataSet::findField(const QString& name) const
{
    int i = fieldIndexOf(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field* DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: field '%2' not found.").arg(objectName().isEmpty() ? QStringLiteral("Data set") : objectName(), name));
    return f;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields)
        out << f->fieldName();
    return out;
}

void DataSet::buildFields(void* stmtPtr)
{
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    const int n = sqlite3_column_count(st);
    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    const QString table = updateTable();
    Connection* c = connection();
    const bool view = !table.isEmpty() && c->isView(table);
    QStringList viewCols = view ? c->columnNames(table) : QStringList();

    auto takeOld = [&old](const QString& name) -> std::unique_ptr<Field> {
        for (auto& f : old)
            if (f && f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        int size = 0;
        bool known = false;
        FieldType t = typeFromDecl(sqlite3_column_decltype(st, i), &size, &known);
        std::unique_ptr<Field> f = takeOld(name);
        if (f) {
            f->m_type = t;
            f->m_size = size;
            f->m_index = i;
        } else {
            f = std::make_unique<Field>(this, name, t, size, i);
        }
        f->m_name = name;
        f->m_calculated = false;
        const char* tn = sqlite3_column_table_name(st, i);
        const char* on = sqlite3_column_origin_name(st, i);
        QString origin;
        if (tn && on && QString::fromUtf8(tn).compare(table, Qt::CaseInsensitive) == 0)
            origin = QString::fromUtf8(on);
        else if (view && viewCols.contains(name, Qt::CaseInsensitive))
            origin = name;
        f->m_origin = origin;
        // Unknown declared types are settled from the values (see readRows).
        if (!known)
            f->m_size = -1;
        m_fields.push_back(std::move(f));
    }
    for (auto& def : m_calcDefs) {
        std::unique_ptr<Field> f = takeOld(def->fieldName());
        if (!f) {
            f = std::make_unique<Field>(this, def->fieldName(), def->dataType(), def->size(), 0);
            f->m_label = def->m_label;
            f->m_visible = def->m_visible;
            f->m_displayWidth = def->m_displayWidth;
            f->onGetText = def->onGetText;
        }
        f->m_index = int(m_fields.size());
        f->m_calculated = true;
        f->m_origin.clear();
        m_fields.push_back(std::move(f));
    }
}

// --- open / close ---------------------------------------------------------------

void DataSet::doBeforeOpen() { fire(beforeOpen); }
void DataSet::doBeforeInsert() { fire(beforeInsert); }
void DataSet::doBeforeEdit() { fire(beforeEdit); }
void DataSet::doBeforeDelete() { fire(beforeDelete); }

void DataSet::open()
{
    if (isActive())
        return;
    doBeforeOpen();
    readRows();
    m_state = DataSetState::Browse;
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

void DataSet::readRows()
{
    Connection* c = connection();
    if (!c->isOpen())
        c->open();
    sqlite3* h = c->handle();

    // Parameters of a master link come from the master's current row.
    QVariantMap params = m_params;
    if (m_masterSource && !m_paramNames.isEmpty()) {
        DataSet* m = m_masterSource->dataSet();
        for (int i = 0; i < m_paramNames.size(); ++i) {
            QVariant v;
            if (m && m->isActive() && !m->isEmpty()) {
                Field* mf = m->findField(m_paramNames[i]);
                if (!mf && i < m_masterFields.size())
                    mf = m->findField(m_masterFields[i]);
                if (!mf && m_masterFields.size() == 1)
                    mf = m->findField(m_masterFields[0]);
                if (mf) {
                    v = mf->value();
                    if (mf->dataType() == FieldType::DateTime && v.isValid())
                        v = format::dateTimeToIso(v.toDateTime());
                }
            }
            params.insert(m_paramNames[i], v);
            setParam(m_paramNames[i], v);
        }
    }

    Stmt s;
    QByteArray sql = m_commandText.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s.st, &tail) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    if (!s.st)
        throw DbError(QStringLiteral("The statement is empty."));
    bindNamedParams(s.st, params);

    const bool firstBuild = m_fields.empty() || m_state == DataSetState::Inactive;
    if (firstBuild)
        buildFields(s.st);
    const int n = sqlite3_column_count(s.st);
    const int total = int(m_fields.size());
    std::vector<FieldType> types(static_cast<size_t>(n));
    std::vector<char> unknown(static_cast<size_t>(n));
    for (int i = 0; i < n && i < total; ++i) {
        types[size_t(i)] = m_fields[size_t(i)]->dataType();
        unknown[size_t(i)] = m_fields[size_t(i)]->m_size == -1;
    }
    std::vector<int> seen(static_cast<size_t>(n), 0);   // bit 1 integer, 2 float, 4 text
    std::vector<TextInterner> texts(static_cast<size_t>(n));

    std::vector<Row> rows;
    CellArena cells;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        Row r;
        r.id = m_nextId++;
        r.values = cells.alloc(total);
        QVariant* out = r.values;
        // The cells are fresh, empty variants: values are built in place.
        for (int i = 0; i < n && i < total; ++i) {
            const int ct = sqlite3_column_type(s.st, i);
            if (ct == SQLITE_NULL)
                continue;
            QVariant* cell = out + i;
            if (unknown[size_t(i)]) {
                if (ct == SQLITE_INTEGER) { seen[size_t(i)] |= 1; new (cell) QVariant(qlonglong(sqlite3_column_int64(s.st, i))); }
                else if (ct == SQLITE_FLOAT) { seen[size_t(i)] |= 2; new (cell) QVariant(sqlite3_column_double(s.st, i)); }
                else {
                    seen[size_t(i)] |= 4;
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.st, i));
                    texts[size_t(i)].put(cell, t, sqlite3_column_bytes(s.st, i));
                }
                continue;
            }
            switch (types[size_t(i)]) {
            case FieldType::Integer:
                if (ct == SQLITE_INTEGER)
                    new (cell) QVariant(qlonglong(sqlite3_column_int64(s.st, i)));
                else
                    new (cell) QVariant(qlonglong(std::llround(sqlite3_column_double(s.st, i))));
                break;
            case FieldType::Float:
                new (cell) QVariant(sqlite3_column_double(s.st, i));
                break;
            case FieldType::Decimal:
                new (cell) QVariant(format::roundMoney(sqlite3_column_double(s.st, i)));
                break;
            case FieldType::Boolean:
                new (cell) QVariant(sqlite3_column_int(s.st, i) != 0);
                break;
            case FieldType::DateTime:
            case FieldType::String: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.st, i));
                texts[size_t(i)].put(cell, t, sqlite3_column_bytes(s.st, i));
                break;
            }
            }
        }
        rows.push_back(r);
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));

    // Settle the types of computed columns from what they hold.
    for (int i = 0; i < n && i < total; ++i) {
        if (!unknown[size_t(i)])
            continue;
        Field* f = m_fields[size_t(i)].get();
        int sn = seen[size_t(i)];
        if (sn & 4 || sn == 0) {
            f->m_type = FieldType::String;
            for (auto& r : rows)
                if (r.values[i].isValid() && r.values[i].typeId() != QMetaType::QString)
                    r.values[i] = QVariant(r.values[i].typeId() == QMetaType::Double
                                               ? format::numberToText(r.values[i].toDouble())
                                               : r.values[i].toString());
        } else if (sn & 2) {
            f->m_type = FieldType::Float;
            for (auto& r : rows)
                if (r.values[i].isValid())
                    r.values[i] = QVariant(r.values[i].toDouble());
        } else {
            f->m_type = FieldType::Integer;
        }
        f->m_size = 0;
    }
    if (m_state == DataSetState::Inactive) {
        // Keep the settled types for the next reads of this open.
    }

    m_rows.swap(rows);
    std::swap(m_cells, cells);
    for (auto& r : m_rows)
        computeCalc(r);
    try {
        compileSort();
    } catch (const DbError&) {
        m_sortKeys.clear();
    }
    m_filterBound = false;
    if (m_filtered && m_filterTree) {
        QString unknownName = m_filterTree->bind([this](const QString& nm) -> const Field* { return findField(nm); });
        m_filterBound = unknownName.isEmpty();
    }
    rebuildView(0);
}

void DataSet::close()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    fire(beforeClose);
    m_rows.clear();
    m_cells.clear();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    m_modified = false;
    for (const auto& s : m_sources)
        if (s && m_disableCount == 0)
            Q_EMIT s->activeChanged(false);
    notifyReset();
    notifyState();
    fire(afterClose);
    Q_EMIT closed();
}

void DataSet::requery()
{
    checkBrowseMode();
    fire(beforeRefresh);
    close();
    open();
    fire(afterRefresh);
}

// --- navigation ---------------------------------------------------------------

DataSet::Row* DataSet::currentRow() const
{
    if (m_calcRow)
        return m_calcRow;
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    return const_cast<Row*>(&m_rows[size_t(m_view[size_t(m_cur)])]);
}

QVariant DataSet::fromRaw(const Field* f, const QVariant& v) const
{
    if (f->dataType() == FieldType::DateTime && v.isValid() && v.typeId() == QMetaType::QString)
        return fastIso(v.toString());
    return v;
}

QVariant DataSet::toRaw(const Field* f, const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    bool ok = true;
    QVariant c = f->convert(v, &ok);
    if (!ok)
        return v;
    if (f->dataType() == FieldType::DateTime)
        return format::dateTimeToIso(c.toDateTime());
    return c;
}

QVariant DataSet::currentValue(int fieldIndex) const
{
    Row* r = currentRow();
    if (!r || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    return fromRaw(m_fields[size_t(fieldIndex)].get(), r->values[fieldIndex]);
}

void DataSet::setCurrentValue(Field* f, const QVariant& v)
{
    if (m_state == DataSetState::CalcFields) {
        if (m_calcRow)
            m_calcRow->values[f->index()] = toRaw(f, v);
        return;
    }
    if (!isEditing())
        throw DbError(QStringLiteral("%1: the data set is not in edit or insert mode.").arg(objectName()));
    if (f->isReadOnly())
        throw DbError(QStringLiteral("Field '%1' cannot be modified.").arg(f->displayLabel()));
    Row* r = currentRow();
    if (!r)
        throw DbError(QStringLiteral("No current record."));
    r->values[f->index()] = toRaw(f, v);
    m_modified = true;
    if (!f->isCalculated())
        computeCalc(*r);
    notifyField(f);
    notifyRow(m_cur);
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    return fromRaw(m_fields[size_t(fieldIndex)].get(), m_rows[size_t(m_view[size_t(row)])].values[fieldIndex]);
}

QString DataSet::displayTextAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    const Field* f = m_fields[size_t(fieldIndex)].get();
    QString t = f->textOf(valueAt(row, fieldIndex));
    if (f->onGetText)
        f->onGetText(*f, t);
    return t;
}

Bookmark DataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return 0;
    return m_rows[size_t(m_view[size_t(row)])].id;
}

int DataSet::rowOfBookmark(Bookmark b) const
{
    if (!b)
        return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_rows[size_t(m_view[i])].id == b)
            return int(i);
    return -1;
}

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
    if (m_cur + 1 < int(m_view.size())) {
        setCurrentRow(m_cur + 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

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

int DataSet::moveBy(int distance)
{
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

void DataSet::setRecNo(int n)
{
    if (!isActive() || m_view.empty())
        return;
    checkBrowseMode();
    int target = std::clamp(n - 1, 0, int(m_view.size()) - 1);
    if (target != m_cur)
        setCurrentRow(target, true);
    m_bof = m_eof = false;
}

Bookmark DataSet::bookmark() const
{
    Row* r = currentRow();
    return r ? r->id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const { return rowOfBookmark(b) >= 0; }

void DataSet::gotoBookmark(Bookmark b)
{
    int r = rowOfBookmark(b);
    if (r < 0)
        throw DbError(QStringLiteral("Record not found."));
    checkBrowseMode();
    setCurrentRow(r, true);
    m_bof = m_eof = false;
}

bool DataSet::locate(const QString& fields, const QVariantList& values, bool caseInsensitive, bool partialKey)
{
    if (!isActive())
        return false;
    QStringList names = splitNames(fields);
    std::vector<int> idx;
    std::vector<QVariant> wanted;
    for (int i = 0; i < names.size(); ++i) {
        int fi = fieldIndexOf(names[i]);
        if (fi < 0)
            throw DbError(QStringLiteral("%1: field '%2' not found.").arg(objectName(), names[i]));
        idx.push_back(fi);
        wanted.push_back(toRaw(m_fields[size_t(fi)].get(), i < values.size() ? values[i] : QVariant()));
    }
    checkBrowseMode();
    for (size_t r = 0; r < m_view.size(); ++r) {
        const Row& row = m_rows[size_t(m_view[r])];
        bool ok = true;
        for (size_t k = 0; k < idx.size() && ok; ++k) {
            const Field* f = m_fields[size_t(idx[k])].get();
            const QVariant& v = row.values[idx[k]];
            const QVariant& w = wanted[k];
            bool vn = !v.isValid() || v.isNull(), wn = !w.isValid() || w.isNull();
            if (vn || wn) {
                ok = vn && wn;
            } else if (f->dataType() == FieldType::String) {
                Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                ok = partialKey ? v.toString().startsWith(w.toString(), cs)
                                : v.toString().compare(w.toString(), cs) == 0;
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

QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    Bookmark b = bookmark();
    disableControls();
    QVariant out;
    try {
        if (locate(keyFields, values))
            out = fieldByName(resultField)->value();
        if (b && bookmarkValid(b))
            m_cur = rowOfBookmark(b);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
    return out;
}

// --- editing ------------------------------------------------------------------

void DataSet::computeCalc(Row& r)
{
    if (!onCalcFields || m_calcDefs.empty())
        return;
    DataSetState saved = m_state;
    Row* savedRow = m_calcRow;
    m_state = DataSetState::CalcFields;
    m_calcRow = &r;
    for (const auto& f : m_fields)
        if (f->isCalculated())
            r.values[f->index()] = QVariant();
    try {
        onCalcFields(*this);
    } catch (...) {
        m_state = saved;
        m_calcRow = savedRow;
        throw;
    }
    m_state = saved;
    m_calcRow = savedRow;
}

void DataSet::edit()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    if (isEditing())
        return;
    if (m_view.empty()) {
        insert();
        return;
    }
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the data set is read-only.").arg(objectName()));
    doBeforeEdit();
    m_backup = QVector<QVariant>(currentRow()->values, currentRow()->values + m_fields.size());
    m_state = DataSetState::Edit;
    m_modified = false;
    notifyState();
    fire(afterEdit);
}

void DataSet::insert()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the data set is read-only.").arg(objectName()));
    checkBrowseMode();
    doBeforeInsert();
    fire(beforeScroll);
    Row r;
    r.id = m_nextId++;
    r.values = m_cells.alloc(int(m_fields.size()));
    int pos = m_cur < 0 ? 0 : m_cur;
    m_rows.push_back(r);
    m_view.insert(m_view.begin() + pos, int(m_rows.size()) - 1);
    m_cur = pos;
    m_bof = m_eof = false;
    m_backup.clear();
    m_state = DataSetState::Insert;
    // A detail linked by index fields takes the master's values.
    if (m_masterSource && m_paramNames.isEmpty() && m_masterSource->dataSet() &&
        m_masterSource->dataSet()->isActive()) {
        QStringList idx = splitNames(m_indexFieldNames);
        for (int i = 0; i < m_masterFields.size() && i < idx.size(); ++i) {
            Field* mf = m_masterSource->dataSet()->findField(m_masterFields[i]);
            int fi = fieldIndexOf(idx[i]);
            if (mf && fi >= 0)
                m_rows.back().values[fi] = toRaw(m_fields[size_t(fi)].get(), mf->value());
        }
    }
    m_modified = false;
    notifyReset();
    notifyState();
    notifyScrolled();
    try {
        fire(onNewRecord);
    } catch (...) {
        cancel();
        throw;
    }
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::append()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    checkBrowseMode();
    // Append is an insert after the last row.
    int saved = m_cur;
    m_cur = int(m_view.size());
    try {
        insert();
    } catch (...) {
        if (!isEditing())
            m_cur = std::min(saved, int(m_view.size()) - 1);
        throw;
    }
}

void DataSet::validateRow(const Row& r) const
{
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QVariant& v = r.values[f->index()];
        if (!v.isValid() || v.isNull())
            continue;
        if (f->dataType() == FieldType::String && f->size() > 0 && v.toString().size() > f->size())
            throw DbError(QStringLiteral("'%1' is longer than %2 characters.").arg(f->displayLabel()).arg(f->size()));
    }
}

QVariant DataSet::storageValue(const Field* f, const QVariant& raw) const
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (f->dataType()) {
    case FieldType::Boolean: return QVariant(qlonglong(raw.toBool() ? 1 : 0));
    case FieldType::Decimal: return QVariant(format::roundMoney(raw.toDouble()));
    default: return raw;
    }
}

void DataSet::writeInsert()
{
    Connection* c = connection();
    const QString table = updateTable();
    if (table.isEmpty())
        throw DbError(QStringLiteral("%1: no table to write to.").arg(objectName()));
    Row* r = currentRow();
    QStringList cols, marks;
    QVariantMap params;
    QSet<QString> used;
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QVariant& v = r->values[f->index()];
        if (!v.isValid() || v.isNull())
            continue;
        QString col = f->originColumn();
        if (used.contains(col.toLower()))
            continue;
        used.insert(col.toLower());
        QString p = QStringLiteral("p%1").arg(cols.size());
        cols << QStringLiteral("\"%1\"").arg(col);
        marks << QStringLiteral(":") + p;
        params.insert(p, storageValue(f.get(), v));
    }
    QString sql = cols.isEmpty()
        ? QStringLiteral("insert into \"%1\" default values;").arg(table)
        : QStringLiteral("insert into \"%1\" (%2) values (%3);").arg(table, cols.join(", "), marks.join(", "));
    c->exec(sql, params);
    qint64 id = c->lastInsertId();

    // Read back the key and the defaults the engine filled in.
    sqlite3* h = c->handle();
    Stmt s;
    QByteArray q = QStringLiteral("select * from \"%1\" where rowid = %2;").arg(table).arg(id).toUtf8();
    if (sqlite3_prepare_v2(h, q.constData(), -1, &s.st, nullptr) != SQLITE_OK || !s.st)
        return;
    if (sqlite3_step(s.st) != SQLITE_ROW)
        return;
    const int n = sqlite3_column_count(s.st);
    for (int i = 0; i < n; ++i) {
        QString col = QString::fromUtf8(sqlite3_column_name(s.st, i));
        QVariant v;
        switch (sqlite3_column_type(s.st, i)) {
        case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(s.st, i)); break;
        case SQLITE_FLOAT: v = sqlite3_column_double(s.st, i); break;
        case SQLITE_NULL: break;
        default:
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, i)), sqlite3_column_bytes(s.st, i));
        }
        for (const auto& f : m_fields)
            if (!f->isCalculated() && f->originColumn().compare(col, Qt::CaseInsensitive) == 0)
                r->values[f->index()] = toRaw(f.get(), v);
    }
}

void DataSet::writeUpdate()
{
    Connection* c = connection();
    const QString table = updateTable();
    const QString key = keyField();
    if (table.isEmpty() || key.isEmpty())
        throw DbError(QStringLiteral("%1: no key to write the record by.").arg(objectName()));
    int keyIndex = -1;
    for (const auto& f : m_fields)
        if (!f->isCalculated() && (f->originColumn().compare(key, Qt::CaseInsensitive) == 0 ||
                                   (keyIndex < 0 && f->fieldName().compare(key, Qt::CaseInsensitive) == 0)))
            if (keyIndex < 0)
                keyIndex = f->index();
    if (keyIndex < 0)
        throw DbError(QStringLiteral("%1: the key field '%2' is not among the fields.").arg(objectName(), key));
    Row* r = currentRow();
    QStringList sets;
    QVariantMap params;
    QSet<QString> used;
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QVariant& v = r->values[f->index()];
        const QVariant& o = f->index() < m_backup.size() ? m_backup[f->index()] : QVariant();
        bool same = (v.isNull() || !v.isValid()) ? (o.isNull() || !o.isValid()) : (v == o);
        if (same)
            continue;
        QString col = f->originColumn();
        if (used.contains(col.toLower()))
            continue;
        used.insert(col.toLower());
        QString p = QStringLiteral("p%1").arg(sets.size());
        sets << QStringLiteral("\"%1\" = :%2").arg(col, p);
        params.insert(p, storageValue(f.get(), v));
    }
    if (sets.isEmpty())
        return;
    params.insert(QStringLiteral("k0"), m_backup.value(keyIndex));
    QString sql = QStringLiteral("update \"%1\" set %2 where \"%3\" = :k0;").arg(table, sets.join(", "), key);
    int changed = c->exec(sql, params);
    if (changed == 0)
        throw DbError(QStringLiteral("The record was not found for updating; it may have been deleted by another user."));
}

void DataSet::updateRecord()
{
    if (!isEditing() || m_updatingRecord)
        return;
    m_updatingRecord = true;
    try {
        for (DataSource* s : dataSources())
            s->runUpdateRecordHooks();
    } catch (...) {
        m_updatingRecord = false;
        throw;
    }
    m_updatingRecord = false;
}

void DataSet::post()
{
    if (!isEditing())
        return;
    updateRecord();
    if (!isEditing())
        return;
    fire(beforePost);
    Row* r = currentRow();
    validateRow(*r);
    if (m_state == DataSetState::Insert)
        writeInsert();
    else if (m_modified)
        writeUpdate();
    m_state = DataSetState::Browse;
    m_backup.clear();
    m_modified = false;
    computeCalc(*r);
    notifyRow(m_cur);
    notifyState();
    fire(afterPost);
}

void DataSet::removeViewRow(int viewIndex)
{
    int rowIndex = m_view[size_t(viewIndex)];
    m_view.erase(m_view.begin() + viewIndex);
    m_rows.erase(m_rows.begin() + rowIndex);
    for (int& v : m_view)
        if (v > rowIndex)
            --v;
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    m_bof = m_view.empty();
    m_eof = m_view.empty() || m_cur == int(m_view.size()) - 1;
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    fire(beforeCancel);
    if (m_state == DataSetState::Insert) {
        removeViewRow(m_cur);
        m_eof = m_view.empty();
        m_bof = m_view.empty();
    } else if (Row* r = currentRow()) {
        std::copy(m_backup.begin(), m_backup.end(), r->values);
    }
    m_state = DataSetState::Browse;
    m_backup.clear();
    m_modified = false;
    notifyReset();
    notifyState();
    notifyScrolled();
    fire(afterCancel);
}

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    updateRecord();
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::deleteRecord()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw DbError(QStringLiteral("Cannot perform this operation on an empty data set."));
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the data set is read-only.").arg(objectName()));
    if (m_state == DataSetState::Edit)
        cancel();
    doBeforeDelete();
    fire(beforeScroll);
    const QString table = updateTable();
    const QString key = keyField();
    if (table.isEmpty() || key.isEmpty())
        throw DbError(QStringLiteral("%1: no key to delete the record by.").arg(objectName()));
    Field* kf = nullptr;
    for (const auto& f : m_fields)
        if (!f->isCalculated() && f->originColumn().compare(key, Qt::CaseInsensitive) == 0) {
            kf = f.get();
            break;
        }
    if (!kf)
        kf = findField(key);
    if (!kf)
        throw DbError(QStringLiteral("%1: the key field '%2' is not among the fields.").arg(objectName(), key));
    connection()->exec(QStringLiteral("delete from \"%1\" where \"%2\" = :k0;").arg(table, key),
                       {{QStringLiteral("k0"), kf->value()}});
    removeViewRow(m_cur);
    notifyReset();
    notifyScrolled();
    fire(afterDelete);
    fire(afterScroll);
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

void DataSet::disableControls() { ++m_disableCount; }

void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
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

void DataSet::notifyReset()
{
    if (m_disableCount) { m_pendingReset = true; return; }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->dataReset();
}

void DataSet::notifyScrolled()
{
    if (m_disableCount) { m_pendingReset = true; return; }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->scrolled();
}

void DataSet::notifyState()
{
    if (m_disableCount) { m_pendingReset = true; return; }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->stateChanged();
}

void DataSet::notifyRow(int row)
{
    if (m_disableCount) { m_pendingReset = true; return; }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->rowChanged(row);
}

void DataSet::notifyField(Field* f)
{
    if (m_disableCount) { m_pendingReset = true; return; }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->fieldChanged(f);
}

QVariant* DataSet::CellArena::alloc(int n)
{
    if (used + size_t(n) > capacity) {
        const size_t block = std::max<size_t>(size_t(n) * 2048, 4096);
        blocks.push_back(std::make_unique<QVariant[]>(block));
        used = 0;
        capacity = block;
    }
    QVariant* p = blocks.back().get() + used;
    used += size_t(n);
    return p;
}

// --- Query -----------------------------------------------------------------------

Query::Query(QObject* parent) : DataSet(parent) {}

void Query::setSql(const QStringList& lines)
{
    m_lines = lines;
    DataSet::setCommandText(lines.join('\n'));
}

void Query::addSql(const QString& line)
{
    m_lines << line;
    DataSet::setCommandText(m_lines.join('\n'));
}

void Query::clearSql()
{
    m_lines.clear();
    DataSet::setCommandText(QString());
}

void Query::setCommandText(const QString& sql)
{
    m_lines = sql.split('\n');
    DataSet::setCommandText(sql);
}

int Query::execSQL() { return execPlain(); }

int Query::execPlain()
{
    m_rowsAffected = connection()->exec(commandText(), params());
    return m_rowsAffected;
}

} // namespace kit
