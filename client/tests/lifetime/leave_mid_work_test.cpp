// Screens left while their work waits for the backend: the screen is deleted
// with an answer held back, the answer then comes. A load ends without
// touching the gone screen; what the user started (a sending, a manager
// change, an import phase, an issue with its photos) finishes all the same.
#include "lifetime_world.h"

#include "components/busy_button.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "components/progress_dialog.h"
#include "components/toggle_switch.h"
#include "documents/document_assets.h"
#include "layouts/desktop_sidebar.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/screen_builders.h"
#include "platform/core/file_facilities.h"
#include "providers/building_provider.h"
#include "services/contracts/contract_form_provider.h"
#include "providers/technician_provider.h"
#include "screens/contracts/contract_import_stepper_screen.h"
#include "screens/maintenance_run/maintenance_issue_report_screen.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/building_pages.h"
#include "screens/manager/reassign_building_manager_screen.h"
#include "screens/notifications/send_technician_notification_screen.h"
#include "screens/qr/qr_print_screen.h"
#include "screens/technicians/technician_detail_screen.h"
#include "screens/technicians/technician_list_screen.h"
#include "screens/technicians/technicians_pages.h"
#include "services/building_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "support/one_file_picker.h"
#include "support/widget_finders.h"

#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>

using namespace lifetime_test;

namespace {

// Reads the building's row straight from the database, so a check sees what was stored and not
// what a provider holds. A building without a manager gives an empty string, which simply compares
// unequal to an id while a caller polls.
QString managerOf(LeaveWorld& w, const QString& buildingId)
{
    return w.text("SELECT coalesce(manager_id::text, '') FROM public.buildings WHERE id = $1::uuid", {buildingId.toUtf8()});
}

} // namespace

// The sidebar leaves "Bildirim Gönder" right after the button: the
// notification is stored, the sending log written, and the program goes on.
TEST(LeavingMidWork, ANotificationSentThenAllModulesStillReachesTheTechnicianAndTheLog)
{
    LeaveWorld w;
    w.signIn("manager");
    // The options below take only the raw pointer, so this shared pointer has to outlive the
    // frame. Declared before it, it is destroyed after it.
    std::shared_ptr<ScreenBuilders> builders = ScreenBuilders::withServices(w.b.registry);
    MasterDesktopLayout::Options options;
    options.builders = builders.get();
    MasterDesktopLayout frame(&w.routes, new QLabel("dashboard"), std::move(options));
    frame.resize(1400, 900);
    frame.show();
    w.routes.navigateTo(ManagerRoute::sendTechnicianNotification);
    SendTechnicianNotificationScreen* screen = nullptr;
    // The body is looked up again on each poll, since the cast gives null while the frame shows
    // another widget. The list must also be filled, because its first technician is taken below.
    ASSERT_TRUE(waitUntil([&] {
        screen = qobject_cast<SendTechnicianNotificationScreen*>(frame.body());
        return screen && !screen->isBusy() && !screen->technicians().isEmpty();
    }));
    // The id is copied out now: the screen and its list are deleted before it is compared with the
    // stored rows.
    const QString chosen = screen->technicians().first().id;
    // Switched before the dropdown is looked up: the checks below expect the one chosen technician
    // as the recipient, not the whole staff.
    QTest::mouseClick(test::shownChild<ToggleSwitch>(screen, "sendToAll"), Qt::LeftButton);
    QComboBox* box = test::shownChild<EnumDropdown>(screen, "sendTechnician")->comboBox();
    // Selected by the id stored as the entry's data, not by the shown name. An id not in the list
    // would give index -1, which clears the selection.
    box->setCurrentIndex(box->findData(chosen));
    test::shownChild<TextInput>(screen, "sendTitle")->setText("Ayrılırken");
    test::shownChild<TextInput>(screen, "sendMessage")->setText("Gönderim sürerken ekrandan çıkıldı");

    // The hold starts after the screen has loaded and before the click, so the loads pass freely
    // and no answer to the sending can slip through first.
    w.hold();
    QTest::mouseClick(test::buttonNamed(screen, "Bildirimi Gönder"), Qt::LeftButton);
    // Makes sure the sending really waits for an answer. Without this the test could pass with a
    // sending that had already ended or had never begun.
    ASSERT_TRUE(w.heldAny());
    // Here the frame deletes the screen, not the test. The QPointer turns null when that happens,
    // while the plain pointer would dangle unnoticed.
    QPointer<QWidget> sent(screen);
    QTest::mouseClick(frame.sidebar()->entry("Tüm Modüller"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sent.isNull(); })) << "the frame deleted the body it left";
    w.settleAll();
    // Read once, so the notification has to be stored by the time settleAll returns; the log row
    // after it is polled for.
    EXPECT_EQ(w.text("SELECT user_id::text FROM public.notifications WHERE title = 'Ayrılırken'"), chosen);
    EXPECT_TRUE(w.until("SELECT recipients FROM public.manager_notification_logs WHERE title = 'Ayrılırken'", chosen))
        << "the log is written after the screen is gone";
    EXPECT_NE(frame.body(), nullptr);
}

// The figures of every technician list run on when the list is left for a
// technician: the class-wide figures end loaded, for the next list.
TEST(LeavingMidWork, TheTechnicianFiguresFinishAfterTheListIsLeft)
{
    // The figures belong to the class and outlive any one list. They are cleared first so that the
    // loading seen below is this list's own, and again at the end so that the next test starts
    // without them.
    TechnicianListScreen::clearScreenCache();
    LeaveWorld w;
    w.signIn("manager");
    // The dependencies hold only this provider's address, so it must outlive the screen. Its list
    // is also what the finished figures are measured against.
    TechnicianProvider technicians(w.b.registry.get<IUserService>());
    TechnicianScreenDeps deps = technicianScreenDeps(w.b.registry);
    deps.technicians = &technicians;
    auto* screen = new TechnicianListScreen(deps, ScreenContext::page(&w.b.registry));
    screen->resize(420, 860);
    screen->show();
    // The hold comes only once the figures are marked as loading, so that what is held back falls
    // within their run; answers that come earlier pass freely.
    ASSERT_TRUE(waitUntil([&] { return TechnicianListScreen::statistics().loading; }));
    w.hold();
    ASSERT_TRUE(w.heldAny());
    LeaveWorld::leave(screen);
    w.settleAll();
    ASSERT_TRUE(waitUntil([] { return !TechnicianListScreen::statistics().loading; }));
    // One entry for each technician: had the run stopped when the list went, the sizes would
    // differ even with the loading mark taken back.
    EXPECT_EQ(TechnicianListScreen::statistics().due.size(), technicians.technicians().size());
    TechnicianListScreen::clearScreenCache();
}

// The detail's loads (its own issue facade and status reads among them) end
// quietly when the screen goes between two answers.
TEST(LeavingMidWork, ATechnicianDetailLeftBetweenItsAnswers)
{
    LeaveWorld w;
    w.signIn("manager");
    TechnicianProvider technicians(w.b.registry.get<IUserService>());
    BuildingProvider buildings(w.b.registry.get<IBuildingService>());
    TechnicianScreenDeps deps = technicianScreenDeps(w.b.registry);
    deps.technicians = &technicians;
    deps.buildingList = &buildings;
    // Loaded before any hold is set, since the first technician of this list is the one whose
    // detail is opened in every round.
    ASSERT_TRUE(test::waitFor(technicians.loadTechnicians(true)));
    const Technician t = technicians.technicians().first();
    // The number of answers let through before the screen goes. With 0 it leaves during its first
    // wait; with 3 the loop releases three, each checked to be there first, and a fourth must then
    // be held, so the screen always goes with work still waiting.
    for (int answers : {0, 1, 3}) {
        SCOPED_TRACE(answers);
        // Held before the screen is even constructed, so that no load, whether started by the
        // constructor or by showing it, gets its answer uncounted.
        w.hold();
        auto* screen = new TechnicianDetailScreen(deps, t.id, t, ScreenContext::page(&w.b.registry));
        screen->resize(420, 860);
        screen->show();
        for (int i = 0; i < answers; ++i) {
            ASSERT_TRUE(w.heldAny());
            w.held().releaseOne();
        }
        ASSERT_TRUE(w.heldAny());
        LeaveWorld::leave(screen);
        w.settleAll();
    }
    // and a new one loads as before
    auto screen = std::make_unique<TechnicianDetailScreen>(deps, t.id, t, ScreenContext::page(&w.b.registry));
    screen->show();
    // Both marks are waited for because the detail and its figures report their loading
    // separately.
    EXPECT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->isLoadingFigures(); }));
}

// The manager change and its feed entry are written when the screen is left
// while the change waits for its answer: a manager's, and the primary
// technician's on his building.
TEST(LeavingMidWork, AManagerChangeLeftMidwayIsMadeAndRecorded)
{
    // The role decides who signs in, and `by` both picks the building query and tells the screen
    // on whose behalf it works.
    struct Case {
        const char* role;
        ReassignBy by;
    } cases[] = {{"manager", ReassignBy::manager}, {"technician", ReassignBy::technician}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        LeaveWorld w;
        w.signIn(c.role);
        // The technician needs a building where he is the primary technician, the manager any
        // active one. Both queries require a current manager, because the change replaces one and
        // the screen asks for him first. The ordering picks the same building on each run over the
        // same data.
        const QString buildingId =
            c.by == ReassignBy::technician
                ? w.text("SELECT id::text FROM public.buildings WHERE primary_technician_id = $1::uuid AND "
                         "manager_id IS NOT NULL ORDER BY name LIMIT 1",
                         {w.auth->currentUser()->id.toUtf8()})
                : w.text("SELECT id::text FROM public.buildings WHERE manager_id IS NOT NULL AND status = 'active' "
                         "ORDER BY name LIMIT 1");
        ASSERT_FALSE(buildingId.isEmpty());
        const Building building = test::waitFor(w.b.registry.get<BuildingService>().getBuilding(buildingId, false));
        ReassignDeps deps = reassignDeps(w.b.registry);
        deps.auth = w.auth.get();
        auto* screen = new ReassignBuildingManagerScreen(building, deps, ScreenContext::page(&w.b.registry), c.by);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingCustomers() && !screen->allCustomers().isEmpty(); }));
        // A copy, not a reference into the screen's list: its id is still compared after the
        // screen has been deleted.
        const Customer target = screen->allCustomers().first();
        screen->chooseCustomer(target);
        // Counted before the click, so that entries recorded earlier do not matter: with 2 calls
        // so far, the check at the end waits for 3.
        const int feed = w.b.calls("manager-operations", "createActivity");

        QAbstractButton* reassign = test::buttonNamed(screen, "Yöneticiyi Değiştir");
        ASSERT_TRUE(reassign);
        w.hold();
        // The hold is already on, so the answers to this click can be let through one by one up to
        // the change itself.
        reassign->click();
        // the current manager's answer goes; the change itself is asked, its answer held
        ASSERT_TRUE(w.releaseUntilAsked("customer-operations", "reassignBuildingManager"));
        LeaveWorld::leave(screen);
        w.settleAll();
        ASSERT_TRUE(waitUntil([&] { return managerOf(w, buildingId) == target.id; })) << "the building was handed over";
        EXPECT_TRUE(waitUntil([&] { return w.b.calls("manager-operations", "createActivity") == feed + 1; }))
            << "and the change recorded";
    }
}

namespace {

// Stands in for the folder dialog: it answers at once with a fixed folder and counts how often it
// was asked. The count shows whether a download got as far as choosing a place for its file.
struct HeldFolder : FolderDialog {
    QString folder;
    int asked = 0;
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override
    {
        ++asked;
        co_return folder;
    }
};

} // namespace

// The label's download and print stop when the screen goes while the label
// data is on its way: no file, no print job, nothing touched.
TEST(LeavingMidWork, TheQrLabelsDownloadAndPrintLeftWhileTheLabelLoads)
{
    LeaveWorld w;
    w.signIn("manager");
    DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
    QTemporaryDir out;
    HeldFolder folders;
    folders.folder = out.path();
    // The shared dialog is program-wide but points to a local of this test, so it is set back to
    // null before `folders` goes out of scope.
    FolderDialog::setShared(&folders);
    const QString id = w.text("SELECT id FROM public.elevators WHERE is_active ORDER BY id LIMIT 1");
    const Elevator elevator = test::waitFor(w.b.registry.get<IElevatorService>().getElevator(id));
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "download");
        auto* screen = new QRPrintScreen(elevator, ScreenContext::page(&w.b.registry));
        screen->show();
        // The screen's own loading ends before the hold, so that the answer held next belongs to
        // the download or print started below.
        ASSERT_TRUE(waitUntil([&] { return screen->state() != "loading"; }));
        w.hold();
        // The task is kept by the test and not by the screen, so its end can still be read after
        // the screen is deleted.
        OwnedTask<void> task = print ? screen->printQRCode() : screen->downloadQRCode();
        ASSERT_TRUE(w.heldAny());
        LeaveWorld::leave(screen);
        w.settleAll();
        EXPECT_TRUE(waitUntil([&] { return task.isReady(); }));
        // Being ready only says that the task is over. Being abandoned tells that it stopped
        // because its screen went, not that it ran through to a file or a print job.
        EXPECT_TRUE(task.isAbandoned());
    }
    EXPECT_EQ(folders.asked, 0);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    FolderDialog::setShared(nullptr);
    DocumentAssets::setRoot(QString());
}

// The building list left while its fees are computed building by building
// (the fee summary refused): the computation ends without the screen.
TEST(LeavingMidWork, TheBuildingListLeftDuringItsManualFeeComputation)
{
    // The store is shared by the whole program. Forgetting it makes this list load from the
    // backend instead of showing a copy kept from before, and the second call leaves nothing of
    // this test behind.
    BuildingListStore::copy().forget();
    LeaveWorld w;
    w.signIn("manager");
    // With the summary answering 500, the fees have to be added up from each building's elevators,
    // which is the computation this test interrupts.
    w.b.server.faults().failAction("building-operations", "getExportData", "Özet yok", 500);
    TechnicianProvider technicians(w.b.registry.get<IUserService>());
    BuildingListDeps deps = buildingListDeps(w.b.registry);
    deps.technicians = &technicians;
    w.hold();
    w.routes.navigateTo(ManagerRoute::buildings);
    auto* screen =
        new ActiveBuildingsScreen(deps, true, ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    screen->resize(1500, 1000);
    screen->show();
    // answers go one by one until the first building's elevators are asked for
    ASSERT_TRUE(waitUntil([&] {
        // Checked before the next release: as soon as the first building's elevators are asked
        // for, nothing more is let through, so the computation is still under way when the screen
        // goes.
        if (w.b.calls("elevator-operations", "getActiveElevatorsByBuilding") > 0)
            return true;
        w.held().releaseOne();
        return false;
    }));
    LeaveWorld::leave(screen);
    w.settleAll();
    w.b.server.faults().clearAll();
    BuildingListStore::copy().forget();
}

// The import's first phase goes on with its form when the stepper is left:
// the building and its elevators are made, and the form goes after it.
TEST(LeavingMidWork, AnImportPhaseLeftMidwayMakesTheBuildingWithItsElevators)
{
    LeaveWorld w;
    w.signIn("manager");
    const QString customer = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                                    "AND coalesce(customer_code, '') <> '' ORDER BY name LIMIT 1");
    const QString managerId = w.auth->currentUser()->id;
    w.routes.navigateToContractImportStepper(customer, managerId);
    auto* form = new ContractFormProvider;
    // Only watches the form without keeping it alive, so it can tell when the last owner has let
    // go.
    QPointer<ContractFormProvider> formAlive(form);
    ContractImportStepperScreen::Options o;
    o.customerId = customer;
    o.fromExistingCustomer = true;
    o.managerId = managerId;
    o.form = form;
    // The form is shared between its users, and the last one to release it only posts its
    // deletion, which takes effect when deferred deletions are processed.
    o.formKeeper = std::shared_ptr<QObject>(form, [](QObject* f) { f->deleteLater(); });
    auto* screen = new ContractImportStepperScreen(
        o, ScreenContext::desktopScreen(&w.routes, ManagerRoute::contractImport, &w.b.registry));
    // Drops the test's own share of the form. If it were kept, the form could never go with the
    // phase and the last check would fail.
    o = {};
    screen->show();
    // The form is filled only after the customer has been read, so that this read is neither held
    // back nor arrives in the middle of the filling.
    ASSERT_TRUE(waitUntil([&] { return !form->customerName().value_or(QString()).isEmpty(); })) << "the customer is read";
    form->setBuildingInfo("Ayrılan Plaza", "Alsancak Mah. 3", "İZMİR", "Konak", BuildingType::office, 1, {"A Blok"}, {2});
    form->enableNewElevatorSpecsSystem();
    // Empties the list so that it holds just the two elevators added below, which is why the final
    // count must be exactly 2.
    form->clearElevatorSpecs();
    for (const QString& serial : {QStringLiteral("AYR-1"), QStringLiteral("AYR-2")}) {
        ElevatorTechnicalSpecs elevator = ElevatorTechnicalSpecs::create("A Blok");
        elevator.serialNumber = serial;
        elevator.brand = "DORMIKAN";
        elevator.capacity = 630;
        elevator.numberOfStops = 8;
        elevator.monthlyFee = 1500;
        form->addElevatorSpec(elevator);
    }
    w.hold();
    screen->importContract();
    ASSERT_TRUE(w.heldAny());
    LeaveWorld::leave(screen);
    // Checked while the phase's answer is still held: the screen is gone, so the form must be kept
    // by someone else.
    EXPECT_TRUE(formAlive) << "the running phase keeps the form";
    w.settleAll();
    EXPECT_TRUE(waitUntil([&] {
        return w.number("SELECT count(*) FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                        "WHERE b.name = 'Ayrılan Plaza'") == 2;
    })) << "the phase ran to its end";
    // The new building belongs to the imported customer, not to the manager who ran the import.
    EXPECT_EQ(w.text("SELECT manager_id::text FROM public.buildings WHERE name = 'Ayrılan Plaza'"), customer);
    EXPECT_TRUE(waitUntil([&] {
        // Deferred deletions are not sure to be handled by merely processing events, so each poll
        // delivers the pending ones itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return formAlive.isNull();
    })) << "and the form went with it";
}


// A fault reported during a maintenance, the page left while its photos go
// up: the issue is filed with every uploaded photo, none left without it.
TEST(LeavingMidWork, AnIssueReportLeftDuringItsUploadsIsFiledWithItsPhotos)
{
    LeaveWorld w;
    w.signIn("technician");
    const QString technician = w.auth->currentUser()->id;
    const QString elevator = w.text("SELECT id FROM public.elevators ORDER BY id LIMIT 1");
    // The visit is made new for this test, so counting issues by its id finds this report's issue
    // and no others.
    const QString maintenance =
        w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic) "
               "VALUES ($1, now(), 'in_progress', $2::uuid, false) RETURNING id::text",
               {elevator.toUtf8(), technician.toUtf8()});
    QTemporaryDir dir;
    test::OneFilePicker picker;
    QStringList photos;
    for (const char* name : {"kapi.png", "pano.png"}) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(dir.filePath(name), "PNG");
        photos.append(dir.filePath(name));
    }
    MaintenanceIssueReportDeps d = MaintenanceIssueReportDeps::fromRegistry(w.b.registry);
    d.picker = &picker;
    d.signedInUser = [&w] { return w.auth->currentUser(); };
    auto* screen = new MaintenanceIssueReportScreen(maintenance, elevator, "A Blok Asansörü", "Güneş Apartmanı", d,
                                                    ScreenContext::page(&w.b.registry));
    screen->show();
    for (int i = 0; i < 2; ++i) {
        // The path is set before the click so that the picker has it when asked. Waiting for i + 1
        // photos (1, then 2) finishes one pick before the next begins.
        picker.path = photos[i];
        test::childNamed<QPushButton>(screen, "addPhotoButton")->click();
        answer(openDialog(), "Galeri");
        ASSERT_TRUE(waitUntil([&] { return screen->photos().size() == i + 1; }));
    }
    test::childNamed<TextInput>(screen, "title")->setText("Kapı kilidi");
    test::childNamed<TextInput>(screen, "description")->setText("Kat kapısı kilitlenmiyor");

    w.hold();
    test::childNamed<QPushButton>(screen, "submitIssueButton")->click();
    // Waits for a photo upload by name, not for just any request, so that the page goes in the
    // middle of the uploads.
    ASSERT_TRUE(w.heldFor("media-operations"));
    LeaveWorld::leave(screen);
    w.settleAll();
    // Asserted rather than expected, because the images are read from this very row next.
    ASSERT_TRUE(waitUntil([&] {
        return w.number("SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = $1::uuid",
                        {maintenance.toUtf8()}) == 1;
    })) << "the issue is filed after the page is gone";
    // Converted to JSON in the query, so the photos can be counted as array elements whatever form
    // the column has.
    const QJsonArray images =
        QJsonDocument::fromJson(w.b.server
                                    .sql("SELECT to_jsonb(images)::text FROM public.issues WHERE "
                                         "detected_during_maintenance_id = $1::uuid",
                                         {maintenance.toUtf8()})
                                    .value(0, 0))
            .array();
    EXPECT_EQ(images.size(), 2) << "with both photos";
    // Two uploads for two photos: together with the count above, no photo was sent twice and no
    // uploaded one is missing from the issue.
    EXPECT_EQ(w.b.calls("media-operations", "uploadMaintenanceIssuePhoto"), 2);
}
