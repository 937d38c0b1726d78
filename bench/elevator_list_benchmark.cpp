// The elevator list screen with 10,000 elevators: the screen built from its
// process-wide copy, one search, one sort change and the first painted frame
// of the whole desktop content (filter card with its seven controls, panel,
// table of 13 columns), beside a bare QTableView over a QSortFilterProxyModel
// with the same rows, search and sort in the same run. Goal: under 50 ms.
// Run: cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON && cmake --build build-bench --target bench_elevator_list
//      QT_QPA_PLATFORM=offscreen build-bench/bench/bench_elevator_list
#include "providers/lists/elevator_list_rules.h"
#include "screens/manager/elevator_list_screen.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

const QStringList kDistricts{"Bornova", "Karşıyaka", "Konak", "Buca", "Çiğli", "Bayraklı", "Gaziemir", "Narlıdere"};
// Letter case aside, "şişli" stands in every building name, "bornova" is the district of one row
// in eight, "asansör 01" begins 1,000 elevator names and "yapı 12" begins the building names of
// 333 rows (buildings 12, 120 to 129 and 1200 to 1299, three rows each).
const QStringList kQueries{"şişli", "bornova", "asansör 01", "yapı 12"};

QList<Elevator> elevators10k()
{
    QList<Elevator> list;
    list.reserve(10000);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 10000; ++i) {
        Elevator e;
        e.id = QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0'));
        // 7919 shares no factor with 10,000, so each number from 0 to 9999 comes up once but out
        // of order: rows 0, 1 and 2 get 00000, 07919 and 05838. The names stay unique while the
        // list does not arrive sorted by them.
        e.name = QStringLiteral("Asansör %1").arg((i * 7919) % 10000, 5, 10, QLatin1Char('0'));
        // Three elevators to a building; the last building, b3333, has one.
        e.buildingId = QStringLiteral("b%1").arg(i / 3);
        e.buildingName = QStringLiteral("Yapı %1 Şişli Apt.").arg(i / 3);
        e.district = kDistricts[i % kDistricts.size()];
        e.province = QStringLiteral("İzmir");
        e.serialNumber = QStringLiteral("SN-%1").arg(i);
        // The cast relies on LabelColor having enumerators for 0 to 3.
        e.labelColor = static_cast<LabelColor>(i % 4);
        // Forty different fees from 750.0 to 1744.5, each shared by 250 rows, so the sort by fee
        // meets many equal keys.
        e.monthlyMaintenanceFee = 750.0 + (i % 40) * 25.5;
        e.numberOfStops = 4 + i % 10;
        e.isActive = i % 17 != 0;
        e.createdAt = now.addDays(-(i % 900));
        // Rows 0, 3, 6 and so on keep an unset date, so the list also holds elevators without a
        // last maintenance.
        if (i % 3)
            e.lastMaintenance = now.addDays(-(i % 60));
        if (i % 5 == 0)
            e.maintenanceMonths = QList<int>{1, 4, 7, 10};
        e.hasWarranty = i % 2 == 0;
        // From 100 days ago (row 0) to 298 days ahead (row 398), so expired and running warranties
        // both occur.
        if (e.hasWarranty)
            e.warrantyEnd = now.addDays(i % 400 - 100);
        list.append(e);
    }
    return list;
}

// Keyed by elevator id. The rows marked true are the same ones that elevators10k() leaves without
// a last maintenance date.
QHash<QString, bool> periodic(const QList<Elevator>& list)
{
    QHash<QString, bool> map;
    for (int i = 0; i < list.size(); ++i)
        map.insert(list[i].id, i % 3 == 0);
    return map;
}

void BM_ElevatorListScreenFilterSortFirstPaint10k(benchmark::State& state)
{
    const QList<Elevator> list = elevators10k();
    const QHash<QString, bool> done = periodic(list);
    QImage frame(1500, 900, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        // Refilling the copy is kept out of the measured time. It is done for each iteration, so
        // every screen starts from the same rows with a fresh time stamp.
        state.PauseTiming();
        ElevatorListStore::primeCopy(list, done, QDateTime::currentDateTime());
        state.ResumeTiming();
        const QString query = kQueries[i % kQueries.size()];
        // The increment has to follow the query lookup above. Queries and directions repeat
        // together every four iterations: queries 0 and 2 run with false, 1 and 3 with true. The
        // bare table steps through the same sequence, which keeps the two results comparable.
        const bool descending = (i++ % 2) == 1;
        ElevatorListScreen screen(ElevatorListDeps{}, std::nullopt, true, ScreenContext::page());
        screen.setSearch(query);
        screen.chooseSort(ElevatorSort::fee);
        // This flips the direction rather than setting it, so the resulting order depends on the
        // one chooseSort() leaves.
        if (descending)
            screen.toggleSortDirection();
        screen.resize(1500, 900);
        screen.show();
        // Lets the events queued by resizing and showing run before the frame is drawn.
        QCoreApplication::processEvents();
        QPainter painter(&frame);
        screen.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    // After the loop, so the cleanup is not timed and the 10,000 rows do not stay behind for the
    // next benchmark.
    ElevatorListStore::copy().forget();
}
BENCHMARK(BM_ElevatorListScreenFilterSortFirstPaint10k)->Unit(benchmark::kMillisecond);

class BareModel : public QAbstractTableModel {
public:
    explicit BareModel(const QList<Elevator>& rows) : m_rows(rows) {}
    // A flat table: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 13; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Colours, fonts and alignment are left to the view's defaults.
        if (role != Qt::DisplayRole)
            return {};
        const Elevator& e = m_rows[index.row()];
        // The whole export row is built for each cell asked for, so painting 13 cells of one row
        // builds it 13 times. Columns past its end show the months summary.
        const QStringList row = ElevatorListRules::exportRow(e, m_side, 3);
        return index.column() < row.size() ? row[index.column()] : ElevatorListRules::monthsSummary(e);
    }
    const Elevator& row(int i) const { return m_rows[i]; }

private:
    QList<Elevator> m_rows;
    ElevatorListRules::SideData m_side;
};

// Filters and sorts on the elevators themselves through the rows pointer, not through data(). That
// pointer must be the source model, or the row numbers would not match. The time is fixed at
// construction, so all rows are judged against one instant.
class BareFilter : public QSortFilterProxyModel {
public:
    ElevatorListRules::Filters filters;
    const BareModel* rows = nullptr;
    QDateTime now = QDateTime::currentDateTime();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        return ElevatorListRules::passes(rows->row(sourceRow), filters, {}, now);
    }
    // The column is ignored: sorting by any column orders by fee.
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        return rows->row(a.row()).monthlyMaintenanceFee < rows->row(b.row()).monthlyMaintenanceFee;
    }
};

void BM_BareTableViewFilterSortFirstPaint10k(benchmark::State& state)
{
    const QList<Elevator> list = elevators10k();
    QImage frame(1500, 900, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QString query = kQueries[i % kQueries.size()];
        const bool descending = (i++ % 2) == 1;
        // Model, proxy and view are destroyed in reverse order, so none outlives what it points
        // to.
        BareModel model(list);
        BareFilter proxy;
        // The pointer and the search text are set before the model is attached and sorted, because
        // filtering dereferences the pointer for each row.
        proxy.rows = &model;
        proxy.filters.search = query;
        proxy.setSourceModel(&model);
        proxy.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QTableView view;
        view.setModel(&proxy);
        view.verticalHeader()->hide();
        view.resize(1500, 900);
        view.show();
        QCoreApplication::processEvents();
        QPainter painter(&frame);
        view.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_BareTableViewFilterSortFirstPaint10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application object, which reads the variable when it loads its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
