// The table rules allow a lower role no more than the edge actions beside
// them: each attack through the table interface (and the action where there
// is one), and the allowed writes beside them.
#include "access_firm.h"

using namespace access_test;

// Every case sends one table request and then asks the database what is there. All cases share one
// firm and nothing is cleaned between them, so their order is part of the test.
TEST(LowerRoleWrites, EachTableAllowsWhatItsActionsAllow)
{
    AccessFirm f;
    // This visit and the colleague's below are on the same elevator with the same status and
    // differ only in technician, which leaves ownership as the difference between the two photo
    // cases.
    const QString mine = f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES ('E-A', "
                                 "$1::uuid, 'inProgress') RETURNING id",
                                 {f.tech.id.toUtf8()});
    const QString colleagues = f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES "
                                       "('E-A', $1::uuid, 'inProgress') RETURNING id",
                                       {f.otherTech.id.toUtf8()});
    // This contract is in building B, the next one in building A, so a logged change can be tried
    // outside the technician's building and inside it. Both are refused.
    const QString foreignContract = f.value("INSERT INTO public.contracts (title, building_id) VALUES ('B', $1::uuid) "
                                            "RETURNING id",
                                            {f.buildingB.toUtf8()});
    const QString ownContract = f.value("INSERT INTO public.contracts (title, building_id) VALUES ('A', $1::uuid) "
                                        "RETURNING id",
                                        {f.buildingA.toUtf8()});
    // Its uploader is the first technician, so the same description change can be sent by a
    // stranger to the photo and by its owner.
    const QString photo = f.value("INSERT INTO public.elevator_photos (elevator_id, photo_url, uploaded_by) VALUES "
                                  "('E-A', 'u', $1::uuid) RETURNING id",
                                  {f.tech.id.toUtf8()});
    // E-B gets a configuration so that the PATCH case has a row to aim at. E-A gets none, so a
    // count above zero for it means that an insert went through.
    f.b.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES ('E-B')");
    // a photo of the visit's own folder, as media-operations stores it
    const auto visitPhoto = [&f](const QString& visit) {
        // The visit's id is part of the address, so each photo case names a file in the folder of
        // the very visit it writes to.
        return f.b.baseUrl() + "/storage/v1/object/public/issue-photos/maintenances/" + visit + "/u.jpg";
    };
    const struct {
        const char* name;
        const Session& who;
        QByteArray method;
        // A table name, with a row filter after the question mark for changes, as in
        // "elevators?id=eq.E-A". Inserts carry no filter.
        QString path;
        QJsonObject row;
        // Each query gives one value. Nullable columns go through coalesce, so an untouched one
        // reads as '-' or 0 instead of null.
        QByteArray check;   // read by the owner afterwards
        QString expected;   // unchanged for a refusal, the change for an allowed write
    } cases[] = {
        {"a technician records a month as done", f.techSession, "POST", "periodic_maintenance_configs",
         {{"elevator_id", "E-A"}, {"last_completed_month", 1}, {"last_completed_year", 2026}},
         "SELECT count(*) FROM periodic_maintenance_configs WHERE elevator_id = 'E-A'", "0"},
        // configurations and history are the firm's procedures' to write, not the table interface's
        {"a technician opens a configuration", f.techSession, "POST", "periodic_maintenance_configs",
         {{"elevator_id", "E-A"}}, "SELECT count(*) FROM periodic_maintenance_configs WHERE elevator_id = 'E-A'", "0"},
        {"a technician changes a configuration", f.techSession, "PATCH",
         "periodic_maintenance_configs?elevator_id=eq.E-B", {{"last_completed_month", 1}},
         "SELECT coalesce(last_completed_month, 0) FROM periodic_maintenance_configs WHERE elevator_id = 'E-B'", "0"},
        {"a technician writes status history", f.techSession, "POST", "entity_status_history",
         {{"entity_id", f.buildingA}, {"entity_type", "building"}, {"new_status", "inactive"}},
         "SELECT count(*) FROM entity_status_history", "0"},
        {"a technician logs a change on another building's contract", f.techSession, "POST", "contract_changes",
         {{"contract_id", foreignContract}, {"change_type", "elevator_added_outside_contract"},
          {"created_by", f.tech.id}},
         "SELECT count(*) FROM contract_changes", "0"},
        {"a technician logs a change on his building's contract", f.techSession, "POST", "contract_changes",
         {{"contract_id", ownContract}, {"change_type", "elevator_added_outside_contract"}, {"created_by", f.tech.id}},
         "SELECT count(*) FROM contract_changes", "0"},
        {"a technician adds photos to a colleague's visit", f.techSession, "POST", "maintenance_photos",
         {{"maintenance_id", colleagues}, {"photo_url", visitPhoto(colleagues)}},
         "SELECT count(*) FROM maintenance_photos", "0"},
        {"a technician adds photos to his visit", f.techSession, "POST", "maintenance_photos",
         {{"maintenance_id", mine}, {"photo_url", visitPhoto(mine)}}, "SELECT count(*) FROM maintenance_photos", "1"},
        {"a technician changes an elevator's note away from it", f.techSession, "PATCH", "elevators?id=eq.E-A",
         {{"notes", "uzaktan"}}, "SELECT coalesce(notes, '-') FROM elevators WHERE id = 'E-A'", "-"},
        {"another technician describes his photo", f.otherTechSession, "PATCH", "elevator_photos?id=eq." + photo,
         {{"description", "başkası"}}, "SELECT coalesce(description, '-') FROM elevator_photos", "-"},
        {"the uploader describes his photo", f.techSession, "PATCH", "elevator_photos?id=eq." + photo,
         {{"description", "kapı"}}, "SELECT coalesce(description, '-') FROM elevator_photos", "kapı"},
        {"a technician plants a geocoding result", f.techSession, "POST", "geocoding_cache",
         {{"query_key", "moda"}, {"latitude", 1}, {"longitude", 2}}, "SELECT count(*) FROM geocoding_cache", "0"},
        {"a manager plants a geocoding result", f.managerSession, "POST", "geocoding_cache",
         {{"query_key", "moda"}, {"latitude", 1}, {"longitude", 2}}, "SELECT count(*) FROM geocoding_cache", "0"},
    };
    // Refused cases come before the allowed one on the same table. The colleague's visit expects 0
    // photos and the technician's own then expects 1; swapped, the first expectation would no
    // longer hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = f.table(c.who, c.method, c.path, c.row);
        // The stored value decides, not the status: a PATCH whose rows are hidden by the table's
        // rules can match nothing and still be answered as a success. The reply is printed only to
        // explain a failure.
        EXPECT_EQ(f.value(c.check), c.expected) << bodyOf(r);
    }
}

// The note of an elevator is changed at the elevator, on the action as on the table.
TEST(LowerRoleWrites, TheElevatorNoteIsChangedInsideTheSession)
{
    // The same technician sends the same action before and after his session is opened, so the
    // session is the only thing that separates the refusal from the success.
    AccessFirm f;
    const Response away = f.action(f.techSession, "elevator-operations", "updateElevatorNotes",
                                   {{"elevatorId", "E-A"}, {"notes", "uzaktan"}});
    // The exact message is compared, so a refusal for some other reason, such as an unknown
    // elevator, does not count.
    EXPECT_TRUE(refusedWith(away, "a technician changes an elevator only inside his QR session for it")) << bodyOf(away);
    f.openQrSession(f.techSession, "E-A");
    const Response there = f.action(f.techSession, "elevator-operations", "updateElevatorNotes",
                                    {{"elevatorId", "E-A"}, {"notes", "Kapı sensörü yeni"}});
    EXPECT_TRUE(there.json()["success"].toBool()) << bodyOf(there);
    // The session opened for the action also covers the table route, so both entrances follow one
    // rule.
    const Response table = f.table(f.techSession, "PATCH", "elevators?id=eq.E-A", {{"notes", "Yağlandı"}});
    EXPECT_EQ(table.status, 200) << bodyOf(table);
    // This text differs from the one the action wrote, so finding it shows that the table write
    // itself took effect.
    EXPECT_EQ(f.value("SELECT notes FROM elevators WHERE id = 'E-A'"), "Yağlandı");
}
