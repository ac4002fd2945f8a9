/*
 * Shows the progress of long tasks through a replaceable service. A Progress object calls begin()
 * when its total is above the threshold, passes its counts to update() through report(), and calls
 * finish() when destroyed. The built-in service opens its dialog late and limits how often it is
 * refreshed; a program can install another service in its place.
 */
#include "Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

namespace kit {

namespace {

// The real dialog: window-modal over the active window. It appears only
// once a task has run for a moment and is refreshed a few times a second,
// so quick tasks pay nothing for it.
class DialogProgress : public ProgressService {
public:
    void begin(const QString& label, const QString& cancelText, qint64 total) override
    {
        finish();
        m_label = label;
        m_cancelText = cancelText;
        m_total = total;
        m_clock.start();
        m_lastShown = 0;
        m_running = true;
    }
    bool update(qint64 done) override
    {
        if (!m_running)
            return true;
        const qint64 now = m_clock.elapsed();
        // Without a dialog the task must have run 300 ms; after that, refreshes are at least 50 ms
        // apart. Shown at 320, an update at 350 is skipped and one at 370 goes through.
        if (now < (m_dialog ? m_lastShown + 50 : qint64(300)))
            return true;
        m_lastShown = now;
        if (!m_dialog && !open())
            return true;
        // A window-modal dialog handles the Cancel click inside setValue.
        m_dialog->setValue(int(done / m_scale));
        return !m_dialog->wasCanceled();
    }
    void finish() override
    {
        m_running = false;
        // The active window is the dialog's parent and may have deleted it already; the QPointer
        // is then null and the delete does nothing.
        delete m_dialog.data();
        m_dialog = nullptr;
    }

private:
    bool open()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            m_running = false;
            return false;
        }
        // QProgressDialog counts in int; large tasks are scaled down.
        m_scale = m_total > 1000000 ? m_total / 1000000 + 1 : 1;
        // A total of 2500000 gives a scale of 3 and a maximum of 833333; update() divides by the
        // same scale.
        m_dialog = new QProgressDialog(m_label, m_cancelText, 0, int(m_total / m_scale),
                                       QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        // Without these two the dialog would reset and close itself on reaching its maximum; here
        // it stays until finish().
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        return true;
    }

    QPointer<QProgressDialog> m_dialog;
    QString m_label, m_cancelText;
    qint64 m_total = 0;
    qint64 m_scale = 1;
    QElapsedTimer m_clock;
    qint64 m_lastShown = 0;
    bool m_running = false;
};

ProgressService*& installed()
{
    static ProgressService* service = nullptr;
    return service;
}

} // namespace

ProgressService::~ProgressService()
{
    // A service that dies while installed takes itself out, so instance() falls back to the
    // built-in one.
    if (installed() == this)
        installed() = nullptr;
}

ProgressService* ProgressService::instance()
{
    static DialogProgress builtIn;
    return installed() ? installed() : &builtIn;
}

void ProgressService::setInstance(ProgressService* service)
{
    installed() = service;
}

void ProgressService::begin(const QString&, const QString&, qint64) { }
bool ProgressService::update(qint64)
{
    return true;
}
void ProgressService::finish() { }

Progress::Progress(const QString& label, const QString& cancelText, qint64 total)
    : m_total(total)
{
    // A small task never calls begin(), and m_shown stays false so that the destructor does not
    // call finish() either.
    if (total <= threshold())
        return;
    m_shown = true;
    m_stride = qMax<qint64>(1, total / 200);
    m_next = 0;
    ProgressService::instance()->begin(label, cancelText, total);
}

Progress::~Progress()
{
    if (m_shown)
        ProgressService::instance()->finish();
}

bool Progress::report(qint64 done)
{
    m_next = done + m_stride;
    // The count is capped at the total, and a cancel sticks: later reports return false whatever
    // update() answers.
    if (!ProgressService::instance()->update(qMin(done, m_total)))
        m_cancelled = true;
    return !m_cancelled;
}

} // namespace kit
