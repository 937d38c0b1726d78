// The two phases of the paper-contract import through the real local backend
// on the demo firm, with the form filled as the steps would fill it: what the
// database holds afterwards, the failures midway and what a retry does.
#include "contract_import/paper_import_form.h"

#include "services/contracts/contract_form_provider.h"
#include "services/contracts/customer_creation_service.h"
#include "services/contracts/elevator_creation_service.h"
#include "providers/contract_import_service.h"
#include "services/core/refusal_error.h"
#include "services/create_check.h"
#include "support/first_answers.h"
#include "services/edge_function_service.h"
#include "services/id_generator.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/data_sanitizer.h"
#include "utils/logger.h"

#include <QImage>
#include <QTemporaryDir>

#include <atomic>

using namespace home_test;

namespace {

// Every test builds one world: a backend, a signed-in manager and a form that outlives the
// services made over it. service() returns a new ContractImportService on each call, so whatever
// one phase hands to the next, or to a retry, travels through the form and the database. The
// callbacks only feed the counters and errors, and errors keeps growing until a test clears it.
struct ImportWorld : HomeWorld {
    QTemporaryDir dir;
    QStringList errors;
    int loadingCalls = 0;
    int successCalls = 0;
    ContractFormProvider form;
    // Shared with the clock closure, which keeps its own copy of the pointer. fetch_add returns
    // the old value, so the first reading is 1700000000000 and the next 1700000000001; no two
    // readings are equal.
    std::shared_ptr<std::atomic<qint64>> tick = std::make_shared<std::atomic<qint64>>(1'700'000'000'000);

    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit ImportWorld(bool heldInFront = false) : HomeWorld(heldInFront)
    {
        // Signing in comes before any service is built, because the manager's id is read once,
        // when paper_import::service constructs it.
        signIn("manager");
        // local ids as the program makes them when the backend gives none: one a millisecond apart
        IdGenerator::setClock([tick = tick] { return QDateTime::fromMSecsSinceEpoch(tick->fetch_add(1)); });
        form.setImportMode();
    }
    // The clock is set through a static call and would otherwise stay in place after this world;
    // the empty function takes it out again, also when a test returns early from an ASSERT.
    ~ImportWorld() { IdGenerator::setClock({}); }

    QString managerId() { return auth->currentUser() ? auth->currentUser()->id : QString(); }
    // Only the first cell of the first row comes back, so the queries pack several columns into
    // one string. In SQL, joining with a NULL gives NULL, so one missing column spoils the whole
    // comparison, not just its own part.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    // Text that is no number reads as 0, so an empty result looks like a count of zero; the
    // callers use count(*), which always yields a row.
    qint64 number(const QByteArray& sql, const backend::PgParams& params = {}) { return text(sql, params).toLongLong(); }

    // The callbacks capture this world, so a service must not outlive it. The loading callback
    // drops its flag, so loadingCalls counts switching on and switching off alike.
    std::unique_ptr<ContractImportService> service()
    {
        return paper_import::service(
            *this, form, [this] { ++successCalls; }, [this](bool) { ++loadingCalls; },
            [this](const QString& e) { errors.append(e); });
    }
    void fillBuilding(const QString& name = "İthal Apartmanı") { paper_import::fillBuilding(form, name); }
    void fillNewCustomer(const QString& phone = "05559876543") { paper_import::fillNewCustomer(form, phone); }
    QString photo(const QString& name, const QColor& colour) { return paper_import::photo(dir, name, colour); }
    // The first test asks twice, once to fill the form and once to compare; the ordering by name
    // is what makes both calls pick the same profile.
    QString technicianId() { return text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active ORDER BY name LIMIT 1"); }
};

// The first phase run to its end whether it fails or not.
QCoro::Task<void> prepareCatching(ContractImportService* service, bool* ended)
{
    // The failure is swallowed so that ended is set on both paths; the loop that loses answers
    // stops on that flag. The message can still be read from errors. Both pointers are used after
    // the first suspension, so the service and the flag must outlive the task.
    try {
        co_await service->prepareImportEntities();
    } catch (const std::exception&) {
    }
    *ended = true;
}

} // namespace

// Phase one leaves the customer, building and elevator ids in the form; phase two, run by another
// service object, picks them up there and leaves contractDetails. The checks follow the same
// order, and a second run of phase two closes the test.
TEST(ContractImportServices, ANewCustomersImportCreatesEverythingAndSavesOneContractWithItsPhotos)
{
    ImportWorld w;
    w.fillNewCustomer();
    w.fillBuilding();
    w.form.setAssignedTechnicianId(w.technicianId());
    w.form.setContractPhotos({w.photo("p1.jpg", Qt::white), w.photo("p2.jpg", Qt::lightGray)});

    // The temporary service lives until the end of the full expression, which is after waitFor has
    // returned, so the coroutine never runs on a destroyed object.
    test::waitFor(w.service()->prepareImportEntities());
    EXPECT_EQ(w.successCalls, 1);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
    const QString customerId = w.form.customerId().value_or(QString());
    const QString buildingId = w.form.buildingId().value_or(QString());
    ASSERT_FALSE(customerId.isEmpty());
    // The 9123 is the identity number fillNewCustomer gives; the title is not among the values it
    // fills in.
    EXPECT_EQ(w.text("SELECT role || '/' || name || '/' || phone || '/' || identity_number || '/' || title "
                     "FROM public.profiles WHERE id = $1::uuid",
                     {customerId.toUtf8()}),
              "buildingManager/Yeni İthal Müşteri/05559876543/9123/Site Yöneticisi");
    EXPECT_FALSE(w.text("SELECT coalesce(customer_code, '') FROM public.profiles WHERE id = $1::uuid", {customerId.toUtf8()})
                     .isEmpty());
    // The new customer becomes the building's manager, and the identity number is stored as the
    // tax number too. fillBuilding gives no tax office, so the column holds the placeholder text.
    EXPECT_EQ(w.text("SELECT manager_id::text || '/' || number_of_blocks || '/' || tax_number || '/' || tax_office "
                     "FROM public.buildings WHERE id = $1::uuid",
                     {buildingId.toUtf8()}),
              customerId + "/2/9123/Belirtilmemiş");
    // Ordering inside string_agg fixes the sequence of the joined rows. One elevator in A Blok and
    // two in B Blok match the {1, 2} that fillBuilding passes.
    EXPECT_EQ(w.text("SELECT string_agg(serial_number || ':' || block_name || ':' || model || ':' || capacity_persons, ',' "
                     "ORDER BY serial_number) FROM public.elevators WHERE building_id = $1::uuid",
                     {buildingId.toUtf8()}),
              "IMP-A1:A Blok:QORIN:6,IMP-B1:B Blok:QORIN:6,IMP-B2:B Blok:QORIN:6");
    EXPECT_EQ(w.form.elevatorIds().value_or(QStringList{}).size(), 3);

    test::waitFor(w.service()->processImportPhotosAndSave());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
    const QJsonObject details = w.form.contractDetails().value_or(QJsonObject{});
    const QString contractId = details.value("contractId").toString();
    const QString documentNumber = details.value("documentNumber").toString();
    // The remaining queries all look up this id, so the test stops here when it is empty.
    ASSERT_FALSE(contractId.isEmpty());
    EXPECT_EQ(details.value("photoCount").toInt(), 2);
    EXPECT_TRUE(details.value("pdfUrl").toString().contains("/storage/v1/object/sign/contracts/"));
    // The file name joins the document number and the contract id. The same name is looked up in
    // the storage bucket below, so the row and the stored object have to agree. created_by is the
    // signed-in manager, not the customer.
    EXPECT_EQ(w.text("SELECT contract_source || '/' || status || '/' || file_path || '/' || created_by "
                     "FROM public.contracts WHERE id = $1::uuid",
                     {contractId.toUtf8()}),
              "import/active/contract_" + documentNumber + "_" + contractId + ".pdf/" + w.managerId());
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contract_photos WHERE contract_id = '" + contractId.toUtf8() + "'"), 2);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contract_elevator_links WHERE contract_id = '" + contractId.toUtf8() + "'"), 3);
    EXPECT_EQ(w.number("SELECT count(*) FROM storage.objects WHERE bucket_id = 'contracts' AND name = 'contract_" +
                       documentNumber.toUtf8() + "_" + contractId.toUtf8() + ".pdf'"),
              1);
    // The technician chosen in the form ends up on the building, not on the contract. The check
    // comes after both phases and so does not settle which of them writes it.
    EXPECT_EQ(w.text("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {buildingId.toUtf8()}),
              w.technicianId());
    EXPECT_TRUE(w.form.contractPdf().value_or(QByteArray()).startsWith("%PDF"));
    EXPECT_EQ(w.form.contractTitle(), "İthal Apartmanı İmport Sözleşmesi");

    // the save step's retry saves no second contract
    test::waitFor(w.service()->processImportPhotosAndSave());
    // Counting by building, not by contract id, also catches a second contract saved under a new
    // id. The photo count must stay at 2, not grow to 4.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contracts WHERE building_id = '" + buildingId.toUtf8() + "'"), 1);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contract_photos WHERE contract_id = '" + contractId.toUtf8() + "'"), 2);
}

// The contract is saved before its photos, so a failed upload leaves a contract with incomplete
// photos behind. The retry has to complete that one through the same form.
TEST(ContractImportServices, APhotoThatFailsMidwayKeepsTheContractAndARetrySavesNoSecondOne)
{
    ImportWorld w;
    w.fillNewCustomer("05551112299");
    w.fillBuilding("Yarım Kalan Apartman");
    w.form.setContractPhotos({w.photo("a.jpg", Qt::white), w.photo("b.jpg", Qt::gray), w.photo("c.jpg", Qt::black)});
    test::waitFor(w.service()->prepareImportEntities());
    const QString buildingId = w.form.buildingId().value_or(QString());
    ASSERT_FALSE(buildingId.isEmpty());

    int calls = 0;
    // The first upload is answered with success, the second with success false in the body, and
    // the third is not expected to be reached. This handler stores no rows itself, so the success
    // it gives for the first page leaves nothing in contract_photos. It captures calls by
    // reference and must not run after the test's scope ends.
    w.b.server.handleAction("media-operations", "uploadContractPhoto", [&calls](backend::FunctionCall&) {
        return ++calls == 2 ? QJsonObject{{"success", false}, {"error", "disk full"}}
                            : QJsonObject{{"success", true}, {"photoId", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                          {"photoUrl", "x"}, {"fileSize", 10}};
    });
    try {
        test::waitFor(w.service()->processImportPhotosAndSave());
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        // through every wrapping the refusal stays one, in the backend's words
        const auto* refusal = dynamic_cast<const RefusalError*>(&e);
        // Catching by reference keeps the thrown type, so the cast can find the refusal. The test
        // must stop on a null result because the next line dereferences it.
        ASSERT_TRUE(refusal) << Logger::errorText(e).toStdString();
        EXPECT_EQ(refusal->words(), "disk full");
    }
    // The failure passes through several layers, each adding its own prefix, yet it is reported
    // once. Photos are numbered from 1 in the text, so the second call is named as "Fotoğraf 2".
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_EQ(w.errors.first(), "Fotoğraf işleme ve kaydetme hatası: Exception: Fotoğraf işleme hatası: Exception: "
                                "Fotoğraf 2 yükleme hatası: Exception: Photo upload failed: disk full");
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contracts WHERE building_id = '" + buildingId.toUtf8() + "'"), 1);

    // With the real function back, the retry must upload all three pages: the earlier success for
    // page one stored no row, so sending only pages two and three would leave the count below at
    // 2.
    w.b.server.restoreFunction("media-operations");
    w.errors.clear();
    test::waitFor(w.service()->processImportPhotosAndSave());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contracts WHERE building_id = '" + buildingId.toUtf8() + "'"), 1);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.contract_photos p JOIN public.contracts c ON c.id = p.contract_id "
                       "WHERE c.building_id = '" + buildingId.toUtf8() + "'"),
              3);
}

// Two separate failures: a customer whose code is missing stops phase one, and a form without ids
// stops phase two. Both reach the caller twice, through the error callback and as an exception.
TEST(ContractImportServices, PhaseOneFailuresStopBeforeAnythingIsSavedAndNameTheirCause)
{
    ImportWorld w;
    // an existing customer without a customer code
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' ORDER BY name LIMIT 1");
    // The customer is real and can be found, so the run gets as far as reading the code and fails
    // there, before the building step.
    w.b.server.sql("UPDATE public.profiles SET customer_code = NULL WHERE id = $1::uuid", {customer.toUtf8()});
    w.form.setExistingCustomerId(customer);
    w.fillBuilding("Kodsuz Apartman");
    // The demo firm has buildings of its own, so the count is compared with itself before and
    // after the run, not with zero.
    const qint64 buildings = w.number("SELECT count(*) FROM public.buildings");
    EXPECT_THROW(test::waitFor(w.service()->prepareImportEntities()), std::exception);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_EQ(w.errors.first(), "Varlık hazırlama hatası: Exception: Varlık oluşturma hatası: Exception: "
                                "Müşteri bilgileri alınırken hata: Exception: Müşteri kodu alınamadı");
    EXPECT_EQ(w.successCalls, 0);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.buildings"), buildings);

    // phase 2 without the ids of phase 1
    w.errors.clear();
    // unowned() lends the form without sharing ownership, so it has to be declared before the
    // service and outlive it. It never went through phase one and holds no customer id.
    ContractFormProvider empty;
    ContractImportService second(w.b.registry.get<IAuthService>(), paper_import::unowned(empty), {}, w.managerId(), {},
                                 [&w](const QString& e) { w.errors.append(e); }, *w.b.client,
                                 w.b.registry.get<IUserService>(), w.b.registry.get<EdgeFunctionService>());
    EXPECT_THROW(test::waitFor(second.processImportPhotosAndSave()), std::exception);
    // value(0) gives an empty string when nothing was reported, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(w.errors.value(0), "Fotoğraf işleme ve kaydetme hatası: Exception: Customer ID not found in formProvider. "
                                 "Make sure entities were created in Phase 1.");
}

// Phase 1 failing after the building was made (its elevators refused) and
// tried again: the one building, with its elevators, and no second one.
TEST(ContractImportServices, ARetriedPhaseOneMakesNoSecondBuilding)
{
    ImportWorld w;
    // The customer needs a code, since without one phase one stops before it makes a building and
    // this test would never reach the elevators.
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' "
                                    "AND coalesce(customer_code, '') <> '' ORDER BY name LIMIT 1");
    w.form.setExistingCustomerId(customer);
    w.fillBuilding("Tekrar Apartmanı");
    // Only the elevator action is refused, so the building is already stored when phase one
    // throws. That is the half-finished state the retry starts from.
    w.b.server.faults().failAction("elevator-operations", "createElevator", "Fonksiyon hatası", 500);
    EXPECT_THROW(test::waitFor(w.service()->prepareImportEntities()), std::exception);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.buildings WHERE name = 'Tekrar Apartmanı'"), 1);

    w.b.server.faults().clearAll();
    test::waitFor(w.service()->prepareImportEntities());
    EXPECT_EQ(w.number("SELECT count(*) FROM public.buildings WHERE name = 'Tekrar Apartmanı'"), 1);
    ASSERT_TRUE(w.form.buildingId());
    // Comparing the id as text makes a malformed id count as zero rows, where a cast to uuid would
    // raise an SQL error. Together with the count by name it shows that the form points at a
    // stored building.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.buildings WHERE id::text = $1", {w.form.buildingId()->toUtf8()}), 1);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.elevators WHERE building_id::text = $1", {w.form.buildingId()->toUtf8()}),
              w.form.elevatorIds().value_or(QStringList{}).size());
    // Guards the comparison above, which would also hold if both sides were zero.
    EXPECT_FALSE(w.form.elevatorIds().value_or(QStringList{}).isEmpty());
}

// The building is made but every answer to it is lost, its send's and its
// check's: phase one stops saying the result is not known yet (not to try
// again); run again, it finds the building under the id the form keeps and
// goes on with it. One building, with the elevators of the form.
TEST(ContractImportServices, ABuildingWhoseAnswersWereLostIsFoundAgainNotMadeTwice)
{
    ImportWorld w(true);
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' "
                                    "AND coalesce(customer_code, '') <> '' ORDER BY name LIMIT 1");
    w.form.setExistingCustomerId(customer);
    w.fillBuilding("Kayıp Yanıt Apartmanı");
    const QByteArray buildings = "SELECT count(*) FROM public.buildings WHERE name = 'Kayıp Yanıt Apartmanı'";
    // The hold has to be in place before phase one starts, or the answer to createBuilding could
    // get through.
    w.b.held->holdAnswersTo("POST /functions/v1/building-operations");
    // Kept in a variable, unlike the temporaries elsewhere, because prepareCatching uses the
    // pointer over several statements.
    const std::unique_ptr<ContractImportService> first = w.service();
    bool ended = false;
    // A QCoro task starts running when it is called, so phase one is already under way here,
    // before anything waits for it.
    QCoro::Task<void> running = prepareCatching(first.get(), &ended);
    // The first function counts the createBuilding calls that reached the server, the second keeps
    // the loop going until phase one has ended.
    ASSERT_TRUE(test::loseAnswersWhile(
        *w.b.held, [&] { return w.b.calls("building-operations", "createBuilding"); }, [&] { return !ended; }));
    test::waitFor(std::move(running));
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(CreateCheck::isUnknownText(w.errors.first())) << w.errors.first().toStdString();
    // The text must not invite the user to try again, because at this point nobody knows whether
    // the building exists.
    EXPECT_FALSE(w.errors.first().contains("tekrar deneyin")) << w.errors.first().toStdString();
    // The server did its work although the program never heard of it; without this the second run
    // would prove nothing about finding a building again.
    EXPECT_EQ(w.number(buildings), 1) << "the lost building was stored";

    w.errors.clear();
    test::waitFor(w.service()->prepareImportEntities());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
    EXPECT_EQ(w.number(buildings), 1) << "a second building beside the first";
    ASSERT_TRUE(w.form.buildingId());
    EXPECT_EQ(w.text("SELECT name FROM public.buildings WHERE id::text = $1", {w.form.buildingId()->toUtf8()}),
              "Kayıp Yanıt Apartmanı");
    EXPECT_EQ(w.number("SELECT count(*) FROM public.elevators WHERE building_id::text = $1",
                       {w.form.buildingId()->toUtf8()}),
              w.form.elevatorIds().value_or(QStringList{}).size());
    EXPECT_FALSE(w.form.elevatorIds().value_or(QStringList{}).isEmpty());
}

// Runs the customer step alone, without the rest of phase one. A phone that already belongs to a
// profile must lead to an update under the existing id, with no new account.
TEST(ContractImportServices, AKnownPhoneFindsTheCustomerAndUpdatesThatProfileOnly)
{
    ImportWorld w;
    const QString phone = w.text("SELECT phone FROM public.profiles WHERE role = 'buildingManager' AND phone <> '' "
                                 "ORDER BY name LIMIT 1");
    const QString id = w.text("SELECT id::text FROM public.profiles WHERE phone = $1", {phone.toUtf8()});
    // Accounts are counted as well as profiles checked, since an account could be made without the
    // profile showing it.
    const qint64 accounts = w.number("SELECT count(*) FROM auth.users");
    w.form.setCustomerInfo(QString("Güncel Ad"), QString(), phone, QString("9123"), true, false, true);
    w.fillBuilding("Bilinen Müşteri Apt");
    CustomerCreationService customers(w.form, w.b.registry.get<IUserService>(), w.b.registry.get<IAuthService>(),
                                      w.b.registry.get<EdgeFunctionService>());
    const CustomerCreationResult result = test::waitFor(customers.createOrGetCustomer());
    EXPECT_EQ(result.customerId, id);
    EXPECT_EQ(w.number("SELECT count(*) FROM auth.users"), accounts) << "no account is made";
    EXPECT_EQ(w.text("SELECT name || '/' || is_company || '/' || email_notification FROM public.profiles WHERE id = $1::uuid",
                     {id.toUtf8()}),
              "Güncel Ad/true/true");
    // Looks at the request itself: the update has to carry the id found through the phone.
    EXPECT_EQ(w.b.server.functionCalls("customer-operations", "updateProfileByEmail").last().value("data").toObject().value("id"),
              QJsonValue(id));
}

// The new customer's account refused: the refusal is final, in the backend's
// words, and no profile is made another way; without an answer the profile is
// made directly.
TEST(ContractImportServices, ARefusedAccountMakesNoCustomerAnotherWayAndNoAnswerFallsBack)
{
    // Both cases inject the same error text and differ only in the status, so the different
    // outcomes come from the status alone: 400 counts as a refusal, 503 as no answer.
    const struct {
        const char* name;
        int status;
        bool refused;
    } cases[] = {{"refused", 400, true}, {"no answer", 503, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps the injected fault and the recorded calls of one out
        // of the other.
        ImportWorld w;
        // The status makes the phones differ and keeps them at eleven digits: 400 gives
        // 05557000400 and 503 gives 05557000503.
        const QString phone = QStringLiteral("0555%1").arg(7000000 + c.status);
        w.form.setCustomerInfo(QString("Yeni Müşteri"), QString(), phone, QString("9123"), true, false, true);
        w.fillBuilding("Ret Apartmanı");
        w.b.server.faults().failAction("customer-operations", "createUser", "Bu hesap açılamaz", c.status);
        CustomerCreationService customers(w.form, w.b.registry.get<IUserService>(), w.b.registry.get<IAuthService>(),
                                          w.b.registry.get<EdgeFunctionService>());
        const qint64 profiles = w.number("SELECT count(*) FROM public.profiles");
        if (c.refused) {
            try {
                test::waitFor(customers.createOrGetCustomer());
                ADD_FAILURE() << "the refused creation went through";
            } catch (const RefusalError& refusal) {
                EXPECT_EQ(refusal.words(), "Bu hesap açılamaz");
            }
            // No call to the direct way at all is a stronger check than the unchanged profile
            // count, which a failed attempt would also leave alone.
            EXPECT_TRUE(w.b.server.functionCalls("customer-operations", "createOrUpdateCustomer").isEmpty());
            EXPECT_EQ(w.number("SELECT count(*) FROM public.profiles"), profiles);
        } else {
            const CustomerCreationResult result = test::waitFor(customers.createOrGetCustomer());
            EXPECT_FALSE(w.b.server.functionCalls("customer-operations", "createOrUpdateCustomer").isEmpty());
            // The returned id must lead to a stored profile with the phone that was entered, so
            // the fallback really saved it.
            EXPECT_EQ(w.text("SELECT phone FROM public.profiles WHERE id = $1::uuid", {result.customerId.toUtf8()}),
                      phone);
        }
    }
}

TEST(ContractImportServices, InitialPasswordsAreElevenSecureDigitsAndBlocksKeepTheirElevators)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString password = CustomerCreationService::generatePassword();
        ASSERT_EQ(password.size(), 11);
        for (QChar c : password)
            ASSERT_TRUE(c.isDigit());
        seen.insert(password);
    }
    // Leaves room for a few chance repeats among 50 draws, while a constant or very narrow
    // generator still fails.
    EXPECT_GT(seen.size(), 45);
    // The limit is inclusive: 100 elevators in a block are kept as given, while 101 is taken as
    // implausible and becomes 5.
    EXPECT_EQ(ElevatorCreationService::plausibleCount(100, "A"), 100);
    EXPECT_EQ(ElevatorCreationService::plausibleCount(101, "A"), 5);
    // Spaces and the line break go from both ends, and the null character goes from the middle
    // without splitting the word.
    EXPECT_EQ(DataSanitizer::sanitizeString(QString("  iç") + QChar(0) + "erik \n"), "içerik");
    // 32 hex digits and 4 hyphens; a form with braces would be 38 long.
    EXPECT_EQ(DataSanitizer::generateUUID().size(), 36);
}
