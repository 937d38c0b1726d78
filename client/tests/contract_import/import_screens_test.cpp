// The import's screens on the demo firm through the real local backend: the
// customer choice (search, cards, both forms), the stepper's steps, rules,
// saved state and the two phases from the photo step to "Tamamla", and the
// pictures of each in its forms.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/connectivity_banner.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_entry.h"
#include "services/contracts/contract_form_provider.h"
#include "components/form_field.h"
#include "platform/core/media_picker.h"
#include "screens/contracts/contract_details_screen.h"
#include "screens/contracts/contract_import_stepper_screen.h"
#include "screens/contracts/contracts_list_screen.h"
#include "screens/contracts/contracts_pages.h"
#include "screens/contracts/new_contract/steps/building_info_step.h"
#include "screens/contracts/new_contract/steps/customer_info_step.h"
#include "screens/contracts/new_contract/steps/elevator_info_step.h"
#include "screens/contracts/new_contract/steps/elevator_specs_form.h"
#include "services/contract_service.h"
#include "support/test_photos.h"
#include "screens/contracts/customer_selection_import_screen.h"
#include "screens/contracts/steps/contract_import_pdf_step.h"
#include "screens/contracts/steps/contract_import_review_step.h"
#include "services/connectivity_helper_service.h"
#include "services/id_generator.h"
#include "support/fake_connectivity.h"
#include "utils/firm_time.h"
#include "widgets/contract_photo_upload_widget.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace home_test;

namespace {

// World for the tests that open a window: HomeWorld plus a signed-in manager, a network state the
// test sets itself, and an id clock the test controls. A test declares it first, so it outlives
// the forms and screens, which point into its routes, registry and connectivity.
struct ImportScreensWorld : HomeWorld {
    test::FakeConnectivity platform;
    // Built from platform, so it has to stay declared below it: members are initialised in
    // declaration order and destroyed in reverse.
    ConnectivityHelperService connectivity{platform};
    // Milliseconds since the epoch. The counter is held by a shared pointer because the clock
    // function keeps its own copy, so it does not depend on this member staying alive.
    std::shared_ptr<std::atomic<qint64>> tick = std::make_shared<std::atomic<qint64>>(1'710'000'000'000);

    ImportScreensWorld()
    {
        signIn("manager");
        test::waitFor(connectivity.initialize());
        // fetch_add returns the value before the addition, so the first reading is
        // 1'710'000'000'000, the second 1'710'000'000'001 and so on. Two readings in a row
        // therefore differ even when they fall within the same real millisecond.
        IdGenerator::setClock([tick = tick] { return QDateTime::fromMSecsSinceEpoch(tick->fetch_add(1)); });
    }
    // The clock is set through a static call and is not tied to this object, so an empty function
    // replaces it here. Otherwise the next test would go on reading this world's counter.
    ~ImportScreensWorld() { IdGenerator::setClock({}); }

    // Empty when nobody is signed in, instead of reading through a null user.
    QString managerId() { return auth->currentUser() ? auth->currentUser()->id : QString(); }
    // Returns the first column of the first row. Callers cast that column to text in the SQL and
    // mostly narrow the query to one row with LIMIT 1 or a building's name.
    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }

    // Opens the stepper and returns once the view of its current step exists, so a caller can use
    // that step at once. No customer gives the five-step form that begins with the customer, an id
    // gives the four-step one. The form is passed as a raw pointer; tests declare it before the
    // screen, so it is destroyed after it.
    std::unique_ptr<ContractImportStepperScreen> stepper(ContractFormProvider* form, std::optional<QString> customer,
                                                         bool desktop, bool withWizardSteps = false)
    {
        ContractImportStepperScreen::Options o;
        o.customerId = customer;
        o.fromExistingCustomer = customer.has_value();
        o.managerId = managerId();
        o.form = form;
        o.connectivity = &connectivity;
        // The wizard's own steps are supplied through this function, looked up by name, and a name
        // outside the three gives null. It captures this world, since the customer and building
        // steps need its client.
        if (withWizardSteps)
            o.page = [this](const QString& name, const QVariantMap& args) -> QWidget* {
                // The form arrives inside the argument map. The cast gives null if the object
                // there is of another class.
                auto* f = qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
                if (name == "CustomerInfoStep")
                    return new CustomerInfoStep(f, b.client);
                if (name == "BuildingInfoStep")
                    return new BuildingInfoStep(f, b.client);
                if (name == "ElevatorInfoStep")
                    return new ElevatorInfoStep(f);
                return nullptr;
            };
        // The desktop context carries the routes, which is how a test hands a saved step to the
        // screen. The page context for the small form gets the registry alone.
        auto screen = std::make_unique<ContractImportStepperScreen>(
            o, desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::contractImport, &b.registry)
                       : ScreenContext::page(&b.registry));
        screen->resize(desktop ? 1300 : 420, desktop ? 1000 : 860);
        screen->show();
        // EXPECT rather than ASSERT: googletest's fatal checks return without a value, so they do
        // not compile in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return screen->stepView(screen->currentStep()) != nullptr; }));
        return screen;
    }
    // Fills the form as if the building and elevator steps had been walked through: one block with
    // two elevators at 1500 a month each. The photo step test relies on these numbers when it
    // expects a contract fee of 3000.
    static void fillBuildingAndElevators(ContractFormProvider& form, const QString& name)
    {
        // One block, one name and one count of 2. The count has to agree with the two serials in
        // the loop below, and the block name with the one given to each elevator.
        form.setBuildingInfo(name, "Alsancak Mah. 3", "İZMİR", "Konak", BuildingType::office, 1, {"A Blok"}, {2});
        form.enableNewElevatorSpecsSystem();
        // Cleared before the loop, so that the form ends with exactly the two elevators added
        // here.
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
            // True for EKR-1 and false for EKR-2, so the pair covers both cases. The end date
            // below is set on both regardless.
            elevator.hasWarranty = serial.endsWith('1');
            elevator.warrantyEndDate = FirmTime::wallTime(QDate(2027, 6, 1), QTime(0, 0));
            form.addElevatorSpec(elevator);
        }
    }
};

// The image picker of the photo step: hands over the photos a test wrote.
struct PhotoPicker : MediaPicker {
    // Set by the test before it presses the button. It is not used up: chooseImages returns a
    // copy, so a second press would hand over the same photos again.
    QList<PickedMedia> next;
    // A single choice answers with nothing, as if the user had cancelled; chooseImages is the one
    // that delivers.
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool, int) override { co_return std::nullopt; }
    QCoro::Task<QList<PickedMedia>> chooseImages() override { co_return next; }
};

// Sends key presses instead of calling setText, because setText bypasses a line edit's validator
// while typed keys go through it. A character the field refuses is then absent from the text, as
// it would be for a user. The old text is cleared first, so the keys are not added to a preset
// value.
void typeInto(ElevatorSpecsForm* form, const char* field, const QString& text)
{
    QLineEdit* line = form->field(QLatin1String(field))->lineEdit();
    line->clear();
    QTest::keyClicks(line, text);
}

// Sets just what the search test needs: the four searched fields, and the name again as the id.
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

// filterCustomers is called on the class with a plain list, so this test needs no window, sign-in
// or database.
TEST(CustomerSelectionImport, TheSearchLooksAtNamePhoneCodeAndIdentityNumber)
{
    // The data keeps the matches apart: "1112" occurs only in the first phone, "567890" only in
    // the first identity number. The third customer has an empty identity number, which must not
    // match by accident.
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
        // The query is printed on failure because the loop goes on to the remaining cases, and the
        // line number alone would not tell them apart.
        EXPECT_EQ(shown, c.expected) << c.query.toStdString();
    }
}

// The list is compared with a count taken from the database, so the test does not depend on how
// many customers the demo firm has.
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
        // Fatal, because the code below takes the first customer of the list, which needs the
        // loading to be over.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        ASSERT_FALSE(screen->errorMessage()) << screen->errorMessage()->toStdString();
        // A customer has to pass both the flag and the status to be counted.
        const qint64 active =
            w.count("SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND is_active AND status = 'active'");
        EXPECT_EQ(screen->shownCustomers().size(), active);
        if (desktop) {
            EXPECT_EQ(screen->resultHeading()->text(), QStringLiteral("%1 müşteri bulundu").arg(active));
        }
        // Lets pending layout and paint events run, so the picture shows the finished screen.
        QApplication::processEvents();
        screen->grab().save(shotPath(desktop ? "customer_selection_import_desktop.png" : "customer_selection_import_small.png"));
        const Customer first = screen->shownCustomers().first();
        // Four digits may belong to more than one phone, so the check below looks for this
        // customer's id among the results and not for a single hit.
        screen->searchField()->setText(first.phone.right(4));
        EXPECT_TRUE(std::any_of(screen->shownCustomers().begin(), screen->shownCustomers().end(),
                                [&](const Customer& c) { return c.id == first.id; }));
        // Setting the text is enough to filter: the list is read on the next line, with no key
        // press or wait between.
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
    // The choice is checked on the route, not on a new screen: the customer's id must be in the
    // current entry's data, under the key read below.
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->screenData().value("contractImportCustomerId").toString(), chosen.id);
}

// The number of steps depends on the customer: five when one must still be entered, four when an
// id is given. The indexes shift with it, so step 0 is the customer in the first form and the
// building in the second.
TEST(ContractImportStepper, StepsRulesAndTheSavedStateFollowTheCustomerChoice)
{
    ImportScreensWorld w;
    ContractFormProvider fresh;
    auto created = w.stepper(&fresh, std::nullopt, true);
    EXPECT_EQ(created->steps().size(), 5);
    EXPECT_EQ(created->steps().first().shortTitle, "Müşteri");
    // The test never sets this mode on the form; opening the stepper does.
    EXPECT_TRUE(fresh.isImportMode());
    created.reset();

    // Ordered by name, so that repeated runs on the same data take the same customer.
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                                    "ORDER BY name LIMIT 1");
    ContractFormProvider form;
    auto screen = w.stepper(&form, customer, true);
    ASSERT_EQ(screen->steps().size(), 4);
    EXPECT_EQ(screen->steps().first().shortTitle, "Yapı");
    EXPECT_EQ(screen->stepCounter()->text(), "Adım 1 / 4");
    EXPECT_EQ(form.existingCustomerId().value_or(QString()), customer);
    // The id is in the form as soon as the screen is up, but the name comes from a load that
    // finishes later, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return form.customerName().has_value(); })) << "the customer is loaded into the form";

    // what the main button allows on each step
    struct Rule {
        int step;
        std::function<void()> prepare;
        bool expected;
    };
    // The rows share one form and run in order, each changing it for the next. An empty district
    // stops step 0 and "Konak" lets it pass; a block with 0 elevators stops step 1 and 1 lets it
    // pass. Step 2 needs some technician id: "x" is enough, so the rule does not look the person
    // up. The last step stays shut because nothing has been saved.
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
        // The step is passed in, so the rules of later steps are checked while the screen itself
        // stays on step 0.
        EXPECT_EQ(screen->canContinue(r.step), r.expected) << "step " << r.step;
    }
    // the building step without its step view (not in this program yet) does not go on
    test::waitFor(screen->next());
    EXPECT_EQ(screen->currentStep(), 0);

    // the saved state comes back for the same customer only
    const QVariantMap saved{{"currentStep", 2}, {"scrollOffset", 0.0}, {"customerId", customer}, {"managerId", w.managerId()}};
    // The route is opened first and the state written second, so that the state lands on the entry
    // for this customer and manager.
    w.routes.navigateToContractImportStepper(customer, w.managerId());
    w.routes.updateStateForRoute(ManagerRoute::contractImport, saved);
    screen.reset();
    ContractFormProvider again;
    auto restored = w.stepper(&again, customer, true);
    // The form is new and empty, so the 2 can come only from the state kept on the route.
    EXPECT_EQ(restored->currentStep(), 2);
    ContractFormProvider other;
    auto otherCustomer = w.stepper(&other, std::nullopt, true);
    // The state on the route names a customer and this screen has none, so it is not taken over
    // and the screen begins at step 0.
    EXPECT_EQ(otherCustomer->currentStep(), 0);
}

TEST(ContractImportStepper, ThePhotoStepRunsTheFirstPhaseAndTamamlaWaitsForTheSavedContract)
{
    ImportScreensWorld w;
    // The customer must also have a code. coalesce turns a null code into an empty one, so a
    // single comparison rules out both.
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                                    "AND coalesce(customer_code, '') <> '' ORDER BY name LIMIT 1");
    w.routes.navigateToContractImportStepper(customer, w.managerId());
    // Starts the stepper directly on the photo step, index 2 of the four. The steps before it are
    // not walked, so the form is filled by hand once the screen is open.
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
    // setCurrentIndex does not emit activated, which Qt sends only when a user picks an entry.
    // Without this line the box would show a technician that the form never received.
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
    // Read through Qt's property system, so the message widget can be of any class that has a text
    // property and need not be a QLabel.
    EXPECT_EQ(warning->findChild<QWidget*>("bannerMessage")->property("text").toString(),
              "Sözleşme import işlemi internet bağlantısı gerektirir. Lütfen bağlantınızı kontrol edin.");
    // The picture waits until the card has reached its place 16 pixels from the top.
    ASSERT_TRUE(waitUntil([&] { return warning->pos().y() == 16; }));
    screen->grab().save(shotPath("contract_import_stepper_photos_desktop_offline.png"));
    w.platform.report({ConnectionKind::Wifi});
    ASSERT_TRUE(waitUntil([&] { return screen->isOnline(); }));
    // Being online again and the warning being gone are two separate waits, so the second picture
    // is not taken with the card still showing.
    ASSERT_TRUE(waitUntil([&] { return !screen->banner()->isWarningShown(); }));
    QApplication::processEvents();
    screen->grab().save(shotPath("contract_import_stepper_photos_desktop.png"));

    // Counted before the click, because the demo firm may hold contracts already; afterwards the
    // test expects exactly one more.
    const qint64 contracts = w.count("SELECT count(*) FROM public.contracts");
    screen->mainButton()->click();
    // The button starts the first phase and returns. Reaching the last step marks the end of that
    // phase; the saving belongs to the second one, which is why the contract must not count as
    // imported yet.
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == screen->lastStep(); }));
    EXPECT_FALSE(screen->isImported());
    EXPECT_FALSE(screen->mainButton()->isEnabled()) << "Tamamla waits for the saved contract";
    EXPECT_FALSE(screen->backButton()->isVisible());
    ContractImportPdfStep* save = screen->pdfStep();
    ASSERT_TRUE(save);
    // Waits for either outcome, so a failed save ends the wait at once and the next check can
    // print its error text, instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return save->state() == ContractImportPdfStep::State::completed ||
                                       save->state() == ContractImportPdfStep::State::error; }));
    ASSERT_EQ(save->state(), ContractImportPdfStep::State::completed) << save->errorText().value_or("").toStdString();
    EXPECT_TRUE(screen->isImported());
    EXPECT_TRUE(screen->mainButton()->isEnabled());
    EXPECT_EQ(screen->mainButton()->label(), "Tamamla");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts"), contracts + 1);
    // Takes the newest contract and joins source, building and manager into one text. In SQL a
    // null in any of them makes the whole text null, so an absent manager fails the comparison
    // too.
    EXPECT_EQ(w.text("SELECT c.contract_source || '/' || b.name || '/' || b.manager_id FROM public.contracts c "
                     "JOIN public.buildings b ON b.id = c.building_id ORDER BY c.created_at DESC LIMIT 1"),
              "import/Ekran Plaza/" + customer);
    EXPECT_EQ(w.text("SELECT primary_technician_id::text FROM public.buildings WHERE name = 'Ekran Plaza'"),
              form.assignedTechnicianId().value_or(QString()));
    EXPECT_FALSE(save->assignmentFailure()) << "the chosen technician is the building's";
    EXPECT_FALSE(save->findChild<QLabel*>("importPdfAssignmentText"));
    // the contract's fee is its elevators' (two of 1500), and the technician's month counts it
    EXPECT_EQ(w.text("SELECT c.monthly_maintenance_fee::float8::text FROM public.contracts c JOIN public.buildings b "
                     "ON b.id = c.building_id WHERE b.name = 'Ekran Plaza'"),
              "3000");
    const QByteArray technician = form.assignedTechnicianId().value_or(QString()).toUtf8();
    // Year and month come from the firm's calendar, not the machine's, since the queries below cut
    // the month with the firm's own functions.
    const QByteArray year = QByteArray::number(FirmTime::today().year());
    const QByteArray month = QByteArray::number(FirmTime::today().month());
    const backend::PgResult report = w.b.server.sql(
        "SELECT r ->> 'import_contracts_count', (r ->> 'import_contracts_fee')::float8::text FROM "
        "(SELECT internal.build_technician_report($1::uuid, $2::int, $3::int) AS r) x",
        {technician, year, month});
    // Works out the report's two numbers again straight from the contracts. The month includes its
    // start and excludes its end, so a contract made at the first instant of the next month
    // belongs to that month alone. A sum over no rows is null, which coalesce turns into 0.
    const backend::PgResult imported = w.b.server.sql(
        "SELECT count(*)::text, coalesce(sum(monthly_maintenance_fee), 0)::float8::text FROM public.contracts "
        "WHERE contract_source = 'import' AND building_id IN (SELECT internal.technician_building_ids($1::uuid)) "
        "AND created_at >= firm.month_start($2::int, $3::int) AND created_at < firm.month_end($2::int, $3::int)",
        {technician, year, month});
    EXPECT_EQ(report.text(0, 0), imported.text(0, 0));
    EXPECT_EQ(report.text(0, 1), imported.text(0, 1));
    // At least 3000 and not exactly: the technician may have other imported contracts in this
    // month.
    EXPECT_GE(imported.text(0, 1).toDouble(), 3000) << "the paper contract's fee is in \"Yeni Bakım Ücret\"";
    QApplication::processEvents();
    screen->grab().save(shotPath("contract_import_stepper_done_desktop.png"));
}

// Covers the five-step form with the wizard's real steps, the offline banner on the small screen,
// and then the photo step on its own, outside the stepper.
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
        // The desktop twin lives in its own block, so that it is closed before the connection is
        // taken away from the small screen.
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
    // Built directly on the form, without a stepper around it, so its check and its full height
    // can be tested alone.
    ContractImportReviewStep step(form, w.b.registry.get<EdgeFunctionService>(), {});
    step.resize(420, 2200);
    step.show();
    ASSERT_TRUE(waitUntil([&] { return !step.isLoading(); }));
    // A failed check does two things: it returns false and makes the error under the drop-down
    // visible.
    EXPECT_FALSE(step.validateStep()) << "the drop-down needs a choice";
    EXPECT_TRUE(step.technicianError()->isVisible());
    QApplication::processEvents();
    // the whole page at its own height, as the stepper's scroll area gives it
    step.resize(420, std::max(step.sizeHint().height(), step.heightForWidth(420)));
    QApplication::processEvents();
    step.grab().save(shotPath("contract_import_review_small.png"));
}

// A paper contract entered as the manager types it: the speed "1,6" and the
// fee "1500" key by key, two photos of its pages, a technician who was
// deactivated not offered, and the chosen one deactivated by another manager
// before the save. The database holds what was typed, the photos are the
// contract's files and listed on its detail, and the refused assignment is
// said on the last step.
TEST(ContractImportStepper, APaperContractIsStoredAsTypedWithItsPhotosAndARefusedAssignmentIsSaid)
{
    ImportScreensWorld w;
    PhotoPicker picker;
    // The picker is shared by the whole program and set by pointer, so the local object has to
    // stay alive until the pointer is cleared further down.
    MediaPicker::setShared(&picker);
    // The folder and its photos are deleted with this object, so it must live until the save has
    // read them.
    QTemporaryDir pages;
    picker.next = {PickedMedia{test::writePhoto(pages.filePath("sayfa1.jpg")), false},
                   PickedMedia{test::writePhoto(pages.filePath("sayfa2.jpg")), false}};
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                                    "AND coalesce(customer_code, '') <> '' ORDER BY name LIMIT 1");
    // a technician deactivated as the technician form does it: the profile's status follows the flag
    const QString gone = w.text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active "
                                "ORDER BY name LIMIT 1");
    // Writes the flag alone. The check below shows that the database changes the status itself.
    w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {gone.toUtf8()});
    EXPECT_EQ(w.text("SELECT status FROM public.profiles WHERE id = '" + gone.toUtf8() + "'"), "inactive");

    ContractFormProvider form;
    // One block with one elevator, so the specs form is finished after a single elevator and its
    // button leads on to the photo step.
    form.setBuildingInfo("Kağıt Apartmanı", "Kıbrıs Şehitleri Cad. 5", "İZMİR", "Konak", BuildingType::apartment, 1,
                         {"A Blok"}, {1});
    w.routes.navigateToContractImportStepper(customer, w.managerId());
    // Index 1 of the four-step form is the elevator step, where the typing begins.
    w.routes.updateStateForRoute(ManagerRoute::contractImport,
                                 {{"currentStep", 1}, {"customerId", customer}, {"managerId", w.managerId()}});
    auto screen = w.stepper(&form, customer, true, true);
    ASSERT_EQ(screen->currentStep(), 1);
    ElevatorSpecsForm* specs = nullptr;
    // The assignment inside the condition is intended: the form may appear later, and the pointer
    // found by the last try is the one used below.
    ASSERT_TRUE(waitUntil([&] { return (specs = screen->findChild<ElevatorSpecsForm*>()) != nullptr; }));
    typeInto(specs, "capacity", "630");
    // The comma is the Turkish decimal sign. The value has to reach the database as the number
    // 1.6, which is checked near the end.
    typeInto(specs, "speed", "1,6");
    typeInto(specs, "stops", "8");
    typeInto(specs, "rope", "8x19");
    typeInto(specs, "fee", "1500");
    EXPECT_EQ(specs->field("speed")->lineEdit()->text(), "1,6") << "the comma key is taken";
    ASSERT_TRUE(specs->nextButton()->isEnabled());
    // The button belongs to the specs form, not to the stepper, yet pressing it must move the
    // stepper to step 2.
    QTest::mouseClick(specs->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == 2 && screen->reviewStep(); }));

    ContractImportReviewStep* review = screen->reviewStep();
    ASSERT_TRUE(waitUntil([&] { return !review->isLoading(); }));
    for (const Technician& t : review->technicians())
        EXPECT_NE(t.id, gone) << "a deactivated technician is offered for nothing";
    ASSERT_FALSE(review->technicians().isEmpty());
    // the photos, picked as the photo card's button asks for them
    QPushButton* pick = nullptr;
    // Found by its caption, and only if visible, so that a hidden button with the same text is not
    // pressed.
    for (QPushButton* b : review->photoUpload()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("Fotoğraf Seç"))
            pick = b;
    ASSERT_TRUE(pick);
    pick->click();
    // The picker answers through a coroutine, so the photos are waited for and not expected right
    // after the click.
    ASSERT_TRUE(waitUntil([&] { return form.contractPhotos().size() == 2; }));
    review->technicianChoice()->setCurrentIndex(0);
    emit review->technicianChoice()->activated(0);
    // Kept now, since the id is needed to deactivate this same technician behind the screen's
    // back.
    const QString chosen = form.assignedTechnicianId().value_or(QString());
    ASSERT_FALSE(chosen.isEmpty());
    // meanwhile another manager deactivates the chosen technician
    w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {chosen.toUtf8()});
    // the contract list is open beside the import, read before it
    ContractsListScreen contracts(contractsListDeps(w.b.registry), ScreenContext::page(&w.b.registry));
    contracts.resize(412, 880);
    contracts.show();
    const auto listed = [&contracts] {
        const QList<Contract> shown = contracts.filteredContracts();
        return std::any_of(shown.begin(), shown.end(), [](const Contract& c) { return c.buildingName == "Kağıt Apartmanı"; });
    };
    // Waits for the list's first load. Checked earlier, an empty list would make the next line
    // pass without proving anything.
    ASSERT_TRUE(waitUntil([&] { return !contracts.filteredContracts().isEmpty(); }));
    EXPECT_FALSE(listed());

    QTest::mouseClick(screen->mainButton(), Qt::LeftButton);
    ContractImportPdfStep* save = nullptr;
    // The save step does not exist until the stepper reaches it, so the condition fetches it anew
    // each time and tests for null first. The limit is 30 seconds, since two photos are stored
    // along with the contract.
    ASSERT_TRUE(waitUntil([&] {
        save = screen->pdfStep();
        return save && (save->state() == ContractImportPdfStep::State::completed ||
                        save->state() == ContractImportPdfStep::State::error);
    }, 30000));
    // Completed is expected although the technician is refused: a failed assignment is reported
    // beside the saved contract and does not undo it.
    ASSERT_EQ(save->state(), ContractImportPdfStep::State::completed) << save->errorText().value_or("").toStdString();
    EXPECT_TRUE(waitUntil(listed)) << "the open list shows the imported contract without a refresh";

    // what the database holds is what was typed
    const QString contract = w.text("SELECT c.id::text FROM public.contracts c JOIN public.buildings b ON b.id = c.building_id "
                                    "WHERE b.name = 'Kağıt Apartmanı'");
    // Fatal, because the id is pasted into the queries below, where an empty one is not a valid
    // uuid.
    ASSERT_FALSE(contract.isEmpty());
    EXPECT_EQ(w.text("SELECT monthly_maintenance_fee::float8::text FROM public.contracts WHERE id = '" + contract.toUtf8() + "'"),
              "1500");
    // %1 stands for the column to read, so one query serves both the speed and the fee. The
    // building has a single elevator, so the first row is the one that was typed.
    const QByteArray elevator = "SELECT %1 FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                "WHERE b.name = 'Kağıt Apartmanı'";
    EXPECT_EQ(w.text(QString::fromUtf8(elevator).arg("(e.technical_specifications ->> 'speed')::float8::text").toUtf8()),
              "1.6");
    EXPECT_EQ(w.text(QString::fromUtf8(elevator).arg("e.monthly_maintenance_fee::float8::text").toUtf8()), "1500");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contract_photos WHERE contract_id = '" + contract.toUtf8() + "'"), 2);
    // Joins the photo rows to the stored files by key. A row whose file was never stored would
    // drop out and leave 1 instead of 2, which the count of rows above could not show.
    EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects o JOIN public.contract_photos p ON p.storage_key = o.name "
                      "WHERE o.bucket_id = 'contracts' AND p.contract_id = '" + contract.toUtf8() + "'"),
              2)
        << "each page is a file of the contract";
    // the refused assignment: said on the step, the building left without a technician
    ASSERT_TRUE(save->assignmentFailure());
    QLabel* said = save->findChild<QLabel*>("importPdfAssignmentText");
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->isVisible());
    EXPECT_EQ(said->text(), "Teknisyen yapıya atanamadı: Teknisyen pasif durumda; yapıya atanamaz. Yapının teknisyenini "
                            "yapı detayından atayabilirsiniz.");
    // The null of an unassigned building is turned into "yok", so it cannot be mistaken for an
    // empty answer.
    EXPECT_EQ(w.text("SELECT coalesce(primary_technician_id::text, 'yok') FROM public.buildings WHERE name = 'Kağıt Apartmanı'"),
              "yok");
    QApplication::processEvents();
    screen->grab().save(shotPath("contract_import_done_refused_assignment_desktop.png"));
    MediaPicker::setShared(nullptr);

    // the contract's detail lists its pages; a tap opens one
    const Contract stored = test::waitFor(w.b.registry.get<ContractService>().getContract(contract));
    w.routes.navigateToContractDetail(stored);
    auto detail = std::make_unique<ContractDetailsScreen>(
        stored, ContractDetailsDeps{}, ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
    detail->resize(1400, 1000);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return detail->isSettled(); }, 30000));
    QWidget* photos = detail->findChild<QWidget*>("contractPhotosCard");
    ASSERT_TRUE(photos);
    QWidget* first = photos->findChild<QWidget*>("contractPhoto_1");
    ASSERT_TRUE(first);
    ASSERT_TRUE(photos->findChild<QWidget*>("contractPhoto_2"));
    // Scrolls the card into view, for the picture and for the click that follows.
    detail->scrollArea()->ensureWidgetVisible(photos);
    QApplication::processEvents();
    detail->grab().save(shotPath("contract_details_imported_photos_desktop.png"));
    // The point is relative to the photo's own corner, not to the window.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
    QDialog* preview = nullptr;
    // The preview is looked up among the detail screen's children after the click has returned, so
    // it must open without blocking the caller.
    ASSERT_TRUE(waitUntil([&] { return (preview = detail->findChild<QDialog*>("contractPhotoPreview")) != nullptr; }));
    EXPECT_EQ(preview->findChild<QLabel*>("contractPhotoCaption")->text(), "Fotoğraf 1/2");
    // Closes the preview before the detail screen that owns it is destroyed.
    preview->accept();
}
