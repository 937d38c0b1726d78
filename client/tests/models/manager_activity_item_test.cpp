/*
 * Checks how an activity row becomes a ManagerActivityItem, how its age is worded in Turkish, and
 * how an ActivityFilter is copied. Rows go in as JSON text through activityRow, or as a single
 * moment through itemCreatedAt, and the tests compare the resulting fields or expect an
 * AppException. The filter test needs no rows: it builds filters by hand and checks that copyWith
 * changes just what it is given.
 */
#include "models/activity_filter.h"
#include "models/manager_activity_item.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
QJsonObject activityRow(const char* text)
{
    // Text that does not parse gives an empty object instead of an error, so a typo in a row shows
    // up as a missing id.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

ManagerActivityItem itemCreatedAt(const QDateTime& utcMoment)
{
    // Milliseconds are kept in the text because the boundary test uses a moment half a second
    // ahead of now.
    QJsonObject row{{"id", "a1"}, {"created_at", utcMoment.toUTC().toString(Qt::ISODateWithMs)}};
    return ManagerActivityItem::fromJson(row);
}
} // namespace

TEST(ManagerActivityItem, DefaultsAndUserNameRule)
{
    const auto bare = ManagerActivityItem::fromJson(activityRow(R"({"id":"a","created_at":"2025-01-01T08:00:00Z"})"));
    EXPECT_EQ(bare.title, "");
    EXPECT_EQ(bare.notificationType, "unknown");
    EXPECT_EQ(bare.entityType, "unknown");
    EXPECT_EQ(bare.userName, std::nullopt);
    // The row says 08:00 UTC and the item holds 11:00, so reading shifts the time by three hours.
    EXPECT_EQ(bare.createdAt.time(), QTime(11, 0));

    // A user_info object settles the name alone: name first, then full_name, and an empty object
    // gives no name even when created_by_name is there. When user_info is absent or is not an
    // object, created_by_name is tried before user_name.
    struct Case { const char* extra; std::optional<QString> userName; };
    const Case cases[] = {
        {R"("user_info":{"name":"Ali","full_name":"Ali Veli"})", QStringLiteral("Ali")},
        {R"("user_info":{"full_name":"Ali Veli"})", QStringLiteral("Ali Veli")},
        {R"("user_info":{}, "created_by_name":"Can")", std::nullopt},
        {R"("user_info":"Ali", "created_by_name":"Can", "user_name":"Cem")", QStringLiteral("Can")},
        {R"("user_info":"Ali", "user_name":"Cem")", QStringLiteral("Cem")},
        {R"("user_name":"Cem")", QStringLiteral("Cem")},
    };
    for (const Case& c : cases) {
        // The extra text is spliced in after a comma, so it must hold at least one key and no
        // outer braces.
        const QByteArray text = QByteArray(R"({"id":"a","created_at":"2025-01-01T08:00:00Z",)") + c.extra + "}";
        EXPECT_EQ(ManagerActivityItem::fromJson(QJsonDocument::fromJson(text).object()).userName, c.userName)
            << c.extra;
    }
}

TEST(ManagerActivityItem, MalformedRowsFail)
{
    const char* rows[] = {
        R"({"created_at":"2025-01-01T08:00:00Z"})",
        R"({"id":"a"})",
        R"({"id":"a","created_at":"gestern"})",
        R"({"id":"a","created_at":"2025-01-01T08:00:00Z","message":1})",
        R"({"id":"a","created_at":"2025-01-01T08:00:00Z","related_id":1})",
        R"({"id":"a","created_at":"2025-01-01T08:00:00Z","related_type":false})",
        R"({"id":"a","created_at":"2025-01-01T08:00:00Z","priority":2})",
        R"({"id":"a","created_at":"2025-01-01T08:00:00Z","user_name":2})",
        R"({"id":"a","created_at":"2025-01-01T08:00:00Z","user_info":{"name":2}})",
    };
    for (const char* row : rows)
        EXPECT_THROW(ManagerActivityItem::fromJson(activityRow(row)), AppException) << row;
}

TEST(ManagerActivityItem, RelativeTimeBoundaries)
{
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    struct Case { qint64 elapsedMs; const char* text; };
    const qint64 s = 1000, day = 86400 * s;
    // Elapsed time is cut to whole seconds, so 500 ms in the future still counts as 0 seconds,
    // while a full second ahead reads "Az önce". Months are 30 days and years 365: 59 days give 59
    // / 30 = 1 month, 364 days give 12 months, and 365 days switch to 1 year.
    const Case cases[] = {
        {0, "0 saniye önce"},
        {-500, "0 saniye önce"},
        {-1000, "Az önce"},
        {59 * s, "59 saniye önce"},
        {60 * s, "1 dakika önce"},
        {3600 * s, "1 saat önce"},
        {24 * 3600 * s, "1 gün önce"},
        {29 * day, "29 gün önce"},
        {30 * day, "1 ay önce"},
        {59 * day, "1 ay önce"},
        {364 * day, "12 ay önce"},
        {365 * day, "1 yıl önce"},
        {730 * day, "2 yıl önce"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(itemCreatedAt(now.addMSecs(-c.elapsedMs)).getRelativeTime(now), c.text) << c.elapsedMs;
    // Without an argument the real clock is used. At 120 seconds the text stays at 2 minutes for
    // almost another minute, so a slow run does not change it.
    EXPECT_EQ(itemCreatedAt(QDateTime::currentDateTimeUtc().addSecs(-120)).getRelativeTime(), "2 dakika önce");
}

TEST(ActivityFilter, AppliedAndCopies)
{
    const ActivityFilter none;
    EXPECT_FALSE(none.isFilterApplied());
    EXPECT_EQ(none.sortOrder, "desc");

    ActivityFilter emptySearch;
    // The optional is set here but holds an empty text, which does not count as a filter.
    emptySearch.searchTerm = QString();
    EXPECT_FALSE(emptySearch.isFilterApplied());

    ActivityFilter technician;
    technician.technicianId = "t1";
    EXPECT_TRUE(technician.isFilterApplied());

    ActivityFilter full;
    full.notificationType = "maintenanceStarted";
    full.entityType = "elevator";
    full.searchTerm = "Apt";
    full.technicianId = "t1";
    const QDateTime start = FirmTime::wallTime(QDate(2025, 1, 1), QTime(0, 0));

    const ActivityFilter dated = full.copyWith({.startDate = start});
    EXPECT_EQ(dated.startDate, start);
    EXPECT_EQ(dated.notificationType, "maintenanceStarted");
    EXPECT_EQ(dated.entityType, "elevator");
    EXPECT_EQ(dated.searchTerm, "Apt");
    EXPECT_EQ(dated.technicianId, "t1");

    // The clear flag wins over a value given in the same call.
    const ActivityFilter cleared = full.copyWith({.entityType = QStringLiteral("building"), .clearEntityType = true});
    EXPECT_EQ(cleared.entityType, std::nullopt);
    EXPECT_EQ(cleared.notificationType, "maintenanceStarted");

    const ActivityFilter noType = full.copyWith({.clearNotificationType = true});
    EXPECT_EQ(noType.notificationType, std::nullopt);

    // The search term has no clear flag. An optional without a value clears it, while leaving the
    // field out keeps "Apt".
    const ActivityFilter noSearch = full.copyWith({.searchTerm = std::optional<QString>()});
    EXPECT_EQ(noSearch.searchTerm, std::nullopt);
    EXPECT_EQ(full.copyWith({}).searchTerm, "Apt");
    EXPECT_EQ(full.copyWith({.searchTerm = QStringLiteral("Blok")}).searchTerm, "Blok");
}
