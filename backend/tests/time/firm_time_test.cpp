// The firm's days and months under database sessions in other zones: every
// session of these tests runs in Los Angeles (PGTZ, set before the first
// connection), where the first hours of an Istanbul month are still the last
// day of the month before; the rule itself is checked in several zones.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace backend::testing;
using backend::PgParams;

namespace {

// Initialised with the program's globals, so the variable is in the environment before a test body
// opens a connection. libpq reads PGTZ when it connects and asks the server for that session zone.
// Setting it later would leave sessions that are already open in their old zone.
const bool kSessionsElsewhere = [] {
    qputenv("PGTZ", "America/Los_Angeles");
    return true;
}();

// The function endpoints take one envelope, the action's name beside its data, and the session's
// headers decide who is calling. The answer comes back unchecked, so callers look at "success" or
// at the returned rows themselves.
Response callAction(TestBackend& b, const Session& session, const QString& function, const QString& action,
                    const QJsonObject& data)
{
    const QJsonObject body{{"action", action}, {"data", data}};
    return b.request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                     b.headersFor(session));
}

// Reads the first column of the first row and nothing else, which also fits INSERT ... RETURNING
// id. A bare boolean arrives as "t" or "f", while one cast with ::text arrives as "true" or
// "false"; expected values must match the form the query uses.
QString text(TestBackend& b, const QByteArray& sql, const PgParams& params = {})
{
    return b.sql(sql, params).text(0, 0);
}

// Seconds between a stored instant and now, as the database sees them.
double secondsFromNow(TestBackend& b, const QByteArray& table, const QString& column, const QString& id)
{
    // The absolute value catches a shift in either direction: an instant stored three hours off
    // gives about 10800, far beyond the 120 seconds the tests allow for a slow run. Table and
    // column are joined into the statement because identifiers cannot be bound as parameters. The
    // id is compared as text, so the column's own type does not matter.
    return text(b, "SELECT abs(extract(epoch FROM " + column.toUtf8() + " - now())) FROM public." + table +
                       " WHERE id::text = $1",
                {id.toUtf8()})
        .toDouble();
}

// Sorted, so a comparison does not depend on the order of the answer. A value that is not an array
// gives an empty list, which then fails against the expected ids.
QStringList ids(const QJsonValue& list)
{
    QStringList out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject().value("id").toString());
    out.sort();
    return out;
}

} // namespace

TEST(FirmTimeRule, DaysMonthsAndZonelessTextsAreIstanbulsInEverySessionZone)
{
    ASSERT_TRUE(kSessionsElsewhere);
    TestBackend b;
    // Proves that PGTZ reached the session. Without it the later checks could pass merely because
    // the server's own zone happened to agree with the firm's.
    EXPECT_EQ(text(b, "SHOW TimeZone"), "America/Los_Angeles");
    // 2026-12-01 01:30 in Istanbul is 2026-11-30 22:30 UTC and 14:30 in Los Angeles
    const struct {
        // An SQL expression, run unchanged under each zone below. Instants are compared inside the
        // SQL instead of being printed, because the text of a timestamptz changes with the session
        // zone and no single expected string would fit them all.
        const char* sql;
        const char* expected;
    } cases[] = {
        {"firm.date_of('2026-11-30T22:30:00Z')", "2026-12-01"},
        {"firm.month_of('2026-11-30T22:30:00Z')", "12"},
        {"firm.year_of('2026-12-31T21:30:00Z')", "2027"},
        {"firm.date_of('2026-11-30T20:59:59Z')", "2026-11-30"},
        {"firm.day_start('2026-12-01') = '2026-11-30T21:00:00Z'", "true"},
        {"firm.month_start(2026, 12) = '2026-11-30T21:00:00Z'", "true"},
        {"firm.month_end(2026, 12) = '2026-12-31T21:00:00Z'", "true"},
        {"firm.month_end(2026, 2) = '2026-02-28T21:00:00Z'", "true"},
        {"firm.instant('2026-12-01T01:30:00') = '2026-11-30T22:30:00Z'", "true"},
        {"firm.instant('2026-12-01 01:30') = '2026-11-30T22:30:00Z'", "true"},
        {"firm.instant('2026-12-01') = '2026-11-30T21:00:00Z'", "true"},
        {"firm.instant('2026-12-01T01:30:00.000+03:00') = '2026-11-30T22:30:00Z'", "true"},
        {"firm.instant('2026-12-01T01:30:00+03') = '2026-11-30T22:30:00Z'", "true"},
        {"firm.instant('2026-11-30T22:30:00.000Z') = '2026-11-30T22:30:00Z'", "true"},
        {"firm.instant('2026-11-30T14:30:00-08:00') = '2026-11-30T22:30:00Z'", "true"},
        {"firm.instant(NULL) IS NULL", "true"},
        // before 2016 Turkey kept summer time
        {"firm.day_start('2015-07-01') = '2015-06-30T21:00:00Z'", "true"},
        {"firm.day_start('2015-01-01') = '2014-12-31T22:00:00Z'", "true"},
    };
    // The zones lie on both sides of Istanbul. 22:30Z on 30 November is already 1 December there
    // but still the 30th in Los Angeles and UTC; 20:59:59Z is still the 30th there but already the
    // 1st in Kiritimati, at UTC+14. A function that used the session's zone would fail one case or
    // the other.
    for (const char* zone : {"America/Los_Angeles", "UTC", "Pacific/Kiritimati", "Europe/Istanbul"}) {
        // The last argument, false, makes the setting last for the session. With true it would end
        // with this statement's own transaction and the cases would run in the previous zone.
        b.sql("SELECT set_config('TimeZone', $1, false)", {zone});
        for (const auto& c : cases)
            EXPECT_EQ(text(b, QByteArray("SELECT (") + c.sql + ")::text"), c.expected) << zone << ": " << c.sql;
        // now() is fixed within one statement, so both sides see the same moment even if midnight
        // passes during the test. There is no cast to text here, hence "t" and not "true".
        EXPECT_EQ(text(b, "SELECT firm.today() = (now() AT TIME ZONE 'Europe/Istanbul')::date"), "t") << zone;
    }
}

TEST(FirmTimeRule, TheTableInterfaceReadsZonelessTimesAsTheFirmsWallTime)
{
    TestBackend b;
    const TestUser manager = b.createUser("manager");
    const Session session = b.signIn(manager);
    const QString building = text(b, "INSERT INTO buildings (name) VALUES ('Saat Apt') RETURNING id");
    b.sql("INSERT INTO elevators (id, building_id, serial_number) VALUES ('E-T', $1, 'ST')", {building.toUtf8()});

    // written without a zone: the firm's 01:30 on the 1st, not UTC's
    const QByteArray body = R"({"elevator_id": "E-T", "title": "Gece arızası", "reported_at": "2026-12-01T01:30:00"})";
    // The Prefer header asks for the created row in the answer; the new id is taken from there.
    Response r = b.request("POST", "/rest/v1/issues", body,
                           b.headersFor(session) + Headers{{"Prefer", "return=representation"}});
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const QString id = r.json().toArray().at(0)["id"].toString();
    // 01:30 in Istanbul is 22:30Z the day before. Read as UTC the row would hold 01:30Z, three
    // hours later, and the comparison would give "f".
    EXPECT_EQ(text(b, "SELECT reported_at = '2026-11-30T22:30:00Z' FROM issues WHERE id = $1", {id.toUtf8()}), "t");

    // a day filter without a zone starts at the firm's midnight and its end day is whole
    b.sql("INSERT INTO issues (elevator_id, title, reported_at) VALUES "
          "('E-T', 'before', '2026-11-30T20:59:00Z'), ('E-T', 'late', '2026-12-01T20:30:00Z')");
    // In firm time the three issues stand at 23:59 on 30 November ("before"), 01:30 on 1 December
    // and 23:30 on 1 December ("late"). A lower bound taken as UTC midnight would lose the 01:30
    // one, which is 22:30Z on the 30th.
    const struct {
        // Appended to the URL as it stands, so the plus sign of an offset has to be written %2B; a
        // bare plus in a query can be read as a space.
        const char* query;
        QStringList titles;
    } filters[] = {
        {"reported_at=gte.2026-12-01&reported_at=lt.2026-12-02", {"Gece arızası", "late"}},
        {"reported_at=gte.2026-12-01T00:00:00&reported_at=lt.2026-12-02T00:00:00", {"Gece arızası", "late"}},
        {"reported_at=gte.2026-12-01T00:00:00.000%2B03:00&reported_at=lte.2026-12-01T23:59:59.999%2B03:00",
         {"Gece arızası", "late"}},
        {"reported_at=lt.2026-12-01", {"before"}},
        {"reported_at=in.(2026-12-01T01:30:00)", {"Gece arızası"}},
    };
    for (const auto& f : filters) {
        r = b.request("GET", QStringLiteral("/rest/v1/issues?select=title&order=title&") + f.query, {},
                      b.headersFor(session));
        ASSERT_EQ(r.status, 200) << f.query << ": " << r.body.toStdString();
        QStringList titles;
        for (const QJsonValue& row : r.json().toArray())
            titles.append(row["title"].toString());
        // The lists are compared in order, which the request fixes with order=title; a new
        // filter's expected titles must be listed in that order.
        EXPECT_EQ(titles, f.titles) << f.query;
    }

    // the firm's month of the status statistics, asked by wall time or by instant
    b.sql("INSERT INTO entity_status_history (entity_type, entity_id, entity_name, previous_is_active, "
          "new_is_active, changed_at) VALUES ('building', $1, 'Saat Apt', false, true, '2026-11-30T22:30:00Z')",
          {building.toUtf8()});
    // Three spellings of one instant, 21:00Z on 30 November. The change at 22:30Z lies an hour and
    // a half after it; if the first spelling were read as UTC midnight, the start would fall after
    // the change and the building would be missing.
    for (const char* start : {"2026-12-01T00:00:00", "2026-12-01T00:00:00.000+03:00", "2026-11-30T21:00:00.000Z"}) {
        const QJsonObject args{{"start_date", start}, {"end_date", "2027-01-01T00:00:00.000+03:00"}};
        r = b.request("POST", "/rest/v1/rpc/get_detailed_activations_v17",
                      QJsonDocument(args).toJson(QJsonDocument::Compact), b.headersFor(session));
        ASSERT_EQ(r.status, 200) << start << ": " << r.body.toStdString();
        EXPECT_NE(r.body.indexOf("Saat Apt"), -1) << start << ": " << r.body.toStdString();
    }
}

TEST(FirmTimeRule, FieldActionsStoreTheInstantAndFilterWholeFirmDays)
{
    TestBackend b;
    const TestUser manager = b.createUser("manager");
    const TestUser tech = b.createUser("technician", {}, {}, "Teknisyen Saat");
    const Session managerSession = b.signIn(manager);
    const Session techSession = b.signIn(tech);
    const QString building = text(b, "INSERT INTO buildings (name, primary_technician_id) VALUES ('Saat Apt', $1) "
                                     "RETURNING id",
                                  {tech.id.toUtf8()});
    b.sql("INSERT INTO elevators (id, building_id, serial_number) VALUES ('E-T', $1, 'ST')", {building.toUtf8()});

    // a note assigned now is stored now, and its due time without a zone is the firm's
    Response r = callAction(b, managerSession, "technician-notes-operations", "createNote",
                            {{"technicianId", tech.id},
                             {"title", "Kontrol"},
                             {"noteType", "manager_assigned"},
                             {"dueDate", "2026-12-18T14:00:00"},
                             {"reminderDateTime", "2026-12-18T13:00:00.000+03:00"}});
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    const QString note = r.json()["note"]["id"].toString();
    EXPECT_LT(secondsFromNow(b, "technician_notes", "created_at", note), 120);
    EXPECT_LT(secondsFromNow(b, "technician_notes", "updated_at", note), 120);
    // 14:00 without a zone becomes 11:00Z by the firm's three-hour offset, and 13:00 with its own
    // +03:00 becomes 10:00Z. Checking both together shows that the offset is applied once, and not
    // again to a text that already carries it.
    EXPECT_EQ(text(b, "SELECT due_date = '2026-12-18T11:00:00Z' AND reminder_datetime = '2026-12-18T10:00:00Z' "
                      "FROM technician_notes WHERE id = $1::uuid",
                   {note.toUtf8()}),
              "t");

    // work started two minutes after the report starts two minutes after it
    const QString issue = text(b, "INSERT INTO issues (elevator_id, title, reported_at, technician_id) "
                                  "VALUES ('E-T', 'Kapı', now() - interval '2 minutes', $1) RETURNING id",
                               {tech.id.toUtf8()});
    // The technician's presence at the elevator is written straight into the tables, a valid
    // location event here and a QR session next, before the session is started through the action.
    b.sql("INSERT INTO qr_location_events (user_id, elevator_id, building_id, device_latitude, device_longitude, "
          "max_distance_meters, is_valid) VALUES ($1, 'E-T', $2, 41.0, 29.0, 100, true)",
          {tech.id.toUtf8(), building.toUtf8()});
    b.sql("INSERT INTO qr_sessions (user_id, elevator_id) VALUES ($1::uuid, 'E-T')", {tech.id.toUtf8()});
    r = callAction(b, techSession, "issue-operations", "startIssueSession", {{"issueId", issue}});
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_LT(secondsFromNow(b, "issues", "start_time", issue), 120);

    // the resolved issues of a day: the end day counts whole, in the firm's day
    b.sql("INSERT INTO issues (elevator_id, title, status, reported_at, end_time) VALUES "
          "('E-T', 'night', 'resolved', '2026-11-30T22:00:00Z', '2026-11-30T22:30:00Z'), "
          "('E-T', 'evening', 'resolved', '2026-12-01T19:00:00Z', '2026-12-01T20:30:00Z'), "
          "('E-T', 'before', 'resolved', '2026-11-30T20:00:00Z', '2026-11-30T20:30:00Z'), "
          "('E-T', 'after', 'resolved', '2026-12-01T21:00:00Z', '2026-12-01T21:30:00Z')");
    // Start and end are the same day, the second time given as its midnight instant, and the whole
    // day is still expected. In firm time the issues end at 01:30 and 23:30 on the 1st, at 23:30
    // the day before and at 00:30 the day after. Each was also reported on the same firm day as it
    // ended, so the expected titles do not depend on which of the two times is filtered.
    for (const char* day : {"2026-12-01", "2026-12-01T00:00:00.000+03:00"}) {
        r = callAction(b, managerSession, "issue-operations", "getResolvedIssues", {{"startDate", day}, {"endDate", day}});
        QStringList titles;
        for (const QJsonValue& i : r.json()["issues"].toArray())
            titles.append(i["title"].toString());
        titles.sort();
        EXPECT_EQ(titles, (QStringList{"evening", "night"})) << day << ": " << r.body.toStdString();
    }

    // the maintenance filter with the bounds of one firm day
    const QString night = text(b, "INSERT INTO maintenances (elevator_id, technician_id, date) "
                                  "VALUES ('E-T', $1, '2026-11-30T22:30:00Z') RETURNING id",
                               {tech.id.toUtf8()});
    // At 23:30 on 30 November in firm time, half an hour before the day asked for; it must stay
    // out of the answer, so its id is not kept.
    text(b, "INSERT INTO maintenances (elevator_id, technician_id, date) VALUES ('E-T', $1, '2026-11-30T20:30:00Z') "
            "RETURNING id",
         {tech.id.toUtf8()});
    // Here the end is an explicit last millisecond of the day, not a bare date. The pair is tried
    // without a zone and with the firm's offset, and both must select the same single row.
    for (const auto& [start, end] : {std::pair{"2026-12-01T00:00:00", "2026-12-01T23:59:59.999"},
                                     std::pair{"2026-12-01T00:00:00.000+03:00", "2026-12-01T23:59:59.999+03:00"}}) {
        r = callAction(b, managerSession, "maintenance-operations", "getMaintenancesFiltered",
                       {{"startDate", start}, {"endDate", end}});
        ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
        EXPECT_EQ(ids(r.json()["maintenances"]), QStringList{night}) << start << ": " << r.body.toStdString();
    }
}

TEST(FirmTimeRule, MonthsOfPeriodicWorkAndReportsAreTheFirmsMonths)
{
    TestBackend b;
    const TestUser tech = b.createUser("technician", {}, {}, "Teknisyen Saat");
    const QString building = text(b, "INSERT INTO buildings (name, primary_technician_id) VALUES ('Saat Apt', $1) "
                                     "RETURNING id",
                                  {tech.id.toUtf8()});
    b.sql("INSERT INTO elevators (id, building_id, serial_number) VALUES ('E-1', $1, 'S1'), ('E-2', $1, 'S2')",
          {building.toUtf8()});

    // completed at the firm's 01:30 on the 1st: December's; at 23:30 the evening before: November's
    const struct {
        const char* elevator;
        const char* endTime;
        const char* month;
    } completions[] = {{"E-1", "2026-11-30T22:30:00Z", "12/2026"}, {"E-2", "2026-11-30T20:30:00Z", "11/2026"}};
    for (const auto& c : completions) {
        // Only the maintenance is inserted; the month read next from periodic_maintenance_configs
        // has to be recorded by the database itself. One parameter fills both date and end_time,
        // so the two cannot disagree about the month.
        b.sql("INSERT INTO maintenances (elevator_id, technician_id, date, end_time, is_periodic, status) "
              "VALUES ($1, $2, $3::timestamptz, $3::timestamptz, true, 'completed')",
              {c.elevator, tech.id.toUtf8(), c.endTime});
        EXPECT_EQ(text(b, "SELECT last_completed_month || '/' || last_completed_year FROM periodic_maintenance_configs "
                          "WHERE elevator_id = $1",
                       {c.elevator}),
                  c.month)
            << c.elevator;
    }

    // a building taken into care at the firm's 01:30 on the 1st is December's in the reports
    b.sql("UPDATE buildings SET created_at = '2026-11-30T22:30:00Z' WHERE id = $1", {building.toUtf8()});
    // The creation instant is 1 December in Istanbul but 30 November at 14:30 in the session's
    // zone. Checking both months shows the building is moved to December, not counted twice. The
    // count is a string because ->> returns text.
    const struct {
        int month;
        const char* added;
        bool listed;
    } months[] = {{12, "1", true}, {11, "0", false}};
    for (const auto& m : months) {
        const QByteArray month = QByteArray::number(m.month);
        EXPECT_EQ(text(b, "SELECT internal.build_technician_report($1::uuid, 2026, $2::int) ->> 'buildings_added'",
                       {tech.id.toUtf8(), month}),
                  m.added)
            << m.month;
        // The containment operator is true when some element of the array has this name, whatever
        // other keys or buildings are there, so additions to the report's details do not disturb
        // the check.
        EXPECT_EQ(text(b, "SELECT (internal.technician_report_details($1::uuid, 2026, $2::int) -> 'active_buildings') "
                          "@> '[{\"name\": \"Saat Apt\"}]'",
                       {tech.id.toUtf8(), month}),
                  m.listed ? "t" : "f")
            << m.month;
    }
}

TEST(FirmTimeRule, APlannedMaintenanceStartedTodayIsDatedToday)
{
    TestBackend b;
    const TestUser tech = b.createUser("technician", {}, {}, "Teknisyen Saat");
    const Session techSession = b.signIn(tech);
    const QString building = text(b, "INSERT INTO buildings (name, primary_technician_id) VALUES ('Saat Apt', $1) "
                                     "RETURNING id",
                                  {tech.id.toUtf8()});
    b.sql("INSERT INTO elevators (id, building_id, serial_number, technician_id) VALUES ('E-T', $1, 'ST', $2)",
          {building.toUtf8(), tech.id.toUtf8()});
    // planned for five days ahead in this month of the firm's
    const QString planned = text(b, "INSERT INTO maintenances (elevator_id, date, is_periodic, status, "
                                    "maintenance_month, maintenance_year) VALUES ('E-T', now() + interval '5 days', "
                                    "true, 'scheduled', firm.month_of(now()), firm.year_of(now())) RETURNING id");
    // Read before the start, because starting moves date to the present; afterwards the planned
    // day could no longer be taken from this column.
    const QString plannedFor = text(b, "SELECT date::text FROM maintenances WHERE id = $1::uuid", {planned.toUtf8()});

    b.sql("INSERT INTO qr_sessions (user_id, elevator_id) VALUES ($1::uuid, 'E-T')", {tech.id.toUtf8()});
    const Response r = callAction(b, techSession, "maintenance-operations", "startPeriodicMaintenance",
                                  {{"elevatorId", "E-T"}});
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    // The start must take up the planned row and not add a second one for the same month.
    EXPECT_EQ(r.json()["maintenanceId"].toString(), planned);
    // The plan lay five days ahead, 432000 seconds, so a date left as planned fails clearly.
    EXPECT_LT(secondsFromNow(b, "maintenances", "date", planned), 120) << "the history dates it the day it is done";
    EXPECT_LT(secondsFromNow(b, "maintenances", "start_time", planned), 120);
    EXPECT_EQ(text(b, "SELECT scheduled_date::text FROM maintenances WHERE id = $1::uuid", {planned.toUtf8()}),
              plannedFor)
        << "the planned day stays";
}

// A month's status counts hold the changes from the firm's midnight of its
// 1st to that of the next month's, whatever the month's length and that of
// the month before it.
TEST(FirmTimeRule, AMonthsStatusCountsRunToTheFirmsNextMonth)
{
    TestBackend b;
    // The list covers a February of 28 days and one of 29, the March after each, a month after a
    // 30-day one, and the change of year.
    const struct {
        int year;
        int month;
    } months[] = {{2026, 12}, {2027, 1}, {2027, 2}, {2027, 3}, {2027, 5}, {2028, 2}, {2028, 3}};
    for (const auto& m : months) {
        SCOPED_TRACE(QString("%1-%2").arg(m.year).arg(m.month).toStdString());
        // Cases share one database, and a row just outside one month can lie inside the next: the
        // fourth row for December 2026 is 00:05 on 1 January 2027, which would be counted in the
        // January case.
        b.sql("DELETE FROM public.entity_status_history");
        const PgParams ym{QByteArray::number(m.year), QByteArray::number(m.month)};
        // the firm's wall times: just inside the month at both ends, just outside it at both
        b.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, previous_is_active, new_is_active, changed_at) "
              "SELECT 'b-' || w.n, 'building', false, true, (w.at AT TIME ZONE 'Europe/Istanbul') FROM (VALUES "
              "  (1, make_timestamp($1::int, $2::int, 1, 0, 10, 0)), "
              "  (2, make_timestamp($1::int, $2::int, 1, 0, 0, 0) + interval '1 month' - interval '30 minutes'), "
              "  (3, make_timestamp($1::int, $2::int, 1, 0, 0, 0) - interval '10 minutes'), "
              "  (4, make_timestamp($1::int, $2::int, 1, 0, 0, 0) + interval '1 month' + interval '5 minutes')) AS w(n, at)",
              ym);
        // For February 2027 the rows stand at 00:10 on 1 February, 23:30 on 28 February, 23:50 on
        // 31 January and 00:05 on 1 March; the first two count. An end one day early would give 1,
        // and one day late would give 3.
        EXPECT_EQ(text(b, "SELECT count FROM internal.monthly_status_counts($1::int, $2::int, true) "
                          "WHERE entity_type = 'building'",
                       ym),
                  "2");
    }
}

// The months a technician waits before correcting a building again are
// calendar months of the firm: six right after a correction on any day, one
// in the last month, none from six months on.
TEST(FirmTimeRule, TheWaitForTheNextCoordinateCorrectionCountsCalendarMonths)
{
    TestBackend b;
    // Both times are the firm's wall times, and the result is the months still to wait, not those
    // passed. Six months from 31 March end on 30 September, as there is no 31st: at 11:59 one
    // month remains, at 12:00 none. By 1 May one whole month has passed, since 30 April at 12:00,
    // which leaves 5.
    const struct {
        const char* last;
        const char* now;
        const char* months;
    } cases[] = {
        {"2027-03-31 12:00", "2027-03-31 12:00", "6"}, // six months of 183 days
        {"2027-07-31 12:00", "2027-07-31 12:05", "6"}, // of 184 days
        {"2026-12-31 23:30", "2027-01-01 00:30", "6"},
        {"2027-02-28 12:00", "2027-02-28 12:00", "6"},
        {"2028-02-29 00:30", "2028-02-29 00:30", "6"},
        {"2027-03-31 12:00", "2027-09-29 12:00", "1"},
        {"2027-03-31 12:00", "2027-09-30 11:59", "1"},
        {"2027-03-31 12:00", "2027-09-30 12:00", "0"},
        {"2028-02-29 00:30", "2028-08-29 00:29", "1"},
        {"2028-02-29 00:30", "2028-08-29 00:30", "0"},
        {"2027-03-31 12:00", "2027-05-01 12:00", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " -> " + c.now);
        // firm.instant reads the zoneless texts as Istanbul time; a plain cast would read them in
        // the session's zone, Los Angeles.
        EXPECT_EQ(text(b, "SELECT internal.coordinate_months_between(firm.instant($1), firm.instant($2))", {c.last, c.now}),
                  c.months);
    }
    // These two calls measure against the present, so they use distances whose result does not
    // change with the day of the run: nothing waited yet, and a month more than the full wait.
    EXPECT_EQ(text(b, "SELECT internal.coordinate_months_remaining(now())"), "6");
    EXPECT_EQ(text(b, "SELECT internal.coordinate_months_remaining(now() - interval '7 months')"), "0");
}
