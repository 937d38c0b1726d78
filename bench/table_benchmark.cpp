// The list table with 10,000 rows: model reset, a filter pass, a sort, the
// time to the first painted frame and the paint of a scrolled frame.
// Run: cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON && cmake --build build-bench --target bench_table
//      QT_QPA_PLATFORM=offscreen build-bench/bench/bench_table
#include "list_bench_support.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <memory>

namespace {

using bench::ElevatorRow;
using BenchModel = RowTableModel<ElevatorRow>;

// Times swapping the whole row list of a model that already exists. The first pass fills an empty
// model; later passes replace 10,000 rows with the same 10,000.
void BM_TableModelReset10k(benchmark::State& state)
{
    // The rows are built before the loop, so making them isn't part of the measured time.
    const QList<ElevatorRow> rows = bench::elevatorRows(10000);
    std::unique_ptr<BenchModel> model(bench::elevatorModel());
    for (auto _ : state) {
        model->setRows(rows);
        benchmark::DoNotOptimize(model->filteredCount());
    }
}
BENCHMARK(BM_TableModelReset10k)->Unit(benchmark::kMillisecond);

void BM_TableFilterPass10k(benchmark::State& state)
{
    std::unique_ptr<BenchModel> model(bench::elevatorModel());
    model->setRows(bench::elevatorRows(10000));
    int i = 0;
    for (auto _ : state) {
        // The index wraps around the query list, so successive passes take the queries in turn and
        // start again after the last.
        const QString query = bench::queries()[i++ % bench::queries().size()];
        model->setFilter([&query](const ElevatorRow& r) { return bench::matches(r, query); });
        benchmark::DoNotOptimize(model->filteredCount());
    }
}
BENCHMARK(BM_TableFilterPass10k)->Unit(benchmark::kMillisecond);

void BM_TableSort10k(benchmark::State& state)
{
    std::unique_ptr<BenchModel> model(bench::elevatorModel());
    model->setRows(bench::elevatorRows(10000));
    bool ascending = true;
    for (auto _ : state) {
        // The comparator captures ascending by value, so the flip after this call affects the next
        // pass and not the comparator just handed over. Both directions use a strict comparison,
        // so rows with equal names count as equivalent, as a sort requires.
        model->setSort([ascending](const ElevatorRow& a, const ElevatorRow& b) {
            return ascending ? a.name.localeAwareCompare(b.name) < 0 : a.name.localeAwareCompare(b.name) > 0;
        });
        ascending = !ascending;
        benchmark::DoNotOptimize(model->row(0));
    }
}
BENCHMARK(BM_TableSort10k)->Unit(benchmark::kMillisecond);

// From a model with 10,000 rows, all of them shown, to the first frame of the view.
void BM_TableFirstPaint10k(benchmark::State& state)
{
    const QList<ElevatorRow> rows = bench::elevatorRows(10000);
    QImage frame(1400, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Model and view are made anew in each pass, so building and destroying them is timed as
        // well. The view is declared after the model and is therefore destroyed first, while the
        // model it was given still exists.
        std::unique_ptr<BenchModel> model(bench::elevatorModel());
        model->setRows(rows);
        model->setShownLimit(10000);
        DataTableView view(model.get());
        view.resize(1400, 900);
        view.show();
        // Handles the events queued by show() before the frame is rendered.
        QCoreApplication::processEvents();
        QPainter painter(&frame);
        view.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_TableFirstPaint10k)->Unit(benchmark::kMillisecond);

// One frame while scrolling through 10,000 shown rows.
void BM_TableScrolledFrame10k(benchmark::State& state)
{
    std::unique_ptr<BenchModel> model(bench::elevatorModel());
    model->setRows(bench::elevatorRows(10000));
    model->setShownLimit(10000);
    DataTableView view(model.get());
    view.resize(1400, 900);
    view.show();
    // Showing the view and handling its first events happens once, outside the loop, so the passes
    // time only the scroll step and the paint.
    QCoreApplication::processEvents();
    QImage frame(1400, 900, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // The large stride makes the view jump instead of moving row by row: with a maximum of
        // 5000, steps 0, 1 and 2 give positions 0, 4973 and 4946. The lower bound of 1 prevents a
        // division by zero when there is nothing to scroll.
        bar->setValue((step++ * 9973) % std::max(1, bar->maximum()));
        QPainter painter(&frame);
        view.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_TableScrolledFrame10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
