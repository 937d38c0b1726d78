// The record columns migration on a database that already holds rows: issues
// stored with the old urgency default read their urgency from their severity
// afterwards, and an urgency set to true stays.
#include "db/migrations.h"
#include "schema/scratch_database.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRecordColumnsMigration = 250;

} // namespace

TEST(RecordColumnsMigration, IssuesStoredWithTheOldDefaultReadTheirUrgencyFromTheirSeverity)
{
    schema_test::ScratchDatabase scratch("record_columns");
    backend::PgConnection& db = *scratch.db;
    const QList<backend::Migration> all = backend::bundledMigrations();
    const QList<backend::Migration> before = schema_test::migrationsBefore(kRecordColumnsMigration);
    ASSERT_LT(before.size(), all.size());
    backend::applyMigrations(db, before);

    db.exec("INSERT INTO public.buildings (id, name) VALUES ('0b000000-0000-4000-8000-000000000001', 'Gül Apartmanı')");
    db.exec("INSERT INTO public.elevators (id, building_id) VALUES ('E-1', '0b000000-0000-4000-8000-000000000001')");
    const struct {
        const char* id;
        const char* severity;
        const char* urgent;    // as stored before: NULL for the column's default
        const char* expected;  // is_urgent afterwards ("" for none)
    } cases[] = {
        {"0d000000-0000-4000-8000-000000000001", "high", nullptr, ""},
        {"0d000000-0000-4000-8000-000000000002", "low", nullptr, ""},
        {"0d000000-0000-4000-8000-000000000003", "critical", "false", ""},
        {"0d000000-0000-4000-8000-000000000004", "low", "true", "t"},
    };
    for (const auto& c : cases) {
        if (c.urgent)
            db.exec("INSERT INTO public.issues (id, elevator_id, severity, is_urgent) VALUES ($1, 'E-1', $2, $3)",
                    {QByteArray(c.id), QByteArray(c.severity), QByteArray(c.urgent)});
        else
            db.exec("INSERT INTO public.issues (id, elevator_id, severity) VALUES ($1, 'E-1', $2)",
                    {QByteArray(c.id), QByteArray(c.severity)});
    }

    EXPECT_EQ(backend::applyMigrations(db, all).size(), all.size() - before.size());

    for (const auto& c : cases) {
        const backend::PgResult r =
            db.exec("SELECT is_urgent FROM public.issues WHERE id = $1", {QByteArray(c.id)});
        ASSERT_EQ(r.rows(), 1) << c.id;
        EXPECT_EQ(r.isNull(0, 0) ? QByteArray() : r.value(0, 0), QByteArray(c.expected)) << c.id;
    }
}
