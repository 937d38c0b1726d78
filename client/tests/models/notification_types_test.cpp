/*
 * Checks the naming, labelling, icon and colour rules for notification types, and the two models
 * that carry a type. The enum tests tie each value to its exact text, and the label tests compare
 * that text with an ordered list of keys and Turkish labels. Icons and colours are chosen from the
 * type's text, so they also cover texts that are not enum names. NotificationDetail keeps its type
 * as text and gets its icon and colour by the same rules, while AppNotification holds the enum
 * value and writes its name.
 */
#include "constants/notification_types.h"
#include "enums/notification_type.h"
#include "models/app_notification.h"
#include "models/notification_detail.h"
#include "utils/json_strict.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

namespace {
QJsonObject notificationRow(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

TEST(NotificationType, TwentySevenNamesRoundTripExactly)
{
    // The order counts: entry i is compared with entry i of allNotificationTypes, so a new value
    // has to be added at the same position in both.
    const char* names[] = {"issueStatusChanged", "maintenanceReminder", "periodicControlReminder", "issueApproved",
                           "issueRejected", "maintenanceCompleted", "maintenanceStarted", "newIssueAssigned", "other",
                           "buildingAdded", "buildingRemoved", "coordinateUpdated", "customerCreated",
                           "customerUpdated", "technicianAssigned", "technicianCreated", "maintenanceScheduled",
                           "maintenanceRescheduled", "maintenanceCancelled", "systemUpdate", "documentExpiration",
                           "contractCreated", "contractUpdated", "contractExpiring", "contractRenewed",
                           "contractExpired", "contractExpiringSoon"};
    const auto& all = allNotificationTypes();
    // ASSERT stops the test on a size mismatch, because the loop indexes names by the size of the
    // other list.
    ASSERT_EQ(all.size(), int(std::size(names)));
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(notificationTypeName(all[i]), names[i]);
        EXPECT_EQ(notificationTypeFromName(names[i]), all[i]);
        EXPECT_EQ(notificationTypeQualifiedName(all[i]), QStringLiteral("NotificationType.") + names[i]);
    }
    // Names match exactly: other case, snake case, the qualified form and an empty text all give
    // no value instead of falling back to "other".
    for (const char* other : {"MaintenanceStarted", "maintenance_started", "NotificationType.other", ""})
        EXPECT_EQ(notificationTypeFromName(other), std::nullopt) << other;
}

TEST(NotificationTypes, LabelMapHasFiftyFourKeysInOrder)
{
    const auto map = NotificationTypes::getTypesMap();
    ASSERT_EQ(map.size(), 54);
    // The map is a list of pairs that keeps its order, so it could hold a key twice. Collecting
    // the keys in a set exposes that: a duplicate would make the set smaller than 54.
    QSet<QString> keys;
    for (const auto& [key, label] : map)
        keys.insert(key);
    EXPECT_EQ(keys.size(), 54) << "keys are unique";
    EXPECT_EQ(map.first(), std::make_pair(QStringLiteral("maintenance"), QStringLiteral("Bakım")));
    EXPECT_EQ(map[25], std::make_pair(QStringLiteral("coordinate_updated"), QStringLiteral("Koordinatlar Güncellendi")));
    EXPECT_EQ(map.last(), std::make_pair(QStringLiteral("documentExpiration"), QStringLiteral("Döküman Süresi Bitiyor")));

    // Camel case and snake case are separate keys and need not share a label: customer_updated has
    // its own text, and coordinate_updated has a label while coordinateUpdated has none.
    struct Case { const char* key; std::optional<QString> label; };
    const Case cases[] = {
        {"customerUpdated", QStringLiteral("Müşteri Güncellendi")},
        {"customer_updated", QStringLiteral("Müşteri Güncellendi (Eski)")},
        {"maintenanceCancelled", QStringLiteral("Bakım İptal Edildi")},
        {"issueReported", QStringLiteral("Arıza Bildirimi")},
        {"coordinate_updated", QStringLiteral("Koordinatlar Güncellendi")},
        {"coordinateUpdated", std::nullopt},
        {"contractExpiringSoon", std::nullopt},
        {"contractRenewed", std::nullopt},
        {"other", std::nullopt},
        {"Maintenance", std::nullopt}, // labels match case
        {"unknown", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationTypes::labelFor(c.key), c.label) << c.key;
    // labelFor gives no value for an unknown key, whereas labelOrName hands the key itself back,
    // so there is always something to show.
    EXPECT_EQ(NotificationTypes::labelOrName("unknown"), "unknown");
}

TEST(NotificationTypes, EveryEnumValueHasTheLabelOfItsNameOrNone)
{
    // These enum names have no label. The check works both ways: a new enum value needs a label or
    // an entry here, and a name that gains a label must leave this set.
    const QSet<QString> unlabelled = {"other", "coordinateUpdated", "contractRenewed", "contractExpired",
                                      "contractExpiringSoon"};
    for (NotificationType type : allNotificationTypes()) {
        const QString name = notificationTypeName(type);
        EXPECT_EQ(NotificationTypes::labelFor(name).has_value(), !unlabelled.contains(name)) << name.toStdString();
    }
}

TEST(NotificationTypes, IconRuleIgnoresCaseAndMatchesWholeTexts)
{
    // The whole text has to match, apart from case. That is why elevatorLabelChanged gets the
    // general bell and not the elevator icon, and issueReported does not get the icon of
    // issueCreated. Some types are known in both spellings, such as coordinateUpdated and
    // coordinate_updated.
    struct Case { const char* type; const char* icon; };
    const Case cases[] = {
        {"MaintenanceStarted", "play_circle_fill"},
        {"maintenance", "build"},
        {"BLOCK", "business"},
        {"building", "business"},
        {"elevator", "elevator"},
        {"issueCreated", "report_problem"},
        {"coordinateUpdated", "my_location"},
        {"coordinate_updated", "my_location"},
        {"customer_transfer_bulk", "swap_horiz"},
        {"buildingManagerChanged", "swap_horizontal_circle"},
        {"building_transferred", "swap_horiz"},
        {"buildingRemoved", "delete_forever"},
        {"elevatorLabelChanged", "notifications"},
        {"building_updated", "notifications"},
        {"issueReported", "notifications"},
        {"unknown", "notifications"},
        {"", "notifications"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationTypes::getIconForType(c.type), c.icon) << c.type;
}

TEST(NotificationTypes, ColourRuleFirstMatchWins)
{
    // Unlike the icons, the colours also go by parts of the text, so the order of the rules
    // matters. maintenanceCompleted is green and maintenanceCancelled red, although both also
    // contain "maintenance", which alone gives blue. The building rule does not reach
    // building_updated, which ends at the default 0xFF97001F. Elevator and contract have that same
    // value, so their cases cannot tell a rule of their own from the default.
    struct Case { const char* type; NotificationTypes::Argb colour; };
    const Case cases[] = {
        {"maintenanceCompleted", 0xFF388E3C},
        {"maintenanceCancelled", 0xFFB00020},
        {"maintenanceReminder", 0xFF1976D2},
        {"maintenanceStarted", 0xFF1976D2},
        {"MAINTENANCE", 0xFF1976D2},
        {"periodicControlReminder", 0xFF1976D2},
        {"issueReported", 0xFFF57C00},
        {"newIssueAssigned", 0xFFF57C00},
        {"issueRejected", 0xFFB00020},
        {"issueResolved", 0xFF388E3C},
        {"building", 0xFF388E3C},
        {"block", 0xFF388E3C},
        {"elevator", 0xFF97001F},
        {"contract", 0xFF97001F},
        {"document", 0xFF795548},
        {"system", 0xFF9C27B0},
        {"customer", 0xFF3F51B5},
        {"buildingAdded", 0xFF388E3C},
        {"buildingRemoved", 0xFFB00020},
        {"coordinateUpdated", 0xFFFF9800},
        {"coordinate_updated", 0xFFFF9800},
        {"customerTransferBulk", 0xFF673AB7},
        {"building_manager_changed", 0xFFFF5722},
        {"buildingTransferred", 0xFF9C27B0},
        {"elevatorLabelChanged", 0xFF97001F},
        {"building_updated", 0xFF97001F},
        {"unknown", 0xFF97001F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationTypes::getColorForType(c.type), c.colour) << c.type;
    // The alpha byte comes first and is kept, giving eight digits after the sign.
    EXPECT_EQ(NotificationTypes::colorHex(0xFF388E3C), "#FF388E3C");
}

TEST(AppNotification, MapUsesCamelCaseKeys)
{
    AppNotification n;
    n.id = "n1";
    n.type = NotificationType::contractExpiringSoon;
    n.title = "Sözleşme";
    n.message = "Bitiyor";
    // The half past nine given in UTC must come out unshifted, with milliseconds and a Z.
    n.createdAt = QDateTime(QDate(2025, 5, 1), QTime(9, 30), Qt::UTC);
    n.userId = "u1";
    const QJsonObject map = n.toJson();
    EXPECT_EQ(map.value("type").toString(), "contractExpiringSoon");
    // isRead was not set above, so this also checks that a new notification starts unread.
    EXPECT_EQ(map.value("isRead"), QJsonValue(false));
    EXPECT_EQ(map.value("createdAt").toString(), "2025-05-01T09:30:00.000Z");
    // A related id that is not set appears in the map as null.
    EXPECT_TRUE(map.value("relatedId").isNull());
    EXPECT_EQ(map.value("userId").toString(), "u1");
    EXPECT_FALSE(map.contains("is_read"));
    EXPECT_EQ(n.toString(), "AppNotification(id: n1, type: contractExpiringSoon, title: Sözleşme, isRead: false)");
}

TEST(NotificationDetail, ReadsDefaultsAndShiftsTheUtcTime)
{
    // A row needs no more than an id and a time. The missing type reads as "unknown", which then
    // leads to the default icon and colour below.
    const auto d = NotificationDetail::fromJson(notificationRow(R"({"id":"d1","created_at":"2025-03-07T09:00:00Z"})"));
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.notificationType, "unknown");
    EXPECT_EQ(d.entityType, "unknown");
    EXPECT_EQ(d.entityId, std::nullopt);
    EXPECT_EQ(d.createdAt.date(), QDate(2025, 3, 7));
    // 09:00 UTC becomes 12:00, the same three-hour shift as for the activity items.
    EXPECT_EQ(d.createdAt.time(), QTime(12, 0));
    EXPECT_FALSE(d.userInfo.has_value());
    EXPECT_FALSE(d.relatedData.has_value());
    EXPECT_EQ(d.getIcon(), "notifications");
    EXPECT_EQ(d.getColor(), 0xFF97001Fu);

    const auto full = NotificationDetail::fromJson(notificationRow(
        R"({"id":"d2","title":"T","message":"M","notification_type":"maintenanceStarted","entity_type":"elevator",
            "entity_name":"A1","entity_id":"e1","created_at":"2025-03-07T22:30:00.000Z","priority":"high",
            "related_data":{"k":1},"user_info":{"id":42,"name":"Ayşe","email":"a@x.tr"}})"));
    // The shift can change the day: 22:30 UTC on 7 March is 01:30 on 8 March, so the date must be
    // taken after the shift.
    EXPECT_EQ(full.createdAt.date(), QDate(2025, 3, 8));
    EXPECT_EQ(full.entityId, "e1");
    EXPECT_EQ(full.relatedData->value("k").toInt(), 1);
    ASSERT_TRUE(full.userInfo.has_value());
    // The user's id may be a number and is turned into text, unlike the row's own id, which fails
    // as a number in the next test.
    EXPECT_EQ(full.userInfo->id, "42");
    EXPECT_EQ(full.userInfo->name, "Ayşe");
    EXPECT_EQ(full.getIcon(), "play_circle_fill");

    // An empty user_info object still gives a user, with empty texts and a placeholder name,
    // whereas a missing key gives no user at all.
    const auto emptyUser = NotificationDetail::fromJson(
        notificationRow(R"({"id":"d3","created_at":"2025-03-07T09:00:00Z","user_info":{}})"));
    EXPECT_EQ(emptyUser.userInfo->id, "");
    EXPECT_EQ(emptyUser.userInfo->email, "");
    EXPECT_EQ(emptyUser.userInfo->name, "Bilinmeyen Kullanıcı");
}

TEST(NotificationDetail, MalformedRowsFail)
{
    // The id and created_at are required, and optional keys fail when they have the wrong kind. A
    // user_info given as text is an error here, while ManagerActivityItem passes over it and looks
    // for the name elsewhere.
    const char* rows[] = {
        R"({"created_at":"2025-03-07T09:00:00Z"})",
        R"({"id":5,"created_at":"2025-03-07T09:00:00Z"})",
        R"({"id":"d"})",
        R"({"id":"d","created_at":12})",
        R"({"id":"d","created_at":"not a time"})",
        R"({"id":"d","created_at":"2025-03-07T09:00:00Z","title":3})",
        R"({"id":"d","created_at":"2025-03-07T09:00:00Z","related_data":[1]})",
        R"({"id":"d","created_at":"2025-03-07T09:00:00Z","user_info":"Ayşe"})",
        R"({"id":"d","created_at":"2025-03-07T09:00:00Z","user_info":{"name":7}})",
        R"({"id":"d","created_at":"2025-03-07T09:00:00Z","priority":1})",
    };
    for (const char* row : rows)
        EXPECT_THROW(NotificationDetail::fromJson(notificationRow(row)), AppException) << row;
}
