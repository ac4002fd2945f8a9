#pragma once
#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "Field.h"
#include "RowStore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace kit {

namespace pg {
class PgResult;
}

class BackgroundRead;
class DataSource;
class FilterExpression;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// A statement's rows read into memory on open, with a cursor, editing by
// primary key and the events of the original data sets.
//
// Writes go to the one table named after "from" in the command text (or to
// updateTable() when set); each field knows its origin column, so joined and
// computed columns are never written. Every event is a plain callback: a
// callback may throw (kit::Abort included) and the operation then leaves the
// data set as it was.
class DataSet : public QObject {
    Q_OBJECT
public:
    // A subclass that checks rights before it opens or changes data skips
    // its checks while they are suspended (counted): statements the program
    // runs for its own bookkeeping, not on the user's behalf.
    void suspendChecks() { ++m_checksSuspended; }
    void resumeChecks() { --m_checksSuspended; }
    bool checksSuspended() const { return m_checksSuspended > 0; }

    using Event = std::function<void(DataSet&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    Connection* connection() const;
    void setConnection(Connection* c)
    {
        m_connection = c;
        m_masterRead.valid = false;
    }

    // --- command --------------------------------------------------------
    QString commandText() const { return m_commandText; }
    virtual void setCommandText(const QString& sql);
    // Parameter names in order of first appearance, without the colon.
    QStringList paramNames() const { return m_paramNames; }
    void setParam(const QString& name, const QVariant& v);
    QVariant param(const QString& name) const;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap& p);

    // The table writes go to; derived from the command text unless set.
    QString updateTable() const;
    void setUpdateTable(const QString& t) { m_updateTable = t; }
    // Key column(s) of the update table; derived from the schema unless set.
    QString keyField() const;
    void setKeyField(const QString& k) { m_keyField = k; }

    // --- master link ----------------------------------------------------
    // With parameters, the master's current row fills them (by name, else in
    // order) and the data set is read again on every master move. Without
    // parameters, the cached rows are filtered: indexField[i] = masterField[i].
    void setMasterSource(DataSource* src);
    DataSource* masterSource() const { return m_masterSource; }
    void setMasterFields(const QString& fields); // "A;B"
    QString masterFields() const { return m_masterFields.join(';'); }
    // ADO's index field names: the detail key of an unparameterised master
    // link and, as well, the client sort order ("A DESC , B").
    void setIndexFieldNames(const QString& names);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // --- client filter and sort ----------------------------------------
    // Expression: comparisons "F = 'x'", "<>", "<", ">", "<=", ">=", "LIKE"
    // joined by AND / OR with parentheses; NULL; strings with doubled quotes.
    // Throws DbError for an expression it cannot read.
    void setFilter(const QString& expr);
    QString filter() const { return m_filterText; }
    void setFiltered(bool f);
    bool isFiltered() const { return m_filtered; }
    // "A DESC , B"; empty removes the order.
    void setSort(const QString& order);
    QString sort() const { return m_sortText; }

    // --- calculated fields ----------------------------------------------
    // Declared before open; onCalcFields fills them row by row.
    Field* addCalcField(const QString& name, FieldType type, int size = 0);
    Event onCalcFields;

    // --- open / close ------------------------------------------------------
    void open();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    void requery(); // close and open, on the first row
    void refresh() { requery(); }

    // While one lives, an open that follows a close of the same step (a
    // requery, a tab hidden and shown again) keeps the rows it closed when
    // the statement, its parameters and the database are as they were read:
    // every event of the close and the open still fires, nothing is read.
    class ReuseUnchanged {
    public:
        ReuseUnchanged();
        ~ReuseUnchanged();
        ReuseUnchanged(const ReuseUnchanged&) = delete;
        ReuseUnchanged& operator=(const ReuseUnchanged&) = delete;
    };
    // The database as the rows were read (not valid when never read).
    const Connection::ChangeStamp& readStamp() const { return m_readStamp; }

    // --- reading on after open --------------------------------------------
    // A data set that may hold a large list reads on after open() returns
    // when the first rows took long: those rows are there at once and the
    // rest come in slices between events (DataSource::rowsAppended). Any
    // step that needs every row (a count, a search, a move past the rows in,
    // an edit, a filter or an order) takes the rest in first, without the
    // event loop; reading again or closing gives the rest up. Off by default:
    // small reads, and the code that opens and at once walks the rows, need
    // nothing of it. On a file only outside a transaction.
    void setReadInBackground(bool on) { m_readInBackground = on; }
    bool readsInBackground() const { return m_readInBackground; }
    // Rows are still coming in.
    bool isReading() const;
    // Takes the rest of the rows in now.
    void waitForRead();
    // The visible rows in so far (recordCount waits for the rest).
    int recordCountSoFar() const { return int(m_view.size()); }

    // --- fields -----------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int i) const { return m_fields[size_t(i)].get(); }
    Field* findField(const QString& name) const;   // nullptr when absent
    Field* fieldByName(const QString& name) const; // throws when absent
    QStringList fieldNames() const;
    // Definitions stay across close/open; labels, visibility and widths too.

    // --- navigation ---------------------------------------------------------
    int recordCount() const;
    int recNo() const { return m_cur < 0 ? 0 : m_cur + 1; } // 1-based, 0 when empty
    void setRecNo(int n);
    bool isEmpty() const;
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // throws when not found
    // Fields "A;B"; values one per field. Returns false and stays when none.
    bool locate(const QString& fields, const QVariantList& values, bool caseInsensitive = false,
                bool partialKey = false);
    bool locate(const QString& field, const QVariant& value) { return locate(field, QVariantList {value}); }
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultField);

    // Random access for grids: row is a 0-based index of the visible rows.
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    Bookmark bookmarkAt(int row) const;
    int rowOfBookmark(Bookmark b) const; // -1 when not visible

    // --- editing ----------------------------------------------------------
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    bool isModified() const { return m_modified; }
    bool canModify() const { return !m_readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void post();
    void cancel();
    void deleteRecord();
    // Said by a before-delete handler that deleted the row itself (with the
    // rows that depend on it, in one transaction): the delete then takes the
    // row from the view without a statement of its own, so the row's
    // absence is not taken for another user's delete.
    void rowDeletedByHandler() { m_deletedByHandler = true; }
    // For such a handler, in its write transaction before its first
    // statement: throws DbConflictError when another user changed the row
    // since this copy read it (the transaction then rolls back, and the
    // delete shows the row as stored now, as a refused post does). On the
    // server the row is held until the transaction ends. A row already gone
    // passes: the delete tells of it.
    void checkRowAsRead();
    // Posts a modified row, cancels an untouched one (the navigation rule).
    // A row kept after a busy database was given up is saved only when the
    // connection's askSaveKept says so; otherwise the step is abandoned.
    void checkBrowseMode();
    // The post of the row in edit was given up on a busy database: it stays
    // in edit with what was typed until it is posted or cancelled. While the
    // user's answer is being unwound (until the event loop runs) cancel()
    // leaves it as it is.
    bool isKeptAfterBusy() const { return m_keptAfterBusy; }
    // Lets the bound editors write what they hold; throws when one refuses.
    void updateRecord();

    // --- controls ------------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    QList<DataSource*> dataSources() const;

    // Gives back the memory the large reads freed and kept for the next one.
    static void releaseKeptCells();
    // Heap bytes the rows read take.
    size_t rowBytes() const { return m_rows.bytes() + m_view.capacity() * sizeof(int); }
    // Typed reads of the visible rows, for sums and comparisons without
    // variants: false when the value is null or not held in that form.
    bool centsAt(int row, int fieldIndex, qint64& cents) const;
    bool integerAt(int row, int fieldIndex, qint64& v) const;

    // --- events -------------------------------------------------------------
    Event beforeOpen;
    Event afterOpen;
    Event beforeClose;
    Event afterClose;
    Event beforeInsert;
    Event afterInsert;
    Event onNewRecord;
    Event beforeEdit;
    Event afterEdit;
    Event beforePost;
    // Runs once the post's row is written, in one write transaction with
    // it, for the statements that must go with the row: a throw takes the
    // row's write back and the post fails, the record still in edit with
    // what was typed.
    Event afterWrite;
    Event afterPost;
    Event beforeCancel;
    Event afterCancel;
    Event beforeDelete;
    Event afterDelete;
    // A post refused because another user changed or deleted the row, or a
    // delete because another user changed it: the edit is cancelled and the
    // row shows what is stored now.
    Event afterConflict;
    Event beforeScroll;
    Event afterScroll;
    Event beforeRefresh;
    Event afterRefresh;

Q_SIGNALS:
    // For non-callback listeners (tests, the master link of details).
    void opened();
    void closed();
    // The last row of a read going on after open is in (or it failed).
    void readFinished();

protected:
    // The rights-checking descendants override these; the default runs the
    // matching before-event. Throwing leaves the data set unchanged.
    virtual void doBeforeOpen();
    virtual void doBeforeInsert();
    virtual void doBeforeEdit();
    virtual void doBeforeDelete();
    // Reads the rows; the Query descendant shares it.
    void readRows();

private:
    int m_checksSuspended = 0;
    friend class Field;
    friend class DataSource;
    void attachSource(DataSource* s);
    void detachSource(DataSource* s);
    void parseParams();
    void buildFields(void* stmt);
    // The parameters with those of a master link taken from its current row.
    QVariantMap masterParams();
    // A read's rows before they are shown: a read fills rows (any thread may:
    // nothing of the data set is touched) and installRows takes them over.
    struct ReadRows {
        RowStore rows;
        // Per column, the kinds of value met in columns of unknown type.
        std::vector<int> seen;
    };
    // The columns a read of the current fields fills.
    std::vector<CellKind> cellKinds() const;
    // The rows of a stepped statement, by the fields' types (types[i] of
    // column i; unknown[i] for a column whose type the values settle).
    static void readAllRows(sqlite3_stmt* st, const std::vector<FieldType>& types,
                            const std::vector<char>& unknown, ReadRows& out);
    // Settles the types, numbers the rows and shows them (the current read's
    // filter, sort and calculated fields applied).
    // A read going on after open (more) keeps the store's spare room for
    // the rows still to come.
    void installRows(ReadRows&& read, bool more = false);
    // The connection whose reads a notification's details batch: the file's.
    Connection* batchConnection() const;
    // The same from a server: one result, fields from its columns.
    // The fields of the calculations after the read ones; a field of the
    // same name from before the read is kept (its label, width, handlers).
    static std::unique_ptr<Field> takeOldField(std::vector<std::unique_ptr<Field>>& old, const QString& name);
    void addCalculatedFields(std::vector<std::unique_ptr<Field>>& old);
    void readServerRows(Connection* c, const QVariantMap& params, bool build, ReadRows& out);
    // Its parts: the fields from a result's columns, its rows added, and
    // the rows put in the order of the key (true when they moved).
    void buildServerFields(Connection* c, const pg::PgResult& result);
    void appendServerRows(pg::PgResult& result, RowStore& rows);
    bool orderByServerKey(RowStore& rows);
    // The server's statement of the command text. Rows without an order
    // come from a server as they lie on disk, which an update changes, so
    // they are put in the order of their key, as a file gives them (orderKey).
    QString serverStatement(Connection* c);
    struct {
        QString commandText;
        QString statement;
        QString orderKey;
    } m_serverText;
    void settleComputedTypes(RowStore& rows, const std::vector<int>& seen);
    void rebuildView(Bookmark keep);
    bool rowPassesMaster(int row) const;
    void computeCalc(int row);
    void setCurrentRow(int viewIndex, bool fireScroll);
    // The store's index of the current row (or the one being calculated), or -1.
    int currentRow() const;
    QVariant currentValue(int fieldIndex) const;
    // A field's value in a row of the store.
    QVariant cellValue(int storeRow, int fieldIndex) const;
    void setCurrentValue(Field* f, const QVariant& v);
    QVariant toRaw(const Field* f, const QVariant& v) const;   // field value -> cached form
    QVariant fromRaw(const Field* f, const QVariant& v) const; // cached form -> field value
    int fieldIndexOf(const QString& name) const;
    void removeViewRow(int viewIndex);
    void bindFilter();
    QVariant storageValue(const Field* f, const QVariant& raw) const;
    void writeInsert();
    void writeUpdate();
    // The field of the key that writes find the row by, or -1.
    int writeKeyIndex() const;
    // After a post met another user's change: reads the rows again and
    // stands on the row of that key, or where it was when it is gone.
    void showStoredRow(const QVariant& key);
    // The same, then afterConflict; a failure of that event is only logged.
    void showRefusedRow(const QVariant& key);
    // The condition that the current row (key at keyIndex, as :k0) still
    // holds every column as this copy read it; its values go into params.
    QString rowAsRead(const QString& key, int keyIndex, QVariantMap& params) const;
    bool rowStillThere(const QString& table, const QString& key, const QVariant& keyValue) const;
    void validateRow(int row) const;
    void masterChanged();
    // readRows as one busy-guarded operation of the connection.
    void readRowsGuarded();
    // A read of the file going on after open (DataSetRead.cpp).
    struct SliceState;
    std::shared_ptr<SliceState> newSliceState(void* stmt);
    // Steps the statement of state until the deadline (0: the end), adding
    // rows; true when the last row is in.
    bool readRowsUntil(SliceState& state, RowStore& rows, qint64 deadline);
    // Goes on with a read whose first rows are in, in slices between events.
    void readOnInBackground(Connection* c, std::shared_ptr<SliceState> state);
    // The last row is in: the types settled, the order applied, rowsAppended or a reset.
    void backgroundReadDone(const SliceState& state, std::exception_ptr failure);
    // Gives up a read going on (the statement lets go of the database).
    void cancelRead();
    // The same on a server, over a cursor.
    std::shared_ptr<SliceState> beginServerSlices(Connection* c, const QVariantMap& params, bool build);
    bool readServerUntil(SliceState& state, RowStore& rows, qint64 deadline);
    // Gives the server's read up (its transaction rolled back).
    void endServerSlices(Connection* c);
    bool rowVisible(int row) const;
    void notifyRowsAppended();
    bool m_readInBackground = false;
    // Closed inside a ReuseUnchanged scope while its read went on: kept
    // open, the read going on being as fresh as any reopen; closed for real
    // when the scope ends unless opened again with the same parameters.
    bool m_closeHeld = false;
    void closeNow();
    QVariantMap m_heldParams;
    BackgroundRead* m_background = nullptr;
    // The statement to read with: the one kept from the last read when its
    // text and connection are the same, else a new one (then kept).
    sqlite3_stmt* statementFor(Connection* c, bool fresh);
    void dropStatement();
    // Whether the last read was made from the master's current rows and
    // parameters: a master signal that changes neither reads nothing.
    bool masterReadCurrent();
    // After a reopen that gave up on a busy database: the rows of the last
    // close when they are of the same statement. True when restored.
    bool restoreStash();
    // Inside ReuseUnchanged: the rows of the last close instead of a read,
    // when nothing they came from changed. True when restored.
    bool reuseUnchanged();
    void fire(const Event& e)
    {
        if (e)
            e(*this);
    }

    void notifyReset();
    void notifyScrolled();
    void notifyState();
    void notifyRow(int row);
    void notifyField(Field* f);

    QPointer<Connection> m_connection;
    QString m_commandText;
    QStringList m_paramNames;
    QVariantMap m_params;
    QString m_updateTable;
    mutable QString m_keyField;
    mutable QString m_derivedTable;
    mutable bool m_derivedKnown = false;

    QPointer<DataSource> m_masterSource;
    QStringList m_masterFields;
    QString m_indexFieldNames;
    QMetaObject::Connection m_masterConn1;
    QMetaObject::Connection m_masterConn2;
    QMetaObject::Connection m_masterConn3;

    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<FilterExpression> m_filterTree;
    bool m_filterBound = false;
    QString m_sortText;
    struct SortKey {
        int field;
        bool desc;
    };
    std::vector<SortKey> m_sortKeys;
    void compileSort();
    // After a read: a sort the fields no longer allow is cleared and logged.
    void compileSortAfterRead();

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Field>> m_calcDefs;
    // Field indexes by the names asked for: editors and grid columns ask
    // with the same strings on every refresh. A slot holds its name, so its
    // text is not freed and the address stays that name's.
    struct NameSlot {
        QString name;
        int index = -1;
    };
    mutable NameSlot m_nameSlots[16];
    void forgetFieldNames();
    bool m_fieldsFromDefs = false;

    RowStore m_rows;         // every row read
    std::vector<int> m_view; // visible rows, indexes into m_rows
    Bookmark m_nextId = 1;
    int m_cur = -1; // index into m_view
    bool m_bof = true;
    bool m_eof = true;

    DataSetState m_state = DataSetState::Inactive;
    QVector<QVariant> m_backup; // values before edit, for cancel and the key
    int m_calcRow = -1;         // row whose calculated fields are being filled
    bool m_modified = false;
    bool m_updatingRecord = false;
    bool m_readOnly = false;
    int m_disableCount = 0;
    bool m_pendingReset = false;
    QList<QPointer<DataSource>> m_sources;

    // The statement of the last read, reset and kept prepared: a detail is
    // read again on every move of its master, and preparing a statement
    // over a view costs more than reading its rows.
    struct KeptStatement {
        sqlite3_stmt* st = nullptr;
        QString sql;
        QPointer<Connection> connection;
        QMetaObject::Connection closing;
    };
    KeptStatement m_kept;
    // Counts the changes of the rows as a whole (a read, a filter, an
    // insert...), so that a detail can tell them from a mere repeat of the
    // master's signals.
    quint64 m_rowsSerial = 0;
    struct MasterRead {
        bool valid = false;
        const DataSet* master = nullptr;
        quint64 serial = 0;
        QVariantMap params;
    };
    MasterRead m_masterRead;

    bool m_keptAfterBusy = false;
    bool m_deletedByHandler = false;
    // The rows of the last close, until the event loop runs: a reopen that
    // finds the database busy shows them instead of nothing.
    struct Stash {
        bool valid = false;
        QString commandText;
        QVariantMap params;
        RowStore rows;
        Bookmark current = 0;
        Connection::ChangeStamp stamp;
        MasterRead masterRead;
        quint64 rowsSerial = 0; // of the rows closed
    };
    Stash m_stash;
    Connection::ChangeStamp m_readStamp;
    bool m_stashClearQueued = false;
};

// Suspends the checks of a data set for one scope.
class ChecksSuspended {
public:
    explicit ChecksSuspended(DataSet& ds)
        : m_ds(ds)
    {
        m_ds.suspendChecks();
    }
    ~ChecksSuspended() { m_ds.resumeChecks(); }
    ChecksSuspended(const ChecksSuspended&) = delete;
    ChecksSuspended& operator=(const ChecksSuspended&) = delete;

private:
    DataSet& m_ds;
};

// A data set whose statement is a list of lines; execSQL() runs it.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    QStringList sql() const { return m_lines; }
    void setSql(const QStringList& lines);
    void addSql(const QString& line);
    void clearSql();
    void setCommandText(const QString& sql) override;
    // Executes the statement; the number of rows changed.
    virtual int execSQL();
    int rowsAffected() const { return m_rowsAffected; }

protected:
    int execPlain(); // runs the statement with no checks

private:
    QStringList m_lines;
    int m_rowsAffected = 0;
};

} // namespace kit
