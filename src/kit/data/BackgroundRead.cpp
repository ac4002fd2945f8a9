#include "BackgroundRead.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kit {

namespace {

// The reads going on, on the screen's thread only.
std::vector<BackgroundRead*>& running()
{
    static std::vector<BackgroundRead*> reads;
    return reads;
}

void forget(BackgroundRead* r)
{
    auto& v = running();
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
}

} // namespace

BackgroundRead::BackgroundRead(const Connection* c, Slice slice, Progress progress, Done done,
                               Abandon abandon, QObject* parent)
    : QObject(parent)
    , m_connection(c)
    , m_slice(std::move(slice))
    , m_progress(std::move(progress))
    , m_done(std::move(done))
    , m_abandon(std::move(abandon))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &BackgroundRead::onTimer);
    running().push_back(this);
    schedule();
}

BackgroundRead::~BackgroundRead()
{
    cancel();
}

qint64 BackgroundRead::deadlineAfter(int ms)
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() + qint64(ms) * 1000000;
}

void BackgroundRead::schedule()
{
    if (m_state != State::Ended && !m_timer.isActive())
        m_timer.start();
}

bool BackgroundRead::runSlice(qint64 deadline)
{
    bool last = false;
    m_inSlice = true;
    try {
        last = m_slice(deadline);
    } catch (...) {
        m_inSlice = false;
        if (m_abandon)
            m_abandon();
        end(std::current_exception());
        return false;
    }
    m_inSlice = false;
    if (last)
        m_state = State::Drained;
    return true;
}

void BackgroundRead::onTimer()
{
    if (m_state == State::Reading) {
        if (!runSlice(deadlineAfter(kSliceMs)))
            return;
        if (m_progress)
            m_progress(); // may finish or cancel the read
    }
    if (m_state == State::Drained)
        end(nullptr);
    else
        schedule();
}

void BackgroundRead::finish()
{
    if (m_inSlice)
        return; // a slice's own notification: the slice goes on
    drain();
    if (m_state == State::Drained) {
        if (m_progress)
            m_progress();
        if (m_state == State::Drained)
            end(nullptr);
    }
}

void BackgroundRead::drain()
{
    if (m_state != State::Reading || m_inSlice)
        return;
    if (runSlice(0))
        schedule(); // Done on the next turn, unless a finish comes first
}

void BackgroundRead::cancel()
{
    m_timer.stop();
    if (m_state == State::Ended)
        return;
    const bool reading = m_state == State::Reading;
    m_state = State::Ended;
    forget(this);
    if (reading && m_abandon)
        m_abandon();
    m_slice = nullptr;
    m_progress = nullptr;
    m_done = nullptr;
    m_abandon = nullptr;
}

void BackgroundRead::end(std::exception_ptr failure)
{
    m_timer.stop();
    if (m_state == State::Ended)
        return;
    m_state = State::Ended;
    forget(this);
    Done done = std::move(m_done);
    m_slice = nullptr;
    m_progress = nullptr;
    m_done = nullptr;
    m_abandon = nullptr;
    if (done)
        done(failure); // may delete this
}

void BackgroundRead::drainAll(const Connection* c)
{
    // A drain that fails ends its read, and its Done may end others.
    const std::vector<BackgroundRead*> reads = running();
    for (BackgroundRead* r : reads) {
        const auto& now = running();
        if (std::find(now.begin(), now.end(), r) != now.end() && r->m_connection == c)
            r->drain();
    }
}

bool BackgroundRead::anyRunning(const Connection* c)
{
    for (BackgroundRead* r : running())
        if (r->m_connection == c && r->m_state == State::Reading)
            return true;
    return false;
}

} // namespace kit
