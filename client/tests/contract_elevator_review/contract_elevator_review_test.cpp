// The wizard's elevator and review steps over a real contract form, and the
// pages that open the wizard for an existing customer, on the demo firm
// through the real local backend; with screenshots of each screen in the
// small-screen form and at desktop width.
#include "home/home_world.h"

#include "components/detail_card.h"
#include "components/form_field.h"
#include "components/signature_pad.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/customer_selection_for_contract_screen.h"
#include "screens/contracts/existing_customer_contract_screen.h"
#include "screens/contracts/new_contract/steps/building_info_step.h"
#include "screens/contracts/new_contract/steps/contract_review_step.h"
#include "screens/contracts/new_contract/steps/elevator_info_step.h"
#include "screens/contracts/new_contract/steps/elevator_specs_form.h"
#include "screens/contracts/new_contract/steps/elevator_specs_step_manager.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "support/picture_checks.h"
#include "utils/firm_time.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace home_test;

namespace {

// Builds a small but real signature image: one slanted stroke on a transparent ground, saved as
// PNG and returned as base64 text without any prefix.
QString reviewTestSignature()
{
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(3, 18, 56, 5);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    // save() writes to an open device, and the buffer passes the bytes on to `png`.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// The signing page as a signer who signs at once.
QCoro::Task<std::optional<QString>> reviewTestSigner(QWidget*, QString)
{
    // Answers without opening a page, so the steps under test get a signature with no user input.
    // The parent widget and the text argument are not used.
    co_return reviewTestSignature();
}
// ... and one who closes it without signing.
QCoro::Task<std::optional<QString>> reviewTestNoSigner(QWidget*, QString)
{
    // An empty optional stands for leaving without a signature, which is different from an empty
    // text.
    co_return std::nullopt;
}

// Gives the form the same building each time, with only the blocks varying. `counts` runs parallel
// to `blocks`, one number of elevators per block, and the number of blocks is taken from the list,
// so the two cannot differ.
void fillBuilding(ContractFormProvider& form, const QStringList& blocks, const QList<int>& counts)
{
    form.setBuildingInfo(QStringLiteral("Deniz Sitesi"), QStringLiteral("Sahil Cd. 12"), QStringLiteral("İZMİR"),
                         QStringLiteral("Karşıyaka"), BuildingType::apartment, int(blocks.size()), blocks, counts);
}

// A signed-in world with a contract form of its own. The form is a member of the derived type and
// is destroyed before the base, so the service it points to outlives it.
struct StepWorld : HomeWorld {
    ContractFormProvider form{nullptr};
    explicit StepWorld(const QString& role = QStringLiteral("technician"))
    {
        // The sign-in comes first and the service is handed over after it, which is why the form
        // begins with a null service. The role defaults to technician; the manager tests pass
        // their own.
        signIn(role);
        form.setEdgeFunctionService(&b.registry.get<EdgeFunctionService>());
    }
    // Finds a demo user by phone number, so the tests need not know the ids. It reads the first
    // row, so the number must exist, and a test that removes a phone must ask for the id
    // beforehand.
    QString idOfPhone(const QString& phone)
    {
        return b.server.sql("SELECT id FROM public.profiles WHERE phone = $1", {phone.toUtf8()}).text(0, 0);
    }
};

// Fills the shown form's required fields as a user types them.
void fillShownForm(ElevatorSpecsStepManager* m, const QString& fee = QStringLiteral("300"))
{
    // The form belongs to the active elevator, so it is fetched on every call and not kept across
    // a change of elevator.
    ElevatorSpecsForm* f = m->currentForm();
    // In a helper this assertion leaves the helper only; the test that called it goes on.
    ASSERT_TRUE(f);
    // Clears the field first, as it may already show a stored value, and then sends single key
    // presses so that the field's input handling runs as it does for a user.
    const auto type = [f](const char* name, const QString& text) {
        QLineEdit* line = f->field(QLatin1String(name))->lineEdit();
        line->clear();
        QTest::keyClicks(line, text);
    };
    type("capacity", "630");
    type("speed", "1");
    type("stops", "6");
    type("rope", "8x19");
    type("fee", fee);
}

// Returns the text of the message now shown in the widget, or an empty text when there is none, so
// a comparison fails cleanly instead of using a null bar.
QString lastSnack(QWidget* w)
{
    SnackBar* bar = SnackBar::currentIn(w);
    return bar ? bar->message() : QString();
}

// Shows a new elevator step in the host and waits until its list and first form are ready. The
// host must have a layout. The result of the wait is not looked at, so a caller has to check the
// step's state itself.
ElevatorInfoStep* openElevatorStep(ContractFormProvider& form, QWidget& host)
{
    auto* step = new ElevatorInfoStep(&form, &host);
    host.layout()->addWidget(step);
    host.show();
    // The order of the conditions matters: the manager is asked whether it is ready only after it
    // is known to exist.
    uitest::waitUntil([&] { return step->isSystemEnabled() && step->manager() && step->manager()->isReady(); }, 2000);
    return step;
}

// A bare window for one step. The layout is installed here because the helpers add their step to
// it, and the margins are zero so that the step gets the full size a test asks for.
struct Host : QWidget {
    explicit Host(QSize size)
    {
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
        resize(size);
    }
};

// The review step of the manager's wizard, shown in the host.
ContractReviewStep* managerReviewStep(StepWorld& w, Host& host)
{
    // The signer that signs at once is passed in, so addSignature() finishes without a page. The
    // role and the technicians are not waited for; each test does that itself.
    auto* step = new ContractReviewStep(&w.form, {.functions = &w.b.registry.get<EdgeFunctionService>(),
                                                  .backend = &w.b.registry.get<BackendClient>(),
                                                  .signatures = &reviewTestSigner},
                                        &host);
    host.layout()->addWidget(step);
    host.show();
    return step;
}

// Flattens the rows of all cards with the given name into "label=value" texts. Several cards can
// share a name, as the elevator cards do, and their rows then follow one another in one list. No
// such card gives an empty list.
QStringList infoValues(QWidget* root, const QString& cardName)
{
    QStringList out;
    for (DetailCard* card : root->findChildren<DetailCard*>(cardName))
        for (InfoRow* row : card->findChildren<InfoRow*>())
            out.append(row->label() + "=" + row->value());
    return out;
}

} // namespace

// Drives the step through its whole life with two blocks of two and one elevators: forward with
// checks, back without them, the check of the complete list at the end, and a second opening on
// the same form.
TEST(ElevatorInfoStep, BuildsOneSpecificationPerElevatorAndWalksThem)
{
    StepWorld w;
    fillBuilding(w.form, {"A Blok", "B Blok"}, {2, 1});
    // The second serial number is left empty on purpose. That elevator then gets a name made from
    // its block and its position, "A Blok - Asansör 2".
    w.form.setBlockElevatorSerialNumbers(0, {"SN-A1", ""});
    Host host({480, 1000});
    ElevatorInfoStep* step = openElevatorStep(w.form, host);
    ASSERT_TRUE(step->isSystemEnabled());
    const QList<ElevatorTechnicalSpecs> specs = w.form.elevatorSpecs();
    // Two elevators in the first block and one in the second, in that order, so index 2 is the
    // only one of "B Blok".
    ASSERT_EQ(specs.size(), 3);
    EXPECT_EQ(specs[0].serialNumber, QStringLiteral("SN-A1"));
    EXPECT_EQ(specs[1].serialNumber, QStringLiteral("A Blok - Asansör 2"));
    EXPECT_EQ(specs[2].blockName, QStringLiteral("B Blok"));
    EXPECT_EQ(step->markCount(), 3);
    EXPECT_EQ(step->headerTitle(), QStringLiteral("A Blok (1/3)"));
    ElevatorSpecsStepManager* m = step->manager();

    // The step leaves through these two signals, so their counts show when it wants to move on and
    // when it merely changes the elevator.
    QSignalSpy back(step, &ContractWizardStep::backRequested);
    QSignalSpy next(step, &ContractWizardStep::nextRequested);
    // "Devam et" with the required fields empty: the form's check stops it
    m->handleNext();
    EXPECT_EQ(lastSnack(m), QStringLiteral("Lütfen tüm zorunlu alanları doğru şekilde doldurun"));
    // A refused move stays on the same elevator.
    EXPECT_EQ(m->activeElevatorIndex(), 0);

    fillShownForm(m);
    EXPECT_EQ(w.form.elevatorSpecs()[0].capacity, 630) << "the form writes each change at once";
    m->currentForm()->nextButton()->click();
    EXPECT_EQ(m->activeElevatorIndex(), 1);
    EXPECT_EQ(step->headerTitle(), QStringLiteral("A Blok (2/3)"));
    // The dates belong to the contract and not to one elevator, so the card is missing on the
    // second of three.
    EXPECT_FALSE(m->currentForm()->durationCard());
    // A fee of 0 is accepted as a filled field; an empty one would stop the move, as at the start
    // of the test.
    fillShownForm(m, QStringLiteral("0"));
    m->currentForm()->nextButton()->click();
    EXPECT_EQ(step->headerTitle(), QStringLiteral("B Blok (3/3)"));
    ASSERT_TRUE(m->currentForm()->durationCard()) << "the last elevator holds the contract's dates";
    m->currentForm()->pickContractStart(FirmTime::today().addDays(3));
    EXPECT_EQ(w.form.contractStartDate()->date(), FirmTime::today().addDays(3));

    // back goes one elevator back without checking, and leaves the step from the first
    m->currentForm()->backButton()->click();
    EXPECT_EQ(m->activeElevatorIndex(), 1);
    EXPECT_EQ(w.form.elevatorSpecs()[1].monthlyFee, 0);
    m->goToElevator(7);
    EXPECT_EQ(m->activeElevatorIndex(), 1) << "an index out of range changes nothing";
    // Jumping straight to a valid index runs no check, so the last elevator can be reached while
    // it is still empty.
    m->goToElevator(2);
    fillShownForm(m);

    // elevator 1 made incomplete while on the last: moved there with its number
    ElevatorTechnicalSpecs broken = w.form.elevatorSpecs()[0];
    // Works on a copy, so the change takes effect only when updateElevatorSpec writes it back.
    broken.ropeSize.clear();
    w.form.updateElevatorSpec(0, broken);
    // The shown form is complete. The move fails on the check over all elevators, which goes to
    // the first incomplete one.
    m->currentForm()->nextButton()->click();
    EXPECT_EQ(m->activeElevatorIndex(), 0);
    EXPECT_EQ(lastSnack(m), QStringLiteral("Lütfen tüm asansör bilgilerini eksiksiz doldurun"));
    EXPECT_EQ(next.count(), 0);
    // Repairs the first elevator, so that the next refusal can come from the serial numbers alone.
    fillShownForm(m);
    m->goToElevator(2);

    // a repeated serial number blocks with the general message only; "9123" twice does not
    ElevatorTechnicalSpecs second = w.form.elevatorSpecs()[1];
    // copyWith changes the named field and keeps the rest, so the second elevator stays complete
    // and differs only by its repeated number.
    w.form.updateElevatorSpec(1, second.copyWith({.serialNumber = QStringLiteral("SN-A1")}));
    m->handleNext();
    EXPECT_EQ(next.count(), 0);
    // Unlike a missing value, a repeated number does not move the user to another elevator.
    EXPECT_EQ(m->activeElevatorIndex(), 2);
    EXPECT_EQ(lastSnack(m), QStringLiteral("Lütfen tüm asansör bilgilerini eksiksiz doldurun"));
    // 9123 is exempt from the rule on repeated numbers, so two elevators may carry it.
    w.form.updateElevatorSpec(0, w.form.elevatorSpecs()[0].copyWith({.serialNumber = QStringLiteral("9123")}));
    w.form.updateElevatorSpec(1, w.form.elevatorSpecs()[1].copyWith({.serialNumber = QStringLiteral("9123")}));
    m->handleNext();
    // The first success in this test; each refusal before it left the count at 0.
    EXPECT_EQ(next.count(), 1);

    // Two steps back lead from index 2 to index 0 inside the step. The third, below, has no
    // elevator left to go to and leaves the step.
    for (int i = 2; i > 0; --i)
        m->handleBack();
    EXPECT_EQ(back.count(), 0);
    m->handleBack();
    EXPECT_EQ(back.count(), 1);

    // coming back to the step keeps what was entered and starts at elevator 1
    const QList<ElevatorTechnicalSpecs> entered = w.form.elevatorSpecs();
    // The step is deleted but the form lives on in the world, so whatever the new step shows must
    // come from the form.
    delete step;
    Host again({480, 1000});
    ElevatorInfoStep* second2 = openElevatorStep(w.form, again);
    // The same blocks must not cause the list to be built anew, as that would lose the entered
    // values.
    EXPECT_EQ(w.form.elevatorSpecs(), entered);
    EXPECT_EQ(second2->manager()->activeElevatorIndex(), 0);
    EXPECT_EQ(second2->manager()->currentForm()->field("capacity")->text(), QStringLiteral("630"));
}

// The wizard builds its steps ahead and shows one at a time: the elevator
// list is made of what the building step holds when the user reaches it (the
// identity typed there, not a placeholder elevator), and an identity retyped
// after going back reaches it while the entered details stay.
TEST(ElevatorInfoStep, TheListFollowsTheBlocksTheUserHasTypedWhenHeReachesIt)
{
    StepWorld w;
    QStackedWidget wizard;
    wizard.resize(480, 1000);
    // Both steps exist before the form knows any block, as in the wizard. The elevator step must
    // therefore read the building when it is shown and not when it is constructed.
    auto* building = new BuildingInfoStep(&w.form, &w.b.registry.get<BackendClient>());
    auto* elevators = new ElevatorInfoStep(&w.form);
    wizard.addWidget(building);
    wizard.addWidget(elevators);
    wizard.setCurrentWidget(building);
    wizard.show();
    uitest::settle();
    fillBuilding(w.form, {"A Blok"}, {1});
    FormTextField* serial = nullptr;
    // The field is created in answer to the new building data, so it is searched for repeatedly.
    // Its name carries the block and the elevator, both counted from 0. The found pointer is kept
    // and used again further down.
    ASSERT_TRUE(waitUntil([&] { return (serial = building->findChild<FormTextField*>("serial_0_0")) != nullptr; }));
    serial->lineEdit()->setFocus();
    QTest::keyClicks(serial->lineEdit(), "SLN-0001");

    wizard.setCurrentWidget(elevators);
    ASSERT_TRUE(waitUntil([&] { return elevators->isSystemEnabled() && elevators->manager()->isReady(); }));
    ASSERT_EQ(w.form.elevatorSpecs().size(), 1);
    // The typed number and not the made-up name shows that the list was built after the typing.
    EXPECT_EQ(w.form.elevatorSpecs()[0].serialNumber, "SLN-0001");
    EXPECT_EQ(w.form.elevatorSpecs()[0].blockName, "A Blok");
    fillShownForm(elevators->manager());

    // back, the identity retyped, forward again
    wizard.setCurrentWidget(building);
    serial->lineEdit()->setFocus();
    // Selecting everything makes the first key replace the old number; otherwise the new one would
    // be added to it.
    serial->lineEdit()->selectAll();
    QTest::keyClicks(serial->lineEdit(), "SLN-0002");
    wizard.setCurrentWidget(elevators);
    // value(0) gives a default element for an empty list, so the condition can be polled even
    // while there is no elevator in it.
    ASSERT_TRUE(waitUntil([&] { return w.form.elevatorSpecs().value(0).serialNumber == "SLN-0002"; }));
    // The serial number is carried into the existing entry, and the entry itself is not replaced.
    EXPECT_EQ(w.form.elevatorSpecs()[0].capacity, 630) << "what was entered for the elevator stays";
}

// Sets two kinds of missing elevators against each other. Block names without counts are
// unfinished data, and the step refuses to start. A count of 0 is finished data with nothing to
// specify, so the step starts and shows its empty page.
TEST(ElevatorInfoStep, IncompleteOrEmptyBuildingData)
{
    StepWorld w;
    struct Case {
        const char* what;
        // Fills the form of one case before its step is created.
        std::function<void(ContractFormProvider&)> fill;
        bool enabled;
        // Used by the enabled case only; the other shows a message instead of a page.
        QString shown; // the navigator's page
        int specs;
    };
    const QList<Case> cases{
        {"names without counts",
         [](ContractFormProvider& f) {
             f.setBuildingInfo("X", "Y", "İZMİR", "Bornova", BuildingType::apartment, std::nullopt, {"A Blok"}, {});
         },
         false, {}, 0},
        {"every count 0", [](ContractFormProvider& f) { fillBuilding(f, {"A Blok"}, {0}); }, true,
         QStringLiteral("specsEmptyState"), 0},
    };
    for (const Case& c : cases) {
        // Each case has its own form, so nothing of the former case is left in it.
        ContractFormProvider form;
        c.fill(form);
        Host host({480, 900});
        auto* step = new ElevatorInfoStep(&form, &host);
        host.layout()->addWidget(step);
        host.show();
        // For the first case this wait runs out, as the step is expected to stay disabled; a short
        // limit keeps that cheap. The manager is asked only once the step is enabled.
        uitest::waitUntil([&] { return step->isSystemEnabled() && step->manager()->isReady(); }, 300);
        EXPECT_EQ(step->isSystemEnabled(), c.enabled) << c.what;
        EXPECT_EQ(form.elevatorSpecs().size(), c.specs) << c.what;
        if (!c.enabled)
            EXPECT_EQ(lastSnack(step), QStringLiteral("Önce bina bilgilerini tamamlayın")) << c.what;
        else {
            QWidget* empty = step->findChild<QWidget*>(c.shown);
            ASSERT_TRUE(empty) << c.what;
            EXPECT_TRUE(empty->isVisible()) << c.what;
            EXPECT_TRUE(picture::shows(step, {"Asansör bilgisi bulunamadı", "Bina Bilgilerine Dön"})) << c.what;
        }
    }
}

// In import mode 9123 is accepted for values that are not known. It is stored as the number itself
// and not turned into an empty value.
TEST(ElevatorInfoStep, ImportModeTakesTheUnknownMarker)
{
    StepWorld w;
    // Set before the step is created, so that the form is built with the import hints.
    w.form.setImportMode();
    fillBuilding(w.form, {"A Blok"}, {1});
    Host host({1280, 900});
    ElevatorInfoStep* step = openElevatorStep(w.form, host);
    ElevatorSpecsStepManager* m = step->manager();
    ElevatorSpecsForm* f = m->currentForm();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field("capacity")->lineEdit()->placeholderText(), QStringLiteral("Import: 9123 = Bilinmiyor"));
    // The fields are empty in a new form, so they are typed into without clearing.
    for (const char* name : {"capacity", "speed", "stops", "rope"})
        QTest::keyClicks(f->field(QLatin1String(name))->lineEdit(), QStringLiteral("9123"));
    QTest::keyClicks(f->field("fee")->lineEdit(), QStringLiteral("250"));
    QSignalSpy next(step, &ContractWizardStep::nextRequested);
    // With one elevator the first is also the last, so this single click runs the final check and
    // leaves the step.
    f->nextButton()->click();
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(w.form.elevatorSpecs()[0].capacity, 9123);
    // Old contracts can be imported, so the date choice reaches back to the start of 2000.
    EXPECT_EQ(f->earliestDay(), QDate(2000, 1, 1));
}

// Takes the manager through the whole review: the technician list, each summary card, the special
// terms, and then the approval with its conditions in the order in which they are checked.
TEST(ContractReviewStep, ManagerChoosesTechnicianSignsAndApproves)
{
    StepWorld w(QStringLiteral("manager"));
    fillBuilding(w.form, {"A Blok", "B Blok"}, {1, 1});
    w.form.setCustomerInfo(QStringLiteral("Deniz Yönetim A.Ş."), QStringLiteral("10000000146"),
                           QStringLiteral("05551112233"), QStringLiteral("deniz@example.com"), true, true, false);
    // No elevator step runs in this test, so the list of specifications has to be made from the
    // blocks by hand before it can be filled.
    w.form.initializeElevatorSpecsFromBlocks();
    ElevatorTechnicalSpecs a = w.form.elevatorSpecs()[0];
    // Only the first elevator gets values. The second stays as it was created and shows how the
    // summary treats missing ones.
    w.form.updateElevatorSpec(0, a.copyWith({.capacity = 630, .monthlyFee = 450.5, .numberOfStops = 8,
                                             .ropeSize = QStringLiteral("8x19"), .speed = 1.6}));
    // The gap in the middle checks the numbering: the empty entry gets no row, and the one after
    // it is still called "Asansör 3".
    w.form.setBlockElevatorSerialNumbers(0, {"SN-1", "", "SN-3"});
    w.form.setOriginalTechnicianId(w.idOfPhone(QStringLiteral("05331000011")));

    Host host({480, 1600});
    ContractReviewStep* step = managerReviewStep(w, host);
    // The role is loaded after the step is shown, and it decides whether there is a technician
    // choice.
    ASSERT_TRUE(waitUntil([&] { return !step->isRoleLoading(); }));
    EXPECT_EQ(step->currentRole(), std::optional<QString>(QStringLiteral("manager")));

    // three active demo technicians, each with his active buildings
    ASSERT_EQ(step->technicians().size(), 3);
    QComboBox* choice = step->technicianChoice();
    ASSERT_TRUE(choice);
    for (const Technician& t : step->technicians()) {
        // The expected number is worked out in the database: active buildings that are either in
        // the technician's own list or name him as the primary one. A building that meets both
        // conditions counts once.
        const qint64 buildings = w.count(
            "SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.status = 'active' AND "
            "(b.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = '" + t.id.toUtf8() +
            "') OR b.primary_technician_id = '" + t.id.toUtf8() + "')");
        // findText gives -1 for a missing entry, and index 0 is not accepted either, so a
        // technician has to stand at 1 or later.
        EXPECT_GE(choice->findText(QStringLiteral("%1 (%2 aktif bina)").arg(t.name).arg(buildings)), 1) << t.name.toStdString();
    }

    // the summary as the form holds it
    const QStringList customer = infoValues(step, QStringLiteral("customerCard"));
    EXPECT_TRUE(customer.contains("Müşteri Tipi=Kurumsal"));
    EXPECT_TRUE(customer.contains("SMS Bildirimi=Evet"));
    EXPECT_TRUE(customer.contains("E-posta Bildirimi=Hayır"));
    const QStringList building = infoValues(step, QStringLiteral("buildingCard"));
    EXPECT_TRUE(building.contains("Yapı Tipi=Apartman"));
    EXPECT_TRUE(building.contains("Blok İsimleri=A Blok, B Blok"));
    const QStringList elevators = infoValues(step, QStringLiteral("reviewElevatorCard"));
    EXPECT_TRUE(elevators.contains("Kapasite=630 kg"));
    EXPECT_TRUE(elevators.contains("Durak Sayısı=8 kat"));
    EXPECT_TRUE(elevators.contains("Halat Ölçüsü=8x19"));
    EXPECT_EQ(elevators.filter("Hız=").size(), 1) << "no speed row for the elevator without a speed";
    const QStringList serials = infoValues(step, QStringLiteral("serialsCard"));
    EXPECT_EQ(serials, (QStringList{"Asansör 1=SN-1", "Asansör 3=SN-3"}));
    const QStringList fees = infoValues(step, QStringLiteral("contractInfoCard"));
    // The net total is 450.50, to which the second elevator adds nothing, and with 20 percent tax
    // it is 450.50 × 1.20 = 540.60.
    EXPECT_TRUE(fees.contains("T. Aylık Bakım Ücreti=₺450.50"));
    EXPECT_TRUE(fees.contains("T. Aylık Bakım Ücreti (KDV)=₺540.60"));
    EXPECT_TRUE(fees.contains("Asansör Sayısı=2"));
    // The name arrives later than the rest of the card. With nobody chosen yet, it belongs to the
    // form's original technician.
    ASSERT_TRUE(waitUntil([&] { return infoValues(step, QStringLiteral("contractInfoCard")).contains("Teknisyen=Ahmet Kaya"); }));

    // the special terms go into the form as typed
    step->specialTermField(2)->insertPlainText(QStringLiteral("Yedek parça hariç"));
    EXPECT_EQ(w.form.specialTerm2(), QStringLiteral("Yedek parça hariç"));

    // approval: signatures first, then the technician
    QSignalSpy changed(step, &ContractWizardStep::stepChanged);
    // Tapping the text runs the checks before it approves. Nobody has signed yet, so it stops at
    // the signatures.
    step->tapConsentText();
    EXPECT_FALSE(w.form.contractApproved());
    EXPECT_TRUE(lastSnack(step).contains("hem müşteri hem de teknisyen imzası gereklidir"));
    // True asks for the customer's signature and false for the technician's.
    test::waitFor(step->addSignature(true));
    test::waitFor(step->addSignature(false));
    EXPECT_TRUE(w.form.customerSignature() && w.form.technicianSignature());
    EXPECT_EQ(step->signatures()->customerCard()->badge()->text(), QStringLiteral("Tamamlandı"));
    step->tapConsentText();
    // The original technician set above does not count as a choice; the manager has to pick one
    // here.
    EXPECT_FALSE(w.form.contractApproved());
    EXPECT_TRUE(lastSnack(step).contains("Lütfen önce sorumlu teknisyeni seçin."));
    EXPECT_FALSE(step->validateStep());
    EXPECT_EQ(step->technicianChoiceError()->text(), QStringLiteral("Lütfen bir teknisyen seçin"));

    const Technician chosen = step->technicians()[1];
    // The choice is fetched again and not reused, so the test does not depend on the step keeping
    // the same widget after the refusals.
    choice = step->technicianChoice();
    const int at = choice->findData(chosen.id);
    choice->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand.
    emit choice->activated(at);
    EXPECT_EQ(w.form.assignedTechnicianId(), std::optional<QString>(chosen.id));
    EXPECT_TRUE(step->validateStep());
    ASSERT_TRUE(waitUntil([&] {
        return infoValues(step, QStringLiteral("contractInfoCard")).contains("Teknisyen=" + chosen.name);
    })) << "the name follows the chosen technician: "
        << infoValues(step, QStringLiteral("contractInfoCard")).join("|").toStdString();
    step->tapConsentText();
    EXPECT_TRUE(w.form.contractApproved());
    EXPECT_TRUE(step->approvalBox()->isChecked());
    // A lower bound, so the step may announce more changes than the ones made here.
    EXPECT_GE(changed.count(), 3);
    // tapping again takes the approval back without a message
    step->tapConsentText();
    EXPECT_FALSE(w.form.contractApproved());

    // Back to the top, so that the picture does not depend on where the actions above left the
    // view.
    step->findChild<QScrollArea*>(QStringLiteral("reviewScroll"))->verticalScrollBar()->setValue(0);
    const QImage shot = picture::drawn(host);
    EXPECT_TRUE(picture::notBlank(shot));
    shot.save(shotPath("contract_review_step_manager_small.png"));
}

// A technician deactivated as his form does it (the flag) is offered for no new
// contract: the profile's status follows the flag, and the chooser reads it.
TEST(ContractReviewStep, ADeactivatedTechnicianIsNotOffered)
{
    StepWorld w(QStringLiteral("manager"));
    fillBuilding(w.form, {"A Blok"}, {1});
    const QString gone = w.idOfPhone(QStringLiteral("05331000012"));
    // Changes the flag alone, and does so before the step is created and loads its list.
    w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {gone.toUtf8()});
    Host host({480, 1600});
    ContractReviewStep* step = managerReviewStep(w, host);
    // The list is judged only after it has finished loading; an unfinished one could lack the
    // technician for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return !step->isRoleLoading() && step->technicianChoice() && !step->isTechniciansLoading(); }));
    // An empty list would pass the loop at the end without checking anything.
    ASSERT_FALSE(step->technicians().isEmpty());
    EXPECT_EQ(step->technicians().size(),
              w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active"));
    for (const Technician& t : step->technicians())
        EXPECT_NE(t.id, gone);
}

// The same step for a technician: no choice and no card for it, so validateStep() passes without
// an assigned technician. The form here has no list of specifications, which brings up the
// summary's fallback rows.
TEST(ContractReviewStep, TechnicianSeesNoChooserAndTheBoxApprovesAtOnce)
{
    StepWorld w;
    fillBuilding(w.form, {"A Blok"}, {1});
    // A private customer without identity number and e-mail, the sparsest customer used in these
    // review tests.
    w.form.setCustomerInfo(QStringLiteral("Ali Veli"), std::nullopt, QStringLiteral("05551112233"), std::nullopt, false,
                           false, false);
    Host host({1280, 1000});
    auto* step = new ContractReviewStep(&w.form, {.functions = &w.b.registry.get<EdgeFunctionService>(),
                                                  .backend = &w.b.registry.get<BackendClient>(),
                                                  .signatures = &reviewTestNoSigner},
                                        &host);
    host.layout()->addWidget(step);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return !step->isRoleLoading(); }));
    EXPECT_EQ(step->currentRole(), std::optional<QString>(QStringLiteral("technician")));
    EXPECT_FALSE(step->technicianChoice());
    EXPECT_FALSE(step->findChild<DetailCard*>(QStringLiteral("technicianCard")));
    EXPECT_TRUE(step->validateStep());

    // the specification list not in use: the fixed card and empty fee rows
    EXPECT_TRUE(infoValues(step, QStringLiteral("reviewElevatorCard")).contains("Kapasite=0 kg"));
    // The text ends at the equals sign: the row is there, but its value is empty.
    EXPECT_TRUE(infoValues(step, QStringLiteral("contractInfoCard")).contains("Asansör Bakım Ücreti (Aylık - KDV Hariç)="));

    // a pad closed without signing keeps "İmza Gerekli"
    test::waitFor(step->addSignature(true));
    // Closing the page without signing must not store an empty signature in the form.
    EXPECT_FALSE(w.form.customerSignature());
    EXPECT_EQ(step->signatures()->customerCard()->button()->text(), QStringLiteral("İmza Al"));

    // the box approves without the checks; going on is the wizard's to refuse
    step->approvalBox()->click();
    EXPECT_TRUE(w.form.contractApproved());
    step->approvalBox()->click();
    EXPECT_FALSE(w.form.contractApproved());

    const QImage shot = picture::drawn(host);
    EXPECT_TRUE(picture::notBlank(shot));
    shot.save(shotPath("contract_review_step_technician_desktop.png"));
}

TEST(CustomerSelectionForContract, ListsSearchesAndOpensTheCustomer)
{
    StepWorld w;
    // Looked up once and used for the extra buildings, the card and the final count.
    const QString ayse = w.idOfPhone(QStringLiteral("05421000021"));
    // Ayşe gets five buildings; Hasan's identity number is unknown
    w.b.server.sql("INSERT INTO public.buildings SELECT (jsonb_populate_record(NULL::public.buildings, to_jsonb(b) || "
                   "jsonb_build_object('id', gen_random_uuid(), 'name', b.name || ' Ek ' || g))).* "
                   "FROM public.buildings b, generate_series(1, 5) g WHERE b.manager_id = $1::uuid AND "
                   "b.id = (SELECT min(id::text)::uuid FROM public.buildings WHERE manager_id = $1::uuid)",
                   {ayse.toUtf8()});
    // Sets up one card with the marker for an unknown identity number and no e-mail, which is
    // checked further down.
    w.b.server.sql("UPDATE public.profiles SET identity_number = '9123', email = NULL WHERE phone = '05421000022'");

    PageNavigator navigator;
    navigator.resize(480, 960);
    QString opened;
    // The page factory records what the screen asks for as "name:customer:technician" and returns
    // a stub, so the navigation is tested without the real contract page.
    auto* screen = new CustomerSelectionForContractScreen(
        w.idOfPhone(QStringLiteral("05331000011")),
        {.page = [&opened](const QString& name, const QVariantMap& args) -> QWidget* {
            opened = name + ":" + args.value("customerId").toString() + ":" + args.value("technicianId").toString();
            return stubPage(name);
        }},
        ScreenContext::page(&w.b.registry));
    // A page below the selection, as in the program. It counts in the depth checked at the end.
    navigator.push(stubPage("ContractsScreen"));
    navigator.push(screen);
    navigator.setVisible(true);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->contentState() == "list"; }));
    const int all = int(screen->allCustomers().size());
    // The database gives the expected number, so the test does not break when the demo data grows.
    EXPECT_EQ(all, w.count("SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND is_active"));
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("%1 müşteri bulundu").arg(all));

    struct Case {
        QString search;
        QStringList names; // shown, in list order
    };
    // The order matters: the last search finds nothing, and the checks after the loop expect the
    // screen in that state.
    const QList<Case> cases{
        {"ayşe", {"Ayşe Aydın"}},        // name in other case
        {"1000022", {"Hasan Öztürk"}},  // a fragment of the phone
        {"zzz-yok", {}},
    };
    for (const Case& c : cases) {
        screen->searchField()->setText(c.search);
        QStringList names;
        for (const Customer& k : screen->shownCustomers())
            names.append(k.fullName);
        // Compares names and order, so an extra hit fails as well as a missing one.
        EXPECT_EQ(names, c.names) << c.search.toStdString();
    }
    EXPECT_EQ(screen->contentState(), QStringLiteral("noMatch"));
    EXPECT_TRUE(picture::shows(screen, {"Aradığınız kriterlere uygun müşteri bulunamadı", "Aramayı Temizle"}));
    screen->findChild<QPushButton*>(QStringLiteral("customerClearSearch"))->click();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    // Clearing through the button must bring back the full list and not just empty the field.
    EXPECT_EQ(screen->shownCustomers().size(), all);

    uitest::settle();
    // the cards: five buildings show three lines and "+2 yapı daha..."; 9123 reads "Bilinmiyor"
    QWidget* ayseCard = nullptr;
    QWidget* hasanCard = nullptr;
    // The cards are recognised by the customer id they carry as a property, since their order
    // depends on the names in the demo data.
    for (QWidget* card : screen->cards()) {
        if (card->property("customerId").toString() == ayse)
            ayseCard = card;
        if (card->property("customerId").toString() == w.idOfPhone(QStringLiteral("05421000022")))
            hasanCard = card;
    }
    ASSERT_TRUE(ayseCard && hasanCard);
    // Counted after the insert, so it includes the buildings the customer had before. The card
    // lists three of them and gives the rest as a number.
    const qint64 buildings = w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" + ayse.toUtf8() + "'");
    EXPECT_TRUE(picture::shows(ayseCard, {QStringLiteral("Yapılar (%1)").arg(buildings),
                                          QStringLiteral("+%1 yapı daha...").arg(buildings - 3)}));
    EXPECT_TRUE(picture::shows(hasanCard, {"TC Kimlik No:", "Bilinmiyor"}));
    // A missing e-mail takes away the whole row, label included.
    EXPECT_FALSE(picture::shows(hasanCard, {"E-posta:"}));

    QImage shot = picture::drawn(navigator);
    EXPECT_TRUE(picture::notBlank(shot));
    shot.save(shotPath("customer_selection_for_contract_small.png"));
    navigator.resize(1280, 900);
    QTest::qWait(200);
    shot = navigator.grab().toImage();
    shot.save(shotPath("customer_selection_for_contract_desktop_width.png"));

    // Calls the selection directly for the first customer shown.
    screen->selectCustomer(screen->shownCustomers().first());
    EXPECT_EQ(opened, "ExistingCustomerContractScreen:" + screen->shownCustomers().first().id + ":" +
                          w.idOfPhone(QStringLiteral("05331000011")));
    // The stub below, the selection and the page just opened.
    EXPECT_EQ(navigator.depth(), 3);
    navigator.pop();
    EXPECT_EQ(navigator.top(), screen) << "the selection stays as it was";
}

TEST(CustomerSelectionForContract, FailedLoadThenRetry)
{
    StepWorld w;
    // the customers' function fails, and so does the table fallback
    w.b.server.sql("ALTER TABLE public.profiles RENAME TO profiles_away");
    PageNavigator navigator;
    // Neither a technician nor a page factory is given, as this test opens no further page.
    auto* screen = new CustomerSelectionForContractScreen({}, {}, ScreenContext::page(&w.b.registry));
    navigator.push(screen);
    navigator.setVisible(true);
    ASSERT_TRUE(waitUntil([&] { return screen->contentState() == "error"; }));
    // Only the beginning is compared; what follows is the text of the error itself.
    EXPECT_TRUE(screen->error()->startsWith(QStringLiteral("Müşteriler yüklenirken hata oluştu: ")));
    // The table is put back before the retry, so the same screen can go from the error to the
    // list.
    w.b.server.sql("ALTER TABLE public.profiles_away RENAME TO profiles");
    screen->findChild<QPushButton*>(QStringLiteral("customerRetry"))->click();
    ASSERT_TRUE(waitUntil([&] { return screen->contentState() == "list"; }));
}

// Opens the page for the same customer after different changes to his profile. The cases share one
// database and their changes add up. The one that removes the phone has to be last, because the
// others find their row by that number.
TEST(ExistingCustomerContract, FillsTheFormOrRefusesAnIncompleteCustomer)
{
    StepWorld w;
    struct Case {
        const char* what;
        QByteArray change; // SQL on the customer before opening
        bool refused;
        QString customerType;
        // Run before `change` where the profile needs preparing; empty for the cases that need
        // nothing.
        QByteArray first = {}; // SQL before the change
    };
    // In the first two cases is_company contradicts the company name on purpose, which shows that
    // the name decides the customer type.
    const QList<Case> cases{
        {"a company name makes a company", "UPDATE public.profiles SET company_name = 'Aydın Ltd', is_company = false "
                                           "WHERE phone = '05421000021'",
         false, "company"},
        {"no company name makes an individual", "UPDATE public.profiles SET company_name = NULL, is_company = true "
                                                "WHERE phone = '05421000021'",
         false, "individual"},
        // a customer without a phone signs in by e-mail (one signing in by phone always has his number)
        {"no phone is refused", "UPDATE public.profiles SET phone = NULL WHERE phone = '05421000021'", true, {},
         "UPDATE auth.users u SET email = 'ayse.aydin@test.local' FROM public.profiles p WHERE p.id = u.id "
         "AND p.phone = '05421000021'"},
    };
    // Taken before the loop, since the last case removes the very number it is looked up by.
    const QString ayse = w.idOfPhone(QStringLiteral("05421000021"));
    for (const Case& c : cases) {
        if (!c.first.isEmpty())
            w.b.server.sql(c.first);
        w.b.server.sql(c.change);
        // The profile is changed behind the client's back, so a cached copy from the case before
        // could hide the change.
        w.b.registry.get<DataCacheService>().clearAll();
        PageNavigator navigator;
        navigator.resize(480, 960);
        navigator.push(stubPage("CustomerSelectionForContractScreen"));
        QVariantMap wizardArgs;
        auto* screen = new ExistingCustomerContractScreen(
            ayse, QStringLiteral("tech-1"), nullptr,
            {.page = [&wizardArgs](const QString& name, const QVariantMap& args) -> QWidget* {
                // Keeps the arguments the wizard would get, for the checks at the end of the loop.
                wizardArgs = args;
                return stubPage(name);
            }},
            ScreenContext::page(&w.b.registry));
        // Lets the refused case see that the page has really been destroyed and not just covered.
        QPointer<ExistingCustomerContractScreen> alive(screen);
        navigator.push(screen);
        navigator.setVisible(true);
        if (c.refused) {
            AppDialog* dialog = openDialog();
            ASSERT_TRUE(dialog) << c.what;
            EXPECT_EQ(dialog->title(), QStringLiteral("Müşteri Bilgileri Eksik"));
            EXPECT_TRUE(picture::shows(dialog, {"Eksik alanlar:", "• Telefon"})) << c.what;
            QImage shot = navigator.grab().toImage();
            answer(dialog, QStringLiteral("Tamam"));
            ASSERT_TRUE(waitUntil([&] { return !alive; })) << "Tamam leaves the page";
            // After the refusal the user is back on the page he came from.
            EXPECT_EQ(navigator.top()->objectName(), QStringLiteral("CustomerSelectionForContractScreen"));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return screen->isFormFilled(); })) << c.what;
        ContractFormProvider* form = screen->form();
        EXPECT_EQ(form->customerType(), std::optional<QString>(c.customerType)) << c.what;
        EXPECT_EQ(form->existingCustomerId(), std::optional<QString>(ayse));
        EXPECT_EQ(form->customerName(), std::optional<QString>(QStringLiteral("Ayşe Aydın")));
        EXPECT_EQ(wizardArgs.value("isExistingCustomer"), QVariant(true));
        EXPECT_EQ(wizardArgs.value("existingCustomerId").toString(), ayse);
        // Compares pointers: the wizard must work on the very form this page filled and not on a
        // copy.
        EXPECT_EQ(ContractWizardStep::formOf(wizardArgs), form);
        EXPECT_EQ(screen->wizard()->objectName(), QStringLiteral("ContractStepperScreen"));
    }
}

// Takes pictures of the last elevator's form in two widths and of the signing page. Both rounds
// share one contract form, so the second begins with the values of the first.
TEST(ElevatorInfoStep, Screenshots)
{
    StepWorld w;
    fillBuilding(w.form, {"A Blok", "B Blok"}, {2, 1});
    for (const auto& [name, size] : {std::pair{"small", QSize(480, 1000)}, std::pair{"desktop", QSize(1280, 900)}}) {
        Host host(size);
        ElevatorInfoStep* step = openElevatorStep(w.form, host);
        // The last of the three elevators, because its form has the section with the contract's
        // duration as well.
        step->manager()->goToElevator(2);
        fillShownForm(step->manager(), QStringLiteral("450.5"));
        step->manager()->currentForm()->warrantyBox()->click();
        // the second elevator's form takes the page once the switch is drawn
        const QStringList sections = {"Temel Bilgiler", "Teknik Özellikler", "Ücret ve Garanti", "Sözleşme Süresi"};
        // This wait only gives the page time to be drawn; its result is dropped, and the next line
        // makes the actual check.
        uitest::waitUntil([&] { return bool(picture::shows(step, sections)); });
        EXPECT_TRUE(picture::shows(step, sections));
        const QImage shot = picture::drawn(host);
        EXPECT_TRUE(picture::notBlank(shot));
        shot.save(shotPath(QStringLiteral("elevator_info_step_%1.png").arg(name)));
    }
    SignatureScreen signing;
    signing.resize(480, 800);
    // Puts a stroke on the pad directly, without mouse events, so that the picture shows a signed
    // page.
    signing.pad()->addStroke(QPolygonF{QPointF(40, 80), QPointF(120, 40), QPointF(200, 120), QPointF(300, 60)});
    signing.show();
    QTest::qWait(200);
    signing.grab().toImage().save(shotPath("signature_screen_small.png"));
}
