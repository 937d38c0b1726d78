// The import's screens on the demo firm through the real local backend: the
// customer choice (search, cards, both forms), the stepper's steps, rules,
// saved state and the two phases from the photo step to "Tamamla", and the
// pictures of each in its forms.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/connectivity_banner.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_entry.h"
#include "providers/contract_form_provider.h"
#include "screens/contracts/contract_import_stepper_screen.h"
#include "screens/contracts/new_contract/steps/building_info_step.h"
#include "screens/contracts/new_contract/steps/customer_info_step.h"
#include "screens/contracts/customer_selection_import_screen.h"
#include "screens/contracts/steps/contract_import_pdf_step.h"
#include "screens/contracts/steps/contract_import_review_step.h"
#include "services/connectivity_helper_service.h"
#include "services/id_generator.h"
#include "support/fake_connectivity.h"
#include "utils/firm_time.h"
#include "widgets/contract_photo_upload_widget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <atomic>

using namespace home_test;

namespace {

struct ImportScreensWorld : HomeWorld {
    test::FakeConnectivity platform;
    ConnectivityHelperService connectivity{platform};
    std::shared_ptr<std::atomic<qint64>> tick = std::make_shared<std::atomic<qint64>>(1'710'000'000'000);

    ImportScreensWorld()
    {
        signIn("manager");
        test::waitFor(connectivity.initialize());
        IdGenerator::setClock([tick = tick] { return QDateTime::fromMSecsSinceEpoch(tick->fetch_add(1)); });
    }
    ~ImportScreensWorld() { IdGenerator::setClock({}); }

    QString managerId() { return auth->currentUser() ? auth->currentUser()->id : QString(); }
    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }

    std::unique_ptr<ContractImportStepperScreen> stepper(ContractFormProvider* form, std::optional<QString> customer,
                                                         bool desktop, bool withWizardSteps = false)
    {
        ContractImportStepperScreen::Options o;
        o.customerId = customer;
        o.fromExistingCustomer = customer.has_value();
        o.managerId = managerId();
        o.form = form;
        o.connectivity = &connectivity;
        if (withWizardSteps)
            o.page = [this](const QString& name, const QVariantMap& args) -> QWidget* {
                auto* f = qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
                if (name == "CustomerInfoStep")
                    return new CustomerInfoStep(f, b.client);
                if (name == "BuildingInfoStep")
                    return new BuildingInfoStep(f, b.client);
                return nullptr;
            };
        auto screen = std::make_unique<ContractImportStepperScreen>(
            o, desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::contractImport, &b.registry)
                       : ScreenContext::page(&b.registry));
        screen->resize(desktop ? 1300 : 420, desktop ? 1000 : 860);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->stepView(screen->currentStep()) != nullptr; }));
        return screen;
    }
    static void fillBuildingAndElevators(ContractFormProvider& form, const QString& name)
    {
        form.setBuildingInfo(name, "Alsancak Mah. 3", "İZMİR", "Konak", BuildingType::office, 1, {"A Blok"}, {2});
        form.enableNewElevatorSpecsSystem();
        form.clearElevatorSpecs();
        for (const QString& serial : {QStringLiteral("EKR-1"), QStringLiteral("EKR-2")}) {
            ElevatorTechnicalSpecs elevator = ElevatorTechnicalSpecs::create("A Blok");
            elevator.serialNumber = serial;
            elevator.brand = "DORMIKAN";
            elevator.model = "Lift 2";
            elevator.capacity = 630;
            elevator.speed = 1.0;
            elevator.numberOfStops = 8;
            elevator.monthlyFee = 1500;
            elevator.hasWarranty = serial.endsWith('1');
            elevator.warrantyEndDate = FirmTime::wallTime(QDate(2027, 6, 1), QTime(0, 0));
            form.addElevatorSpec(elevator);
        }
    }
};

Customer importCustomer(const QString& name, const QString& phone, const QString& code, const QString& identity)
{
    Customer c;
    c.id = name;
    c.fullName = name;
    c.phone = phone;
    c.customerCode = code;
    c.identityNumber = identity;
    return c;
}

} // namespace

TEST(CustomerSelectionImport, TheSearchLooksAtNamePhoneCodeAndIdentityNumber)
{
    const QList<Customer> all{importCustomer("İlker Işık", "05321112233", "CUST-77", "12345678901"),
                              importCustomer("Ayşe Kaya", "05440000000", "C-2", "9123"),
                              importCustomer("IRMAK Yapı", "05550000001", "irm-1", "")};
    struct Case {
        QString query;
        QStringList expected;
    };
    const QList<Case> cases{
        {"", {"İlker Işık", "Ayşe Kaya", "IRMAK Yapı"}},
        {"1112", {"İlker Işık"}},
        {"567890", {"İlker Işık"}},
        {"cust-7", {"İlker Işık"}},
        {"IRM", {"IRMAK Yapı"}},
        {"irmak", {"IRMAK Yapı"}},
        {"ırmak", {}},  // the dotless ı is not a capital I's lower case
        {"KAYA", {"Ayşe Kaya"}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        for (const Customer& customer : CustomerSelectionImportScreen::filterCustomers(all, c.query))
            shown.append(customer.fullName);
        EXPECT_EQ(shown, c.expected) << c.query.toStdString();
    }
}

TEST(CustomerSelectionImport, ManagersPickFromTheActiveCustomersInBothForms)
{
    ImportScreensWorld w;
    for (const bool desktop : {true, false}) {
        auto screen = std::make_unique<CustomerSelectionImportScreen>(
            w.managerId(),
            desktop ? ScreenContext::desktopScreen(&w.routes, ManagerRoute::contractImport, &w.b.registry)
                    : ScreenContext::page(&w.b.registry));
        screen->resize(desktop ? 1300 : 420, desktop ? 950 : 860);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        ASSERT_FALSE(screen->errorMessage()) << screen->errorMessage()->toStdString();
        const qint64 active =
            w.count("SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND is_active AND status = 'active'");
        EXPECT_EQ(screen->shownCustomers().size(), active);
        if (desktop) {
            EXPECT_EQ(screen->resultHeading()->text(), QStringLiteral("%1 müşteri bulundu").arg(active));
        }
        QApplication::processEvents();
        screen->grab().save(shotPath(desktop ? "customer_selection_import_desktop.png" : "customer_selection_import_small.png"));
        const Customer first = screen->shownCustomers().first();
        screen->searchField()->setText(first.phone.right(4));
        EXPECT_TRUE(std::any_of(screen->shownCustomers().begin(), screen->shownCustomers().end(),
                                [&](const Customer& c) { return c.id == first.id; }));
        screen->searchField()->setText("zzzz-nobody");
        EXPECT_TRUE(screen->shownCustomers().isEmpty());
        QApplication::processEvents();
        if (!desktop)
            screen->grab().save(shotPath("customer_selection_import_small_nomatch.png"));
        screen->clearSearch();
        EXPECT_EQ(screen->shownCustomers().size(), active);
    }
    // choosing on the desktop moves the route to the stepper for that customer
    auto screen = std::make_unique<CustomerSelectionImportScreen>(
        w.managerId(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::contractImport, &w.b.registry));
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    const Customer chosen = screen->shownCustomers().first();
    screen->selectExistingCustomer(chosen);
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->screenData().value("contractImportCustomerId").toString(), chosen.id);
}

TEST(ContractImportStepper, StepsRulesAndTheSavedStateFollowTheCustomerChoice)
{
    ImportScreensWorld w;
    ContractFormProvider fresh;
    auto created = w.stepper(&fresh, std::nullopt, true);
    EXPECT_EQ(created->steps().size(), 5);
    EXPECT_EQ(created->steps().first().shortTitle, "Müşteri");
    EXPECT_TRUE(fresh.isImportMode());
    created.reset();

    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                                    "ORDER BY name LIMIT 1");
    ContractFormProvider form;
    auto screen = w.stepper(&form, customer, true);
    ASSERT_EQ(screen->steps().size(), 4);
    EXPECT_EQ(screen->steps().first().shortTitle, "Yapı");
    EXPECT_EQ(screen->stepCounter()->text(), "Adım 1 / 4");
    EXPECT_EQ(form.existingCustomerId().value_or(QString()), customer);
    EXPECT_TRUE(waitUntil([&] { return form.customerName().has_value(); })) << "the customer is loaded into the form";

    // what the main button allows on each step
    struct Rule {
        int step;
        std::function<void()> prepare;
        bool expected;
    };
    const QList<Rule> rules{
        {0, [&] { form.setBuildingInfo("Ada", "Yol 1", "İZMİR", "", BuildingType::apartment, 1); }, false},
        {0, [&] { form.setBuildingInfo("Ada", "Yol 1", "İZMİR", "Konak", BuildingType::apartment, 1); }, true},
        {1, [&] { form.setBlockElevatorCounts({0}); }, false},
        {1, [&] { form.setBlockElevatorCounts({1}); }, true},
        {2, [&] { form.setAssignedTechnicianId(std::nullopt); }, false},
        {2, [&] { form.setAssignedTechnicianId(QString("x")); }, true},
        {3, [] {}, false},
    };
    for (const Rule& r : rules) {
        r.prepare();
        EXPECT_EQ(screen->canContinue(r.step), r.expected) << "step " << r.step;
    }
    // the building step without its step view (not in this program yet) does not go on
    test::waitFor(screen->next());
    EXPECT_EQ(screen->currentStep(), 0);

    // the saved state comes back for the same customer only
    const QVariantMap saved{{"currentStep", 2}, {"scrollOffset", 0.0}, {"customerId", customer}, {"managerId", w.managerId()}};
    w.routes.navigateToContractImportStepper(customer, w.managerId());
    w.routes.updateStateForRoute(ManagerRoute::contractImport, saved);
    screen.reset();
    ContractFormProvider again;
    auto restored = w.stepper(&again, customer, true);
    EXPECT_EQ(restored->currentStep(), 2);
    ContractFormProvider other;
    auto otherCustomer = w.stepper(&other, std::nullopt, true);
    EXPECT_EQ(otherCustomer->currentStep(), 0);
}

TEST(ContractImportStepper, ThePhotoStepRunsTheFirstPhaseAndTamamlaWaitsForTheSavedContract)
{
    ImportScreensWorld w;
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                                    "AND coalesce(customer_code, '') <> '' ORDER BY name LIMIT 1");
    w.routes.navigateToContractImportStepper(customer, w.managerId());
    w.routes.updateStateForRoute(ManagerRoute::contractImport,
                                 {{"currentStep", 2}, {"customerId", customer}, {"managerId", w.managerId()}});
    ContractFormProvider form;
    auto screen = w.stepper(&form, customer, true);
    ASSERT_EQ(screen->currentStep(), 2);
    ImportScreensWorld::fillBuildingAndElevators(form, "Ekran Plaza");
    ContractImportReviewStep* review = screen->reviewStep();
    ASSERT_TRUE(review);
    ASSERT_TRUE(waitUntil([&] { return !review->isLoading(); }));
    ASSERT_FALSE(review->technicians().isEmpty());
    EXPECT_FALSE(screen->mainButton()->isEnabled()) << "no technician chosen yet";

    // offline: the photo step does not start the first phase
    review->technicianChoice()->setCurrentIndex(0);
    emit review->technicianChoice()->activated(0);
    EXPECT_TRUE(screen->mainButton()->isEnabled());
    // and the banner over the desktop page says why the button waits
    w.platform.report({});
    ASSERT_TRUE(waitUntil([&] { return !screen->isOnline(); }));
    EXPECT_FALSE(screen->mainButton()->isEnabled());
    ASSERT_TRUE(screen->banner());
    ASSERT_TRUE(waitUntil([&] { return screen->banner()->isWarningShown(); }));
    QWidget* warning = screen->banner()->warningCard();
    EXPECT_EQ(warning->findChild<QLabel*>("bannerTitle")->text(), "İnternet Bağlantısı Kesildi");
    EXPECT_EQ(warning->findChild<QWidget*>("bannerMessage")->property("text").toString(),
              "Sözleşme import işlemi internet bağlantısı gerektirir. Lütfen bağlantınızı kontrol edin.");
    ASSERT_TRUE(waitUntil([&] { return warning->pos().y() == 16; }));
    screen->grab().save(shotPath("contract_import_stepper_photos_desktop_offline.png"));
    w.platform.report({ConnectionKind::Wifi});
    ASSERT_TRUE(waitUntil([&] { return screen->isOnline(); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->banner()->isWarningShown(); }));
    QApplication::processEvents();
    screen->grab().save(shotPath("contract_import_stepper_photos_desktop.png"));

    const qint64 contracts = w.count("SELECT count(*) FROM public.contracts");
    screen->mainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == screen->lastStep(); }));
    EXPECT_FALSE(screen->isImported());
    EXPECT_FALSE(screen->mainButton()->isEnabled()) << "Tamamla waits for the saved contract";
    EXPECT_FALSE(screen->backButton()->isVisible());
    ContractImportPdfStep* save = screen->pdfStep();
    ASSERT_TRUE(save);
    ASSERT_TRUE(waitUntil([&] { return save->state() == ContractImportPdfStep::State::completed ||
                                       save->state() == ContractImportPdfStep::State::error; }));
    ASSERT_EQ(save->state(), ContractImportPdfStep::State::completed) << save->errorText().value_or("").toStdString();
    EXPECT_TRUE(screen->isImported());
    EXPECT_TRUE(screen->mainButton()->isEnabled());
    EXPECT_EQ(screen->mainButton()->label(), "Tamamla");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts"), contracts + 1);
    EXPECT_EQ(w.text("SELECT c.contract_source || '/' || b.name || '/' || b.manager_id FROM public.contracts c "
                     "JOIN public.buildings b ON b.id = c.building_id ORDER BY c.created_at DESC LIMIT 1"),
              "import/Ekran Plaza/" + customer);
    QApplication::processEvents();
    screen->grab().save(shotPath("contract_import_stepper_done_desktop.png"));
}

TEST(ContractImportStepper, TheSmallScreenFormAsksBeforeLeavingAndWarnsOffline)
{
    ImportScreensWorld w;
    ContractFormProvider form;
    auto screen = w.stepper(&form, std::nullopt, false, true);
    EXPECT_EQ(screen->steps().size(), 5);
    EXPECT_TRUE(qobject_cast<ContractWizardStep*>(screen->stepView(0))) << "the wizard's customer step";
    EXPECT_FALSE(screen->backButton()->isVisible()) << "no Geri on the first step";
    QApplication::processEvents();
    screen->grab().save(shotPath("contract_import_stepper_customer_small.png"));
    {
        ContractFormProvider deskForm;
        auto desk = w.stepper(&deskForm, std::nullopt, true, true);
        QApplication::processEvents();
        desk->grab().save(shotPath("contract_import_stepper_customer_desktop.png"));
    }
    w.platform.report({});
    ASSERT_TRUE(waitUntil([&] { return screen->banner()->isWarningShown(); }));
    w.platform.report({ConnectionKind::Wifi});
    ASSERT_TRUE(waitUntil([&] { return screen->isOnline(); }));

    // the review step in the small form, filled through the form
    w.routes.navigateTo(ManagerRoute::dashboard);
    form.setCustomerInfo(QString("Küçük Ekran Müşterisi"), QString("9123"), QString("9123"), QString(), false, true, false);
    ImportScreensWorld::fillBuildingAndElevators(form, "Küçük Ekran Apt");
    ContractImportReviewStep step(form, w.b.registry.get<EdgeFunctionService>(), {});
    step.resize(420, 2200);
    step.show();
    ASSERT_TRUE(waitUntil([&] { return !step.isLoading(); }));
    EXPECT_FALSE(step.validateStep()) << "the drop-down needs a choice";
    EXPECT_TRUE(step.technicianError()->isVisible());
    QApplication::processEvents();
    // the whole page at its own height, as the stepper's scroll area gives it
    step.resize(420, std::max(step.sizeHint().height(), step.heightForWidth(420)));
    QApplication::processEvents();
    step.grab().save(shotPath("contract_import_review_small.png"));
}
