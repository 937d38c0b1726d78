// A technician reads the contracts of the buildings in his care (and those
// he wrote himself), never another building's, with its customer's identity
// number and signatures: on the table, on every contract-operations read, on
// the procedures and on the tables and files that hang on a contract.
#include "access_firm.h"

using namespace access_test;

namespace {

QStringList idsIn(const QJsonValue& rows)
{
    QStringList ids;
    for (const QJsonValue& row : rows.toArray())
        ids.append(row.toObject().value("id").toString());
    ids.sort();
    return ids;
}

} // namespace

TEST(ContractReads, ATechnicianReadsOnlyTheContractsOfHisBuildings)
{
    AccessFirm f;
    const QJsonObject details{{"customerInfo", QJsonObject{{"identityNumber", "12345678901"}}},
                              {"signatures", QJsonObject{{"customer", "data:image/png;base64,AAAA"}}}};
    const auto contract = [&](const QString& building, const TestUser& customer, const QString& file) {
        return f.value("INSERT INTO public.contracts (title, status, customer_id, building_id, created_by, file_path, "
                       "contract_details) VALUES ('Sözleşme', 'active', $1::uuid, $2::uuid, $3::uuid, $4, $5::jsonb) "
                       "RETURNING id",
                       {customer.id.toUtf8(), building.toUtf8(), f.manager.id.toUtf8(), file.toUtf8(),
                        QJsonDocument(details).toJson(QJsonDocument::Compact)});
    };
    const QString own = contract(f.buildingA, f.customerA, "contracts/2026-01/a.pdf");
    const QString foreign = contract(f.buildingB, f.customerB, "contracts/2026-01/b.pdf");
    f.b.sql("INSERT INTO public.contract_elevator_links (contract_id, elevator_id) VALUES ($1::uuid, 'E-A'), "
            "($2::uuid, 'E-B')",
            {own.toUtf8(), foreign.toUtf8()});
    f.b.sql("INSERT INTO public.contract_changes (contract_id, change_type, created_by) VALUES ($1::uuid, 'x', $3::uuid), "
            "($2::uuid, 'x', $3::uuid)",
            {own.toUtf8(), foreign.toUtf8(), f.manager.id.toUtf8()});
    // written by the technician himself for B: his to read as its author
    const QString written = f.value(
        "INSERT INTO public.contracts (title, customer_id, building_id, created_by) VALUES ('Yeni', $1::uuid, $2::uuid, "
        "$3::uuid) RETURNING id",
        {f.customerB.id.toUtf8(), f.buildingB.toUtf8(), f.tech.id.toUtf8()});
    // the files as the firm stored them
    for (const char* key : {"2026-01/a.pdf", "2026-01/b.pdf"}) {
        Headers headers = f.b.headersFor(f.managerSession);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
        ASSERT_EQ(f.b.request("POST", QString("/storage/v1/object/contracts/") + key, "%PDF-1.4", headers).status, 200);
    }

    const auto contracts = [&](const Session& s, const char* name, const QJsonObject& data) {
        return idsIn(f.action(s, "contract-operations", name, data).json()["contracts"]);
    };
    QStringList mine{own, written};
    mine.sort();
    // the lists: his buildings' and his own writing
    EXPECT_EQ(contracts(f.techSession, "getContractsByRole", {}), mine);
    EXPECT_EQ(contracts(f.techSession, "getContractsByBuilding", {{"buildingId", f.buildingB}}), QStringList{written});
    EXPECT_EQ(contracts(f.techSession, "getContractsCreatedBy", {{"userId", f.manager.id}}), QStringList{own});
    EXPECT_EQ(contracts(f.techSession, "getContractsByElevator", {{"elevatorId", "E-B"}}), QStringList{});
    EXPECT_EQ(contracts(f.techSession, "getContractsByCustomer", {{"customerId", f.customerB.id}}),
              QStringList{written});
    EXPECT_EQ(idsIn(f.b.request("GET", "/rest/v1/contracts?select=id", {}, f.b.headersFor(f.techSession)).json()), mine);
    EXPECT_EQ(idsIn(f.rpc(f.techSession, "get_contracts_created_by_user", {{"user_id_param", f.manager.id}}).json()),
              QStringList{own});
    // one contract of another building: refused, with nothing of it in the reply
    for (const char* name : {"getContract", "getContractElevatorSpecs", "getContractWarrantySummary"}) {
        SCOPED_TRACE(name);
        const Response r =
            f.action(f.techSession, "contract-operations", name, {{"id", foreign}, {"contractId", foreign}});
        EXPECT_TRUE(refusedWith(r, "Contract not found")) << bodyOf(r);
        EXPECT_FALSE(r.body.contains("12345678901"));
        const Response mineToo =
            f.action(f.techSession, "contract-operations", name, {{"id", own}, {"contractId", own}});
        EXPECT_TRUE(mineToo.json()["success"].toBool()) << bodyOf(mineToo);
    }
    // what hangs on a contract follows it
    EXPECT_EQ(f.b.request("GET", "/rest/v1/contract_elevator_links?select=elevator_id", {}, f.b.headersFor(f.techSession))
                  .json()
                  .toArray()
                  .size(),
              1);
    EXPECT_EQ(f.b.request("GET", "/rest/v1/contract_changes?select=id", {}, f.b.headersFor(f.techSession))
                  .json()
                  .toArray()
                  .size(),
              1);
    EXPECT_TRUE(f.rpc(f.techSession, "get_contract_changes", {{"contract_id", foreign}}).json().toArray().isEmpty());
    EXPECT_EQ(f.b.request("GET", "/storage/v1/object/contracts/2026-01/b.pdf", {}, f.b.headersFor(f.techSession)).status,
              404);
    EXPECT_EQ(f.b.request("GET", "/storage/v1/object/contracts/2026-01/a.pdf", {}, f.b.headersFor(f.techSession)).status,
              200);
    // a technician who serves no building reads none; managers read all
    EXPECT_TRUE(contracts(f.otherTechSession, "getContractsByRole", {}).isEmpty());
    EXPECT_EQ(contracts(f.managerSession, "getContractsByRole", {}).size(), 3);
}
