#include "functions/parted_list.h"

#include "db/caller_session.h"
#include "db/db_pool.h"

#include <QRegularExpression>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace backend::functions {

// A whole list is priced far above the compiling threshold, and compiling
// its expressions costs more than it saves on rows turned into json. Its
// rows are ordered in memory: a firm's 10,000 elevators overrun the default
// sort memory and went through files on disk.
const QByteArray kWholeListSettings = "SELECT set_config('jit', 'off', true), set_config('work_mem', '32MB', true)";

QByteArray singleListSql(const ListQuery& query)
{
    return "SELECT coalesce(json_agg(row_to_json(r) ORDER BY " + query.order + "), '[]'::json)" + query.from;
}

namespace {

// Rows offset.. of the same order, turned into json in that order.
QByteArray sliceSql(const ListQuery& query)
{
    const QByteArray offset = "$" + QByteArray::number(query.params.size() + 1);
    const QByteArray limit = "$" + QByteArray::number(query.params.size() + 2);
    return "SELECT coalesce(json_agg(row_to_json(q.r)), '[]'::json) FROM (SELECT r" + query.from + " ORDER BY " +
           query.order + " OFFSET " + offset + " LIMIT " + limit + ") q";
}

struct Slice {
    qint64 offset = 0;
    qint64 rows = 0;
    bool claimed = false;
    bool done = false;
    bool failed = false;
    QByteArray json;
};

// What the reading and its helpers share; a helper that comes late finds
// every slice claimed and leaves.
struct Reading {
    Identity identity;
    QByteArray path;
    QByteArray snapshot;
    QByteArray sql;
    PgParams params;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Slice> slices;

    int claim()
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < slices.size(); ++i)
            if (!slices[i].claimed) {
                slices[i].claimed = true;
                return int(i);
            }
        return -1;
    }

    PgParams paramsOf(int index) const
    {
        PgParams all = params;
        all.append(QByteArray::number(slices[size_t(index)].offset));
        all.append(QByteArray::number(slices[size_t(index)].rows));
        return all;
    }

    void finish(int index, bool failed, QByteArray json)
    {
        {
            std::lock_guard lock(mutex);
            Slice& slice = slices[size_t(index)];
            slice.done = true;
            slice.failed = failed;
            slice.json = std::move(json);
        }
        finished.notify_all();
    }
};

// One slice on a worker's connection, in the reading's snapshot.
void readSliceAside(const std::shared_ptr<Reading>& reading, PgConnection& connection)
{
    const int index = reading->claim();
    if (index < 0)
        return;
    try {
        connection.execScript("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT '" +
                              reading->snapshot + "'");
        const std::vector<PgResult> results =
            runAsCaller(connection, reading->identity, "POST", reading->path,
                        {{kWholeListSettings, {}}, {reading->sql, reading->paramsOf(index)}});
        connection.exec("COMMIT");
        reading->finish(index, false, results.back().value(0, 0));
    } catch (...) {
        connection.resetTransaction();
        reading->finish(index, true, {});
    }
}

// The arrays' elements in one array, as json_agg separates them.
QByteArray joinArrays(const std::vector<Slice>& slices)
{
    qsizetype size = 2;
    for (const Slice& slice : slices)
        size += slice.json.size();
    QByteArray joined;
    joined.reserve(size + 2 * qsizetype(slices.size()));
    joined.append('[');
    for (const Slice& slice : slices) {
        const QByteArrayView inner = QByteArrayView(slice.json).sliced(1, slice.json.size() - 2);
        if (inner.isEmpty())
            continue;
        if (joined.size() > 1)
            joined.append(", ");
        joined.append(inner);
    }
    joined.append(']');
    return joined;
}

PartedList readWhole(PgConnection& db, const Identity& identity, const QByteArray& path, const ListQuery& query)
{
    const std::vector<PgResult> results =
        runAsCaller(db, identity, "POST", path, {{kWholeListSettings, {}}, {singleListSql(query), query.params}});
    return {results.back().value(0, 0), 1};
}

} // namespace

PartedList readListInParts(PgConnection& db, const Identity& identity, const QByteArray& path, DbPool* pool,
                           const ListQuery& query, int maxParts, int minRowsPerPart)
{
    const int helpers = pool ? std::min(maxParts - 1, pool->freeWorkers()) : 0;
    if (helpers < 1)
        return readWhole(db, identity, path, query);

    db.execScript("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        const std::vector<PgResult> opened =
            runAsCaller(db, identity, "POST", path,
                        {{kWholeListSettings, {}},
                         {"SELECT count(*), pg_export_snapshot()" + query.from, query.params}});
        const qint64 total = opened.back().value(0, 0).toLongLong();
        const qint64 parts = std::min<qint64>(helpers + 1, total / std::max(1, minRowsPerPart));
        if (parts < 2) {
            PartedList whole{db.exec(singleListSql(query), query.params).value(0, 0), 1};
            db.exec("COMMIT");
            return whole;
        }
        auto reading = std::make_shared<Reading>();
        reading->identity = identity;
        reading->path = path;
        reading->snapshot = opened.back().value(0, 1);
        // a snapshot's name is spliced into its statement: hex digits and dashes only
        static const QRegularExpression snapshotName(QStringLiteral("^[0-9A-Fa-f-]+$"));
        if (!snapshotName.match(QString::fromLatin1(reading->snapshot)).hasMatch())
            throw std::runtime_error("the database exported a snapshot of an unexpected name");
        reading->sql = sliceSql(query);
        reading->params = query.params;
        for (qint64 i = 0; i < parts; ++i) {
            Slice slice;
            slice.offset = total * i / parts;
            slice.rows = total * (i + 1) / parts - slice.offset;
            reading->slices.push_back(slice);
        }
        // the first slice is this connection's; the others go to whoever is free first
        reading->slices.front().claimed = true;
        std::vector<DbPool::Job> jobs;
        for (qint64 i = 1; i < parts; ++i)
            jobs.emplace_back([reading](PgConnection& connection) { readSliceAside(reading, connection); });
        pool->submit(std::move(jobs));

        const auto readHere = [&](int index) {
            reading->finish(index, false, db.exec(reading->sql, reading->paramsOf(index)).value(0, 0));
        };
        readHere(0);
        for (int index = reading->claim(); index >= 0; index = reading->claim())
            readHere(index);
        {
            std::unique_lock lock(reading->mutex);
            reading->finished.wait(lock, [&] {
                return std::all_of(reading->slices.begin(), reading->slices.end(),
                                   [](const Slice& s) { return s.done; });
            });
        }
        // a slice that failed aside is read again here, in the same snapshot
        for (size_t i = 0; i < reading->slices.size(); ++i)
            if (reading->slices[i].failed)
                readHere(int(i));
        db.exec("COMMIT");
        return {joinArrays(reading->slices), int(parts)};
    } catch (...) {
        db.resetTransaction();
        throw;
    }
}

} // namespace backend::functions
