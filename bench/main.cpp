#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

// The benchmarks build widgets (trees, grids), so they need a GUI application;
// offscreen unless the caller chose a platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication app(qargc, argv);
    benchmark::Initialize(&argc, argv);
    // A bench that throws ends the run here rather than in std::terminate,
    // so the run's statics still go: the server a bench started is stopped.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        benchmark::Shutdown();
        return 1;
    } catch (...) {
        std::fprintf(stderr, "bench failed\n");
        benchmark::Shutdown();
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
