#include "DataSet.h"
#include "DataSetSupport.h"
#include "DataSource.h"
#include "FilterExpression.h"

#include "kit/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kit {

using detail::splitNames;
using detail::Stmt;

namespace {

// The condition that a column still holds what this copy read, compared
// the way the data set cached it: money rounded to the cent it shows (a
// stored 1.005 reads as 1.01), other fractions within their rounding,
// dates and times as points in time whatever their text.
QString stillHolds(const Field* f, const QString& column, const QString& param, const QVariant& old,
                   Engine engine, QVariantMap& params)
{
    const QString c = QStringLiteral("\"%1\"").arg(column);
    if (!old.isValid() || old.isNull())
        return c + QStringLiteral(" is null");
    switch (f->dataType()) {
    case FieldType::Decimal:
        params.insert(param, old.toDouble());
        return QStringLiteral("abs(%1 - :%2) < 0.00501").arg(c, param);
    case FieldType::Float:
        params.insert(param, old.toDouble());
        return QStringLiteral("abs(%1 - :%2) <= 0.000000001 * abs(:%2)").arg(c, param);
    case FieldType::DateTime:
        if (engine == Engine::PostgreSQL) {
            // A typed parameter: the server compares it as a time.
            const QDateTime dt =
                old.typeId() == QMetaType::QString ? format::isoToDateTime(old.toString()) : old.toDateTime();
            params.insert(param, dt.isValid() ? QVariant(dt) : old);
            return QStringLiteral("%1 = :%2").arg(c, param);
        }
        params.insert(param, old);
        // The text itself as well: one that is no date has no julianday.
        return QStringLiteral("(%1 = :%2 or julianday(%1) = julianday(:%2))").arg(c, param);
    default:
        params.insert(param, old);
        return QStringLiteral("%1 = :%2").arg(c, param);
    }
}

// The rows a write changed. On the file the statement counts no row that a
// view's instead-of trigger wrote, so the connection's running total tells.
int rowsWritten(Connection* c, const QString& table, const QString& sql, const QVariantMap& params)
{
    // Views on the file take the longer way, with the total read before and after the write. That
    // total also counts rows changed by triggers, so the result may exceed the rows named by the
    // statement; the callers only tell zero from more.
    if (c->engine() != Engine::SQLite || !c->isView(table))
        return c->exec(sql, params);
    const qlonglong before = c->scalar(QStringLiteral("select total_changes();")).toLongLong();
    c->exec(sql, params);
    return int(c->scalar(QStringLiteral("select total_changes();")).toLongLong() - before);
}

} // namespace

// --- editing ------------------------------------------------------------------

void DataSet::computeCalc(int r)
{
    if (!onCalcFields || m_calcDefs.empty())
        return;
    DataSetState saved = m_state;
    int savedRow = m_calcRow;
    m_state = DataSetState::CalcFields;
    m_calcRow = r;
    for (const auto& f : m_fields)
        if (f->isCalculated())
            m_rows.set(r, f->index(), QVariant());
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
    // No change passes under a read still going on.
    waitForRead();
    if (m_view.empty()) {
        insert();
        return;
    }
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the data set is read-only.").arg(objectName()));
    doBeforeEdit();
    const int row = currentRow();
    m_backup.resize(qsizetype(m_fields.size()));
    for (int i = 0; i < int(m_fields.size()); ++i)
        m_backup[i] = m_rows.value(row, i);
    m_state = DataSetState::Edit;
    m_modified = false;
    notifyState();
    fire(afterEdit);
}

void DataSet::insert()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: the data set is closed.").arg(objectName()));
    waitForRead();
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the data set is read-only.").arg(objectName()));
    checkBrowseMode();
    doBeforeInsert();
    fire(beforeScroll);
    const int row = m_rows.appendRow(m_nextId++);
    int pos = m_cur < 0 ? 0 : m_cur;
    m_view.insert(m_view.begin() + pos, row);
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
                m_rows.set(row, fi, toRaw(m_fields[size_t(fi)].get(), mf->value()));
        }
    }
    m_modified = false;
    ++m_rowsSerial;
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
    waitForRead();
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

void DataSet::validateRow(int r) const
{
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QVariant v = m_rows.value(r, f->index());
        if (!v.isValid() || v.isNull())
            continue;
        if (f->dataType() == FieldType::String && f->size() > 0 && v.toString().size() > f->size())
            throw DbError(kitText(KitText::TooLong).arg(f->displayLabel()).arg(f->size()));
    }
}

QVariant DataSet::storageValue(const Field* f, const QVariant& raw) const
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (f->dataType()) {
    // A yes/no goes as one: the file stores 1 or 0, the server's column is boolean.
    case FieldType::Boolean:
        return QVariant(raw.toBool());
    case FieldType::Decimal:
        return QVariant(format::roundMoney(raw.toDouble()));
    default:
        return raw;
    }
}

void DataSet::writeInsert()
{
    Connection* c = connection();
    const QString table = updateTable();
    if (table.isEmpty())
        throw DbError(QStringLiteral("%1: no table to write to.").arg(objectName()));
    const int r = currentRow();
    QStringList cols, marks;
    QVariantMap params;
    QSet<QString> used;
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QVariant v = m_rows.value(r, f->index());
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
    QString sql = cols.isEmpty() ? QStringLiteral("insert into \"%1\" default values;").arg(table)
                                 : QStringLiteral("insert into \"%1\" (%2) values (%3);")
                                       .arg(table, cols.join(", "), marks.join(", "));
    // The server names the new row's key itself; a file's row is found by
    // its rowid.
    const QString keyColumn = c->isServer() ? c->primaryKey(table) : QString();
    const qint64 id = c->insertRow(sql, params, keyColumn);
    if (c->isServer() && keyColumn.isEmpty())
        return;

    // Read back the key and the defaults the engine filled in.
    const QString where =
        keyColumn.isEmpty() ? QStringLiteral("rowid") : QStringLiteral("\"%1\"").arg(keyColumn);
    const Connection::Rows back = c->select(
        QStringLiteral("select * from \"%1\" where %2 = :k;").arg(table, where), {{QStringLiteral("k"), id}});
    if (back.rows.isEmpty())
        return;
    const QVariantList& values = back.rows.first();
    for (int i = 0; i < back.columns.size() && i < values.size(); ++i) {
        const QString& col = back.columns[i];
        for (const auto& f : m_fields)
            if (!f->isCalculated() && f->originColumn().compare(col, Qt::CaseInsensitive) == 0)
                m_rows.set(r, f->index(), toRaw(f.get(), values[i]));
    }
}

int DataSet::writeKeyIndex() const
{
    const QString key = keyField();
    int keyIndex = -1;
    for (const auto& f : m_fields)
        if (!f->isCalculated() &&
            (f->originColumn().compare(key, Qt::CaseInsensitive) == 0 ||
             (keyIndex < 0 && f->fieldName().compare(key, Qt::CaseInsensitive) == 0)))
            if (keyIndex < 0)
                keyIndex = f->index();
    return keyIndex;
}

void DataSet::writeUpdate()
{
    Connection* c = connection();
    const QString table = updateTable();
    const QString key = keyField();
    if (table.isEmpty() || key.isEmpty())
        throw DbError(QStringLiteral("%1: no key to write the record by.").arg(objectName()));
    const int keyIndex = writeKeyIndex();
    if (keyIndex < 0)
        throw DbError(
            QStringLiteral("%1: the key field '%2' is not among the fields.").arg(objectName(), key));
    const int r = currentRow();
    QStringList sets, checks;
    QVariantMap params;
    QSet<QString> used;
    const Engine engine = c->engine();
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QVariant v = m_rows.value(r, f->index());
        const QVariant& o = f->index() < m_backup.size() ? m_backup[f->index()] : QVariant();
        bool same = (v.isNull() || !v.isValid()) ? (o.isNull() || !o.isValid()) : (v == o);
        if (same)
            continue;
        QString col = f->originColumn();
        if (used.contains(col.toLower()))
            continue;
        used.insert(col.toLower());
        const int n = int(sets.size());
        QString p = QStringLiteral("p%1").arg(n);
        sets << QStringLiteral("\"%1\" = :%2").arg(col, p);
        params.insert(p, storageValue(f.get(), v));
        // Only what this copy changes must be as it read it: another
        // user's change of another column stays, and is not written over.
        checks << stillHolds(f.get(), col, QStringLiteral("o%1").arg(n), o, engine, params);
    }
    if (sets.isEmpty())
        return;
    params.insert(QStringLiteral("k0"), m_backup.value(keyIndex));
    QString sql = QStringLiteral("update \"%1\" set %2 where \"%3\" = :k0 and %4;")
                      .arg(table, sets.join(", "), key, checks.join(QStringLiteral(" and ")));
    if (rowsWritten(c, table, sql, params) > 0)
        return;
    const bool stillThere =
        c->scalar(QStringLiteral("select count(*) from \"%1\" where \"%2\" = :k0;").arg(table, key),
                  {{QStringLiteral("k0"), params.value(QStringLiteral("k0"))}})
            .toLongLong() > 0;
    if (stillThere)
        throw DbConflictError(DbConflictError::Kind::Changed, kitText(KitText::ChangedByAnotherUser));
    throw DbConflictError(DbConflictError::Kind::Deleted, kitText(KitText::DeletedByAnotherUser));
}

void DataSet::showStoredRow(const QVariant& key)
{
    const int keyIndex = writeKeyIndex();
    // Field name and position are taken before requery(), which reads the rows again and goes to
    // the first one.
    const QString keyName = keyIndex >= 0 ? m_fields[size_t(keyIndex)]->fieldName() : QString();
    const int recordAt = recNo();
    requery();
    if (!keyName.isEmpty() && key.isValid() && !key.isNull() && locate(keyName, key))
        return;
    // The row is gone: its neighbour takes its place.
    if (!m_view.empty() && recordAt > 1)
        setRecNo(std::min(recordAt, recordCount()));
}

void DataSet::showRefusedRow(const QVariant& key)
{
    showStoredRow(key);
    try {
        fire(afterConflict);
    } catch (const std::exception& e) {
        // The refusal is what the user must hear of.
        logError(QStringLiteral("data set %1").arg(objectName()), QString::fromUtf8(e.what()));
    } catch (...) {
        logError(QStringLiteral("data set %1").arg(objectName()), QStringLiteral("after a refused write"));
    }
}

QString DataSet::rowAsRead(const QString& key, int keyIndex, QVariantMap& params) const
{
    const int r = currentRow();
    const Engine engine = connection()->engine();
    params.insert(QStringLiteral("k0"), m_rows.value(r, keyIndex));
    QStringList checks {QStringLiteral("\"%1\" = :k0").arg(key)};
    QSet<QString> used {key.toLower()};
    // Every column read, shown or not: whatever another user changed would
    // go with the row.
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->originColumn().isEmpty())
            continue;
        const QString col = f->originColumn();
        if (used.contains(col.toLower()))
            continue;
        used.insert(col.toLower());
        checks << stillHolds(f.get(), col, QStringLiteral("o%1").arg(checks.size()),
                             m_rows.value(r, f->index()), engine, params);
    }
    return checks.join(QStringLiteral(" and "));
}

bool DataSet::rowStillThere(const QString& table, const QString& key, const QVariant& keyValue) const
{
    return connection()
               ->scalar(QStringLiteral("select count(*) from \"%1\" where \"%2\" = :k0;").arg(table, key),
                        {{QStringLiteral("k0"), keyValue}})
               .toLongLong() > 0;
}

void DataSet::checkRowAsRead()
{
    Connection* c = connection();
    const QString table = updateTable();
    const QString key = keyField();
    const int keyIndex = writeKeyIndex();
    if (!isActive() || m_view.empty() || table.isEmpty() || key.isEmpty() || keyIndex < 0)
        throw DbError(QStringLiteral("%1: no key to find the record by.").arg(objectName()));
    QVariantMap params;
    const QString where = rowAsRead(key, keyIndex, params);
    // On the server the row is held until the caller's transaction ends, so
    // no change comes between this look and the delete.
    const QString lock = c->isServer() ? QStringLiteral(" for update") : QString();
    const Connection::Rows found =
        c->select(QStringLiteral("select 1 from \"%1\" where %2%3;").arg(table, where, lock), params);
    if (found.rows.isEmpty() && rowStillThere(table, key, params.value(QStringLiteral("k0"))))
        throw DbConflictError(DbConflictError::Kind::Changed, kitText(KitText::ChangedByAnotherUser));
}

void DataSet::updateRecord()
{
    // The flag stops a hook that leads back here, for example through post(), from running the
    // hooks a second time.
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
    const int r = currentRow();
    validateRow(r);
    Connection* c = connection();
    const int abandoned = c->abandonedCount();
    // An insert reads back its key and defaults into the row; a write taken
    // back leaves the row as it was typed.
    QVariantList typed;
    if (m_state == DataSetState::Insert && r >= 0)
        for (int i = 0; i < m_rows.columnCount(); ++i)
            typed << m_rows.value(r, i);
    const auto restoreTyped = [&] {
        for (int i = 0; i < int(typed.size()); ++i)
            m_rows.set(r, i, typed[i]);
    };
    try {
        // One operation: a lock is waited for once, Retry writes again (a
        // write that failed busy wrote nothing).
        const auto write = [this] {
            if (m_state == DataSetState::Insert)
                writeInsert();
            else if (m_modified)
                writeUpdate();
        };
        if (afterWrite)
            c->writeTransaction([&] {
                write();
                fire(afterWrite);
            });
        else
            c->runOperation(write);
    } catch (const DbConflictError&) {
        // Nothing was written: what was typed goes, and the row shows what
        // the other user left.
        const int keyIndex = writeKeyIndex();
        const QVariant key = keyIndex >= 0 ? m_backup.value(keyIndex) : QVariant();
        m_keptAfterBusy = false;
        cancel();
        showRefusedRow(key);
        throw;
    } catch (...) {
        restoreTyped();
        // Given up: the record stays in edit with what was typed.
        if (c->abandonedCount() != abandoned)
            m_keptAfterBusy = true;
        throw;
    }
    m_keptAfterBusy = false;
    m_state = DataSetState::Browse;
    m_backup.clear();
    m_modified = false;
    computeCalc(r);
    notifyRow(m_cur);
    notifyState();
    fire(afterPost);
}

void DataSet::removeViewRow(int viewIndex)
{
    int rowIndex = m_view[size_t(viewIndex)];
    m_view.erase(m_view.begin() + viewIndex);
    m_rows.removeRow(rowIndex);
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
    // The user chose to keep this record a moment ago; a cancel on the way
    // back from that answer is the program's reflex, not the user's word.
    if (m_keptAfterBusy && connection() && connection()->hasGivenUp())
        return;
    m_keptAfterBusy = false;
    fire(beforeCancel);
    if (m_state == DataSetState::Insert) {
        removeViewRow(m_cur);
        m_eof = m_view.empty();
        m_bof = m_view.empty();
    } else if (const int r = currentRow(); r >= 0) {
        for (int i = 0; i < int(m_backup.size()) && i < m_rows.columnCount(); ++i)
            m_rows.set(r, i, m_backup[i]);
    }
    m_state = DataSetState::Browse;
    m_backup.clear();
    m_modified = false;
    ++m_rowsSerial;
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
    if (m_keptAfterBusy) {
        // Never saved, nor dropped, by a step that only passes by.
        Connection* c = connection();
        const Connection::BusyHooks& hooks = c->busyHooks();
        // Asked once per step: a No holds for the rest of it.
        if (c->hasGivenUp() || !hooks.askSaveKept || !hooks.askSaveKept())
            c->abandon(QStringLiteral("%1: the record kept after the database was busy is not saved yet.")
                           .arg(objectName()));
        post();
        return;
    }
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
    waitForRead();
    if (m_view.empty())
        throw DbError(kitText(KitText::EmptyDataSet));
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the data set is read-only.").arg(objectName()));
    if (m_state == DataSetState::Edit)
        cancel();
    m_deletedByHandler = false;
    // Refused: the row is read again by its key, as after a refused post.
    auto refused = [this] {
        const int keyIndex = writeKeyIndex();
        showRefusedRow(keyIndex >= 0 ? m_rows.value(currentRow(), keyIndex) : QVariant());
    };
    try {
        doBeforeDelete();
    } catch (const DbConflictError& e) {
        // A handler that deletes the row itself found it changed: nothing
        // went, and the row shows what the other user left.
        if (e.kind() == DbConflictError::Kind::Changed)
            refused();
        throw;
    }
    const bool deletedByHandler = std::exchange(m_deletedByHandler, false);
    fire(beforeScroll);
    // One operation, the key's lookup in the schema included.
    int deleted = 1;
    if (!deletedByHandler) {
        try {
            connection()->runOperation([this, &deleted] {
                const QString table = updateTable();
                const QString key = keyField();
                if (table.isEmpty() || key.isEmpty())
                    throw DbError(QStringLiteral("%1: no key to delete the record by.").arg(objectName()));
                const int at = writeKeyIndex();
                if (at < 0)
                    throw DbError(QStringLiteral("%1: the key field '%2' is not among the fields.")
                                      .arg(objectName(), key));
                // Only the row as this copy read it goes: another user's
                // change since is not deleted unseen.
                QVariantMap params;
                const QString where = rowAsRead(key, at, params);
                deleted =
                    rowsWritten(connection(), table,
                                QStringLiteral("delete from \"%1\" where %2;").arg(table, where), params);
                if (deleted == 0 && rowStillThere(table, key, params.value(QStringLiteral("k0"))))
                    throw DbConflictError(DbConflictError::Kind::Changed,
                                          kitText(KitText::ChangedByAnotherUser));
            });
        } catch (const DbConflictError&) {
            refused();
            throw;
        }
    }
    // A row another user deleted first leaves this view all the same.
    removeViewRow(m_cur);
    ++m_rowsSerial;
    notifyReset();
    notifyScrolled();
    fire(afterDelete);
    fire(afterScroll);
    if (deleted == 0)
        throw DbConflictError(DbConflictError::Kind::Deleted, kitText(KitText::DeletedByAnotherUser));
}

} // namespace kit
