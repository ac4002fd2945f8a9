#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

// Work done whenever the event loop has nothing left and is about to wait
// (action states, status lines, lay-outs). Each registered callback runs once
// per idle point, in the order registered; a callback that makes the loop run
// again (a modal box, processEvents) does not start another round inside the
// current one. A callback is removed when its owner is destroyed.
// Some dispatchers (glib) announce every wait-capable pass of the loop, also
// one that finds events pending; then a round runs again after those events,
// so the last thing before the loop really waits is always a round.
// Exceptions do not reach the event loop: Abort is swallowed, any other one is
// shown in the standard error box once, and not again for the same callback
// and message until that callback has run cleanly.
class IdleUpdates : public QObject {
    Q_OBJECT
public:
    // The one instance, owned by the application object.
    static IdleUpdates* instance();

    // owner may be null (then only remove(id) ends it). Returns an id > 0.
    int add(QObject* owner, std::function<void()> callback);
    void remove(int id);
    void removeAll(QObject* owner);
    int count() const { return int(m_entries.size()); }

    // One round now, as at an idle point (tests, or a window that needs its
    // state settled at once). Does nothing while a round is running.
    void runNow();
    bool isRunning() const { return m_running; }

private:
    explicit IdleUpdates(QObject* parent);
    ~IdleUpdates() override;
    void connectDispatcher();

    struct Entry {
        int id = 0;
        QPointer<QObject> owner;
        bool hasOwner = false;
        std::function<void()> callback;
        bool removed = false;
        bool failing = false;
        QString lastError;
    };

    std::vector<std::shared_ptr<Entry>> m_entries;
    int m_nextId = 1;
    bool m_running = false;
    bool m_connected = false;
};

} // namespace kit
