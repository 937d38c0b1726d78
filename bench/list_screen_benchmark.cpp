// A list screen on the kit with 10,000 rows: one filter pass, one sort and
// the first painted frame of the whole screen (filter card, panel, table),
// beside a bare QTableView over a QSortFilterProxyModel with the same rows,
// filter and sort in the same run. Goal: under 50 ms for the kit.
// Run: cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON && cmake --build build-bench --target bench_list_screen
//      QT_QPA_PLATFORM=offscreen build-bench/bench/bench_list_screen
#include "components/data_table.h"
#include "components/list_screen.h"
#include "theme/app_colors.h"
#include "utils/display_utils.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

// One elevator as both tables show it; the kit's model and the bare one take the same struct, so
// neither gets cheaper data.
struct Row {
    QString id;
    QString name;
    QString building;
    QString district;
    QString status;
    double fee;
};

const QStringList kDistricts{"Bornova", "Karşıyaka", "Konak", "Buca", "Çiğli", "Bayraklı", "Gaziemir", "Narlıdere"};
// "şişli" stands in every building name and so keeps the whole list, while "bornova" matches one
// district in eight, 1,250 rows; the passes thus range from a full sort to a small one.
const QStringList kQueries{"şişli", "bornova", "asansör 01", "yapı 12"};

// Rows depend on the index alone, so each run and both benchmarks get identical data. 7919 shares
// no factor with 10000, so the names are a permutation: rows 0, 1 and 2 get 00000, 07919 and
// 05838. No name repeats, and the sort has unordered input. Three neighbouring rows share a
// building.
QList<Row> rows10k()
{
    QList<Row> rows;
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        rows.append({QString::number(i), QStringLiteral("Asansör %1").arg((i * 7919) % 10000, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Yapı %1 Şişli Apt.").arg(i / 3), kDistricts[i % kDistricts.size()],
                     i % 5 == 0 ? QStringLiteral("Arızalı") : QStringLiteral("Çalışıyor"), 750.0 + (i % 40) * 25.5});
    return rows;
}

// Stops at the first field that holds the text. A district search such as "bornova" therefore
// costs three lookups even on a row it accepts.
bool matches(const Row& r, const QString& query)
{
    return StringUtils::containsTurkish(r.name, query) || StringUtils::containsTurkish(r.building, query) ||
           StringUtils::containsTurkish(r.district, query);
}

// The kit: the screen's scaffold, its table model and view.
void BM_KitListScreenFilterSortFirstPaint10k(benchmark::State& state)
{
    // Rows and image are made before the loop and stay out of the timing; building and destroying
    // the screen happens inside it and counts.
    const QList<Row> rows = rows10k();
    QImage frame(1500, 900, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QString query = kQueries[i % kQueries.size()];
        // The query is picked before i advances. With four queries and two directions the pairs
        // are fixed: "şişli" and "asansör 01" sort ascending, "bornova" and "yapı 12" descending,
        // in both benchmarks.
        const bool ascending = (i++ % 2) == 0;
        ListScreenView::Options options;
        options.searchHint = QStringLiteral("Asansör ara (İsim, Kimlik No, Bina Adı)...");
        options.title = QStringLiteral("Asansörler");
        options.countText = [](int n) { return QStringLiteral("%1 Asansör").arg(n); };
        ListScreenView screen(options);
        // The boxes get no entries and the row filter reads only the query; they give the filter
        // card its controls to lay out and paint.
        QList<ListFilterControl> filters;
        for (const char* caption : {"İlçe", "Teknisyen", "Etiket", "Durum", "Garanti", "Periyodik Bakım", "Sıralama"})
            filters.append({QStringLiteral("label"), QString::fromUtf8(caption), new QComboBox});
        screen.setFilters(filters);
        auto* model = new RowTableModel<Row>(
            {{{"name", "Asansör", 3}, [](const Row& r) { return TableCell::plain(r.name, QColor(), true); }},
             {{"building", "Yapı", 3}, [](const Row& r) { return TableCell::plain(r.building); }},
             {{"district", "İlçe", 2}, [](const Row& r) { return TableCell::dot(r.district, AppColors::info); }},
             {{"status", "Durum", 2},
              [](const Row& r) {
                  return TableCell::status(r.status, r.status == "Arızalı" ? AppColors::statusPending : AppColors::statusCompleted);
              }},
             {{"fee", "Ücret", 2}, [](const Row& r) { return TableCell::plain(DisplayUtils::formatMonthlyFee(r.fee)); }}},
            &screen);
        model->setShowRowNumbers(true);
        model->setRows(rows);
        model->setFilter([query](const Row& r) { return matches(r, query); });
        // Descending swaps the operands instead of negating the result, so equal names still
        // compare false both ways, as a strict ordering must. The zero-padded numbers make text
        // order equal number order.
        model->setSort([ascending](const Row& a, const Row& b) { return ascending ? a.name < b.name : b.name < a.name; });
        screen.setTable(new DataTableView(model));
        ListScreenView::State s;
        // Read after the filter is set, so the counts describe the filtered rows.
        s.total = model->filteredCount();
        s.shown = model->shownCount();
        s.hasMore = model->hasMore();
        screen.setState(s);
        screen.resize(1500, 900);
        screen.show();
        // Delivers the events that show() and resize() posted before the frame is rendered.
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
    // QList shares its data on copy, so this costs no 10,000-row copy; the const accessors below
    // never detach it.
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
    // Must be set before the proxy filters or sorts, since both overrides dereference it
    // unchecked. It is the source model itself, whose row numbers they receive.
    const BareModel* rows = nullptr;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override { return matches(rows->row(sourceRow), query); }
    // Compares names whatever column is sorted; the proxy handles descending order itself.
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        return rows->row(a.row()).name < rows->row(b.row()).name;
    }
};

// The same rows, filter and sort in a bare QTableView.
void BM_BareTableViewFilterSortFirstPaint10k(benchmark::State& state)
{
    const QList<Row> rows = rows10k();
    QImage frame(1500, 900, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QString query = kQueries[i % kQueries.size()];
        const bool ascending = (i++ % 2) == 0;
        BareModel model(rows);
        BareFilter proxy;
        // Plain members do not make the proxy filter again, so both are set before the source
        // model.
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
    // Qt reads the platform when QApplication is constructed, so the default must be in place
    // first; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
