// Attacks from outside, each as the role that tried it, on the path it took:
// each is refused and leaves the database as it was. (The sign-in, session
// and password attacks are in the security tests: AccountState,
// SignInThrottle, PasswordChange.)
#include "access_firm.h"

#include "auth/password.h"

#include <QUuid>

using namespace access_test;

namespace attacks_test {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The first bytes of a JPEG photo: the photos bucket takes photos only.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0", 4);

// What the attacks below could change, whole.
const QByteArray kState =
    "SELECT md5(concat_ws('|', "
    "(SELECT string_agg(u.id || u.email || coalesce(u.encrypted_password, ''), ',' ORDER BY u.id) FROM auth.users u), "
    "(SELECT string_agg(o.name || o.version || coalesce(o.owner::text, ''), ',' ORDER BY o.name) FROM storage.objects o), "
    "(SELECT string_agg(c::text, ',' ORDER BY c.id) FROM public.periodic_maintenance_configs c), "
    "(SELECT string_agg(c::text, ',' ORDER BY c.id) FROM public.contract_changes c), "
    "(SELECT count(*) FROM public.contracts), (SELECT count(*) FROM public.buildings)))";

struct AttackFirm : AccessFirm {
    QString issueA = value("INSERT INTO public.issues (elevator_id, title, technician_id) VALUES ('E-A', 'Kapı', "
                           "$1::uuid) RETURNING id",
                           {tech.id.toUtf8()});
    QString issueB = value("INSERT INTO public.issues (elevator_id, title, technician_id) VALUES ('E-B', 'Fren', "
                           "$1::uuid) RETURNING id",
                           {otherTech.id.toUtf8()});
    QString contractA = value("INSERT INTO public.contracts (title, status, customer_id, building_id) VALUES ('A', "
                              "'active', $1::uuid, $2::uuid) RETURNING id",
                              {customerA.id.toUtf8(), buildingA.toUtf8()});

    Response storage(const Session& s, const QByteArray& method, const QString& path, const QByteArray& body = {},
                     const Headers& extra = {})
    {
        Headers headers = b.headersFor(s);
        headers.append(extra);
        return b.request(method, "/storage/v1/object/" + path, body, headers);
    }
    QByteArray bytesOf(const QString& key)
    {
        return b.request("GET", "/storage/v1/object/public/issue-photos/" + key).body;
    }
};

} // namespace attacks_test

TEST(Attacks, EachIsRefusedOnItsPathAndChangesNothing)
{
    using namespace attacks_test;
    AttackFirm f;
    const QString photoA = "issues/" + f.issueA + "/kapi.jpg";
    const QString photoB = "issues/" + f.issueB + "/fren.jpg";
    const Headers jpeg{{"Content-Type", "image/jpeg"}};
    ASSERT_EQ(f.storage(f.techSession, "POST", "issue-photos/" + photoA, kJpeg + "A'nın kanıtı", jpeg).status, 200);
    ASSERT_EQ(f.storage(f.otherTechSession, "POST", "issue-photos/" + photoB, kJpeg + "B'nin kanıtı", jpeg).status, 200);

    const struct {
        const char* name;
        std::function<Response()> attack;
    } attacks[] = {
        {"a technician replaces another's issue photo (PUT)",
         [&] { return f.storage(f.techSession, "PUT", "issue-photos/" + photoB, kJpeg + "sahte", jpeg); }},
        {"a technician replaces another's issue photo (POST with x-upsert)",
         [&] {
             return f.storage(f.techSession, "POST", "issue-photos/" + photoB, kJpeg + "sahte",
                              {{"Content-Type", "image/jpeg"}, {"x-upsert", "true"}});
         }},
        {"a technician adds a photo to another's issue",
         [&] { return f.storage(f.techSession, "POST", "issue-photos/issues/" + f.issueB + "/ek.jpg", kJpeg + "ek", jpeg); }},
        {"a building manager lists another customer's issue folder",
         [&] {
             return f.b.request("POST", "/storage/v1/object/list/issue-photos",
                                QJsonDocument(QJsonObject{{"prefix", "issues/" + f.issueA}}).toJson(),
                                f.b.headersFor(f.customerBSession));
         }},
        {"a building manager reads another customer's issue photo",
         [&] { return f.storage(f.customerBSession, "GET", "issue-photos/" + photoA); }},
        {"a technician opens the periodic configuration of an elevator not his (table)",
         [&] { return f.table(f.techSession, "POST", "periodic_maintenance_configs", {{"elevator_id", "E-B"},
                                                                                      {"is_active", false}}); }},
        {"the same through the procedure",
         [&] { return f.rpc(f.techSession, "setup_periodic_maintenance", {{"elevator_id", "E-B"}}); }},
        {"a technician writes a forged renewal (table)",
         [&] {
             return f.table(f.techSession, "POST", "contract_changes",
                            {{"contract_id", f.contractA}, {"change_type", "contract_renewed"},
                             {"change_details", QJsonObject{{"new_monthly_fee", 1}}}, {"created_by", f.tech.id}});
         }},
        {"the same through the procedure",
         [&] {
             return f.rpc(f.techSession, "record_contract_change",
                          {{"contract_id", f.contractA}, {"change_type", "contract_renewed"},
                           {"change_details", QJsonObject{{"new_monthly_fee", 1}}}});
         }},
        {"a technician commits a staged contract with a password and address of his own",
         [&] {
             return f.rpc(f.techSession, "commit_staged_contract",
                          {{"session_id", newId()}, {"sign_in_email", "benim@adresim.com"},
                           {"password_hash", QString::fromLatin1(backend::password::hash("secilmis-sifre", 4))}});
         }},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.name);
        const QString before = f.value(kState);
        const Response r = a.attack();
        const QJsonValue answer = r.json();
        EXPECT_TRUE(r.status >= 400 || (answer.isArray() && answer.toArray().isEmpty())) << bodyOf(r);
        EXPECT_EQ(f.value(kState), before) << bodyOf(r);
    }
    EXPECT_EQ(f.bytesOf(photoB), kJpeg + "B'nin kanıtı");
    // the rightful get through beside them
    EXPECT_EQ(f.storage(f.customerASession, "GET", "issue-photos/" + photoA).status, 200);
    EXPECT_EQ(f.storage(f.techSession, "PUT", "issue-photos/" + photoA, kJpeg + "yeni", jpeg).status, 200);
    EXPECT_EQ(f.rpc(f.otherTechSession, "setup_periodic_maintenance", {{"elevator_id", "E-B"}}).status, 403)
        << "E-B's building has no primary technician, nor a session of his";
    EXPECT_EQ(f.rpc(f.managerSession, "setup_periodic_maintenance", {{"elevator_id", "E-B"}}).json().toArray().at(0)
                  ["is_active"],
              true);
}

// A staged contract's new customer gets an account whose sign-in address is
// his phone's and whose password nobody chose: the technician who staged it
// cannot sign in as him, whatever he sends.
TEST(Attacks, AStagedContractsNewCustomerSignsInUnderHisPhoneWithAPasswordNobodyChose)
{
    using namespace attacks_test;
    AttackFirm f;
    ASSERT_EQ(f.storage(f.techSession, "POST", "contracts/2026-12/yeni.pdf", "%PDF-1.4", {{"Content-Type", "application/pdf"}})
                  .status,
              200);
    const QString session = newId();
    const QString customer = newId();
    const QJsonObject staged{
        {"session_id", session},
        {"customer", QJsonObject{{"id", customer}, {"fullName", "Yeni Müşteri"}, {"email", "yeni@musteri.com"},
                                 {"phone", "0532 444 55 66"}}},
        {"building", QJsonObject{{"id", newId()}, {"name", "Yeni Apt"}, {"address", "Adres"}, {"province", "İZMİR"},
                                 {"district", "Bornova"}}},
        {"elevators", QJsonArray{QJsonObject{{"id", "E-YENI"}, {"serialNumber", "S-1"}, {"manufacturer", "Kone"},
                                             {"capacityKg", 630}, {"floorsServed", 5}, {"monthlyMaintenanceFee", 1000}}}},
        {"contract", QJsonObject{{"id", newId()}, {"title", "Sözleşme"}, {"startDate", "2026-01-01T00:00:00"},
                                 {"endDate", "2027-01-01T00:00:00"}, {"pdfPath", "2026-12/yeni.pdf"}}}};
    ASSERT_EQ(f.rpc(f.techSession, "stage_new_contract", staged).json()["success"], true);

    // the old form of the commit, with his own hash and address, is gone
    const Response chosen =
        f.rpc(f.techSession, "commit_staged_contract",
              {{"session_id", session}, {"sign_in_email", "benim@adresim.com"},
               {"password_hash", QString::fromLatin1(backend::password::hash("secilmis-sifre", 4))}});
    EXPECT_GE(chosen.status, 400) << bodyOf(chosen);
    EXPECT_EQ(f.value("SELECT count(*) FROM auth.users WHERE id = $1::uuid", {customer.toUtf8()}), "0");

    const Response committed = f.rpc(f.techSession, "commit_staged_contract", {{"session_id", session}});
    ASSERT_EQ(committed.json()["success"], true) << bodyOf(committed);
    EXPECT_EQ(f.value("SELECT email FROM auth.users WHERE id = $1::uuid", {customer.toUtf8()}),
              "05324445566@telefon.qorinasansor.app");
    for (const char* email : {"05324445566@telefon.qorinasansor.app", "yeni@musteri.com", "benim@adresim.com"}) {
        const Response r = f.b.request("POST", "/auth/v1/token?grant_type=password",
                                       QJsonDocument(QJsonObject{{"email", email}, {"password", "secilmis-sifre"}})
                                           .toJson(QJsonDocument::Compact),
                                       f.b.anonHeaders());
        EXPECT_EQ(r.status, 400) << email;
    }
}

// The firm's history of a building handed to another customer is written by
// the hand-over itself (here a manager's), never by the table interface nor
// by a later log request of someone who did not make it.
TEST(Attacks, TheHandOverLogIsTheHandOversOnly)
{
    using namespace attacks_test;
    AttackFirm f;
    const Response moved = f.action(f.managerSession, "customer-operations", "reassignBuildingManager",
                                    {{"buildingId", f.buildingA}, {"oldCustomerId", f.customerA.id},
                                     {"newCustomerId", f.customerB.id}});
    ASSERT_EQ(moved.json()["success"], true) << bodyOf(moved);
    const auto logged = [&] {
        return f.value("SELECT count(*) FROM public.contract_changes WHERE change_type = 'customer_transfer'").toInt();
    };
    const QJsonObject data{{"buildingId", f.buildingA}, {"oldCustomerId", f.customerA.id},
                           {"newCustomerId", f.customerB.id}};
    const int before = logged();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(f.action(f.otherTechSession, "customer-operations", "logContractTransferChanges", data).json()["success"],
              false);
    EXPECT_EQ(f.action(f.techSession, "customer-operations", "logContractTransferChanges", data).json()["success"],
              false)
        << "the primary technician did not make this hand-over";
    EXPECT_GE(f.table(f.techSession, "POST", "contract_changes",
                      {{"contract_id", f.contractA}, {"change_type", "customer_transfer"},
                       {"change_details", QJsonObject{{"building_id", f.buildingA}}}, {"created_by", f.tech.id}})
                  .status,
              400);
    EXPECT_EQ(logged(), before);
    const Response confirmed = f.action(f.managerSession, "customer-operations", "logContractTransferChanges", data);
    EXPECT_EQ(confirmed.json()["loggedChanges"], 1) << bodyOf(confirmed);
    EXPECT_EQ(logged(), before);
    EXPECT_EQ(f.value("SELECT created_by::text || ' ' || (change_details ->> 'performed_by_id') FROM "
                      "public.contract_changes WHERE change_type = 'customer_transfer'"),
              f.manager.id + " " + f.manager.id);
}

// A customer's account a technician opens by the edge action takes no
// password from him either: he cannot sign in as the customer afterwards.
TEST(Attacks, ATechnicianOpeningACustomersAccountChoosesNoPassword)
{
    using namespace attacks_test;
    AttackFirm f;
    const Response opened = f.action(f.techSession, "customer-operations", "createUser",
                                     {{"email", "acilan@musteri.com"},
                                      {"password", "secilmis-sifre-1"},
                                      {"name", "Açılan Müşteri"},
                                      {"role", "buildingManager"},
                                      {"phone", "05327778899"}});
    ASSERT_EQ(opened.json()["success"], true) << bodyOf(opened);
    for (const char* email : {"05327778899@telefon.qorinasansor.app", "acilan@musteri.com"}) {
        const Response r = f.b.request("POST", "/auth/v1/token?grant_type=password",
                                       QJsonDocument(QJsonObject{{"email", email}, {"password", "secilmis-sifre-1"}})
                                           .toJson(QJsonDocument::Compact),
                                       f.b.anonHeaders());
        EXPECT_EQ(r.status, 400) << email;
    }
    // a manager's account creation keeps the password the program drew
    const Response byManager = f.action(f.managerSession, "customer-operations", "createUser",
                                        {{"email", "usta@firma.com"},
                                         {"password", "cizilen-sifre-2"},
                                         {"name", "Yeni Usta"},
                                         {"role", "technician"},
                                         {"phone", "05326665544"}});
    ASSERT_EQ(byManager.json()["success"], true) << bodyOf(byManager);
    EXPECT_EQ(f.b.request("POST", "/auth/v1/token?grant_type=password",
                          QJsonDocument(QJsonObject{{"email", "05326665544@telefon.qorinasansor.app"},
                                                    {"password", "cizilen-sifre-2"}})
                              .toJson(QJsonDocument::Compact),
                          f.b.anonHeaders())
                  .status,
              200);
}
