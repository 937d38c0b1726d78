// Whole lists whose reply the database builds: the firm's elevators (lean
// rows), the building lists and the waiting maintenances. Each is the
// caller's under the row rules, in its order, with the values the program
// reads.
#include "support/backend_testing.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Rows are seeded with known values, a list action is called as different users, and its reply is
// compared with ids written out by hand, with the single read of the same row, or with the same
// list read in ranges. ListFirm supplies two customers with their buildings and elevators, and the
// tests add maintenances where they need them. Replies are mostly reduced to ids in the order
// received, so one comparison covers which rows came, how often and in what order. Each test
// starts from its own ListFirm, while the cases and sessions within a test share its rows and only
// read them.
Response callAction(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                    const QJsonObject& data = {})
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session));
}

// Gives the first column of the first row, so the statement has to return the new id there through
// RETURNING.
QString insertRow(TestBackend& backend, const QByteArray& sql, const backend::PgParams& params = {})
{
    return backend.sql(sql, params).text(0, 0);
}

// Keeps the reply's order and any repeated id. A missing list gives the same empty result as an
// empty one, so an empty result alone doesn't show that the call succeeded.
QStringList idsOf(const QJsonValue& list)
{
    QStringList ids;
    for (const QJsonValue& row : list.toArray())
        ids.append(row["id"].toString());
    return ids;
}

// Two customers' buildings, one with a block; elevators in each, one of them
// out of maintenance and one out of service.
struct ListFirm {
    // The members are initialised from top to bottom and later ones use the ids of earlier ones:
    // users before sessions and buildings, buildings before the block, and the block before the
    // elevator standing in it.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser technicianUser = backend.createUser("technician");
    TestUser customerUser = backend.createUser("buildingManager");
    TestUser otherCustomerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session customer = backend.signIn(customerUser);
    QString mine = insertRow(backend,
                             "INSERT INTO public.buildings (name, district, province, address, manager_id, is_active) "
                             "VALUES ('Zambak', 'KADIKÖY', 'İSTANBUL', 'Moda Cad. 1', $1::uuid, true) RETURNING id::text",
                             {customerUser.id.toUtf8()});
    // Akasya belongs to the other customer and sorts before Zambak, so it leads the manager's
    // lists and must be absent from the first customer's.
    QString other = insertRow(backend,
                              "INSERT INTO public.buildings (name, district, manager_id, is_active) "
                              "VALUES ('Akasya', 'ÇANKAYA', $1::uuid, true) RETURNING id::text",
                              {otherCustomerUser.id.toUtf8()});
    // Inactive but owned by the same customer as Zambak, so when it is missing from his active
    // list the reason is its state and not his rights.
    QString closed = insertRow(backend,
                               "INSERT INTO public.buildings (name, manager_id, is_active) "
                               "VALUES ('Eski', $1::uuid, false) RETURNING id::text",
                               {customerUser.id.toUtf8()});
    QString block = insertRow(backend,
                              "INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, 'B') RETURNING id::text",
                              {mine.toUtf8()});
    // every column the program reads given, beside the id lists it does not
    QString full = insertRow(
        backend,
        "INSERT INTO public.elevators (id, building_id, block_id, serial_number, manufacturer, model, custom_label, name, "
        "elevator_code, qr_code, location_in_building, elevator_type, label_color, capacity_kg, floors_served, "
        "monthly_maintenance_fee, include_in_maintenance, include_vat, has_warranty, warranty_end_date, status, "
        "needs_maintenance, last_maintenance_date, last_inspection_date, installed_date, technical_specifications, "
        "building_info, notes, maintenance_months, off_season_fee_policy, off_season_discounted_fee, issue_ids, "
        "maintenance_ids, manager_name, created_at) "
        "VALUES ('E-Z2', $1::uuid, $2::uuid, 'SN-2', 'Arkel', 'M1', 'Z-2', 'Z-2', 'ASN-2', 'qr-2', 'arka', 'freight', "
        "'red', 630, 9, 1250.5, true, true, true, '2027-05-01T10:00:00+03', 'active', true, "
        "'2026-11-02T09:30:00.123456+00', '2026-06-01T08:00:00Z', '2015-01-01T00:00:00Z', "
        "'{\"speed\": 1.6, \"hasGear\": true, \"ropeSize\": \"8 mm\"}', 'bilgi', 'not', '{1,6,11}', 'discount', "
        "400, '{i1,i2}', '{m1}', 'Ayşe', '2024-02-03T04:05:06Z') RETURNING id",
        {mine.toUtf8(), block.toUtf8()});
    // Z-1 is inserted after Z-2, so a list in insertion order would differ from one in label
    // order. Being out of maintenance, it belongs to the full elevator list but not to the active
    // one.
    QString first = insertRow(backend,
                              "INSERT INTO public.elevators (id, building_id, custom_label, include_in_maintenance) "
                              "VALUES ('E-Z1', $1::uuid, 'Z-1', false) RETURNING id",
                              {mine.toUtf8()});
    // Left out of the active list by its status alone; nothing is given for
    // include_in_maintenance.
    QString stopped = insertRow(backend,
                                "INSERT INTO public.elevators (id, building_id, custom_label, status) "
                                "VALUES ('E-Z3', $1::uuid, 'Z-3', 'outOfService') RETURNING id",
                                {mine.toUtf8()});
    // Stands in the other customer's building, which makes it the row that tells a manager's reply
    // from the first customer's.
    QString foreign = insertRow(backend,
                                "INSERT INTO public.elevators (id, building_id, custom_label) "
                                "VALUES ('E-A1', $1::uuid, 'A-1') RETURNING id",
                                {other.toUtf8()});
};

} // namespace

// The firm's list holds each row as the single read has it, less the columns
// the program does not read, in the list's order, and only the rows the
// caller may see.
TEST(WholeListReplies, TheElevatorListIsTheCallersWithTheValuesOfTheSingleRead)
{
    ListFirm f;
    const Response all = callAction(f.backend, f.manager, "elevator-operations", "getElevators");
    ASSERT_EQ(all.status, 200) << all.body.toStdString();
    ASSERT_TRUE(all.json()["success"].toBool()) << all.body.toStdString();
    // by building name, then label
    EXPECT_EQ(idsOf(all.json()["elevators"]), (QStringList{f.foreign, f.first, f.full, f.stopped}));

    // The fully filled elevator is the one compared, as its times with offsets and microseconds,
    // its numbers, its JSON and its array are the values two ways of building a reply could write
    // differently.
    const Response single = callAction(f.backend, f.manager, "elevator-operations", "getElevator", {{"id", f.full}});
    const QJsonObject whole = single.json()["elevator"].toObject();
    QJsonObject lean;
    for (const QJsonValue& row : all.json()["elevators"].toArray())
        if (row["id"] == f.full)
            lean = row.toObject();
    // Runs over the list row's keys only, because that row may have fewer columns than the single
    // read. If the row were not found, lean would be empty and this loop would pass; the required
    // keys below would then fail.
    for (const QString& key : lean.keys())
        EXPECT_EQ(lean.value(key), whole.value(key)) << key.toStdString();
    // what the rows of the program read, with the building's and block's names in place
    for (const char* key : {"building_name", "district", "province", "address", "block_name", "serial_number",
                            "technical_specifications", "maintenance_months", "warranty_end_date",
                            "last_maintenance_date", "monthly_maintenance_fee", "off_season_discounted_fee",
                            "label_color", "elevator_type", "created_at", "updated_at", "installed_date"})
        EXPECT_TRUE(lean.contains(QLatin1String(key))) << key;
    EXPECT_EQ(lean["block_name"], "B");
    EXPECT_EQ(lean["building_name"], "Zambak");
    // These columns were filled when the elevator was inserted, so their absence comes from the
    // list leaving them out and not from empty values.
    for (const char* key : {"issue_ids", "maintenance_ids", "manager_name"})
        EXPECT_FALSE(lean.contains(QLatin1String(key))) << key;

    // The customer gets the three elevators of Zambak and never A-1. The active list drops Z-1,
    // which is out of maintenance, and Z-3, which is out of service, leaving A-1 and Z-2 for the
    // manager and Z-2 for the customer.
    const struct {
        const char* action;
        const Session* session;
        QStringList ids;
    } cases[] = {
        {"getElevators", &f.customer, {f.first, f.full, f.stopped}},
        {"getActiveElevators", &f.manager, {f.foreign, f.full}},
        {"getActiveElevators", &f.customer, {f.full}},
    };
    for (const auto& c : cases) {
        const Response r = callAction(f.backend, *c.session, "elevator-operations", c.action);
        ASSERT_TRUE(r.json()["success"].toBool()) << c.action << ": " << r.body.toStdString();
        EXPECT_EQ(idsOf(r.json()["elevators"]), c.ids) << c.action;
    }
}

// The names sort as Akasya, Eski, Zambak, which are other, closed and mine. The expected ids are
// written in that order, so a list in any other order fails.
TEST(WholeListReplies, BuildingListsAreTheCallersInNameOrder)
{
    ListFirm f;
    const Session technician = f.backend.signIn(f.technicianUser);
    // getAllBuildings and getBuildingsByIds include the inactive building. The manager asks for
    // mine then closed and gets closed then mine: the name decides the order, not the request. A
    // building the customer may not see is left out without failing the call, and a technician
    // without buildings gets a successful empty list.
    const struct {
        const char* action;
        const Session* session;
        QJsonObject data;
        QStringList ids;
    } cases[] = {
        {"getActiveBuildings", &f.manager, {}, {f.other, f.mine}},
        {"getActiveBuildings", &f.customer, {}, {f.mine}},
        {"getAllBuildings", &f.manager, {}, {f.other, f.closed, f.mine}},
        {"getBuildingsByIds", &f.manager, {{"buildingIds", QJsonArray{f.mine, f.closed}}}, {f.closed, f.mine}},
        {"getBuildingsByIds", &f.customer, {{"buildingIds", QJsonArray{f.mine, f.other}}}, {f.mine}},
        {"getActiveBuildingsByCustomer", &f.manager, {{"customerId", f.customerUser.id}}, {f.mine}},
        {"getActiveBuildingsByTechnician", &technician, {{"technicianId", f.technicianUser.id}}, {}},
    };
    for (const auto& c : cases) {
        const Response r = callAction(f.backend, *c.session, "building-operations", c.action, c.data);
        // Success is asserted before the ids are read, since the technician's case expects an
        // empty list and a failed call would look the same.
        ASSERT_TRUE(r.json()["success"].toBool()) << c.action << ": " << r.body.toStdString();
        EXPECT_EQ(idsOf(r.json()["buildings"]), c.ids) << c.action;
    }
    // a refusal is still the action's own reply
    const Response bad =
        callAction(f.backend, f.manager, "building-operations", "getBuildingsByIds", {{"buildingIds", QJsonArray{"x"}}});
    // "x" is not a uuid, so the request has to be turned down with success false in the JSON
    // reply.
    EXPECT_FALSE(bad.json()["success"].toBool()) << bad.body.toStdString();
}

// Each row of a building list is the building's single read: the same keys
// with the same values, its manager's and primary technician's profiles as
// the caller may see them included, for a manager and the building's manager.
TEST(WholeListReplies, BuildingListRowsAreTheSingleReadsOfTheirBuildings)
{
    ListFirm f;
    // Gives Zambak a technician, a fractional number and an id list, so that these kinds of values
    // take part in the comparison. Akasya keeps no technician, so the manager's list also compares
    // a row without one.
    f.backend.sql("UPDATE public.buildings SET primary_technician_id = $1::uuid, tax_number = '1234567890', "
                  "latitude = 40.96342, elevator_ids = '{E-Z1,E-Z2}' WHERE id = $2::uuid",
                  {f.technicianUser.id.toUtf8(), f.mine.toUtf8()});
    for (const Session* session : {&f.manager, &f.customer}) {
        const Response list = callAction(f.backend, *session, "building-operations", "getActiveBuildings");
        ASSERT_TRUE(list.json()["success"].toBool()) << list.body.toStdString();
        const QJsonArray rows = list.json()["buildings"].toArray();
        // With no rows the loop below would check nothing and pass.
        ASSERT_FALSE(rows.isEmpty());
        // Each row is read again on its own by the same caller, because what a reply shows of the
        // profiles depends on who asks.
        for (const QJsonValue& row : rows) {
            const Response single = callAction(f.backend, *session, "building-operations", "getBuildingDetails",
                                               {{"buildingId", row["id"]}});
            const QJsonObject whole = single.json()["building"].toObject();
            // The loop below goes over the single read's keys and would not notice an extra key in
            // the list row; comparing the key lists does. QJsonObject gives its keys sorted, so
            // their order in the reply doesn't matter.
            EXPECT_EQ(row.toObject().keys(), whole.keys()) << row["name"].toString().toStdString();
            for (const QString& key : whole.keys())
                EXPECT_EQ(row[key], whole.value(key)) << row["name"].toString().toStdString() << " " << key.toStdString();
        }
        QJsonObject mine;
        for (const QJsonValue& row : rows)
            if (row["id"] == f.mine)
                mine = row.toObject();
        // Equal rows could both lack the profiles, so the manager's and technician's ids are also
        // checked against the seeded users.
        EXPECT_EQ(mine["manager"].toObject()["id"], f.customerUser.id);
        EXPECT_EQ(mine["technician"].toObject()["id"], f.technicianUser.id);
        EXPECT_EQ(mine["primaryTechnicianId"], f.technicianUser.id);
        EXPECT_EQ(mine["taxNumber"], "1234567890");
    }
}

// The waiting maintenances as one list are the ranges of the same filter
// read to the end, in their order; a customer's are his own.
TEST(WholeListReplies, TheWaitingListIsItsRangesReadToTheEnd)
{
    ListFirm f;
    // Days 3 and 6 are completed, 1, 4 and 7 scheduled, 2 and 5 assigned, which leaves five
    // waiting days for each elevator. Both elevators get a visit at the same instant, so the
    // manager's list holds equal dates, and the whole list and the ranges must order those ties
    // alike.
    for (int day = 1; day <= 7; ++day)
        for (const QString& elevator : {f.full, f.foreign})
            insertRow(f.backend,
                      "INSERT INTO public.maintenances (elevator_id, status, date) VALUES ($1, $2, $3::timestamptz) "
                      "RETURNING id",
                      {elevator.toUtf8(), QByteArray(day % 3 == 0 ? "completed" : day % 3 == 1 ? "scheduled" : "assigned"),
                       QByteArray("2026-12-0") + QByteArray::number(day) + "T10:00:00Z"});
    for (const Session* session : {&f.manager, &f.customer}) {
        const Response whole =
            callAction(f.backend, *session, "maintenance-operations", "getMaintenancesFiltered", {{"waiting", true}});
        ASSERT_TRUE(whole.json()["success"].toBool()) << whole.body.toStdString();
        QStringList ranges;
        int count = -1;
        // Reads at offsets 0, 3 and so on to 18, well past the end. The manager's ten rows come as
        // 3, 3, 3 and 1, and the later ranges must add nothing.
        for (int offset = 0; offset < 20; offset += 3) {
            const Response r = callAction(f.backend, *session, "maintenance-operations", "getMaintenancesFiltered",
                                          {{"waiting", true}, {"limit", 3}, {"offset", offset}, {"count", true}});
            ranges += idsOf(r.json()["maintenances"]);
            // The value kept is the one of the last range, which is empty, so the total has to be
            // told even when no row comes back. A missing total becomes -1, which no expectation
            // matches.
            count = r.json()["totalCount"].toInt(-1);
        }
        EXPECT_EQ(idsOf(whole.json()["maintenances"]), ranges);
        // Two elevators with five waiting visits make 10 for the manager; the customer sees only
        // those of the elevator in his own building, 5.
        EXPECT_EQ(count, session == &f.manager ? 10 : 5);
    }
}

// The pending list's ranges: the elevator's building's district, waiting
// for a technician or with one as the program reads a status (any case),
// the dates, the search in the row's own texts only, earliest first.
TEST(WholeListReplies, TheWaitingRangesNarrowByDistrictStatusAndTheRowsOwnTexts)
{
    ListFirm f;
    // Stores Zambak as the building name on each visit, even one at Akasya's elevator, so a search
    // that reads the stored name can be told from one that doesn't.
    const auto visit = [&](const QString& elevator, const char* status, const char* date, const char* description,
                           const char* technician) {
        return insertRow(f.backend,
                         "INSERT INTO public.maintenances (elevator_id, status, date, description, technician_name, "
                         "building_name) VALUES ($1, $2, $3::timestamptz, $4, $5, 'Zambak') RETURNING id::text",
                         {elevator.toUtf8(), status, date, description, technician});
    };
    const QString early = visit(f.full, "scheduled", "2026-12-01T10:00:00Z", "Aylık bakım", "Tolga");
    const QString assigned = visit(f.full, "Assigned", "2026-12-02T10:00:00Z", "Kapı ayarı", "Veli");
    // 21:30Z on 3 December is 00:30 on 4 December at +03:00. The end date case stops at midnight
    // of that zone, 21:00Z, so this visit falls out by half an hour; comparing by UTC day would
    // let it in.
    const QString pending = visit(f.first, "pending", "2026-12-03T21:30:00Z", "Fren", "Ali");
    const QString foreign = visit(f.foreign, "scheduled", "2026-12-04T10:00:00Z", "Aylık bakım", "Tolga");
    // Earlier than the rest and with the same texts as the first visit, but in progress, so it
    // must not show up in any case. Its id isn't kept because no case expects it.
    visit(f.full, "inProgress", "2026-12-01T09:00:00Z", "Aylık bakım", "Tolga");
    // PENDING takes both stored statuses without a technician, scheduled and pending, while
    // ASSIGNED finds the row stored as "Assigned". The district is that of the elevator's
    // building, so Akasya's visit drops out of KADIKÖY. Searching "tolga" in the stored texts
    // finds the two visits with that technician's name; "zambak" finds none there, though each row
    // has it as building name, and finds all four in the other search.
    const struct {
        const char* name;
        QJsonObject data;
        QStringList ids;
    } cases[] = {
        {"all, earliest first", {}, {early, assigned, pending, foreign}},
        {"a district", {{"district", "KADIKÖY"}}, {early, assigned, pending}},
        {"assigned in any case", {{"waitingStatus", "ASSIGNED"}}, {assigned}},
        {"waiting for a technician", {{"waitingStatus", "PENDING"}}, {early, pending, foreign}},
        {"up to an end instant", {{"endDate", "2026-12-04T00:00:00+03:00"}}, {early, assigned}},
        {"the stored technician's name", {{"search", "tolga"}, {"searchStored", true}}, {early, foreign}},
        {"no building name in the stored texts", {{"search", "zambak"}, {"searchStored", true}}, {}},
        {"the list's other search reads the building", {{"search", "zambak"}}, {early, assigned, pending, foreign}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const, so the shared filter and the range are added to a copy. Only the
        // offset differs from one read to the next.
        QJsonObject data = c.data;
        data.insert("waiting", true);
        data.insert("orderBy", "date");
        data.insert("ascending", true);
        data.insert("count", true);
        QStringList ranges;
        // Offsets 0, 2 and 4 with two rows each: four matches fill two ranges and the third comes
        // back empty.
        for (int offset = 0; offset < 6; offset += 2) {
            data.insert("limit", 2);
            data.insert("offset", offset);
            const Response r = callAction(f.backend, f.manager, "maintenance-operations", "getMaintenancesFiltered", data);
            ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
            ranges += idsOf(r.json()["maintenances"]);
            // The total is that of the whole filter on each range, not the number of rows in it,
            // and it is 0 where nothing matches.
            EXPECT_EQ(r.json()["totalCount"].toInt(-1), c.ids.size());
        }
        EXPECT_EQ(ranges, c.ids);
    }
    const Response bad = callAction(f.backend, f.manager, "maintenance-operations", "getMaintenancesFiltered",
                                    {{"waiting", true}, {"waitingStatus", "done"}, {"limit", 2}});
    // "done" is not a waiting status the action takes, and the call has to be refused rather than
    // answered with an unfiltered or empty list.
    EXPECT_FALSE(bad.json()["success"].toBool()) << bad.body.toStdString();
}

// A waiting row of the whole list is the row the single read gives, every
// value alike (times, numbers, lists, the elevator with its building and the
// technician), for each caller who may see it.
TEST(WholeListReplies, AWaitingRowOfTheWholeListIsTheSingleReadsRow)
{
    ListFirm f;
    // The row is filled with values that are easily lost or rewritten: a time with microseconds
    // and an offset, a null inside the checklist, a fractional rating, an empty parts list and a
    // zero duration. Its status is stored as "Assigned" and must still count as waiting.
    const QString id = insertRow(
        f.backend,
        "INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, scheduled_date, status, "
        "maintenance_type, description, checklist, notes, photos, customer_rating, is_periodic, maintenance_month, "
        "maintenance_year, replaced_parts, elapsed_time_seconds, building_name, created_at) "
        "VALUES ($1, $2::uuid, 'Tolga', '2026-12-05T10:00:00.123456+03', '2026-12-05T07:00:00Z', 'Assigned', 'PERIODIC', "
        "'Aylık bakım', '[{\"title\": \"Fren\", \"is_suitable\": null}]', 'not', '{a.jpg,b.jpg}', 4.5, true, 12, 2026, "
        "'[]', 0, 'Zambak', '2026-12-01T00:00:00Z') RETURNING id::text",
        {f.full.toUtf8(), f.technicianUser.id.toUtf8()});
    // A completed visit on the same elevator, so the single row expected below also shows that the
    // waiting filter works.
    insertRow(f.backend, "INSERT INTO public.maintenances (elevator_id, status) VALUES ($1, 'completed') RETURNING id",
              {f.full.toUtf8()});
    for (const Session* session : {&f.manager, &f.customer}) {
        const Response whole =
            callAction(f.backend, *session, "maintenance-operations", "getMaintenancesFiltered", {{"waiting", true}});
        ASSERT_TRUE(whole.json()["success"].toBool()) << whole.body.toStdString();
        const QJsonArray rows = whole.json()["maintenances"].toArray();
        // Stops the test unless there is exactly one row, since first() needs one.
        ASSERT_EQ(rows.size(), 1) << whole.body.toStdString();
        const Response single =
            callAction(f.backend, *session, "maintenance-operations", "getMaintenance", {{"maintenanceId", id}});
        ASSERT_TRUE(single.json()["success"].toBool()) << single.body.toStdString();
        const QJsonObject expected = single.json()["maintenance"].toObject();
        // Compares the objects whole, nested ones included. The order of the keys doesn't matter,
        // but a key missing on one side or a null in place of an absent value does.
        EXPECT_EQ(rows.first().toObject(), expected)
            << QJsonDocument(rows.first().toObject()).toJson().toStdString() << QJsonDocument(expected).toJson().toStdString();
        // Two replies lacking the elevator or its building would still be equal, so the nested
        // district is checked against the seeded value.
        EXPECT_EQ(expected["elevators"]["buildings"]["district"], "KADIKÖY");
        // The technician's id is checked only in the manager's reply; for the customer the test
        // asks just that both replies agree.
        if (session == &f.manager) {
            EXPECT_EQ(expected["technician"]["id"], f.technicianUser.id);
        }
    }
}

// A technician's visits as one reply are those of the same filter read by
// the list's action, newest first, for the technician and a manager alike.
TEST(WholeListReplies, ATechniciansVisitsAreThoseOfTheFilteredList)
{
    ListFirm f;
    const Session technician = f.backend.signIn(f.technicianUser);
    // Odd days go to Zambak's elevator and even days to Akasya's, so the technician's visits span
    // both customers' buildings.
    for (int day = 1; day <= 4; ++day)
        insertRow(f.backend,
                  "INSERT INTO public.maintenances (elevator_id, status, technician_id, date) "
                  "VALUES ($1, 'completed', $2::uuid, $3::timestamptz) RETURNING id",
                  {(day % 2 ? f.full : f.foreign).toUtf8(), f.technicianUser.id.toUtf8(),
                   QByteArray("2026-11-0") + QByteArray::number(day) + "T10:00:00Z"});
    // This visit has no technician, so neither reply may hold it and the count stays at 4.
    insertRow(f.backend, "INSERT INTO public.maintenances (elevator_id, status) VALUES ($1, 'completed') RETURNING id",
              {f.full.toUtf8()});
    // The casts give both pointers one type, as technician is const and f.manager is not, and the
    // braced list needs a single type.
    for (const Session* session : {static_cast<const Session*>(&technician), static_cast<const Session*>(&f.manager)}) {
        const QJsonObject data{{"technicianId", f.technicianUser.id}};
        const Response own = callAction(f.backend, *session, "maintenance-operations", "getMaintenancesByTechnician", data);
        const Response list = callAction(f.backend, *session, "maintenance-operations", "getMaintenancesFiltered", data);
        ASSERT_TRUE(own.json()["success"].toBool()) << own.body.toStdString();
        // Fixes the number of visits, so that two empty replies can't pass as equal.
        EXPECT_EQ(idsOf(own.json()["maintenances"]).size(), 4);
        EXPECT_EQ(idsOf(own.json()["maintenances"]), idsOf(list.json()["maintenances"]));
    }
}

// What a technician's home counts of his visits, asked alone, is his whole
// list less the completed visits but the one that ended last (of equal ends
// the first in the list's order), in that order, for him and a manager alike.
TEST(WholeListReplies, ATechniciansOpenVisitsAndHisLastCompletedOneAreThoseOfHisWholeList)
{
    ListFirm f;
    const Session technician = f.backend.signIn(f.technicianUser);
    const TestUser otherTechnician = f.backend.createUser("technician");
    // Two completed visits end at the same instant, once written with Z and once with +00, and
    // differ only in their dates. The visit in progress ends later than both, and so does the
    // other technician's, so a choice made without looking at status or technician would pick the
    // wrong one.
    const struct {
        const char* name;
        bool mine;
        const char* status;
        const char* date;
        const char* end;  // none: no end
    } visits[] = {
        {"older completed", true, "completed", "2026-11-01T10:00:00Z", "2026-11-01T12:00:00Z"},
        {"ended last, earlier in the list", true, "Completed", "2026-11-03T10:00:00Z", "2026-11-05T12:00:00Z"},
        {"ended last, first in the list", true, "completed", "2026-11-04T10:00:00Z", "2026-11-05T12:00:00+00"},
        {"completed without an end", true, "completed", "2026-11-10T10:00:00Z", nullptr},
        {"assigned", true, "assigned", "2026-11-06T10:00:00Z", nullptr},
        {"in progress with an end", true, "inProgress", "2026-11-07T10:00:00Z", "2026-11-20T12:00:00Z"},
        {"canceled", true, "canceled", "2026-11-02T10:00:00Z", nullptr},
        {"somebody else's, ended later", false, "completed", "2026-11-20T10:00:00Z", "2026-11-30T12:00:00Z"},
    };
    // Maps each id to the visit's label, so a failed comparison prints readable names. An unknown
    // id turns into an empty string, which matches no label.
    QHash<QString, QString> names;
    for (const auto& v : visits)
        names.insert(insertRow(f.backend,
                               "INSERT INTO public.maintenances (elevator_id, status, technician_id, date, end_time) "
                               "VALUES ($1, $2, $3::uuid, $4::timestamptz, $5::timestamptz) RETURNING id",
                               {f.full.toUtf8(), QByteArray(v.status),
                                (v.mine ? f.technicianUser.id : otherTechnician.id).toUtf8(), QByteArray(v.date),
                                v.end ? backend::PgParam(QByteArray(v.end)) : backend::PgParam()}),
                     v.name);
    for (const Session* session : {static_cast<const Session*>(&technician), static_cast<const Session*>(&f.manager)}) {
        const QJsonObject data{{"technicianId", f.technicianUser.id}};
        // The second request is the first plus one flag, so whatever differs between the replies
        // comes from the flag.
        QJsonObject narrowed = data;
        narrowed.insert("openAndLastCompleted", true);
        const Response whole = callAction(f.backend, *session, "maintenance-operations", "getMaintenancesByTechnician", data);
        const Response some =
            callAction(f.backend, *session, "maintenance-operations", "getMaintenancesByTechnician", narrowed);
        ASSERT_TRUE(some.json()["success"].toBool()) << some.body.toStdString();
        // the rule of the home over the whole list
        const QJsonArray rows = whole.json()["maintenances"].toArray();
        // Works out the expected visit from the whole list with the rule written in plain code,
        // independently of how the backend chooses it.
        QString last;
        QDateTime lastEnd;
        for (const QJsonValue& row : rows) {
            // A visit without an end has no text to parse and gives an invalid time, which the
            // next condition leaves out.
            const QDateTime end = QDateTime::fromString(row["end_time"].toString(), Qt::ISODateWithMs);
            // The comparison is strict, so among equal ends the first in the list stays. Newest
            // first, the visit of 10 November has no end, that of 4 November is taken, that of 3
            // November ends at the same instant and doesn't replace it, and that of 1 November
            // ends earlier.
            if (row["status"].toString().toLower() == "completed" && end.isValid() && (last.isEmpty() || end > lastEnd)) {
                last = row["id"].toString();
                lastEnd = end;
            }
        }
        // Walks the whole list again so that the expected visits keep its order: anything not
        // completed stays, and of the completed ones only the chosen visit.
        QStringList expected;
        for (const QJsonValue& row : rows)
            if (row["status"].toString().toLower() != "completed" || row["id"] == last)
                expected.append(names.value(row["id"].toString()));
        QStringList got;
        for (const QString& id : idsOf(some.json()["maintenances"]))
            got.append(names.value(id));
        EXPECT_EQ(got, expected);
        // The same answer written out by hand, so the test doesn't rest only on the rule computed
        // above. By date these are 7, 6, 4 and 2 November.
        EXPECT_EQ(got, (QStringList{"in progress with an end", "assigned", "ended last, first in the list", "canceled"}));
        // the rows themselves are those of the whole list
        for (const QJsonValue& row : some.json()["maintenances"].toArray())
            for (const QJsonValue& full : rows)
                if (full["id"] == row["id"]) {
                    // The narrowed reply may leave visits out but not change them: each row must
                    // equal, value for value, the one with its id in the whole list.
                    EXPECT_EQ(row, full);
                }
    }
}
