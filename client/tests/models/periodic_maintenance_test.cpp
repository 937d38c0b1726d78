/*
 * Checks how periodic maintenance settings and overview lines are read from rows and written back.
 * Full rows must come back from toJson unchanged, and sparse rows show which defaults are filled
 * in. Failures are told apart by type: JsonTypeError for a missing or wrong kind of value,
 * JsonFormatError for a text that is not a time.
 */
#include "models/periodic_maintenance_config.h"
#include "models/periodic_maintenance_overview.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QJsonArray>

TEST(PeriodicMaintenanceConfig, RowsAndDefaults)
{
    const QJsonObject row = rows::parse(R"({"id": "c1", "elevator_id": "e1", "is_active": true,
        "last_completed_month": 4, "last_completed_year": 2025, "created_at": "2024-12-31T21:00:00.000Z",
        "updated_at": "2025-04-30T10:00:00.000Z"})");
    const auto config = PeriodicMaintenanceConfig::fromJson(row);
    EXPECT_EQ(config.lastCompletedMonth, 4);
    EXPECT_EQ(config.toJson(), row);

    const auto bare = PeriodicMaintenanceConfig::fromJson(rows::parse(R"({"elevator_id": "e1", "is_active": false})"));
    // A row without an id gets a generated one of 36 characters, the length of a UUID without
    // braces. It is made anew on each read, so reading the same row twice gives two different ids,
    // as checked below.
    EXPECT_EQ(bare.id.size(), 36);
    EXPECT_TRUE(rows::isAboutNow(bare.createdAt));
    EXPECT_EQ(bare.toJson().value("last_completed_month"), QJsonValue(QJsonValue::Null));
    EXPECT_NE(bare.id, PeriodicMaintenanceConfig::fromJson(rows::parse(R"({"elevator_id": "e1", "is_active": false})")).id);

    // is_active and elevator_id have no default. Numbers must be whole: 2025.5 fails here, whereas
    // SmsMetrics would cut the fraction.
    const char* typeErrors[] = {
        R"({"elevator_id": "e1"})",
        R"({"elevator_id": "e1", "is_active": "true"})",
        R"({"is_active": true})",
        R"({"elevator_id": "e1", "is_active": true, "last_completed_month": "4"})",
        R"({"elevator_id": "e1", "is_active": true, "last_completed_year": 2025.5})",
    };
    for (const char* r : typeErrors)
        EXPECT_THROW(PeriodicMaintenanceConfig::fromJson(rows::parse(r)), Json::JsonTypeError) << r;
    EXPECT_THROW(PeriodicMaintenanceConfig::fromJson(rows::parse(R"({"elevator_id": "e1", "is_active": true, "created_at": "x"})")),
                 Json::JsonFormatError);

    // The constructor takes the required values directly and the rest as named options. The
    // creation time is left out and must still be valid.
    const PeriodicMaintenanceConfig made("e2", true, {.lastCompletedMonth = 12, .lastCompletedYear = 2024});
    EXPECT_EQ(made.lastCompletedYear, 2024);
    EXPECT_EQ(made.createdAt.isValid(), true);
}

TEST(PeriodicMaintenanceOverview, LinesAndPolicy)
{
    const QJsonObject row = rows::parse(R"({"elevator_id": "e1", "elevator_name": "A Blok Asansör 1",
        "building_name": "Güneş", "last_maintenance_date": "2025-04-10T06:00:00.000Z", "next_generation_date": null,
        "last_completed_month": 4, "last_completed_year": 2025, "maintenance_required": false, "is_active": true,
        "maintenance_months": [0], "off_season_fee_policy": "discount", "off_season_discounted_fee": 150.5})");
    const auto line = PeriodicMaintenanceOverview::fromJson(row);
    EXPECT_EQ(line.offSeasonFeePolicy, OffSeasonFeePolicy::discount);
    EXPECT_EQ(line.maintenanceMonths, QList<int>{0});
    EXPECT_EQ(line.toJson(), row);

    // An empty row is accepted, as no key is required. A line without flags counts as active and
    // in need of maintenance.
    const auto bare = PeriodicMaintenanceOverview::fromJson({});
    EXPECT_TRUE(bare.maintenanceRequired);
    EXPECT_TRUE(bare.isActive);
    EXPECT_FALSE(bare.offSeasonFeePolicy.has_value());
    EXPECT_FALSE(bare.maintenanceMonths.has_value());
    EXPECT_EQ(bare.toJson().value("off_season_fee_policy"), QJsonValue(QJsonValue::Null));

    // An unknown policy text falls back to full, and case matters, so "Discount" is unknown. A
    // missing policy stays without a value, so the two cases remain distinct.
    EXPECT_EQ(PeriodicMaintenanceOverview::fromJson({{"off_season_fee_policy", "Discount"}}).offSeasonFeePolicy,
              OffSeasonFeePolicy::full);
    EXPECT_EQ(PeriodicMaintenanceOverview::fromJson({{"off_season_fee_policy", "none"}}).offSeasonFeePolicy,
              OffSeasonFeePolicy::none);
    // A whole number is accepted for the fee and read as 150.0, but the text "150" is not.
    EXPECT_EQ(PeriodicMaintenanceOverview::fromJson({{"off_season_discounted_fee", 150}}).offSeasonDiscountedFee, 150.0);
    EXPECT_THROW(PeriodicMaintenanceOverview::fromJson({{"next_generation_date", "sonra"}}), Json::JsonFormatError);
    // The entries of the list are checked too, not just that it is an array.
    EXPECT_THROW(PeriodicMaintenanceOverview::fromJson({{"maintenance_months", QJsonArray{"3"}}}), Json::JsonTypeError);
    EXPECT_THROW(PeriodicMaintenanceOverview::fromJson({{"off_season_discounted_fee", "150"}}), Json::JsonTypeError);
}
