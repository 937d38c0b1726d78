// The demo firm seeded at the edges of a month, with the process in New York
// and the database sessions in Los Angeles (TZ and PGTZ, set before the first
// connection): early on the 1st in Istanbul both are still in the month before.
#include "seed/demo_seed.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace backend::testing;

namespace {

const bool kElsewhere = [] {
    qputenv("TZ", "America/New_York");
    qputenv("PGTZ", "America/Los_Angeles");
    tzset();
    return true;
}();

} // namespace

// This month's visits lie in the firm's month of the seeding whatever its day:
// the done ones between the month's start and the seeding, the running ones
// started in it, the planned ones before its end; the elevators' record
// counts the done ones as done this month; the month has its new contract;
// and it leaves an elevator to maintain and one out of season.
TEST(DemoFirmDates, ThisMonthsVisitsLieInTheFirmsMonthOfTheSeeding)
{
    ASSERT_TRUE(kElsewhere);
    const struct {
        const char* name;
        const char* at;
    } seedings[] = {
        {"the 1st at 01:30", "2026-11-30T22:30:00Z"},
        {"the 1st at 00:10", "2026-11-30T21:10:00Z"},
        {"the 6th at noon", "2027-03-06T09:00:00Z"},
        {"the 12th late in the evening", "2027-02-12T20:30:00Z"},
        {"the 13th in the morning", "2027-02-13T05:00:00Z"},
        {"the last day at 23:50", "2027-01-31T20:50:00Z"},
    };
    for (const auto& s : seedings) {
        SCOPED_TRACE(s.name);
        TestBackend b;
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(s.at), Qt::ISODate);
        ASSERT_TRUE(at.isValid());
        {
            backend::PgConnection db(b.server().config().database);
            ASSERT_TRUE(backend::seed::seedDemoFirm(db, b.server().users(), nullptr, at).has_value());
        }
        const QByteArray when = s.at;
        const backend::PgResult month =
            b.sql("SELECT firm.month_of($1::timestamptz), firm.year_of($1::timestamptz)", {when});
        const QByteArray m = month.value(0, 0), y = month.value(0, 1);

        const backend::PgResult outside = b.sql(
            "SELECT elevator_id || ' ' || status || ' ' || date::text || ' ' || coalesce(start_time::text, '-') || ' ' || "
            "coalesce(end_time::text, '-') FROM public.maintenances "
            "WHERE maintenance_month = $2::int AND maintenance_year = $3::int AND NOT ("
            "  firm.month_of(date) = $2::int AND firm.year_of(date) = $3::int"
            "  AND (start_time IS NULL OR (firm.month_of(start_time) = $2::int AND start_time <= $1::timestamptz"
            "       AND start_time >= date))"
            "  AND (end_time IS NULL OR (firm.month_of(end_time) = $2::int AND end_time <= $1::timestamptz"
            "       AND end_time >= start_time))"
            "  AND (last_paused_at IS NULL OR last_paused_at BETWEEN start_time AND $1::timestamptz))",
            {when, m, y});
        for (int i = 0; i < outside.rows(); ++i)
            ADD_FAILURE() << "outside the month of the seeding: " << outside.text(i, 0).toStdString();

        EXPECT_EQ(b.sql("SELECT count(*) FROM public.maintenances WHERE status = 'completed' "
                        "AND maintenance_month = $1::int AND maintenance_year = $2::int",
                        {m, y})
                      .scalar(),
                  "3");
        EXPECT_EQ(b.sql("SELECT count(*) FROM public.periodic_maintenance_configs "
                        "WHERE last_completed_month = $1::int AND last_completed_year = $2::int",
                        {m, y})
                      .scalar(),
                  "3")
            << "the elevators' record counts this month's done visits";
        EXPECT_EQ(b.sql("SELECT count(*) FROM public.elevators e WHERE e.last_maintenance_date > $1::timestamptz",
                        {when})
                      .scalar(),
                  "0")
            << "no elevator was last maintained after the seeding";
        // whatever the month, a technician has an elevator of his due and
        // untouched that he may maintain, and one elevator is out of season
        EXPECT_NE(b.sql("SELECT count(*) FROM public.elevators e JOIN public.buildings bl ON bl.id = e.building_id "
                        "WHERE e.is_active AND e.status = 'active' AND e.include_in_maintenance "
                        "AND e.label_color IN ('green', 'blue') AND bl.is_confirmed AND bl.primary_technician_id = e.technician_id "
                        "AND $1::int = ANY(e.maintenance_months) "
                        "AND NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.elevator_id = e.id "
                        "  AND m.maintenance_month = $1::int AND m.maintenance_year = $2::int) "
                        "AND NOT EXISTS (SELECT 1 FROM public.issues i WHERE i.elevator_id = e.id)",
                        {m, y})
                      .scalar(),
                  "0");
        EXPECT_EQ(b.sql("SELECT count(*) FROM public.contracts WHERE contract_source = 'new' "
                        "AND created_at >= firm.month_start($2::int, $1::int) AND created_at <= $3::timestamptz",
                        {m, y, when})
                      .scalar(),
                  "1")
            << "the month's reports have the month's new contract";
        EXPECT_NE(b.sql("SELECT count(*) FROM public.elevators e WHERE e.is_active AND e.include_in_maintenance "
                        "AND cardinality(e.maintenance_months) > 0 AND NOT $1::int = ANY(e.maintenance_months)",
                        {m})
                      .scalar(),
                  "0");
    }
}
