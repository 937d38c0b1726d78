// When an elevator was last maintained or inspected is set by a completion or
// a manager: each refusal is tried on the table and on the edge action, with
// the allowed change beside it, and a completion on either path records it.
#include "access_firm.h"

#include <functional>

using namespace access_test;

namespace {

// Serves as the date somebody tries to set in the first test and as the old date a completion must
// replace in the second. Both expect it back as the day 2020-01-15.
const QString kLongAgo = QStringLiteral("2020-01-15T09:00:00Z");

// The elevator's date as a day, '-' when it has none.
QString dayOf(AccessFirm& f, const QByteArray& column, const QString& elevator)
{
    // The column is joined into the query text, so only column names fixed in these tests belong
    // here; the elevator's id is bound as a parameter.
    return f.value("SELECT coalesce(to_char(" + column + " AT TIME ZONE 'UTC', 'YYYY-MM-DD'), '-') "
                   "FROM public.elevators WHERE id = $1",
                   {elevator.toUtf8()});
}

} // namespace

TEST(WorkRecordDates, OnlyAManagerOrACompletionSetsTheLastMaintenanceAndInspection)
{
    AccessFirm f;
    // With the session open, a refused date cannot be put down to a missing session. The two
    // technical changes at the end of the test show that it is in force.
    f.openQrSession(f.techSession, "E-A");  // inside his session, where he may change the technical data
    enum class Path { Table, Action };
    const struct {
        const char* name;
        const Session& who;
        Path path;
        // Read on the action path only; the table path uses the column name as its JSON key.
        const char* key;       // the action's key
        QByteArray column;     // the table's column
        bool allowed;
    } cases[] = {
        {"technician, last maintenance on the table", f.techSession, Path::Table, "", "last_maintenance_date", false},
        {"technician, last inspection on the table", f.techSession, Path::Table, "", "last_inspection_date", false},
        {"technician, last maintenance by the action", f.techSession, Path::Action, "lastMaintenance",
         "last_maintenance_date", false},
        {"technician, last inspection by the action", f.techSession, Path::Action, "lastPeriodicControl",
         "last_inspection_date", false},
        {"manager, last maintenance on the table", f.managerSession, Path::Table, "", "last_maintenance_date", true},
        {"manager, last inspection by the action", f.managerSession, Path::Action, "lastPeriodicControl",
         "last_inspection_date", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both dates go back to NULL before each case, so '-' means that nothing was stored.
        // Without this a date set in an earlier case could pass for the result of a later one.
        f.b.sql("UPDATE public.elevators SET last_maintenance_date = NULL, last_inspection_date = NULL "
                "WHERE id = 'E-A'");
        const Response r =
            c.path == Path::Table
                ? f.table(c.who, "PATCH", "elevators?id=eq.E-A", {{QString::fromUtf8(c.column), kLongAgo}})
                : f.action(c.who, "elevator-operations", "updateElevator", {{"id", "E-A"}, {c.key, kLongAgo}});
        // An allowed 2020-01-15T09:00:00Z reads back as "2020-01-15", a refused one leaves "-".
        EXPECT_EQ(dayOf(f, c.column, "E-A"), c.allowed ? "2020-01-15" : "-") << bodyOf(r);
        if (c.path == Path::Action) {
            EXPECT_EQ(r.json()["success"].toBool(), c.allowed) << bodyOf(r);
        } else if (!c.allowed) {
            // An unchanged date alone is not enough on the table: the answer itself must be a
            // refusal. The allowed table change is judged by the stored date.
            EXPECT_TRUE(tableRefusedWith(r, {})) << bodyOf(r);
        }
    }
    // his technical data inside the session still passes on both paths
    EXPECT_EQ(f.table(f.techSession, "PATCH", "elevators?id=eq.E-A", {{"serial_number", "SN-1"}}).status, 200);
    EXPECT_TRUE(f.action(f.techSession, "elevator-operations", "updateElevator", {{"id", "E-A"}, {"model", "M-2"}})
                    .json()["success"]
                    .toBool());
    // Both values in one string prove both writes: a NULL in either column would make the whole
    // result NULL.
    EXPECT_EQ(f.value("SELECT serial_number || ' ' || model FROM public.elevators WHERE id = 'E-A'"), "SN-1 M-2");
}

TEST(WorkRecordDates, ACompletionOnEitherPathRecordsTheDayOfTheElevatorsLastMaintenance)
{
    AccessFirm f;
    f.openQrSession(f.techSession, "E-A");
    // the colleague checked in at the building too: only the work's owner decides
    const QJsonObject check{{"operation", "validate_location"}, {"elevatorId", "E-A"},
                            {"deviceLatitude", kLat + 0.0002}, {"deviceLongitude", kLng}};
    // An ASSERT, because the colleague's cases mean something only after his check-in succeeded;
    // otherwise his refusal could come from not being at the building. The offset of 0.0002
    // degrees of latitude is about 22 metres.
    ASSERT_TRUE(f.b.request("POST", "/functions/v1/google-maps-operations",
                            QJsonDocument(check).toJson(QJsonDocument::Compact), f.b.headersFor(f.otherTechSession))
                    .json()["isValid"]
                    .toBool());
    const QString today = f.value("SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD')");
    const auto visit = [&](const TestUser& technician) {
        // Not periodic, so the visits inserted for the same elevator need no month and year of
        // their own.
        return f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status, is_periodic, start_time) "
                       "VALUES ('E-A', $1::uuid, 'inProgress', false, now()) RETURNING id",
                       {technician.id.toUtf8()});
    };
    enum class Path { Action, Procedure };
    const struct {
        const char* name;
        const Session& who;
        // Whose visit it is, apart from who tries to complete it. The cases differ in this pairing
        // and in the path, nothing else.
        const TestUser& owner;
        Path path;
        bool completes;
    } cases[] = {
        {"his visit by the action", f.techSession, f.tech, Path::Action, true},
        {"his visit by the procedure", f.techSession, f.tech, Path::Procedure, true},
        {"a colleague's visit by the procedure", f.otherTechSession, f.tech, Path::Procedure, false},
        {"a colleague's visit by the action", f.otherTechSession, f.tech, Path::Action, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old date back before each case. The first completion leaves today's date, and
        // without the reset the colleague's refused cases would find today where 2020-01-15 is
        // expected.
        f.b.sql("UPDATE public.elevators SET last_maintenance_date = $1::timestamptz WHERE id = 'E-A'",
                {kLongAgo.toUtf8()});
        const QString id = visit(c.owner);
        // The action gets the visit's id alone, while the procedure is handed the checklist,
        // notes, photos, parts and the end time as well. Both must lead to the same stored result.
        const Response r =
            c.path == Path::Action
                ? f.action(c.who, "maintenance-operations", "completeMaintenance", {{"maintenanceId", id}})
                : f.rpc(c.who, "complete_maintenance_directly",
                        {{"maintenance_id", id}, {"checklist", QJsonArray{}}, {"notes", "Tamam"},
                         {"next_maintenance_notes", QJsonValue::Null}, {"photos", QJsonArray{}},
                         {"parts_used", QJsonArray{}}, {"end_stamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
        EXPECT_EQ(f.value("SELECT status FROM public.maintenances WHERE id = $1::uuid", {id.toUtf8()}),
                  c.completes ? "completed" : "inProgress")
            << bodyOf(r);
        // Status and date have to move together: a completion gives "completed" and today, a
        // refusal keeps "inProgress" and 2020-01-15.
        EXPECT_EQ(dayOf(f, "last_maintenance_date", "E-A"), c.completes ? today : "2020-01-15") << bodyOf(r);
    }
}
