/*
 * Tests resolveDesktopBody(), which turns a route and its navigation entry into a description of
 * what to show: a screen name, an identity, arguments and flags for what the screen needs around
 * it. No widget is built, so each case compares plain values. The main test is a table of entries,
 * many of them lacking the data their screen type asks for, where a list or modules screen is
 * expected in place of the detail. The other tests cover what a table can't show well: ids that
 * differ from call to call, the service flags, and the dashboard and fallback kinds.
 */
#include "layouts/desktop_body.h"
#include "navigation/navigation_record.h"

#include <gtest/gtest.h>

namespace {

// A record with nothing but an id, which is all the resolver needs to build an identity or an id
// argument from it.
struct BodyRecord {
    QString id;
};

TEST(DesktopBody, ScreensIdentitiesAndArguments)
{
    // Wrapped records and plain text ids are both accepted as a technician: "t1" gives the
    // identity technician_detail_t1, the record gives technician_detail_r1.
    const QVariant record = NavigationRecords::wrap(BodyRecord{"r1"});
    struct Case {
        const char* name;
        ManagerRoute route;
        QString type;
        QVariantMap data;
        QString screen;
        // An empty identity is a result of its own, checked like the others: the chat, form and
        // notification detail screens have none.
        QString identity;
        QVariantMap expectArgs; // checked key by key
    };
    using R = ManagerRoute;
    // Where an id is part of the identity, two records get two identities, and a missing id still
    // gives a fixed text: "unknown" for a status detail, nothing after the last underscore for a
    // building assignment. A number works as an id too, so 7 ends up as the text "7".
    const QList<Case> cases{
        {"chat title default", R::chat, "conversation", {{"selectedConversationId", "c"}}, "ModernChatScreen", "",
         {{"conversationTitle", "Konuşma"}, {"isGroup", false}}},
        {"chat without id", R::chat, "conversation", {}, "ChatListScreen", "", {}},
        {"technician by text", R::technicians, "detail", {{"selectedTechnician", "t1"}}, "TechnicianDetailScreen",
         "technician_detail_t1", {{"technicianId", "t1"}}},
        {"technician by record", R::technicians, "detail", {{"selectedTechnician", record}}, "TechnicianDetailScreen",
         "technician_detail_r1", {{"technicianId", "r1"}}},
        {"technician detail without data", R::technicians, "detail", {}, "TechnicianListScreen",
         "technician_list_screen", {}},
        {"technician form by id", R::technicians, "edit", {{"technicianForForm", "t2"}}, "TechnicianFormScreen", "",
         {{"technicianId", "t2"}, {"technician", QVariant()}}},
        {"technician creation", R::technicians, "create", {{"technicianForForm", QVariant()}}, "TechnicianFormScreen",
         "", {{"technicianId", QVariant()}, {"technician", QVariant()}}},
        {"maintenance detail without id", R::maintenance, "detail", {}, "MaintenanceModulesScreen", "", {}},
        {"building maintenance detail", R::buildings, "buildingMaintenanceDetail", {{"selectedMaintenanceId", "m1"}},
         "MaintenanceDetailScreen", "maintenance_detail_m1", {{"maintenanceId", "m1"}}},
        {"building issue detail", R::buildings, "buildingIssueDetail", {{"selectedIssueId", "i1"}},
         "IssueDetailScreen", "issue_detail_i1", {{"issueId", "i1"}, {"onSite", false}}},
        {"building maintenance history", R::buildings, "maintenanceHistory", {{"selectedBuilding", record}},
         "BuildingMaintenanceHistoryScreen", "building_maintenance_history_r1", {{"buildingId", "r1"}}},
        {"approve issue", R::issues, "approveIssue", {{"selectedApprovalIssue", record}}, "ApproveIssueScreen",
         "approve_issue_r1", {}},
        {"approve without record", R::issues, "approveIssue", {}, "IssueModulesScreen", "", {}},
        {"status detail", R::reports, "entityStatusDetail",
         {{"selectedEntityStatus", QVariantMap{{"id", 7}}}, {"isEntityStatusActivation", true}},
         "EntityStatusDetailScreen", "entity_status_detail_activation_7", {{"isActivation", true}}},
        {"status detail without id", R::reports, "entityStatusDetail", {{"selectedEntityStatus", QVariantMap()}},
         "EntityStatusDetailScreen", "entity_status_detail_deactivation_unknown", {{"isActivation", false}}},
        {"contract detail", R::reports, "contractDetail", {{"selectedContract", record}}, "ContractDetailsScreen",
         "contract_details_r1", {}},
        {"note reports", R::noteReports, "list", {}, "ReportsModulesScreen", "note_reports_modules_screen", {}},
        {"building assignment", R::buildingAssignment, "assignment", {{"buildingAssignmentTechnicianId", "t1"}},
         "BuildingAssignmentScreen", "building_assignment_t1", {{"technicianId", "t1"}, {"buildingId", QVariant()}}},
        {"building assignment without data", R::buildingAssignment, "list", {}, "BuildingAssignmentScreen",
         "building_assignment_", {{"technicianId", ""}}},
        {"contract import stepper", R::contractImport, "stepper", {{"contractImportCustomerId", "c1"}},
         "ContractImportStepperScreen", "contract_import_stepper_c1",
         {{"customerId", "c1"}, {"hasCustomerId", true}, {"managerId", "signed-in"}}},
        {"customer selection", R::contractImport, "list", {}, "CustomerSelectionImportScreen",
         "customer_selection_import_screen", {{"managerId", "signed-in"}}},
        {"notification detail", R::recentActivities, "notificationDetail", {{"selectedNotificationId", "n1"}},
         "NotificationDetailsScreen", "", {{"notificationId", "n1"}}},
        {"add customer", R::addCustomer, "create", {}, "AddCustomerScreen", "add_customer_screen",
         {{"returnAfterAdd", false}}},
        {"elevator list", R::elevators, "list", {}, "ElevatorListScreen", "elevator_list_screen",
         {{"inMasterLayout", true}}},
    };
    DesktopBodyInputs inputs;
    // The user is asked for through a function. Its answer has to come back as managerId in the
    // two contract import cases.
    inputs.signedInUserId = [] { return QString("signed-in"); };
    for (const Case& c : cases) {
        // The type and data in the entry choose the screen within the route; the route alone isn't
        // enough.
        const NavigationEntry entry(c.route, {}, c.type, c.data);
        const DesktopBody body = resolveDesktopBody(c.route, &entry, inputs);
        EXPECT_EQ(body.kind, DesktopBody::Kind::screen) << c.name;
        EXPECT_EQ(body.screen, c.screen) << c.name;
        EXPECT_EQ(body.identity, c.identity) << c.name;
        // Only the expected keys are looked at, so extra arguments don't fail a case. value()
        // gives an invalid QVariant for a missing key, so expecting QVariant() accepts both an
        // absent key and one without a value.
        for (auto it = c.expectArgs.cbegin(); it != c.expectArgs.cend(); ++it)
            EXPECT_EQ(body.args.value(it.key()), it.value()) << c.name << " " << it.key().toStdString();
    }
}

TEST(DesktopBody, NewMaintenanceGetsAFreshIdUnderAFixedIdentity)
{
    const NavigationEntry entry(ManagerRoute::maintenance, {}, "create");
    // The same entry is resolved twice on purpose. The identity has to stay equal while the new id
    // differs, so code that compares results must go by the identity and not by the arguments
    // here.
    const DesktopBody first = resolveDesktopBody(ManagerRoute::maintenance, &entry, {});
    const DesktopBody second = resolveDesktopBody(ManagerRoute::maintenance, &entry, {});
    EXPECT_EQ(first.identity, "create_maintenance_screen");
    EXPECT_EQ(first.identity, second.identity);
    EXPECT_NE(first.args.value("maintenanceId"), second.args.value("maintenanceId"));
    // 36 characters are the text form of a UUID without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.args.value("maintenanceId").toString().size(), 36);
}

TEST(DesktopBody, IssueScreensGetAnIssueServiceAndTheStepperAFormProvider)
{
    // The four overview types of the issues route ask for the service, whereas the detail of a
    // single issue below doesn't.
    for (const QString& type : {QString("activeIssues"), QString("pendingApproval"), QString("history"), QString("modules")}) {
        const NavigationEntry entry(ManagerRoute::issues, {}, type);
        EXPECT_TRUE(resolveDesktopBody(ManagerRoute::issues, &entry, {}).withIssueService) << type.toStdString();
    }
    const NavigationEntry detail(ManagerRoute::issues, {}, "detail", {{"selectedIssueId", "i"}});
    EXPECT_FALSE(resolveDesktopBody(ManagerRoute::issues, &detail, {}).withIssueService);
    // The stepper asks for its form provider even when the entry names no customer.
    const NavigationEntry stepper(ManagerRoute::contractImport, {}, "stepper");
    EXPECT_TRUE(resolveDesktopBody(ManagerRoute::contractImport, &stepper, {}).withContractFormProvider);
}

TEST(DesktopBody, DashboardAndWithoutEntry)
{
    // The dashboard needs no entry, so a null pointer is allowed for it.
    EXPECT_EQ(resolveDesktopBody(ManagerRoute::dashboard, nullptr, {}).kind, DesktopBody::Kind::dashboard);
    const NavigationEntry qr(ManagerRoute::qrPrint, {});
    const DesktopBody body = resolveDesktopBody(ManagerRoute::qrPrint, &qr, {});
    // The QR print route without a record names no screen. It gives the route to go to instead,
    // and the caller has to do the navigating.
    EXPECT_EQ(body.kind, DesktopBody::Kind::fallback);
    EXPECT_EQ(body.fallbackRoute, ManagerRoute::elevators);
}

} // namespace
