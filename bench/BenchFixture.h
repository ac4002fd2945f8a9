#pragma once
// A database of the program's schema filled with many rows, made once per run.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

// The control, data set or action of that object name below root, as a
// user's tool finds it; a missing one stops the run.
template<class T>
T* the(QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no object named %s", name);
    return found;
}

namespace bench {
// Path of a database with `works` rows in Works (spread over a few objects
// and currencies); made once and reused.
QString worksDatabase(int works);
// Seconds per run of `f`, the best of `repeats` runs (the bare engine loops).
double bestSeconds(const std::function<void()>& f, int repeats = 5);
} // namespace bench
