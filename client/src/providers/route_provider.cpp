/*
 * Moves the program between screens by pushing, jumping or stepping back on a navigation stack,
 * and tells listeners through changed(). The stack holds the entries, while m_currentRoute is a
 * copy of the current entry's route, which each move made here updates before the signal goes out.
 * If the stack is moved from elsewhere, syncWithNavigationStack brings the copy up to date. The
 * helpers for single screens only choose route, screen type and data keys, then call navigateTo.
 * Three callbacks let a screen lend an action, such as a PDF export, to whoever calls the matching
 * execute method.
 */
#include "providers/route_provider.h"

#include "utils/logger.h"

RouteProvider::RouteProvider(QObject* parent)
    : RouteProvider(NavigationStackManager::instance(), ScreenStateRegistry::instance(), parent)
{
}

RouteProvider::RouteProvider(NavigationStackManager& stack, ScreenStateRegistry& registry, QObject* parent)
    : QObject(parent)
    , m_stack(stack)
    , m_registry(registry)
{
    // A history that already exists is kept, and syncWithNavigationStack() takes over its route.
    // An empty stack gets a dashboard entry, so there is a screen to return to.
    if (m_stack.entries().isEmpty())
        m_stack.push(ManagerRoute::dashboard, QVariantMap());
}

// Lists are reused and other screens are stacked: a list request jumps to an entry found for the
// route, or pushes one if there is none, while another screen type always pushes. clearSelection
// only changes which lookup finds the entry for a list.
void RouteProvider::navigateTo(ManagerRoute route, const QString& screenType, const QVariantMap& screenData,
                               bool clearSelection)
{
    // Kept for the log line, because m_currentRoute is overwritten before it.
    const ManagerRoute from = m_currentRoute;
    // Asking for the list of the current route leaves the stack alone, so repeated requests add no
    // entries; listeners are still told.
    if (route == m_currentRoute && screenType == ScreenTypes::list) {
        emit changed();
        return;
    }
    if (screenType == ScreenTypes::modules) {
        m_stack.push(route, m_registry.createDefaultState(route), screenData, screenType);
    } else if (clearSelection && screenType == ScreenTypes::list) {
        if (const auto index = m_stack.findLastIndexOfScreenType(route))
            m_stack.jumpTo(*index);
        else
            m_stack.push(route, m_registry.createDefaultState(route), screenData, ScreenTypes::list);
    } else {
        const auto index = m_stack.findLastIndexOfRoute(route);
        // The index counts only for a list. With dashboard, buildings and issues on the stack, the
        // buildings list is a jump to index 1, while a buildings detail becomes a new fourth entry
        // that can be left by going back.
        if (!index || screenType != ScreenTypes::list)
            m_stack.push(route, m_registry.createDefaultState(route), screenData, screenType);
        else
            m_stack.jumpTo(*index);
    }
    m_currentRoute = route;
    Logger::debug(QStringLiteral("RouteProvider: %1 -> %2, stack %3, can go back: %4")
                      .arg(ManagerRoutes::title(from), ManagerRoutes::title(route))
                      .arg(m_stack.entries().size())
                      .arg(m_stack.canGoBack()));
    emit changed();
}

// Puts the detail in the place of the saved form, so that going back does not reopen the form.
// With list, detail and edit form of one record, the form is at index 2; the detail before it
// matches, so the replacement starts at 1 and the record does not appear twice. A form opened
// straight from the list is replaced at its own index.
void RouteProvider::showSavedDetail(const QString& formEntryId, ManagerRoute route, const QVariantMap& screenData,
                                    const QString& recordId)
{
    const QList<NavigationEntry>& entries = m_stack.entries();
    int index = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].id() == formEntryId)
            index = i;
    // The form's entry is no longer on the stack, so there is nothing to replace and the detail is
    // opened as a normal step.
    if (index < 0) {
        navigateTo(route, ScreenTypes::detail, screenData);
        return;
    }
    QVariantMap state = m_registry.createDefaultState(route);
    if (index > 0) {
        const NavigationEntry& before = entries[index - 1];
        bool sameRecord = false;
        // Iterating the map gives its values. They are all compared because the key of the id
        // differs by screen, for example selectedIssueId or selectedMaintenanceId. Only real
        // strings count, since toString() would also turn a number into text.
        for (const QVariant& value : before.screenData())
            sameRecord = sameRecord || (value.typeId() == QMetaType::QString && value.toString() == recordId);
        if (before.route() == route && before.screenType() == ScreenTypes::detail && sameRecord) {
            // Takes over what the user had set on the earlier detail instead of the default state.
            // It is copied out before replaceFrom changes the list that this entry belongs to.
            state = before.state();
            --index;
        }
    }
    m_stack.replaceFrom(index, route, state, screenData, ScreenTypes::detail);
    m_currentRoute = route;
    emit changed();
}

bool RouteProvider::navigateBack()
{
    const auto entry = m_stack.goBack();
    // The current route stays as it is and changed() is not sent, so the caller learns of it from
    // the return value.
    if (!entry) {
        Logger::warning(QStringLiteral("RouteProvider: Cannot navigate back, at beginning of stack"));
        return false;
    }
    m_currentRoute = entry->route();
    Logger::debug(QStringLiteral("RouteProvider: back to %1").arg(ManagerRoutes::title(m_currentRoute)));
    emit changed();
    return true;
}

// Call this after the stack was moved without this class; otherwise m_currentRoute keeps naming
// the old screen. On an empty stack the last route stays and no signal is sent.
void RouteProvider::syncWithNavigationStack()
{
    const NavigationEntry* entry = m_stack.currentEntry();
    if (!entry)
        return;
    m_currentRoute = entry->route();
    Logger::debug(QStringLiteral("RouteProvider: synced to %1").arg(ManagerRoutes::title(m_currentRoute)));
    emit changed();
}

void RouteProvider::resetForNextUser()
{
    m_stack.reset(ManagerRoute::dashboard, QVariantMap());
    m_currentRoute = ManagerRoute::dashboard;
    // The callbacks may hold on to screens of the previous user. They are emptied directly and not
    // through the clear methods, so listeners get one signal after everything is reset instead of
    // four.
    m_issuePdfExport = nullptr;
    m_maintenancePdfExport = nullptr;
    m_chatPhoneCall = nullptr;
    Logger::debug(QStringLiteral("RouteProvider: navigation reset for the next user"));
    emit changed();
}

std::optional<QVariantMap> RouteProvider::getCurrentNavigationState() const
{
    const NavigationEntry* entry = m_stack.currentEntry();
    if (!entry)
        return std::nullopt;
    return entry->state();
}

// Looks at the latest entry of the route only; an earlier entry of the same route can hold a
// different state.
std::optional<QVariantMap> RouteProvider::getStateForRoute(ManagerRoute route) const
{
    const auto index = m_stack.findLastIndexOfRoute(route);
    if (!index)
        return std::nullopt;
    return m_stack.entries()[*index].state();
}

// This and the two other state updates below send no changed() from here, so a screen can store
// its state without announcing a navigation.
void RouteProvider::updateCurrentState(const QVariantMap& state) { m_stack.updateCurrentState(state); }

void RouteProvider::updateStateForRoute(ManagerRoute route, const QVariantMap& state)
{
    m_stack.updateStateForRoute(route, state);
}

// A form can keep this id while it is open and later pass it to showSavedDetail or
// updateStateForEntry, which find the entry even if another one is current by then.
std::optional<QString> RouteProvider::currentEntryId() const
{
    const NavigationEntry* entry = m_stack.currentEntry();
    return entry ? std::optional<QString>(entry->id()) : std::nullopt;
}

bool RouteProvider::updateStateForEntry(const QString& entryId, const QVariantMap& state)
{
    return m_stack.updateStateForEntry(entryId, state);
}

std::optional<QString> RouteProvider::selectedTechnicianId() const
{
    const NavigationEntry* entry = m_stack.currentEntry();
    if (!entry)
        return std::nullopt;
    const QVariantMap& data = entry->screenData();
    // The order matters: selectedTechnicianId wins when both keys have a value. Only the current
    // entry is searched, so a technician chosen on an earlier screen is not found.
    for (const char* name : {"selectedTechnicianId", "technicianId"}) {
        const QVariant value = data.value(key(name));
        if (NavigationRecords::isPresent(value))
            return value.toString();
    }
    return std::nullopt;
}

// The action must be cleared before anything it refers to is destroyed: executeIssuePdfExport
// tests only whether an action is set, not whether its objects still exist. A second call replaces
// the first action.
void RouteProvider::setIssuePdfExportCallback(Action action)
{
    m_issuePdfExport = std::move(action);
    emit changed();
}

void RouteProvider::setMaintenancePdfExportCallback(Action action)
{
    m_maintenancePdfExport = std::move(action);
    emit changed();
}

void RouteProvider::setChatPhoneCallCallback(Action action)
{
    m_chatPhoneCall = std::move(action);
    emit changed();
}

void RouteProvider::clearIssuePdfExportCallback()
{
    m_issuePdfExport = nullptr;
    emit changed();
}

void RouteProvider::clearMaintenancePdfExportCallback()
{
    m_maintenancePdfExport = nullptr;
    emit changed();
}

void RouteProvider::clearChatPhoneCallCallback()
{
    m_chatPhoneCall = nullptr;
    emit changed();
}

// Does nothing when no action is registered, so a caller need not check first; the other two
// execute methods work alike.
void RouteProvider::executeIssuePdfExport()
{
    if (m_issuePdfExport)
        m_issuePdfExport();
}

void RouteProvider::executeMaintenancePdfExport()
{
    if (m_maintenancePdfExport)
        m_maintenancePdfExport();
}

void RouteProvider::executeChatPhoneCall()
{
    if (m_chatPhoneCall)
        m_chatPhoneCall();
}

void RouteProvider::navigateToNotificationDetail(const QString& notificationId)
{
    navigateTo(ManagerRoute::recentActivities, ScreenTypes::notificationDetail,
               {{key("selectedNotificationId"), notificationId}, {key("notificationId"), notificationId}});
}

void RouteProvider::navigateToBuildingDetailFromAssignment(const QString& buildingId)
{
    navigateTo(ManagerRoute::buildings, ScreenTypes::detail,
               {{key("buildingId"), buildingId}, {key("fromAssignment"), true}});
}

void RouteProvider::navigateToBuildingIssueDetail(const QString& issueId)
{
    navigateTo(ManagerRoute::buildings, ScreenTypes::buildingIssueDetail, {{key("selectedIssueId"), issueId}});
}

void RouteProvider::navigateToBuildingMaintenanceDetail(const QString& maintenanceId)
{
    navigateTo(ManagerRoute::buildings, ScreenTypes::buildingMaintenanceDetail,
               {{key("selectedMaintenanceId"), maintenanceId}});
}

void RouteProvider::navigateToActiveBuildingsWithTechnician(const QString& technicianId)
{
    // Both keys carry the same id, and selectedTechnicianId() finds it under the first one.
    navigateTo(ManagerRoute::buildings, ScreenTypes::activeBuildingsWithTechnician,
               {{key("selectedTechnicianId"), technicianId}, {key("technicianId"), technicianId}});
}

void RouteProvider::navigateToAddCustomer(bool returnAfterAdd)
{
    // m_currentRoute is read while the arguments are built, before navigateTo changes it, so
    // previousRoute names the screen the user comes from.
    navigateTo(ManagerRoute::addCustomer, ScreenTypes::create,
               {{key("returnAfterAdd"), returnAfterAdd}, {key("previousRoute"), ManagerRoutes::path(m_currentRoute)}});
}

void RouteProvider::navigateToTechnicianDetail(const QString& technicianId)
{
    navigateTo(ManagerRoute::technicians, ScreenTypes::detail,
               {{key("selectedTechnician"), technicianId}, {key("selectedTechnicianId"), technicianId}});
}

void RouteProvider::navigateToTechnicianForm()
{
    // The key is present but holds an invalid QVariant, meaning no technician yet. The overload
    // with an id fills the same key and asks for the edit screen instead of the create screen.
    navigateTo(ManagerRoute::technicians, ScreenTypes::create, {{key("technicianForForm"), QVariant()}});
}

void RouteProvider::navigateToTechnicianForm(const QString& technicianId)
{
    navigateTo(ManagerRoute::technicians, ScreenTypes::edit,
               {{key("technicianForForm"), technicianId}, {key("selectedTechnician"), technicianId}});
}

void RouteProvider::navigateToBuildingAssignment(const QString& technicianId, const QString& buildingId)
{
    navigateTo(ManagerRoute::buildingAssignment, ScreenTypes::assignment,
               {{key("buildingAssignmentTechnicianId"), technicianId},
                {key("buildingAssignmentBuildingId"), buildingId},
                {key("technicianId"), technicianId},
                {key("buildingId"), buildingId}});
}

void RouteProvider::navigateToMaintenanceDetail(const QString& maintenanceId)
{
    navigateTo(ManagerRoute::maintenance, ScreenTypes::detail, {{key("selectedMaintenanceId"), maintenanceId}});
}

void RouteProvider::navigateToIssueDetail(const QString& issueId)
{
    navigateTo(ManagerRoute::issues, ScreenTypes::detail, {{key("selectedIssueId"), issueId}});
}

void RouteProvider::navigateToEntityStatusDetail(const QVariantMap& statusChange, bool isActivation)
{
    navigateTo(ManagerRoute::reports, ScreenTypes::entityStatusDetail,
               {{key("selectedEntityStatus"), statusChange},
                {key("details"), statusChange},
                {key("isEntityStatusActivation"), isActivation},
                {key("isActivation"), isActivation}});
}

void RouteProvider::navigateToContractImportStepper(const std::optional<QString>& customerId,
                                                    const QString& managerId)
{
    // Without a customer both customer keys are still in the map but hold an invalid QVariant, so
    // a reader has to test the value and not just the key.
    const QVariant customer = customerId ? QVariant(*customerId) : QVariant();
    navigateTo(ManagerRoute::contractImport, ScreenTypes::stepper,
               {{key("isInContractImportStepper"), true},
                {key("contractImportCustomerId"), customer},
                {key("contractImportManagerId"), managerId},
                {key("customerId"), customer},
                {key("managerId"), managerId}});
}
