#include "field_firm.h"

using namespace fieldwork;

namespace {

QString contractListContract(FieldFirm& firm, const QString& title, const QString& customer, const QString& building)
{
    return firm.value("INSERT INTO contracts (title, status, customer_id, building_id) VALUES ($1, 'active', $2, $3) "
                      "RETURNING id",
                      {title.toUtf8(), customer.toUtf8(), building.toUtf8()});
}

} // namespace

// A building manager's contracts are his own: asking for another customer's
// is refused (whatever role the request claims in its header), managers
// read any customer's, and the table path shows him none of the other's rows.
TEST(ContractListOperations, ACustomersContractsAreTheBuildingManagersOwn)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString a = contractListContract(firm, "A sözleşmesi", firm.customerA.id, firm.buildingA);
    const QString b = contractListContract(firm, "B sözleşmesi", firm.customerB.id, firm.buildingB);
    // Signed by B for building A: A reads it as his building's, B as his own.
    const QString shared = contractListContract(firm, "Ortak", firm.customerB.id, firm.buildingA);

    const struct {
        const char* who;
        const Session& session;
        QString customer;
        bool refusedCall;
        QStringList ids;
    } cases[] = {
        {"customer A, own", firm.customerASession, firm.customerA.id, false, {a, shared}},
        {"customer A, B's", firm.customerASession, firm.customerB.id, true, {}},
        {"customer B, own", firm.customerBSession, firm.customerB.id, false, {b, shared}},
        {"manager, B's", firm.managerSession, firm.customerB.id, false, {b, shared}},
        {"technician, A's", firm.techSession, firm.customerA.id, false, {a, shared}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        Headers headers = backend.headersFor(c.session);
        headers.append(qMakePair(QByteArray("X-User-Role"), QByteArray("manager")));
        const QJsonObject body{{"action", "getContractsByCustomer"}, {"data", QJsonObject{{"customerId", c.customer}}}};
        const Response r = backend.request("POST", "/functions/v1/contract-operations",
                                           QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
        if (c.refusedCall) {
            EXPECT_TRUE(refused(r)) << r.body.toStdString();
            EXPECT_FALSE(r.json().toObject().contains("contracts"));
            continue;
        }
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        QStringList expected = c.ids;
        expected.sort();
        EXPECT_EQ(idsOf(r.json()["contracts"].toArray()), expected);
    }
    // The table path: customer A reads no contract of B's own building.
    const Response rows = backend.request("GET", "/rest/v1/contracts?select=id&customer_id=eq." + firm.customerB.id.toUtf8(),
                                          {}, backend.headersFor(firm.customerASession));
    ASSERT_EQ(rows.status, 200) << rows.body.toStdString();
    EXPECT_EQ(idsOf(rows.json().toArray()), QStringList{shared});
    // The list by role: a building manager's are his own, a technician's his
    // buildings', managers read all.
    const Response mine = callAction(backend, firm.customerASession, "contract-operations", "getContractsByRole");
    ASSERT_EQ(mine.status, 200) << mine.body.toStdString();
    QStringList own{a, shared};
    own.sort();
    EXPECT_EQ(idsOf(mine.json()["contracts"].toArray()), own);
    const Response served = callAction(backend, firm.techSession, "contract-operations", "getContractsByRole");
    EXPECT_EQ(idsOf(served.json()["contracts"].toArray()), own);
    const Response all = callAction(backend, firm.managerSession, "contract-operations", "getContractsByRole");
    EXPECT_EQ(all.json()["contracts"].toArray().size(), 3);
}
