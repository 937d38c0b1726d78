// The staged renewal of a contract through the real server: a technician
// stages and commits, the new contract carries the reserved number, the
// stored PDF and the elevators' own warranties; a contract is renewed once;
// a PDF kept only on a device never commits; refusals hold on the edge
// action and the procedure alike; a failed attempt's PDF is removed.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace contract_renewal_test {

// Runs contract renewals in two steps through a running test backend: staging checks the request
// and keeps it under a session id, and committing turns it into a new contract. RenewalFirm sets
// up one building with two elevators and one active contract, plus sessions for the roles that are
// tried against it. A test uploads the PDF first, stages a map that names it, then commits or
// cleans up with the same session id. The results are read from the database, because the stagings
// and the outbox live in an internal schema.
struct RenewalFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = backend.createUser("technician", {}, {}, "Ali Usta");
    // Has the same role as the first technician but is not the building's primary technician. The
    // tests use him to show that another technician cannot touch a staged renewal by knowing its
    // session id.
    TestUser otherTechnicianUser = backend.createUser("technician", {}, {}, "Veli Usta");
    TestUser ayse = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya");
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session otherTechnician = backend.signIn(otherTechnicianUser);
    Session customer = backend.signIn(ayse);
    // the technician renews the contracts of the building in his care
    QString building = text("INSERT INTO public.buildings (name, manager_id, primary_technician_id) "
                            "VALUES ('Çınar', $1::uuid, $2::uuid) RETURNING id::text",
                            {ayse.id.toUtf8(), technicianUser.id.toUtf8()});
    // The elevator ids are generated by the database, so tests compare with the returned values.
    // These initializers run SQL through backend and use building, so they have to stay below
    // both.
    QString elevatorA = text("INSERT INTO public.elevators (building_id, serial_number) VALUES ($1::uuid, 'A-1') "
                             "RETURNING id",
                             {building.toUtf8()});
    QString elevatorB = text("INSERT INTO public.elevators (building_id, serial_number) VALUES ($1::uuid, 'B-1') "
                             "RETURNING id",
                             {building.toUtf8()});
    // The fee of 2000, the title and the number all differ from what stagingMap() sends, so a
    // renewed contract that copied the old values would be noticed. The status has to be active,
    // since a contract already renewed is refused.
    QString contract = text("INSERT INTO public.contracts (document_number, title, building_id, customer_id, status, "
                            "building_name, customer_name, monthly_maintenance_fee) "
                            "VALUES ('SZL-2025-0001', 'Çınar Bakım', $1::uuid, $2::uuid, 'active', 'Çınar', 'Ayşe Kaya', 2000) "
                            "RETURNING id::text",
                            {building.toUtf8(), ayse.id.toUtf8()});

    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return backend.sql(sql, params).text(0, 0); }
    // Sends the technician role header for each session, the manager's and the customer's
    // included. A refusal of the customer therefore shows that the claimed role does not help him.
    QJsonObject call(const Session& s, const QString& action, const QJsonObject& data)
    {
        Headers headers = backend.headersFor(s);
        headers.append(QPair<QByteArray, QByteArray>("X-User-Role", "technician"));
        const QByteArray body = QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return backend.request("POST", "/functions/v1/contract-operations", body, headers).json().toObject();
    }
    // Calls a database procedure by name with its arguments as the body, without the action
    // envelope that call() uses. The refusals and the wall-time case use it to reach the same
    // rules by the second path.
    QJsonObject rpc(const Session& s, const QString& name, const QJsonObject& args)
    {
        Headers headers = backend.headersFor(s);
        headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
        const Response r = backend.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(), headers);
        return r.json().toObject();
    }
    // The object's key contains the session id, so uploads for different attempts do not collide.
    // The status is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value; the key is returned even after a failed upload.
    QString upload(const Session& s, const QString& session)
    {
        const QString key = "2026-12/contract_renewal_" + session + ".pdf";
        Headers headers = backend.headersFor(s);
        headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/pdf"));
        const Response r = backend.request("POST", "/storage/v1/object/contracts/" + key, "%PDF-1.4 renewal", headers);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return key;
    }
    // Gives 1 while the object is in the contracts bucket and 0 once it is gone, so tests can see
    // the removal itself and not just the reply about it.
    qint64 stored(const QString& key)
    {
        return text("SELECT count(*)::text FROM storage.objects WHERE bucket_id = 'contracts' AND name = $1",
                    {key.toUtf8()})
            .toLongLong();
    }
    // A valid staging request for this firm, which tests spoil one field at a time. Both elevators
    // get their own type, fee and warranty, and the fees add up to the new monthly fee: 1250.5 +
    // 1000 + 0 = 2250.5. The third entry names an elevator that the building does not have, so a
    // commit must leave it out of the links.
    QJsonObject stagingMap(const QString& session, const QString& pdfPath, const QString& number = {})
    {
        const QJsonArray elevators{
            QJsonObject{{"id", elevatorA}, {"type", "hospital"}, {"monthlyFee", 1250.5}, {"hasWarranty", true},
                        {"warrantyEndDate", "2027-06-30T00:00:00.000"}},
            QJsonObject{{"id", elevatorB}, {"type", "freight"}, {"monthlyFee", 1000}, {"hasWarranty", false}},
            QJsonObject{{"id", "elsewhere"}, {"monthlyFee", 0}}};
        QJsonObject map{{"sessionId", session},
                        {"originalContractId", contract},
                        {"newStartDate", "2026-01-01T00:00:00.000"},
                        {"newEndDate", "2027-01-01T00:00:00.000"},
                        {"newMonthlyFee", 2250.5},
                        {"newTitle", "Çınar Bakım (Yenileme)"},
                        {"contractDetails", QJsonObject{{"elevatorInfo", QJsonObject{{"count", "2"}, {"elevators", elevators}}}}},
                        {"pdfPath", pdfPath},
                        {"smsNotification", true},
                        {"emailNotification", true}};
        // Without a number the key is left out altogether instead of being sent empty, so both
        // ways of staging get used.
        if (!number.isEmpty())
            map.insert("documentNumber", number);
        return map;
    }
};

// Turns a reply into one line of text for failure messages, so the server's error is visible in
// the test's output.
QString renewalDump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QString renewalSession() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace contract_renewal_test

using namespace contract_renewal_test;

// Follows one renewal from the number draw to a repeated commit. It pins down what comes from the
// request, what is carried over from the old contract, and what changes on the old contract
// itself.
TEST(ContractRenewal, ATechnicianStagesAndCommitsTheRenewalWithTheReservedNumber)
{
    RenewalFirm f;
    // The draw comes first because the number is reserved for the user who drew it; the same
    // technician has to stage with it, as another user's number is refused.
    const QJsonObject drawn = f.call(f.technician, "generateDocumentNumber", {});
    ASSERT_TRUE(drawn.value("success").toBool()) << renewalDump(drawn).toStdString();
    const QString number = drawn.value("documentNumber").toString();
    EXPECT_TRUE(number.startsWith("SZL-")) << number.toStdString();

    const QString session = renewalSession();
    // The upload must come before staging, which looks for the PDF in storage and refuses a path
    // with no object behind it.
    const QString key = f.upload(f.technician, session);
    const QJsonObject staged = f.call(f.technician, "renewAndStageContract", f.stagingMap(session, key, number));
    ASSERT_TRUE(staged.value("success").toBool()) << renewalDump(staged).toStdString();
    // nothing is written before the commit
    EXPECT_EQ(f.text("SELECT count(*)::text FROM public.contracts"), "1");

    // The session id is all the commit sends, so whatever ends up in the new contract must have
    // been kept at staging.
    const QJsonObject committed = f.call(f.technician, "commitStagedRenewal", {{"sessionId", session}});
    ASSERT_TRUE(committed.value("success").toBool()) << renewalDump(committed).toStdString();
    const QString id = committed.value("contractId").toString();
    EXPECT_EQ(committed.value("documentNumber").toString(), number);
    // concat_ws skips NULL values, so an unfilled column shortens the text and fails the
    // comparison. The request gives a warranty for the elevators but none for the contract:
    // elevator A's 2027-06-30 has to become the contract's end date, with has_warranty shown as t,
    // although elevator B has no warranty.
    EXPECT_EQ(f.text("SELECT concat_ws('|', document_number, title, status, contract_source, original_contract_id, "
                     "monthly_maintenance_fee, file_path, has_warranty, to_char(firm.wall(warranty_end_date), "
                     "'YYYY-MM-DD'), to_char(firm.wall(contract_start_date), 'YYYY-MM-DD'), building_name, "
                     "customer_name) FROM public.contracts WHERE id = $1::uuid",
                     {id.toUtf8()})
                  .toStdString(),
              (number + "|Çınar Bakım (Yenileme)|active|renewal|" + f.contract + "|2250.5|" + key +
               "|t|2027-06-30|2026-01-01|Çınar|Ayşe Kaya")
                  .toStdString());
    // the building's carried elevators only, each with its own type
    QStringList carried{f.elevatorA, f.elevatorB};
    // The ids are generated, so their order is not known in advance; sorting them matches the
    // ORDER BY of the query. The unknown third id must not appear in the result.
    carried.sort();
    EXPECT_EQ(f.text("SELECT string_agg(elevator_id, ',' ORDER BY elevator_id) FROM public.contract_elevator_links "
                     "WHERE contract_id = $1::uuid",
                     {id.toUtf8()}),
              carried.join(','));
    // The path counts from 0, so this reads the first elevator sent. "hospital" shows that its
    // type is kept in the details of the new contract.
    EXPECT_EQ(f.text("SELECT contract_details #>> '{elevatorInfo,elevators,0,type}' FROM public.contracts "
                     "WHERE id = $1::uuid",
                     {id.toUtf8()}),
              "hospital");
    // The old contract stays as a row and just changes its status. The change record is also filed
    // under the old contract's id, with the new number in its details, so the history is looked up
    // from there.
    EXPECT_EQ(f.text("SELECT status FROM public.contracts WHERE id = $1::uuid", {f.contract.toUtf8()}), "renewed");
    EXPECT_EQ(f.text("SELECT change_type || ':' || (change_details ->> 'new_document_number') FROM public.contract_changes "
                     "WHERE contract_id = $1::uuid",
                     {f.contract.toUtf8()}),
              "contract_renewed:" + number);
    // the same commit sent again finds its first answer and renews nothing twice
    const QString renewals = f.text("SELECT count(*) FROM public.contracts");
    const QJsonObject again = f.call(f.technician, "commitStagedRenewal", {{"sessionId", session}});
    // The repeated commit answers with "existing" set instead of an error, so a caller that lost
    // the first reply can send it again. The count taken before it must stay the same.
    EXPECT_TRUE(again.value("existing").toBool()) << QJsonDocument(again).toJson().toStdString();
    EXPECT_EQ(f.text("SELECT count(*) FROM public.contracts"), renewals);
}

// The rule is enforced at both steps. Two attempts can be staged while the contract is still
// active, so the commit has to check again; once one is committed, staging refuses too.
TEST(ContractRenewal, AContractIsRenewedOnce)
{
    RenewalFirm f;
    // Each attempt has its own session id and its own PDF, so the second one can fail only because
    // of the contract they share.
    const QString first = renewalSession();
    const QString second = renewalSession();
    // two attempts staged side by side: the first commit wins, the second is refused
    ASSERT_TRUE(f.call(f.technician, "renewAndStageContract", f.stagingMap(first, f.upload(f.technician, first)))
                    .value("success")
                    .toBool());
    // The second attempt is the manager's, so the two attempts have different stagers, and staging
    // one does not block the other.
    ASSERT_TRUE(f.call(f.manager, "renewAndStageContract", f.stagingMap(second, f.upload(f.manager, second)))
                    .value("success")
                    .toBool());
    ASSERT_TRUE(f.call(f.technician, "commitStagedRenewal", {{"sessionId", first}}).value("success").toBool());
    const QJsonObject again = f.call(f.manager, "commitStagedRenewal", {{"sessionId", second}});
    // toBool(true) returns true when "success" is missing or not a boolean. With that default an
    // empty or broken reply fails the check instead of passing as a refusal.
    EXPECT_FALSE(again.value("success").toBool(true));
    EXPECT_EQ(again.value("error").toString(), "Bu sözleşme zaten yenilenmiş");
    // and a new attempt is refused at staging already, on the procedure path too
    const QString third = renewalSession();
    const QJsonObject staged = f.call(f.technician, "renewAndStageContract", f.stagingMap(third, f.upload(f.technician, third)));
    EXPECT_EQ(staged.value("error").toString(), "Bu sözleşme zaten yenilenmiş") << renewalDump(staged).toStdString();
    // Counts the renewals by the contract they came from. Three attempts were started and one row
    // may exist.
    EXPECT_EQ(f.text("SELECT count(*)::text FROM public.contracts WHERE original_contract_id = $1::uuid",
                     {f.contract.toUtf8()}),
              "1");
}

// The cases share one firm, so each has to leave the contract active and uncommitted for the next
// one. Staging is tried first and then a commit of the same session, which must find nothing to
// commit.
TEST(ContractRenewal, StagingRefusalsOnTheEdgeActionAndTheProcedure)
{
    RenewalFirm f;
    struct Case {
        const char* name;
        // A function and not a finished map, because some cases must upload a file or draw a
        // number first, and the path depends on the session id made inside the loop.
        std::function<QJsonObject(RenewalFirm&, const QString&)> data;
        // A pointer to a member says which of the firm's sessions sends the request, without
        // needing a firm when the table is written.
        Session RenewalFirm::*session;
        // Null where the test does not fix the wording at staging; the loop then asks just for
        // some non-empty error.
        const char* error;
    };
    const std::vector<Case> cases{
        {"a PDF kept only on the device",
         [](RenewalFirm& x, const QString& s) { return x.stagingMap(s, "local:///tmp/contract_renewal_" + s + ".pdf"); },
         &RenewalFirm::technician, "Sözleşme PDF dosyası sunucuya yüklenmemiş"},
        {"a PDF that was never stored",
         [](RenewalFirm& x, const QString& s) { return x.stagingMap(s, "2026-12/contract_renewal_" + s + ".pdf"); },
         &RenewalFirm::technician, "Sözleşme PDF dosyası sunucuda bulunamadı"},
        {"the end before the start",
         [](RenewalFirm& x, const QString& s) {
             // The PDF is really uploaded here, so the request gets past the file check and the
             // dates are what stop it. The start stays 2026-01-01, and an end of 2025-12-31 lies
             // one day before it.
             QJsonObject m = x.stagingMap(s, x.upload(x.technician, s));
             m.insert("newEndDate", "2025-12-31T00:00:00.000");
             return m;
         },
         &RenewalFirm::technician, "Bitiş tarihi başlangıç tarihinden sonra olmalıdır"},
        {"a negative fee",
         [](RenewalFirm& x, const QString& s) {
             // Again with a stored PDF and valid dates, so the negative fee is the single field
             // that differs from a good request.
             QJsonObject m = x.stagingMap(s, x.upload(x.technician, s));
             m.insert("newMonthlyFee", -5);
             return m;
         },
         &RenewalFirm::technician, "Aylık ücret geçersiz"},
        {"a number another user reserved",
         [](RenewalFirm& x, const QString& s) {
             // The manager draws the number and the technician stages with it. The number exists
             // and has the right form; it is refused because it is reserved for somebody else.
             const QString theirs = x.call(x.manager, "generateDocumentNumber", {}).value("documentNumber").toString();
             return x.stagingMap(s, x.upload(x.technician, s), theirs);
         },
         &RenewalFirm::technician, "Belge numarası geçersiz"},
        {"a building manager", [](RenewalFirm& x, const QString& s) { return x.stagingMap(s, "2026-12/x.pdf"); },
         &RenewalFirm::customer, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString session = renewalSession();
        // The member access in c.session binds tighter than .*, so this reads as f.*(c.session).
        // data() runs before the request goes out, and with it the uploads and the number draw of
        // the case.
        const QJsonObject reply = f.call(f.*c.session, "renewAndStageContract", c.data(f, session));
        EXPECT_FALSE(reply.value("success").toBool(true)) << renewalDump(reply).toStdString();
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
        if (c.error) {
            EXPECT_EQ(reply.value("error").toString(), QString::fromUtf8(c.error));
        }
        // A refused staging must leave nothing behind under its session id, otherwise the commit
        // would get round the check that had just failed.
        EXPECT_FALSE(f.call(f.*c.session, "commitStagedRenewal", {{"sessionId", session}}).value("success").toBool(true));
    }
    // the building manager is refused on the procedures too, and the number draw
    const QJsonObject rpc = f.rpc(f.customer, "commit_staged_renewal", {{"session_id", renewalSession()}});
    EXPECT_EQ(rpc.value("error").toString(), "Sözleşme yenileme yetkiniz yok");
    // The number draw is tried on the procedure and on the edge action, since a rule kept on one
    // path alone would leave the other one open to the customer.
    EXPECT_FALSE(f.rpc(f.customer, "generate_contract_document_number", {}).value("success").toBool(true));
    EXPECT_FALSE(f.call(f.customer, "generateDocumentNumber", {}).value("success").toBool(true));
    // staged rows are not a table anyone reads or writes
    Headers headers = f.backend.headersFor(f.technician);
    // Asked with the technician's session, a user who may stage renewals, so the refusal concerns
    // the table and not his role.
    EXPECT_NE(f.backend.request("GET", "/rest/v1/contract_renewal_stagings", {}, headers).status, 200);
    // Read after all the cases: still the one contract from the setup, and it is still active, so
    // no refused attempt marked it as renewed.
    EXPECT_EQ(f.text("SELECT count(*)::text FROM public.contracts"), "1");
    EXPECT_EQ(f.text("SELECT status FROM public.contracts WHERE id = $1::uuid", {f.contract.toUtf8()}), "active");
}

// A staging belongs to the user who made it. The test first lets a stranger try, then the owner,
// and then checks that cleanup spares the file of a renewal already committed.
TEST(ContractRenewal, OnlyTheStagerCommitsOrCleansUpAndCleanupRemovesTheOrphanPdf)
{
    RenewalFirm f;
    const QString session = renewalSession();
    const QString key = f.upload(f.technician, session);
    // No document number is passed here, so staging also has to accept a request without one.
    ASSERT_TRUE(f.call(f.technician, "renewAndStageContract", f.stagingMap(session, key)).value("success").toBool());
    // another technician can neither commit nor drop it, nor remove its file
    EXPECT_EQ(f.call(f.otherTechnician, "commitStagedRenewal", {{"sessionId", session}}).value("error").toString(),
              "Hazırlanmış yenileme bulunamadı");
    // The reply is not looked at; what counts is that the file and the staged row are both still
    // there afterwards.
    f.call(f.otherTechnician, "cleanupStagedRenewal", {{"sessionId", session}});
    EXPECT_EQ(f.stored(key), 1);
    EXPECT_EQ(f.text("SELECT count(*)::text FROM internal.contract_renewal_stagings"), "1");

    const QJsonObject cleaned = f.call(f.technician, "cleanupStagedRenewal", {{"sessionId", session}});
    EXPECT_TRUE(cleaned.value("success").toBool()) << renewalDump(cleaned).toStdString();
    // The reply must report one file, and the two checks after it confirm that the object and the
    // staged row are gone. Leaving either behind would mean a PDF without a contract, or a staging
    // that points to a missing file.
    EXPECT_EQ(cleaned.value("removedFiles").toInt(), 1);
    EXPECT_EQ(f.stored(key), 0);
    EXPECT_EQ(f.text("SELECT count(*)::text FROM internal.contract_renewal_stagings"), "0");
    // The owner himself cannot commit after the cleanup, so dropping a staging is final for that
    // session id.
    EXPECT_FALSE(f.call(f.technician, "commitStagedRenewal", {{"sessionId", session}}).value("success").toBool(true));

    // a committed renewal's file is never an orphan
    const QString kept = renewalSession();
    // The second attempt has a new session id and a new file. It works on the same contract, which
    // the cleaned-up attempt must have left active.
    const QString keptKey = f.upload(f.technician, kept);
    f.call(f.technician, "renewAndStageContract", f.stagingMap(kept, keptKey));
    ASSERT_TRUE(f.call(f.technician, "commitStagedRenewal", {{"sessionId", kept}}).value("success").toBool());
    // Cleanup after a commit must not touch the PDF, because the new contract's file_path now
    // points to it. The reply reports 0 files and the object is still stored.
    EXPECT_EQ(f.call(f.technician, "cleanupStagedRenewal", {{"sessionId", kept}}).value("removedFiles").toInt(), 0);
    EXPECT_EQ(f.stored(keptKey), 1);
}

// The customer hears of the renewal by SMS and e-mail as the attempt asked,
// each only when he wants that channel.
TEST(ContractRenewal, TheCustomerHearsOfTheRenewalAsAskedAndAsHeChose)
{
    // The ask flags belong to the request and the want flags to the customer's profile. A channel
    // is queued when both are true, and each channel is decided separately.
    struct Case {
        const char* name;
        bool askSms, askEmail, wantsSms, wantsEmail;
        // The query sorts by channel name, so with both queued the text is "email,sms". An empty
        // string means that nothing was queued.
        const char* queued;  // channels in the outbox, in order
    };
    const Case cases[] = {
        {"both asked and wanted", true, true, true, true, "email,sms"},
        {"neither asked", false, false, true, true, ""},
        {"SMS only asked", true, false, true, true, "sms"},
        {"the customer wants no SMS", true, true, false, true, "email"},
        {"the customer wants no e-mail", true, true, true, false, "sms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new firm for each case, because the contract can be renewed once and the outbox has to
        // start without messages from the case before.
        RenewalFirm f;
        // The parameters are text, so the flags are sent as "true" or "false" and cast in the
        // query. A phone number is set here, as the profile was created without one.
        f.backend.sql("UPDATE public.profiles SET phone = '05551234567', sms_notification = $2::boolean, "
                      "email_notification = $3::boolean WHERE id = $1::uuid",
                      {f.ayse.id.toUtf8(), c.wantsSms ? "true" : "false", c.wantsEmail ? "true" : "false"});
        const QString session = renewalSession();
        QJsonObject map = f.stagingMap(session, f.upload(f.technician, session));
        // Replaces the true that stagingMap() sets for both channels, so the case alone decides
        // what is asked for.
        map.insert("smsNotification", c.askSms);
        map.insert("emailNotification", c.askEmail);
        ASSERT_TRUE(f.call(f.technician, "renewAndStageContract", map).value("success").toBool());
        const QJsonObject committed = f.call(f.technician, "commitStagedRenewal", {{"sessionId", session}});
        ASSERT_TRUE(committed.value("success").toBool()) << renewalDump(committed).toStdString();
        // string_agg over no rows gives NULL, and coalesce turns it into the empty string that the
        // "neither asked" case expects. The filter on the new contract's id leaves out messages
        // about anything else.
        EXPECT_EQ(f.text("SELECT coalesce(string_agg(channel, ',' ORDER BY channel), '') FROM internal.outbox "
                         "WHERE data ->> 'contract_id' = $1",
                         {committed.value("contractId").toString().toUtf8()}),
                  QString::fromLatin1(c.queued));
        // The text is checked just in the cases that queue an SMS, since otherwise there is no row
        // to read. The end sent was 2027-01-01 at midnight without a zone, and the message must
        // say 01.01.2027; the UTC day of that instant would be 31.12.2026.
        if (QByteArray(c.queued).contains("sms")) {
            EXPECT_EQ(f.text("SELECT body FROM internal.outbox WHERE channel = 'sms'"),
                      "Sayın Ayşe Kaya, Çınar bakım sözleşmeniz 01.01.2027 tarihine kadar yenilenmiştir.");
        }
    }
}

// The renewed period is the instants sent, whichever form they come in: the
// program's UTC text, a wall time without a zone (the firm's), a text with
// its offset, or the procedure's wall times; the change record and the
// customer's SMS name the firm's days. The period runs from midnight of
// 1 January to the last moment of 31 December in Istanbul, whose UTC day
// and hour differ at both ends.
TEST(ContractRenewal, TheRenewedPeriodIsTheInstantsSentInEveryForm)
{
    // start and end are the texts exactly as sent. procedure selects the path: true stages through
    // the database procedure, false through the edge action.
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        bool procedure;
    };
    // Four spellings of one period. Istanbul is three hours ahead of UTC, so 2025-12-31T21:00Z is
    // 2026-01-01 00:00 there, and 20:59:59Z on 31 December is 23:59:59. A text without a zone has
    // to be read as Istanbul time, or the stored instant would be three hours off.
    const Case cases[] = {
        {"the program's UTC texts", "2025-12-31T21:00:00.000Z", "2026-12-31T20:59:59.000Z", false},
        {"wall times without a zone", "2026-01-01T00:00:00.000", "2026-12-31T23:59:59.000", false},
        {"texts with their offset", "2026-01-01T00:00:00.000+03:00", "2026-12-31T23:59:59+03:00", false},
        {"the procedure's wall times", "2026-01-01T00:00:00", "2026-12-31T23:59:59", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenewalFirm f;
        // Just the phone is set, and the notification choices stay as the profile was created. The
        // SMS check at the end therefore relies on a new profile accepting SMS.
        f.backend.sql("UPDATE public.profiles SET phone = '05551234567' WHERE id = $1::uuid", {f.ayse.id.toUtf8()});
        const QString session = renewalSession();
        const QString key = f.upload(f.technician, session);
        QJsonObject staged;
        // The procedure takes other argument names than the edge action, so its request is built
        // by hand; the map supplies just the contract details. The notification flags are not
        // passed, and an SMS is still expected.
        if (c.procedure) {
            const QJsonObject map = f.stagingMap(session, key);
            staged = f.rpc(f.technician, "stage_contract_renewal",
                           {{"session_id", session}, {"original_contract_id", f.contract}, {"new_start_date", c.start},
                            {"new_end_date", c.end}, {"new_monthly_fee", 2250.5}, {"new_title", "Çınar Bakım (Yenileme)"},
                            {"contract_details", map.value("contractDetails")}, {"pdf_path", key}});
        } else {
            QJsonObject map = f.stagingMap(session, key);
            map.insert("newStartDate", c.start);
            map.insert("newEndDate", c.end);
            staged = f.call(f.technician, "renewAndStageContract", map);
        }
        ASSERT_TRUE(staged.value("success").toBool()) << renewalDump(staged).toStdString();
        // Both paths commit through the edge action, so a staging made by the procedure must be
        // usable there.
        const QJsonObject committed = f.call(f.technician, "commitStagedRenewal", {{"sessionId", session}});
        ASSERT_TRUE(committed.value("success").toBool()) << renewalDump(committed).toStdString();
        const QByteArray id = committed.value("contractId").toString().toUtf8();
        // Converting to UTC in the query makes the result independent of the connection's time
        // zone. Every case must give the same two instants, whichever form was sent.
        EXPECT_EQ(f.text("SELECT to_char(contract_start_date AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') || ' / ' || "
                         "to_char(contract_end_date AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') "
                         "FROM public.contracts WHERE id = $1::uuid",
                         {id}),
                  "2025-12-31 21:00:00 / 2026-12-31 20:59:59");
        // The record is filed under the old contract and holds the days as text. The start is the
        // telling one: its UTC day is 31.12.2025, so 01.01.2026 appears only if the day is taken
        // in the firm's time zone.
        EXPECT_EQ(f.text("SELECT (change_details ->> 'new_start_date') || ' / ' || (change_details ->> 'new_end_date') "
                         "FROM public.contract_changes WHERE contract_id = $1::uuid AND change_type = 'contract_renewed'",
                         {f.contract.toUtf8()}),
                  "01.01.2026 / 31.12.2026");
        // The outbox of this new firm should hold one SMS, so the query needs no filter by
        // contract. The day in it is the end date of the period in day.month.year form.
        EXPECT_EQ(f.text("SELECT body FROM internal.outbox WHERE channel = 'sms'"),
                  "Sayın Ayşe Kaya, Çınar bakım sözleşmeniz 31.12.2026 tarihine kadar yenilenmiştir.");
    }
}
