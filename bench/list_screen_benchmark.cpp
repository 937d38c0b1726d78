// A list screen on the kit with 10,000 rows: one filter pass, one sort and
// the first painted frame of the whole screen (filter card, panel, table),
// beside a bare QTableView over a QSortFilterProxyModel with the same rows,
// filter and sort in the same run. Goal: under 50 ms for the kit.
// Run: cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON && cmake --build build-bench --target bench_list_screen
//      QT_QPA_PLATFORM=offscreen build-bench/bench/bench_list_screen
#include "components/list_screen.h"
#include "list_bench_support.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

using bench::ElevatorRow;
using Row = ElevatorRow;

// The kit: the screen's scaffold, its table model and view.
void BM_KitListScreenFilterSortFirstPaint10k(benchmark::State& state)
{
    const QList<Row> rows = bench::elevatorRows(10000);
    QImage frame(1500, 900, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QString query = bench::queries()[i % bench::queries().size()];
        const bool ascending = (i++ % 2) == 0;
        ListScreenView::Options options;
        options.searchHint = QStringLiteral("Asansör ara (İsim, Kimlik No, Bina Adı)...");
        options.title = QStringLiteral("Asansörler");
        options.countText = [](int n) { return QStringLiteral("%1 Asansör").arg(n); };
        ListScreenView screen(options);
        QList<ListFilterControl> filters;
        for (const char* caption : {"İlçe", "Teknisyen", "Etiket", "Durum", "Garanti", "Periyodik Bakım", "Sıralama"})
            filters.append({QStringLiteral("label"), QString::fromUtf8(caption), new QComboBox});
        screen.setFilters(filters);
        auto* model = bench::elevatorModel(&screen);
        model->setShowRowNumbers(true);
        model->setRows(rows);
        model->setFilter([query](const Row& r) { return bench::matches(r, query); });
        model->setSort([ascending](const Row& a, const Row& b) { return ascending ? a.name < b.name : b.name < a.name; });
        screen.setTable(new DataTableView(model));
        ListScreenView::State s;
        s.total = model->filteredCount();
        s.shown = model->shownCount();
        s.hasMore = model->hasMore();
        screen.setState(s);
        screen.resize(1500, 900);
        screen.show();
        QCoreApplication::processEvents();
        QPainter painter(&frame);
        screen.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_KitListScreenFilterSortFirstPaint10k)->Unit(benchmark::kMillisecond);

class BareModel : public QAbstractTableModel {
public:
    explicit BareModel(const QList<Row>& rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Row& r = m_rows[index.row()];
        switch (index.column()) {
        case 0: return r.name;
        case 1: return r.building;
        case 2: return r.district;
        case 3: return r.status;
        default: return DisplayUtils::formatMonthlyFee(r.fee);
        }
    }
    const Row& row(int i) const { return m_rows[i]; }

private:
    QList<Row> m_rows;
};

class BareFilter : public QSortFilterProxyModel {
public:
    QString query;
    bool ascending = true;
    const BareModel* rows = nullptr;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        return bench::matches(rows->row(sourceRow), query);
    }
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        return rows->row(a.row()).name < rows->row(b.row()).name;
    }
};

// The same rows, filter and sort in a bare QTableView.
void BM_BareTableViewFilterSortFirstPaint10k(benchmark::State& state)
{
    const QList<Row> rows = bench::elevatorRows(10000);
    QImage frame(1500, 900, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QString query = bench::queries()[i % bench::queries().size()];
        const bool ascending = (i++ % 2) == 0;
        BareModel model(rows);
        BareFilter proxy;
        proxy.rows = &model;
        proxy.query = query;
        proxy.setSourceModel(&model);
        proxy.sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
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
    return bench::runWidgetBenchmarks(argc, argv);
}
