/*
 * Feeds hand-written JSON rows to BuildingRows::mapToBuilding and checks the Building that comes
 * back, with no server involved. The first test runs a table of small rows that hold little beyond
 * the columns under test, so the other fields take their defaults. The second reads a row with a
 * nested manager object. Together they hold the mapper to one rule: a column of the wrong kind
 * costs that column alone, while the row and its other fields stay.
 */
#include "services/supabase/building_rows.h"

#include "utils/firm_time.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The name is printed with a failure, the row goes to the mapper and check receives the result. A
// fatal ASSERT inside check would leave just that lambda and the loop would go on, so the checks
// use EXPECT.
struct BuildingRowCase {
    const char* name;
    QJsonObject row;
    std::function<void(const Building&)> check;
};

// The mapper takes the current time itself, so the exact value can't be known here and a gap under
// 60 seconds on either side is accepted. The isValid() test is needed because secsTo() returns 0
// for an invalid time, which would pass as recent.
bool isRecent(const QDateTime& t)
{
    return t.isValid() && qAbs(t.secsTo(FirmTime::now())) < 60;
}

} // namespace

// Where a column has two spellings, the camelCase one is looked at first, but what makes it give
// way differs. A tax number in camelCase decides even when it is a mark, so the good snake_case
// number beside it is not used; a coordinate count of 0 in camelCase lets the snake_case 4
// through.
TEST(BuildingRows, ReadsTolerantlyColumnByColumn)
{
    const BuildingRowCase cases[] = {
        {"tax marks read as absent",
         {{"id", "b1"}, {"tax_number", "  9123 "}, {"tax_office", "Vergi Dairesi"}},
         [](const Building& b) {
             // The spaces around the number don't save it: "  9123 " is dropped just like the bare
             // "9123" in the cases below.
             EXPECT_FALSE(b.taxNumber);
             EXPECT_FALSE(b.taxOffice);
         }},
        {"a real camelCase tax number wins over the snake mark",
         {{"taxNumber", "1234567890"}, {"tax_number", "9123"}},
         [](const Building& b) { EXPECT_EQ(b.taxNumber, QString("1234567890")); }},
        {"a camelCase mark hides the snake number",
         {{"taxNumber", "9123"}, {"tax_number", "1234567890"}},
         [](const Building& b) { EXPECT_FALSE(b.taxNumber); }},
        {"floors as text", {{"number_of_floors", "7"}}, [](const Building& b) { EXPECT_EQ(b.numberOfFloors, 7); }},
        {"floors as a word", {{"number_of_floors", "yedi"}}, [](const Building& b) { EXPECT_EQ(b.numberOfFloors, 1); }},
        {"floors as a decimal", {{"number_of_floors", 3.9}}, [](const Building& b) { EXPECT_EQ(b.numberOfFloors, 3); }},
        {"floors absent",
         {},
         [](const Building& b) {
             // Both counts fall back to 1, not 0, the same value the word "yedi" gives for the
             // floors. A decimal is cut, not rounded: 3.9 gives 3.
             EXPECT_EQ(b.numberOfFloors, 1);
             EXPECT_EQ(b.numberOfBlocks, 1);
         }},
        {"latitude as text", {{"latitude", "41.02"}}, [](const Building& b) { EXPECT_DOUBLE_EQ(*b.latitude, 41.02); }},
        {"empty and wordy coordinates read absent",
         {{"id", "b2"}, {"latitude", ""}, {"longitude", "kuzey"}},
         [](const Building& b) {
             EXPECT_EQ(b.id, "b2");
             // Unreadable text must not turn into 0, because 0 is a real coordinate and would put
             // the building at a point on the map.
             EXPECT_FALSE(b.latitude);
             EXPECT_FALSE(b.longitude);
         }},
        {"empty status with inactive flag",
         {{"status", ""}, {"is_active", false}},
         [](const Building& b) { EXPECT_EQ(b.status, "inactive"); }},
        {"no status and no flag",
         {},
         [](const Building& b) {
             // Without either column the building counts as active. With an empty status the flag
             // decides, which is why the case above yields "inactive".
             EXPECT_EQ(b.status, "active");
             EXPECT_TRUE(b.isActive);
         }},
        {"a flag as text is read for what it says, the row stays",
         {{"id", "b3"}, {"name", "Çınar"}, {"is_active", "false"}},
         [](const Building& b) {
             EXPECT_EQ(b.id, "b3");
             EXPECT_EQ(b.name, "Çınar");
             // The text is read for its meaning; treating non-empty text as true would turn
             // "false" into an active building.
             EXPECT_FALSE(b.isActive);
             EXPECT_EQ(b.maintenanceNumber, "0000");
         }},
        {"a flag of no reading takes its default",
         {{"id", "b5"}, {"is_active", "belki"}},
         [](const Building& b) {
             EXPECT_EQ(b.id, "b5");
             EXPECT_TRUE(b.isActive);
         }},
        {"a manager that is not a map is left out, the row stays",
         {{"id", "b4"}, {"name", "Lale"}, {"manager", "Ayşe"}},
         [](const Building& b) {
             EXPECT_EQ(b.name, "Lale");
             // The manager is optional, so a plain text in its place leaves it empty.
             EXPECT_FALSE(b.manager);
         }},
        {"camel count of 0 gives way to the snake count",
         {{"coordinateUpdateCount", 0}, {"coordinate_update_count", 4}},
         [](const Building& b) { EXPECT_EQ(b.coordinateUpdateCount, 4); }},
        {"camel count above 0 wins",
         {{"coordinateUpdateCount", 2}, {"coordinate_update_count", 4}},
         [](const Building& b) { EXPECT_EQ(b.coordinateUpdateCount, 2); }},
        {"type in capitals", {{"type", "OFFICE"}}, [](const Building& b) { EXPECT_EQ(b.type, BuildingType::office); }},
        {"type naming no kind",
         {{"type", "castle"}},
         [](const Building& b) { EXPECT_EQ(b.type, BuildingType::apartment); }},
        {"type as a number", {{"type", 2}}, [](const Building& b) { EXPECT_EQ(b.type, BuildingType::apartment); }},
        {"unreadable creation time is now; absent geocoding time stays absent",
         {{"created_at", "dün"}},
         [](const Building& b) {
             // createdAt has no absent state, so unreadable text becomes the moment of reading.
             // geocodedAt does: a missing column leaves it empty, while unreadable text, as in the
             // next case, still gives the current time.
             EXPECT_TRUE(isRecent(b.createdAt));
             EXPECT_FALSE(b.geocodedAt);
         }},
        {"unreadable geocoding time is now",
         {{"geocoded_at", "yok"}},
         [](const Building& b) { EXPECT_TRUE(isRecent(*b.geocodedAt)); }},
        {"stored times keep their moment",
         {{"updated_at", "2025-03-07T17:05:09.120+00:00"}},
         [](const Building& b) {
             // The fraction .120 must arrive as 120 milliseconds. Comparing in UTC leaves open
             // which zone the mapper returns.
             EXPECT_EQ(b.updatedAt.toUTC(), QDateTime(QDate(2025, 3, 7), QTime(17, 5, 9, 120), QTimeZone::utc()));
         }},
        {"elevator ids keep nulls as empty texts",
         {{"elevator_ids", QJsonArray{"e1", QJsonValue(), 7}}},
         [](const Building& b) {
             // The null keeps its place as an empty text, so three stored entries stay three and
             // the positions don't shift.
             EXPECT_EQ(b.elevatorIds, (QStringList{"e1", "", "7"}));
         }},
        {"confirmation as 1", {{"is_confirmed", "1"}}, [](const Building& b) { EXPECT_EQ(b.isConfirmed, true); }},
        {"confirmation as another text",
         {{"is_confirmed", "yes"}},
         [](const Building& b) { EXPECT_EQ(b.isConfirmed, false); }},
        {"numbers as text of",
         {{"id", 5}, {"maintenance_number", 42}},
         [](const Building& b) {
             EXPECT_EQ(b.id, "5");
             EXPECT_EQ(b.maintenanceNumber, "42");
         }},
    };
    for (const BuildingRowCase& c : cases) {
        // The checks fail inside lambdas, so the trace is what tells which row was being read.
        SCOPED_TRACE(c.name);
        c.check(BuildingRows::mapToBuilding(c.row));
    }
}

TEST(BuildingRows, ReadsTheJoinedBuildingManager)
{
    // The nested object mixes spellings, customer_code beside identityNumber, and both have to be
    // found.
    const Building b = BuildingRows::mapToBuilding({{"id", "b1"},
                                                    {"manager", QJsonObject{{"id", "m1"},
                                                                            {"customer_code", "C-7"},
                                                                            {"name", "Ayşe Yılmaz"},
                                                                            {"sms_notification", true},
                                                                            {"identityNumber", "12345678901"}}}});
    ASSERT_TRUE(b.manager);
    EXPECT_EQ(b.manager->id, "m1");
    EXPECT_EQ(b.manager->customerCode, "C-7");
    EXPECT_EQ(b.manager->fullName, "Ayşe Yılmaz");
    EXPECT_EQ(b.manager->identityNumber, "12345678901");
    EXPECT_TRUE(b.manager->smsNotification);
    // The row says nothing about this flag or the fields checked below it; these are the manager's
    // defaults.
    EXPECT_FALSE(b.manager->emailNotification);
    EXPECT_TRUE(b.manager->isActive);
    EXPECT_EQ(b.manager->status, "active");
    EXPECT_EQ(b.manager->title, "Site Yöneticisi");
    EXPECT_TRUE(b.manager->buildings.isEmpty());

    // a flag of the wrong kind takes its default, the manager and the building stay
    const Building spoiled = BuildingRows::mapToBuilding(
        {{"id", "b2"}, {"manager", QJsonObject{{"id", "m2"}, {"name", "Ayşe"}, {"is_company", "no"}}}});
    EXPECT_EQ(spoiled.id, "b2");
    ASSERT_TRUE(spoiled.manager);
    EXPECT_EQ(spoiled.manager->fullName, "Ayşe");
    EXPECT_EQ(spoiled.manager->id, "m2");
    EXPECT_FALSE(spoiled.manager->isCompany);
}
