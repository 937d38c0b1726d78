// Where roles differ column by column: a customer changes only his contact
// e-mail, phone and notification choices on his own profile; an elevator
// moves only into a block of its own building, by its primary technician.
// The table path and the edge actions beside it answer alike.
#include "access_firm.h"

using namespace access_test;

// Each case is judged by the stored row, read before and after one write, not by the reply alone.
// The cases share one firm and run in order, so an allowed change stays in the row for the cases
// and checks that follow.
TEST(ColumnRules, ACustomerChangesOnlyHisContactAndNotificationChoices)
{
    AccessFirm f;
    // The stored identity number differs from the one the updateUser case sends, so a write that
    // got through would show. company_name starts as NULL so that the check after the loop can
    // tell it stayed empty.
    f.b.sql("UPDATE public.profiles SET identity_number = '12345678901', company_name = NULL WHERE id = $1::uuid",
            {f.customerA.id.toUtf8()});
    enum class Way { Table, UpdateProfile, UpdateUser };
    const struct {
        const char* name;
        Way way;
        QString profile;
        QJsonObject change;  // column -> value (the actions take the same columns)
        bool allowed;
    } cases[] = {
        {"his name on the table", Way::Table, f.customerA.id, {{"name", "Başka Ad"}}, false},
        {"his name through updateProfile", Way::UpdateProfile, f.customerA.id, {{"name", "Başka Ad"}}, false},
        {"his identity number through updateUser", Way::UpdateUser, f.customerA.id,
         {{"identity_number", "10987654321"}}, false},
        {"his company on the table", Way::Table, f.customerA.id, {{"company_name", "Sahte A.Ş."}}, false},
        {"his tax number through updateProfile", Way::UpdateProfile, f.customerA.id, {{"tax_number", "999"}}, false},
        {"another customer's e-mail", Way::Table, f.customerB.id, {{"email", "b@ornek.com"}}, false},
        {"his e-mail through updateProfile", Way::UpdateProfile, f.customerA.id, {{"email", "a@ornek.com"}}, true},
        {"his SMS choice on the table", Way::Table, f.customerA.id, {{"sms_notification", false}}, true},
        {"his phone through updateUser", Way::UpdateUser, f.customerA.id, {{"phone", "05321112233"}}, true},
        // the screens send the whole record back: the firm's columns in it change nothing
        {"the whole record sent back", Way::Table, f.customerA.id,
         {{"company_name", "Varsayılan"}, {"email_notification", false}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // updated_at is left out, so a write that only touches the timestamp counts as no change.
        // jsonb prints its keys in a fixed order, so equal rows give equal text and can be
        // compared as strings.
        const QByteArray row = "SELECT (to_jsonb(p) - 'updated_at')::text FROM public.profiles p WHERE id = $1::uuid";
        // Reads the row the case aims at, customer B's in the foreign e-mail case, while the
        // session is customer A's throughout.
        const QString before = f.value(row, {c.profile.toUtf8()});
        Response r;
        if (c.way == Way::Table) {
            r = f.table(f.customerASession, "PATCH", "profiles?id=eq." + c.profile, c.change);
        } else if (c.way == Way::UpdateProfile) {
            r = f.action(f.customerASession, "customer-operations", "updateProfile",
                         {{"userId", c.profile}, {"profileData", c.change}});
        } else {
            QJsonObject data{{"id", c.profile}};
            // Only identity_number is renamed, to identityNumber; phone goes out as phone, next to
            // the id in one flat object.
            for (auto it = c.change.begin(); it != c.change.end(); ++it)
                data.insert(it.key() == "identity_number" ? QStringLiteral("identityNumber") : it.key(), it.value());
            r = f.action(f.customerASession, "customer-operations", "updateUser", data);
        }
        const QString after = f.value(row, {c.profile.toUtf8()});
        if (c.allowed) {
            // Any difference in the row is enough here, so an allowed case must send a value other
            // than the stored one.
            EXPECT_NE(after, before) << bodyOf(r);
            EXPECT_LT(r.status, 400) << bodyOf(r);
            // Compared with false rather than true: a reply that carries no success field passes,
            // and only an explicit false fails.
            EXPECT_NE(r.json()["success"], false) << bodyOf(r);
        } else {
            // the firm's columns stay as the firm stored them
            EXPECT_EQ(after, before) << bodyOf(r);
        }
    }
    // Settles which half of the whole-record case was taken: '-' means company_name is still NULL,
    // 'false' that the notification choice was stored. A boolean joined with || reads 'false', not
    // 'f'.
    EXPECT_EQ(f.value("SELECT coalesce(company_name, '-') || '/' || email_notification FROM public.profiles "
                      "WHERE id = $1::uuid",
                      {f.customerA.id.toUtf8()}),
              "-/false");
    // the firm changes them
    const Response office = f.table(f.managerSession, "PATCH", "profiles?id=eq." + f.customerA.id, {{"name", "Yeni Ad"}});
    // The name is the column the customer was refused on this same row, so the refusals above
    // depend on who writes.
    EXPECT_EQ(f.value("SELECT name FROM public.profiles WHERE id = $1::uuid", {f.customerA.id.toUtf8()}), "Yeni Ad")
        << bodyOf(office);
}

// An elevator goes into a block of its own building, moved by a manager or
// the building's primary technician, on the table as on assignElevatorToBlock.
TEST(ColumnRules, AnElevatorMovesOnlyIntoABlockOfItsBuildingByItsPrimaryTechnician)
{
    AccessFirm f;
    // Both blocks are real rows, so a refusal for blockB cannot come from a block that does not
    // exist.
    const QString blockA = f.value("INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, 'A BLOK') RETURNING id",
                                   {f.buildingA.toUtf8()});
    const QString blockB = f.value("INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, 'B BLOK') RETURNING id",
                                   {f.buildingB.toUtf8()});
    enum class Way { Table, Action };
    const struct {
        const char* name;
        // A reference into f, which must outlive the table of cases.
        const Session& who;
        Way way;
        QString elevator;
        QString block;
        bool allowed;
    } cases[] = {
        {"another technician on the table", f.otherTechSession, Way::Table, "E-A", blockA, false},
        {"another technician through the action", f.otherTechSession, Way::Action, "E-A", blockA, false},
        {"the primary technician into another building's block", f.techSession, Way::Table, "E-A", blockB, false},
        {"the same through the action", f.techSession, Way::Action, "E-A", blockB, false},
        {"a technician moves another building's elevator", f.techSession, Way::Table, "E-B", blockB, false},
        {"the primary technician on the table", f.techSession, Way::Table, "E-A", blockA, true},
        {"the primary technician through the action", f.techSession, Way::Action, "E-A", blockA, true},
        {"a manager", f.managerSession, Way::Table, "E-B", blockB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears every elevator before each case. Otherwise the block set by the primary
        // technician on the table would still be there for his action case, which would then pass
        // without moving anything.
        f.b.sql("UPDATE public.elevators SET block_id = NULL, block_name = NULL");
        const Response r = c.way == Way::Table
                               ? f.table(c.who, "PATCH", "elevators?id=eq." + c.elevator,
                                         {{"block_id", c.block}, {"block_name", "BLOK"}})
                               : f.action(c.who, "elevator-operations", "assignElevatorToBlockDirect",
                                          {{"elevatorId", c.elevator}, {"blockId", c.block}, {"blockName", "BLOK"}});
        // A NULL block reads '-', so a refused case must leave the cleared elevator empty and an
        // allowed one must hold exactly the block it asked for. The status is not checked, only
        // shown on failure.
        EXPECT_EQ(f.value("SELECT coalesce(block_id::text, '-') FROM public.elevators WHERE id = $1",
                          {c.elevator.toUtf8()}),
                  c.allowed ? c.block : "-")
            << bodyOf(r);
    }
}
