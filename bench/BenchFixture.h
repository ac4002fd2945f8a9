#pragma once
// A database of the program's schema filled with many rows, made once per run.
#include <QString>
#include <chrono>
#include <functional>

namespace bench {
// Path of a database with `works` rows in Works (spread over a few objects
// and currencies); made once and reused.
QString worksDatabase(int works);
// Seconds per run of `f`, the best of `repeats` runs (the bare engine loops).
double bestSeconds(const std::function<void()>& f, int repeats = 5);
} // namespace bench
