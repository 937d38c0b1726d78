// The list table with 10,000 rows: model reset, a filter pass, a sort, the
// time to the first painted frame and the paint of a scrolled frame.
// Run: cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON && cmake --build build-bench --target bench_table
//      QT_QPA_PLATFORM=offscreen build-bench/bench/bench_table
#include "components/data_table.h"
#include "theme/app_colors.h"
#include "utils/display_utils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace {

struct BenchElevator {
    QString id;
    QString name;
    QString building;
    QString district;
    QString status;
    double fee;
};

const QStringList benchDistricts{"Bornova", "Karşıyaka", "Konak", "Buca", "Çiğli", "Bayraklı", "Gaziemir", "Narlıdere"};

QList<BenchElevator> benchRows(int count)
{
    QList<BenchElevator> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i), QStringLiteral("Asansör %1").arg((i * 7919) % count, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Yapı %1 Şişli Apt.").arg(i / 3), benchDistricts[i % benchDistricts.size()],
                     i % 5 == 0 ? QStringLiteral("Arızalı") : QStringLiteral("Çalışıyor"), 750.0 + (i % 40) * 25.5});
    return rows;
}

RowTableModel<BenchElevator>* benchModel()
{
    using Row = BenchElevator;
    return new RowTableModel<Row>({
        {{"name", "Asansör", 3, 0, true}, [](const Row& r) { return TableCell::plain(r.name, QColor(), true); }},
        {{"building", "Yapı", 3}, [](const Row& r) { return TableCell::plain(r.building); }},
        {{"district", "İlçe", 2}, [](const Row& r) { return TableCell::dot(r.district, AppColors::info); }},
        {{"status", "Durum", 2},
         [](const Row& r) {
             return TableCell::status(r.status, r.status == "Arızalı" ? AppColors::statusPending : AppColors::statusCompleted);
         }},
        {{"fee", "Aylık Ücret", 2}, [](const Row& r) { return TableCell::withIcon("payments", DisplayUtils::formatMonthlyFee(r.fee)); }},
    });
}

void BM_TableModelReset10k(benchmark::State& state)
{
    const QList<BenchElevator> rows = benchRows(10000);
    std::unique_ptr<RowTableModel<BenchElevator>> model(benchModel());
    for (auto _ : state) {
        model->setRows(rows);
        benchmark::DoNotOptimize(model->filteredCount());
    }
}
BENCHMARK(BM_TableModelReset10k)->Unit(benchmark::kMillisecond);

void BM_TableFilterPass10k(benchmark::State& state)
{
    std::unique_ptr<RowTableModel<BenchElevator>> model(benchModel());
    model->setRows(benchRows(10000));
    int i = 0;
    const QStringList queries{"şişli", "bornova", "asansör 01", "yapı 12"};
    for (auto _ : state) {
        const QString query = queries[i++ % queries.size()];
        model->setFilter([&query](const BenchElevator& r) {
            return StringUtils::containsTurkish(r.name, query) || StringUtils::containsTurkish(r.building, query) ||
                   StringUtils::containsTurkish(r.district, query);
        });
        benchmark::DoNotOptimize(model->filteredCount());
    }
}
BENCHMARK(BM_TableFilterPass10k)->Unit(benchmark::kMillisecond);

void BM_TableSort10k(benchmark::State& state)
{
    std::unique_ptr<RowTableModel<BenchElevator>> model(benchModel());
    model->setRows(benchRows(10000));
    bool ascending = true;
    for (auto _ : state) {
        model->setSort([ascending](const BenchElevator& a, const BenchElevator& b) {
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
    const QList<BenchElevator> rows = benchRows(10000);
    QImage frame(1400, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::unique_ptr<RowTableModel<BenchElevator>> model(benchModel());
        model->setRows(rows);
        model->setShownLimit(10000);
        DataTableView view(model.get());
        view.resize(1400, 900);
        view.show();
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
    std::unique_ptr<RowTableModel<BenchElevator>> model(benchModel());
    model->setRows(benchRows(10000));
    model->setShownLimit(10000);
    DataTableView view(model.get());
    view.resize(1400, 900);
    view.show();
    QCoreApplication::processEvents();
    QImage frame(1400, 900, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
