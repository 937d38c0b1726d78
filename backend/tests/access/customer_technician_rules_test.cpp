// A contract for an existing customer follows the customer's technician
// rules: a technician commits one only for his own buildings' customers (or a
// customer with no building yet) and a new customer, so he never becomes
// another technician's customer's technician, nor writes to him.
#include "staged_contract.h"

using namespace access_test;

TEST(CustomerTechnicianRules, ATechnicianContractsOnlyHisOwnBuildingsCustomersOrNewOnes)
{
    AccessFirm f;
    // Gets no building here, which makes him the customer whom any technician may contract.
    const TestUser fresh = f.b.createUser("buildingManager", {}, {}, "Binasız Müşteri");
    const QString refusal =
        QStringLiteral("Bu müşterinin sözleşmesini yalnızca binalarının teknisyeni veya bir yönetici oluşturabilir");
    // Joins three counts into one text such as 0/2/1, so a single comparison shows that a refusal
    // left no staging, building or contract.
    const QByteArray firm = "SELECT (SELECT count(*) FROM internal.contract_creation_stagings) || '/' || "
                            "(SELECT count(*) FROM public.buildings) || '/' || (SELECT count(*) FROM public.contracts)";
    const struct {
        const char* name;
        const Session& who;
        QJsonObject customer;
        bool staged;
    } cases[] = {
        {"the second technician contracts building A's customer", f.otherTechSession, existingCustomer(f.customerA),
         false},
        {"the primary technician of A contracts B's customer", f.techSession, existingCustomer(f.customerB), false},
        {"the primary technician of A contracts A's customer", f.techSession, existingCustomer(f.customerA), true},
        {"a technician contracts a customer with no building yet", f.otherTechSession, existingCustomer(fresh), true},
        {"a technician contracts a new customer", f.otherTechSession, newCustomer("05324445501"), true},
        {"a manager contracts any customer", f.managerSession, existingCustomer(f.customerB), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString session = newUuid();
        // The counter rises for refused cases too, giving s1.pdf to s6.pdf, so no case meets the
        // file of another.
        const QString file = storePdf(f, c.who, QStringLiteral("2026-12/s%1.pdf").arg(++n));
        // Taken after the PDF is stored and right before staging, so a difference can only come
        // from the staging call.
        const QString before = f.value(firm);
        const Response staged = f.rpc(c.who, "stage_new_contract", stagedContract(session, c.customer, file));
        // A refusal must come at staging, with the exact reason and unchanged counts; there is
        // then no session to commit.
        if (!c.staged) {
            EXPECT_EQ(staged.json()["error"].toString(), refusal) << bodyOf(staged);
            EXPECT_EQ(f.value(firm), before);
            continue;
        }
        // Stops the test on failure, since the commit below works on the session staged here.
        ASSERT_EQ(staged.json()["success"], true) << bodyOf(staged);
        const Response committed = f.rpc(c.who, "commit_staged_contract", {{"session_id", session}});
        EXPECT_EQ(committed.json()["success"], true) << bodyOf(committed);
    }

    // the customer's own technician writes to him; the refused one still does not
    const QJsonObject notification{{"user_id", f.customerA.id}, {"type", "maintenanceStarted"}, {"title", "Bakım"},
                                   {"message", "Bakım başladı."}, {"category", "maintenance"}, {"is_read", false}};
    // Sends the same notification for either session, so a different status can only come from who
    // is asking.
    const auto notify = [&](const Session& s) {
        return f.b.request("POST", "/rest/v1/notifications", QJsonDocument(notification).toJson(QJsonDocument::Compact),
                           f.b.headersFor(s))
            .status;
    };
    EXPECT_GE(notify(f.otherTechSession), 400);
    EXPECT_EQ(notify(f.techSession), 201);
    // No building of customer A may have the second technician as its primary one, which is what a
    // contract let through in the first case could have brought about.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.buildings WHERE manager_id = $1::uuid AND primary_technician_id = "
                      "$2::uuid",
                      {f.customerA.id.toUtf8(), f.otherTech.id.toUtf8()}),
              "0");
}
