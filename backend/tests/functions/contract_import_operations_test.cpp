// The actions of the paper-contract import: what a manager's import stores,
// that sending a step again stores nothing twice, and that technicians and
// building managers are refused on the actions and on the table paths alike,
// whatever role header they send.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace contract_import_test {

// Drives the import actions of a running test backend over HTTP and then reads the database
// directly to see what was stored. ImportFirm holds the backend, the users and their sessions, and
// builds request bodies that are valid for a manager, which the tests then send or spoil. The
// order of calls follows the records' dependencies: a building first, then its blocks, elevators,
// contract and photos, since each later body carries an id from an earlier step. Refusals are
// checked twice, once in the reply and once by row counts or column values that must not have
// moved.
QString importUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The members are initialized in the order they are declared, so the backend must stand before the
// users it creates, and the users before the sessions signed in for them. Moving a session above
// its user would sign in with an object not yet constructed.
struct ImportFirm {
    TestBackend backend;
    TestUser manager = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser ali = backend.createUser("technician", {}, {}, "Ali Usta");
    TestUser ayse = backend.createUser("buildingManager", "ayse@example.com", {}, "Ayşe Kaya", {{"customer_code", "C-1"}});
    // A second building manager with a profile, e-mail and customer code of his own. He has no
    // session because the tests use him as the other customer: the owner of a foreign building, of
    // a foreign e-mail address, and of the code C-2 that the first customer may not take.
    TestUser can = backend.createUser("buildingManager", "can@example.com", {}, "Can Demir", {{"customer_code", "C-2"}});
    Session boss = backend.signIn(manager);
    Session tech = backend.signIn(ali);
    Session customer = backend.signIn(ayse);

    // Wraps the data as {"action": ..., "data": ...} and posts it to the named function with the
    // session's own headers. The role header is a separate argument, so a test can claim a role
    // the session does not have. A reply that is not a JSON object comes back as an empty one,
    // whose "success" reads as false, so positive checks fail on it as well.
    QJsonObject call(const Session& session, const QString& function, const QString& action, const QJsonObject& data,
                     const QByteArray& roleHeader = "manager")
    {
        Headers headers = backend.headersFor(session);
        headers.append(QPair<QByteArray, QByteArray>("X-User-Role", roleHeader));
        const QByteArray body =
            QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return backend.request("POST", "/functions/v1/" + function, body, headers).json().toObject();
    }
    // Posts a row straight to the table path, past the actions. It returns the whole response
    // because the callers judge it by HTTP status and not by a "success" key.
    Response insert(const Session& session, const QString& table, const QJsonObject& row)
    {
        Headers headers = backend.headersFor(session);
        headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
        return backend.request("POST", "/rest/v1/" + table, QJsonDocument(row).toJson(QJsonDocument::Compact), headers);
    }
    // Reads the first column of the first row. Parameters travel as UTF-8 text, which is why the
    // queries cast them, as in $1::uuid.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return backend.sql(sql, params).text(0, 0); }
    // Text that is not a number would convert to 0, so a check that expects 0 depends on the query
    // being a plain count.
    qint64 count(const QByteArray& sql, const backend::PgParams& params = {}) { return text(sql, params).toLongLong(); }

    // The body names the first building manager as managerId, the customer whom contractData()
    // names too, so the two fit together unless a test changes one of them. The id is the
    // caller's, which lets a test send the same building twice.
    QJsonObject buildingData(const QString& id) const
    {
        return {{"id", id},           {"name", "Çınar Apartmanı"}, {"address", "Atatürk Cad. 5"},
                {"district", "Bornova"}, {"province", "İzmir"},       {"city", "Bornova"},
                {"state", "İzmir"},   {"country", "Turkey"},       {"zipCode", "00000"},
                {"numberOfFloors", 0}, {"numberOfBlocks", 1},      {"type", "apartment"},
                {"managerId", ayse.id}, {"isActive", true},          {"taxNumber", "9123"},
                {"taxOffice", "Belirtilmemiş"}};
    }
    // Creates a building under a new id and returns the id from the reply, or an empty string when
    // the call failed. It sends the technician role header over the manager's session, so the
    // tests that start here also depend on that header not taking the manager's rights away.
    QString building()
    {
        return call(boss, "building-operations", "createBuilding", buildingData(importUuid()), "technician")
            .value("buildingId")
            .toString();
    }
    // Returns the block's id whether the action created the block or found it, so calling it twice
    // with one name is a lookup. The building must exist already.
    QString block(const QString& buildingId, const QString& name = "A Blok")
    {
        return call(boss, "building-operations", "createOrGetBlock", {{"blockName", name}, {"buildingId", buildingId}})
            .value("blockId")
            .toString();
    }
    // The serial number is made from the id, so E-100 gets S-E-100 and two elevators with
    // different ids do not share a serial. The body carries block_id but no block_name key, and
    // the VAT flag sits inside technical_specs; the first test checks that both reach columns of
    // their own.
    QJsonObject specElevator(const QString& id, const QString& buildingId, const QString& blockId) const
    {
        return {{"id", id},
                {"building_id", buildingId},
                {"serial_number", "S-" + id},
                {"custom_label", "A Blok Asansör 1"},
                {"manufacturer", "DORMIKAN"},
                {"model", "QORIN"},
                {"elevator_type", "passenger"},
                {"capacity_kg", 630},
                {"capacity_persons", 8},
                {"floors_served", 6},
                {"block_id", blockId},
                {"location", "Çınar Apartmanı - Atatürk Cad. 5, Bornova/İzmir - A Blok"},
                {"is_active", true},
                {"has_warranty", true},
                {"warranty_end_date", "2027-06-01T00:00:00.000"},
                {"monthly_maintenance_fee", 1500},
                {"include_in_maintenance", true},
                {"technical_specs", QJsonObject{{"brand", "DORMIKAN"}, {"speed", 1.0}, {"include_vat", true}}}};
    }
    // The customer is fixed while the building and elevators are arguments, so a test makes a
    // mismatched contract just by passing another building or elevator. createdBy names the
    // technician on purpose: the sender is the manager, and the stored creator shows which of the
    // two the server believed.
    QJsonObject contractData(const QString& id, const QString& buildingId, const QJsonArray& elevators) const
    {
        return {{"id", id},
                {"customerId", ayse.id},
                {"buildingId", buildingId},
                {"elevatorIds", elevators},
                {"documentNumber", "SZL-2026-0001"},
                {"title", "Çınar Apartmanı İmport Sözleşmesi"},
                {"contractStartDate", "2026-01-01T00:00:00.000"},
                {"contractEndDate", "2027-01-01T00:00:00.000"},
                {"monthlyMaintenanceFee", 0},
                {"hasWarranty", false},
                {"warrantyEndDate", QJsonValue::Null},
                {"filePath", "contract_SZL-2026-0001_" + id + ".pdf"},
                {"status", "active"},
                {"contractDetails", QJsonObject{{"import", QJsonObject{{"source", "manual_import"}}}}},
                {"createdBy", ali.id}};
    }
};

// Walks one import from the building to the technician's assignment, sending several steps twice.
// The steps share buildingId, blockA and contractId, so they cannot be reordered freely. ASSERT
// stops the test where a later step would have nothing to work on; EXPECT lets it go on.
TEST(ContractImportOperations, AManagersImportStoresTheBuildingBlocksElevatorsAndOneContract)
{
    ImportFirm f;
    // The sender picks the id, and that is what lets the second createBuilding below be recognized
    // as the same building.
    const QString buildingId = importUuid();
    const QJsonObject first = f.call(f.boss, "building-operations", "createBuilding", f.buildingData(buildingId), "technician");
    ASSERT_TRUE(first.value("success").toBool()) << first.value("error").toString().toStdString();
    EXPECT_EQ(first.value("buildingId").toString(), buildingId);
    // the same building sent again is the same building
    EXPECT_EQ(f.call(f.boss, "building-operations", "createBuilding", f.buildingData(buildingId)).value("buildingId"),
              QJsonValue(buildingId));
    // Counts by manager and not by building id, so a second row stored under some other id would
    // show up as 2.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.buildings WHERE manager_id = $1::uuid", {f.ayse.id.toUtf8()}), 1);
    // Joining with || gives NULL if either side is NULL, so a column left unfilled fails the
    // comparison instead of passing unnoticed.
    EXPECT_EQ(f.text("SELECT tax_office || '/' || number_of_blocks FROM public.buildings WHERE id = $1::uuid",
                     {buildingId.toUtf8()}),
              "Belirtilmemiş/1");

    // Three requests give two blocks: "A Blok" creates one, "a blok" must find it again although
    // the case differs, and "B Blok" must get an id of its own.
    const QString blockA = f.block(buildingId);
    EXPECT_EQ(f.block(buildingId, "a blok"), blockA) << "a block is found by its name";
    EXPECT_NE(f.block(buildingId, "B Blok"), blockA);

    // E-100 uses the form with floors_served and technical_specs. Its values, 6 floors, speed 1.0
    // and VAT included, differ from those of E-101 below, so the combined check can tell which row
    // went wrong.
    const QJsonObject spec = f.call(f.boss, "elevator-operations", "createElevator", f.specElevator("E-100", buildingId, blockA));
    ASSERT_TRUE(spec.value("success").toBool()) << spec.value("error").toString().toStdString();
    // the serial-list form names two keys otherwise
    QJsonObject legacy = f.specElevator("E-101", buildingId, blockA);
    // The two keys are removed before their other names go in; if they stayed, the elevator could
    // be stored from the old names and the test would prove nothing about the new ones.
    legacy.remove("floors_served");
    legacy.remove("technical_specs");
    legacy.insert("floors_serviced", 4);
    legacy.insert("technical_specifications", QJsonObject{{"speed", 0.0}, {"has_warranty", false}});
    // insert() replaces the true that specElevator() set. The nested has_warranty is false as
    // well, so the two places agree on the expected value.
    legacy.insert("has_warranty", false);
    ASSERT_TRUE(f.call(f.boss, "elevator-operations", "createElevator", legacy).value("success").toBool());
    // Each elevator becomes id:floors:block:speed:vat:warranty, ordered by id so that the text is
    // stable. E-101 gives E-101:4:A Blok:0:false:false: 4 comes from floors_serviced, 0 from the
    // speed in technical_specifications, and VAT is false because that form sends no include_vat
    // at all.
    EXPECT_EQ(f.text("SELECT string_agg(id || ':' || floors_served || ':' || block_name || ':' || "
                     "(technical_specifications->>'speed') || ':' || include_vat || ':' || has_warranty, ',' ORDER BY id) "
                     "FROM public.elevators WHERE building_id = $1::uuid",
                     {buildingId.toUtf8()}),
              "E-100:6:A Blok:1:true:true,E-101:4:A Blok:0:false:false");
    // An elevator sent again is an error, unlike a building or a block, which answer with the
    // existing id. A caller that repeats the import has to expect this message at the elevator
    // step.
    EXPECT_EQ(f.call(f.boss, "elevator-operations", "createElevator", f.specElevator("E-100", buildingId, blockA))
                  .value("error")
                  .toString(),
              "An elevator with this id already exists");
    // The lookup takes the block's name and not its id. Finding 2 shows that elevators stored from
    // either form of the body are attached to the same block.
    const QJsonObject found = f.call(f.boss, "elevator-operations", "getElevatorsByBuildingAndBlock",
                                     {{"buildingId", buildingId}, {"blockName", "A Blok"}});
    EXPECT_EQ(found.value("elevators").toArray().size(), 2);

    const QString contractId = importUuid();
    // Both elevators belong to the building created above, as the save requires. The object is
    // kept in a variable so that the retry sends exactly the same content, id included.
    const QJsonObject contract = f.contractData(contractId, buildingId, QJsonArray{"E-100", "E-101"});
    const QJsonObject saved = f.call(f.boss, "contract-operations", "saveImportContract", contract);
    ASSERT_TRUE(saved.value("success").toBool()) << saved.value("error").toString().toStdString();
    // a retry of the save step saves no second contract
    const QJsonObject again = f.call(f.boss, "contract-operations", "saveImportContract", contract);
    // The retry is told apart from the first save by alreadySaved, and the count below shows that
    // it added no row.
    EXPECT_TRUE(again.value("alreadySaved").toBool());
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contracts WHERE building_id = $1::uuid", {buildingId.toUtf8()}), 1);
    // customer_name is not in the request, so the stored name has to come from the customer's
    // profile. The creator is compared with the manager's id although the body named the
    // technician.
    EXPECT_EQ(f.text("SELECT contract_source || '/' || status || '/' || created_by || '/' || customer_name "
                     "FROM public.contracts WHERE id = $1::uuid",
                     {contractId.toUtf8()}),
              "import/active/" + f.manager.id + "/Ayşe Kaya")
        << "the creator is the signed-in manager, not the body's createdBy";
    // Read after the retry, so 2 also means that the second save did not link the elevators again;
    // doubled links would give 4.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contract_elevator_links WHERE contract_id = $1::uuid",
                      {contractId.toUtf8()}),
              2);

    // the photos: a page sent again replaces itself; the final set drops what it does not name
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0 page").toBase64();
    // Uploads one page under a given position. The file name is an argument of its own, so a page
    // can be sent again with the same photoOrder and a different name.
    const auto photo = [&](int order, const QString& name) {
        return f.call(f.boss, "media-operations", "uploadContractPhoto",
                      {{"contractId", contractId}, {"fileName", name}, {"fileBase64", QString::fromLatin1(jpeg)},
                       {"contentType", "image/jpeg"}, {"photoOrder", order}, {"description", "Import fotoğrafı"}});
    };
    const QJsonObject p1 = photo(1, "contract_photo_1_1.jpg");
    ASSERT_TRUE(p1.value("success").toBool()) << p1.value("error").toString().toStdString();
    const QJsonObject p2 = photo(2, "contract_photo_2_1.jpg");
    // Order 1 again under a new file name. The same photoId must come back, so it is the position
    // within the contract that identifies a page, not its name.
    const QJsonObject p1again = photo(1, "contract_photo_1_2.jpg");
    EXPECT_EQ(p1again.value("photoId"), p1.value("photoId"));
    // Three uploads at positions 1, 2 and 1 leave two rows.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contract_photos WHERE contract_id = $1::uuid", {contractId.toUtf8()}), 2);
    // The list names page 1 and leaves page 2 out, so the count drops from 2 to 1. The order
    // matters: the count of 2 above has to be read before this call removes the row.
    const QJsonObject recorded = f.call(f.boss, "contract-operations", "updateContractWithPhotos",
                                        {{"contractId", contractId},
                                         {"photos", QJsonArray{QJsonObject{{"id", p1again.value("photoId")}}}},
                                         {"pdfGenerated", true},
                                         {"photoCount", 1},
                                         {"pdfUrl", QJsonValue::Null}});
    ASSERT_TRUE(recorded.value("success").toBool()) << recorded.value("error").toString().toStdString();
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contract_photos WHERE contract_id = $1::uuid", {contractId.toUtf8()}), 1);
    // The ->> operator returns text, so the number 1 that was sent is compared as the string "1".
    EXPECT_EQ(f.text("SELECT contract_details->>'photoCount' FROM public.contracts WHERE id = $1::uuid",
                     {contractId.toUtf8()}),
              "1");
    // the stored page is readable with the manager's token
    const QString url = p1again.value("photoUrl").toString();
    // request() takes a path here, so the part in front of /storage/v1/ is cut from the returned
    // URL. Fetching it proves that the address in the reply leads to a stored object, which the
    // photo row alone would not show.
    const QString path = url.mid(url.indexOf("/storage/v1/"));
    EXPECT_EQ(f.backend.request("GET", path, {}, f.backend.headersFor(f.boss)).status, 200);
    (void)p2;

    // A path that climbs out of its folder is refused, while the plain file name sent next is
    // accepted. The pair shows that the path is the cause of the refusal, since contract and
    // session are the same in both calls.
    EXPECT_FALSE(f.call(f.boss, "contract-operations", "updateContractFilePath",
                        {{"contractId", contractId}, {"filePath", "../secret.pdf"}})
                     .value("success")
                     .toBool());
    EXPECT_TRUE(f.call(f.boss, "contract-operations", "updateContractFilePath",
                       {{"contractId", contractId}, {"filePath", "contract_SZL_x.pdf"}})
                    .value("success")
                    .toBool());

    // One call has to change two tables: the building's primary technician and the technician of
    // both its elevators, checked below with an expected count of 2.
    const QJsonObject assigned = f.call(f.boss, "building-operations", "assignTechnicianToBuilding",
                                        {{"buildingId", buildingId}, {"technicianId", f.ali.id}});
    ASSERT_TRUE(assigned.value("success").toBool()) << assigned.value("error").toString().toStdString();
    EXPECT_EQ(f.text("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {buildingId.toUtf8()}),
              f.ali.id);
    EXPECT_EQ(f.count("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid AND technician_id = $2::uuid",
                      {buildingId.toUtf8(), f.ali.id.toUtf8()}),
              2);
    // The manager asks for another user's buildings and gets the one just assigned. The call after
    // it uses the technician's session with an unknown technician id, and that must fail outright
    // instead of giving an empty list.
    const QJsonObject counted =
        f.call(f.boss, "building-operations", "getBuildingsByTechnician", {{"technicianId", f.ali.id}});
    EXPECT_EQ(counted.value("buildings").toArray().size(), 1);
    EXPECT_FALSE(f.call(f.tech, "building-operations", "getBuildingsByTechnician", {{"technicianId", importUuid()}})
                     .value("success")
                     .toBool())
        << "a technician reads only his own buildings";
}

// Each case is sent by the manager, so the refusals come from records that do not match and not
// from missing rights. One building with one block and one elevator is the valid base that the
// cases are bent from.
TEST(ContractImportOperations, ImportRecordsThatDoNotHangTogetherAreRefused)
{
    ImportFirm f;
    const QString buildingId = f.building();
    const QString blockId = f.block(buildingId);
    // This has to succeed for two reasons: the first case names E-1, and the final count of 1
    // elevator stands for this row.
    ASSERT_TRUE(f.call(f.boss, "elevator-operations", "createElevator", f.specElevator("E-1", buildingId, blockId))
                    .value("success")
                    .toBool());
    // The lambda is called on the spot to change one field of a valid body inside the expression:
    // managerId becomes the second customer, which makes this building foreign to the contracts
    // below.
    const QString otherBuilding =
        f.call(f.boss, "building-operations", "createBuilding",
               [&] { QJsonObject d = f.buildingData(importUuid()); d.insert("managerId", f.can.id); return d; }())
            .value("buildingId")
            .toString();
    struct Case {
        // Printed with a failed check, because the loop goes on through the remaining cases and
        // the line number alone would not tell them apart.
        const char* what;
        QString function;
        QString action;
        QJsonObject data;
        QString error;
    };
    // Two things are wrong here: the building belongs to the second customer, and E-1 stands in
    // the first building. The expected message is the one about the customer, so the server must
    // check the customer before the elevators.
    QJsonObject foreignCustomer = f.contractData(importUuid(), otherBuilding, QJsonArray{"E-1"});
    // Customer and building match in this one, so the check gets as far as the elevator, and E-404
    // was not created.
    QJsonObject foreignElevator = f.contractData(importUuid(), buildingId, QJsonArray{"E-404"});
    QJsonObject technicianAsCustomer = f.buildingData(importUuid());
    // The id belongs to an existing user, but one with the technician role. "Customer not found"
    // therefore means that an existing profile is not enough to manage a building.
    technicianAsCustomer.insert("managerId", f.ali.id);
    // The block exists in the first building while the elevator names the other one, so a check
    // that the block exists would not be enough to refuse it.
    QJsonObject foreignBlock = f.specElevator("E-2", otherBuilding, blockId);
    const std::vector<Case> cases{
        {"a contract for a building of another customer", "contract-operations", "saveImportContract", foreignCustomer,
         "The building does not belong to this customer"},
        {"an elevator of no such building", "contract-operations", "saveImportContract", foreignElevator,
         "Every elevator must belong to the contract's building"},
        {"a building managed by a technician", "building-operations", "createBuilding", technicianAsCustomer,
         "Customer not found"},
        {"a block of another building", "elevator-operations", "createElevator", foreignBlock,
         "Block not found in this building"},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = f.call(f.boss, c.function, c.action, c.data);
        EXPECT_FALSE(reply.value("success").toBool()) << c.what;
        // Comparing the exact message shows that the intended rule refused the request, not some
        // earlier failure.
        EXPECT_EQ(reply.value("error").toString(), c.error) << c.what;
    }
    // The counts have no filter, so they rely on this test's backend holding no rows but those
    // made here: no contract, and the single elevator E-1.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contracts"), 0);
    EXPECT_EQ(f.count("SELECT count(*) FROM public.elevators"), 1);
}

// Only managers import; the technician header the import sends for its
// customer and building calls grants nothing.
TEST(ContractImportOperations, TechniciansAndCustomersAreRefusedOnTheActionsAndTheTables)
{
    ImportFirm f;
    // The manager first makes a valid building, block, elevator and contract. The requests below
    // then point at rows that exist, which keeps a missing record from being the reason for a
    // refusal.
    const QString buildingId = f.building();
    const QString blockId = f.block(buildingId);
    ASSERT_TRUE(f.call(f.boss, "elevator-operations", "createElevator", f.specElevator("E-1", buildingId, blockId))
                    .value("success")
                    .toBool());
    const QString contractId = importUuid();
    ASSERT_TRUE(f.call(f.boss, "contract-operations", "saveImportContract",
                       f.contractData(contractId, buildingId, QJsonArray{"E-1"}))
                    .value("success")
                    .toBool());
    // Taken before the refused calls and compared afterwards, so the check does not depend on how
    // many buildings the setup made.
    const qint64 buildingsBefore = f.count("SELECT count(*) FROM public.buildings");

    struct Case {
        QString function;
        QString action;
        QJsonObject data;
    };
    // The building, elevator and contract to be created carry ids not used yet, so a refusal
    // cannot come from a duplicate. The assignment case names the calling technician himself: he
    // may not take a building into his own care either.
    const std::vector<Case> cases{
        {"customer-operations", "getUserByEmail", {{"email", "ayse@example.com"}}},
        {"customer-operations", "updateProfileByEmail", {{"id", f.can.id}, {"fullName", "Başkası"}}},
        {"building-operations", "createBuilding", f.buildingData(importUuid())},
        {"building-operations", "createOrGetBlock", {{"blockName", "Z Blok"}, {"buildingId", buildingId}}},
        {"building-operations", "assignTechnicianToBuilding", {{"buildingId", buildingId}, {"technicianId", f.ali.id}}},
        {"elevator-operations", "createElevator", f.specElevator("E-9", buildingId, blockId)},
        {"contract-operations", "saveImportContract", f.contractData(importUuid(), buildingId, QJsonArray{"E-1"})},
        {"contract-operations", "updateContractFilePath", {{"contractId", contractId}, {"filePath", "x.pdf"}}},
        {"contract-operations", "updateContractWithPhotos", {{"contractId", contractId}, {"photos", QJsonArray{}}}},
        {"media-operations", "uploadContractPhoto",
         {{"contractId", contractId}, {"fileName", "a.jpg"}, {"fileBase64", "AAAA"}, {"contentType", "image/jpeg"},
          {"photoOrder", 1}}},
    };
    // Pointers let the loop use the fixture's sessions without copying them. Two sessions and ten
    // cases make twenty calls, each claiming the manager role in its header.
    for (const Session* session : {&f.tech, &f.customer}) {
        for (const Case& c : cases) {
            const QJsonObject reply = f.call(*session, c.function, c.action, c.data, "manager");
            EXPECT_FALSE(reply.value("success").toBool()) << c.action.toStdString() << " for " << session->userId.toStdString();
        }
    }
    // A refused reply alone would not show that nothing was written, so the profile, the building
    // count and the assignment are read back. The refused update tried to give this profile
    // another name.
    EXPECT_EQ(f.text("SELECT name FROM public.profiles WHERE id = $1::uuid", {f.can.id.toUtf8()}), "Can Demir");
    EXPECT_EQ(f.count("SELECT count(*) FROM public.buildings"), buildingsBefore);
    // coalesce turns the NULL of an unassigned building into an empty string, so "nobody assigned"
    // can be compared as text.
    EXPECT_EQ(f.text("SELECT coalesce(primary_technician_id::text, '') FROM public.buildings WHERE id = $1::uuid",
                     {buildingId.toUtf8()}),
              "");

    // the table paths refuse them too
    struct TableCase {
        const char* table;
        QJsonObject row;
    };
    // The same kinds of records as above, now written as plain rows. The contract and building ids
    // are real, so the rows refer to existing parents.
    const std::vector<TableCase> tables{
        {"buildings", {{"name", "Yan Yol"}, {"manager_id", f.ayse.id}}},
        {"elevators", {{"id", "E-77"}, {"building_id", buildingId}}},
        {"contracts", {{"building_id", buildingId}, {"customer_id", f.ayse.id}}},
        {"contract_photos", {{"contract_id", contractId}, {"photo_url", "x"}, {"photo_order", 3}}},
    };
    for (const Session* session : {&f.tech, &f.customer})
        for (const TableCase& t : tables)
            EXPECT_GE(f.insert(*session, t.table, t.row).status, 400) << t.table;
    // Must be read before the manager's insert below, which stores a photo row of the same shape.
    // The one contract counted next is the one saved in the setup.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contract_photos"), 0);
    EXPECT_EQ(f.count("SELECT count(*) FROM public.contracts"), 1);
    // while the manager's own table path works as his actions do
    EXPECT_LT(f.insert(f.boss, "contract_photos", {{"contract_id", contractId}, {"photo_url", "x"}, {"photo_order", 3}}).status,
              300);
}

// The existing customer's profile is the one named by id, even when the form's
// e-mail belongs to somebody else; a stored address is not replaced.
TEST(ContractImportOperations, AnExistingCustomerIsUpdatedByIdNeverByEmail)
{
    ImportFirm f;
    // The id names the first customer and the e-mail belongs to the second, so the two ways of
    // finding a profile would hit different people. The technician role header goes along to show
    // that the manager's session still decides.
    const QJsonObject reply = f.call(f.boss, "customer-operations", "updateProfileByEmail",
                                     {{"id", f.ayse.id},
                                      {"email", "can@example.com"},
                                      {"fullName", "Ayşe Kaya Yılmaz"},
                                      {"phone", "05321112233"},
                                      {"identityNumber", "9123"},
                                      {"customerCode", "C-1"},
                                      {"isCompany", false},
                                      {"buildingName", "Çınar"},
                                      {"companyName", "Ayşe Kaya Yılmaz"},
                                      {"taxNumber", ""},
                                      {"taxOffice", ""},
                                      {"smsNotification", true},
                                      {"emailNotification", false},
                                      {"status", "active"},
                                      {"title", "Site Yöneticisi"}},
                                     "technician");
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    EXPECT_EQ(reply.value("id").toString(), f.ayse.id);
    // Name and phone take the new values while the e-mail stays as it was created. The second
    // customer's name is read next, because an update that matched by e-mail would have changed
    // his row.
    EXPECT_EQ(f.text("SELECT name || '/' || phone || '/' || email FROM public.profiles WHERE id = $1::uuid",
                     {f.ayse.id.toUtf8()}),
              "Ayşe Kaya Yılmaz/05321112233/ayse@example.com");
    EXPECT_EQ(f.text("SELECT name FROM public.profiles WHERE id = $1::uuid", {f.can.id.toUtf8()}), "Can Demir");
    // a customer code of another customer is refused
    EXPECT_EQ(f.call(f.boss, "customer-operations", "updateProfileByEmail", {{"id", f.ayse.id}, {"customerCode", "C-2"}})
                  .value("error")
                  .toString(),
              "Customer code already exists: C-2");
    // without an id nothing is updated
    EXPECT_FALSE(f.call(f.boss, "customer-operations", "updateProfileByEmail", {{"email", "ayse@example.com"}})
                     .value("success")
                     .toBool());
    // The address comes with spaces around it and capital letters, and still has to find the
    // profile created with the lower-case form.
    const QJsonObject byEmail =
        f.call(f.boss, "customer-operations", "getUserByEmail", {{"email", " AYSE@example.com "}}, "technician");
    EXPECT_EQ(byEmail.value("user").toObject().value("id").toString(), f.ayse.id);
}

} // namespace contract_import_test
