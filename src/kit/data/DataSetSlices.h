#pragma once
// The state of a data set's read of the file going on after open: not part
// of the kit's interface.
#include "DataSet.h"

#include <QPointer>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace kit {

struct DataSet::SliceState {
    sqlite3_stmt* st = nullptr;
    // What makes the cells of the statement's rows (DataSetRead.cpp).
    std::shared_ptr<void> reader;
    // Per column, the kinds of value met so far in columns of unknown
    // type (their fields take a type from the first rows, and the whole
    // list's at the end); the database as the last row found it.
    std::vector<int> seen;
    std::vector<int> unknownColumns;
    Connection::ChangeStamp stamp;
    // On a server: the cursor the rows are fetched over, in a read-only
    // transaction of its own; the fields come from its first fetch.
    QPointer<Connection> connection;
    QString cursor;
    bool build = false;
    bool onServer() const { return !cursor.isEmpty(); }
};

} // namespace kit
