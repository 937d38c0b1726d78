// One person per phone number, on every path that writes one: the customer
// forms' actions, the account actions, a staged contract's new customer, the
// workbook import and the table. A number is the same in any of its forms.
#include "staged_contract.h"

using namespace access_test;

// Each path gets a number that another profile owns and must answer with the same message while
// accounts, phones, stagings and buildings stay as they were. The free number and the owner's own
// number come last, because they do write.
TEST(OnePhoneOnePerson, ANumberThatBelongsToAnotherProfileIsRefusedOnEveryPath)
{
    AccessFirm f;
    // The two owners' numbers are stored in different spellings, one with spaces and one without,
    // so comparing plain text would miss the cases below.
    f.b.sql("UPDATE public.profiles SET phone = '0532 111 22 33' WHERE id = $1::uuid", {f.customerA.id.toUtf8()});
    f.b.sql("UPDATE public.profiles SET phone = '05551112233' WHERE id = $1::uuid", {f.tech.id.toUtf8()});
    const QString taken = QStringLiteral("Bu telefon numarası başka bir hesapta kayıtlı");
    // One string stands for all that a refused write could leave behind. The coalesce keeps a
    // place for profiles without a phone: string_agg skips nulls, so a number moving from one
    // profile to another could otherwise leave the same list. The order by id keeps two readings
    // comparable.
    const QByteArray accounts = "SELECT (SELECT count(*) FROM auth.users) || '/' || (SELECT count(*) FROM public.profiles) "
                                "|| '/' || (SELECT string_agg(coalesce(phone, ''), ',' ORDER BY id) FROM public.profiles) "
                                "|| '/' || (SELECT count(*) FROM internal.contract_creation_stagings) || '/' || "
                                "(SELECT count(*) FROM public.buildings)";
    // Name and e-mail are fixed and the number is the one thing that varies, so the later success
    // with a free number shows that the refusals were about the phone.
    const auto customerForm = [&](const QString& phone) {
        return f.action(f.managerSession, "customer-operations", "createOrUpdateCustomer",
                        {{"fullName", "Aynı Numara"}, {"email", "ayni@numara.com"}, {"phone", phone}});
    };
    // The writes are stored as functions and run inside the loop, after the snapshot is taken. A
    // new path needs an entry here that returns its response.
    const struct {
        const char* name;
        std::function<Response()> write;
    } writes[] = {
        {"the customer form's creation with the number as written", [&] { return customerForm("05321112233"); }},
        {"the same number in its international form", [&] { return customerForm("+90 532 111 22 33"); }},
        {"a technician opens a building manager's account with it", [&] {
             // This spelling has no leading zero: 5321112233 must be matched with the stored 0532
             // 111 22 33.
             return f.action(f.techSession, "customer-operations", "createUser",
                             {{"email", "acilan@musteri.com"}, {"name", "Açılan"}, {"role", "buildingManager"},
                              {"phone", "5321112233"}});
         }},
        {"a manager gives another customer the number through the table",
         [&] { return f.table(f.managerSession, "PATCH", "profiles?id=eq." + f.customerB.id, {{"phone", "05321112233"}}); }},
        {"the same through the profile action", [&] {
             return f.action(f.managerSession, "customer-operations", "updateProfileById",
                             {{"userId", f.customerB.id}, {"profileData", QJsonObject{{"phone", "05321112233"}}}});
         }},
        {"a staged contract's new customer with the number", [&] {
             return f.rpc(f.techSession, "stage_new_contract",
                          stagedContract(newUuid(), newCustomer("0532 111 2233"), storePdf(f, f.techSession, "2026-12/n.pdf")));
         }},
        {"a workbook entry whose customer has a technician's number", [&] {
             // This number belongs to the technician, not to a building manager, so the rule has
             // to look across roles. The building count in the snapshot shows whether the import
             // left its building behind.
             return f.action(f.managerSession, "bulk-import-operations", "importMultiExcelData",
                             {{"excelData",
                               QJsonArray{QJsonObject{{"buildingName", "İthal Apt"}, {"phone", "05551112233"},
                                                      {"technicianName", "TEKNİSYEN ALİ"},
                                                      {"contractStartDate", "01/01/2026"},
                                                      {"contractEndDate", "12/31/2026"}, {"totalPrice", 1000},
                                                      {"managerName", "Yeni Müşteri"},
                                                      {"elevators", QJsonArray{QJsonObject{{"serialNumber", "S-1"},
                                                                                           {"monthlyFee", 1000}}}}}}}});
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        const QString before = f.value(accounts);
        const Response r = w.write();
        // The raw body is searched, so it does not matter which field a path puts the message in.
        // The text must arrive as plain UTF-8, since escaped letters would not match.
        EXPECT_NE(r.body.indexOf(taken.toUtf8()), -1) << bodyOf(r);
        // Compared with true, not with false, because an answer that has no "success" field is
        // acceptable here.
        EXPECT_NE(r.json()["success"], true);
        EXPECT_EQ(f.value(accounts), before);
    }

    // the form's check says so before the save, in any form of the number
    for (const char* phone : {"05321112233", "+905321112233"}) {
        const Response check =
            f.action(f.managerSession, "customer-operations", "validatePhoneUniqueness", {{"phone", phone}});
        EXPECT_EQ(check.json()["exists"], true) << phone << " " << bodyOf(check);
    }
    // a free number goes in, and the owner keeps his own through other changes
    const Response created = customerForm("05329998877");
    EXPECT_EQ(created.json()["success"], true) << bodyOf(created);
    // The owner sends his number in another spelling than the stored one. The check has to leave
    // out his own row, or no profile could be saved together with its phone.
    const Response kept = f.table(f.managerSession, "PATCH", "profiles?id=eq." + f.customerA.id,
                                  {{"name", "Yönetici A"}, {"phone", "05321112233"}});
    EXPECT_EQ(kept.status, 200) << bodyOf(kept);
}
