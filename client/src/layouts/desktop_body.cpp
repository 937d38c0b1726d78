/*
 * Turns a manager route and its current navigation entry into a description of the desktop body,
 * without building widgets. resolveDesktopBody copies the entry into a BodyEntry, switches on the
 * route and hands the larger areas to a function of their own. Those functions test the screen
 * type together with the data that screen needs, and end in the area's list or module screen when
 * no test passes. Nothing is kept between calls; a new maintenance's id and the signed-in user
 * come in through DesktopBodyInputs.
 */
#include "layouts/desktop_body.h"

#include "navigation/navigation_record.h"
#include "utils/uuid.h"

namespace {

using NavigationRecords::isMap;
using NavigationRecords::isPresent;
using NavigationRecords::isRecord;
using NavigationRecords::isText;

// Holds its own copies of the entry's type and data, so the area functions never deal with a null
// entry pointer. An absent key reads as an invalid QVariant, so a value has to be tested before it
// is taken for a record or an id.
struct BodyEntry {
    QString type;
    QVariantMap data;
    QVariant value(const char* key) const { return data.value(QString::fromLatin1(key)); }
    bool is(const QString& screenType) const { return type == screenType; }
    bool hasRecord(const char* key) const { return isRecord(value(key)); }
    bool hasText(const char* key) const { return isText(value(key)); }
    QString idOf(const char* key) const { return NavigationRecords::idOf(value(key)); }
};

// The class name is the key under which the screen's builder is registered, and the argument keys
// are the ones that builder reads, so a renaming has to be made on both sides.
DesktopBody screenBody(const char* screen, QVariantMap args = {}, QString identity = {})
{
    DesktopBody body;
    body.kind = DesktopBody::Kind::screen;
    body.screen = QString::fromLatin1(screen);
    body.args = std::move(args);
    body.identity = std::move(identity);
    return body;
}

DesktopBody withIssueService(DesktopBody body)
{
    body.withIssueService = true;
    return body;
}

// Sets no screen name or arguments; fallbackRoute has a value in bodies of this kind alone.
DesktopBody fallbackBody(ManagerRoute route)
{
    DesktopBody body;
    body.kind = DesktopBody::Kind::fallback;
    body.fallbackRoute = route;
    return body;
}

// Keeps two records of one kind apart: "elevator_detail_" and id "7" give "elevator_detail_7".
QString ident(const char* prefix, const QString& id) { return QString::fromLatin1(prefix) + id; }

// Shared by the building, customer and maintenance areas.
DesktopBody elevatorDetail(const BodyEntry& e)
{
    // Callers check hasRecord("selectedElevator") first. The identity names the elevator but not
    // the area, so elevator 7 opened from the customers and from the buildings counts as one
    // screen.
    return screenBody("ElevatorDetailScreen", {{"elevator", e.value("selectedElevator")}},
                      ident("elevator_detail_", e.idOf("selectedElevator")));
}
// Expects selectedBuilding to have passed hasRecord. The whole record is the argument but only its
// id enters the identity, so a newer copy of the same building keeps the same identity.
DesktopBody buildingDetail(const BodyEntry& e)
{
    return screenBody("BuildingDetailScreen", {{"building", e.value("selectedBuilding")}},
                      ident("building_detail_", e.idOf("selectedBuilding")));
}
DesktopBody buildingMaintenanceHistory(const BodyEntry& e)
{
    const QString id = e.idOf("selectedBuilding");
    return screenBody("BuildingMaintenanceHistoryScreen", {{"buildingId", id}},
                      ident("building_maintenance_history_", id));
}
DesktopBody maintenanceDetail(const QString& id)
{
    return screenBody("MaintenanceDetailScreen", {{"maintenanceId", id}}, ident("maintenance_detail_", id));
}
// onSite is false for an issue opened through this table, whether it comes from the issues or the
// buildings area.
DesktopBody issueDetail(const QString& id)
{
    return screenBody("IssueDetailScreen", {{"issueId", id}, {"onSite", false}}, ident("issue_detail_", id));
}
DesktopBody notificationDetail(const BodyEntry& e)
{
    return screenBody("NotificationDetailsScreen", {{"notificationId", e.value("selectedNotificationId")}});
}

DesktopBody chatBody(const BodyEntry& e)
{
    // Type and id must both be there: a conversation entry without a text id shows the chat list.
    if (e.is(ScreenTypes::conversation) && e.hasText("selectedConversationId")) {
        // Title and group flag are optional: a missing title becomes "Konuşma" and a missing flag
        // counts as false, so the screen gets a string and a bool either way. The other user's id
        // and name are passed on as found, and may be invalid values.
        const QVariant title = e.value("conversationTitle");
        const QVariant group = e.value("isGroup");
        return screenBody("ModernChatScreen",
                          {{"conversationId", e.value("selectedConversationId")},
                           {"conversationTitle", isPresent(title) ? title.toString() : QStringLiteral("Konuşma")},
                           {"otherUserId", e.value("otherUserId")},
                           {"otherUserName", e.value("otherUserName")},
                           {"isGroup", isPresent(group) && group.toBool()}});
    }
    return screenBody("ChatListScreen");
}

// Each test pairs a screen type with the data its screen can't do without. A match on the type
// alone falls through to the list, so an incomplete entry opens no detail or edit screen. The
// customer detail needs two values, the record and the technicianId text.
DesktopBody customersBody(const BodyEntry& e)
{
    if (e.is(ScreenTypes::detail) && e.hasRecord("selectedCustomer") && e.hasText("technicianId"))
        return screenBody("CustomerDetailScreen",
                          {{"customer", e.value("selectedCustomer")}, {"technicianId", e.value("technicianId")}},
                          ident("customer_detail_", e.idOf("selectedCustomer")));
    if (e.is(ScreenTypes::edit) && e.hasRecord("editCustomerData"))
        return screenBody("EditCustomerScreen", {{"customer", e.value("editCustomerData")}});
    if (e.is(QStringLiteral("elevatorDetail")) && e.hasRecord("selectedElevator"))
        return elevatorDetail(e);
    if (e.is(QStringLiteral("buildingDetail")) && e.hasRecord("selectedBuilding"))
        return buildingDetail(e);
    return screenBody("CustomerListScreen", {}, QStringLiteral("customer_list_screen"));
}

// Also covers the maintenance, issue and elevator details reached from a building, through helpers
// shared with the other areas. Type issueHistory with a building of id "12" gives
// BuildingIssueHistoryScreen with buildingId "12"; the same type without a building gives
// ActiveBuildingsScreen.
DesktopBody buildingsBody(const BodyEntry& e)
{
    if (e.is(ScreenTypes::detail) && e.hasRecord("selectedBuilding"))
        return buildingDetail(e);
    if (e.is(ScreenTypes::edit) && e.hasRecord("editBuildingData"))
        return screenBody("EditBuildingScreen", {{"building", e.value("editBuildingData")}});
    if (e.is(ScreenTypes::maintenanceHistory) && e.hasRecord("selectedBuilding"))
        return buildingMaintenanceHistory(e);
    if (e.is(ScreenTypes::issueHistory) && e.hasRecord("selectedBuilding"))
        return screenBody("BuildingIssueHistoryScreen", {{"buildingId", e.idOf("selectedBuilding")}});
    // This type and the next carry a text id instead of a record, hence hasText as the test.
    if (e.is(ScreenTypes::buildingMaintenanceDetail) && e.hasText("selectedMaintenanceId"))
        return maintenanceDetail(e.value("selectedMaintenanceId").toString());
    if (e.is(ScreenTypes::buildingIssueDetail) && e.hasText("selectedIssueId"))
        return issueDetail(e.value("selectedIssueId").toString());
    if (e.is(QStringLiteral("elevatorDetail")) && e.hasRecord("selectedElevator"))
        return elevatorDetail(e);
    // The technician filter ("activeBuildingsWithTechnician") is read by the
    // list itself from RouteProvider::selectedTechnicianId.
    return screenBody("ActiveBuildingsScreen", {}, QStringLiteral("building_list_screen"));
}

DesktopBody elevatorsBody(const BodyEntry& e)
{
    if (e.is(ScreenTypes::detail) && e.hasRecord("selectedElevator"))
        return elevatorDetail(e);
    if (e.is(ScreenTypes::edit) && e.hasRecord("editElevatorData"))
        return screenBody("EditElevatorScreen", {{"elevator", e.value("editElevatorData")}});
    // No customer id: all elevators; the second flag set (lives in the master layout).
    return screenBody("ElevatorListScreen", {{"customerId", QVariant()}, {"inMasterLayout", true}},
                      QStringLiteral("elevator_list_screen"));
}

DesktopBody techniciansBody(const BodyEntry& e)
{
    // selectedTechnician comes in two forms. The text "5" gives technicianId "5" and a null
    // technician; a record with id "5" gives both values. The identity is technician_detail_5 in
    // either case, so a change of form stays on the same screen.
    if (e.is(ScreenTypes::detail) && e.hasText("selectedTechnician")) {
        const QString id = e.value("selectedTechnician").toString();
        return screenBody("TechnicianDetailScreen", {{"technicianId", id}, {"technician", QVariant()}},
                          ident("technician_detail_", id));
    }
    if (e.is(ScreenTypes::detail) && e.hasRecord("selectedTechnician")) {
        const QString id = e.idOf("selectedTechnician");
        return screenBody("TechnicianDetailScreen", {{"technicianId", id}, {"technician", e.value("selectedTechnician")}},
                          ident("technician_detail_", id));
    }
    if (e.is(ScreenTypes::edit) || e.is(ScreenTypes::create)) {
        // A text names a technician of TechnicianProvider's list (none when not
        // found there); a record is the technician; anything else: creation.
        const QVariant value = e.value("technicianForForm");
        // Both keys start out null, so the form finds them in the map in each case, and at most
        // one of them holds a value.
        QVariantMap args{{"technician", QVariant()}, {"technicianId", QVariant()}};
        if (isText(value))
            args.insert("technicianId", value);
        else if (isRecord(value))
            args.insert("technician", value);
        return screenBody("TechnicianFormScreen", args);
    }
    return screenBody("TechnicianListScreen", {}, QStringLiteral("technician_list_screen"));
}

DesktopBody maintenanceBody(const BodyEntry& e, const DesktopBodyInputs& inputs)
{
    if (e.is(ScreenTypes::detail) && e.hasText("selectedMaintenanceId"))
        return maintenanceDetail(e.value("selectedMaintenanceId").toString());
    // Without a newUuid callback the id comes from Uuid::v4(), since calling an empty
    // std::function throws. The id differs at each resolve while the identity stays fixed, so
    // bodies must be compared by name and identity here, not by args.
    if (e.is(ScreenTypes::create))
        return screenBody("SingleMaintenanceScreen",
                          {{"maintenanceId", inputs.newUuid ? inputs.newUuid() : Uuid::v4()}, {"inMasterLayout", true}},
                          QStringLiteral("create_maintenance_screen"));
    if (e.is(ScreenTypes::pendingMaintenance))
        return screenBody("PendingMaintenanceScreen", {}, QStringLiteral("pending_maintenance_screen"));
    if (e.is(ScreenTypes::history))
        return screenBody("MaintenanceHistoryScreen", {{"technicianId", QString()}, {"inMasterLayout", true}},
                          QStringLiteral("maintenance_history_screen"));
    // This type is a plain text, not a ScreenTypes constant. It has to match what the navigation
    // entry holds letter for letter, or the modules screen is shown.
    if (e.is(QStringLiteral("buildingMaintenanceHistory")) && e.hasRecord("selectedBuilding"))
        return buildingMaintenanceHistory(e);
    return screenBody("MaintenanceModulesScreen");
}

DesktopBody issuesBody(const BodyEntry& e)
{
    if (e.is(ScreenTypes::detail) && e.hasText("selectedIssueId"))
        return issueDetail(e.value("selectedIssueId").toString());
    if (e.is(ScreenTypes::activeIssues))
        return withIssueService(screenBody("ActiveIssuesScreen", {}, QStringLiteral("active_issues_screen")));
    if (e.is(ScreenTypes::create))
        return screenBody("CreateIssueScreen", {}, QStringLiteral("create_issue_screen"));
    // The two approval types read different keys and use different prefixes, so approve_issue_3 is
    // not taken for approve_maintenance_issue_3.
    if (e.is(ScreenTypes::approveIssue) && e.hasRecord("selectedApprovalIssue"))
        return screenBody("ApproveIssueScreen", {{"issue", e.value("selectedApprovalIssue")}},
                          ident("approve_issue_", e.idOf("selectedApprovalIssue")));
    if (e.is(ScreenTypes::approveMaintenance) && e.hasRecord("selectedMaintenanceApprovalIssue"))
        return screenBody("ApproveMaintenanceIssueScreen", {{"issue", e.value("selectedMaintenanceApprovalIssue")}},
                          ident("approve_maintenance_issue_", e.idOf("selectedMaintenanceApprovalIssue")));
    if (e.is(ScreenTypes::pendingApproval))
        return withIssueService(screenBody("PendingApprovalScreen", {}, QStringLiteral("pending_approval_screen")));
    if (e.is(ScreenTypes::history))
        return withIssueService(screenBody("IssueHistoryScreen", {}, QStringLiteral("issue_history_screen")));
    if (e.is(QStringLiteral("buildingIssueHistory")) && e.hasRecord("selectedBuilding")) {
        const QString id = e.idOf("selectedBuilding");
        return screenBody("BuildingIssueHistoryScreen", {{"buildingId", id}}, ident("building_issue_history_", id));
    }
    return withIssueService(screenBody("IssueModulesScreen"));
}

DesktopBody reportsBody(const BodyEntry& e)
{
    // The id is optional here: the test asks just for a map, and a map without an id puts
    // "unknown" into the identity.
    if (e.is(ScreenTypes::entityStatusDetail) && isMap(e.value("selectedEntityStatus"))) {
        const QVariant record = e.value("selectedEntityStatus");
        const QVariant activation = e.value("isEntityStatusActivation");
        const bool isActivation = isPresent(activation) && activation.toBool();
        const QVariant id = record.toMap().value(QStringLiteral("id"));
        // One arg call fills both places, so a percent sequence inside the id is not taken for a
        // placeholder. Activation true with id "42" gives entity_status_detail_activation_42; with
        // neither value set the result is entity_status_detail_deactivation_unknown.
        return screenBody("EntityStatusDetailScreen", {{"statusChange", record}, {"isActivation", isActivation}},
                          QStringLiteral("entity_status_detail_%1_%2")
                              .arg(isActivation ? QStringLiteral("activation") : QStringLiteral("deactivation"),
                                   isPresent(id) ? id.toString() : QStringLiteral("unknown")));
    }
    if (e.is(ScreenTypes::statusChanges))
        return screenBody("StatusChangesDashboard", {}, QStringLiteral("status_changes_dashboard"));
    // Without its record, contractDetail goes on to the modules screen and not to the contract
    // list.
    if (e.is(ScreenTypes::contractDetail) && e.hasRecord("selectedContract"))
        return screenBody("ContractDetailsScreen", {{"contract", e.value("selectedContract")}},
                          ident("contract_details_", e.idOf("selectedContract")));
    if (e.is(ScreenTypes::contracts))
        return screenBody("ContractsListScreen", {}, QStringLiteral("contracts_list_screen"));
    return screenBody("ReportsModulesScreen");
}

DesktopBody contractImportBody(const BodyEntry& e, const DesktopBodyInputs& inputs)
{
    // Empty when no callback is set. The selection screen gets this id directly, the stepper only
    // when contractImportManagerId is not a text.
    const QString signedIn = inputs.signedInUserId ? inputs.signedInUserId() : QString();
    if (e.is(ScreenTypes::stepper)) {
        const QVariant customer = e.value("contractImportCustomerId");
        const bool hasCustomer = isText(customer);
        const QVariant manager = e.value("contractImportManagerId");
        const QString managerId = isText(manager) ? manager.toString() : signedIn;
        // Customer "9" gives customerId "9", hasCustomerId true and the identity
        // contract_import_stepper_9. Without a customer, customerId is null, the flag is false and
        // the identity ends after the underscore, which keeps the two starts apart.
        DesktopBody body = screenBody(
            "ContractImportStepperScreen",
            {{"customerId", hasCustomer ? customer : QVariant()}, {"hasCustomerId", hasCustomer}, {"managerId", managerId}},
            ident("contract_import_stepper_", hasCustomer ? customer.toString() : QString()));
        body.withContractFormProvider = true;
        return body;
    }
    return screenBody("CustomerSelectionImportScreen", {{"managerId", signedIn}},
                      QStringLiteral("customer_selection_import_screen"));
}

} // namespace

DesktopBody resolveDesktopBody(ManagerRoute route, const NavigationEntry* entry, const DesktopBodyInputs& inputs)
{
    // A null entry becomes an empty type and an empty map, so routes that need no data still get
    // their screen and those that need a record end in fallbackBody.
    const BodyEntry e{entry ? entry->screenType() : QString(), entry ? entry->screenData() : QVariantMap()};
    using R = ManagerRoute;
    // There is no default label, so a compiler that warns about enum switches can point to a route
    // without a case. The return after the switch gives such a value the dashboard body.
    switch (route) {
    case R::dashboard:
        if (e.is(ScreenTypes::notificationDetail) && e.hasText("selectedNotificationId"))
            return notificationDetail(e);
        // A default-constructed body has Kind::dashboard.
        return {};
    case R::chat:
        return chatBody(e);
    case R::customers:
        return customersBody(e);
    case R::buildings:
        return buildingsBody(e);
    case R::elevators:
        return elevatorsBody(e);
    case R::technicians:
        return techniciansBody(e);
    case R::maintenance:
        return maintenanceBody(e, inputs);
    case R::issues:
        return issuesBody(e);
    case R::technicianNotes:
    case R::noteModules:
        return screenBody("NoteModulesScreen");
    case R::noteAssignment:
        return screenBody("ManagerNoteAssignmentScreen");
    case R::noteHistory:
    case R::technicianNotesView:
        return screenBody("ManagerTechnicianNotesViewScreen");
    // Shares its class with the last case of reportsBody, which sets no identity. The identity
    // here keeps the note reports and the general reports from counting as one screen.
    case R::noteReports:
        return screenBody("ReportsModulesScreen", {}, QStringLiteral("note_reports_modules_screen"));
    case R::reports:
        return reportsBody(e);
    case R::technicianReport:
        return screenBody("TechnicianReportScreen", {}, QStringLiteral("technician_report_screen"));
    case R::recentActivities:
        if (e.is(ScreenTypes::notificationDetail) && e.hasText("selectedNotificationId"))
            return notificationDetail(e);
        return screenBody("RecentActivitiesScreen");
    case R::allModules:
        return screenBody("AllModulesScreen");
    case R::managerProfile:
        return screenBody("ManagerProfileScreen", {}, QStringLiteral("manager_profile_screen"));
    // Neither id is required. A missing technician becomes an empty string, a missing building a
    // null value. Only the technician enters the identity: technician "5" gives
    // building_assignment_5 for whichever building.
    case R::buildingAssignment: {
        const QVariant technician = e.value("buildingAssignmentTechnicianId");
        const QString technicianId = isPresent(technician) ? technician.toString() : QString();
        const QVariant building = e.value("buildingAssignmentBuildingId");
        return screenBody("BuildingAssignmentScreen",
                          {{"technicianId", technicianId}, {"buildingId", isPresent(building) ? building : QVariant()}},
                          ident("building_assignment_", technicianId));
    }
    // This route has no list of its own to show, so a missing record sends the layout on to
    // another route. addOutsideElevator and qrPrint follow the same rule.
    case R::reassignBuildingManager:
        if (!e.hasRecord("reassignBuildingManagerBuilding"))
            return fallbackBody(R::buildings);
        return screenBody("ReassignBuildingManagerScreen", {{"building", e.value("reassignBuildingManagerBuilding")}},
                          ident("reassign_building_manager_", e.idOf("reassignBuildingManagerBuilding")));
    case R::addCustomer:
        return screenBody("AddCustomerScreen", {{"returnAfterAdd", false}}, QStringLiteral("add_customer_screen"));
    case R::addOutsideElevator:
        if (!e.hasRecord("selectedBuilding"))
            return fallbackBody(R::buildings);
        return screenBody("AddOutsideElevatorScreen", {{"building", e.value("selectedBuilding")}},
                          ident("add_outside_elevator_", e.idOf("selectedBuilding")));
    case R::qrPrint:
        if (!e.hasRecord("qrElevator"))
            return fallbackBody(R::elevators);
        return screenBody("QRPrintScreen", {{"elevator", e.value("qrElevator")}},
                          ident("qr_print_", e.idOf("qrElevator")));
    case R::systemTools:
        return screenBody("SystemToolsModulesScreen", {}, QStringLiteral("system_tools_modules_screen"));
    case R::qrLocationIntelligence:
        return screenBody("QRLocationIntelligenceScreen", {}, QStringLiteral("qr_location_intelligence_screen"));
    case R::excelBulkImport:
        return screenBody("ExcelBulkImportScreen", {}, QStringLiteral("excel_bulk_import_screen"));
    case R::excelMultiImport:
        return screenBody("ExcelMultiImportScreen", {}, QStringLiteral("excel_multi_import_screen"));
    case R::contractImport:
        return contractImportBody(e, inputs);
    case R::sendTechnicianNotification:
        return screenBody("SendTechnicianNotificationScreen", {}, QStringLiteral("send_technician_notification_screen"));
    case R::geocodingDashboard:
        return screenBody("GeocodingDashboardScreen", {}, QStringLiteral("geocoding_dashboard_screen"));
    case R::smsOperations:
        return screenBody("SmsOperationsScreen", {}, QStringLiteral("sms_operations_screen"));
    case R::emailOperations:
        return screenBody("EmailOperationsScreen", {}, QStringLiteral("email_operations_screen"));
    case R::contactInfo:
        return screenBody("ContactInfoScreen", {}, QStringLiteral("contact_info_screen"));
    case R::elevatorMap:
        return screenBody("ElevatorMapScreen", {}, QStringLiteral("elevator_map_screen"));
    }
    return {};
}
