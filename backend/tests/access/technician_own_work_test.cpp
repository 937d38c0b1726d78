// What a technician may change on his own work, column by column (when the
// work was reported, made and done included), and which contract log entries
// his actions write; on the table and on the edge action that changes a
// visit, with the manager's same change beside each refusal.
#include "access_firm.h"

#include <functional>

using namespace access_test;

// Each case inserts its own row, sends one change as one user and reads the touched column back
// from the database, so the verdict rests on what is stored and not only on the answer. A refusal
// has to leave the old value, an allowed change the new one.
TEST(TechnicianOwnWork, HeChangesTheWorkNotWhatTheRowIsAbout)
{
    // Declared first because the lambdas and the case rows below hold references into it: its
    // sessions, its user ids and its database connection.
    AccessFirm f;
    // Counted up by the insert itself, so the first visit gets 2001, the next 2002. Cases on
    // issues use up no year.
    int year = 2000;  // one periodic visit per elevator and month: each case its own year
    // a visit done on 6 May 2024 from 08:00 to 09:00 (a done one has its end)
    const auto visit = [&](const char* status, int month) {
        // The status is bound once and used twice: 'completed' gives the row an end at 09:00,
        // while 'inProgress' falls through the CASE without an ELSE and leaves end_time NULL. The
        // date stays 6 May 2024 whatever month and year the visit counts for, so the cases on
        // dates and those on the counted month do not disturb each other.
        return f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status, is_periodic, "
                       "maintenance_month, maintenance_year, date, start_time, end_time) "
                       "VALUES ('E-A', $1::uuid, $2, true, $3::int, $4::int, '2024-05-06T08:00:00Z', "
                       "'2024-05-06T08:00:00Z', CASE WHEN $2 = 'completed' THEN '2024-05-06T09:00:00Z'::timestamptz "
                       "END) RETURNING id",
                       {f.tech.id.toUtf8(), status, QByteArray::number(month), QByteArray::number(++year)});
    };
    // an issue reported on 6 May 2024 (the table holds microseconds, the program milliseconds)
    const auto issue = [&](const std::optional<QString>& technician) {
        // Without a technician the parameter is NULL, which is the starting point of the case
        // where he takes an unassigned issue. The report time is stored with .123456 seconds; a
        // later case sends .123 back together with a note, and that must pass although the two
        // differ by 456 microseconds.
        return f.value("INSERT INTO public.issues (elevator_id, title, technician_id, status, reported_at) "
                       "VALUES ('E-A', 'Kapı', $1::uuid, 'inProgress', '2024-05-06T08:00:00.123456Z') RETURNING id",
                       {technician ? backend::PgParam(technician->toUtf8()) : backend::PgParam()});
    };
    // Differs in its day from both 6 May 2024 and today, so a change that slipped through shows up
    // in every comparison by day.
    const QString pastDay = QStringLiteral("2024-04-01T08:00:00Z");
    // Taken from the database's clock in UTC, the same clock and zone in which created_at is read
    // back for a row inserted moments before.
    const QString today = f.value("SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD')");
    // Builds an SQL expression, not a value: the column name goes into the query text as it is, so
    // pass column names written in this test only. Converting to UTC first keeps the day
    // independent of the connection's time zone.
    const auto day = [](const char* column) {
        return "to_char(" + QByteArray(column) + " AT TIME ZONE 'UTC', 'YYYY-MM-DD')";
    };
    enum class Path { Table, Action };
    const struct {
        const char* name;
        // A reference into the fixture, so a case row is usable only while f lives.
        const Session& who;
        Path path;
        bool isIssue;
        // A function and not an id, so that the row is inserted when its case runs. Every case
        // starts from an untouched row, whatever the cases before it changed.
        std::function<QString()> row;
        // The body of the PATCH as it stands, or the action's data once the visit's id is added.
        QJsonObject change;
        // An SQL expression that yields text. Where the column can be NULL it is wrapped in
        // coalesce with '-', so that "nobody" or "no notes" can be compared like a value.
        QByteArray column;
        // Has to differ from the value after the change; with equal values the case would pass
        // whether or not the change was stored.
        QString before;  // kept on a refusal
        QString after;   // stored when allowed
        bool allowed;
    } cases[] = {
        {"his issue moved to another customer's elevator", f.techSession, Path::Table, true,
         [&] { return issue(f.tech.id); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", false},
        {"his issue left to nobody", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"technician_id", QJsonValue::Null}}, "coalesce(technician_id::text, '-')", f.tech.id, "-", false},
        {"his issue handed to a colleague", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"technician_id", f.otherTech.id}}, "coalesce(technician_id::text, '-')", f.tech.id, f.otherTech.id, false},
        {"an unassigned issue taken for himself", f.techSession, Path::Table, true,
         [&] { return issue(std::nullopt); }, {{"technician_id", f.tech.id}}, "coalesce(technician_id::text, '-')",
         "-", f.tech.id, true},
        {"his issue's notes", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"current_notes", "Kapı kilidi"}}, "coalesce(current_notes, '-')", "-", "Kapı kilidi", true},
        {"a manager moves an issue to another elevator", f.managerSession, Path::Table, true,
         [&] { return issue(f.tech.id); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", true},
        {"his visit moved to another elevator (table)", f.techSession, Path::Table, false,
         [&] { return visit("inProgress", 12); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", false},
        {"his visit moved to another elevator (action)", f.techSession, Path::Action, false,
         [&] { return visit("inProgress", 12); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", false},
        {"his visit left to nobody (table)", f.techSession, Path::Table, false, [&] { return visit("inProgress", 12); },
         {{"technician_id", QJsonValue::Null}}, "coalesce(technician_id::text, '-')", f.tech.id, "-", false},
        {"his visit left to nobody (action)", f.techSession, Path::Action, false, [&] { return visit("inProgress", 12); },
         {{"technician_id", QJsonValue::Null}}, "coalesce(technician_id::text, '-')", f.tech.id, "-", false},
        {"a done visit counted for another month (table)", f.techSession, Path::Table, false,
         [&] { return visit("completed", 11); }, {{"maintenance_month", 12}}, "maintenance_month::text", "11", "12",
         false},
        {"a done visit counted for another month (action)", f.techSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"maintenance_month", 12}}, "maintenance_month::text", "11", "12",
         false},
        {"a done visit made a repair (action)", f.techSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"is_periodic", false}}, "is_periodic::text", "true", "false", false},
        {"a done visit's notes (action)", f.techSession, Path::Action, false, [&] { return visit("completed", 11); },
         {{"notes", "Kabin temizlendi"}}, "coalesce(notes, '-')", "-", "Kabin temizlendi", true},
        {"a manager counts a done visit for another month", f.managerSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"maintenance_month", 12}}, "maintenance_month::text", "11", "12",
         true},
        // when the work was reported, made and done is the record's
        {"his issue reported on another day", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"reported_at", pastDay}}, day("reported_at"), "2024-05-06", "2024-04-01", false},
        {"his issue archived", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"is_archived", true}}, "is_archived::text", "false", "true", false},
        {"his issue made on another day", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"created_at", pastDay}}, day("created_at"), today, "2024-04-01", false},
        {"his issue sent back with the report time it holds", f.techSession, Path::Table, true,
         [&] { return issue(f.tech.id); }, {{"reported_at", "2024-05-06T08:00:00.123Z"}, {"current_notes", "Kilit"}},
         "coalesce(current_notes, '-')", "-", "Kilit", true},
        {"a manager archives an issue", f.managerSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"is_archived", true}}, "is_archived::text", "false", "true", true},
        {"a done visit dated another day (table)", f.techSession, Path::Table, false,
         [&] { return visit("completed", 11); }, {{"date", pastDay}}, day("date"), "2024-05-06", "2024-04-01", false},
        {"a done visit dated another day (action)", f.techSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"date", pastDay}}, day("date"), "2024-05-06", "2024-04-01", false},
        {"a done visit started another day (action)", f.techSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"start_time", pastDay}}, day("start_time"), "2024-05-06",
         "2024-04-01", false},
        {"a done visit ended another day (table)", f.techSession, Path::Table, false,
         [&] { return visit("completed", 11); }, {{"end_time", pastDay}}, day("end_time"), "2024-05-06", "2024-04-01",
         false},
        {"his visit made on another day (action)", f.techSession, Path::Action, false,
         [&] { return visit("inProgress", 12); }, {{"created_at", pastDay}}, day("created_at"), today, "2024-04-01",
         false},
        {"a manager dates a done visit another day", f.managerSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"date", pastDay}}, day("date"), "2024-05-06", "2024-04-01", true},
    };
    for (const auto& c : cases) {
        // The expectations are shared by the whole table, so the case name is what tells a failure
        // apart. They are EXPECTs, so one failing case does not hide the rest.
        SCOPED_TRACE(c.name);
        const QString id = c.row();
        const QString table = c.isIssue ? "issues" : "maintenances";
        Response r;
        if (c.path == Path::Table) {
            // The row is chosen by the filter in the address and the body holds only the changed
            // columns. The status is not checked on this path; the value read back below decides.
            r = f.table(c.who, "PATCH", table + "?id=eq." + id, c.change);
        } else {
            // A copy, since the case row is const. The action takes the visit's id among the data,
            // where the table takes it in the filter.
            QJsonObject data = c.change;
            data.insert("maintenanceId", id);
            r = f.action(c.who, "maintenance-operations", "updateMaintenance", data);
        }
        // For the done visit counted for another month, the row starts at 11 and 12 is sent: the
        // technician's case must read "11" afterwards, the manager's "12".
        EXPECT_EQ(f.value("SELECT " + c.column + " FROM public." + table.toUtf8() + " WHERE id = $1::uuid",
                          {id.toUtf8()}),
                  c.allowed ? c.after : c.before)
            << bodyOf(r);
        if (c.path == Path::Action) {
            // The action must also say what it did: success goes with a stored change only. A
            // missing field reads as false, so an error answer without it counts as a refusal.
            EXPECT_EQ(r.json()["success"].toBool(), c.allowed) << bodyOf(r);
        }
    }
}

// The contract's history is written by the firm's steps: the table takes a
// manager's entries only; a technician records through the procedure just
// the elevator he added outside the contract of his building, once, as it
// is stored (no forged renewal, no made-up details).
TEST(TechnicianOwnWork, HisActionsLogOnlyTheirOwnKindsOfContractChange)
{
    AccessFirm f;
    // signed before E-A was added to the building
    const QString contract = f.value("INSERT INTO public.contracts (title, building_id, created_at) VALUES ('A', "
                                     "$1::uuid, now() - interval '1 day') RETURNING id",
                                     {f.buildingA.toUtf8()});
    // Gives the elevator a manufacturer other than the one in the forged details, so the last
    // check can tell stored data from sent data. Model and serial number are not set here and are
    // expected as null.
    f.b.sql("UPDATE public.elevators SET manufacturer = 'Kone' WHERE id = 'E-A'");
    enum class Path { Table, Procedure };
    // Names the right elevator but a wrong manufacturer, and adds a fee. Neither of these two may
    // turn up in the recorded entry.
    const QJsonObject forged{{"elevator_id", "E-A"}, {"elevator_manufacturer", "Sahte"}, {"fee", 1}};
    // The order of the rows matters. The other technician and the customer try before the addition
    // is recorded, so their refusal cannot come from the entry being there already; "he records it
    // twice" needs the successful row just before it.
    const struct {
        const char* name;
        Path path;
        const char* type;
        const Session& who;
        QJsonObject details;
        bool allowed;
    } cases[] = {
        {"the technician writes the table", Path::Table, "elevator_added_outside_contract", f.techSession, forged, false},
        {"the technician forges a renewal", Path::Table, "contract_renewed", f.techSession, {{"new_monthly_fee", 1}}, false},
        {"the technician writes a date change", Path::Table, "contract_dates_updated", f.techSession, {}, false},
        {"a manager writes the table", Path::Table, "contract_dates_updated", f.managerSession, {}, true},
        {"a manager writes a deactivation", Path::Table, "building_deactivated", f.managerSession, {}, true},
        {"the technician forges a renewal by procedure", Path::Procedure, "contract_renewed", f.techSession,
         {{"new_monthly_fee", 1}}, false},
        {"another technician records the addition", Path::Procedure, "elevator_added_outside_contract",
         f.otherTechSession, forged, false},
        {"a customer records the addition", Path::Procedure, "elevator_added_outside_contract", f.customerASession,
         forged, false},
        {"the primary technician records the addition", Path::Procedure, "elevator_added_outside_contract",
         f.techSession, forged, true},
        {"he records it twice", Path::Procedure, "elevator_added_outside_contract", f.techSession, forged, false},
        {"a manager records a date change", Path::Procedure, "contract_dates_updated", f.managerSession, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case because the cases share one contract and its entries stay. If
        // there are no date changes at first, the technician's attempt leaves 0, the manager's
        // table entry makes 1 and his procedure call 2.
        const QString before = f.value("SELECT count(*) FROM public.contract_changes WHERE change_type = $1", {c.type});
        // The table is told the author, here the caller's own id, so a refusal is not about a
        // false name. The procedure is given no author, yet the last check expects the
        // technician's id in created_by.
        const Response r =
            c.path == Path::Table
                ? f.table(c.who, "POST", "contract_changes",
                          {{"contract_id", contract}, {"change_type", c.type}, {"change_details", c.details},
                           {"created_by", c.who.userId}})
                : f.rpc(c.who, "record_contract_change",
                        {{"contract_id", contract}, {"change_type", c.type}, {"change_details", c.details}});
        EXPECT_EQ(f.value("SELECT count(*) FROM public.contract_changes WHERE change_type = $1", {c.type}),
                  QString::number(before.toInt() + (c.allowed ? 1 : 0)))
            << bodyOf(r);
        // The status has to agree with the count: an answer below 300 that wrote nothing fails a
        // refused case too.
        EXPECT_EQ(r.status < 300, c.allowed) << bodyOf(r);
    }
    // what the technician recorded is the elevator as stored, in his own name
    EXPECT_EQ(f.value("SELECT change_details::text || ' ' || created_by FROM public.contract_changes "
                      "WHERE change_type = 'elevator_added_outside_contract'"),
              QString(R"({"elevator_id": "E-A", "elevator_model": null, "elevator_serial": null, )"
                      R"("elevator_manufacturer": "Kone"} )") +
                  f.tech.id);
}
