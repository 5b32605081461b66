// Filling the monthly chart as one irradiation run does: 24 points (tilted and horizontal,
// twelve months) by column, row and text, then back to the event loop, which pushes them to
// the bars and the value axis and repaints. A whole run (captions and chart) has 3 ms.
//
//   BM_ChartFill/shown:1/newscale:0  a tilt or azimuth step: every bar moves a little, the
//                                    value axis keeps its scale (the common case)
//   BM_ChartFill/shown:1/newscale:1  another locality: the value axis changes scale too
//   shown:0                          the same with the chart not on screen (no painting)
//   BM_ChartSetDataOnly              the 24 calls alone, before the event loop takes over
#include "sizing/monthlychart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

#include <array>

using solvan::ui::MonthlyChart;

namespace {

using Grid = std::array<std::array<QString, 12>, 2>;

// Two realistic grids, alternated so that every iteration really moves the bars: 1 % apart
// (same axis scale) or 30 % apart (7.1 -> 9.2 at the top: the axis goes 0..8 -> 0..10).
std::array<Grid, 2> makeGrids(double factor) {
    const double tilted[12] = {3.4, 4.5, 5.6, 6.0, 6.4, 6.5, 6.6, 6.4, 5.8, 4.8, 3.6, 3.0};
    const double horizontal[12] = {2.0, 2.9, 4.2, 5.3, 6.3, 6.9, 7.1, 6.2, 4.9, 3.5, 2.3, 1.8};
    std::array<Grid, 2> grids;
    for (int m = 0; m < 12; ++m) {
        grids[0][0][m] = QString::number(tilted[m]);
        grids[0][1][m] = QString::number(horizontal[m]);
        grids[1][0][m] = QString::number(tilted[m] * factor);
        grids[1][1][m] = QString::number(horizontal[m] * factor);
    }
    return grids;
}

void fill(MonthlyChart& chart, const Grid& grid) {
    for (int m = 1; m <= 12; ++m) {
        chart.setColumn(1);
        chart.setRow(m);
        chart.setData(grid[0][m - 1]);
        chart.setColumn(2);
        chart.setRow(m);
        chart.setData(grid[1][m - 1]);
    }
}

void BM_ChartFill(benchmark::State& state) {
    const bool shown = state.range(0) != 0;
    const auto grids = makeGrids(state.range(1) != 0 ? 1.3 : 1.01);
    MonthlyChart chart;
    chart.resize(640, 360);
    if (shown) {
        chart.show();
    }
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        fill(chart, grids[i++ & 1]);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 24);
}

void BM_ChartSetDataOnly(benchmark::State& state) {
    const auto grids = makeGrids(1.01);
    MonthlyChart chart;
    int i = 0;
    for (auto _ : state) {
        fill(chart, grids[i++ & 1]);
        state.PauseTiming();
        chart.flush();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ChartFill)
    ->ArgNames({"shown", "newscale"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartSetDataOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
