/*
 * Tests how additions of elevators outside a contract are recorded and read back, from the JSON
 * details that are built for an entry to the rows the backend stores. The details are checked
 * without a backend; the other tests go through the service as a signed-in user and compare its
 * results with the log and with direct SQL. They cover the order of the history, who may write and
 * under whose name, and what a row that can't be read does to the whole list.
 */
#include "assets2_fixture.h"

#include "services/contract_change_service.h"
#include "utils/logger.h"

namespace {

using assets2_test::Assets2Test;

class ContractChangesTest : public Assets2Test {
protected:
    ContractChangeService changes{client};
    // Declared before contractId, whose initializer uses it. The technician is assigned to this
    // building.
    QString gul = building("Gül Apartmanı", &customer, &technician);
    QString contractId = contract(gul);
};

TEST(ContractChangeDetails, ElevatorAddedOutsideContract)
{
    // A key holding null differs from a missing key when JSON objects are compared, so the
    // expected objects spell out each null.
    const QJsonValue null(QJsonValue::Null);
    struct Case {
        const char* name;
        QJsonObject data;
        QJsonObject details;
    } cases[] = {
        {"brand only", {{"brand", "Otis"}, {"model", "Gen2"}, {"serialNumber", "S-1"}},
         {{"elevator_id", "E-9"}, {"elevator_manufacturer", "Otis"}, {"elevator_model", "Gen2"}, {"elevator_serial", "S-1"}}},
        {"manufacturer wins over brand, snake serial over camel",
         {{"manufacturer", "Kone"}, {"brand", "Otis"}, {"serial_number", "S-2"}, {"serialNumber", "S-3"}},
         {{"elevator_id", "E-9"}, {"elevator_manufacturer", "Kone"}, {"elevator_model", null}, {"elevator_serial", "S-2"}}},
        {"a null manufacturer is not present", {{"manufacturer", null}, {"brand", "Schindler"}},
         {{"elevator_id", "E-9"}, {"elevator_manufacturer", "Schindler"}, {"elevator_model", null}, {"elevator_serial", null}}},
        {"block and building only when given, null kept", {{"block_id", null}, {"building_id", "b-1"}},
         {{"elevator_id", "E-9"}, {"elevator_manufacturer", null}, {"elevator_model", null}, {"elevator_serial", null},
          {"block_id", null}, {"building_id", "b-1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four elevator keys are there in each case, null when the data has no value: with
        // only a null manufacturer and the brand "Schindler", the manufacturer is "Schindler"
        // while model and serial are null. block_id and building_id appear only if the input has
        // the key, even with a null value.
        EXPECT_EQ(ContractChangeService::outsideContractDetails(c.data, "E-9"), c.details);
    }
}

TEST_F(ContractChangesTest, AnAdditionIsRecordedForItsAuthorAndReadBackNewestFirst)
{
    // the elevators he added to the building, as stored
    elevator("E-9", gul);
    elevator("E-10", gul);
    // The fixture creates each elevator as an Otis Gen2, so the second one is changed to match the
    // Kone MonoSpace details recorded for it below.
    server.sql("UPDATE public.elevators SET manufacturer = 'Kone', model = 'MonoSpace' WHERE id = 'E-10'");
    signIn(technician);
    EXPECT_TRUE(test::waitFor(changes.getContractChanges(contractId)).isEmpty());
    test::waitFor(changes.recordElevatorAdditionOutsideContract(
        technician.id, contractId, QJsonObject{{"brand", "Otis"}, {"model", "Gen2"}, {"serial_number", "S-1"}}, "E-9"));
    // Only the first entry exists at this point, so the update needs no WHERE. Moving it an hour
    // back makes the order depend on clearly different times and not on two writes close together.
    server.sql("UPDATE public.contract_changes SET created_at = now() - interval '1 hour'");
    // a technician's entries are of the kinds his actions write (a fee change is a manager's)
    test::waitFor(changes.recordElevatorAdditionOutsideContract(
        technician.id, contractId, QJsonObject{{"brand", "Kone"}, {"model", "MonoSpace"}, {"serial_number", "S-2"}},
        "E-10"));

    const QList<ContractChange> history = test::waitFor(changes.getContractChanges(contractId));
    ASSERT_EQ(history.size(), 2);
    // The later Kone entry comes first, the backdated Otis entry second.
    EXPECT_EQ(history.at(0).getFormattedMessage(), "Sözleşme dışı asansör eklendi: Kone MonoSpace");
    EXPECT_EQ(history.at(1).changeType(), "elevator_added_outside_contract");
    EXPECT_EQ(history.at(1).getFormattedMessage(), "Sözleşme dışı asansör eklendi: Otis Gen2");
    // DISTINCT folds equal authors into one, so the result equals a single id only if no other
    // author was stored.
    EXPECT_EQ(sqlText("SELECT string_agg(DISTINCT created_by::text, ',') FROM public.contract_changes"), technician.id);
}

TEST_F(ContractChangesTest, ChangesAreWrittenOnlyByStaffInTheirOwnName)
{
    // The technician is assigned to this building as well, so the first case is refused because
    // the elevator and the contract belong to different buildings, not because he has no tie to
    // the building.
    const QString elsewhere = building("Lale Apartmanı", &customer, &technician);
    elevator("E-1", elsewhere);
    elevator("E-2", gul);
    struct Case {
        const char* name;
        const backend::testing::TestUser* user;
        QString elevatorId;
        const char* refusal;
    } cases[] = {
        {"a technician naming an elevator of another building", &technician, "E-1",
         "PostgrestException(message: the elevator is not in the contract's building"},
        {"a building manager", &customer, "E-2", "PostgrestException(message: only the firm records contract changes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        LogCapture log;
        EXPECT_THROW(test::waitFor(changes.recordElevatorAdditionOutsideContract(c.user->id, contractId, {}, c.elevatorId)),
                     AppException);
        // The failure is logged twice: first by the inner step with the backend's text on the next
        // line, then by the outer call. value() gives an empty string for a missing line, so a
        // short log fails the comparison instead of stopping the program.
        EXPECT_EQ(log.lines().value(0), "[ERROR] ContractChangeService - Error recording change");
        EXPECT_TRUE(log.lines().value(1).startsWith(c.refusal)) << log.lines().value(1).toStdString();
        EXPECT_EQ(log.lines().value(2), "[ERROR] ContractChangeService - Error recording outside contract elevator addition");
    }
    // No refused call left a row behind, so the query at the end reads the one row written next.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.contract_changes"), "0");
    // a technician who names a manager as the author still writes in his own name
    signIn(technician);
    // The manager's id is passed while the technician is signed in; the stored author follows the
    // session, not the argument.
    test::waitFor(changes.recordElevatorAdditionOutsideContract(manager.id, contractId, {}, "E-2"));
    EXPECT_EQ(sqlText("SELECT created_by::text FROM public.contract_changes"), technician.id);
}

TEST_F(ContractChangesTest, OneUnreadableEntryEmptiesTheHistory)
{
    // Written by SQL directly, since the change type 'x' is not one that the service call used in
    // these tests records.
    server.sql("INSERT INTO public.contract_changes (contract_id, change_type, created_by) VALUES ($1::uuid, 'x', $2::uuid)",
               {contractId.toUtf8(), manager.id.toUtf8()});
    // an author whose account is gone still reads as a text
    server.sql("UPDATE public.contract_changes SET created_by = NULL");
    signIn(manager);
    // With the regular procedure the row without an author still counts as one entry, so the empty
    // list below comes from the replacement and not from the data.
    ASSERT_EQ(test::waitFor(changes.getContractChanges(contractId)).size(), 1);

    // a procedure that hands out a row without author
    replaceProcedure("public.get_contract_changes(uuid)",
                     "CREATE FUNCTION public.get_contract_changes(contract_id uuid) RETURNS SETOF public.contract_changes "
                     "LANGUAGE sql AS $$ SELECT * FROM public.contract_changes WHERE contract_changes.contract_id = $1 $$");
    // The replacement returns the table row as it is, with a null created_by. Reading that entry
    // fails, and the caller gets an empty list and no exception; the log is the only sign of the
    // failure.
    LogCapture log;
    EXPECT_TRUE(test::waitFor(changes.getContractChanges(contractId)).isEmpty());
    EXPECT_EQ(log.lines().value(0), "[ERROR] ContractChangeService - Error getting contract changes");
}

} // namespace
