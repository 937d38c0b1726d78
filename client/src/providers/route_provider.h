/*
 * Turns a request such as "show this building" into a route, a screen type and a map of screen
 * data, and hands the three to navigateTo(). The inline shortcuts do nothing else, so the key
 * texts they write are the contract with the screen that later reads the entry: rename a key in
 * one place and the other finds nothing. The templates take the record type from the argument. The
 * stack and the registry are borrowed by reference, while the current route and the three
 * page-header actions belong to the object itself.
 */
#pragma once

#include "navigation/navigation_record.h"
#include "navigation/navigation_stack_manager.h"
#include "navigation/screen_state_registry.h"

#include <QObject>

#include <functional>
#include <optional>

// The observable navigation state of the manager desktop. Screens never build
// each other on the desktop: they ask this object to navigate; it records the
// move on the navigation stack and emits changed(), and the master layout
// rebuilds its body from the current route and entry.
//
// Shortcuts that take a record (Building, Elevator, ...) accept any copyable
// type with an id (see navigation_record.h) and store the record itself in the
// entry's screen data, beside its id.
class RouteProvider : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // On the program's shared stack and registry.
    explicit RouteProvider(QObject* parent = nullptr);
    // Both references are kept for the provider's whole life and are not owned, so the stack and
    // the registry have to outlive it.
    RouteProvider(NavigationStackManager& stack, ScreenStateRegistry& registry, QObject* parent = nullptr);

    // Answers from the member, without asking the stack.
    ManagerRoute currentRoute() const { return m_currentRoute; }
    // The accessor is const yet gives a mutable reference: a const provider still lets its caller
    // change the stack, and a change made that way does not pass through navigateTo().
    NavigationStackManager& stack() const { return m_stack; }
    ScreenStateRegistry& registry() const { return m_registry; }

    // The defaults make navigateTo(route) open the list screen type with an empty data map and
    // clearSelection off. A caller that wants clearSelection has to spell out the two arguments
    // before it.
    void navigateTo(ManagerRoute route, const QString& screenType = ScreenTypes::list,
                    const QVariantMap& screenData = {}, bool clearSelection = false);
    bool navigateBack();
    void syncWithNavigationStack();
    // After a sign-out: the stack holds only the dashboard again, the saved
    // view states and the page-header actions are gone.
    void resetForNextUser();

    // Saved view state (see Screen in layouts/screen.h for the protocol).
    std::optional<QVariantMap> getCurrentNavigationState() const;
    // The optional keeps "nothing saved" apart from a saved map that happens to be empty, so test
    // has_value() and not only isEmpty().
    std::optional<QVariantMap> getStateForRoute(ManagerRoute route) const;
    void updateCurrentState(const QVariantMap& state);
    void updateStateForRoute(ManagerRoute route, const QVariantMap& state);
    // A screen's own entry, whatever was pushed since: its id while it is
    // current, and the merge into it later (false once the stack dropped it).
    std::optional<QString> currentEntryId() const;
    bool updateStateForEntry(const QString& entryId, const QVariantMap& state);

    // "selectedTechnicianId", else "technicianId" of the current entry's screen data.
    std::optional<QString> selectedTechnicianId() const;

    // Page-header actions registered by detail screens.
    void setIssuePdfExportCallback(Action action);
    // The function object is taken by value and stays until it is replaced or cleared. A screen
    // whose action captures itself has to clear it before it is destroyed, or the header would
    // call into a dead object.
    void setMaintenancePdfExportCallback(Action action);
    void setChatPhoneCallCallback(Action action);
    void clearIssuePdfExportCallback();
    void clearMaintenancePdfExportCallback();
    void clearChatPhoneCallCallback();
    void executeIssuePdfExport();
    void executeMaintenancePdfExport();
    void executeChatPhoneCall();
    // A std::function converts to false while it holds no target, as in a new provider. Calling an
    // empty one throws std::bad_function_call, so these tests tell whether there is anything to
    // run.
    bool hasIssuePdfExport() const { return bool(m_issuePdfExport); }
    bool hasMaintenancePdfExport() const { return bool(m_maintenancePdfExport); }
    bool hasChatPhoneCall() const { return bool(m_chatPhoneCall); }

    // Shortcuts.
    void navigateToAllModules() { navigateTo(ManagerRoute::allModules); }
    // The empty map is passed just to reach the fourth argument: this is the one inline shortcut
    // that turns clearSelection on.
    void navigateToRecentActivities() { navigateTo(ManagerRoute::recentActivities, ScreenTypes::list, {}, true); }
    void navigateToNotificationDetail(const QString& notificationId);

    // For a building with id "b7" the entry gets the wrapped record under "selectedBuilding" and
    // "b7" under "selectedBuildingId", so a reader that needs only the id does not have to know
    // the record's type.
    template <NavigationRecords::Record Building>
    void navigateToBuildingDetail(const Building& building)
    {
        navigateTo(ManagerRoute::buildings, ScreenTypes::detail,
                   {{key("selectedBuilding"), NavigationRecords::wrap(building)},
                    {key("selectedBuildingId"), NavigationRecords::idOf(building)}});
    }
    void navigateToBuildingDetailFromAssignment(const QString& buildingId);
    // After a form's save: the saved record's detail takes the place of the
    // form's entry and of the detail of the same record it was opened from, so
    // Back leads to what came before that detail and no old copy is shown again.
    // A form whose entry the stack no longer holds pushes the detail.
    void showSavedDetail(const QString& formEntryId, ManagerRoute route, const QVariantMap& screenData,
                         const QString& recordId);
    // The map has to stay equal to the one in navigateToBuildingDetail(), because the same detail
    // screen type reads it. The id goes in twice: in the map for the screen, and as recordId so
    // that an older detail of this record can be recognised. formEntryId is the id
    // currentEntryId() gave while the form was current.
    template <NavigationRecords::Record Building>
    void showSavedBuildingDetail(const QString& formEntryId, const Building& building)
    {
        showSavedDetail(formEntryId, ManagerRoute::buildings,
                        {{key("selectedBuilding"), NavigationRecords::wrap(building)},
                         {key("selectedBuildingId"), NavigationRecords::idOf(building)}},
                        NavigationRecords::idOf(building));
    }
    // Uses the keys of navigateToTechnicianDetail() for a record; change the two together.
    template <NavigationRecords::Record Technician>
    void showSavedTechnicianDetail(const QString& formEntryId, const Technician& technician)
    {
        showSavedDetail(formEntryId, ManagerRoute::technicians,
                        {{key("selectedTechnician"), NavigationRecords::wrap(technician)},
                         {key("selectedTechnicianId"), NavigationRecords::idOf(technician)}},
                        NavigationRecords::idOf(technician));
    }
    // Uses the keys of navigateToElevatorDetail(); change the two together.
    template <NavigationRecords::Record Elevator>
    void showSavedElevatorDetail(const QString& formEntryId, const Elevator& elevator)
    {
        showSavedDetail(formEntryId, ManagerRoute::elevators,
                        {{key("selectedElevator"), NavigationRecords::wrap(elevator)},
                         {key("selectedElevatorId"), NavigationRecords::idOf(elevator)}},
                        NavigationRecords::idOf(elevator));
    }
    // The record is wrapped once and stored under both keys, so the form's data and the selection
    // start from the same state. No separate id is stored, unlike for the detail: the form has to
    // take it from the record.
    template <NavigationRecords::Record Building>
    void navigateToEditBuilding(const Building& building)
    {
        const QVariant record = NavigationRecords::wrap(building);
        navigateTo(ManagerRoute::buildings, ScreenTypes::edit,
                   {{key("editBuildingData"), record}, {key("selectedBuilding"), record}});
    }
    // The id is stored as "buildingId" here, not as "selectedBuildingId" like in the detail entry.
    // Code that reads both kinds of entry has to look for both keys.
    template <NavigationRecords::Record Building>
    void navigateToBuildingIssueHistory(const Building& building)
    {
        navigateTo(ManagerRoute::buildings, ScreenTypes::issueHistory,
                   {{key("selectedBuilding"), NavigationRecords::wrap(building)},
                    {key("buildingId"), NavigationRecords::idOf(building)}});
    }
    // Writes the same map as the issue history; only the screen type tells the two entries apart.
    template <NavigationRecords::Record Building>
    void navigateToBuildingMaintenanceHistory(const Building& building)
    {
        navigateTo(ManagerRoute::buildings, ScreenTypes::maintenanceHistory,
                   {{key("selectedBuilding"), NavigationRecords::wrap(building)},
                    {key("buildingId"), NavigationRecords::idOf(building)}});
    }
    void navigateToBuildingIssueDetail(const QString& issueId);
    void navigateToBuildingMaintenanceDetail(const QString& maintenanceId);
    void navigateToActiveBuildingsWithTechnician(const QString& technicianId);

    // "technicianId" is also the key selectedTechnicianId() falls back to. With "t4" passed here,
    // that method answers "t4" while this entry is current, as the map holds no
    // "selectedTechnicianId" that would come first.
    template <NavigationRecords::Record Customer>
    void navigateToCustomerDetail(const Customer& customer, const QString& technicianId)
    {
        navigateTo(ManagerRoute::customers, ScreenTypes::detail,
                   {{key("selectedCustomer"), NavigationRecords::wrap(customer)},
                    {key("selectedCustomerId"), NavigationRecords::idOf(customer)},
                    {key("technicianId"), technicianId}});
    }
    // As with the building form, one wrapped record serves both keys. The map carries no
    // "technicianId", so what the detail entry said about the technician is not handed on by this
    // call.
    template <NavigationRecords::Record Customer>
    void navigateToEditCustomer(const Customer& customer)
    {
        const QVariant record = NavigationRecords::wrap(customer);
        navigateTo(ManagerRoute::customers, ScreenTypes::edit,
                   {{key("editCustomerData"), record}, {key("selectedCustomer"), record}});
    }
    void navigateToAddCustomer(bool returnAfterAdd);

    template <NavigationRecords::Record Elevator>
    void navigateToElevatorDetail(const Elevator& elevator)
    {
        navigateTo(ManagerRoute::elevators, ScreenTypes::detail,
                   {{key("selectedElevator"), NavigationRecords::wrap(elevator)},
                    {key("selectedElevatorId"), NavigationRecords::idOf(elevator)}});
    }
    // The edit entry has no "selectedElevatorId"; the id is reachable only through the record.
    template <NavigationRecords::Record Elevator>
    void navigateToEditElevator(const Elevator& elevator)
    {
        const QVariant record = NavigationRecords::wrap(elevator);
        navigateTo(ManagerRoute::elevators, ScreenTypes::edit,
                   {{key("editElevatorData"), record}, {key("selectedElevator"), record}});
    }
    // Printing has a route of its own, so currentRoute() is no longer elevators while it is open,
    // and the record sits under "qrElevator" instead of "selectedElevator".
    template <NavigationRecords::Record Elevator>
    void navigateToQRPrint(const Elevator& elevator)
    {
        navigateTo(ManagerRoute::qrPrint, ScreenTypes::print,
                   {{key("qrElevator"), NavigationRecords::wrap(elevator)},
                    {key("elevatorId"), NavigationRecords::idOf(elevator)}});
    }
    // The record passed is the building, not an elevator: it is the context for a creation screen,
    // which starts without an elevator record.
    template <NavigationRecords::Record Building>
    void navigateToAddOutsideElevator(const Building& building)
    {
        navigateTo(ManagerRoute::addOutsideElevator, ScreenTypes::create,
                   {{key("selectedBuilding"), NavigationRecords::wrap(building)},
                    {key("buildingId"), NavigationRecords::idOf(building)}});
    }

    // A Technician record or its id text.
    void navigateToTechnicianDetail(const QString& technicianId);
    // A QString argument still reaches the overload above, since a non-template function wins over
    // a template when both match equally well. Only a record type ends up here.
    template <NavigationRecords::Record Technician>
    void navigateToTechnicianDetail(const Technician& technician)
    {
        navigateTo(ManagerRoute::technicians, ScreenTypes::detail,
                   {{key("selectedTechnician"), NavigationRecords::wrap(technician)},
                    {key("selectedTechnicianId"), NavigationRecords::idOf(technician)}});
    }
    // No technician: creation; a record or an id text: editing.
    void navigateToTechnicianForm();
    void navigateToTechnicianForm(const QString& technicianId);
    // Editing is marked by the edit screen type together with "technicianForForm"; the same
    // wrapped record doubles as the selection.
    template <NavigationRecords::Record Technician>
    void navigateToTechnicianForm(const Technician& technician)
    {
        const QVariant record = NavigationRecords::wrap(technician);
        navigateTo(ManagerRoute::technicians, ScreenTypes::edit,
                   {{key("technicianForForm"), record}, {key("selectedTechnician"), record}});
    }
    void navigateToBuildingAssignment(const QString& technicianId, const QString& buildingId);
    // Goes to a separate route, and the record has its own key, so code that looks for
    // "selectedBuilding" does not find it in this entry.
    template <NavigationRecords::Record Building>
    void navigateToReassignBuildingManager(const Building& building)
    {
        navigateTo(ManagerRoute::reassignBuildingManager, ScreenTypes::reassign,
                   {{key("reassignBuildingManagerBuilding"), NavigationRecords::wrap(building)},
                    {key("buildingId"), NavigationRecords::idOf(building)}});
    }

    void navigateToMaintenanceDetail(const QString& maintenanceId);
    void navigateToPendingMaintenance() { navigateTo(ManagerRoute::maintenance, ScreenTypes::pendingMaintenance); }
    // ScreenTypes::history is also used under the issues route by navigateToIssueHistory(). A
    // screen is therefore identified by route and type together, never by the type alone.
    void navigateToMaintenanceHistory() { navigateTo(ManagerRoute::maintenance, ScreenTypes::history); }
    void navigateToCreateMaintenance() { navigateTo(ManagerRoute::maintenance, ScreenTypes::create); }

    void navigateToIssueDetail(const QString& issueId);
    void navigateToActiveIssues() { navigateTo(ManagerRoute::issues, ScreenTypes::activeIssues); }
    void navigateToCreateIssue() { navigateTo(ManagerRoute::issues, ScreenTypes::create); }
    void navigateToPendingApproval() { navigateTo(ManagerRoute::issues, ScreenTypes::pendingApproval); }
    void navigateToIssueHistory() { navigateTo(ManagerRoute::issues, ScreenTypes::history); }
    // The id is taken from the caller and stored under two keys; the record's own id is not read.
    // Pass an id and a record that belong together.
    template <NavigationRecords::Record Issue>
    void navigateToApproveIssue(const QString& issueId, const Issue& issue)
    {
        navigateTo(ManagerRoute::issues, ScreenTypes::approveIssue,
                   {{key("selectedApprovalIssueId"), issueId},
                    {key("selectedApprovalIssue"), NavigationRecords::wrap(issue)},
                    {key("issueId"), issueId}});
    }
    // Mirrors navigateToApproveIssue() with keys of its own, so neither approval screen picks up
    // the other's record. Only "issueId" is common to both.
    template <NavigationRecords::Record Issue>
    void navigateToApproveMaintenanceIssue(const QString& issueId, const Issue& issue)
    {
        navigateTo(ManagerRoute::issues, ScreenTypes::approveMaintenance,
                   {{key("selectedMaintenanceApprovalIssueId"), issueId},
                    {key("selectedMaintenanceApprovalIssue"), NavigationRecords::wrap(issue)},
                    {key("issueId"), issueId}});
    }

    // Contracts, contract details and status changes share the reports route. A check on
    // currentRoute() alone cannot tell them apart; the screen type has to be compared too.
    void navigateToContracts() { navigateTo(ManagerRoute::reports, ScreenTypes::contracts); }
    template <NavigationRecords::Record Contract>
    void navigateToContractDetail(const Contract& contract)
    {
        navigateTo(ManagerRoute::reports, ScreenTypes::contractDetail,
                   {{key("selectedContract"), NavigationRecords::wrap(contract)},
                    {key("selectedContractId"), NavigationRecords::idOf(contract)}});
    }
    void navigateToStatusChangesDashboard() { navigateTo(ManagerRoute::reports, ScreenTypes::statusChanges); }
    void navigateToEntityStatusDetail(const QVariantMap& statusChange, bool isActivation);
    void navigateToContractImportStepper(const std::optional<QString>& customerId, const QString& managerId);

    // From here to navigateToManagerProfile() the default list type and an empty map are used, so
    // the route alone selects the screen.
    void navigateToTechnicianReport() { navigateTo(ManagerRoute::technicianReport); }
    void navigateToContractImport() { navigateTo(ManagerRoute::contractImport); }
    void navigateToSendTechnicianNotification() { navigateTo(ManagerRoute::sendTechnicianNotification); }
    void navigateToContactInfo() { navigateTo(ManagerRoute::contactInfo); }
    void navigateToEmailOperations() { navigateTo(ManagerRoute::emailOperations); }
    void navigateToSmsOperations() { navigateTo(ManagerRoute::smsOperations); }
    void navigateToQRLocationIntelligence() { navigateTo(ManagerRoute::qrLocationIntelligence); }
    void navigateToGeocodingDashboard() { navigateTo(ManagerRoute::geocodingDashboard); }
    void navigateToExcelMultiImport() { navigateTo(ManagerRoute::excelMultiImport); }
    void navigateToExcelBulkImport() { navigateTo(ManagerRoute::excelBulkImport); }
    void navigateToManagerProfile() { navigateTo(ManagerRoute::managerProfile); }

signals:
    // Carries no arguments: a receiver has to ask for the route and the stack again.
    void changed();

private:
    // Latin-1 maps one byte to one character, so keys have to stay plain ASCII: a letter that
    // takes two bytes in a UTF-8 source would become two characters and match no key written
    // another way.
    static QString key(const char* text) { return QString::fromLatin1(text); }

    NavigationStackManager& m_stack;
    ScreenStateRegistry& m_registry;
    // A new provider reports the dashboard before any navigation has happened.
    ManagerRoute m_currentRoute = ManagerRoute::dashboard;
    Action m_issuePdfExport;
    Action m_maintenancePdfExport;
    Action m_chatPhoneCall;
};
