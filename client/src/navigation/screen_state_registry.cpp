/*
 * Builds the map of values a navigation entry starts with, chosen by its route. Small state
 * structs hold the defaults in their member initialisers and turn themselves into nested maps, and
 * the registry keeps one factory per route that produces such a map on demand.
 * initializeDefaultFactories() has to run before createDefaultState() can give anything but an
 * empty map, and later registrations override what it set. The registry takes no lock, so
 * registering and reading must not overlap across threads.
 */
#include "navigation/screen_state_registry.h"

#include <QStringList>

namespace {
// Keeps "not chosen" apart from "chosen but empty": no value becomes an invalid QVariant, whereas
// an engaged optional holding an empty text becomes a QVariant of type QString.
QVariant optionalText(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}
} // namespace

// All five keys are written even when nothing is selected, so a default filter has a text under
// searchQuery and four null values. Code that tests only for the key's presence would take those
// nulls for choices.
QVariantMap FilterState::toJson() const
{
    return {
        {QStringLiteral("searchQuery"), searchQuery},
        {QStringLiteral("selectedDistrict"), optionalText(selectedDistrict)},
        {QStringLiteral("selectedTechnicianId"), optionalText(selectedTechnicianId)},
        {QStringLiteral("selectedCustomerId"), optionalText(selectedCustomerId)},
        {QStringLiteral("statusFilter"), optionalText(statusFilter)},
    };
}

QVariantMap SortState::toJson() const
{
    return {{QStringLiteral("sortBy"), sortBy}, {QStringLiteral("sortAscending"), sortAscending}};
}

// The visibility hash is copied entry by entry because a QVariantMap needs QVariant values. With
// no columns set, columnVisibility is an empty map, not a missing key.
QVariantMap ViewState::toJson() const
{
    QVariantMap columns;
    for (auto it = columnVisibility.cbegin(); it != columnVisibility.cend(); ++it)
        columns.insert(it.key(), it.value());
    return {
        {QStringLiteral("isListView"), isListView},
        {QStringLiteral("groupByDistrict"), groupByDistrict},
        {QStringLiteral("columnVisibility"), columns},
    };
}

QVariantMap PaginationState::toJson() const
{
    return {{QStringLiteral("displayedItemCount"), displayedItemCount},
            {QStringLiteral("scrollOffset"), scrollOffset}};
}

// Each part sits under its own key instead of being merged into one flat map. A reader goes down
// two levels, for example "pagination" and then "displayedItemCount", which starts at 50.
QVariantMap ListScreenState::toJson() const
{
    return {
        {QStringLiteral("filter"), filter.toJson()},
        {QStringLiteral("sort"), sort.toJson()},
        {QStringLiteral("view"), view.toJson()},
        {QStringLiteral("pagination"), pagination.toJson()},
    };
}

// formData goes in as a nested map, so its field names cannot collide with entityId or isDirty.
QVariantMap FormScreenState::toJson() const
{
    return {
        {QStringLiteral("entityId"), optionalText(entityId)},
        {QStringLiteral("formData"), formData},
        {QStringLiteral("isDirty"), isDirty},
    };
}

ScreenStateRegistry& ScreenStateRegistry::instance()
{
    // Allocated once and never deleted, so the reference stays valid even while other static
    // objects are destroyed at exit.
    static ScreenStateRegistry* shared = new ScreenStateRegistry;
    return *shared;
}

void ScreenStateRegistry::registerStateFactory(ManagerRoute route, Factory factory)
{
    m_factories.insert(route, std::move(factory));
}

// The factory runs anew on each call, so changing one entry's map leaves the next entry's defaults
// alone. A registered factory must be callable: an empty std::function would throw
// std::bad_function_call here.
QVariantMap ScreenStateRegistry::createDefaultState(ManagerRoute route) const
{
    const auto found = m_factories.constFind(route);
    return found == m_factories.constEnd() ? QVariantMap() : (*found)();
}

// Calling this again is harmless for the count, as each route replaces its own entry, but it also
// overwrites any custom factory set for these routes. Register custom ones afterwards.
void ScreenStateRegistry::initializeDefaultFactories()
{
    using R = ManagerRoute;
    const auto empty = [] { return QVariantMap(); };
    const auto list = [] { return ListScreenState().toJson(); };
    const auto form = [] { return FormScreenState().toJson(); };
    // The factories outlive this function, so the lambdas that use these two values capture them
    // by copy; a reference would dangle as soon as the function returns.
    const QVariant none;
    // Typed as a QStringList, so that StateReader::textList() reads it as an empty list. A null
    // value would read as no list at all.
    const QVariant noTexts = QStringList();

    registerStateFactory(R::dashboard, empty);
    registerStateFactory(R::chat, [=] { return QVariantMap{{QStringLiteral("selectedConversationId"), none}}; });
    registerStateFactory(R::buildings, list);
    registerStateFactory(R::customers, list);
    registerStateFactory(R::elevators, list);
    registerStateFactory(R::technicians, list);
    registerStateFactory(R::maintenance, empty);
    registerStateFactory(R::issues, empty);
    registerStateFactory(R::technicianNotes, empty);
    registerStateFactory(R::noteModules, empty);
    registerStateFactory(R::noteAssignment, empty);
    registerStateFactory(R::noteHistory, list);
    registerStateFactory(R::technicianNotesView, list);
    registerStateFactory(R::noteReports, empty);
    registerStateFactory(R::reports, empty);
    registerStateFactory(R::technicianReport, [=] {
        return QVariantMap{{QStringLiteral("dateRange"), none}, {QStringLiteral("selectedTechnicianId"), none}};
    });
    // Takes only two of the four list parts: this route's map has no "sort" and no "view" key.
    registerStateFactory(R::recentActivities, [] {
        const ListScreenState defaults;
        return QVariantMap{{QStringLiteral("filter"), defaults.filter.toJson()},
                           {QStringLiteral("pagination"), defaults.pagination.toJson()}};
    });
    registerStateFactory(R::allModules, empty);
    registerStateFactory(R::systemTools, empty);
    registerStateFactory(R::sendTechnicianNotification, [=] {
        return QVariantMap{{QStringLiteral("selectedTechnicianIds"), noTexts},
                           {QStringLiteral("messageText"), QString()}};
    });
    // The progress is an int, so StateReader::integer() reads 0 from a fresh entry, while the null
    // selectedFile marks that no file is chosen.
    registerStateFactory(R::excelBulkImport, [=] {
        return QVariantMap{{QStringLiteral("selectedFile"), none}, {QStringLiteral("importProgress"), 0}};
    });
    registerStateFactory(R::excelMultiImport, [=] {
        return QVariantMap{{QStringLiteral("selectedFiles"), noTexts}, {QStringLiteral("importProgress"), 0}};
    });
    registerStateFactory(R::contractImport, [=] {
        return QVariantMap{{QStringLiteral("step"), 0}, {QStringLiteral("selectedCustomerId"), none}};
    });
    registerStateFactory(R::geocodingDashboard, empty);
    registerStateFactory(R::qrLocationIntelligence, list);
    registerStateFactory(R::smsOperations, [=] {
        return QVariantMap{{QStringLiteral("selectedRecipients"), noTexts},
                           {QStringLiteral("messageText"), QString()}};
    });
    registerStateFactory(R::emailOperations, [=] {
        return QVariantMap{{QStringLiteral("selectedRecipients"), noTexts},
                           {QStringLiteral("subject"), QString()},
                           {QStringLiteral("body"), QString()}};
    });
    registerStateFactory(R::contactInfo, empty);
    registerStateFactory(R::managerProfile, [] { return QVariantMap{{QStringLiteral("selectedTab"), 0}}; });
    registerStateFactory(R::buildingAssignment, [=] {
        return QVariantMap{{QStringLiteral("selectedTechnicianId"), none},
                           {QStringLiteral("selectedBuildingId"), none}};
    });
    registerStateFactory(R::reassignBuildingManager, [=] {
        return QVariantMap{{QStringLiteral("buildingId"), none}, {QStringLiteral("selectedManagerId"), none}};
    });
    registerStateFactory(R::addCustomer, form);
    registerStateFactory(R::qrPrint, [=] {
        return QVariantMap{{QStringLiteral("elevatorId"), none}, {QStringLiteral("printSettings"), QVariantMap()}};
    });
    registerStateFactory(R::addOutsideElevator, form);
}
