// The backup of a 100 MB database (online copy, its integrity check, synced
// to the disk), as a ratio to copying the file and syncing it. Limit: 3.

#include "BenchFixture.h"

#include <kit/data/Backup.h>
#include <kit/data/Connection.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWorks = 860000;

template<class F>
double bestOf(F f, int repeats = 3)
{
    double best = 1e100;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

struct BackupEnv {
    QTemporaryDir dir;
    kit::Connection conn;
    QString source, copy, plain;
    double fileCopy = 0; // synced
    double cachedCopy = 0;
    qint64 bytes = 0;

    BackupEnv()
    {
        // The program's own schema, its indexes included, with works enough
        // for about 100 MB.
        source = bench::worksDatabase(kWorks);
        copy = dir.filePath("backup.db");
        plain = dir.filePath("plain.db");
        conn.setDatabaseName(source);
        conn.open();
        bytes = QFile(source).size();
        copyFile(false); // warm the page cache
        fileCopy = bestOf([this] { copyFile(true); });
        cachedCopy = bestOf([this] { copyFile(false); });
    }

    // The file copied as a backup must be: on the disk when done (synced),
    // or, for comparison, only into the page cache.
    void copyFile(bool synced)
    {
        std::filesystem::copy_file(source.toStdString(), plain.toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
        if (synced) {
            const int fd = ::open(plain.toLocal8Bit().constData(), O_RDONLY);
            ::fsync(fd);
            ::close(fd);
        }
    }
};

BackupEnv& backupEnv()
{
    static BackupEnv e;
    return e;
}

void BM_BackupFileCopy(benchmark::State& state)
{
    BackupEnv& e = backupEnv();
    for (auto _ : state)
        e.copyFile(true);
    state.counters["MB"] = double(e.bytes) / 1e6;
}
BENCHMARK(BM_BackupFileCopy)->Unit(benchmark::kMillisecond);

// What the user waits for: the copy, its check and putting it in place.
void BM_Backup100MB(benchmark::State& state)
{
    BackupEnv& e = backupEnv();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        kit::Backup::copy(e.conn, e.copy);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double each = total / double(state.iterations());
    // How much of it is the integrity check of the finished copy.
    const double check = bestOf([&e] { kit::Backup::check(e.copy); });
    state.counters["check_ms"] = check * 1000;
    // Against a copy that is on the disk when done, as a backup must be; and
    // against one left in the page cache, to show what the check costs.
    state.counters["ratio"] = each / e.fileCopy;
    state.counters["ratio_to_cached_copy"] = each / e.cachedCopy;
    state.counters["file_copy_ms"] = e.fileCopy * 1000;
    state.counters["MB"] = double(e.bytes) / 1e6;
}
BENCHMARK(BM_Backup100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
