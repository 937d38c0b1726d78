// The staged creation of a new contract through the real local backend: the
// service's stages and its result, what the database holds after a success
// and after each stage's failure, the upload retries and fallbacks, and the
// backend's refusals on the edge action and on the procedure path alike.
#include "contract_creation_world.h"

#include "screens/contracts/new_contract/widgets/contract_creation_progress_widget.h"
#include "services/create_check.h"
#include "support/first_answers.h"
#include "support/wait_for.h"

#include <QPushButton>

using namespace creation_test;

namespace {

// Records the order of stages through the changed signal, so the stage the service holds before
// its first signal is not in the list. The list is held by reference and must still exist whenever
// the service emits; the service is also the context object, so the connection ends with it.
void creationStagesSeen(ContractCreationServiceV2& service, QList<ContractCreationStage>& stages)
{
    QObject::connect(&service, &ContractCreationServiceV2::changed, &service, [&service, &stages] {
        // A signal that finds the stage unchanged adds nothing: checkingInternet,
        // checkingInternet, preparingData gives two entries. Only neighbours are compared, so a
        // stage entered again later would show up a second time.
        if (stages.isEmpty() || stages.last() != service.currentStage())
            stages.append(service.currentStage());
    });
}

} // namespace

// Runs the whole creation once with a number drawn beforehand, then reads each made row back from
// the database by the ids in the result and the input, so the service's own word is not taken for
// it.
TEST(StagedContractCreation, CreatesCustomerBuildingElevatorsAndContractUnderThePrintedNumber)
{
    CreationWorld w;
    CreationInput in;
    // The number has to be drawn before the run by the same signed-in user: staging refuses a
    // number the caller did not draw, as a case further down shows.
    const QString number = w.drawNumber();
    in.contract["documentNumber"] = number;
    auto service = w.service();
    QList<ContractCreationStage> stages;
    creationStagesSeen(*service, stages);

    const ContractCreationResult result = in.run(*service);
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    // The lists are compared whole, so a skipped stage, a repeated one or a changed order fails,
    // not only a missing end.
    EXPECT_EQ(stages, (QList<ContractCreationStage>{ContractCreationStage::checkingInternet,
                                                    ContractCreationStage::preparingData,
                                                    ContractCreationStage::generatingPdf,
                                                    ContractCreationStage::uploadingPdf,
                                                    ContractCreationStage::stagingData,
                                                    ContractCreationStage::committingToDatabase,
                                                    ContractCreationStage::completed}));
    EXPECT_EQ(service->progress(), 100);
    EXPECT_FALSE(service->isProcessing());
    ASSERT_TRUE(result.contractId);
    // The ids are the ones the input already carried, in the input's order; the backend keeps them
    // and does not hand out its own.
    EXPECT_EQ(result.elevatorIds, (QStringList{in.elevators[0].id, in.elevators[1].id}));

    const QByteArray id = result.contractId->toUtf8();
    // the number printed on the PDF is the stored one; fee and warranty come from the elevators
    EXPECT_EQ(w.text("SELECT document_number FROM public.contracts WHERE id = $1::uuid", {id}), number);
    // Compared as text, so the stored amount must match to the character.
    EXPECT_EQ(w.text("SELECT monthly_maintenance_fee::text FROM public.contracts WHERE id = $1::uuid", {id}), "2750.5");
    EXPECT_EQ(w.text("SELECT has_warranty::text FROM public.contracts WHERE id = $1::uuid", {id}), "true");
    // the instants as the form held them: the firm's midnight, not three hours later
    EXPECT_EQ(w.text("SELECT to_char(firm.wall(warranty_end_date), 'YYYY-MM-DD HH24:MI') || ' / ' || "
                     "to_char(firm.wall(contract_start_date), 'YYYY-MM-DD HH24:MI') FROM public.contracts "
                     "WHERE id = $1::uuid",
                     {id}),
              "2027-06-30 00:00 / 2026-01-01 00:00");
    // The creator is looked up through the account's e-mail and compared inside SQL. A null in a
    // || chain makes the whole text null, so a missing status, source or creator fails here too.
    EXPECT_EQ(w.text("SELECT status || '/' || contract_source || '/' || "
                     "(created_by = (SELECT id FROM auth.users WHERE email = $2))::text "
                     "FROM public.contracts WHERE id = $1::uuid",
                     {id, w.account("technician").email.toUtf8()}),
              "active/new/true");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contract_elevator_links WHERE contract_id = $1::uuid", {id}), 2);
    // the customer's account: a building manager, managing the new building
    EXPECT_EQ(w.text("SELECT role || '/' || name FROM public.profiles WHERE id = $1::uuid", {in.customer.id.toUtf8()}),
              "buildingManager/" + in.customer.fullName);
    EXPECT_EQ(w.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {in.building.id.toUtf8()}),
              in.customer.id);
    // Sorted inside string_agg, as without it the order of the block names would depend on how the
    // rows are read.
    EXPECT_EQ(w.text("SELECT string_agg(name, ',' ORDER BY name) FROM public.blocks WHERE building_id = $1::uuid",
                     {in.building.id.toUtf8()}),
              "A Blok,B Blok");
    // Both elevators must hang on a block and carry a label made of the block's name and a serial
    // number; one with a null block_id drops out of the count and gives 1.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid AND block_id IS NOT NULL "
                      "AND custom_label LIKE '% Blok Asansör - SN-%'",
                      {in.building.id.toUtf8()}),
              2);
    // the file the contract names is in the bucket; the stage and the number's reservation are spent
    EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects o JOIN public.contracts c ON c.file_path = o.name "
                      "WHERE o.bucket_id = 'contracts' AND c.id = $1::uuid",
                      {id}),
              1);
    // Counts the whole table without a session filter, so it also relies on the world starting
    // with no stagings.
    EXPECT_EQ(w.count("SELECT count(*) FROM internal.contract_creation_stagings", {}), 0);
    EXPECT_EQ(w.count("SELECT count(*) FROM internal.contract_document_numbers WHERE document_number = $1",
                      {number.toUtf8()}),
              0);
}

// A manager's contract goes to the technician he chose on the review: the
// building, its elevators and the technician's list; a technician who is no
// longer active is refused and nothing is made.
TEST(StagedContractCreation, AManagersContractGoesToTheTechnicianHeChose)
{
    // The two cases differ in one flag only: passive switches the technician off beforehand, made
    // says whether the contract is then expected.
    const struct {
        const char* name;
        bool passive;
        bool made;
    } cases[] = {{"an active technician", false, true}, {"a passive technician", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, signed in as a manager, so the technician switched off in one
        // case cannot affect another.
        CreationWorld w(QStringLiteral("manager"));
        // The input wants an id, so it is looked up by e-mail; the same text then serves as the
        // expected value in the checks below.
        const QString chosen = w.text("SELECT id::text FROM auth.users WHERE email = $1",
                                      {w.account("technician", 1).email.toUtf8()});
        // Switched off only after his id was read: the id names a real account in both cases, and
        // is_active alone decides the outcome.
        if (c.passive)
            w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {chosen.toUtf8()});
        CreationInput in;
        in.building.primaryTechnicianId = chosen;
        const ContractCreationResult result = in.run(*w.service());
        EXPECT_EQ(result.success, c.made) << result.error.value_or("").toStdString();
        const QByteArray building = in.building.id.toUtf8();
        // After a refusal there must be no building at all, and the remaining checks read the
        // building's rows, so the case ends here.
        if (!c.made) {
            EXPECT_EQ(result.error.value_or(""), "Sorumlu teknisyen bulunamadı");
            EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE id = $1::uuid", {building}), 0);
            continue;
        }
        EXPECT_EQ(w.text("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {building}),
                  chosen);
        EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid "
                          "AND technician_id = $2::uuid",
                          {building, chosen.toUtf8()}),
                  2);
        // The link is kept on both sides: the building names its technician, and his profile lists
        // the building. With a null list ANY gives null and not true, so a profile that was never
        // updated fails as well.
        EXPECT_EQ(w.text("SELECT ($1 = ANY (building_ids))::text FROM public.profiles WHERE id = $2::uuid",
                         {building, chosen.toUtf8()}),
                  "true");
    }
}

// No documentNumber is set here, unlike in the first test, so the number can only come from the
// commit. The customer is a building manager who is already in the database.
TEST(StagedContractCreation, WithoutANumberTheCommitIssuesOneAndAnExistingCustomerIsReused)
{
    CreationWorld w;
    CreationInput in;
    // Needs at least one building manager in the world's data; the oldest is taken so that the
    // choice stays the same from run to run.
    const QString customerId = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' "
                                      "ORDER BY created_at LIMIT 1");
    // Id and e-mail must come from the same profile: an e-mail that belongs to another account
    // makes staging refuse.
    in.customer.id = customerId;
    in.customer.email = w.text("SELECT email FROM public.profiles WHERE id = $1::uuid", {customerId.toUtf8()});
    // Counted before the run, so an equal count afterwards proves that no second profile was made
    // for the customer.
    const qint64 profiles = w.count("SELECT count(*) FROM public.profiles", {});
    auto service = w.service();
    const ContractCreationResult result = in.run(*service);
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    EXPECT_EQ(w.count("SELECT count(*) FROM public.profiles", {}), profiles);
    EXPECT_EQ(w.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {in.building.id.toUtf8()}),
              customerId);
    // Only the prefix can be checked, since the rest of the number is chosen during the commit and
    // is not known here.
    EXPECT_TRUE(w.text("SELECT document_number FROM public.contracts WHERE id = $1::uuid",
                       {result.contractId->toUtf8()})
                    .startsWith("SZL-"));
}

// Each stage's failure: the dialog's texts, the result, what the backend was
// asked and that the database holds nothing of the attempt.
TEST(StagedContractCreation, EachStagesFailureLeavesNothingMade)
{
    // One failure and all that must be seen of it. The message must match exactly, details and
    // error only at their start. An empty details means that the service must report none, not
    // that they go unchecked.
    struct Case {
        const char* name;
        // Brings about the failure by changing the world, the input or both; it runs before
        // anything is counted.
        std::function<void(CreationWorld&, CreationInput&)> arrange;
        QString message;
        std::optional<QString> details;  // prefix
        QString error;                   // prefix
        bool cleanupSent;
    };
    // The cases follow the order of the stages: connection, data, PDF, upload, staging, commit.
    // The later a failure comes, the more there is that could be left behind.
    const QList<Case> cases{
        {"no connection", [](CreationWorld& w, CreationInput&) { w.probeLink.kinds = {ConnectionKind::None}; },
         "İnternet bağlantısı yok", std::nullopt, "İnternet bağlantısı gereklidir.", false},
        {"unstable connection",
         [](CreationWorld& w, CreationInput&) {
             // One lookup that resolves followed by two that fail makes the connection unstable;
             // it is told apart from having none, and both the message and the error differ.
             w.probeLink.lookups = {test::FakeConnectivity::resolved(), test::FakeConnectivity::socketFailure(),
                                    test::FakeConnectivity::socketFailure()};
         },
         "İnternet bağlantısı kararsız", std::nullopt, "İnternet bağlantınız kararsız görünüyor.", false},
        {"invalid data: the first broken rule",
         [](CreationWorld&, CreationInput& in) {
             // Two rules are broken at once and only the phone is reported: validation stops at
             // the first broken rule, and the customer's phone comes before the building's name.
             in.customer.phone.clear();
             in.building.name.clear();
         },
         "Veri doğrulama hatası", std::nullopt, "Telefon numarası boş olamaz", false},
        {"an elevator without brand, numbered from 1",
         [](CreationWorld&, CreationInput& in) { in.elevators[1].brand = " "; }, "Veri doğrulama hatası",
         std::nullopt, "Asansör 2: Üretici firma boş olamaz", false},
        {"empty PDF", [](CreationWorld&, CreationInput& in) { in.pdf.clear(); }, "PDF oluşturulamadı", std::nullopt,
         "PDF oluşturulamadı", false},
        {"an upload only queued (storage offline) three times",
         [](CreationWorld& w, CreationInput&) { w.storageLink.kinds = {ConnectionKind::None}; }, "PDF yüklenemedi",
         "PDF yüklenemedi (3 deneme başarısız): PDF could not be uploaded to server (queued for a later upload)",
         "PDF yüklenemedi (3 deneme başarısız)", false},
        {"staging refused: the e-mail belongs to another account",
         [](CreationWorld& w, CreationInput& in) {
             // The customer keeps the new id of the input, so the e-mail found in the database
             // belongs to somebody else's account.
             in.customer.email = w.text("SELECT email FROM public.profiles WHERE role = 'manager' LIMIT 1");
         },
         "Veri hazırlama başarısız", "Bu e-posta adresi başka bir hesapta kayıtlı",
         "Bu e-posta adresi başka bir hesapta kayıtlı", false},
        {"staging refused: the customer id names a staff account",
         [](CreationWorld& w, CreationInput& in) {
             // Here the id exists already, so the account checks below must expect one row and not
             // none; hadAccount takes care of that.
             in.customer.id = w.text("SELECT id::text FROM public.profiles WHERE role = 'manager' LIMIT 1");
         },
         "Veri hazırlama başarısız", "Bu hesap bir müşteri hesabı değil", "Bu hesap bir müşteri hesabı değil", false},
        {"staging refused: a number the caller did not draw",
         [](CreationWorld&, CreationInput& in) { in.contract["documentNumber"] = "SZL-1999-0001"; },
         "Veri hazırlama başarısız", "Belge numarası geçersiz", "Belge numarası geçersiz", false},
        {"commit fails halfway (the contract cannot be written)",
         [](CreationWorld& w, CreationInput&) {
             // The trigger refuses the contract's row inside the commit, so whatever the commit
             // wrote before it, such as the building and its elevators, has to be undone with it.
             // The function must exist before the trigger that names it.
             w.b.server.sql("CREATE FUNCTION internal.test_refuse_contract() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'disk full'; END $$");
             w.b.server.sql("CREATE TRIGGER test_refuse_contract BEFORE INSERT ON public.contracts "
                            "FOR EACH ROW EXECUTE FUNCTION internal.test_refuse_contract()");
         },
         "Veritabanına kaydetme başarısız", "Sözleşme kaydedilemedi: disk full", "Sözleşme kaydedilemedi: disk full",
         true},
        // a gateway failure is no answer: the commit may have run, so its
        // staging stays for the next attempt's check, and nothing is made
        {"the commit and its check answered by a failing gateway",
         [](CreationWorld& w, CreationInput&) {
             // The fault answers each call of this action, so the check that follows the commit
             // meets the same 502 and the outcome stays open. That is why this case expects no
             // cleanup.
             w.b.server.faults().failAction("contract-operations", "commitStagedContract", "gateway down", 502);
         },
         "Kayıt durumu bilinmiyor", "Sunucu şu anda isteği yerine getiremiyor (hata 502). Kaydın durumu henüz bilinmiyor",
         "Sunucu şu anda isteği yerine getiremiyor (hata 502). Kaydın durumu henüz bilinmiyor", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, because triggers, faults and the state of the links would
        // otherwise carry over into the next one.
        CreationWorld w;
        CreationInput in;
        // Arranged before the counts and before the service is made, so the counts describe the
        // state from which the attempt starts.
        c.arrange(w, in);
        const qint64 objects = w.count("SELECT count(*) FROM storage.objects", {});
        // 0 for a customer with a new id, 1 where the case uses the id of an existing account. The
        // counts after the attempt must equal it, so an existing account must also survive the
        // failure.
        const qint64 hadAccount =
            w.count("SELECT count(*) FROM auth.users WHERE id = $1::uuid", {in.customer.id.toUtf8()});
        auto service = w.service();
        const ContractCreationResult result = in.run(*service);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(service->currentStage(), ContractCreationStage::failed);
        EXPECT_EQ(service->currentMessage(), c.message);
        // Progress falls back to 0 on a failure in any stage, also after a late one such as the
        // commit, which runs at 90.
        EXPECT_EQ(service->progress(), 0);
        if (c.details)
            EXPECT_TRUE(service->errorDetails().value_or("").startsWith(*c.details))
                << service->errorDetails().value_or("<none>").toStdString();
        else
            EXPECT_FALSE(service->errorDetails());
        EXPECT_TRUE(result.error.value_or("").startsWith(c.error)) << result.error.value_or("<none>").toStdString();
        EXPECT_FALSE(service->isProcessing());
        // Cleanup is asked for exactly once, and only when the commit was clearly refused. Before
        // that nothing is staged, and after an unclear answer the staging is still needed.
        EXPECT_EQ(w.b.server.functionCalls("contract-operations", "cleanupStagedContract").size(), c.cleanupSent ? 1 : 0);
        // nothing of the attempt was made, and a cleaned-up attempt leaves no file behind
        EXPECT_EQ(w.count("SELECT count(*) FROM public.profiles WHERE id = $1::uuid", {in.customer.id.toUtf8()}),
                  hadAccount);
        EXPECT_EQ(w.count("SELECT count(*) FROM auth.users WHERE id = $1::uuid", {in.customer.id.toUtf8()}), hadAccount);
        EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE id = $1::uuid", {in.building.id.toUtf8()}), 0);
        EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators WHERE id = $1", {in.elevators[0].id.toUtf8()}), 0);
        EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts WHERE id = $1::uuid",
                          {in.contract.value("id").toString().toUtf8()}),
                  0);
        // Files are compared only for a cleaned-up attempt. A refused staging comes after the
        // upload, so the file count is not checked there.
        if (c.cleanupSent) {
            EXPECT_EQ(w.count("SELECT count(*) FROM internal.contract_creation_stagings", {}), 0);
            EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects", {}), objects);
        }
    }
}

// The backend makes the contract but the commit's answer is lost on the
// way, and so is its check's: the attempt says the outcome is not known yet
// (never to try again) and keeps what it staged; the next attempt under the
// same session finds the contract instead of making a second customer,
// building and contract. One lost answer alone is checked at once.
TEST(StagedContractCreation, AContractWhoseCommitAnswersWereLostIsCheckedAndMadeOnce)
{
    // With 1 the check after the lost commit gets its answer and the creation succeeds; with 2 the
    // check is lost as well and the attempt ends with an unknown outcome.
    for (const int lost : {1, 2}) {
        SCOPED_TRACE(lost == 1 ? "the commit's answer lost" : "the commit's and its check's answers lost");
        CreationWorld w(QStringLiteral("technician"), true);
        CreationInput in;
        auto service = w.service();
        // Each message is kept as it comes, since the one shown while checking is soon replaced
        // and could not be read from the service afterwards.
        QStringList messages;
        QObject::connect(service.get(), &ContractCreationServiceV2::changed,
                         [&] { messages.append(service->currentMessage()); });
        // Staging goes to the same function by the same path, so the commits are counted by their
        // action's name.
        const auto commits = [&] { return w.b.calls("contract-operations", "commitStagedContract"); };
        // Must be set before the creation starts, or an answer could slip through before the
        // holding begins.
        w.b.held->holdAnswersTo("POST /functions/v1/contract-operations");
        // Started without waiting for the result, because the answers have to be dropped while the
        // creation is running.
        auto creating = in.start(*service);
        // lost until the program checks, or until it gives up too
        ASSERT_TRUE(test::loseAnswersWhile(*w.b.held, commits, [&] {
            // True as long as answers are still to be lost. For one lost answer it turns false
            // when the checking message appears, so the check's own answer arrives; for two it
            // stays true until the service reports the outcome as unknown.
            return lost == 1 ? !messages.contains(CreateCheck::checking) : !service->outcomeUnknown();
        }));
        const ContractCreationResult result = test::waitFor(std::move(creating));
        EXPECT_TRUE(messages.contains(CreateCheck::checking));
        const backend::PgParams building{in.building.name.toUtf8()};
        // Looks for the building by name and not by id, so a second building made under another id
        // would be counted too and give 2.
        const QByteArray made = "SELECT count(*) FROM public.contracts c JOIN public.buildings b ON b.id = c.building_id "
                                "WHERE b.name = $1";
        EXPECT_EQ(w.count(made, building), 1);
        if (lost == 1) {
            ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
            EXPECT_EQ(result.elevatorIds, (QStringList{in.elevators[0].id, in.elevators[1].id}));
            continue;
        }
        EXPECT_FALSE(result.success);
        // An unknown outcome is a failure with its own flag, so a caller can tell it from a
        // refusal, after which trying again does no harm.
        EXPECT_TRUE(result.outcomeUnknown);
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(result.error->contains("Kaydın durumu henüz bilinmiyor")) << result.error->toStdString();
        // Compared without regard to case, so the invitation to try again is found at the start of
        // a sentence too.
        EXPECT_FALSE(result.error->contains("tekrar deneyin", Qt::CaseInsensitive)) << result.error->toStdString();

        auto again = w.service();
        // The session id is all that links the second service to the first attempt, so the first
        // service must still hold it after its failure, and it must be handed over before the run.
        again->checkSessionFirst(*service->sessionId());
        const ContractCreationResult checked = in.run(*again);
        ASSERT_TRUE(checked.success) << checked.error.value_or("").toStdString();
        // The id must be that of the contract the first attempt made, found through its building's
        // name.
        EXPECT_EQ(checked.contractId, std::optional<QString>(w.text(
                                          "SELECT c.id::text FROM public.contracts c JOIN public.buildings b "
                                          "ON b.id = c.building_id WHERE b.name = $1",
                                          building)));
        EXPECT_EQ(w.count(made, building), 1);
        EXPECT_EQ(w.count("SELECT count(*) FROM public.profiles WHERE email = $1", {in.customer.email.toUtf8()}), 1);
        // Counts the staging calls of both attempts together: 1 means that the second found the
        // contract by its check and never staged again.
        EXPECT_EQ(w.b.calls("contract-operations", "validateAndStageContract"), 1) << "staged once";
    }
}

TEST(StagedContractCreation, UploadFallsBackToTheBucketAndRetriesBeforeGivingUp)
{
    {
        // the upload function is down: the direct bucket upload stores the file
        CreationWorld w;
        CreationInput in;
        // The star covers each action of the upload function, so repeating the call cannot help
        // and a success must have come by the other way into the bucket.
        w.b.server.faults().failAction("upload-contract-file", "*", "function down", 500);
        auto service = w.service();
        const ContractCreationResult result = in.run(*service);
        ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
        // Joined over the stored path, so the contract must name the file exactly as the bucket
        // holds it, whichever way it was uploaded.
        EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects o JOIN public.contracts c ON c.file_path = o.name "
                          "WHERE c.id = $1::uuid",
                          {result.contractId->toUtf8()}),
                  1);
    }
    // 1572864 bytes are 1.5 times 1024 times 1024: a megabyte is counted as 1048576 bytes, and two
    // decimals are always written here, giving 1.50.
    EXPECT_EQ(ContractCreationServiceV2::uploadMessage(1572864), "PDF yükleniyor... (1.50 MB)");
}

TEST(StagedContractCreation, ASecondOverlappingCallIsRefusedAtOnce)
{
    CreationWorld w;
    CreationInput in;
    auto service = w.service();
    // Left running on purpose: the second call has to meet a service that is still busy.
    auto first = service->createContract(in.building, in.building.name, in.contract, in.customer, in.elevators, in.pdf);
    const ContractCreationResult second =
        test::waitFor(service->createContract(in.building, in.building.name, in.contract, in.customer, in.elevators, in.pdf));
    EXPECT_EQ(second.error, "Sözleşme oluşturma işlemi zaten devam ediyor");
    // The first creation must still reach its end, so refusing the second may not disturb the
    // state of the one under way.
    const ContractCreationResult done = test::waitFor(std::move(first));
    EXPECT_TRUE(done.success) << done.error.value_or("").toStdString();
}

// The backend decides: staff only, the caller's own session, a stored PDF, on
// the edge action and on the procedure path alike.
TEST(StagedContractCreationBackend, RefusalsHoldOnTheActionAndTheProcedure)
{
    CreationWorld w;
    CreationInput in;
    BackendClient& client = w.b.registry.get<BackendClient>();
    // A file really in the bucket, so that the later stagings cannot fail for want of a PDF.
    const QString pdf = w.storedPdf();
    // This one session goes through the whole test: staged once, refused to others, then committed
    // twice by its owner.
    const QString session = newId();

    // a file that is not in the bucket, and a local one, are refused
    QJsonObject missing = in.stageData(newId(), "2026-01/not_there.pdf");
    // The refused stagings use session ids of their own, which leaves the shared session unused
    // for the first good one.
    EXPECT_EQ(w.call("validateAndStageContract", missing).value("error"), "Sözleşme PDF dosyası sunucuda bulunamadı");
    QJsonObject local = in.stageData(newId(), "local:///tmp/x.pdf");
    EXPECT_EQ(w.call("validateAndStageContract", local).value("error"), "Sözleşme PDF dosyası sunucuya yüklenmemiş");

    // Asserted and not just expected, because everything below needs this staging to exist.
    ASSERT_EQ(w.call("validateAndStageContract", in.stageData(session, pdf)).value("success"), QJsonValue(true));
    // A session id can be staged only once, even by the same user with the same data.
    EXPECT_EQ(w.call("validateAndStageContract", in.stageData(session, pdf)).value("error"), "Bu oturum zaten kullanılmış");

    // another staff member can neither commit nor clean up this session
    w.signIn("manager");
    // A staging of somebody else is reported as not found, though its row is there, as the count
    // below shows.
    EXPECT_EQ(w.call("commitStagedContract", {{"sessionId", session}}).value("error"), "Hazırlanmış sözleşme bulunamadı");
    // The same request straight to the procedure, which takes session_id where the action takes
    // sessionId. It goes past the edge action, so the procedure has to check the owner itself.
    const QJsonValue viaProcedure = test::waitFor(client.rpc("commit_staged_contract", {{"session_id", session}}));
    EXPECT_EQ(viaProcedure.toObject().value("success"), QJsonValue(false));
    // Cleaning up somebody else's session answers success yet removes nothing, so the answer
    // proves little and the row itself is counted next.
    EXPECT_EQ(w.call("cleanupStagedContract", {{"sessionId", session}}).value("success"), QJsonValue(true));
    EXPECT_EQ(w.count("SELECT count(*) FROM internal.contract_creation_stagings WHERE session_id = $1::uuid",
                      {session.toUtf8()}),
              1);

    // a building manager is refused, whatever role header he sends
    w.signIn("buildingManager");
    // The header claims a staff role while the signed-in account is a building manager's; the
    // refusal shows that the header does not decide.
    const QJsonObject asCustomer = test::waitFor(w.functions().callFunction(
        "contract-operations", {{"action", "commitStagedContract"}, {"data", QJsonObject{{"sessionId", session}}}},
        {{"X-User-Role", "technician"}}));
    EXPECT_NE(asCustomer.value("success"), QJsonValue(true));
    // The text is searched for in the whole reply, so the check does not depend on which field
    // carries it.
    EXPECT_TRUE(QJsonDocument(asCustomer).toJson().contains("Permission denied"));
    // A new session id is used here, so the refusal cannot come from a session already staged; it
    // must come from the caller's role.
    const QJsonObject stagedByCustomer =
        test::waitFor(client.rpc("stage_new_contract", {{"session_id", newId()},
                                                        {"customer", in.stageData(session, pdf).value("customer")},
                                                        {"building", in.stageData(session, pdf).value("building")},
                                                        {"elevators", in.stageData(session, pdf).value("elevators")},
                                                        {"contract", in.stageData(session, pdf).value("contract")}}))
            .toObject();
    EXPECT_EQ(stagedByCustomer.value("error"), "Sözleşme oluşturma yetkiniz yok");
    EXPECT_EQ(test::waitFor(client.rpc("cleanup_staged_contract", {{"session_id", session}})).toObject().value("success"),
              QJsonValue(false));

    // whoever staged it commits it
    w.signIn("technician");
    // That this commit succeeds also shows that none of the refused calls above used up or removed
    // the staging.
    const QJsonObject committed = w.call("commitStagedContract", {{"sessionId", session}});
    ASSERT_EQ(committed.value("success"), QJsonValue(true)) << committed.value("error").toString().toStdString();
    EXPECT_EQ(committed.value("buildingId"), in.building.id);
    // the new customer signs in by phone: his sign-in address is made of his number
    EXPECT_TRUE(w.text("SELECT email FROM auth.users WHERE id = $1::uuid", {in.customer.id.toUtf8()})
                    .startsWith(in.customer.phone + "@"))
        << w.text("SELECT email FROM auth.users WHERE id = $1::uuid", {in.customer.id.toUtf8()}).toStdString();
    // The profile keeps the e-mail that was typed in, while the sign-in account has the address
    // made from the phone number; the two must not be mixed up.
    EXPECT_EQ(w.text("SELECT email FROM public.profiles WHERE id = $1::uuid", {in.customer.id.toUtf8()}),
              in.customer.email);
    // the same commit sent again (its answer lost) answers what the first made, and makes nothing twice;
    // cleaning an unknown session is no failure
    const QJsonObject again = w.call("commitStagedContract", {{"sessionId", session}});
    EXPECT_EQ(again.value("success"), QJsonValue(true));
    // The existing flag tells a repeated answer from a first one; both count as success and name
    // the same contract.
    EXPECT_EQ(again.value("existing"), QJsonValue(true));
    EXPECT_EQ(again.value("contractId"), committed.value("contractId"));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE id = $1::uuid", {in.building.id.toUtf8()}), 1);
    EXPECT_EQ(w.call("cleanupStagedContract", {{"sessionId", newId()}}).value("success"), QJsonValue(true));
}

// Sends one small PDF under different names and buckets. Only a name of one folder and one plain
// PDF file in the contracts bucket is accepted; the other cases each break a single rule.
TEST(StagedContractCreationBackend, TheUploadFunctionWritesOnlyItsBucketUnderCleanNames)
{
    CreationWorld w;
    // The function takes the file's content as base64 text inside JSON, so the bytes are encoded
    // once here for all the cases.
    const QByteArray pdf = QByteArray("%PDF-1.4 x").toBase64();
    struct Case {
        const char* filename;
        const char* bucket;
        bool stored;
    } cases[] = {
        {"2026-01/Lale_Apt_-_1-1-2026.pdf", "contracts", true},
        {"2026-01/../x.pdf", "contracts", false},
        {"/etc/x.pdf", "contracts", false},
        {"2026-01/sub/x.pdf", "contracts", false},
        {"2026-01/.hidden.pdf", "contracts", false},
        {"2026-01/x.exe", "contracts", false},
        {"2026-01/Çiçek.pdf", "contracts", false},
        {"2026-01/x.pdf", "avatars", false},
    };
    // The cases share one world, which works because no two use the same filename and rows are
    // counted by exact name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        const QJsonObject reply = test::waitFor(w.functions().callFunction(
            "upload-contract-file", {{"filename", c.filename}, {"fileBase64", QString::fromLatin1(pdf)}, {"bucket", c.bucket}}));
        // A stored file is answered with its path as a string; isString is also false when the key
        // is missing, which covers the refusals.
        EXPECT_EQ(reply.value("path").isString(), c.stored) << QJsonDocument(reply).toJson().toStdString();
        // Counted by name over all buckets, so a file that landed in another bucket, as the last
        // case tries, would be found too.
        EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects WHERE name = $1", {QByteArray(c.filename)}),
                  c.stored ? 1 : 0);
    }
}

// The creation dialog follows the real service: waiting steps before the
// first stage, done and current steps while the commit is slow, the outcome
// with its buttons at the end.
TEST(ContractCreationProgress, FollowsTheServiceThroughItsStagesAndOutcomes)
{
    {
        CreationWorld w;
        CreationInput in;
        // Three seconds in the commit give the checks on the running dialog time to be made before
        // the stage is over.
        w.b.server.faults().delayAction("contract-operations", "commitStagedContract", std::chrono::milliseconds(3000));
        auto service = w.service();
        // Optional, so that no answer yet differs from an answer of false.
        std::optional<QVariant> answered;
        auto* dialog = new ContractCreationProgressWidget(service.get(), [] {}, [] {});
        QObject::connect(dialog, &ContractCreationProgressWidget::answered, [&](const QVariant& v) { answered = v; });
        dialog->resize(420, 300);
        dialog->show();
        EXPECT_EQ(dialog->title(), "Sözleşme Oluşturuluyor");
        // The six steps are the stages from checkingInternet to committingToDatabase, with indexes
        // 0 to 5; completed and failed have no step of their own.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dialog->stageState(i), ProgressDialog::StageState::waiting);
        EXPECT_EQ(dialog->percentText(), "0%");
        // While nothing has been decided there is no button: action gives nothing for a label that
        // is not offered.
        EXPECT_FALSE(dialog->action("Tamam"));
        EXPECT_FALSE(dialog->action("Tekrar Dene"));

        // Not waited for here, since the dialog is to be looked at in the middle of the commit.
        auto running = service->createContract(in.building, in.building.name, in.contract, in.customer, in.elevators, in.pdf);
        // Waits up to 30 seconds for the commit to begin; the delay set above then keeps the
        // service in that stage.
        ASSERT_TRUE(waitUntil([&] { return service->currentStage() == ContractCreationStage::committingToDatabase; }, 30000));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dialog->stageState(i), ProgressDialog::StageState::done) << i;
        EXPECT_EQ(dialog->stageState(5), ProgressDialog::StageState::current);
        EXPECT_EQ(dialog->percentText(), "90%");
        EXPECT_EQ(dialog->message(), "Sözleşme kaydediliyor...");
        EXPECT_FALSE(dialog->action("Tamam"));
        dialog->adjustSize();
        dialog->grab().save(shotPath("contract_creation_progress_committing.png"));

        const ContractCreationResult result = test::waitFor(std::move(running));
        ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
        EXPECT_EQ(dialog->title(), "Başarılı!");
        EXPECT_EQ(dialog->stageState(5), ProgressDialog::StageState::done);
        EXPECT_EQ(dialog->percentText(), "100%");
        dialog->adjustSize();
        dialog->grab().save(shotPath("contract_creation_progress_done.png"));
        // Asserted before the click, which would otherwise go through a null pointer if the button
        // were missing.
        ASSERT_TRUE(dialog->action("Tamam"));
        dialog->action("Tamam")->click();
        EXPECT_EQ(answered, QVariant(true));
    }
    {
        CreationWorld w;
        CreationInput in;
        // An elevator without a serial number fails in the data check, so the dialog's failure is
        // reached without an upload or a commit.
        in.elevators[0].serialNumber.clear();
        auto service = w.service();
        bool retried = false;
        bool left = false;
        auto* dialog = new ContractCreationProgressWidget(service.get(), [&] { retried = true; }, [&] { left = true; });
        dialog->resize(420, 300);
        dialog->show();
        in.run(*service);
        EXPECT_EQ(dialog->title(), "Hata Oluştu");
        EXPECT_EQ(dialog->message(), "Veri doğrulama hatası");
        // After a failure the steps go back to waiting, even the connection check that had passed,
        // in line with the progress of 0.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dialog->stageState(i), ProgressDialog::StageState::waiting);
        EXPECT_EQ(dialog->percentText(), "0%");
        dialog->adjustSize();
        dialog->grab().save(shotPath("contract_creation_progress_failed.png"));
        ASSERT_TRUE(dialog->action("Çıkış"));
        ASSERT_TRUE(dialog->action("Tekrar Dene"));
        // Trying again only calls the function handed in; the dialog stays usable, so the exit
        // button can be clicked after it.
        dialog->action("Tekrar Dene")->click();
        EXPECT_TRUE(retried);
        dialog->action("Çıkış")->click();
        EXPECT_TRUE(left);
        // Deleted by hand while the service it was given still exists; the service goes at the end
        // of this block.
        delete dialog;
    }
}
