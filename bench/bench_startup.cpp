// The program's first start on a firm of 10^4 objects and 10^6 works: from
// making the main window to the job window shown and active (the first run
// opens it, with the material window, by itself), as a ratio to the bare
// engine running each statement of that start once.
#include "BenchFixture.h"

#include <app/MainForm.h>
#include <kit/data/Connection.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/ScriptedDialogs.h>
#include <shared/Globals.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr int kObjects = 10000;
constexpr int kWorks = 1000000;

// The program's folder: Lang.ini and the database, no ini file.
QString startFolder()
{
    static const QString dir = [] {
        const QString path = bench::scratchPath(QStringLiteral("start"));
        QDir().mkpath(path);
        const QString lang =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
        if (!QFile::copy(lang, QDir(path).filePath(QStringLiteral("Lang.ini"))))
            throw std::runtime_error("no Lang.ini beside the bench");
        bench::DatabaseBuilder b(QDir(path).filePath(QStringLiteral("tervane.db")));
        b.tree(kObjects, {100}).works(kWorks, 102, kObjects - 101).done();
        return path;
    }();
    return dir;
}

void settle()
{
    QCoreApplication::processEvents();
    kit::IdleUpdates::instance()->runNow();
}

// One first start: the main window made and shown, until the job window it
// opens is active and the queued login has run. The statements it ran go to
// `log` when given.
double firstStart(QStringList* log)
{
    QFile::remove(ProgramIniPath());
    const auto t0 = std::chrono::steady_clock::now();
    auto* mainForm = new TMainForm;
    if (mainForm->startFailed())
        throw std::runtime_error("the main window did not start");
    if (log)
        MainConnection()->setStatementLog([log](const QString& sql) { *log << sql; });
    CreateStartWindows(mainForm);
    mainForm->show();
    if (!QTest::qWaitForWindowExposed(mainForm))
        qWarning("bench: the main window was not shown");
    settle();
    if (!JobForm || !JobForm->isVisible())
        throw std::runtime_error("the first start did not show the job window");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    MainConnection()->setStatementLog(nullptr);
    delete mainForm;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return s;
}

// ratio: the first start to the job window shown against each statement it
// ran, run once by the bare engine (the first, untimed start upgrades the
// database and leaves the version row).
void BM_FirstStartJobWindow(benchmark::State& state)
{
    SetProgramLocation(startFolder(), QStringLiteral("tervane"));
    kit::ScriptedDialogs dialogs {kit::ScriptedDialogs::Unscripted::OkBoxes};
    firstStart(nullptr);
    QStringList log;
    firstStart(&log);
    const QStringList once = bench::distinctStatements(log);
    sqlite3* h = nullptr;
    const QByteArray db = QDir(startFolder()).filePath(QStringLiteral("tervane.db")).toUtf8();
    sqlite3_open_v2(db.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const double bare = bench::bestSeconds([&] { bench::bareReads(h, once); }, 3);
    sqlite3_close(h);
    double best = 1e99;
    for (auto _ : state)
        best = std::min(best, firstStart(nullptr));
    SetProgramLocation(QString());
    state.SetLabel("ratio: first start to the job window / each statement it ran once, bare");
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    state.counters["statements"] = double(log.size());
    state.counters["distinct"] = double(once.size());
}

} // namespace

BENCHMARK(BM_FirstStartJobWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
