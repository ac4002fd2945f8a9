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

bool DataSet::rowVisible(const Row& r) const
{
    if (m_masterSource && m_paramNames.isEmpty() && !m_masterFields.isEmpty() && !rowPassesMaster(r))
        return false;
    if (m_filtered && m_filterTree && m_filterBound &&
        !m_filterTree->matches([&r](int c) { return r.values[c]; }))
        return false;
    return true;
}

void DataSet::readOnInBackground(Connection* c, std::shared_ptr<SliceState> state)
{
    QPointer<Connection> conn(c);
    auto slice = [this, state, conn](qint64 deadline) {
        const size_t before = m_rows.size();
        const bool server = state->onServer();
        // The rows a failing slice brought are shown as well.
        auto show = [this, before] {
            for (size_t i = before; i < m_rows.size(); ++i) {
                computeCalc(m_rows[i]);
                if (rowVisible(m_rows[i]))
                    m_view.push_back(int(i));
            }
        };
        bool last = false;
        try {
            last = server ? readServerUntil(*state, m_rows, m_cells, deadline)
                          : readRowsUntil(*state, m_rows, m_cells, deadline);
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
