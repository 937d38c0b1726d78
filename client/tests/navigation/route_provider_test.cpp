/*
 * Drives a RouteProvider that is wired to a navigation stack and a screen state registry, and
 * reads the outcome back from the stack's current entry. A navigation call either pushes an entry
 * with route, screen type, screen data and the route's default state, or moves to an entry already
 * there, and the provider then emits changed. The first tests fix what the shortcuts push; the
 * later ones fix when list navigation reuses an entry, how going back and syncing work, and which
 * entry state is read from. The last two cover header callbacks and the helpers that read ids out
 * of records held in a QVariant.
 */
#include "providers/route_provider.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Records as the domain model has them: an id text and other fields.
struct NavBuilding {
    QString id;
    QString name;
    // QVariant compares two held records through this operator. Without it, the screen data maps
    // that carry a record would not compare equal even when the records match.
    bool operator==(const NavBuilding&) const = default;
};
// The shortcut table also passes this type as a contract and as an issue to approve. It is local
// to this file, so those shortcuts cannot name it and have to accept a record by its shape.
struct NavElevator {
    QString id;
    bool operator==(const NavElevator&) const = default;
};
// An id behind a getter.
class NavTechnician {
public:
    // The default argument makes the type default constructible, as a type held in a QVariant is
    // expected to be, and explicit keeps a plain QString from turning silently into a record.
    explicit NavTechnician(QString id = {}) : m_id(std::move(id)) {}
    // Here the id is a method and not a field, so code that reads ids has to cope with both forms:
    // a building is read as record.id, a technician as record.id().
    QString id() const { return m_id; }
    bool operator==(const NavTechnician&) const = default;

private:
    QString m_id;
};

// Members are destroyed in reverse order, so the provider goes before the stack and the registry
// it was built with. Keep routes declared last.
struct Fixture {
    NavigationStackManager stack;
    ScreenStateRegistry registry;
    // Held by pointer so that it can be built in the constructor body, after the registry has been
    // filled.
    std::unique_ptr<RouteProvider> routes;
    Fixture()
    {
        // Has to come before the provider, whose constructor already pushes an entry. With an
        // empty registry the default state of a route is an empty map, and the later comparisons
        // of entry states would hold without showing much.
        registry.initializeDefaultFactories();
        routes = std::make_unique<RouteProvider>(stack, registry);
    }
    // Needs an entry on the stack, which the provider's constructor guarantees. The tests call it
    // anew after each navigation instead of keeping the reference, since the current entry
    // changes.
    const NavigationEntry& current() const { return *stack.currentEntry(); }
};

TEST(RouteProvider, CreationPushesTheDashboardOnlyOntoAnEmptyStack)
{
    Fixture f;
    ASSERT_EQ(f.stack.entries().size(), 1);
    EXPECT_EQ(f.current().route(), ManagerRoute::dashboard);
    EXPECT_EQ(f.current().screenType(), "list");
    EXPECT_TRUE(f.current().state().isEmpty());
    EXPECT_EQ(f.routes->currentRoute(), ManagerRoute::dashboard);

    // Shares the stack that already holds the dashboard, so the size stays at 1 instead of growing
    // to 2.
    RouteProvider second(f.stack, f.registry);
    EXPECT_EQ(f.stack.entries().size(), 1);
}

// Every shortcut: route, screen type and screen data of the entry it pushes.
TEST(RouteProvider, EachNavigationOperationPushesItsEntry)
{
    const NavBuilding building{"b1", "Yapı"};
    const NavElevator elevator{"e1"};
    const NavTechnician technician("t1");
    const QVariantMap status{{"id", 7}, {"entity", "building"}};
    // One row of the table. The call takes the provider as an argument because each row runs
    // against a new fixture, while the records it passes are captured by reference from the locals
    // above, which outlive the loop.
    struct Case {
        const char* name;
        std::function<void(RouteProvider&)> call;
        ManagerRoute route;
        QString screenType;
        QVariantMap data;
    };
    using R = ManagerRoute;
    // The whole record travels in the screen data, not just its id: for the building detail,
    // selectedBuilding must equal this variant while selectedBuildingId holds the text b1.
    const QVariant b = QVariant::fromValue(building);
    const QVariant e = QVariant::fromValue(elevator);
    const QVariant t = QVariant::fromValue(technician);
    // The maps are compared whole, so an extra key fails a row just as a missing one does. Key
    // names differ between shortcuts to the same screen type: a building opened as a record has
    // selectedBuildingId, one opened from an assignment has buildingId and fromAssignment. The
    // technician form chooses its type by its argument: none gives "create" with technicianForForm
    // present but null, a record or an id gives "edit" and adds selectedTechnician.
    const QList<Case> cases{
        {"notificationDetail", [](RouteProvider& r) { r.navigateToNotificationDetail("n1"); }, R::recentActivities,
         "notificationDetail", {{"selectedNotificationId", "n1"}, {"notificationId", "n1"}}},
        {"buildingDetail", [&](RouteProvider& r) { r.navigateToBuildingDetail(building); }, R::buildings, "detail",
         {{"selectedBuilding", b}, {"selectedBuildingId", "b1"}}},
        {"buildingDetailFromAssignment", [](RouteProvider& r) { r.navigateToBuildingDetailFromAssignment("b2"); },
         R::buildings, "detail", {{"buildingId", "b2"}, {"fromAssignment", true}}},
        {"editBuilding", [&](RouteProvider& r) { r.navigateToEditBuilding(building); }, R::buildings, "edit",
         {{"editBuildingData", b}, {"selectedBuilding", b}}},
        {"buildingIssueHistory", [&](RouteProvider& r) { r.navigateToBuildingIssueHistory(building); },
         R::buildings, "issueHistory", {{"selectedBuilding", b}, {"buildingId", "b1"}}},
        {"buildingMaintenanceHistory", [&](RouteProvider& r) { r.navigateToBuildingMaintenanceHistory(building); },
         R::buildings, "maintenanceHistory", {{"selectedBuilding", b}, {"buildingId", "b1"}}},
        {"buildingIssueDetail", [](RouteProvider& r) { r.navigateToBuildingIssueDetail("i1"); }, R::buildings,
         "buildingIssueDetail", {{"selectedIssueId", "i1"}}},
        {"buildingMaintenanceDetail", [](RouteProvider& r) { r.navigateToBuildingMaintenanceDetail("m1"); },
         R::buildings, "buildingMaintenanceDetail", {{"selectedMaintenanceId", "m1"}}},
        {"activeBuildingsWithTechnician", [](RouteProvider& r) { r.navigateToActiveBuildingsWithTechnician("t1"); },
         R::buildings, "activeBuildingsWithTechnician", {{"selectedTechnicianId", "t1"}, {"technicianId", "t1"}}},
        {"customerDetail", [&](RouteProvider& r) { r.navigateToCustomerDetail(building, ""); }, R::customers,
         "detail", {{"selectedCustomer", b}, {"selectedCustomerId", "b1"}, {"technicianId", ""}}},
        {"editCustomer", [&](RouteProvider& r) { r.navigateToEditCustomer(building); }, R::customers, "edit",
         {{"editCustomerData", b}, {"selectedCustomer", b}}},
        {"elevatorDetail", [&](RouteProvider& r) { r.navigateToElevatorDetail(elevator); }, R::elevators, "detail",
         {{"selectedElevator", e}, {"selectedElevatorId", "e1"}}},
        {"editElevator", [&](RouteProvider& r) { r.navigateToEditElevator(elevator); }, R::elevators, "edit",
         {{"editElevatorData", e}, {"selectedElevator", e}}},
        {"qrPrint", [&](RouteProvider& r) { r.navigateToQRPrint(elevator); }, R::qrPrint, "print",
         {{"qrElevator", e}, {"elevatorId", "e1"}}},
        {"addOutsideElevator", [&](RouteProvider& r) { r.navigateToAddOutsideElevator(building); },
         R::addOutsideElevator, "create", {{"selectedBuilding", b}, {"buildingId", "b1"}}},
        {"technicianDetail(record)", [&](RouteProvider& r) { r.navigateToTechnicianDetail(technician); },
         R::technicians, "detail", {{"selectedTechnician", t}, {"selectedTechnicianId", "t1"}}},
        {"technicianDetail(id)", [](RouteProvider& r) { r.navigateToTechnicianDetail(QString("t2")); },
         R::technicians, "detail", {{"selectedTechnician", "t2"}, {"selectedTechnicianId", "t2"}}},
        {"technicianForm()", [](RouteProvider& r) { r.navigateToTechnicianForm(); }, R::technicians, "create",
         {{"technicianForForm", QVariant()}}},
        {"technicianForm(record)", [&](RouteProvider& r) { r.navigateToTechnicianForm(technician); },
         R::technicians, "edit", {{"technicianForForm", t}, {"selectedTechnician", t}}},
        {"technicianForm(id)", [](RouteProvider& r) { r.navigateToTechnicianForm(QString("t3")); }, R::technicians,
         "edit", {{"technicianForForm", "t3"}, {"selectedTechnician", "t3"}}},
        {"buildingAssignment", [](RouteProvider& r) { r.navigateToBuildingAssignment("t1", "b1"); },
         R::buildingAssignment, "assignment",
         {{"buildingAssignmentTechnicianId", "t1"},
          {"buildingAssignmentBuildingId", "b1"},
          {"technicianId", "t1"},
          {"buildingId", "b1"}}},
        {"reassignBuildingManager", [&](RouteProvider& r) { r.navigateToReassignBuildingManager(building); },
         R::reassignBuildingManager, "reassign", {{"reassignBuildingManagerBuilding", b}, {"buildingId", "b1"}}},
        {"maintenanceDetail", [](RouteProvider& r) { r.navigateToMaintenanceDetail("m1"); }, R::maintenance,
         "detail", {{"selectedMaintenanceId", "m1"}}},
        {"pendingMaintenance", [](RouteProvider& r) { r.navigateToPendingMaintenance(); }, R::maintenance,
         "pendingMaintenance", {}},
        {"maintenanceHistory", [](RouteProvider& r) { r.navigateToMaintenanceHistory(); }, R::maintenance,
         "history", {}},
        {"createMaintenance", [](RouteProvider& r) { r.navigateToCreateMaintenance(); }, R::maintenance, "create",
         {}},
        {"issueDetail", [](RouteProvider& r) { r.navigateToIssueDetail("i1"); }, R::issues, "detail",
         {{"selectedIssueId", "i1"}}},
        {"activeIssues", [](RouteProvider& r) { r.navigateToActiveIssues(); }, R::issues, "activeIssues", {}},
        {"createIssue", [](RouteProvider& r) { r.navigateToCreateIssue(); }, R::issues, "create", {}},
        {"pendingApproval", [](RouteProvider& r) { r.navigateToPendingApproval(); }, R::issues, "pendingApproval",
         {}},
        {"issueHistory", [](RouteProvider& r) { r.navigateToIssueHistory(); }, R::issues, "history", {}},
        {"approveIssue", [&](RouteProvider& r) { r.navigateToApproveIssue("i1", elevator); }, R::issues,
         "approveIssue", {{"selectedApprovalIssueId", "i1"}, {"selectedApprovalIssue", e}, {"issueId", "i1"}}},
        {"approveMaintenanceIssue", [&](RouteProvider& r) { r.navigateToApproveMaintenanceIssue("i1", elevator); },
         R::issues, "approveMaintenance",
         {{"selectedMaintenanceApprovalIssueId", "i1"}, {"selectedMaintenanceApprovalIssue", e}, {"issueId", "i1"}}},
        {"contracts", [](RouteProvider& r) { r.navigateToContracts(); }, R::reports, "contracts", {}},
        {"contractDetail", [&](RouteProvider& r) { r.navigateToContractDetail(elevator); }, R::reports,
         "contractDetail", {{"selectedContract", e}, {"selectedContractId", "e1"}}},
        {"statusChanges", [](RouteProvider& r) { r.navigateToStatusChangesDashboard(); }, R::reports,
         "statusChanges", {}},
        {"entityStatusDetail", [&](RouteProvider& r) { r.navigateToEntityStatusDetail(status, true); }, R::reports,
         "entityStatusDetail",
         {{"selectedEntityStatus", status}, {"details", status}, {"isEntityStatusActivation", true},
          {"isActivation", true}}},
        {"contractImportStepper", [](RouteProvider& r) { r.navigateToContractImportStepper(QString("c1"), "m1"); },
         R::contractImport, "stepper",
         {{"isInContractImportStepper", true},
          {"contractImportCustomerId", "c1"},
          {"contractImportManagerId", "m1"},
          {"customerId", "c1"},
          {"managerId", "m1"}}},
        {"allModules", [](RouteProvider& r) { r.navigateToAllModules(); }, R::allModules, "list", {}},
        {"technicianReport", [](RouteProvider& r) { r.navigateToTechnicianReport(); }, R::technicianReport, "list",
         {}},
        {"contractImport", [](RouteProvider& r) { r.navigateToContractImport(); }, R::contractImport, "list", {}},
        {"sendTechnicianNotification", [](RouteProvider& r) { r.navigateToSendTechnicianNotification(); },
         R::sendTechnicianNotification, "list", {}},
        {"contactInfo", [](RouteProvider& r) { r.navigateToContactInfo(); }, R::contactInfo, "list", {}},
        {"emailOperations", [](RouteProvider& r) { r.navigateToEmailOperations(); }, R::emailOperations, "list",
         {}},
        {"smsOperations", [](RouteProvider& r) { r.navigateToSmsOperations(); }, R::smsOperations, "list", {}},
        {"qrLocationIntelligence", [](RouteProvider& r) { r.navigateToQRLocationIntelligence(); },
         R::qrLocationIntelligence, "list", {}},
        {"geocodingDashboard", [](RouteProvider& r) { r.navigateToGeocodingDashboard(); }, R::geocodingDashboard,
         "list", {}},
        {"excelMultiImport", [](RouteProvider& r) { r.navigateToExcelMultiImport(); }, R::excelMultiImport, "list",
         {}},
        {"excelBulkImport", [](RouteProvider& r) { r.navigateToExcelBulkImport(); }, R::excelBulkImport, "list",
         {}},
        {"managerProfile", [](RouteProvider& r) { r.navigateToManagerProfile(); }, R::managerProfile, "list", {}},
    };
    for (const Case& c : cases) {
        // A new stack for each row, holding just the dashboard. No row targets the dashboard, so
        // each call has to push and the expected size is exactly 2; with a shared stack, the rows
        // ending in a list could reuse an earlier entry.
        Fixture f;
        // Attached after the provider is built, so that only signals of the call under test are
        // counted.
        QSignalSpy spy(f.routes.get(), &RouteProvider::changed);
        c.call(*f.routes);
        // Fatal, unlike the checks below: a wrong size ends the whole test, and the remaining rows
        // are not run.
        ASSERT_EQ(f.stack.entries().size(), 2) << c.name;
        EXPECT_EQ(f.routes->currentRoute(), c.route) << c.name;
        EXPECT_EQ(f.current().route(), c.route) << c.name;
        EXPECT_EQ(f.current().screenType(), c.screenType) << c.name;
        EXPECT_EQ(f.current().screenData(), c.data) << c.name;
        // The state depends on the route alone. The detail, edit and list screens of buildings all
        // start from the same default map, whatever their screen data holds.
        EXPECT_EQ(f.current().state(), f.registry.createDefaultState(c.route)) << c.name;
        EXPECT_EQ(spy.count(), 1) << c.name;
    }
}

// The argument is stored as returnAfterAdd, and previousRoute is the path of the route current at
// the time of the call, as text.
TEST(RouteProvider, AddCustomerRemembersThePathItWasCalledFrom)
{
    Fixture f;
    // Leaves the starting route first, so that the path expected below can only come from this
    // step.
    f.routes->navigateTo(ManagerRoute::customers);
    f.routes->navigateToAddCustomer(true);
    EXPECT_EQ(f.current().screenData(),
              (QVariantMap{{"returnAfterAdd", true}, {"previousRoute", "/customers"}}));
}

// The stack grows to dashboard 0, list 1, notification detail 2, then returns to 0. The second
// call of the shortcut lands on 1 and not on the newer entry 2, so it looks for a list entry of
// the route and not merely for its newest one.
TEST(RouteProvider, RecentActivitiesShortcutReusesTheListEntry)
{
    Fixture f;
    f.routes->navigateToRecentActivities();
    f.routes->navigateToNotificationDetail("n1");
    f.routes->navigateTo(ManagerRoute::dashboard);
    f.routes->navigateToRecentActivities();
    EXPECT_EQ(f.stack.currentIndex(), 1);
    EXPECT_EQ(f.current().screenType(), "list");
}

// With the elevators detail open at index 2, choosing elevators again leaves the stack alone, even
// with the clear flag set and a list entry waiting at index 1. Being on the route already takes
// precedence over the search for an entry.
TEST(RouteProvider, ListNavigationToTheCurrentRouteOnlyNotifies)
{
    Fixture f;
    f.routes->navigateTo(ManagerRoute::elevators);
    ASSERT_EQ(f.stack.entries().size(), 2);
    f.routes->navigateToElevatorDetail(NavElevator{"e1"});
    ASSERT_EQ(f.stack.currentIndex(), 2);

    // Created after the setup navigations, which emit signals of their own, so the count of 1
    // belongs to the next call.
    QSignalSpy spy(f.routes.get(), &RouteProvider::changed);
    // The sidebar's choice of the route already shown keeps the open detail.
    f.routes->navigateTo(ManagerRoute::elevators, "list", {}, true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(f.stack.entries().size(), 3);
    EXPECT_EQ(f.stack.currentIndex(), 2);
    EXPECT_EQ(f.current().screenType(), "detail");
}

// Both rows start from dashboard 0, elevators list 1, elevators detail 2, with the dashboard
// current. Without the flag the newest entry of the route wins, whatever its screen type, giving
// 2; with it, only a list entry will do, giving 1.
TEST(RouteProvider, ListNavigationJumpsToTheNewestEntryOfTheRoute)
{
    struct Case {
        bool clearSelection;
        int expectedIndex;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        Fixture f;
        f.routes->navigateTo(ManagerRoute::elevators);
        f.routes->navigateToElevatorDetail(NavElevator{"e1"});
        f.routes->navigateTo(ManagerRoute::dashboard);
        // Going to the dashboard is itself a jump to entry 0. The two elevators entries stay on
        // the stack ahead of it, and they are what the next call searches.
        EXPECT_EQ(f.stack.currentIndex(), 0);
        f.routes->navigateTo(ManagerRoute::elevators, "list", {}, c.clearSelection);
        EXPECT_EQ(f.stack.currentIndex(), c.expectedIndex) << c.clearSelection;
        // Still three entries: a jump moves the index and neither pushes nor drops what lies
        // ahead.
        EXPECT_EQ(f.stack.entries().size(), 3);
        EXPECT_EQ(f.routes->currentRoute(), ManagerRoute::elevators);
    }
}

TEST(RouteProvider, ClearSelectionPushesAListEntryWhenTheRouteHasNone)
{
    Fixture f;
    f.routes->navigateToMaintenanceDetail("m1");
    f.routes->navigateTo(ManagerRoute::dashboard);
    // The route has an entry at index 1, but it is a detail, and the flag accepts only a list.
    // Nothing can be reused, so a new entry is pushed and takes the data passed here.
    f.routes->navigateTo(ManagerRoute::maintenance, "list", {{"x", 1}}, true);
    // Back on the dashboard (index 0), the push drops the detail ahead of it.
    EXPECT_EQ(f.stack.entries().size(), 2);
    EXPECT_EQ(f.stack.currentIndex(), 1);
    EXPECT_EQ(f.current().screenType(), "list");
    EXPECT_EQ(f.current().screenData(), (QVariantMap{{"x", 1}}));
}

// The reuse rules for lists do not apply to this screen type. The second call is identical to the
// first and its route is already current, yet the stack grows from 2 to 3 entries.
TEST(RouteProvider, ModulesScreensAlwaysPushANewEntry)
{
    Fixture f;
    f.routes->navigateTo(ManagerRoute::reports, "modules", {}, true);
    f.routes->navigateTo(ManagerRoute::reports, "modules", {}, true);
    EXPECT_EQ(f.stack.entries().size(), 3);
    EXPECT_EQ(f.stack.currentIndex(), 2);
    EXPECT_EQ(f.current().screenType(), "modules");
}

TEST(RouteProvider, BackAndSync)
{
    Fixture f;
    // Has to exist before the failing step back, whose messages it collects.
    LogCapture log;
    // At the first entry, going back is refused with false. Both layers log a warning, the stack
    // for its own refusal and the provider for the result it got, so both texts are expected.
    EXPECT_FALSE(f.routes->navigateBack());
    EXPECT_TRUE(log.contains("[WARNING] NavigationStack: Cannot go back, already at the beginning"));
    EXPECT_TRUE(log.contains("[WARNING] RouteProvider: Cannot navigate back, at beginning of stack"));

    f.routes->navigateTo(ManagerRoute::customers);
    f.routes->navigateTo(ManagerRoute::elevators);
    // The stack is now dashboard 0, customers 1, elevators 2, and the signals of building it are
    // left out of the count.
    QSignalSpy spy(f.routes.get(), &RouteProvider::changed);
    EXPECT_TRUE(f.routes->navigateBack());
    EXPECT_EQ(f.routes->currentRoute(), ManagerRoute::customers);
    EXPECT_EQ(spy.count(), 1);

    // The header's back button moves the stack itself, then syncs.
    f.stack.goBack();
    // The provider keeps its own copy of the route, so a move made directly on the stack does not
    // show here: the stack is at 0 while the provider still reports customers from index 1.
    EXPECT_EQ(f.routes->currentRoute(), ManagerRoute::customers);
    // Takes the route over from the stack's current entry and emits changed, which brings the
    // count from 1 to 2.
    f.routes->syncWithNavigationStack();
    EXPECT_EQ(f.routes->currentRoute(), ManagerRoute::dashboard);
    EXPECT_EQ(spy.count(), 2);
}

TEST(RouteProvider, StateReadAndWrite)
{
    Fixture f;
    f.routes->navigateTo(ManagerRoute::elevators);
    // Writes to the current entry, the list at index 1. The key sits at the top level of the
    // state, where the last check of this test looks for it.
    f.routes->updateCurrentState({{"searchQuery", "abc"}});
    f.routes->navigateToElevatorDetail(NavElevator{"e1"});

    // The detail pushed above is of the same route but starts from the defaults: state belongs to
    // an entry, not to a route, so the search text does not carry over.
    const QVariantMap fresh = f.registry.createDefaultState(ManagerRoute::elevators);
    EXPECT_EQ(f.routes->getCurrentNavigationState(), fresh);
    // The newest entry of the route is the detail, whatever its screen type.
    EXPECT_EQ(f.routes->getStateForRoute(ManagerRoute::elevators), fresh);
    // A route without an entry on the stack gives no value at all, which differs from an entry
    // whose state is an empty map.
    EXPECT_FALSE(f.routes->getStateForRoute(ManagerRoute::customers).has_value());
    f.routes->navigateBack();
    // Back on the list entry, the text written before the detail was opened is still there.
    EXPECT_EQ(f.routes->getCurrentNavigationState()->value("searchQuery").toString(), "abc");
}

TEST(RouteProvider, SelectedTechnicianIdPrefersTheSelectedKey)
{
    struct Case {
        QVariantMap data;
        // Optional, so that a screen with neither key is told apart from one with an id.
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        {{{"selectedTechnicianId", "a"}, {"technicianId", "b"}}, QString("a")},
        {{{"technicianId", "b"}}, QString("b")},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The id is read from the screen data of the current entry. When both keys are present, as
        // in the first row, selectedTechnicianId supplies "a" and technicianId is ignored.
        f.routes->navigateTo(ManagerRoute::buildings, "activeBuildingsWithTechnician", c.data);
        EXPECT_EQ(f.routes->selectedTechnicianId(), c.expected);
    }
}

TEST(RouteProvider, HeaderActionsRunOnlyWhileRegistered)
{
    Fixture f;
    QSignalSpy spy(f.routes.get(), &RouteProvider::changed);
    // The callbacks capture these by reference, so they may run only while this test's locals are
    // alive; they are cleared further down, before the end of the scope.
    int issuePdf = 0, maintenancePdf = 0, calls = 0;
    f.routes->executeIssuePdfExport(); // nothing registered: nothing happens
    f.routes->setIssuePdfExportCallback([&] { ++issuePdf; });
    f.routes->setMaintenancePdfExportCallback([&] { ++maintenancePdf; });
    f.routes->setChatPhoneCallCallback([&] { ++calls; });
    f.routes->executeIssuePdfExport();
    f.routes->executeMaintenancePdfExport();
    f.routes->executeChatPhoneCall();
    f.routes->clearIssuePdfExportCallback();
    f.routes->clearMaintenancePdfExportCallback();
    f.routes->clearChatPhoneCallCallback();
    // After clearing, the same three calls must do nothing, which is why the counters below stay
    // at 1 instead of reaching 2.
    f.routes->executeIssuePdfExport();
    f.routes->executeMaintenancePdfExport();
    f.routes->executeChatPhoneCall();
    EXPECT_EQ(issuePdf, 1);
    EXPECT_EQ(maintenancePdf, 1);
    EXPECT_EQ(calls, 1);
    // Six matches the three registrations and the three clearings, with none left over for the
    // seven execute calls. The signal tells listeners that the available actions changed, not that
    // one ran.
    EXPECT_EQ(spy.count(), 6);
    EXPECT_FALSE(f.routes->hasIssuePdfExport());
}

// An id can be read from plain text, from a map or JSON object with an "id" key, and from a
// wrapped record with a field or a getter. The result is text in each case, so the number 42
// becomes "42", and an absent value gives an empty id instead of failing.
TEST(NavigationRecords, IdsOfScreenDataValues)
{
    struct Case {
        const char* name;
        QVariant value;
        QString id;
    };
    const QList<Case> cases{
        {"text", QString("t1"), "t1"},
        {"map", QVariantMap{{"id", 42}}, "42"},
        {"json", QJsonObject{{"id", "j1"}}, "j1"},
        {"field record", NavigationRecords::wrap(NavBuilding{"b9", "x"}), "b9"},
        {"getter record", NavigationRecords::wrap(NavTechnician("t9")), "t9"},
        {"absent", QVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavigationRecords::idOf(c.value), c.id) << c.name;
    EXPECT_TRUE(NavigationRecords::isRecord(NavigationRecords::wrap(NavBuilding{"b", ""})));
    // Text does yield an id, but it is not a record; only a wrapped value counts as one.
    EXPECT_FALSE(NavigationRecords::isRecord(QString("b")));
    EXPECT_FALSE(NavigationRecords::isRecord(QVariant()));
    // The whole record survives wrapping, not just the id, as the name read back here shows.
    EXPECT_EQ(NavigationRecords::unwrap<NavBuilding>(NavigationRecords::wrap(NavBuilding{"b", "n"}))->name, "n");
    // Unwrapping goes by the exact type. A building and an elevator both have an id, yet asking
    // for the wrong one gives an empty result and no conversion.
    EXPECT_FALSE(NavigationRecords::unwrap<NavElevator>(NavigationRecords::wrap(NavBuilding{"b", "n"})));
}

} // namespace
