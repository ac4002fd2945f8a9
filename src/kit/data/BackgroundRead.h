#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>

namespace kit {

class Connection;

// A read that goes on after the call that began it. Its slices run on the
// screen's thread between events, each stopping at a deadline, so the window
// answers input while a large list comes in; the engine's handle is never
// used from another thread. A step that needs every row finishes it at once
// (finish), a write on the same connection first takes the remaining rows
// in (drain), and a read begun again cancels it.
class BackgroundRead : public QObject {
    Q_OBJECT
public:
    // Reads rows until the deadline (steady clock, ns; 0: none). True when
    // the last row is in. May throw: the read ends with that failure.
    using Slice = std::function<bool(qint64 deadline)>;
    // After each slice that brought rows, outside the slice.
    using Progress = std::function<void()>;
    // Once, after the last row or a failure (null when none).
    using Done = std::function<void(std::exception_ptr failure)>;
    // The read is given up before its end: the statement lets go of the
    // database (no lock outlives it).
    using Abandon = std::function<void()>;

    BackgroundRead(const Connection* c, Slice slice, Progress progress, Done done, Abandon abandon,
                   QObject* parent = nullptr);
    ~BackgroundRead() override;
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // How long one slice between two events reads.
    static constexpr int kSliceMs = 20;
    // The first slice, in the call that opens: a read done by then is an
    // ordinary read and never goes on in the background.
    static constexpr int kFirstSliceMs = 20;
    static qint64 deadlineAfter(int ms);

    // Rows are still to come, or the last are in and Done has not run yet.
    bool isRunning() const { return m_state != State::Ended; }
    // Every remaining row now, without the event loop, then Done.
    void finish();
    // Every remaining row now, the statement done with; Done waits for the
    // event loop (or a finish): a write is about to run on the connection
    // and must not pass under a read still going on.
    void drain();
    // No more rows and no Done.
    void cancel();

    // Drains the reads going on over the connection.
    static void drainAll(const Connection* c);
    // Whether a read goes on over the connection (tests, the server's reads).
    static bool anyRunning(const Connection* c);

private:
    enum class State { Reading, Drained, Ended };
    void onTimer();
    // A slice; false when the read ended in it (with a failure).
    bool runSlice(qint64 deadline);
    void end(std::exception_ptr failure);
    void schedule();

    const Connection* m_connection;
    Slice m_slice;
    Progress m_progress;
    Done m_done;
    Abandon m_abandon;
    State m_state = State::Reading;
    bool m_inSlice = false;
    QTimer m_timer;
};

} // namespace kit
