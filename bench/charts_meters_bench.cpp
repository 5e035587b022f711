// SPDX-License-Identifier: GPL-3.0-or-later
// Charts and Meters' cost per value: a chart taking the values of one main-loop tick over a
// full kept window (old points dropped in batches), and the time from a value's arrival
// in the screen until the chart with its point is drawn (one pane, 40 s of points at 50
// values a second, offscreen, no OpenGL). The main loop's tick (85 ms) comes on top.
#include "charts_meters/chart_pane.h"

#include <QApplication>
#include <QImage>
#include <QLineSeries>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace tolvar;

constexpr int kValuesPerSecond = 50;
// The values of one item in one 85 ms tick of the main loop.
constexpr int kValuesPerTick = 4;

// A chart holding the kept window already, as after 40 s live.
void fill(ChartPane& pane, int32_t& ms) {
    pane.Clear();
    pane.SetAxis({false, 0, 8000, 0}, "rpm", "False", "True");
    for (; ms < MeterPanes::kKeptSeconds * 1000; ms += 1000 / kValuesPerSecond)
        pane.Append({{ms / 1000.0, 1000.0 + ms % 3000}}, true);
    pane.Flush();
}

// One tick's values onto the chart.
void tick(ChartPane& pane, int32_t& ms) {
    for (int k = 0; k < kValuesPerTick; ++k, ms += 1000 / kValuesPerSecond)
        pane.Append({{ms / 1000.0, 1000.0 + ms % 3000}}, true);
    pane.Flush();
}

void ChartAppendPerValue(benchmark::State& state) {
    ChartPane pane;
    pane.resize(900, 250);
    int32_t ms = 0;
    fill(pane, ms);
    for (auto _ : state)
        tick(pane, ms);
    state.SetItemsProcessed(state.iterations() * kValuesPerTick);
    state.counters["drawn"] = static_cast<double>(pane.Series()->count());
}
BENCHMARK(ChartAppendPerValue)->Unit(benchmark::kMicrosecond);

// A tick's values to their points drawn: append and paint the whole chart, as the next
// repaint of the screen does.
void ValueToDrawnPoint(benchmark::State& state) {
    ChartPane pane;
    pane.resize(900, 250);
    pane.show();
    int32_t ms = 0;
    fill(pane, ms);
    QImage image(pane.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        tick(pane, ms);
        QPainter painter(&image);
        pane.render(&painter);
    }
}
BENCHMARK(ValueToDrawnPoint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
