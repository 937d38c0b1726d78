/*
 * Drives the elevator service's writes against a test backend and checks both what is sent and
 * what ends up in the database. The fixture seeds one building with a block, an elevator and a
 * contract linked to it, signs in a manager and empties the request log, so request counts begin
 * at zero. Tests mostly let an action run unscripted and read the rows back, then script replies
 * for it to pin how a refusal becomes an exception, a false or a fallback write. A scripted reply
 * also answers later calls of that action, so the order of steps matters.
 */
#include "asset_backend.h"

#include "services/interfaces/i_contract_change_recorder.h"
#include "services/supabase/supabase_elevator_service.h"
#include "support/wait_for.h"
#include "utils/app_exception.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Stands in for the contract change history: remembers what it was asked to write.
class RecordedContractChanges : public IContractChangeRecorder {
public:
    struct Entry {
        QString user, contract, elevator;
        QJsonObject data;
    };
    QCoro::Task<void> recordElevatorAdditionOutsideContract(QString addingUserId, QString contractId,
                                                            QJsonObject elevatorData, QString newElevatorId) override
    {
        // The entry is stored before the refusal below, so a call that fails still counts in
        // entries. The braces follow Entry's field order, which puts the elevator id ahead of the
        // data, the reverse of the parameters.
        entries.append({addingUserId, contractId, newElevatorId, elevatorData});
        if (fail)
            throw AppException(QStringLiteral("contract change refused"));
        // Without a co_return the body would be no coroutine and could not produce the task it
        // promises.
        co_return;
    }
    QList<Entry> entries;
    bool fail = false;
};

class ElevatorChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}, {"province", "İstanbul"}});
        block = b.addRow("blocks", {{"building_id", building}, {"name", "B Blok"}});
        elevator = b.addRow("elevators", {{"building_id", building},
                                          {"custom_label", "Ana"},
                                          {"serial_number", "4521"},
                                          {"monthly_maintenance_fee", 1500},
                                          {"manufacturer", "Otis"}});
        contract = b.addRow("contracts", {{"building_id", building}, {"title", "Bakım"}, {"status", "active"}});
        // This link row is what ties the elevator to the contract; the price and maintenance tests
        // look for their history rows under this contract's id.
        b.addRow("contract_elevator_links", {{"contract_id", contract}, {"elevator_id", elevator}});
        manager = b.signIn("manager");
        // Comes last in the setup, so that a test indexing the first call or counting requests
        // sees its own traffic and not that of the seeding and sign-in.
        b.server.clearRequests();
    }

    AssetBackend b;
    RecordedContractChanges changes;
    // Members are initialised in the order they are declared, so the backend and the recorder have
    // to stay above the service that is handed them.
    SupabaseElevatorService elevators{b.client, b.functions, &changes};
    backend::testing::TestUser manager;
    QString building, block, elevator, contract;
};

} // namespace

TEST_F(ElevatorChangesTest, FullUpdateFromTheRecord)
{
    // The record is read through the service and then edited, so the update carries a complete
    // elevator rather than one built by hand.
    Elevator e = test::waitFor(elevators.getElevator(elevator));
    e.brand = "Kone";
    e.type = ElevatorType::hospital;
    e.labelColor = LabelColor::yellow;
    e.capacity = 630;
    e.maintenanceMonths = QList<int>{1, 4, 7, 10};
    e.offSeasonFeePolicy = "discount";
    e.offSeasonDiscountedFee = 500;
    e.hasGear = true;
    e.blockId = block;
    // Clears a date on purpose: the update must send the emptied field, not leave it out.
    e.lastMaintenance.reset();
    test::waitFor(elevators.updateElevator(e));

    // Takes the payload of the first updateElevator call, to check the wire format before the
    // stored result is looked at.
    const QJsonObject data =
        b.server.functionCalls("elevator-operations", "updateElevator")[0].value("data").toObject();
    EXPECT_EQ(data.value("type"), "hospital");
    EXPECT_EQ(data.value("labelColor"), "yellow");
    EXPECT_EQ(data.value("maintenanceMonths"), (QJsonArray{1, 4, 7, 10}));
    // An absent key would read as undefined, for which isNull is false. This therefore proves that
    // lastMaintenance is sent as an explicit null, while qrCode and notes below are not sent.
    EXPECT_TRUE(data.value("lastMaintenance").isNull());
    EXPECT_FALSE(data.contains("qrCode"));
    EXPECT_FALSE(data.contains("notes"));

    // A second read shows that the values survive the way through the table and back, including
    // the enums that travelled as the words "hospital" and "yellow".
    const Elevator read = test::waitFor(elevators.getElevator(elevator));
    EXPECT_EQ(read.brand, "Kone");
    EXPECT_EQ(read.type, ElevatorType::hospital);
    EXPECT_EQ(read.labelColor, LabelColor::yellow);
    EXPECT_EQ(read.capacity, 630);
    EXPECT_EQ(read.maintenanceMonths, (QList<int>{1, 4, 7, 10}));
    EXPECT_EQ(read.offSeasonDiscountedFee, 500.0);
    EXPECT_EQ(read.hasGear, true);
    EXPECT_EQ(read.blockId, block);

    // The service wraps the failure twice with the same English sentence. Its tail is the reply's
    // error text if there is one, and a fixed sentence if the reply merely says success is false.
    struct {
        QJsonObject reply;
        QString message;
    } const refusals[] = {
        {{{"success", false}},
         "Failed to update elevator: Exception: Failed to update elevator: Edge function returned unsuccessful result"},
        {{{"error", "Seri numarası kullanımda"}},
         "Failed to update elevator: Exception: Failed to update elevator: Seri numarası kullanımda"},
    };
    for (const auto& c : refusals) {
        b.answerAction("elevator-operations", "updateElevator", c.reply);
        EXPECT_EQ(failureMessage(elevators.updateElevator(e)), c.message);
    }
}

TEST_F(ElevatorChangesTest, PriceChangeAndItsMessages)
{
    EXPECT_TRUE(test::waitFor(elevators.updateElevatorPrice("increase", elevator, 1750.5, "Yıllık fiyat artışı")));
    EXPECT_EQ(b.row("elevators", elevator).value("monthly_maintenance_fee"), 1750.5);
    // the change stands in the history of the elevator's contract
    const QJsonObject details = b.sqlJson("SELECT change_details FROM public.contract_changes WHERE contract_id = "
                                          "$1::uuid AND change_type = 'elevator_price_updated'",
                                          {contract.toUtf8()})
                                    .toObject();
    // The seeded fee of 1500 must appear as the old price next to the new 1750.5, so the history
    // has to keep the value from before the update.
    EXPECT_EQ(details.value("old_price"), 1500);
    EXPECT_EQ(details.value("new_price"), 1750.5);
    EXPECT_EQ(details.value("change_type"), "increase");

    // the function's own refusals, translated
    b.server.sql("UPDATE public.elevators SET is_active = false WHERE id = $1", {elevator.toUtf8()});
    EXPECT_EQ(failureMessage(elevators.updateElevatorPrice("increase", elevator, 10, "neden yazılı")),
              "Asansör aktif değil ve güncellenemez.");
    EXPECT_EQ(failureMessage(elevators.updateElevatorPrice("increase", "nope", 10, "neden yazılı")),
              "Asansör bulunamadı. Lütfen sayfayı yenileyip tekrar deneyin.");

    // The first three texts all contain "contract" and pin which match wins: "not found" gives the
    // elevator message, "schema error" the database one, and the contract message is left for "no
    // contract". A text with no known words passes through unchanged. An absent error, or one that
    // is an object instead of a string, ends in the general sentence.
    struct {
        QJsonObject reply;
        QString message;
    } const cases[] = {
        {{{"success", false}, {"error", "contract not found for elevator"}},
         "Asansör bulunamadı. Lütfen sayfayı yenileyip tekrar deneyin."},
        {{{"success", false}, {"error", "schema error in contract table"}},
         "Veritabanı hatası. Lütfen destek ekibiyle iletişime geçin."},
        {{{"success", false}, {"error", "no contract"}},
         "Sözleşme bulunamadı. Lütfen asansörün bir sözleşmeye bağlı olduğundan emin olun."},
        {{{"success", false}, {"error", "Zaman aşımı"}}, "Zaman aşımı"},
        {{{"success", false}}, "Fiyat güncellenemedi. Lütfen tekrar deneyin."},
        {{{"success", false}, {"error", QJsonObject{{"code", 1}}}}, "Fiyat güncellenemedi. Lütfen tekrar deneyin."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Replaces the reply of the row before, so the cases need no restoring in between.
        b.answerAction("elevator-operations", "updateElevatorPrice", c.reply);
        EXPECT_EQ(failureMessage(elevators.updateElevatorPrice("decrease", elevator, 10, "neden yazılı")), c.message);
    }
}

TEST_F(ElevatorChangesTest, NotesMaintenanceAndDeactivation)
{
    EXPECT_TRUE(test::waitFor(elevators.updateElevatorNotes(elevator, "Kapı contası değişecek")));
    EXPECT_EQ(b.row("elevators", elevator).value("notes"), "Kapı contası değişecek");

    // A switch-off stores its reason in the row along with the flag; the switch-on that follows
    // passes an empty one.
    test::waitFor(elevators.toggleElevatorMaintenance(elevator, false, "Bina boşaltıldı"));
    QJsonObject row = b.row("elevators", elevator);
    EXPECT_EQ(row.value("include_in_maintenance"), false);
    EXPECT_EQ(row.value("deactivation_reason"), "Bina boşaltıldı");
    test::waitFor(elevators.toggleElevatorMaintenance(elevator, true, ""));
    EXPECT_EQ(b.row("elevators", elevator).value("include_in_maintenance"), true);
    // The aggregate is ordered by creation time, so the expected array checks the sequence as well
    // as the number of entries: one for the switch-off, then one for the switch-on. It is read
    // before deactivateElevator runs below.
    EXPECT_EQ(b.sqlJson("SELECT jsonb_agg(change_type ORDER BY created_at) FROM public.contract_changes "
                        "WHERE contract_id = $1::uuid",
                        {contract.toUtf8()}),
              (QJsonArray{"elevator_maintenance_deactivated", "elevator_maintenance_activated"}));
    EXPECT_TRUE(test::waitFor(elevators.deactivateElevator(elevator, "Söküldü")));
    EXPECT_EQ(b.row("elevators", elevator).value("include_in_maintenance"), false);

    // The two methods share this action but report failure differently: toggleElevatorMaintenance
    // throws, while deactivateElevator returns false. The reply is scripted once and serves both
    // calls.
    b.answerAction("elevator-operations", "toggleElevatorMaintenanceClient", {{"success", false}});
    EXPECT_EQ(failureMessage(elevators.toggleElevatorMaintenance(elevator, true, "")),
              "Edge function returned unsuccessful result");
    EXPECT_FALSE(test::waitFor(elevators.deactivateElevator(elevator, "x")));
    b.answerAction("elevator-operations", "toggleElevatorMaintenanceClient", {{"error", "Kilitli"}});
    // With an error text the message gets the service's prefix; without one, as above, the fixed
    // sentence comes bare.
    EXPECT_EQ(failureMessage(elevators.toggleElevatorMaintenance(elevator, true, "")),
              "Failed to toggle elevator maintenance: Kilitli");
    EXPECT_FALSE(test::waitFor(elevators.deactivateElevator(elevator, "x")));
    b.answerAction("elevator-operations", "updateElevatorNotes", {{"success", false}});
    EXPECT_FALSE(test::waitFor(elevators.updateElevatorNotes(elevator, "x")));
}

TEST_F(ElevatorChangesTest, BlockAssignmentFallsBackToTheTable)
{
    // The label is derived from the block's name and a number: "B Blok" with its first elevator
    // becomes "B Blok Asansör 1". No PATCH on the table shows that the function did the writing.
    EXPECT_TRUE(test::waitFor(elevators.assignElevatorToBlockDirect(elevator, block, "B Blok")));
    EXPECT_EQ(b.row("elevators", elevator).value("custom_label"), "B Blok Asansör 1");
    EXPECT_TRUE(b.server.tableRequests("elevators", "PATCH").isEmpty());

    const QString c = b.addRow("blocks", {{"building_id", building}, {"name", "C Blok"}});
    // Undoes the first assignment, so an unchanged "Ana" in the loop proves that a refused call
    // wrote nothing.
    b.server.sql("UPDATE public.elevators SET block_id = NULL, custom_label = 'Ana' WHERE id = $1", {elevator.toUtf8()});
    // a refusal, with or without its words, is final: the table is not asked
    for (const QJsonObject& reply : {QJsonObject{{"error", "Bakımda"}}, QJsonObject{{"success", false}}}) {
        b.answerAction("elevator-operations", "assignElevatorToBlockDirect", reply);
        EXPECT_FALSE(test::waitFor(elevators.assignElevatorToBlockDirect(elevator, c, "C Blok")));
        EXPECT_EQ(b.row("elevators", elevator).value("custom_label"), "Ana");
    }
    EXPECT_EQ(b.server.tableRequests("elevators", "PATCH").size(), 0);
    // no answer: the table
    b.restoreFunction("elevator-operations");
    // A 503 is the function failing to answer, unlike the refusals above, and this is what opens
    // the way to the direct table write.
    b.failAction("elevator-operations", "assignElevatorToBlockDirect", "Function down", 503);
    EXPECT_TRUE(test::waitFor(elevators.assignElevatorToBlockDirect(elevator, c, "C Blok")));
    const QJsonObject row = b.row("elevators", elevator);
    EXPECT_EQ(row.value("block_id"), c);
    EXPECT_EQ(row.value("custom_label"), "C Blok Asansör 1");
    // Block and label are expected from one PATCH together, so the row cannot be left with a new
    // block and its old label.
    EXPECT_EQ(b.server.tableRequests("elevators", "PATCH").size(), 1);
    // nothing to write: the fallback fails too
    EXPECT_FALSE(test::waitFor(elevators.assignElevatorToBlockDirect("no-such-elevator", c, "C Blok")));
}

// The conversion is a static function, so it needs neither the fixture nor a backend.
TEST(ElevatorOutsideContract, DataSentFromTheForm)
{
    // A given number of persons wins over the one derived from the weight. The derived numbers fit
    // one person per 75 kg rounded down: 630 / 75 = 8.4 gives 8, and 149 / 75 = 1.99 gives 1, not
    // 2.
    struct {
        const char* name;
        QJsonObject form;
        QJsonValue persons;
    } const cases[] = {
        {"630 kg", {{"capacity", 630}}, 8},
        {"149 kg", {{"capacity", 149}}, 1},
        {"persons given", {{"capacity", 630}, {"capacity_persons", 6}}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject data = SupabaseElevatorService::outsideContractData(c.form);
        EXPECT_EQ(data.value("capacity_persons"), c.persons);
        EXPECT_EQ(data.value("capacity_kg"), c.form.value("capacity"));
    }
    // Form keys are renamed to the names the function takes, for example brand to manufacturer and
    // numberOfStops to floors_served. The type and the new-block flag are not in the form and get
    // defaults; status and the fee are in it and must be dropped.
    const QJsonObject data = SupabaseElevatorService::outsideContractData({{"brand", "Otis"},
                                                                           {"serialNumber", "S-1"},
                                                                           {"numberOfStops", 6},
                                                                           {"capacity", 450},
                                                                           {"status", "active"},
                                                                           {"monthly_maintenance_fee", 900},
                                                                           {"model", QJsonValue()}});
    EXPECT_EQ(data.value("manufacturer"), "Otis");
    EXPECT_EQ(data.value("serial_number"), "S-1");
    EXPECT_EQ(data.value("floors_served"), 6);
    EXPECT_EQ(data.value("elevator_type"), "passenger");
    EXPECT_EQ(data.value("is_new_block"), false);
    EXPECT_FALSE(data.contains("status"));
    EXPECT_FALSE(data.contains("monthly_maintenance_fee"));
    // The cases above pass with nothing but a capacity, so what this form lacks is the capacity:
    // it is required, and its absence throws instead of being filled in.
    EXPECT_THROW(SupabaseElevatorService::outsideContractData({{"brand", "Otis"}}), AppException);
}

TEST_F(ElevatorChangesTest, AdditionOutsideTheContract)
{
    // The fee sits inside technical_specifications here and must still arrive as the elevator's
    // own monthly fee of 1200.
    const QJsonObject form{
        {"brand", "Otis"},
        {"model", "Gen2"},
        {"serial_number", "S-77"},
        {"capacity", 630},
        {"numberOfStops", 8},
        {"custom_block_name", "B Blok"},
        {"technical_specifications", QJsonObject{{"monthly_maintenance_fee", 1200}, {"speed", 1.0}}}};
    const Elevator added =
        test::waitFor(elevators.addElevatorOutsideContract("someone-else", block, building, form, contract));
    EXPECT_EQ(added.serialNumber, "S-77");
    EXPECT_EQ(added.buildingName, "Çınar Apartmanı");
    EXPECT_EQ(added.monthlyMaintenanceFee, 1200.0);
    EXPECT_EQ(added.rawCustomLabel, QString("B Blok Asansör 1"));
    // The query yields true if a link row exists for the new elevator; the addition must create
    // that link, since a contract was passed.
    EXPECT_TRUE(b.sqlJson("SELECT to_jsonb(true) FROM public.contract_elevator_links WHERE elevator_id = $1",
                          {added.id.toUtf8()})
                    .toBool());
    ASSERT_EQ(changes.entries.size(), 1);
    EXPECT_EQ(changes.entries[0].elevator, added.id);
    EXPECT_EQ(changes.entries[0].contract, contract);
    // The form has no persons, so the 8 shows that the recorder receives the converted data (630
    // kg to 8) and not the raw form.
    EXPECT_EQ(changes.entries[0].data.value("capacity_persons"), 8);

    // no elevator id in the reply: the procedure adds it and the label is set after
    b.answerAction("elevator-operations", "addElevatorOutsideContract", {{"success", true}});
    changes.fail = true; // a failing record does not fail the addition
    // Without a block name the label cannot name a block, which is why plain "Asansör" is expected
    // below.
    QJsonObject plain = form;
    plain.remove("custom_block_name");
    const Elevator viaProcedure =
        test::waitFor(elevators.addElevatorOutsideContract(manager.id, std::nullopt, building, plain, std::nullopt));
    EXPECT_EQ(viaProcedure.rawCustomLabel, QString("Asansör"));
    int procedureCalls = 0;
    // Counts the calls of the database procedure in the log; the first addition sent its own
    // requests there too, so a total of one proves that it did not need the procedure.
    for (const auto& r : b.server.requests())
        procedureCalls += r.path.join('/') == "rest/v1/rpc/add_elevator_outside_contract_final_fix_v8";
    EXPECT_EQ(procedureCalls, 1);
    // This single PATCH is the label being set after the procedure has added the row.
    EXPECT_EQ(b.server.tableRequests("elevators", "PATCH").size(), 1);
    EXPECT_EQ(changes.entries.size(), 1); // no contract, nothing to record

    // neither path can add to a building that is not there
    b.failAction("elevator-operations", "addElevatorOutsideContract");
    EXPECT_THROW(test::waitFor(elevators.addElevatorOutsideContract(
                     manager.id, std::nullopt, "00000000-0000-4000-8000-000000000000", plain, std::nullopt)),
                 AppException);
}

TEST_F(ElevatorChangesTest, OnlyStaffAddElevators)
{
    // Uses a backend of its own, because the fixture's is already signed in as a manager. The
    // service is built without a recorder here, which its constructor permits.
    AssetBackend other;
    SupabaseElevatorService asCustomer{other.client, other.functions};
    const QString theirs = other.addRow("buildings", {{"name", "Papatya"}});
    other.signIn("buildingManager");
    // The form carries a capacity so that it passes the conversion; otherwise the exception could
    // come from there and say nothing about the role.
    EXPECT_THROW(test::waitFor(asCustomer.addElevatorOutsideContract("x", std::nullopt, theirs, {{"capacity", 300}},
                                                                     std::nullopt)),
                 AppException);
    // An exception alone would not show that nothing was written, so the table is counted too.
    EXPECT_EQ(other.sqlJson("SELECT count(*)::int FROM public.elevators"), 0);
}
