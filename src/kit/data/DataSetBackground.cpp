// A data set's read going on after open: the rows after the first slice come
// in between events, on the screen's thread.
#include "BackgroundRead.h"
#include "DataSet.h"
#include "DataSetSlices.h"
#include "DataSource.h"
#include "FilterExpression.h"

#include "kit/log/Log.h"

#include <sqlite3.h>

namespace kit {

bool DataSet::isReading() const
{
    return m_background && m_background->isRunning();
}

void DataSet::waitForRead()
{
    if (isReading())
        m_background->finish();
}

int DataSet::recordCount() const
{
    const_cast<DataSet*>(this)->waitForRead();
    return int(m_view.size());
}

bool DataSet::isEmpty() const
{
    if (m_view.empty())
        const_cast<DataSet*>(this)->waitForRead();
    return m_view.empty();
}

bool DataSet::rowVisible(int row) const
{
    if (m_masterSource && m_paramNames.isEmpty() && !m_masterFields.isEmpty() && !rowPassesMaster(row))
        return false;
    if (m_filtered && m_filterTree && m_filterBound &&
        !m_filterTree->matches([this, row](int c) { return m_rows.peek(row, c); }))
        return false;
    return true;
}

void DataSet::readOnInBackground(Connection* c, std::shared_ptr<SliceState> state)
{
    QPointer<Connection> conn(c);
    auto slice = [this, state, conn](qint64 deadline) {
        const bool server = state->onServer();
        // A slice's rows in a store of the same columns, numbered on from
        // the rows in and put after them.
        std::vector<CellKind> kinds(static_cast<size_t>(m_rows.columnCount()));
        for (int i = 0; i < m_rows.columnCount(); ++i)
            kinds[size_t(i)] = m_rows.kind(i);
        RowStore part(std::move(kinds));
        // The rows a failing slice brought are shown as well.
        auto show = [this, &part] {
            const int before = m_rows.rowCount();
            part.numberRows(m_nextId);
            m_nextId += Bookmark(part.rowCount());
            m_rows.append(std::move(part));
            for (int i = before, n = m_rows.rowCount(); i < n; ++i) {
                computeCalc(i);
                if (rowVisible(i))
                    m_view.push_back(i);
            }
        };
        bool last = false;
        try {
            last = server ? readServerUntil(*state, part, deadline) : readRowsUntil(*state, part, deadline);
        } catch (...) {
            show();
            throw;
        }
        show();
        if (last && !server) {
            // As the last row found the file; nobody wrote meanwhile (a
            // write on this connection drains the read first, and the
            // read's lock keeps the others out).
            if (conn)
                state->stamp = conn->changeStamp(false);
            sqlite3_reset(state->st);
        }
        return last;
    };
    auto done = [this, state](std::exception_ptr failure) { backgroundReadDone(*state, failure); };
    auto abandon = [this, state, conn] {
        if (state->onServer())
            endServerSlices(conn);
        else
            sqlite3_reset(state->st);
    };
    m_background = new BackgroundRead(
        c, slice, [this] { notifyRowsAppended(); }, done, abandon);
    notifyRowsAppended(); // the busy mark
}

void DataSet::backgroundReadDone(const SliceState& state, std::exception_ptr failure)
{
    if (failure) {
        // The rows in so far stay; nobody waits for the rest to be told.
        try {
            std::rethrow_exception(failure);
        } catch (const DbError& e) {
            logError(QStringLiteral("data set %1").arg(objectName()), e.message());
        } catch (...) {
            logError(QStringLiteral("data set %1").arg(objectName()), QStringLiteral("the read failed"));
        }
    } else {
        m_readStamp = state.stamp;
    }
    const Bookmark keep = bookmark(); // before the rows move
    // The types taken from the first rows give way to the whole list's.
    const bool settled = !state.unknownColumns.empty() && !failure;
    if (settled) {
        for (int i : state.unknownColumns)
            if (i < int(m_fields.size()))
                m_fields[size_t(i)]->m_size = -1;
        settleComputedTypes(m_rows, state.seen);
    }
    const bool moved = state.onServer() && orderByServerKey(m_rows);
    // The room kept for the slices goes back.
    m_rows.finish();
    if (settled || moved || !m_sortKeys.empty()) {
        // The rows came in in the statement's order: the client's order
        // (and the types found from the values) are the whole list's.
        rebuildView(keep);
        notifyReset();
        notifyScrolled();
    } else {
        notifyRowsAppended();
    }
    Q_EMIT readFinished();
}

void DataSet::cancelRead()
{
    if (!m_background)
        return;
    m_background->cancel();
    // Not now: this may be the read's own notification.
    m_background->deleteLater();
    m_background = nullptr;
}

void DataSet::notifyRowsAppended()
{
    if (m_disableCount) {
        m_pendingReset = true;
        return;
    }
    for (const auto& s : m_sources)
        if (s)
            Q_EMIT s->rowsAppended();
}

} // namespace kit
