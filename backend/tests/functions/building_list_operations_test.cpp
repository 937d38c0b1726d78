// The building list's figures (fees, counts, periodic summary), the building
// edit's status switch and tax number, and the log of a building handed to
// another building manager: what each answers, whom it refuses, and that the
// table path refuses the same callers.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace building_list_test {

// Posts the action and its data as one envelope to the named function, signed in as the given
// session, and hands back only the parsed reply. The HTTP status is dropped, so callers judge by
// the success and error members. A reply that is not a JSON object comes back as an empty object,
// which is why refusals below are read with toBool(true): a missing success member then fails the
// test instead of passing for a refusal.
QJsonObject listAction(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                       const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session)).json().toObject();
}

// Gives the first column of the first row as text, so counts are compared with strings such as
// "1". Further rows are ignored; a query that can match several must narrow itself down.
QString sqlText(TestBackend& backend, const QByteArray& sql, const backend::PgParams& params = {})
{
    return backend.sql(sql, params).text(0, 0);
}

// Compact text of a reply, streamed into assertions so that a failure shows what the backend
// answered.
QString dumpJson(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Two buildings of two customers: Çınar with three elevators (one out of
// maintenance) and a contract whose fees exclude VAT, Lale with one elevator
// and no contract.
struct ListFirm {
    // Members are initialised in the order they are declared, and each group needs the one before
    // it: the users need the backend, the sessions the users, and the buildings the user ids.
    // Moving a member above one it reads would use it before it is constructed. The constructor
    // body runs last, when both building ids are known.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = backend.createUser("technician", {}, {}, "Ali Veli Usta");
    // The code, phone and company name given here are what the export columns and the transfer log
    // are later compared with.
    TestUser customerUser = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya",
                                               {{"customer_code", "C-1"}, {"phone", "05321112233"},
                                                {"company_name", "Kaya İnşaat"}});
    TestUser otherCustomerUser =
        backend.createUser("buildingManager", {}, {}, "Can Demir", {{"customer_code", "C-2"}});
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session customer = backend.signIn(customerUser);
    // The tax number is filled in so that the edit test can see it cleared, and the technician set
    // here is the one who appears as technicianName in the export.
    QString cinar = sqlText(backend,
                         "INSERT INTO public.buildings (name, address, district, number_of_floors, manager_id, "
                         "primary_technician_id, tax_number) VALUES ('Çınar', 'Gül Sk. 1', 'Bornova', 6, $1::uuid, "
                         "$2::uuid, '1230000000') RETURNING id::text",
                         {customerUser.id.toUtf8(), technicianUser.id.toUtf8()});
    // Floors and technician are left out on purpose: this building shows what the export answers
    // when they are missing.
    QString lale = sqlText(backend,
                        "INSERT INTO public.buildings (name, district, manager_id) VALUES ('Lale', 'Urla', $1::uuid) "
                        "RETURNING id::text",
                        {otherCustomerUser.id.toUtf8()});

    ListFirm()
    {
        // The two fees add up to 2500. One warranty ended a day ago and the other elevator never
        // had one, so the building's warranty text must come from the expired one.
        backend.sql("INSERT INTO public.elevators (id, building_id, monthly_maintenance_fee, has_warranty, "
                    "warranty_end_date) VALUES ('E-1', $1::uuid, 1000, true, now() - interval '1 day'), "
                    "('E-2', $1::uuid, 1500, false, NULL)",
                    {cinar.toUtf8()});
        // The fee is large so that counting this elevator by mistake cannot go unnoticed: with VAT
        // the total would be 13800 instead of 3000.
        backend.sql("INSERT INTO public.elevators (id, building_id, monthly_maintenance_fee, include_in_maintenance) "
                    "VALUES ('E-3', $1::uuid, 9000, false)",
                    {cinar.toUtf8()});
        backend.sql("INSERT INTO public.elevators (id, building_id, monthly_maintenance_fee) VALUES ('E-4', $1::uuid, 750)",
                    {lale.toUtf8()});
        // With includeVAT false the export has to add the tax itself: 2500 becomes 3000. Lale gets
        // no contract, so its 750 must stay 750.
        backend.sql("INSERT INTO public.contracts (building_id, customer_id, status, contract_details) "
                    "VALUES ($1::uuid, $2::uuid, 'active', '{\"contractInfo\": {\"includeVAT\": false}}')",
                    {cinar.toUtf8(), customerUser.id.toUtf8()});
    }

    QJsonObject exportRow(const QString& id)
    {
        const QJsonObject reply =
            listAction(backend, manager, "building-operations", "getExportData", {{"buildingIds", QJsonArray{id}}});
        EXPECT_TRUE(reply.value("success").toBool()) << dumpJson(reply).toStdString();
        return reply.value("data").toArray().first().toObject();
    }
};

} // namespace building_list_test

using namespace building_list_test;

// Asks for both buildings at once and compares them column by column: Çınar has every value filled
// in, Lale shows the fallbacks.
TEST(BuildingListOperations, ExportDataGivesFeesCountsAndContactsPerBuilding)
{
    ListFirm f;
    // Lale is asked for first although it was created second, so a reply in insertion order would
    // be noticed.
    const QJsonObject reply = listAction(f.backend, f.manager, "building-operations", "getExportData",
                                         {{"buildingIds", QJsonArray{f.lale, f.cinar}}});
    ASSERT_TRUE(reply.value("success").toBool()) << dumpJson(reply).toStdString();
    const QJsonArray rows = reply.value("data").toArray();
    // Fatal on purpose, because the rows are read by index below.
    ASSERT_EQ(rows.size(), 2);
    // In the order asked.
    EXPECT_EQ(rows[0].toObject().value("buildingId").toString(), f.lale);

    const QJsonObject cinar = rows[1].toObject();
    // Two elevators in maintenance, 2500 without VAT: 3000 with it.
    EXPECT_EQ(cinar.value("elevatorCountValue").toInt(), 2);
    EXPECT_EQ(cinar.value("activeElevatorCount").toInt(), 2);
    // The count is sent twice, as a number under elevatorCountValue and as text here; the price
    // has the same pair, totalPriceValue and totalPrice.
    EXPECT_EQ(cinar.value("elevatorCount").toString(), "2");
    EXPECT_DOUBLE_EQ(cinar.value("totalPriceValue").toDouble(), 3000.0);
    // Turkish notation: a dot groups the thousands and a comma starts the decimals.
    EXPECT_EQ(cinar.value("totalPrice").toString(), "₺3.000,00");
    // The total with VAT divided by the elevators in maintenance: 3000 / 2. The average before VAT
    // would have been 1250.
    EXPECT_EQ(cinar.value("unitPrice").toString(), "₺1.500,00");
    EXPECT_EQ(cinar.value("buildingName").toString(), "Çınar");
    EXPECT_EQ(cinar.value("technicianName").toString(), "Ali Veli Usta");
    EXPECT_EQ(cinar.value("managerName").toString(), "Ayşe Kaya");
    EXPECT_EQ(cinar.value("managerPhone").toString(), "05321112233");
    EXPECT_EQ(cinar.value("managerEmail").toString(), f.customerUser.email);
    EXPECT_EQ(cinar.value("companyName").toString(), "Kaya İnşaat");
    EXPECT_EQ(cinar.value("floorInfo").toString(), "6");
    EXPECT_EQ(cinar.value("district").toString(), "Bornova");
    EXPECT_EQ(cinar.value("warrantyInfo").toString(), "Asansör garantisi bitmiş");

    // No contract: the fees as they stand; no technician: "Atanmamis".
    const QJsonObject lale = rows[0].toObject();
    // Taken without VAT on top; 900 here would mean that a missing contract was read as one that
    // excludes VAT.
    EXPECT_DOUBLE_EQ(lale.value("totalPriceValue").toDouble(), 750.0);
    EXPECT_EQ(lale.value("technicianName").toString(), "Atanmamis");
    // The building was stored without a number of floors, and the export answers "0" rather than
    // an empty text.
    EXPECT_EQ(lale.value("floorInfo").toString(), "0");
    EXPECT_EQ(lale.value("warrantyInfo").toString(), "Garanti yok");
}

// Covers three kinds of input: callers whose role is refused, request bodies that are refused even
// for a manager, and a well-formed id that matches nothing, which is no error.
TEST(BuildingListOperations, ListFiguresAreForManagersAndTakeAtMostAHundredIds)
{
    ListFirm f;
    // the periodic summary also serves the technicians (of their own buildings)
    const struct {
        const char* action;
        // Points at sessions inside the fixture, which outlives this table. Each action lists only
        // the roles it must turn away, so the two lists differ.
        std::vector<const Session*> refused;
    } guarded[] = {
        {"getExportData", {&f.technician, &f.customer}},
        {"getPeriodicSummaryForBuildings", {&f.customer}},
    };
    for (const auto& [action, refused] : guarded)
        for (const Session* session : refused) {
            SCOPED_TRACE(action);
            // The refused callers ask about Çınar, where the technician is the primary one and the
            // customer is the manager of the building. Being tied to the building must not open
            // the export to them.
            const QJsonObject reply =
                listAction(f.backend, *session, "building-operations", action, {{"buildingIds", QJsonArray{f.cinar}}});
            EXPECT_FALSE(reply.value("success").toBool(true)) << dumpJson(reply).toStdString();
            EXPECT_FALSE(reply.value("error").toString().isEmpty());
        }
    // One id more than the limit of a hundred. They are all well-formed, so the number of ids is
    // the only thing left to refuse.
    QJsonArray many;
    for (int i = 0; i < 101; ++i)
        many.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // In turn: too many ids, an id that is not a UUID, no list at all, and a text where a list is
    // expected. Each must give an error text, not an empty success.
    struct {
        const char* action;
        QJsonObject data;
    } const bad[] = {
        {"getExportData", {{"buildingIds", many}}},
        {"getExportData", {{"buildingIds", QJsonArray{"x"}}}},
        {"getExportData", {}},
        {"getPeriodicSummaryForBuildings", {{"buildingIds", "x"}}},
    };
    for (const auto& c : bad) {
        const QJsonObject reply = listAction(f.backend, f.manager, "building-operations", c.action, c.data);
        EXPECT_FALSE(reply.value("success").toBool(true)) << dumpJson(reply).toStdString();
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
    }
    // An unknown id gives no row rather than a failure.
    const QJsonObject none = listAction(f.backend, f.manager, "building-operations", "getExportData",
                                        {{"buildingIds", QJsonArray{QUuid::createUuid().toString(QUuid::WithoutBraces)}}});
    EXPECT_TRUE(none.value("success").toBool());
    EXPECT_TRUE(none.value("data").toArray().isEmpty());
}

// Three configuration rows cover the cases that matter: completed this month, completed in the
// same month a year ago, and an elevator that is out of maintenance.
TEST(BuildingListOperations, PeriodicSummaryCountsThisMonthsCompletedConfigurations)
{
    ListFirm f;
    // Month and year are taken in Istanbul time, which runs three hours ahead of UTC. At 22:00 UTC
    // on 31 January the row already says February; with plain now() the test could fail for a few
    // hours at the turn of a month.
    f.backend.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id, last_completed_month, "
                  "last_completed_year) VALUES "
                  "('E-1', extract(month FROM now() AT TIME ZONE 'Europe/Istanbul'), "
                  "        extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')), "
                  // Same month last year: not done.
                  "('E-2', extract(month FROM now() AT TIME ZONE 'Europe/Istanbul'), "
                  "        extract(year FROM now() AT TIME ZONE 'Europe/Istanbul') - 1), "
                  // Out of maintenance: not counted.
                  "('E-3', NULL, NULL)");
    const QJsonObject reply = listAction(f.backend, f.manager, "building-operations", "getPeriodicSummaryForBuildings",
                                         {{"buildingIds", QJsonArray{f.cinar, f.lale}}});
    ASSERT_TRUE(reply.value("success").toBool()) << dumpJson(reply).toStdString();
    const QJsonObject summaries = reply.value("summaries").toObject();
    // E-1 is the completed one, and E-1 and E-2 make the total of 2. E-2 shows that the year is
    // compared as well as the month.
    EXPECT_EQ(summaries.value(f.cinar).toObject(), (QJsonObject{{"completed", 1}, {"total", 2}}));
    // Lale's elevator E-4 is in maintenance but has no configuration row, so the total is 0 and
    // not 1: the summary counts configurations, not elevators. The building still gets its entry
    // instead of being left out.
    EXPECT_EQ(summaries.value(f.lale).toObject(), (QJsonObject{{"completed", 0}, {"total", 0}}));
}

// Sends the same edit several times with one or two values changed, so each step builds on what
// the step before it stored.
TEST(BuildingListOperations, AnEditSavesTheStatusSwitchAndAClearedTaxNumber)
{
    ListFirm f;
    // A JSON null for the tax number is an order to clear it, not a value left out; the stored
    // number must be gone afterwards.
    QJsonObject edit{{"id", f.cinar}, {"name", "Çınar"}, {"type", "apartment"}, {"maintenanceNumber", "42"},
                     {"taxNumber", QJsonValue()}, {"isActive", false}};
    QJsonObject reply = listAction(f.backend, f.manager, "building-operations", "updateBuilding", edit);
    ASSERT_TRUE(reply.value("success").toBool()) << dumpJson(reply).toStdString();
    // Reads the flag, the status and the tax number as one text, so all three are checked
    // together. The coalesce is needed because joining a NULL makes the whole text NULL; "-"
    // stands for no tax number.
    EXPECT_EQ(sqlText(f.backend, "SELECT is_active::text || status || coalesce(tax_number, '-') FROM public.buildings "
                              "WHERE id = $1::uuid",
                   {f.cinar.toUtf8()}),
              "falseinactive-");
    // The switch also has to leave a history row under the name of the signed-in manager, who is
    // not named anywhere in the edit.
    EXPECT_EQ(sqlText(f.backend, "SELECT count(*) FROM public.entity_status_history WHERE entity_id = $1 "
                              "AND new_status = 'inactive' AND changed_by = $2::uuid",
                   {f.cinar.toUtf8(), f.managerUser.id.toUtf8()}),
              "1");

    // Back on, with a blank tax number: still none; the same flag twice records nothing more.
    edit.insert("isActive", true);
    // Two spaces, not an empty text, so the value has to be trimmed before it can count as blank.
    edit.insert("taxNumber", "  ");
    reply = listAction(f.backend, f.manager, "building-operations", "updateBuilding", edit);
    ASSERT_TRUE(reply.value("success").toBool()) << dumpJson(reply).toStdString();
    // Sends exactly the same edit again, with the building already active.
    reply = listAction(f.backend, f.manager, "building-operations", "updateBuilding", edit);
    ASSERT_TRUE(reply.value("success").toBool());
    EXPECT_EQ(sqlText(f.backend, "SELECT is_active::text || status || coalesce(tax_number, '-') FROM public.buildings "
                              "WHERE id = $1::uuid",
                   {f.cinar.toUtf8()}),
              "trueactive-");
    // One row for switching off and one for switching on. A third would mean that the repeated
    // edit was logged as a change.
    EXPECT_EQ(sqlText(f.backend, "SELECT count(*) FROM public.entity_status_history WHERE entity_id = $1",
                   {f.cinar.toUtf8()}),
              "2");

    // A text in place of a boolean must be refused; read loosely it could switch the building off
    // or leave it as it is without a word.
    edit.insert("isActive", "no");
    reply = listAction(f.backend, f.manager, "building-operations", "updateBuilding", edit);
    EXPECT_FALSE(reply.value("success").toBool(true));
    EXPECT_FALSE(reply.value("error").toString().isEmpty());
}

// First moves the building for real, then asks for the log with false names and a false performer.
// What is stored must come from the database and the token, not from the request.
TEST(BuildingListOperations, TransferLogTakesThePerformerFromTheToken)
{
    ListFirm f;
    // The manager moves the building to the other customer: the move writes its log.
    const Response move = f.backend.request(
        "POST", "/rest/v1/rpc/transfer_building_atomic",
        QJsonDocument(QJsonObject{{"building_id", f.cinar}, {"from_customer_id", f.customerUser.id},
                                  {"to_customer_id", f.otherCustomerUser.id}})
            .toJson(QJsonDocument::Compact),
        f.backend.headersFor(f.manager));
    // Fatal, because a log is only accepted for a move that took place; without it the rest would
    // fail for the wrong reason.
    ASSERT_EQ(move.json()["success"], true) << move.body.toStdString();
    // The ids of the building and of both customers are true, while the names, the codes and the
    // performer are made up. Any of the made-up values found in the stored details would show that
    // the request was believed.
    const QJsonObject data{{"buildingId", f.cinar},
                           {"buildingName", "Sahte"},
                           {"oldCustomerId", f.customerUser.id},
                           {"oldCustomerName", "x"},
                           {"oldCustomerCode", "x"},
                           {"newCustomerId", f.otherCustomerUser.id},
                           {"newCustomerName", "y"},
                           {"newCustomerCode", "y"},
                           {"performedById", f.technicianUser.id},
                           {"performedByName", "Sistem"},
                           {"transferReason", "Yapi yoneticisi degisikligi"}};
    // Çınar's primary technician may log his building's change; another technician may not.
    const Session stranger = f.backend.signIn(f.backend.createUser("technician", {}, {}, "Başka Usta"));
    // The second caller is the customer who gave the building away: having been part of the move
    // does not let her write its log.
    for (const Session* other : std::initializer_list<const Session*>{&stranger, &f.customer}) {
        const QJsonObject refused = listAction(f.backend, *other, "customer-operations", "logContractTransferChanges", data);
        EXPECT_FALSE(refused.value("success").toBool(true)) << dumpJson(refused).toStdString();
        EXPECT_FALSE(refused.value("error").toString().isEmpty());
    }
    const QJsonObject reply = listAction(f.backend, f.manager, "customer-operations", "logContractTransferChanges", data);
    ASSERT_TRUE(reply.value("success").toBool()) << dumpJson(reply).toStdString();
    // One row per contract of the building, and Çınar has one.
    EXPECT_EQ(reply.value("loggedChanges").toInt(), 1);
    const QJsonObject details = QJsonDocument::fromJson(
                                    sqlText(f.backend,
                                         "SELECT change_details::text FROM public.contract_changes "
                                         "WHERE change_type = 'customer_transfer' AND created_by = $1::uuid",
                                         {f.managerUser.id.toUtf8()})
                                        .toUtf8())
                                    .object();
    // The request named the technician as performer; the stored id is that of the manager who sent
    // it.
    EXPECT_EQ(details.value("performed_by_id").toString(), f.managerUser.id);
    EXPECT_EQ(details.value("performed_by_name").toString(), "Mehmet Yönetici");
    // Read from the building itself, not the "Sahte" of the request; the customers' names and
    // codes below are likewise their own.
    EXPECT_EQ(details.value("building_name").toString(), "Çınar");
    EXPECT_EQ(details.value("old_customer_name").toString(), "Ayşe Kaya");
    EXPECT_EQ(details.value("old_customer_code").toString(), "C-1");
    EXPECT_EQ(details.value("new_customer_code").toString(), "C-2");

    // A log of a move that did not happen is refused.
    QJsonObject reversed = data;
    // The building now belongs to the new customer, so a log that says it went from him to the old
    // one contradicts the stored state.
    reversed.insert("oldCustomerId", f.otherCustomerUser.id);
    reversed.insert("newCustomerId", f.customerUser.id);
    EXPECT_FALSE(listAction(f.backend, f.manager, "customer-operations", "logContractTransferChanges", reversed)
                     .value("success")
                     .toBool(true));
}

// Sends the same forged row twice, first as a technician and then as a manager. The refusal has to
// come first: the empty table it leaves lets the last query read the manager's row without a
// filter.
TEST(BuildingListOperations, TheTablePathOfTheTransferLogFollowsTheSameRule)
{
    ListFirm f;
    // The fixture stores a single contract, so LIMIT 1 can only find Çınar's.
    const QString contract = sqlText(f.backend, "SELECT id::text FROM public.contracts LIMIT 1");
    // Names the technician as the creator and again inside the details, so both places can be seen
    // to be overwritten.
    const QByteArray row =
        QJsonDocument(QJsonObject{{"contract_id", contract},
                                  {"change_type", "customer_transfer"},
                                  {"created_by", f.technicianUser.id},
                                  {"change_details", QJsonObject{{"performed_by_id", f.technicianUser.id},
                                                                 {"performed_by_name", "Sistem"}}}})
            .toJson(QJsonDocument::Compact);
    Headers headers = f.backend.headersFor(f.technician);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    const Response refused = f.backend.request("POST", "/rest/v1/contract_changes", row, headers);
    EXPECT_GE(refused.status, 400) << refused.body.toStdString();
    // The error status alone would not show that nothing was stored.
    EXPECT_EQ(sqlText(f.backend, "SELECT count(*) FROM public.contract_changes"), "0");

    // Built afresh rather than extended, so the technician's credentials are not sent along with
    // the manager's.
    headers = f.backend.headersFor(f.manager);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    const Response written = f.backend.request("POST", "/rest/v1/contract_changes", row, headers);
    EXPECT_LT(written.status, 300) << written.body.toStdString();
    // The performer is the signed-in manager, whatever the row said.
    EXPECT_EQ(sqlText(f.backend, "SELECT created_by::text || ' ' || (change_details->>'performed_by_id') || ' ' || "
                              "(change_details->>'performed_by_name') FROM public.contract_changes"),
              f.managerUser.id + " " + f.managerUser.id + " Mehmet Yönetici");
}
