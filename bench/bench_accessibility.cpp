// Naming the controls of a record panel for screen readers (labels placed by
// coordinates, as the table windows place them). Naming must grow about
// linearly with the panel: ratio_200_20 is the time for 200 label and editor
// pairs over the time for 20 (linear: 10, quadratic: 100); ratio_to_show is
// the naming of the 200 over showing that panel.
#include "BenchFixture.h"

#include <kit/ui/Accessibility.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Four columns of a label over its editor, `pairs` in all.
std::unique_ptr<QWidget> recordPanel(int pairs)
{
    auto p = std::make_unique<QWidget>();
    for (int i = 0; i < pairs; ++i) {
        const int x = 16 + (i % 4) * 180;
        const int y = 8 + (i / 4) * 54;
        auto* l = new QLabel(QStringLiteral("Label %1").arg(i), p.get());
        l->move(x, y);
        l->adjustSize();
        auto* e = new QLineEdit(p.get());
        e->setGeometry(x, y + 18, 164, 24);
    }
    p->resize(736, 8 + (pairs + 3) / 4 * 54);
    return p;
}

// As the program names the controls shown together: in one batch.
double namingSeconds(QWidget* panel)
{
    const QList<QWidget*> controls = panel->findChildren<QWidget*>();
    return bench::bestSeconds([&] {
        for (QWidget* c : controls)
            c->setAccessibleName(QString());
        kit::nameAccessibly(controls);
    });
}

void BM_AccessibleNamesPanel(benchmark::State& state)
{
    auto small = recordPanel(20);
    auto large = recordPanel(200);
    double named = 0;
    for (auto _ : state)
        named = namingSeconds(large.get());
    const double show = bench::bestSeconds([] {
        auto p = recordPanel(200);
        p->show();
        QCoreApplication::processEvents();
    });
    state.counters["us_per_control"] = named / 200 * 1e6;
    state.counters["ratio_200_20"] = named / namingSeconds(small.get());
    state.counters["ratio_to_show"] = named / show;
}

} // namespace

BENCHMARK(BM_AccessibleNamesPanel)->Unit(benchmark::kMillisecond)->Iterations(3);
