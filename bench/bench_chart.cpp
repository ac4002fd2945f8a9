// The summary tab's chart of all objects' money by month over 10^5 works of
// 10^4 objects (with consumption and incomes beside them): reading its sums
// and drawing it at 1280x800, against its grouped statement run bare on the
// same connection (the sums by kind, month and currency). ratio = chart
// over bare.
#include "BenchFixture.h"

#include <database/UpgradeDatabase.h>
#include <jobs/MoneyChart.h>
#include <jobs/MoneyChartData.h>
#include <kit/data/Connection.h>
#include <shared/Translation.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

constexpr int kObjects = 10000;
constexpr int kWorks = 100000;

void fill(bench::DatabaseBuilder& b)
{
    b.root()
        .objects(kObjects - 1, QStringLiteral("Объект "))
        .works(kWorks, 2, kObjects - 1)
        .materials(100)
        .supplies(2000, 100)
        .consumption(10000, 2000, 2, kObjects - 1)
        .rows(QStringLiteral("Incom (IObject, Name_Incom, Value_Incom, ICurrency, Date_Incom, Active)"),
              QStringLiteral("2 + i % 9999, 'Оплата ' || i, (i % 300) * 10.5, 1 + i % 4, "
                             "date('2020-01-01', '+' || (i % 900) || ' days'), 1"),
              10000);
}

void BM_MoneyChart(benchmark::State& state)
{
    QString err;
    const QString lang = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
    if (!OpenLanguageFile(lang, &err))
        throw std::runtime_error(err.toStdString());
    kit::Connection conn;
    conn.setDatabaseName(bench::database(QStringLiteral("chart.db"), fill));
    conn.open();
    TMoneyChart chart;
    chart.Translate();
    chart.resize(1280, 800);
    auto draw = [&] {
        chart.Refresh(&conn, 0, QString());
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        chart.render(&image);
    };
    draw();
    if (chart.data().months(1).size() < 12)
        throw std::runtime_error("the chart has too few months");
    for (auto _ : state)
        draw();
    const double drawn = bench::bestSeconds(draw, 5);
    const double bare =
        bench::bestSeconds([&] { benchmark::DoNotOptimize(conn.select(TMoneyChartData::Sql(nullptr))); }, 5);
    state.counters["months"] = double(chart.data().months(1).size());
    state.counters["ms_chart"] = drawn * 1000;
    state.counters["ms_bare"] = bare * 1000;
    state.counters["ratio"] = drawn / bare;
}

} // namespace

BENCHMARK(BM_MoneyChart)->Unit(benchmark::kMillisecond)->Iterations(3);
