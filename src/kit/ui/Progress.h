#pragma once
#include <QList>
#include <QString>

namespace kit {

// Where a long task shows how far it got: a bar with a Cancel button. The
// built-in service shows a progress dialog over the active window; tests
// install their own (see ScriptedProgress) so that nothing waits for a person.
class ProgressService {
public:
    ProgressService() = default;
    virtual ~ProgressService();
    ProgressService(const ProgressService&) = delete;
    ProgressService& operator=(const ProgressService&) = delete;

    static ProgressService* instance();
    // Not owned; nullptr goes back to the built-in service.
    static void setInstance(ProgressService* service);

    // A task of `total` steps begins; update() answers false once the person
    // pressed Cancel; finish() ends the task (also after a cancel).
    virtual void begin(const QString& label, const QString& cancelText, qint64 total);
    virtual bool update(qint64 done);
    virtual void finish();
};

// One task's progress for the length of a scope. Tasks of no more than
// threshold() steps show nothing; larger ones report to the service at most
// a few hundred times, so a step costs almost nothing.
class Progress {
public:
    Progress(const QString& label, const QString& cancelText, qint64 total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // done steps of total are behind; false once the task was cancelled.
    bool step(qint64 done)
    {
        if (!m_shown || m_cancelled)
            return !m_cancelled;
        if (done < m_next && done < m_total)
            return true;
        return report(done);
    }
    bool isShown() const { return m_shown; }
    bool wasCancelled() const { return m_cancelled; }

    // "More than a few thousand rows".
    static constexpr qint64 threshold() { return 5000; }

private:
    bool report(qint64 done);

    qint64 m_total;
    qint64 m_stride = 1;
    qint64 m_next = 0;
    bool m_shown = false;
    bool m_cancelled = false;
};

// For tests: installs itself for its lifetime, records what was shown and
// presses Cancel once a task has reached cancelAt steps (never when < 0).
class ScriptedProgress : public ProgressService {
public:
    ScriptedProgress() { setInstance(this); }
    ~ScriptedProgress() override { setInstance(nullptr); }

    struct Task {
        QString label;
        QString cancelText;
        qint64 total = 0;
        qint64 lastDone = -1;
        int updates = 0;
        bool finished = false;
    };
    QList<Task> tasks;
    qint64 cancelAt = -1;

    void begin(const QString& label, const QString& cancelText, qint64 total) override
    {
        tasks.append(Task {label, cancelText, total});
    }
    bool update(qint64 done) override
    {
        Task& t = tasks.last();
        t.lastDone = done;
        ++t.updates;
        return cancelAt < 0 || done < cancelAt;
    }
    void finish() override { tasks.last().finished = true; }
};

} // namespace kit
