#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The benchmarks need an application object for Qt's drivers and fonts.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QCoreApplication* app = nullptr;
    int qargc = 1;
    app = new QCoreApplication(qargc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete app;
    return 0;
}
