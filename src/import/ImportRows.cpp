/*
 * Takes a sheet's rows to the database in steps. PrepareRows reads the cells under the chosen
 * fields and gives each row its values or a reason for refusal; MissingMaterials and
 * MissingObjects then tell what those rows refer to that does not exist yet. StoreRows writes the
 * good rows in one transaction, with References turning names into keys and RowWriter doing the
 * inserts, and collects the refused ones, which SaveRefusedRows writes to a file. A non-empty
 * reason marks a row as refused through all the steps.
 */
#include "import/ImportRows.h"

#include "access/Rights.h"
#include "access/ZundADODataSet.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/data/DbError.h>
#include <kit/data/Field.h>
#include <kit/data/Money.h>
#include <kit/ui/Abort.h>

#include <sqlite3.h>

#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

namespace {

// The form in which names are compared: " Cement " equals "cement". Unlike FoldTitle it keeps
// inner spaces, dots and ё, so names differing in these are different names.
QString fold(const QVariant& v)
{
    return v.toString().trimmed().toCaseFolded();
}

// The field that must hold something for a row to be stored.
QString requiredField(ImportList list)
{
    switch (list) {
    case ImportList::Works:
        return QStringLiteral("Name_Work");
    case ImportList::Supply:
    case ImportList::Materials:
        return QStringLiteral("Name_Material");
    case ImportList::Persons:
        return QStringLiteral("FIO");
    }
    return {};
}

// The separator, a control character not expected in typed text, keeps the pairs "ab" + "c" and
// "a" + "bc" apart.
QString materialKey(const QString& name, const QString& mark)
{
    return name.trimmed().toCaseFolded() + QChar(0x1F) + mark.trimmed().toCaseFolded();
}

// The catalogues a list refers to, read once, with what this import adds.
class References {
public:
    explicit References(kit::Connection* c)
        : m_c(c)
    { }

    std::optional<int> currency(const QString& text)
    {
        // A sign is tried first, so the table is read only when some text is not recognised as
        // one.
        if (const std::optional<int> id = CurrencyOfSign(text))
            return id;
        // The empty map stands for "not read yet", so a table without rows is asked again on the
        // next call.
        if (m_currencies.isEmpty())
            for (const QVariantList& r :
                 m_c->select(QStringLiteral("select ID_Currency, Name_Currency from Currency;")).rows)
                m_currencies.insert(fold(r.value(1)), r.value(0).toInt());
        const auto it = m_currencies.constFind(text.trimmed().toCaseFolded());
        if (it == m_currencies.constEnd())
            return std::nullopt;
        return *it;
    }

    // A catalogue row by its name, made when there is none.
    qint64 lookup(const ImportField& f, const QString& name)
    {
        // The reference stays valid through the function because nothing else is added to
        // m_lookups meanwhile.
        QHash<QString, qint64>& names = m_lookups[f.table];
        // A separate set remembers what was read, since an empty catalogue leaves an empty map
        // that looks unread.
        if (!m_lookupsRead.contains(f.table)) {
            m_lookupsRead.insert(f.table);
            for (const QVariantList& r :
                 m_c->select(QStringLiteral("select %1, %2 from [%3];").arg(f.key, f.nameColumn, f.table))
                     .rows)
                names.insert(fold(r.value(1)), r.value(0).toLongLong());
        }
        const QString k = name.trimmed().toCaseFolded();
        if (const auto it = names.constFind(k); it != names.constEnd())
            return *it;
        // Table and column names come from the field tables in the code and are put into the text;
        // the name comes from the sheet and is bound as a parameter.
        const qint64 id =
            m_c->insertRow(QStringLiteral("insert into [%1] (%2) values (:n);").arg(f.table, f.nameColumn),
                           {{QStringLiteral("n"), name.trimmed()}}, f.key);
        // Remembered at once, so a new name that stands in twenty rows makes one catalogue row,
        // not twenty.
        names.insert(k, id);
        return id;
    }

    void readMaterials()
    {
        if (m_materialsRead)
            return;
        m_materialsRead = true;
        for (const QVariantList& r :
             m_c->select(QStringLiteral("select ID_Material, Name_Material, Mark_Material from Materials;"))
                 .rows) {
            const qint64 id = r.value(0).toLongLong();
            m_materials.insert(materialKey(r.value(1).toString(), r.value(2).toString()), id);
            // Materials that share a name overwrite each other here, so the last one read answers
            // for the name alone.
            m_materialNames.insert(r.value(1).toString().trimmed().toCaseFolded(), id);
        }
    }
    // A material by name and mark; without a mark, by name alone.
    std::optional<qint64> material(const QString& name, const QString& mark)
    {
        readMaterials();
        if (const auto it = m_materials.constFind(materialKey(name, mark)); it != m_materials.constEnd())
            return *it;
        // The name alone counts only when no mark is given. With "Paint" marked "Red" in the
        // catalogue, "Paint" without a mark finds it, but "Paint" marked "Blue" finds nothing.
        if (mark.trimmed().isEmpty())
            if (const auto it = m_materialNames.constFind(name.trimmed().toCaseFolded());
                it != m_materialNames.constEnd())
                return *it;
        return std::nullopt;
    }
    qint64 makeMaterial(const QString& name, const QString& mark)
    {
        // An empty mark is stored as null. Read back it becomes an empty string, so materialKey
        // gives the same key either way.
        const qint64 id = m_c->insertRow(
            QStringLiteral("insert into Materials (Name_Material, Mark_Material) values (:n, :m);"),
            {{QStringLiteral("n"), name.trimmed()},
             {QStringLiteral("m"), mark.trimmed().isEmpty() ? QVariant() : QVariant(mark.trimmed())}},
            QStringLiteral("ID_Material"));
        m_materials.insert(materialKey(name, mark), id);
        m_materialNames.insert(name.trimmed().toCaseFolded(), id);
        return id;
    }

    void readObjects()
    {
        if (m_objectsRead)
            return;
        m_objectsRead = true;
        for (const QVariantList& r :
             m_c->select(QStringLiteral("select ID, Path, Title from ObjectTree;")).rows) {
            const qint64 id = r.value(0).toLongLong();
            // An object without a path is known by its title.
            const QString path =
                r.value(1).toString().isEmpty() ? r.value(2).toString() : r.value(1).toString();
            m_objects.insert(path.trimmed().toCaseFolded(), id);
            m_objectPaths.insert(id, path);
            const QString title = r.value(2).toString().trimmed().toCaseFolded();
            // The right side is evaluated before the left (C++17), so contains() looks before
            // operator[] adds the title. Objects 5 and 9 with one title leave 5 and then -1, and a
            // third keeps -1; object() accepts only keys above zero.
            m_titles[title] = m_titles.contains(title) ? -1 : id; // a title used twice names none
        }
    }
    // An object by its path, or by a title no other object has.
    std::optional<qint64> object(const QString& path)
    {
        readObjects();
        const QString k = path.trimmed().toCaseFolded();
        // A full path wins over a title, so an object whose path is "roof" is taken even when
        // others bear that title.
        if (const auto it = m_objects.constFind(k); it != m_objects.constEnd())
            return *it;
        if (const auto it = m_titles.constFind(k); it != m_titles.constEnd() && *it > 0)
            return *it;
        return std::nullopt;
    }
    // A new object under the given one, titled by the path's last part.
    qint64 makeObject(const QString& path, qint64 owner)
    {
        // The owner's path comes from the map that readObjects fills, so reading has to come
        // first.
        readObjects();
        // Only the last part becomes an object: "A/B/C" under an owner with the path "Site" makes
        // "Site/C", and no objects for "A" and "B".
        const QString title = path.section(QLatin1Char('/'), -1).trimmed();
        const QString ownerPath = m_objectPaths.value(owner);
        const QString full = ownerPath.isEmpty() ? title : ownerPath + QLatin1Char('/') + title;
        const qint64 id = m_c->insertRow(
            QStringLiteral("insert into ObjectTree (OwnerID, Title, Path) values (:o, :t, :p);"),
            {{QStringLiteral("o"), owner}, {QStringLiteral("t"), title}, {QStringLiteral("p"), full}},
            QStringLiteral("ID"));
        // Kept under the sheet's spelling as well as the real path, so the next row with "A/B/C"
        // finds this object instead of making another.
        m_objects.insert(path.trimmed().toCaseFolded(), id);
        m_objects.insert(full.toCaseFolded(), id);
        m_objectPaths.insert(id, full);
        return id;
    }

private:
    kit::Connection* m_c;
    QHash<QString, int> m_currencies;
    QHash<QString, QHash<QString, qint64>> m_lookups;
    QSet<QString> m_lookupsRead;
    bool m_materialsRead = false;
    QHash<QString, qint64> m_materials, m_materialNames;
    bool m_objectsRead = false;
    QHash<QString, qint64> m_objects, m_titles;
    QHash<qint64, QString> m_objectPaths;
};

// Writes the rows of one table: on the file one prepared statement per set
// of columns a row fills (a column left out keeps the engine's default),
// values in the forms the data sets store (cents, yes/no, ISO dates); on a
// server the connection's own insert.
class RowWriter {
public:
    RowWriter(kit::Connection* c, const QString& table, const QString& key)
        : m_c(c)
        , m_table(table)
        , m_key(key)
    { }
    // The statements belong to the writer and must be finalized before the connection is closed.
    // That is also why it can't be copied: two writers would finalize the same statements.
    ~RowWriter()
    {
        for (sqlite3_stmt* st : std::as_const(m_statements))
            sqlite3_finalize(st);
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Numbers are rounded here whatever they mean, quantities as well as money. Dates become ISO
    // text, which also sorts in date order.
    static QVariant stored(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::Double:
            return kit::format::roundMoney(v.toDouble());
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        default:
            return v;
        }
    }

    // The new row's key.
    qint64 insert(const QMap<QString, QVariant>& values)
    {
        // QMap gives its keys sorted, so equal sets of columns give equal text and share one
        // statement, and the values are bound in the order of the column list.
        const QStringList columns = values.keys();
        if (m_c->isServer()) {
            QStringList marks;
            QVariantMap params;
            for (int i = 0; i < columns.size(); ++i) {
                marks << QStringLiteral(":p%1").arg(i);
                params.insert(QStringLiteral("p%1").arg(i), stored(values.value(columns[i])));
            }
            return m_c->insertRow(
                QStringLiteral("insert into [%1] (%2) values (%3);")
                    .arg(m_table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                params, m_key);
        }
        const QString shape = columns.join(QLatin1Char(','));
        // A set of columns not met before gives null here and is prepared below; later rows with
        // the same set skip that.
        sqlite3_stmt* st = m_statements.value(shape);
        if (!st) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            const QByteArray sql = QStringLiteral("insert into \"%1\" (%2) values (%3);")
                                       .arg(m_table, shape, marks.join(QLatin1Char(',')))
                                       .toUtf8();
            // Logged when prepared, so the log shows a statement once per set of columns and not
            // once per row.
            m_c->logStatement(QString::fromUtf8(sql));
            if (sqlite3_prepare_v2(m_c->handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw kit::DbError(QString::fromUtf8(sqlite3_errmsg(m_c->handle())));
            m_statements.insert(shape, st);
        }
        // SQLite numbers its parameters from 1.
        int i = 1;
        for (const QString& column : columns) {
            const QVariant v = stored(values.value(column));
            switch (v.typeId()) {
            case QMetaType::Bool:
                sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                sqlite3_bind_int64(st, i, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(st, i, v.toDouble());
                break;
            // Whatever is left is bound as text, even an empty variant. A field without a value
            // therefore has to be missing from the map, not present as null, for the column to
            // keep its default.
            default: {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since t is gone before the
                // statement runs.
                sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
            ++i;
        }
        const int rc = sqlite3_step(st);
        // Reset before the result is checked, so the statement can serve the next row even after a
        // failure. The reset repeats a failed step's error, so the message read below is still the
        // insert's.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            throw kit::DbError(QString::fromUtf8(sqlite3_errmsg(m_c->handle())));
        // The rowid is the table's key when the key column is its integer primary key; m_key is
        // used only on a server.
        return sqlite3_last_insert_rowid(m_c->handle());
    }

private:
    kit::Connection* m_c;
    QString m_table, m_key;
    QHash<QString, sqlite3_stmt*> m_statements;
};

QString text(const ImportRow& r, const char* field)
{
    return r.values.value(QLatin1String(field)).toString();
}

} // namespace

// fields holds one field name per sheet column, empty for a column that is not imported. Nothing
// is thrown for a bad cell: all reasons of a row are gathered, so the user sees them together.
// Rows with no filled cell are dropped without a trace in the result.
QList<ImportRow> PrepareRows(const Sheet& sheet, int headerRow, const QStringList& fields, ImportList list)
{
    QList<ImportRow> out;
    const QString required = requiredField(list);
    for (int r = headerRow + 1; r < int(sheet.rows.size()); ++r) {
        const auto& cells = sheet.rows[size_t(r)];
        bool empty = true;
        for (const SheetCell& c : cells)
            empty = empty && c.isEmpty();
        if (empty)
            continue;
        ImportRow row;
        row.line = r + 1;
        QStringList reasons;
        for (int c = 0; c < fields.size(); ++c) {
            if (fields[c].isEmpty())
                continue;
            const ImportField* f = FindImportField(list, fields[c]);
            if (!f)
                continue;
            const CellReading cell = ReadCell(sheet.cell(r, c), *f);
            const QString title = CellText(sheet.cell(headerRow, c)).trimmed();
            if (!cell.ok()) {
                // Kept twice: by field without the title, and in the row's text with the sheet's
                // own title before it.
                row.cellReasons.insert(f->name, cell.reason);
                reasons << (title.isEmpty() ? cell.reason : QStringLiteral("%1: %2").arg(title, cell.reason));
                continue;
            }
            // An empty value is left out, which lets StoreRows tell "not given" by the field's
            // absence.
            if (!cell.value.isNull())
                row.values.insert(f->name, cell.value);
            if (cell.currency && f->kind == FieldKind::Money) {
                // A price in one currency and a sum in another can't share the row's single
                // currency, so the row is refused.
                if (row.currency && *row.currency != *cell.currency)
                    reasons << TranslateKey(QStringLiteral("TNS_IMPORT_TWO_CURRENCIES"));
                row.currency = cell.currency;
            }
        }
        // Asked only when nothing else is wrong: a name that could not be read already has its
        // reason.
        if (reasons.isEmpty() && row.values.value(required).toString().trimmed().isEmpty())
            reasons << TranslateKey(QStringLiteral("TNS_IMPORT_NO_NAME"));
        row.reason = reasons.join(QStringLiteral("; "));
        out.append(row);
    }
    return out;
}

// Gives each missing pair once, in the first row's spelling. StoreRows may make fewer: once
// "Paint" marked "Red" is made, a later "Paint" without a mark finds it by name, though both are
// listed here.
QList<QPair<QString, QString>> MissingMaterials(kit::Connection* c, const QList<ImportRow>& rows)
{
    References refs(c);
    QList<QPair<QString, QString>> out;
    QSet<QString> seen;
    for (const ImportRow& r : rows) {
        if (!r.reason.isEmpty())
            continue;
        const QString name = text(r, "Name_Material"), mark = text(r, "Mark_Material");
        if (name.trimmed().isEmpty() || refs.material(name, mark))
            continue;
        if (!seen.contains(materialKey(name, mark))) {
            seen.insert(materialKey(name, mark));
            out.append({name.trimmed(), mark.trimmed()});
        }
    }
    return out;
}

// Rows without a path are passed over, since StoreRows puts them under the object chosen in the
// options.
QStringList MissingObjects(kit::Connection* c, const QList<ImportRow>& rows)
{
    References refs(c);
    QStringList out;
    for (const ImportRow& r : rows) {
        const QString path = text(r, "Title").trimmed();
        if (r.reason.isEmpty() && !path.isEmpty() && !refs.object(path) &&
            !out.contains(path, Qt::CaseInsensitive))
            out << path;
    }
    return out;
}

ImportResult StoreRows(kit::Connection* c, const QList<ImportRow>& rows, const ImportOptions& options)
{
    const ImportList list = options.list;
    const QString rights = GetRights(ImportRightsTarget(list));
    // Asked before anything is read or written, so a user without the right to add leaves no
    // objects or catalogue rows behind.
    if (!RightsGrant(rights, QStringLiteral("A")))
        kit::abort();

    ImportResult result;
    const QString table = ImportTable(list), key = ImportKey(list);
    TZundADODataSet ds;
    ds.setObjectName(QStringLiteral("dsImport"));
    ds.setConnection(c);
    // The data set answers by the rights of the list's tab, taken above, so both checks use one
    // set of letters.
    ds.OnCheckAccess = [rights](QObject*, const QString& letter, bool& allow) {
        allow = RightsGrant(rights, letter);
    };
    // With no key equal to 0 this opens the table without loading any of its rows.
    ds.setCommandText(QStringLiteral("select * from [%1] where %2 = 0;").arg(table, key));
    ds.setKeyField(key);
    // Taken when neither the row's amounts nor its currency column name one; DefaultCurrencyId
    // steps in when the query gives no value.
    const int defaultCurrency = [&] {
        const QVariant v = c->scalar(QStringLiteral("select ICurrency from DefaultCurrency;"));
        return v.isValid() ? v.toInt() : DefaultCurrencyId;
    }();
    const qint64 total = rows.size();
    try {
        c->writeTransaction([&] {
            // Counts, caches and statements all start anew inside the body. If it were run again
            // after a rollback, kept caches would hold keys of rows that no longer exist.
            result = ImportResult {};
            References refs(c);
            // Holds the names in the table and those met in this import, so a person given twice
            // in the sheet is added once.
            QSet<QString> persons;
            if (list == ImportList::Persons)
                for (const QVariantList& r : c->select(QStringLiteral("select FIO from Persons;")).rows)
                    persons.insert(fold(r.value(0)));
            // The list's own data set asks for the rights a typed row needs:
            // reading to open it, adding to insert.
            if (ds.isActive())
                ds.close();
            ds.open();
            ds.append();
            ds.cancel();
            RowWriter writer(c, table, key);
            qint64 done = 0;
            for (const ImportRow& row : rows) {
                // Called before each row with the number of rows passed so far, from 0; a false
                // answer stops the whole import, not just this row.
                if (options.progress && !options.progress(done, total))
                    kit::abort();
                ++done;
                if (!row.reason.isEmpty()) {
                    result.refused.append({row.line, row.reason});
                    continue;
                }
                QString refusal;
                // What the row refers to, found (or made) before it is written.
                QMap<QString, QVariant> values;
                std::optional<int> currency = row.currency;
                if (row.values.contains(QStringLiteral("Name_Currency"))) {
                    const QString name = text(row, "Name_Currency");
                    const std::optional<int> id = refs.currency(name);
                    if (!id)
                        refusal = TranslateFormat(QStringLiteral("TNS_IMPORT_NO_CURRENCY"), {name});
                    else if (currency && *currency != *id)
                        refusal = TranslateKey(QStringLiteral("TNS_IMPORT_TWO_CURRENCIES"));
                    else
                        currency = id;
                }
                if (list == ImportList::Persons) {
                    const QString fio = fold(row.values.value(QStringLiteral("FIO")));
                    if (persons.contains(fio)) {
                        // Neither added nor refused: such rows are only counted and don't reach
                        // the file of refused rows.
                        ++result.alreadyThere;
                        continue;
                    }
                    persons.insert(fio);
                }
                // The later steps run only while there is no refusal, so a row refused for its
                // currency doesn't make an object or a material.
                if (refusal.isEmpty() && list == ImportList::Works) {
                    const QString path = text(row, "Title").trimmed();
                    std::optional<qint64> object;
                    if (path.isEmpty())
                        object =
                            options.objectId > 0 ? std::optional<qint64>(options.objectId) : std::nullopt;
                    else {
                        object = refs.object(path);
                        // A new object needs an owner, so without a chosen object an unknown path
                        // is refused even when making objects is allowed.
                        if (!object && options.createObjects && options.objectId > 0)
                            object = refs.makeObject(path, options.objectId);
                    }
                    if (!object)
                        refusal = TranslateFormat(QStringLiteral("TNS_IMPORT_NO_OBJECT"), {path});
                    else
                        values.insert(QStringLiteral("IObject"), *object);
                }
                if (refusal.isEmpty() && list == ImportList::Supply) {
                    const QString name = text(row, "Name_Material"), mark = text(row, "Mark_Material");
                    std::optional<qint64> material = refs.material(name, mark);
                    if (!material && options.createMaterials)
                        material = refs.makeMaterial(name, mark);
                    if (!material)
                        refusal = TranslateFormat(QStringLiteral("TNS_IMPORT_NO_MATERIAL"), {name.trimmed()});
                    else
                        values.insert(QStringLiteral("IMaterial"), *material);
                }
                if (!refusal.isEmpty()) {
                    result.refused.append({row.line, refusal});
                    continue;
                }
                for (const ImportField& f : ImportFields(list)) {
                    const auto it = row.values.constFind(f.name);
                    // A column the sheet doesn't give is left out of the insert and keeps the
                    // database's default.
                    if (it == row.values.constEnd())
                        continue;
                    switch (f.kind) {
                    case FieldKind::Lookup:
                        // Comes after the refusals above, as it may add a row to the catalogue.
                        values.insert(f.column, refs.lookup(f, it->toString()));
                        break;
                    // These three are stored as keys, in ICurrency, IObject and IMaterial, which
                    // are set outside this loop.
                    case FieldKind::Currency:
                    case FieldKind::Object:
                    case FieldKind::Material:
                        break;
                    default:
                        // In supply the mark only helped to find the material; in the materials
                        // list it is a column of its own and is written.
                        if (!(list == ImportList::Supply && f.name == QLatin1String("Mark_Material")))
                            values.insert(f.name, *it);
                    }
                }
                if (list == ImportList::Works || list == ImportList::Supply) {
                    values.insert(QStringLiteral("ICurrency"), currency.value_or(defaultCurrency));
                    // The sum of a row that gives none: quantity times price, as
                    // the calculate button makes it.
                    const QString quantity =
                        list == ImportList::Works ? QStringLiteral("Units") : QStringLiteral("Amount");
                    // Units 3 at UnitPrice 12.50 give Summa 37.50. A sum the sheet does give is
                    // kept, even when it differs from the product.
                    if (!values.contains(QStringLiteral("Summa")) &&
                        values.contains(QStringLiteral("UnitPrice")) && values.contains(quantity))
                        values.insert(QStringLiteral("Summa"),
                                      kit::Money::fromValue(values.value(QStringLiteral("UnitPrice")))
                                          .times(values.value(quantity))
                                          .toDouble());
                }
                qint64 newKey = 0;
                auto write = [&] { newKey = writer.insert(values); };
                // On the file SQLite undoes a failed insert by itself and the transaction goes on,
                // so no savepoint is needed.
                try {
                    // On a server a failed statement ends the transaction: each
                    // row has a savepoint of its own there.
                    if (c->isServer())
                        c->writeTransaction(write);
                    else
                        write();
                } catch (const kit::DbConflictError&) {
                    // A conflict or a busy database concerns the transaction and not this row, so
                    // it goes on to the outer writeTransaction instead of becoming a refusal.
                    throw;
                } catch (const kit::DbBusyError&) {
                    throw;
                } catch (const kit::DbError& e) {
                    // Any other database error costs only this row. Objects, materials and
                    // catalogue rows made for it earlier stay in the transaction.
                    result.refused.append({row.line, QString::fromUtf8(e.what())});
                    continue;
                }
                result.newKeys.append(newKey);
                ++result.added;
            }
            // The last call reports everything done; its answer is not looked at, as nothing is
            // left to stop.
            if (options.progress)
                options.progress(total, total);
        });
    } catch (const kit::Abort&) {
        if (!RightsGrant(rights, QStringLiteral("A")))
            throw;
        // Rows counted before the stop are forgotten, so a cancelled import reports nothing added.
        result = ImportResult {};
        result.cancelled = true;
    }
    return result;
}

// Writes semicolon-separated text: the header row, then the refused rows with all the sheet's
// columns, imported or not, and the reason in one column more. headerRow and the sheet must be
// those given to PrepareRows, or the line numbers point at other rows.
void SaveRefusedRows(const QString& path, const Sheet& sheet, int headerRow, const ImportResult& result)
{
    // QSaveFile replaces the target only on commit, so a failure on the way leaves an earlier file
    // as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(f.errorString().toStdString());
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    auto quoted = [](QString s) {
        // A cell with a separator, quote or line break is put in quotes and its own quotes are
        // doubled: 5" pipe becomes "5"" pipe".
        if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')))
            s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return s;
    };
    const int columns = sheet.columnCount();
    auto line = [&](int r, const QString& last) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << quoted(CellText(sheet.cell(r, c)));
        cells << quoted(last);
        out << cells.join(QLatin1Char(';')) << "\n";
    };
    line(headerRow, TranslateKey(QStringLiteral("TNS_IMPORT_REASON")));
    for (const ImportRefusal& r : result.refused)
        line(r.line - 1, r.reason);
    // The stream has a buffer of its own; without the flush its last part would miss the commit.
    out.flush();
    if (!f.commit())
        throw std::runtime_error(f.errorString().toStdString());
}

// Also accepts a title that only one object has. Each call reads the whole ObjectTree, so for many
// paths one shared References is the better way.
std::optional<qint64> FindObjectByPath(kit::Connection* c, const QString& path)
{
    References refs(c);
    return refs.object(path);
}
