// Saves the user started, their page left at every moment of the save: the
// save is written to its end, or (left before anything was written) the next
// visit writes it; it never stops half-written.
#include "support/password_prompt_answer.h"
#include "lifetime_world.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/form_fields.h"
#include "screens/auth/auth_pages.h"
#include "screens/buildings/add_outside_elevator_screen.h"
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"
#include "screens/profile/customer_profile_screen.h"
#include "screens/profile/manager_profile_screen.h"
#include "services/building_service.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_block_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/user_settings_service.h"

#include <QLineEdit>

using namespace lifetime_test;

namespace {

// A visit in progress of the technician signed in, at an elevator whose
// building has no coordinates (the place check asks no device position).
QString visitInProgress(LeaveWorld& w, const QString& elevator)
{
    w.text("UPDATE public.buildings b SET latitude = NULL, longitude = NULL FROM public.elevators e "
           "WHERE e.id = $1 AND b.id = e.building_id RETURNING b.id::text",
           {elevator.toUtf8()});
    return w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic) "
                  "VALUES ($1, now(), 'inProgress', $2::uuid, false) RETURNING id::text",
                  {elevator.toUtf8(), w.auth->currentUser()->id.toUtf8()});
}

MaintenanceHandOver handOverOf(const QString& maintenance, const QString& elevator)
{
    MaintenanceHandOver h;
    h.maintenanceId = maintenance;
    h.elevatorId = elevator;
    h.elevatorName = QStringLiteral("A Blok Asansörü");
    h.buildingName = QStringLiteral("Güneş Apartmanı");
    for (const char* title : {"FOTOSEL", "KAT BUTONLARI", "KABİN AYDINLATMASI"}) {
        ChecklistItem item;
        item.title = QString::fromUtf8(title);
        item.isUnsuitable = QByteArray(title) != "KABİN AYDINLATMASI";
        item.isSuitable = !*item.isUnsuitable;
        h.checklist.append(item);
    }
    h.notes = QStringLiteral("Ayrılırken tamamlandı");
    return h;
}

} // namespace

// "Bakımı Tamamla" with one item for an issue and one for a note, the page
// left after each of the completion's answers in turn (the place check's, the
// issue's, the note's, the visit's): every time the visit ends completed
// with its one issue and its one note.
TEST(LeavingMidWork, AMaintenanceCompletionLeftAtAnyMomentEndsWithTheVisitItsIssueAndItsNote)
{
    LeaveWorld w;
    w.signIn("technician");
    // each issue written brings the live issue list's rereads: not the page's work
    w.held().neverHold(QStringLiteral("GET /rest/v1/issues"));
    const QString elevator = w.text("SELECT id FROM public.elevators WHERE is_active ORDER BY id LIMIT 1");
    MaintenanceRunDeps deps = MaintenanceRunDeps::fromRegistry(w.b.registry);
    deps.connectivity = nullptr;
    deps.signedInUser = [&w] { return w.auth->currentUser(); };
    const auto written = [&](const QString& m, const QByteArray& sql) { return w.number(sql, {m.toUtf8()}); };
    const QByteArray issues = "SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = $1::uuid";
    const QByteArray notes = "SELECT count(*) FROM public.technician_notes WHERE maintenance_id = $1::uuid";
    const QByteArray completed = "SELECT count(*) FROM public.maintenances WHERE id = $1::uuid AND status = 'completed'";

    const auto startCompletion = [&](const QString& maintenance) {
        auto* page = new MaintenanceCompletionConfirmationScreen(handOverOf(maintenance, elevator), deps,
                                                                 ScreenContext::page(&w.b.registry));
        page->setOption("FOTOSEL", MaintenanceCompletionConfirmationScreen::createIssue);
        page->setOption("KAT BUTONLARI", MaintenanceCompletionConfirmationScreen::noteOnly);
        page->resize(420, 900);
        page->show();
        w.hold();
        QCoro::connect(page->confirmCompletion(), page, [] {});
        return page;
    };
    const auto leaveAndCheck = [&](MaintenanceCompletionConfirmationScreen*& page, const QString& maintenance,
                                   const QString& waitedFor) {
        LeaveWorld::leave(page);
        w.settleAll();
        EXPECT_TRUE(waitUntil([&] { return written(maintenance, completed) == 1; })) << waitedFor.toStdString();
        EXPECT_EQ(written(maintenance, issues), 1) << waitedFor.toStdString();
        EXPECT_EQ(written(maintenance, notes), 1) << waitedFor.toStdString();
    };

    QStringList leftWhile;
    for (int k = 0;; ++k) {
        SCOPED_TRACE(k);
        const QString maintenance = visitInProgress(w, elevator);
        auto* page = startCompletion(maintenance);
        bool waiting = true;
        for (int i = 0; i < k && (waiting = w.nextHeld()); ++i)
            w.held().releaseOne();
        if (waiting)
            waiting = w.nextHeld();
        // every answer held when the page goes was waited for, whatever their order
        const QString waitedFor = w.held().heldRequests().join(QStringLiteral(" + "));
        leaveAndCheck(page, maintenance, waitedFor);
        if (!waiting)
            break;  // the completion ended before the page was left: every moment was tried
        leftWhile.append(waitedFor);
    }
    const QStringList steps = {"system-configuration-operations", "create_issue_from_maintenance",
                               "technician-notes-operations", "maintenance-operations"};
    // Reads of other parts of the program (the live lists after each write)
    // can take a place in the count, so a step the sweep stepped over is
    // waited for by name.
    for (const QString& step : steps) {
        if (!leftWhile.filter(step).isEmpty())
            continue;
        SCOPED_TRACE(step.toStdString());
        const QString maintenance = visitInProgress(w, elevator);
        auto* page = startCompletion(maintenance);
        while (w.nextHeld() && w.held().heldRequests().filter(step).isEmpty())
            w.held().releaseOne();
        const QString waitedFor = w.held().heldRequests().join(QStringLiteral(" + "));
        leaveAndCheck(page, maintenance, waitedFor);
        if (waitedFor.contains(step))
            leftWhile.append(waitedFor);
    }
    for (const QString& step : steps)
        EXPECT_FALSE(leftWhile.filter(step).isEmpty())
            << "the page was left while " << step.toStdString() << " waited; left while: " << leftWhile.join(", ").toStdString();
}

namespace {

struct ContactChange {
    const char* name;
    const char* role;
    bool phone;  // else the contact e-mail
    bool manager;  // the managers' profile, else the building managers'
};

} // namespace

// A contact change of the profile pages, the page left after each of the
// change's answers in turn: the profile holds the new value each time, and a
// new phone moves the sign-in address with it (one write, never half of it).
TEST(LeavingMidWork, AProfileContactChangeLeftAtAnyMomentIsWrittenWhole)
{
    const ContactChange cases[] = {
        {"building manager's e-mail", "buildingManager", false, false},
        {"manager's e-mail", "manager", false, true},
        {"manager's phone", "manager", true, true},
    };
    for (const ContactChange& c : cases) {
        SCOPED_TRACE(c.name);
        LeaveWorld w;
        const QString password = w.signIn(QString::fromLatin1(c.role)).password;
        const QString userId = w.auth->currentUser()->id;
        ServiceLocator& r = w.b.registry;
        const auto open = [&]() -> std::pair<QWidget*, std::pair<FormTextField*, BusyButton*>> {
            if (c.manager) {
                auto* page = new ManagerProfileScreen(*w.auth, r.get<UserSettingsService>(), r.get<IAuthService>(),
                                                      ScreenContext::page(&r));
                page->show();
                EXPECT_TRUE(waitUntil([&] { return page->hasSettings(); }));
                return {page, c.phone ? std::pair{page->phoneField(), page->phoneButton()}
                                      : std::pair{page->emailField(), page->emailButton()}};
            }
            auto* page = new CustomerProfileScreen(*w.auth, {r.get<UserSettingsService>(), profileCustomerService(r),
                                                             r.get<IAuthService>()});
            page->show();
            EXPECT_TRUE(waitUntil([&] { return page->hasSettings() && page->customer().has_value(); }));
            return {page, {page->emailField(), page->emailButton()}};
        };
        const QByteArray column = c.phone ? "phone" : "email";
        const QByteArray signInAddress = "SELECT email FROM auth.users WHERE id = $1::uuid";
        const QString signedInAs = w.text(signInAddress, {userId.toUtf8()});
        for (int k = 0;; ++k) {
            SCOPED_TRACE(k);
            const QString value = c.phone ? QStringLiteral("0532999%1").arg(4000 + k, 4, 10, QLatin1Char('0'))
                                          : QStringLiteral("ayrilan%1@ornek.com.tr").arg(k);
            auto [page, controls] = open();
            controls.first->setText(value);
            w.hold();
            controls.second->click();
            // a phone one signs in with changes only with the current password
            if (c.phone) {
                ASSERT_TRUE(test::answerPasswordPrompt(page, password));
            }
            bool waiting = true;
            for (int i = 0; i < k && (waiting = w.nextHeld()); ++i)
                w.held().releaseOne();
            if (waiting)
                waiting = w.nextHeld();
            LeaveWorld::leave(page);
            w.settleAll();
            EXPECT_TRUE(w.until("SELECT " + column + " FROM public.profiles WHERE id = $1::uuid", value,
                                {userId.toUtf8()}));
            if (c.phone)
                EXPECT_EQ(w.text("SELECT split_part(email, '@', 1) FROM auth.users WHERE id = $1::uuid", {userId.toUtf8()}),
                          value)
                    << "the sign-in address follows the phone";
            else
                EXPECT_EQ(w.text(signInAddress, {userId.toUtf8()}), signedInAs)
                    << "the contact e-mail leaves the sign-in address alone";
            if (!waiting)
                break;
        }
    }
}

// The managers' phone change, the page left after each of its answers in
// turn: the signed-in user is read again after the change each time, so the
// program holds the new phone (and the next profile page shows it) whether
// the page was there to see the change end or not.
TEST(LeavingMidWork, AManagerPhoneChangeLeftAtAnyMomentReachesTheSignedInUser)
{
    LeaveWorld w;
    const QString password = w.signIn("manager").password;
    ServiceLocator& r = w.b.registry;
    QStringList leftWhile;
    for (int k = 0;; ++k) {
        SCOPED_TRACE(k);
        const QString phone = QStringLiteral("0532888%1").arg(4000 + k, 4, 10, QLatin1Char('0'));
        auto* page = new ManagerProfileScreen(*w.auth, r.get<UserSettingsService>(), r.get<IAuthService>(),
                                              ScreenContext::page(&r));
        page->show();
        ASSERT_TRUE(waitUntil([&] { return page->hasSettings(); }));
        page->phoneField()->setText(phone);
        w.hold();
        page->phoneButton()->click();
        ASSERT_TRUE(test::answerPasswordPrompt(page, password));
        bool waiting = true;
        for (int i = 0; i < k && (waiting = w.nextHeld()); ++i)
            w.held().releaseOne();
        if (waiting)
            waiting = w.nextHeld();
        // every answer held when the page goes was waited for, whatever their order
        const QString waitedFor = w.held().heldRequests().join(QStringLiteral(" + "));
        LeaveWorld::leave(page);
        w.settleAll();
        EXPECT_TRUE(waitUntil([&] { return w.auth->currentUser() && w.auth->currentUser()->phone == phone; }))
            << "left while " << waitedFor.toStdString() << " waited; the user holds "
            << (w.auth->currentUser() ? w.auth->currentUser()->phone.toStdString() : std::string("nothing"));
        if (!waiting)
            break;
        leftWhile.append(waitedFor);
    }
    // the change's answer and the user's read after it were each waited for when the page went
    EXPECT_GE(leftWhile.size(), 2) << leftWhile.join(", ").toStdString();
}

// An elevator added in a new block, the screen left after each of the save's
// answers in turn: the block and the elevator in it are both written each
// time, never the block alone.
TEST(LeavingMidWork, AnElevatorAddedInANewBlockLeftAtAnyMomentIsWrittenWithItsBlock)
{
    LeaveWorld w;
    w.signIn("manager");
    const QString buildingId = w.text("SELECT c.building_id::text FROM public.contracts c WHERE c.status = 'active' "
                                      "AND c.building_id IS NOT NULL ORDER BY c.id LIMIT 1");
    ASSERT_FALSE(buildingId.isEmpty());
    const Building building = test::waitFor(w.b.registry.get<BuildingService>().getBuilding(buildingId, false));
    ServiceLocator& r = w.b.registry;
    const AddOutsideElevatorDeps deps{&r.get<IBlockService>(), &r.get<IContractService>(), &r.get<IElevatorService>(),
                                      &r.get<BackendClient>()};
    for (int k = 0;; ++k) {
        SCOPED_TRACE(k);
        auto* screen = new AddOutsideElevatorScreen(building, deps, ScreenContext::page(&w.b.registry));
        screen->resize(420, 1400);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->selectedContractId(); }));
        const QString block = QStringLiteral("Ayrılan Blok %1").arg(k);
        const QString serial = QStringLiteral("AYR-B-%1").arg(k);
        screen->setNewBlock(true);
        const std::pair<const char*, QString> fields[] = {{"manufacturer", "DORMIKAN"}, {"model", "M1"},  {"serial", serial},
                                                          {"capacity", "630"},         {"stops", "6"},    {"fee", "1500"},
                                                          {"blockName", block},        {"floors", "6"}};
        for (const auto& [key, value] : fields)
            screen->field(QString::fromLatin1(key))->setText(value);
        w.hold();
        screen->saveButton()->click();
        bool waiting = true;
        for (int i = 0; i < k && (waiting = w.nextHeld()); ++i)
            w.held().releaseOne();
        if (waiting)
            waiting = w.nextHeld();
        LeaveWorld::leave(screen);
        w.settleAll();
        EXPECT_TRUE(w.until("SELECT count(*) FROM public.elevators e JOIN public.blocks b ON b.id = e.block_id "
                            "WHERE e.serial_number = $1 AND b.name = $2",
                            "1", {serial.toUtf8(), block.toUtf8()}))
            << "the elevator stands in its new block";
        EXPECT_EQ(w.number("SELECT count(*) FROM public.blocks WHERE name = $1", {block.toUtf8()}), 1);
        if (!waiting)
            break;
    }
}
