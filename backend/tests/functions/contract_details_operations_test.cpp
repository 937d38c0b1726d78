// What the contract details screen asks of the backend: a manager's status
// change with the expiry notice to the contract's own customer (edge action,
// procedure and table path refuse alike), the checks before a renewal, and
// the building's tax number in its details.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace contract_details_test {

// One firm per test: a manager, a technician, two customers, and a building with an active
// contract belonging to the first customer. Members initialise in declaration order and each
// relies on earlier ones: the sessions need the users, the building needs ayse.id, the contract
// needs the building's id, and everything needs backend. Moving a member above something it reads
// would use that value before it exists.
struct DetailsFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = backend.createUser("technician", {}, {}, "Ali Usta");
    TestUser ayse = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya", {{"phone", "05321112233"}});
    // A customer without a building or contract here, used as the wrong recipient of an expiry
    // notice.
    TestUser other = backend.createUser("buildingManager", {}, {}, "Başka Müşteri", {{"phone", "05329998877"}});
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session customer = backend.signIn(ayse);
    QString building = text("INSERT INTO public.buildings (name, address, province, district, manager_id, tax_number) "
                            "VALUES ('Çınar', 'Bağdat Cd. 1', 'İstanbul', 'Kadıköy', $1::uuid, '1234567890') "
                            "RETURNING id::text",
                            {ayse.id.toUtf8()});
    // Starts as 'active', which is the value the refusal tests expect to find unchanged
    // afterwards.
    QString contract = text("INSERT INTO public.contracts (building_id, customer_id, status, building_name) "
                            "VALUES ($1::uuid, $2::uuid, 'active', 'Çınar') RETURNING id::text",
                            {building.toUtf8(), ayse.id.toUtf8()});

    // Hands back only the first column of the first row as text, which is why the queries cast ids
    // and counts with ::text.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return backend.sql(sql, params).text(0, 0); }
    // Wraps the data in the {"action", "data"} envelope and returns only the reply's JSON object.
    // The HTTP status is dropped, so callers judge by the body. A reply that is not an object
    // turns into an empty one, in which "success" is missing.
    QJsonObject call(const Session& s, const QString& function, const QString& action, const QJsonObject& data)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(s)).json().toObject();
    }
    // Sends a bare body without the action envelope, for the table and procedure paths, and
    // returns the whole response so that a test can look at the HTTP status. The method can be
    // replaced, as the PATCH on contracts does.
    Response post(const Session& s, const QString& path, const QJsonObject& body, QByteArray method = "POST")
    {
        Headers headers = backend.headersFor(s);
        headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
        return backend.request(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    // Reads the row itself, so a test can tell what was stored from what a reply claimed.
    QString status() { return text("SELECT status FROM public.contracts WHERE id = $1::uuid", {contract.toUtf8()}); }
    // Flattens the contract's expiry notices into "name:title:message" entries joined by '|' and
    // ordered by recipient name. One comparison thus checks recipient, wording and number
    // together. string_agg gives NULL over no rows, so coalesce turns "no notices" into an empty
    // string.
    QString notices()
    {
        return text("SELECT coalesce(string_agg(p.name || ':' || n.title || ':' || n.message, '|' ORDER BY p.name), '') "
                    "FROM public.notifications n JOIN public.profiles p ON p.id = n.user_id "
                    "WHERE n.type = 'contractExpired' AND n.related_id = $1",
                    {contract.toUtf8()});
    }
};

QString dump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

} // namespace contract_details_test

using namespace contract_details_test;

TEST(ContractStatusChange, AManagerExpiresAContractAndItsOwnCustomerIsTold)
{
    DetailsFirm f;
    const QJsonObject reply = f.call(f.manager, "contract-operations", "updateContractStatus",
                                     {{"contractId", f.contract}, {"status", "expired"}});
    ASSERT_TRUE(reply.value("success").toBool()) << dump(reply).toStdString();
    EXPECT_EQ(reply.value("contract").toObject().value("status").toString(), "expired");
    EXPECT_EQ(f.status(), "expired");
    // An exact match also proves there is a single notice, since a second would add a '|' and
    // another entry.
    EXPECT_EQ(f.notices(), "Ayşe Kaya:Sözleşmeniz Sona Erdi:Çınar binası için bakım sözleşmeniz sona erdi.");

    // expiring it again tells nobody twice; another status tells nobody
    f.call(f.manager, "contract-operations", "updateContractStatus", {{"contractId", f.contract}, {"status", "expired"}});
    f.call(f.manager, "contract-operations", "updateContractStatus", {{"contractId", f.contract}, {"status", "active"}});
    EXPECT_EQ(f.status(), "active");
    // Counts notices of every type for this contract, unlike notices(), so a message of another
    // type sent on the return to 'active' would raise the count to 2 and fail.
    EXPECT_EQ(f.text("SELECT count(*)::text FROM public.notifications WHERE related_id = $1", {f.contract.toUtf8()}), "1");
}

TEST(ContractStatusChange, ARenewedContractReplacesTheOneItRenewed)
{
    DetailsFirm f;
    // The new row points back at the fixture's contract through original_contract_id, the link by
    // which the change to one row can reach the other.
    const QString renewal = f.text("INSERT INTO public.contracts (building_id, customer_id, status, original_contract_id) "
                                   "VALUES ($1::uuid, $2::uuid, 'active', $3::uuid) RETURNING id::text",
                                   {f.building.toUtf8(), f.ayse.id.toUtf8(), f.contract.toUtf8()});
    const QJsonObject reply =
        f.call(f.manager, "contract-operations", "updateContractStatus", {{"contractId", renewal}, {"status", "renewed"}});
    ASSERT_TRUE(reply.value("success").toBool()) << dump(reply).toStdString();
    // status() reads the fixture's contract, not the renewal: the request named only the renewal,
    // yet the older row must go from 'active' to 'replaced'.
    EXPECT_EQ(f.status(), "replaced");
}

TEST(ContractStatusChange, OnlyManagersChangeAStatusOnEveryPath)
{
    DetailsFirm f;
    struct Case {
        const char* name;
        Session* session;
    };
    DetailsFirm* firm = &f;
    for (const Case& c : {Case{"technician", &firm->technician}, Case{"building manager", &firm->customer}}) {
        SCOPED_TRACE(c.name);
        const QJsonObject edge = f.call(*c.session, "contract-operations", "updateContractStatus",
                                        {{"contractId", f.contract}, {"status", "cancelled"}});
        // The default of true makes the check strict: a reply with no boolean "success" reads as
        // true and fails, so only an explicit false counts as a refusal.
        EXPECT_FALSE(edge.value("success").toBool(true)) << dump(edge).toStdString();
        EXPECT_FALSE(edge.value("error").toString().isEmpty());
        const Response rpc = f.post(*c.session, "/rest/v1/rpc/update_contract_status",
                                    {{"contract_id", f.contract}, {"new_status", "cancelled"}});
        EXPECT_FALSE(QJsonDocument::fromJson(rpc.body).object().value("success").toBool(true)) << rpc.body.toStdString();
        // The response is ignored on purpose of the check below: a filtered update that matches no
        // permitted row may still answer without an error, so only the stored status tells whether
        // the write got through.
        f.post(*c.session, "/rest/v1/contracts?id=eq." + f.contract, {{"status", "cancelled"}}, "PATCH");
        // Covers all three attempts at once, as any one succeeding would leave 'cancelled'. Both
        // roles share the same contract, so a write that slips through for the technician also
        // fails the building manager's round.
        EXPECT_EQ(f.status(), "active");
    }
    // The manager may change statuses, as the first test shows, so this refusal has to come from
    // the value 'suspended' and not from the role.
    const QJsonObject unknown = f.call(f.manager, "contract-operations", "updateContractStatus",
                                       {{"contractId", f.contract}, {"status", "suspended"}});
    EXPECT_FALSE(unknown.value("success").toBool(true));
    EXPECT_EQ(f.status(), "active");
}

TEST(ContractStatusChange, AnExpiryNoticeGoesOnlyToTheContractsCustomer)
{
    DetailsFirm f;
    // Writes straight to the notifications table as the manager, without changing the contract's
    // status, so the rule on recipients is tested apart from the status action.
    const auto notice = [&](const QString& userId) {
        return f.post(f.manager, "/rest/v1/notifications",
                      {{"user_id", userId}, {"type", "contractExpired"}, {"title", "Sözleşmeniz Sona Erdi"},
                       {"message", "x"}, {"related_id", f.contract}, {"related_type", "contract"}});
    };
    EXPECT_GE(notice(f.other.id).status, 400);
    EXPECT_LT(notice(f.ayse.id).status, 300);
    // Only the accepted row is found, which shows that the refused insert for the other customer
    // left nothing behind.
    EXPECT_EQ(f.notices(), "Ayşe Kaya:Sözleşmeniz Sona Erdi:x");
}

TEST(RenewalChecks, ReportWhatTheContractFormLacks)
{
    DetailsFirm f;
    // Has a name and a manager but no address, province, district or elevators, so it serves both
    // the missing-fields case and the no_active_elevators case.
    const QString bare = f.text("INSERT INTO public.buildings (name, manager_id) VALUES ('Boş', $1::uuid) RETURNING id::text",
                                {f.ayse.id.toUtf8()});
    const QString nameless = f.backend.createUser("buildingManager", {}, {}, "").id;
    f.backend.sql("UPDATE public.profiles SET phone = NULL, name = NULL WHERE id = $1::uuid", {nameless.toUtf8()});
    // The first elevator is complete and must stay out of the report. The second has no serial
    // number and a capacity of 9123, so it must be listed with both "Seri No" and "Kapasite",
    // while 630 passes.
    f.backend.sql("INSERT INTO public.elevators (building_id, serial_number, manufacturer, capacity_kg, floors_served, custom_label) "
                  "VALUES ($1::uuid, 'SN-1', 'Marka', 630, 8, 'A Blok Asansör 1'), "
                  "       ($1::uuid, NULL, 'Marka', 9123, 8, 'B Blok Asansör 1')",
                  {f.building.toUtf8()});
    struct Case {
        const char* action;
        QJsonObject data;
        const char* code; // empty: passes
        // The expected list as compact JSON text. Left empty, as for no_active_elevators, the list
        // is not compared.
        const char* list;
    };
    const QList<Case> cases{
        {"validateCustomerForContract", {{"customerId", f.ayse.id}}, "", ""},
        {"validateCustomerForContract", {{"customerId", nameless}}, "customer_validation_failed", "[\"Ad Soyad\",\"Telefon\"]"},
        {"validateBuildingForContract", {{"buildingId", f.building}}, "", ""},
        {"validateBuildingForContract", {{"buildingId", bare}}, "building_validation_failed", "[\"Adres\",\"İl\",\"İlçe\"]"},
        {"validateElevatorsForContract", {{"buildingId", bare}}, "no_active_elevators", ""},
        {"validateElevatorsForContract",
         {{"buildingId", f.building}},
         "elevator_validation_failed",
         "[{\"blockName\":\"\",\"invalidFields\":[\"Seri No\",\"Kapasite\"],\"name\":\"B Blok Asansör 1\",\"serialNumber\":\"\"}]"},
    };
    for (const Case& c : cases) {
        // Asked as the technician, so the passing cases also show that these checks are not
        // reserved for managers.
        const QJsonObject reply = f.call(f.technician, "customer-operations", c.action, c.data);
        SCOPED_TRACE(std::string(c.action) + " " + dump(reply).toStdString());
        if (QString(c.code).isEmpty()) {
            EXPECT_TRUE(reply.value("success").toBool());
            continue;
        }
        EXPECT_FALSE(reply.value("success").toBool(true));
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
        EXPECT_EQ(reply.value("code").toString(), c.code);
        if (QString(c.list).size()) {
            // Elevator failures report a list of objects under their own key, while the customer
            // and building failures share a plain list of field names.
            const QJsonValue list = reply.value(QString(c.code) == "elevator_validation_failed" ? "invalidElevators" : "invalidFields");
            // Compared as text, so the order of array entries matters. QJsonObject writes its keys
            // sorted, which is why the expected elevator starts with blockName and ends with
            // serialNumber.
            EXPECT_EQ(QString::fromUtf8(QJsonDocument(list.toArray()).toJson(QJsonDocument::Compact)), c.list);
        }
    }
    // a building manager does not renew: the checks refuse him
    const QJsonObject refused = f.call(f.customer, "customer-operations", "validateBuildingForContract", {{"buildingId", f.building}});
    // The same building passes for the technician above, so the caller's role is what makes the
    // difference.
    EXPECT_FALSE(refused.value("success").toBool(true));
}

TEST(ContractDetailsReads, BuildingDetailsCarryTheTaxNumberInBothSpellings)
{
    DetailsFirm f;
    const QJsonObject reply = f.call(f.manager, "building-operations", "getBuildingDetails", {{"buildingId", f.building}});
    const QJsonObject building = reply.value("building").toObject();
    // If the reply had no "building" object, both lookups would give empty strings and fail, so no
    // separate check on success is needed.
    EXPECT_EQ(building.value("taxNumber").toString(), "1234567890");
    EXPECT_EQ(building.value("tax_number").toString(), "1234567890");
}
