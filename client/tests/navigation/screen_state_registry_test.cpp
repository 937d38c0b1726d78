/*
 * Pins down the state a screen starts with on each route, as ScreenStateRegistry builds it from
 * the factory registered for that route. Expected maps are written out in full and compared level
 * by level, including value types, since code reading a state depends on keys being present and on
 * their kinds. The remaining tests show that returned maps are independent copies, that a route
 * without a factory starts empty and that registering a route again replaces its factory.
 */
#include "models/manager_route.h"
#include "navigation/screen_state_registry.h"

#include <gtest/gtest.h>

namespace {

// The default shared by the list screens. Unset selections are keys holding a null QVariant, while
// the search text is an empty QString: two different types, which the shape check keeps apart.
QVariantMap listDefault()
{
    return {
        {"filter",
         QVariantMap{{"searchQuery", QString()},
                     {"selectedDistrict", QVariant()},
                     {"selectedTechnicianId", QVariant()},
                     {"selectedCustomerId", QVariant()},
                     {"statusFilter", QVariant()}}},
        {"sort", QVariantMap{{"sortBy", "nameAsc"}, {"sortAscending", true}}},
        {"view", QVariantMap{{"isListView", true}, {"groupByDistrict", false}, {"columnVisibility", QVariantMap()}}},
        {"pagination", QVariantMap{{"displayedItemCount", 50}, {"scrollOffset", 0.0}}},
    };
}

// Same keys, nesting and kinds: an int is not a double, a null stays a present key.
void expectSameShape(const QVariantMap& actual, const QVariantMap& expected, const std::string& where)
{
    // QMap returns its keys sorted, so insertion order does not matter here. The failure is fatal
    // for this call only: it skips the values of one map, and the loop over the routes goes on.
    ASSERT_EQ(actual.keys(), expected.keys()) << where;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // value() returns a copy, and binding it to a const reference keeps that copy alive until
        // the end of the iteration.
        const QVariant& value = actual.value(it.key());
        // Equality alone is too lenient, since QVariant converts between numeric types: an int 0
        // and a double 0.0 compare equal. Checking the type first catches a scrollOffset stored as
        // an int.
        EXPECT_EQ(value.metaType(), it.value().metaType()) << where << "." << it.key().toStdString();
        if (it.value().metaType().id() == QMetaType::QVariantMap)
            expectSameShape(value.toMap(), it.value().toMap(), where + "." + it.key().toStdString());
        else
            EXPECT_EQ(value, it.value()) << where << "." << it.key().toStdString();
    }
}

TEST(ScreenStateRegistry, DefaultsOfEveryRoute)
{
    ScreenStateRegistry registry;
    registry.initializeDefaultFactories();
    // One fewer than the 35 rows below, which fits one route having no factory; such a route gets
    // an empty map.
    EXPECT_EQ(registry.factoryCount(), 34);

    const QVariantMap empty;
    const QVariantMap form{{"entityId", QVariant()}, {"formData", QVariantMap()}, {"isDirty", false}};
    const QVariant none;
    // An empty string list, which has a type of its own and so is not interchangeable with the
    // null value above.
    const QVariant noTexts = QStringList();
    using R = ManagerRoute;
    const QList<std::pair<R, QVariantMap>> cases{
        {R::dashboard, empty},
        {R::chat, {{"selectedConversationId", none}}},
        {R::buildings, listDefault()},
        {R::customers, listDefault()},
        {R::elevators, listDefault()},
        {R::technicians, listDefault()},
        {R::maintenance, empty},
        {R::issues, empty},
        {R::technicianNotes, empty},
        {R::noteModules, empty},
        {R::noteAssignment, empty},
        {R::noteHistory, listDefault()},
        {R::technicianNotesView, listDefault()},
        {R::noteReports, empty},
        {R::reports, empty},
        {R::technicianReport, {{"dateRange", none}, {"selectedTechnicianId", none}}},
        {R::recentActivities, {{"filter", listDefault()["filter"]}, {"pagination", listDefault()["pagination"]}}},
        {R::allModules, empty},
        {R::systemTools, empty},
        {R::sendTechnicianNotification, {{"selectedTechnicianIds", noTexts}, {"messageText", QString()}}},
        {R::excelBulkImport, {{"selectedFile", none}, {"importProgress", 0}}},
        {R::excelMultiImport, {{"selectedFiles", noTexts}, {"importProgress", 0}}},
        {R::contractImport, {{"step", 0}, {"selectedCustomerId", none}}},
        {R::geocodingDashboard, empty},
        {R::qrLocationIntelligence, listDefault()},
        {R::smsOperations, {{"selectedRecipients", noTexts}, {"messageText", QString()}}},
        {R::emailOperations, {{"selectedRecipients", noTexts}, {"subject", QString()}, {"body", QString()}}},
        {R::contactInfo, empty},
        {R::managerProfile, {{"selectedTab", 0}}},
        {R::buildingAssignment, {{"selectedTechnicianId", none}, {"selectedBuildingId", none}}},
        {R::reassignBuildingManager, {{"buildingId", none}, {"selectedManagerId", none}}},
        {R::addCustomer, form},
        {R::qrPrint, {{"elevatorId", none}, {"printSettings", QVariantMap()}}},
        {R::addOutsideElevator, form},
        {R::elevatorMap, empty},
    };
    // Ties the table to the full list of routes, so a route added there without a row here stops
    // the test before the comparison.
    ASSERT_EQ(cases.size(), ManagerRoutes::all().size());
    for (const auto& [route, expected] : cases)
        expectSameShape(registry.createDefaultState(route), expected, ManagerRoutes::name(route).toStdString());
}

TEST(ScreenStateRegistry, EachCallGivesAnIndependentMap)
{
    ScreenStateRegistry registry;
    registry.initializeDefaultFactories();
    QVariantMap first = registry.createDefaultState(ManagerRoute::elevators);
    const QVariantMap second = registry.createDefaultState(ManagerRoute::elevators);
    EXPECT_EQ(first, second);
    // QMap shares its data until a write, and this insert detaches the first map from it. Neither
    // the second map nor the next one the registry hands out may show the new key.
    first.insert("searchQuery", "x");
    EXPECT_NE(first, second);
    EXPECT_EQ(second, registry.createDefaultState(ManagerRoute::elevators));
}

TEST(ScreenStateRegistry, UnregisteredRoutesStartEmptyAndRegistrationReplaces)
{
    ScreenStateRegistry registry;
    // Asking for a route nobody registered is allowed and gives an empty map.
    EXPECT_TRUE(registry.createDefaultState(ManagerRoute::elevators).isEmpty());
    EXPECT_EQ(registry.factoryCount(), 0);

    registry.registerStateFactory(ManagerRoute::chat, [] { return QVariantMap{{"a", 1}}; });
    // Same route as the line above, so the later factory takes its place: the count stays at 1 and
    // the state is {"b", 2}, with no trace of "a".
    registry.registerStateFactory(ManagerRoute::chat, [] { return QVariantMap{{"b", 2}}; });
    EXPECT_EQ(registry.factoryCount(), 1);
    EXPECT_EQ(registry.createDefaultState(ManagerRoute::chat), (QVariantMap{{"b", 2}}));
    // The chat default is not empty: the key is present with a null value.
    registry.initializeDefaultFactories();
    EXPECT_FALSE(registry.createDefaultState(ManagerRoute::chat).isEmpty());
}

} // namespace
