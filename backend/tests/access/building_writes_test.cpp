// Building changes run as the caller, so the buildings' row rules and guard
// decide on the edge actions as on the table: the primary technician edits
// his building's record, never whether it is active, nor anyone else's building.
#include "access_firm.h"

using namespace access_test;

TEST(BuildingWrites, ThePrimaryTechnicianEditsHisBuildingButNotItsStatus)
{
    AccessFirm f;
    // The same change can arrive by three routes, and the rules have to give the same verdict on
    // each of them.
    enum class Way { UpdateAction, StatusAction, Table };
    const struct {
        const char* name;
        const Session& who;
        Way way;
        QString building;
        // The keys follow the route: isActive for the action, is_active for the column. It stays
        // empty for the status action, whose request is built from the building's id alone.
        QJsonObject change;  // the action's data, or the table's columns
        bool allowed;
    } cases[] = {
        {"primary technician edits his building", f.techSession, Way::UpdateAction, f.buildingA,
         {{"name", "A Sitesi"}}, true},
        {"primary technician edits it on the table", f.techSession, Way::Table, f.buildingA,
         {{"name", "A Sitesi"}}, true},
        {"primary technician deactivates through the edit", f.techSession, Way::UpdateAction, f.buildingA,
         {{"name", "A Apt"}, {"isActive", false}}, false},
        {"primary technician deactivates on the table", f.techSession, Way::Table, f.buildingA,
         {{"is_active", false}}, false},
        {"primary technician sets the status on the table", f.techSession, Way::Table, f.buildingA,
         {{"status", "inactive"}}, false},
        {"primary technician hands the building to another customer", f.techSession, Way::Table, f.buildingA,
         {{"manager_id", f.customerB.id}}, false},
        {"primary technician deactivates through the action", f.techSession, Way::StatusAction, f.buildingA, {},
         false},
        {"another technician edits the building", f.otherTechSession, Way::UpdateAction, f.buildingA,
         {{"name", "A Sitesi"}}, false},
        {"another technician edits it on the table", f.otherTechSession, Way::Table, f.buildingA,
         {{"name", "A Sitesi"}}, false},
        {"technician edits a building he does not serve", f.techSession, Way::UpdateAction, f.buildingB,
         {{"name", "B Sitesi"}}, false},
        {"customer edits his building", f.customerASession, Way::Table, f.buildingA, {{"name", "A Sitesi"}}, false},
        {"manager deactivates through the edit", f.managerSession, Way::UpdateAction, f.buildingA,
         {{"name", "A Apt"}, {"isActive", false}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share two buildings, so each starts from the same rows. Without this reset the
        // second case would rename a building already called "A Sitesi", the row would stay equal
        // and an allowed edit would look refused. The manager is put back too, in case a handover
        // went through.
        f.b.sql("UPDATE public.buildings SET name = CASE WHEN id = $1::uuid THEN 'A Apt' ELSE 'B Apt' END, "
                "is_active = true, status = 'active', manager_id = CASE WHEN id = $1::uuid THEN $2::uuid "
                "ELSE $3::uuid END",
                {f.buildingA.toUtf8(), f.customerA.id.toUtf8(), f.customerB.id.toUtf8()});
        // The whole row as text, so a change in any column shows and not just in the one the case
        // names.
        const QString before = f.value("SELECT to_jsonb(b)::text FROM public.buildings b WHERE id = $1::uuid",
                                       {c.building.toUtf8()});
        Response r;
        if (c.way == Way::UpdateAction) {
            // The edit action takes the id among its data, so it is added to a copy of the case's
            // change.
            QJsonObject data = c.change;
            data.insert("id", c.building);
            r = f.action(c.who, "building-operations", "updateBuilding", data);
        } else if (c.way == Way::StatusAction) {
            r = f.action(c.who, "building-operations", "deactivateBuilding", {{"buildingId", c.building}});
        } else {
            r = f.table(c.who, "PATCH", "buildings?id=eq." + c.building, c.change);
        }
        const QString after = f.value("SELECT to_jsonb(b)::text FROM public.buildings b WHERE id = $1::uuid",
                                      {c.building.toUtf8()});
        if (c.allowed) {
            // A success answer is not enough; the row itself must differ. This is why an allowed
            // case has to send a value other than the one the reset wrote.
            EXPECT_NE(after, before) << bodyOf(r);
            // Tests for "not false" because the table route answers with rows and has no success
            // field; a missing field passes here.
            EXPECT_NE(r.json()["success"], false) << bodyOf(r);
        } else {
            EXPECT_EQ(after, before) << bodyOf(r);
            // The table route can refuse in two ways. A guard that raises gives an error status,
            // while a row rule that hides the building leaves the PATCH with no row to match,
            // which is answered with an empty list and no error.
            if (c.way == Way::Table)
                EXPECT_TRUE(r.status >= 400 || r.json().toArray().isEmpty()) << bodyOf(r);
            else
                EXPECT_EQ(r.json()["success"], false) << bodyOf(r);
        }
    }
    // the manager's deactivation through the edit is recorded in the building's history
    EXPECT_EQ(f.value("SELECT count(*) FROM public.entity_status_history WHERE entity_id = $1 AND NOT new_is_active",
                      {f.buildingA.toUtf8()}),
              "1");
}

TEST(BuildingWrites, TheRefusalOfTheStatusChangeSaysWhy)
{
    AccessFirm f;
    // The name sent is the one the reset in the test above also uses, and the change that matters
    // is isActive, so the message has to be about the status.
    EXPECT_TRUE(refusedWith(f.action(f.techSession, "building-operations", "updateBuilding",
                                     {{"id", f.buildingA}, {"name", "A Apt"}, {"isActive", false}}),
                            "Only managers may activate or deactivate a building"));
    // unchanged status travels with the edit and is no change
    const Response same = f.action(f.techSession, "building-operations", "updateBuilding",
                                   {{"id", f.buildingA}, {"name", "A Sitesi"}, {"isActive", true}});
    // A guard that refused any edit carrying isActive, instead of comparing it with the stored
    // value, would fail here and block a form that sends all its fields.
    EXPECT_TRUE(same.json()["success"].toBool()) << bodyOf(same);
}
