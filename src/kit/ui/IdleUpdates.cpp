/*
 * Runs registered callbacks each time the event dispatcher is about to block. The entries are held
 * by shared pointer, and a round works on a copy of the list, so the removed flag in the shared
 * entry is what carries a removal into a round already under way. Connecting to the dispatcher can
 * fail early in start-up, so both instance() and add() try again until it succeeds.
 */
#include "kit/ui/IdleUpdates.h"

#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

namespace kit {

namespace {
IdleUpdates* g_instance = nullptr;
}

IdleUpdates* IdleUpdates::instance()
{
    if (!g_instance)
        g_instance = new IdleUpdates(QCoreApplication::instance());
    g_instance->connectDispatcher();
    return g_instance;
}

IdleUpdates::IdleUpdates(QObject* parent)
    : QObject(parent)
{ }

IdleUpdates::~IdleUpdates()
{
    // The application object deletes the instance as its child; clearing the pointer keeps
    // instance() from returning a dead object.
    if (g_instance == this)
        g_instance = nullptr;
}

void IdleUpdates::connectDispatcher()
{
    if (m_connected || !QCoreApplication::instance())
        return;
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!d)
        return; // no loop yet; the next add() tries again
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleUpdates::runNow);
    m_connected = true;
}

int IdleUpdates::add(QObject* owner, std::function<void()> callback)
{
    connectDispatcher();
    auto e = std::make_shared<Entry>();
    e->id = m_nextId++;
    e->owner = owner;
    // The QPointer turns null when the owner dies, so this flag is needed to tell a dead owner
    // from an entry added without one.
    e->hasOwner = owner != nullptr;
    e->callback = std::move(callback);
    if (owner) {
        const int id = e->id;
        // Captures the id, not the entry: ids are counted up and not reused, so if the entry is
        // already gone, remove() finds nothing and returns.
        connect(owner, &QObject::destroyed, this, [this, id] { remove(id); });
    }
    m_entries.push_back(std::move(e));
    return m_entries.back()->id;
}

void IdleUpdates::remove(int id)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->id == id; });
    if (it == m_entries.end())
        return;
    (*it)->removed = true;
    m_entries.erase(it);
}

void IdleUpdates::removeAll(QObject* owner)
{
    for (auto& e : m_entries)
        if (e->hasOwner && e->owner == owner)
            e->removed = true;
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->removed; }),
        m_entries.end());
}

void IdleUpdates::runNow()
{
    if (m_running || m_entries.empty())
        return;
    m_running = true;
    // A callback may add or remove entries (close a window, open another):
    // run over a snapshot and skip what was removed meanwhile.
    const auto round = m_entries;
    for (const auto& e : round) {
        if (e->removed || (e->hasOwner && !e->owner))
            continue;
        try {
            e->callback();
            // An Abort skips this line, so it does not count as a clean run and a repeated error
            // stays quiet after it.
            e->failing = false;
        } catch (const Abort&) {
            // A refused right says nothing.
        } catch (...) {
            // Shown once, not at every idle round while the cause lasts.
            const std::exception_ptr error = std::current_exception();
            const QString message = exceptionMessage(error);
            if (!e->failing || message != e->lastError) {
                e->failing = true;
                e->lastError = message;
                handleException(error);
            }
        }
    }
    m_running = false;
}

} // namespace kit
