// The firm's whole elevator list as the program receives it: 10,000 rows of
// the list reply (the keys and value kinds the database writes) read into a
// document, and the document's rows read into elevators, each on its own and
// both in a row, so the reading's share of opening the list is seen apart
// from the server's.
// Run: cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON && cmake --build build-bench --target bench_elevator_rows
//      build-bench/bench/bench_elevator_rows
#include "services/supabase/elevator_rows.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

namespace {

// Six districts and four colours, matching the i % 6 and i % 4 in listReply(); the sizes and the
// divisors must change together.
const char* const kDistricts[] = {"KADIKÖY", "BEŞİKTAŞ", "ÜSKÜDAR", "ŞİŞLİ", "BORNOVA", "ÇANKAYA"};
const char* const kColours[] = {"blue", "green", "yellow", "red"};

// Counts from a fixed date instead of today, so the reply has the same bytes in every run. Days
// wrap at 900, which keeps the dates between 2024-01-01 and 2026-06-18. The flag picks between two
// shapes of time, with and without microseconds, so the reader meets both: stamp(60, true) gives
// 2024-03-01T00:46:39.913594+00:00.
QByteArray stamp(int day, bool fraction)
{
    const QDate d = QDate(2024, 1, 1).addDays(day % 900);
    return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + (fraction ? "T00:46:39.913594+00:00" : "T06:50:00+00:00");
}

// The reply as the database writes it ("key" : value, one line).
QByteArray listReply(int rows)
{
    QByteArray out = R"({"success" : true, "elevators" : [)";
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Five elevators to a building, numbered from 1: row 7 is "Apartman 1-3". The label is
        // used for both custom_label and name.
        const QByteArray label = "Apartman " + QByteArray::number(i / 5) + "-" + QByteArray::number(i % 5 + 1);
        // The separator goes before every object but the first, since JSON allows no trailing
        // comma. With no rows the array is simply empty.
        out += i ? ", " : "";
        // Adding to a twelve-digit number keeps the last group of the building id at full UUID
        // length without padding: row 7 ends in 100000000001. The nulls follow the row number:
        // rows divisible by 3 have no last maintenance date, and even rows have no warranty end,
        // in step with has_warranty being false for them.
        out += R"({"id" : "E-)" + n + R"(", "building_id" : "b0000000-0000-4000-8000-)" +
               QByteArray::number(100000000000LL + i / 5) + R"(", "building_name" : "Bağdat Apartmanı )" +
               QByteArray::number(i / 5) + R"(", "serial_number" : "ARK-2012-)" + n +
               R"(", "manufacturer" : "Arkel", "model" : "ARL-500", "province" : "İSTANBUL", "district" : ")" +
               kDistricts[i % 6] + R"(", "address" : "Caddebostan Mah. Bağdat Cad. No:)" + n +
               R"(", "qr_code" : null, "capacity_kg" : 400, "floors_served" : )" + QByteArray::number(4 + i % 12) +
               R"(, "monthly_maintenance_fee" : )" + QByteArray::number(1500 + (i % 40) * 25) +
               R"(, "elevator_type" : "hydraulic", "label_color" : ")" + kColours[i % 4] +
               R"(", "last_maintenance_date" : )" + (i % 3 ? "\"" + stamp(i, false) + "\"" : QByteArray("null")) +
               R"(, "last_inspection_date" : ")" + stamp(i + 30, true) + R"(", "installed_date" : ")" +
               stamp(i + 60, true) +
               R"(", "technical_specifications" : {"speed": 1.75, "hasGear": false, "hasMotor": true, "ropeSize": "11 mm"}, )"
               R"("warranty_end_date" : )" +
               (i % 2 ? "\"" + stamp(i + 400, true) + "\"" : QByteArray("null")) + R"(, "created_at" : ")" +
               stamp(i, true) + R"(", "updated_at" : ")" + stamp(i + 90, true) +
               R"(", "include_in_maintenance" : true, "include_vat" : false, "has_warranty" : )" +
               (i % 2 ? "true" : "false") + R"(, "status" : "active", "needs_maintenance" : false, )"
               R"("location_in_building" : "Merdiven yanı", "building_info" : null, "custom_label" : ")" +
               label + R"(", "block_id" : null, "elevator_code" : "ASN-)" + n +
               R"(", "notes" : "Kapı kilidi yenilendi.", "is_active" : true, )"
               R"("maintenance_months" : [1,2,3,4,5,6,7,8,9,10,11,12], "off_season_fee_policy" : null, )"
               R"("off_season_discounted_fee" : null, "block_name" : null, "name" : ")" +
               label + R"("})";
    }
    return out + "]}";
}

// Built at the first call and kept for the life of the program, so all benchmarks read the same
// bytes.
const QByteArray& reply10k()
{
    static const QByteArray reply = listReply(10000);
    return reply;
}

// Text that does not parse would give an empty array here rather than an error.
QJsonArray parsedRows()
{
    return QJsonDocument::fromJson(reply10k()).object().value(QLatin1String("elevators")).toArray();
}

// Reads the rows one after another on the calling thread, the counterpart to the pool versions
// below. The time is taken once, so all rows of a pass are read against the same instant.
QList<Elevator> readRows(const QJsonArray& rows)
{
    QList<Elevator> list;
    list.reserve(rows.size());
    const QDateTime now = FirmTime::now();
    for (const QJsonValue& row : rows)
        list.append(ElevatorRows::mapFromDatabase(row.toObject(), nullptr, now));
    return list;
}

void BM_ElevatorReplyParse10k(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parsedRows());
    // Size of the reply text, to set the time against the amount of data parsed.
    state.counters["MiB"] = double(reply10k().size()) / (1024 * 1024);
}
BENCHMARK(BM_ElevatorReplyParse10k)->Unit(benchmark::kMillisecond);

void BM_ElevatorRowsRead10k(benchmark::State& state)
{
    // Parsed once before the loop, so the measured time covers turning rows into elevators and not
    // the JSON parsing.
    const QJsonArray rows = parsedRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(readRows(rows));
}
BENCHMARK(BM_ElevatorRowsRead10k)->Unit(benchmark::kMillisecond);

// Both steps in each iteration, single-threaded; the result should be close to the sum of the two
// benchmarks above.
void BM_ElevatorReplyParseAndRead10k(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readRows(parsedRows()));
}
BENCHMARK(BM_ElevatorReplyParseAndRead10k)->Unit(benchmark::kMillisecond);

// The list's own reading: its chunks on the thread pool, awaited.
QList<Elevator> readListOnPool(const QJsonArray& rows)
{
    // waitFor() spins an event loop until the task is done and hands back its result. That needs
    // an application object, which main() creates before running anything.
    return QCoro::waitFor(ElevatorRows::mapList(rows, FirmTime::now()));
}

void BM_ElevatorListRead10k(benchmark::State& state)
{
    const QJsonArray rows = parsedRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(readListOnPool(rows));
    // The pool's upper limit, not the number of threads that took part; it helps when comparing
    // results from different machines.
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}
// By default the library goes by the CPU time of the calling thread, which mostly waits while the
// pool works. Wall-clock time gives the figure that matters here.
BENCHMARK(BM_ElevatorListRead10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ElevatorReplyParseAndListRead10k(benchmark::State& state)
{
    // The parsing still happens on the calling thread; the pool takes over once the array exists.
    for (auto _ : state)
        benchmark::DoNotOptimize(readListOnPool(parsedRows()));
}
BENCHMARK(BM_ElevatorReplyParseAndListRead10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole list's reading from the reply's text: split, parsed and read in
// chunks on the thread pool, the rows that need it read again here.
QList<Elevator> readReplyOnPool(const QByteArray& reply)
{
    // No value means the reply could not be read as a list, and the caller gets an empty one.
    // Otherwise the result is moved into finishList(), which completes it on the calling thread.
    std::optional<ElevatorRows::ListReply> read =
        QCoro::waitFor(ElevatorRows::readListReply(reply, "elevators", FirmTime::now()));
    return read ? ElevatorRows::finishList(std::move(*read)) : QList<Elevator>();
}

void BM_ElevatorReplyTextRead10k(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readReplyOnPool(reply10k()));
    // One more reading outside the timed loop. The count should be 10,000; a 0 shows that the time
    // above belongs to a reply that was not read.
    state.counters["rows"] = double(readReplyOnPool(reply10k()).size());
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}
BENCHMARK(BM_ElevatorReplyTextRead10k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, as the pool readings wait in an event loop. No window
    // or font is needed, so the core application is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
