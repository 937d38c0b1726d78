// The new-contract wizard page through the real local backend: its step
// positions with and without an existing customer, its refusals, the review
// step offline, the exit question, and the whole creation run from a filled
// form (one document number, the PDF, the creation dialog, the stored
// contract), with its retry and its way out; screenshots of each step.
#include "contract_creation_world.h"

#include "components/busy_button.h"
#include "components/connectivity_banner.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "components/stepper.h"
#include "layouts/page_navigator.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/contract_stepper_screen.h"
#include "theme/app_colors.h"
#include "screens/contracts/new_contract/steps/building_info_step.h"
#include "screens/contracts/new_contract/steps/customer_info_step.h"
#include "screens/contracts/new_contract/widgets/contract_creation_progress_widget.h"
#include "services/connectivity_helper_service.h"
#include "services/user_service.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPushButton>

using namespace creation_test;

namespace {

// Draws a short stroke and returns it as plain base64 PNG text, without a data prefix.
QString stepperSignature()
{
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(2, 12, 58, 14);
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// An empty result can also mean that no snack bar is showing, so tests compare with the full
// message.
QString stepperSnack(QWidget* w)
{
    SnackBar* bar = SnackBar::currentIn(w->window());
    return bar ? bar->message() : QString();
}

// Adds a third link, helperLink, which drives the page's own online state apart from the storage
// and the probe. The form and screen are QPointers because the page can be deleted while the world
// lives on; they then read as null.
struct StepperWorld : CreationWorld {
    test::FakeConnectivity helperLink;
    ConnectivityHelperService helper{helperLink};
    PageNavigator navigator;
    // Empty until the page closes. An invalid QVariant inside it means the page closed without
    // giving an answer.
    std::optional<QVariant> result;
    bool closed = false;
    QPointer<ContractFormProvider> form;
    QPointer<ContractStepperScreen> screen;

    StepperWorld()
    {
        // The helper has to know its first connection state before a screen is built on it.
        test::waitFor(helper.initialize());
        navigator.resize(480, 900);
    }

    // Opens the wizard above a stub page and returns once the form carries the technician's id.
    // The optional page function supplies the step views; without it the wizard runs with no real
    // views for the form steps.
    ContractStepperScreen* open(ContractStepperScreen::Inputs inputs,
                                std::function<QWidget*(const QString&, const QVariantMap&)> page = {})
    {
        form = new ContractFormProvider(nullptr, &functions());
        ContractStepperDeps deps;
        deps.connectivity = &helper;
        deps.probe = &probeLink;
        deps.lookupHost = QStringLiteral("localhost");
        deps.storage = storage.get();
        deps.page = std::move(page);
        deps.pdf.uploadPreparation = std::chrono::milliseconds(10);
        // Far longer than the two 10 ms waits, so the save begins some time after the generation.
        // The full run relies on this when it counts a single document number.
        deps.savePause = std::chrono::milliseconds(500);
        deps.uploadRetryUnit = std::chrono::milliseconds(10);
        screen = new ContractStepperScreen(inputs, form, deps, ScreenContext::page(&b.registry));
        // Ties the form's lifetime to the screen, as it was created without a parent.
        form->setParent(screen);
        // Gives the wizard a page to return to when it closes.
        navigator.push(stubPage("ContractsScreen"));
        navigator.push(screen, [this](const QVariant& r) {
            // The result is stored before the flag, so a test that has waited for closed can read
            // the result at once.
            result = r;
            closed = true;
        });
        navigator.setVisible(true);
        // The binding comes after the page is shown, so filling the form earlier could race with
        // it. The null check covers a form deleted while waiting.
        waitUntil([&] { return !form || form->originalTechnicianId() == inputs.technicianId; }, 30000);
        return screen;
    }
    QString technicianId() { return text("SELECT id::text FROM auth.users WHERE email = $1", {account("technician").email.toUtf8()}); }

    // What the customer, building and elevator steps and the review leave in the form.
    void fillForm(const QString& tag)
    {
        // The phone takes the first seven characters of the tag, so the tag must begin with seven
        // digits: "4711223" gives "05324711223".
        form->setCustomerInfo("Deniz Yıldız " + tag, QStringLiteral("9123"), "0532" + tag.left(7),
                              "deniz." + tag + "@ornek.com.tr", false, true, true);
        // One block, "A Blok", holding two elevators; the serial numbers below are set for block
        // index 0.
        form->setBuildingInfo("Lale Apartmanı " + tag, "Çiçek Sok. No 4", "İZMİR", "Bornova", BuildingType::apartment, 1,
                              {"A Blok"}, {2});
        form->setBuildingTaxNumber(QStringLiteral("1234567890"));
        form->setBlockElevatorSerialNumbers(0, {"SN-" + tag + "-1", "SN-" + tag + "-2"});
        // Must follow the block data, since the specs are built from it, and come before the loop,
        // which edits the resulting entries.
        form->initializeElevatorSpecsFromBlocks();
        // The loop walks a list held here while updateElevatorSpec changes the one in the form.
        const QList<ElevatorTechnicalSpecs> specs = form->elevatorSpecs();
        for (int i = 0; i < specs.size(); ++i) {
            ElevatorTechnicalSpecs s = specs[i];
            s.serialNumber = QStringLiteral("SN-%1-%2").arg(tag).arg(i + 1);
            s.capacity = 630;
            s.numberOfStops = 6;
            s.speed = 1.0;
            s.ropeSize = "8 mm";
            // Gives 1000 and 1250. Tests look for the sum, 2250, in the saved details and in the
            // stored contract.
            s.monthlyFee = 1000 + 250 * i;
            form->updateElevatorSpec(i, s);
        }
        form->enableNewElevatorSpecsSystem();
        form->setContractStartDate(FirmTime::wallTime(QDate(2026, 2, 1), QTime(0, 0)));
        form->setContractEndDate(FirmTime::wallTime(QDate(2027, 2, 1), QTime(0, 0)));
        // The single special term, which the PDF step test counts in the saved details.
        form->setSpecialTerm(1, "Yedek parçalar ayrıca faturalandırılır.");
        // The review step's main button needs the approval, so a filled form has both signatures
        // and the approval in place.
        form->setSignature(stepperSignature());
        form->setTechnicianSignature(stepperSignature());
        form->setContractApproved(true);
    }
    // Runs the event loop a few times first, so that pending layout and paint work is done before
    // the window is grabbed.
    void shot(const char* name)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        navigator.grab().save(shotPath(QString::fromLatin1(name)));
    }
};

} // namespace

// It is the customer's id that removes the customer step, not the flag. With an id there are four
// steps and the review moves from index 3 to 2. With the flag alone all five stay and the wizard
// merely starts at index 1.
TEST(ContractStepperScreen, StepPositionsFollowTheExistingCustomer)
{
    struct Case {
        const char* name;
        std::optional<QString> existing;
        bool isExisting;
        int steps;
        int start;
        QString title;
        int review;
    } cases[] = {
        {"new customer", std::nullopt, false, 5, 0, "Müşteri Bilgileri", 3},
        {"existing flag without an id", std::nullopt, true, 5, 1, "Yapı Bilgileri", 3},
        {"existing customer", QStringLiteral("c0000000-0000-4000-8000-000000000001"), true, 4, 0, "Yapı Bilgileri", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no form or page state carries over.
        StepperWorld w;
        ContractStepperScreen* screen = w.open({c.existing, c.isExisting, w.technicianId()});
        EXPECT_EQ(screen->stepCount(), c.steps);
        EXPECT_EQ(screen->currentStep(), c.start);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->reviewStepIndex(), c.review);
        // The PDF step is the last one: index 4 of five steps, or 3 of four.
        EXPECT_EQ(screen->pdfStepIndex(), c.steps - 1);
        EXPECT_EQ(screen->stepper()->marker(0)->text(), c.existing ? "Yapı" : "Müşteri");
        // each marker's icon in a circle: the shown step's filled, later ones faint
        for (int i = 0; i < c.steps; ++i) {
            IconBox* icon = screen->stepper()->markerIcon(i);
            ASSERT_TRUE(icon) << i;
            // The filled circle is recognised by the primary colour in its style sheet. The
            // semicolon makes the match end where the colour value ends.
            EXPECT_EQ(icon->styleSheet().contains(AppColors::css(AppColors::primary) + ";"), i == c.start) << i;
        }
        // Visible in the second case alone, the one that starts past the first step.
        EXPECT_EQ(screen->stepper()->backButton()->isVisible(), c.start > 0);
        // the form is bound to the page's customer and technician after the first frame
        EXPECT_EQ(w.form->existingCustomerId(), c.existing);
        EXPECT_EQ(w.form->originalTechnicianId(), w.technicianId());
        w.shot(c.existing ? "contract_stepper_existing_customer.png" : "contract_stepper_new_customer.png");
    }
}

// Checks two separate gates: the state of the main button, and the check that next() makes itself.
// The button can be on while next() still refuses.
TEST(ContractStepperScreen, RefusesAStepThatIsNotReadyAndTheOfflineReview)
{
    StepperWorld w;
    ContractStepperScreen* screen = w.open({std::nullopt, false, w.technicianId()});
    // an empty customer step leaves the main button off
    EXPECT_FALSE(screen->stepper()->nextButton()->isEnabled());
    // the building step without its view refuses with the generic message
    screen->stepper()->setCurrentStep(1);
    // With the form filled the button comes on, although the step has no view that could confirm
    // its fields. That is why next() answers false and the step stays at 1.
    w.fillForm("4711223");
    ASSERT_TRUE(screen->stepper()->nextButton()->isEnabled());
    EXPECT_FALSE(test::waitFor(screen->next()));
    EXPECT_EQ(stepperSnack(screen), "Lütfen tüm zorunlu alanları doldurun");
    EXPECT_EQ(screen->currentStep(), 1);

    // the review step needs the network even when approved and signed
    screen->stepper()->setCurrentStep(screen->reviewStepIndex());
    EXPECT_TRUE(screen->stepper()->nextButton()->isEnabled());
    // Changes the page's link alone; the probe and the storage keep theirs. The new state is
    // waited for, as it need not have arrived when report() returns.
    w.helperLink.report({ConnectionKind::None});
    ASSERT_TRUE(waitUntil([&] { return !screen->hasConnection(); }, 30000));
    EXPECT_FALSE(screen->stepper()->nextButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return screen->banner()->isWarningShown(); }, 30000));
    QTest::qWait(700); // the warning slides in
    w.shot("contract_stepper_review_offline.png");
    w.helperLink.report({ConnectionKind::Wifi});
    ASSERT_TRUE(waitUntil([&] { return screen->hasConnection(); }, 30000));
    EXPECT_TRUE(screen->stepper()->nextButton()->isEnabled());
    // a missing signature turns the button off again
    w.form->setContractApproved(false);
    // Just the approval was withdrawn; both signatures are still in the form, so the approval by
    // itself is enough to block the step.
    EXPECT_FALSE(screen->stepper()->nextButton()->isEnabled());
}

// Before the PDF step the question offers "Hayır" and "Evet"; on the PDF step there is just
// "Tamam", with a notice that the contract was created.
TEST(ContractStepperScreen, TheExitQuestionDependsOnTheStep)
{
    StepperWorld w;
    ContractStepperScreen* screen = w.open({std::nullopt, false, w.technicianId()});
    screen->askToClose();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChildren<QLabel*>().size() > 0);
    ASSERT_TRUE(dialog->action("Hayır"));
    ASSERT_TRUE(dialog->action("Evet"));
    dialog->action("Hayır")->click();
    // Lets a close that the click may have queued take place, so the check below would notice it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.closed);

    screen->stepper()->setCurrentStep(screen->pdfStepIndex());
    screen->askToClose();
    // The first dialog may still be found right after its click, so this waits for one that has
    // the "Tamam" button.
    waitUntil([&] {
        AppDialog* d = openDialog(100);
        return d && d->action("Tamam");
    }, 30000);
    dialog = openDialog();
    ASSERT_TRUE(dialog && dialog->action("Tamam"));
    EXPECT_FALSE(dialog->action("Hayır"));
    // The text may sit in any of the dialog's labels, so they are searched without relying on
    // their order.
    bool named = false;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        named = named || l->text() == "Sözleşme oluşturuldu, ana sayfaya dönülecek.";
    EXPECT_TRUE(named);
    dialog->action("Tamam")->click();
    ASSERT_TRUE(waitUntil([&] { return w.closed; }, 30000));
    // Leaving this way hands back an invalid value, unlike the true of a finished creation and the
    // false of "Çıkış".
    EXPECT_FALSE(w.result->isValid());
}

// The whole run from the review step: one number drawn and printed, the PDF,
// the dialog, the stored contract under that number, the form reset and the
// page closed with true.
TEST(ContractStepperScreen, CreatesTheContractFromTheReviewStep)
{
    StepperWorld w;
    ContractStepperScreen* screen = w.open({std::nullopt, false, w.technicianId()});
    // Turns the hex letters into digits for the phone number: "3fa85f64" becomes "37785764", and
    // the phone "05323778576".
    const QString tag = newId().left(8).replace(QRegularExpression("[a-f]"), "7");
    w.fillForm(tag);
    screen->stepper()->setCurrentStep(screen->reviewStepIndex());
    w.shot("contract_stepper_review.png");
    ASSERT_TRUE(screen->stepper()->nextButton()->isEnabled());
    screen->stepper()->nextButton()->click();
    // The click only starts the work; number, PDF and creation run on in the event loop, so each
    // stage is waited for.
    ASSERT_TRUE(waitUntil([&] { return screen->isCreatingContract(); }, 30000));
    EXPECT_EQ(screen->currentStep(), screen->pdfStepIndex());
    ASSERT_TRUE(waitUntil([&] { return screen->progressDialog() != nullptr; }, 60000));
    ContractCreationProgressWidget* dialog = screen->progressDialog();
    // "Tamam" appears when the creation has succeeded. If it does not come, the dialog's message
    // is printed as the reason.
    ASSERT_TRUE(waitUntil([&] { return dialog->action("Tamam") != nullptr; }, 60000)) << dialog->message().toStdString();
    w.shot("contract_stepper_pdf_ready.png");
    dialog->grab().save(shotPath("contract_stepper_creation_done.png"));
    // Read before the click on "Tamam", because that closes the page the PDF step belongs to.
    const QString number = screen->pdfStep()->pdfDocumentNumber().value_or("");
    // the 500 ms save waited for the running generation: one number, one PDF
    EXPECT_EQ(w.b.server.functionCalls("contract-operations", "generateDocumentNumber").size(), 1);
    dialog->action("Tamam")->click();
    ASSERT_TRUE(waitUntil([&] { return w.closed; }, 30000));
    EXPECT_EQ(w.result, QVariant(true));
    // The building name contains the tag, so it picks out the row of this run.
    EXPECT_EQ(w.text("SELECT document_number FROM public.contracts WHERE building_name = $1",
                     {("Lale Apartmanı " + tag).toUtf8()}),
              number);
    // The stored fee is the sum over the elevators, 1000 + 1250. It is compared as text, so
    // "2250.00" would not match.
    EXPECT_EQ(w.text("SELECT monthly_maintenance_fee::text FROM public.contracts WHERE building_name = $1",
                     {("Lale Apartmanı " + tag).toUtf8()}),
              "2250");
}

// The commit is made to fail, which comes after the number and the PDF exist. The fault is never
// cleared, so the second run fails as well and both buttons can be tried.
TEST(ContractStepperScreen, AFailedCreationOffersAnotherTryOrTheWayOut)
{
    StepperWorld w;
    ContractStepperScreen* screen = w.open({std::nullopt, false, w.technicianId()});
    const QString tag = newId().left(8).replace(QRegularExpression("[a-f]"), "3");
    w.fillForm(tag);
    w.b.server.faults().failAction("contract-operations", "commitStagedContract", "Veritabanı meşgul", 200);
    screen->stepper()->setCurrentStep(screen->reviewStepIndex());
    screen->stepper()->nextButton()->click();
    // The dialog does not exist at first, so its pointer is checked on each poll before a button
    // is looked up.
    ASSERT_TRUE(waitUntil([&] { return screen->progressDialog() && screen->progressDialog()->action("Tekrar Dene"); }, 60000));
    screen->progressDialog()->grab().save(shotPath("contract_stepper_creation_failed.png"));
    screen->progressDialog()->action("Tekrar Dene")->click();
    // "Tekrar Dene" does not send the creation again. It goes back to the review step, drops the
    // PDF and keeps the form, so the user has to press the main button once more.
    ASSERT_TRUE(waitUntil([&] { return !screen->isCreatingContract() && screen->currentStep() == screen->reviewStepIndex(); }, 30000));
    EXPECT_FALSE(screen->isPdfReady());
    EXPECT_FALSE(w.closed);
    EXPECT_EQ(w.form->customerName(), "Deniz Yıldız " + tag);

    // again: a new PDF with a new number, and this time "Çıkış"
    screen->stepper()->nextButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->progressDialog() && screen->progressDialog()->action("Çıkış"); }, 60000));
    // One number for each run: the number of the failed run is not used again.
    EXPECT_EQ(w.b.server.functionCalls("contract-operations", "generateDocumentNumber").size(), 2);
    screen->progressDialog()->action("Çıkış")->click();
    ASSERT_TRUE(waitUntil([&] { return w.closed; }, 30000));
    EXPECT_EQ(w.result, QVariant(false));
    // Two failed commits leave no building row behind.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE name = $1", {("Lale Apartmanı " + tag).toUtf8()}), 0);
}

// The PDF step alone: a failed number shows the error panel and "Tekrar Dene"
// draws again; the generation and the saving write what the creation reads
// into the form; a completed contract generates nothing.
TEST(ContractPdfStep, GeneratesRetriesAndSavesIntoTheForm)
{
    StepperWorld w;
    // The step is built here without open(), so this test does what the page would do: it stores
    // the form in the world for fillForm() and sets the technician itself.
    auto* form = new ContractFormProvider(nullptr, &w.functions());
    w.form = form;
    w.fillForm("5550123");
    form->setOriginalTechnicianId(w.technicianId());
    ContractPdfStepDeps deps;
    deps.functions = &w.functions();
    deps.client = &w.b.registry.get<BackendClient>();
    deps.users = &w.b.registry.get<UserService>();
    deps.uploadPreparation = std::chrono::milliseconds(10);
    // Must be in place before show(), since the step begins generating without a click.
    w.b.server.faults().failAction("contract-operations", "generateDocumentNumber", "Numara servisi kapalı", 200);
    auto* step = new ContractPdfStep(form, w.technicianId(), deps);
    form->setParent(step);
    step->resize(480, 700);
    step->show();
    ASSERT_TRUE(waitUntil([&] { return step->errorMessage().has_value(); }, 30000));
    // The prefix appears twice because the error is wrapped twice on its way up; the server's own
    // message stands at the end.
    EXPECT_EQ(*step->errorMessage(), "Exception: Failed to generate document number: Exception: Failed to generate "
                                     "document number: Numara servisi kapalı");
    step->grab().save(shotPath("contract_pdf_step_error.png"));

    w.b.server.faults().clearAll();
    // The button is found by its object name. The fault is cleared first, otherwise the new draw
    // would fail like the first.
    step->findChild<QPushButton*>("contractPdfRetry")->click();
    // The path alone is not enough; the generation must also have ended before the form is read.
    ASSERT_TRUE(waitUntil([&] { return step->generatedPdfPath().has_value() && !step->isGeneratingPdf(); }, 60000));
    EXPECT_FALSE(step->errorMessage());
    EXPECT_EQ(step->shownText(), "Sözleşme oluşturuldu\nPDF yükleme bekleniyor...");
    const QString number = step->pdfDocumentNumber().value_or("");
    EXPECT_TRUE(number.startsWith("SZL-"));
    // After the generation the details hold the number at the top level and the title starts with
    // the building. Saving replaces both: the title then starts with the customer and the details
    // have five sections.
    EXPECT_EQ(form->contractDetails().value_or(QJsonObject()).value("documentNumber").toString(), number);
    EXPECT_EQ(form->contractTitle(), "Lale Apartmanı 5550123 Bakım Sözleşmesi");
    // The form's own fee stays 0 even though the elevators add up to 2250; the sum is found in
    // contractInfo after the save.
    EXPECT_EQ(form->monthlyMaintenanceFee(), 0.0);
    EXPECT_FALSE(form->hasWarranty());
    ASSERT_TRUE(form->contractPdf());
    EXPECT_TRUE(form->contractPdf()->startsWith("%PDF"));

    bool ready = false;
    // Connected before the save starts, or the signal could pass unseen. The lambda refers to a
    // local variable, and the step is deleted before that variable goes out of scope.
    QObject::connect(step, &ContractPdfStep::pdfReady, [&] { ready = true; });
    test::waitFor(step->saveContract());
    EXPECT_TRUE(ready);
    EXPECT_EQ(step->shownText(), "Sözleşme hazır\nSözleşme tamamlanmaya hazır");
    step->grab().save(shotPath("contract_pdf_step_ready.png"));
    EXPECT_EQ(form->contractTitle(), "Deniz Yıldız 5550123 - Bakım Sözleşmesi");
    const QJsonObject details = form->contractDetails().value_or(QJsonObject());
    // QJsonObject returns its keys sorted, hence the alphabetical list. The exact match also shows
    // that the top-level "documentNumber" is gone.
    EXPECT_EQ(details.keys(), (QStringList{"buildingInfo", "contractInfo", "customerInfo", "elevatorInfo", "signatures"}));
    EXPECT_EQ(details["contractInfo"].toObject()["specialTerms"].toArray().size(), 1);
    EXPECT_EQ(details["contractInfo"].toObject()["monthly_fee"].toDouble(), 2250.0);
    // The count is stored as text, unlike the fee, which is a number.
    EXPECT_EQ(details["elevatorInfo"].toObject()["count"].toString(), "2");
    // the save drew no second number
    EXPECT_EQ(w.b.server.functionCalls("contract-operations", "generateDocumentNumber").size(), 2);
    // Also deletes the form, which is the step's child, and so empties the world's pointer to it.
    delete step;

    auto* done = new ContractFormProvider(nullptr, &w.functions());
    done->setContractCompleted();
    auto* again = new ContractPdfStep(done, w.technicianId(), deps);
    done->setParent(again);
    again->show();
    // A generation that starts late would need the event loop, so it gets several rounds before
    // the test concludes that nothing began.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(again->isGeneratingPdf());
    // Still the failed draw and its retry from the first step.
    EXPECT_EQ(w.b.server.functionCalls("contract-operations", "generateDocumentNumber").size(), 2);
    delete again;
}

// With the customer and building steps in the page table the wizard hosts
// them; steps not built yet stay empty views.
TEST(ContractStepperScreen, HostsTheStepsOfThePageTable)
{
    // The page function stands in for the page table: it returns a view for two step names and
    // null for the others.
    StepperWorld w;
    BackendClient* client = &w.b.registry.get<BackendClient>();
    ContractStepperScreen* screen =
        w.open({std::nullopt, false, w.technicianId()}, [client](const QString& name, const QVariantMap& args) -> QWidget* {
            // The form travels inside the argument map, and each step must use that same object so
            // that its entries reach the wizard.
            auto* form = qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
            if (name == "CustomerInfoStep")
                return new CustomerInfoStep(form, client);
            if (name == "BuildingInfoStep")
                return new BuildingInfoStep(form, client);
            return nullptr;
        });
    // Both views are there while the first step is still showing, so the wizard does not wait for
    // a step to be entered before it builds the view.
    EXPECT_TRUE(qobject_cast<CustomerInfoStep*>(screen->stepView(0)));
    EXPECT_TRUE(qobject_cast<BuildingInfoStep*>(screen->stepView(1)));
    // A null from the page function leaves a view that is not a wizard step.
    EXPECT_FALSE(qobject_cast<ContractWizardStep*>(screen->stepView(2)));
    // The real customer step starts empty, so the main button is off here too.
    EXPECT_FALSE(screen->stepper()->nextButton()->isEnabled());
    w.shot("contract_stepper_customer_step.png");
    screen->stepper()->setCurrentStep(1);
    w.shot("contract_stepper_building_step.png");
    EXPECT_EQ(screen->title(), "Yapı Bilgileri");
    EXPECT_TRUE(screen->stepper()->backButton()->isVisible());
}
