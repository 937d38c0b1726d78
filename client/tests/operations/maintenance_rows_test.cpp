/*
 * Feeds small hand-built rows through SupabaseMaintenanceService::convertFromJson and checks the
 * record that comes out, then sends one record back through convertToJson. Both conversions are
 * static, so no server, user or service object takes part. Cases start from one valid row and add,
 * replace or remove keys, which leaves the changed key as the thing under test.
 */
#include "services/supabase/supabase_maintenance_service.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

namespace {

const QJsonObject kRow{
    {"id", "m-1"}, {"elevator_id", "e-1"}, {"date", "2025-03-01T08:00:00Z"}, {"status", "scheduled"}};

// Removal runs before insertion, so a key named in both lists ends up present with its new value.
// Working on a copy leaves kRow as it is for the next case.
QJsonObject rowWith(std::initializer_list<std::pair<const char*, QJsonValue>> values,
                    std::initializer_list<const char*> without = {})
{
    QJsonObject row = kRow;
    for (const char* key : without)
        row.remove(QLatin1String(key));
    for (const auto& [key, value] : values)
        row.insert(QLatin1String(key), value);
    return row;
}

QDateTime utc(int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute), QTimeZone::utc());
}

TEST(MaintenanceRows, PeriodicFlagChecklistAndPartsFromTheirKeys)
{
    // The flag is accepted as text in any of these forms, as a number (0 is false, 2 is true) or
    // as a boolean; a list counts as false and does not throw. When the two spellings disagree,
    // isPeriodic beats is_periodic.
    const struct {
        const char* name;
        QJsonObject row;
        bool periodic;
    } flags[] = {
        {"text TRUE", rowWith({{"is_periodic", "TRUE"}}), true},
        {"number 0", rowWith({{"is_periodic", 0}}), false},
        {"number 2", rowWith({{"is_periodic", 2}}), true},
        {"neither key", kRow, false},
        {"camelCase first", rowWith({{"isPeriodic", true}, {"is_periodic", false}}), true},
        {"a list", rowWith({{"is_periodic", QJsonArray{true}}}), false},
    };
    for (const auto& c : flags)
        EXPECT_EQ(SupabaseMaintenanceService::convertFromJson(c.row).isPeriodic, c.periodic) << c.name;

    const QJsonArray items{QJsonObject{{"title", "Kabin"}}, QJsonObject{{"title", "Kapı"}}};
    EXPECT_EQ(SupabaseMaintenanceService::convertFromJson(
                  rowWith({{"checklist", QJsonValue::Null}, {"checklist_json", items}}))
                  .checklist.size(),
              2);
    EXPECT_TRUE(SupabaseMaintenanceService::convertFromJson(kRow).checklist.isEmpty());

    // The checklist above skips a null and reads the other key, but here the presence of the key
    // decides: a null replaced_parts hides the filled replacedParts. With replaced_parts absent
    // the camelCase list is taken as it stands, even with a bare number in it.
    const Maintenance parts = SupabaseMaintenanceService::convertFromJson(
        rowWith({{"replaced_parts", QJsonValue::Null}, {"replacedParts", QJsonArray{QJsonObject{{"name", "Halat"}}}}}));
    EXPECT_FALSE(parts.replacedParts) << "a present null replaced_parts wins";
    EXPECT_EQ(SupabaseMaintenanceService::convertFromJson(rowWith({{"replacedParts", QJsonArray{1}}})).replacedParts,
              QJsonArray{1});
}

TEST(MaintenanceRows, StartTimesAreRepairedOnlyWhenTheyCarryTAndZ)
{
    // An unreadable start leaves the field empty and does not throw. With startTime "sabah" the
    // snake_case value steps in when it ends in Z, giving 08:00 UTC, and is dropped when the same
    // text has no Z.
    const struct {
        const char* name;
        QJsonObject row;
        std::optional<QDateTime> start;
    } cases[] = {
        {"doubled Z", rowWith({{"start_time", "2025-03-01T08:00:00ZZ"}}), utc(8)},
        {"camelCase unreadable, snake with Z",
         rowWith({{"startTime", "sabah"}, {"start_time", "2025-03-01T08:00:00Z"}}), utc(8)},
        {"camelCase unreadable, snake without Z",
         rowWith({{"startTime", "sabah"}, {"start_time", "2025-03-01T08:00:00"}}), std::nullopt},
        {"a number", rowWith({{"start_time", 1740816000}}), std::nullopt},
        {"plain", rowWith({{"start_time", "2025-03-01T09:30:00Z"}}), utc(9, 30)},
    };
    for (const auto& c : cases) {
        const Maintenance m = SupabaseMaintenanceService::convertFromJson(c.row);
        EXPECT_EQ(m.startTime.has_value(), c.start.has_value()) << c.name;
        if (m.startTime && c.start) {
            EXPECT_EQ(*m.startTime, *c.start) << c.name;
            // Comparing two QDateTime values compares the instant, so the zone needs its own
            // check: 08:00 UTC must be held as 11:00 with an offset of 10800 seconds.
            EXPECT_EQ(m.startTime->offsetFromUtc(), 3 * 3600) << c.name << ": held in the firm's zone";
        }
    }
    LogCapture log;
    EXPECT_FALSE(SupabaseMaintenanceService::convertFromJson(rowWith({{"end_time", true}})).endTime);
    EXPECT_TRUE(log.contains("Error parsing end_time: "));
}

TEST(MaintenanceRows, RequiredKeysStatusesAndJoinedNames)
{
    for (const char* key : {"date", "id", "elevator_id", "status"}) {
        try {
            SupabaseMaintenanceService::convertFromJson(rowWith({}, {key}));
            ADD_FAILURE() << key << " missing was read";
        } catch (const AppException& e) {
            EXPECT_TRUE(e.message().startsWith("Bakım JSON verisi işlenirken bir hata oluştu: ")) << key;
        }
    }
    // Fields differ in how strict they are. An empty checklist item, a rating that is no number
    // and a fraction of a second throw; the rating text "4.5" is read as 4.5, and a boolean rating
    // is left empty.
    EXPECT_THROW(SupabaseMaintenanceService::convertFromJson(rowWith({{"checklist", QJsonArray{QJsonObject()}}})),
                 AppException);
    EXPECT_THROW(SupabaseMaintenanceService::convertFromJson(rowWith({{"customer_rating", "iyi"}})), AppException);
    EXPECT_THROW(SupabaseMaintenanceService::convertFromJson(rowWith({{"elapsed_time_seconds", 1.5}})), AppException);
    EXPECT_EQ(SupabaseMaintenanceService::convertFromJson(rowWith({{"customer_rating", "4.5"}})).customerRating, 4.5);
    EXPECT_FALSE(SupabaseMaintenanceService::convertFromJson(rowWith({{"customer_rating", true}})).customerRating);

    // Spelling and case vary between rows. "postponed" counts as cancelled, and an unknown word
    // such as "done" becomes PENDING and does not throw.
    const struct {
        const char* text;
        MaintenanceStatus status;
    } statuses[] = {{"IN_PROGRESS", MaintenanceStatus::IN_PROGRESS},
                    {"inProgress", MaintenanceStatus::IN_PROGRESS},
                    {"postponed", MaintenanceStatus::CANCELLED},
                    {"done", MaintenanceStatus::PENDING}};
    for (const auto& c : statuses)
        EXPECT_EQ(SupabaseMaintenanceService::convertFromJson(rowWith({{"status", c.text}})).status, c.status)
            << c.text;

    // Names come from the nested objects of the joined tables when the row has none of its own.
    // The null custom_label is passed over, so the code E-7 names the elevator.
    const QJsonObject joins{{"elevators",
                             QJsonObject{{"custom_label", QJsonValue::Null},
                                         {"elevator_code", "E-7"},
                                         {"buildings", QJsonObject{{"name", "Güneş Sitesi"}}}}},
                            {"technician", QJsonObject{{"id", "t-9"}, {"name", "Ayşe"}}}};
    QJsonObject joined = kRow;
    for (auto it = joins.begin(); it != joins.end(); ++it)
        joined.insert(it.key(), it.value());
    const Maintenance fromJoins = SupabaseMaintenanceService::convertFromJson(joined);
    EXPECT_EQ(fromJoins.technicianName, "Ayşe");
    EXPECT_EQ(fromJoins.technicianId, "t-9");
    EXPECT_EQ(fromJoins.buildingName, "Güneş Sitesi");
    EXPECT_EQ(fromJoins.elevatorName, "E-7");
    joined.insert("technician_name", "Kendi Adı");
    EXPECT_EQ(SupabaseMaintenanceService::convertFromJson(joined).technicianName, "Kendi Adı");
}

TEST(MaintenanceRows, UpdateRowHasItsTwentyFiveKeysWithTimesInUtc)
{
    Maintenance m = SupabaseMaintenanceService::convertFromJson(
        rowWith({{"start_time", "2025-03-01T08:00:00Z"}, {"checklist", QJsonArray{QJsonObject{{"title", "Kabin"}}}}}));
    const QJsonObject row = SupabaseMaintenanceService::convertToJson(m);
    // The exact count catches a key added to the update row or lost from it. Unset fields stay in
    // it as null, as end_time does, and are not left out.
    EXPECT_EQ(row.size(), 25);
    for (const char* absent : {"created_at", "building_name", "elevator_name", "paused_checklist_state", "checklist"})
        EXPECT_FALSE(row.contains(QLatin1String(absent))) << absent;
    // The record holds 11:00 in the firm's zone; writing turns it back to 08:00 UTC, with
    // milliseconds.
    EXPECT_EQ(row.value("start_time").toString(), "2025-03-01T08:00:00.000Z");
    EXPECT_TRUE(row.value("end_time").isNull());
    EXPECT_TRUE(row.value("updated_at").toString().endsWith('Z'));
    EXPECT_EQ(row.value("checklist_json").toArray().first().toObject().value("title"), "Kabin");
    EXPECT_EQ(row.value("status"), "scheduled");
}

} // namespace
