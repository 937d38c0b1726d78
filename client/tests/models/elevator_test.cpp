/*
 * Exercises Elevator from a database row to the answers the rest of the program asks of it:
 * monthly fee, maintenance month, warranty state and block name. A row is read in two layers,
 * where values inside technical_specifications take precedence over the columns beside them. The
 * map written by toJson uses other keys and number codes, so it does not restore a full elevator
 * when read again. Fee and warranty tests skip the reading and set fields on a plain Elevator,
 * with the month or the current time passed in, which keeps their results independent of the
 * clock.
 */
#include "models/elevator.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QJsonArray>

namespace {

// The fee is given twice on purpose: 900 as a column and "1000.5" as a text in the specifications,
// so the test can tell which one was used. Dates appear with and without a trailing Z; those
// without are read as wall time in the firm's zone.
const char* fullElevatorRow = R"({
  "id": "e1", "building_id": "b1", "building_name": "Güneş Apt.", "serial_number": "SN-1",
  "manufacturer": "DORMIKAN", "model": "QORIN", "custom_label": "A Blok Asansör 1", "province": "İstanbul",
  "district": "Kadıköy", "address": "Moda Cad. 1", "building_address": "Moda", "elevator_type": "freight",
  "label_color": "yellow", "capacity_kg": 630, "floors_served": 8, "monthly_maintenance_fee": 900,
  "last_maintenance_date": "2025-03-01T09:00:00.000", "last_inspection_date": "2025-01-15T09:00:00.000Z",
  "installation_date": "2020-05-05T00:00:00.000", "warranty_end_date": "2026-01-01T00:00:00.000",
  "created_at": "2024-01-01T00:00:00.000", "updated_at": "2025-03-01T09:00:00.000",
  "include_in_maintenance": false, "issue_ids": ["i1"], "maintenance_ids": ["m1", "m2"],
  "status": "outOfService", "needs_maintenance": true, "location_in_building": "Arka", "building_info": "B",
  "block_id": "bl1", "elevator_code": "EL-7", "is_active": false, "notes": "not",
  "manager_name": "Ayşe", "manager_contact": "0532", "maintenance_months": [3, 6, 9, 12],
  "off_season_fee_policy": "discount", "off_season_discounted_fee": 250,
  "technical_specifications": {"monthly_maintenance_fee": "1000.5", "includeVAT": false, "hasWarranty": true,
    "speed": 1.6, "hasGear": true, "ropeSize": "10 mm", "hasMotor": false,
    "contract_start_date": "2024-02-01T00:00:00.000", "contract_end_date": "2025-02-01T00:00:00.000"}
})";

// Fixes the normal fee at 1000 so that the result alone reveals the branch taken: 1000 is the full
// fee, 0 no fee, and other amounts can only come from the discounted fee.
Elevator withMonths(std::optional<QList<int>> months, std::optional<QString> policy,
                    std::optional<double> discounted = std::nullopt)
{
    Elevator e;
    e.monthlyMaintenanceFee = 1000;
    e.maintenanceMonths = std::move(months);
    e.offSeasonFeePolicy = std::move(policy);
    e.offSeasonDiscountedFee = discounted;
    return e;
}

} // namespace

TEST(Elevator, FullRow)
{
    const Elevator e = Elevator::fromJson(rows::parse(fullElevatorRow));
    // The brand is filled from the manufacturer column, and the name from custom_label, which is
    // also kept unchanged in rawCustomLabel.
    EXPECT_EQ(e.brand, "DORMIKAN");
    EXPECT_EQ(e.name, "A Blok Asansör 1");
    EXPECT_EQ(e.rawCustomLabel, "A Blok Asansör 1");
    EXPECT_EQ(e.type, ElevatorType::freight);
    EXPECT_EQ(e.labelColor, LabelColor::yellow);
    EXPECT_DOUBLE_EQ(e.monthlyMaintenanceFee, 1000.5) << "the specification's fee comes first";
    EXPECT_FALSE(e.includeInMaintenance);
    EXPECT_FALSE(e.includeVAT);
    EXPECT_TRUE(e.hasWarranty);
    EXPECT_EQ(e.hasGear, true);
    EXPECT_EQ(e.hasMotor, false);
    EXPECT_DOUBLE_EQ(e.speed, 1.6);
    EXPECT_EQ(e.contractStart, FirmTime::wallTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(e.contractEnd, FirmTime::wallTime(QDate(2025, 2, 1), QTime(0, 0)));
    // The extra parentheses hold the list together; without them the preprocessor would split the
    // macro's arguments at its commas.
    EXPECT_EQ(e.maintenanceMonths, (QList<int>{3, 6, 9, 12}));
    EXPECT_EQ(e.offSeasonDiscountedFee, 250.0);
    EXPECT_FALSE(e.isActive);
    EXPECT_EQ(e.blockName(), "A Blok");

    const QJsonObject map = e.toJson();
    // The written map stores enums as numbers, freight as 1 and yellow as 3, where the row has
    // their names.
    EXPECT_EQ(map.value("type"), 1);
    EXPECT_EQ(map.value("labelColor"), 3);
    EXPECT_EQ(map.value("custom_label"), "A Blok Asansör 1");
    EXPECT_EQ(map.value("isActiveField"), false);
    EXPECT_EQ(map.value("lastPeriodicControl"), "2025-01-15T09:00:00.000Z");
    EXPECT_EQ(map.value("maintenanceMonths"), (QJsonArray{3, 6, 9, 12}));
    // Pins the number of keys, so adding or dropping one in toJson has to be acknowledged here.
    EXPECT_EQ(map.size(), 47);
    // the map is no row: only the shared keys come back
    const Elevator back = Elevator::fromJson(map);
    EXPECT_EQ(back.model, "QORIN");
    EXPECT_EQ(back.rawCustomLabel, "A Blok Asansör 1");
    // fromJson does not find the brand and the building name in the written map under the keys it
    // reads, so "DORMIKAN" becomes an empty text and "Güneş Apt." the default building. Saving
    // such a record again would lose both.
    EXPECT_EQ(back.brand, "");
    EXPECT_EQ(back.buildingName, "Unknown Building");
}

TEST(Elevator, DefaultsOfAMinimalRow)
{
    const Elevator e = Elevator::fromJson({});
    EXPECT_EQ(e.buildingName, "Unknown Building");
    // The name gets a default, but rawCustomLabel stays empty, so code can still tell an
    // unlabelled elevator from one whose label is really "Asansör".
    EXPECT_EQ(e.name, "Asansör");
    EXPECT_FALSE(e.rawCustomLabel.has_value());
    EXPECT_EQ(e.type, ElevatorType::passenger);
    EXPECT_EQ(e.labelColor, LabelColor::green);
    EXPECT_EQ(e.status, "active");
    EXPECT_EQ(e.managerName, "Belirtilmemiş");
    EXPECT_TRUE(e.includeInMaintenance);
    // VAT is included by default here, the reverse of ElevatorTechnicalSpecs, where a missing flag
    // means false.
    EXPECT_TRUE(e.includeVAT);
    EXPECT_FALSE(e.hasWarranty);
    EXPECT_TRUE(e.isActive);
    EXPECT_FALSE(e.maintenanceMonths.has_value());
    EXPECT_TRUE(rows::isAboutNow(e.contractStart));
    // A tolerance of 0 makes this an exact check: without contract dates the contract runs from
    // now for 365 days. createDefault further down counts one calendar year instead.
    EXPECT_NEAR(e.contractStart.daysTo(e.contractEnd), 365, 0);
    EXPECT_EQ(e.toJson().value("maintenanceMonths"), QJsonValue(QJsonValue::Null));
}

TEST(Elevator, LenientValuesAndOddRows)
{
    // Each row comes with its own check because the cases touch different fields. Unknown or
    // wrongly cased names fall back to the default, a discounted fee of 0 counts as no discounted
    // fee, and broken specification text is treated like absent specifications. The last case sets
    // the maintenance flag both ways, and the specification's value wins over the column's.
    struct Case {
        const char* row;
        std::function<void(const Elevator&)> check;
    } cases[] = {
        {R"({"label_color": "RED"})", [](const Elevator& e) { EXPECT_EQ(e.labelColor, LabelColor::green); }},
        {R"({"elevator_type": "Freight"})", [](const Elevator& e) { EXPECT_EQ(e.type, ElevatorType::passenger); }},
        {R"({"off_season_discounted_fee": 0})", [](const Elevator& e) { EXPECT_FALSE(e.offSeasonDiscountedFee); }},
        {R"({"off_season_discounted_fee": "150.5"})", [](const Elevator& e) { EXPECT_EQ(e.offSeasonDiscountedFee, 150.5); }},
        {R"({"capacity_kg": "630"})", [](const Elevator& e) { EXPECT_EQ(e.capacity, 630); }},
        {R"({"capacity_kg": 630.7, "floors_served": "many"})", [](const Elevator& e) {
             // 630.7 is cut to 630, not rounded to 631, and a text that is no number becomes 0.
             EXPECT_EQ(e.capacity, 630);
             EXPECT_EQ(e.numberOfStops, 0);
         }},
        {R"({"monthly_maintenance_fee": "1200"})", [](const Elevator& e) { EXPECT_EQ(e.monthlyMaintenanceFee, 1200.0); }},
        {R"({"warranty_end_date": "yakında"})", [](const Elevator& e) { EXPECT_FALSE(e.warrantyEnd); }},
        {R"({"technical_specifications": "{\"speed\": 2.5, \"includeVAT\": false}"})", [](const Elevator& e) {
             // The specifications may also be stored as a text holding JSON; it is parsed first
             // and then read like a nested object.
             EXPECT_EQ(e.speed, 2.5);
             EXPECT_FALSE(e.includeVAT);
         }},
        {R"({"technical_specifications": "{bozuk"})", [](const Elevator& e) { EXPECT_EQ(e.speed, 0.0); }},
        {R"({"installation_date": "2021-04-04T00:00:00.000"})", [](const Elevator& e) {
             // Without a contract start in the specifications, the installation date stands in for
             // it.
             EXPECT_EQ(e.contractStart, FirmTime::wallTime(QDate(2021, 4, 4), QTime(0, 0)));
         }},
        {R"({"installation_date": "2021-04-04T00:00:00.000", "technical_specifications": {"contract_start_date": "not a date",
             "contractStartDate": "2022-01-01T00:00:00.000"}})", [](const Elevator& e) {
             // The unreadable snake_case date is passed over and the search goes on to the
             // camelCase key, which still comes before the installation date: 2022 is taken, not
             // 2021.
             EXPECT_EQ(e.contractStart, FirmTime::wallTime(QDate(2022, 1, 1), QTime(0, 0)));
         }},
        {R"({"technical_specifications": {"contract_info": {"contract_end_date": "2027-06-30T00:00:00.000"}}})",
         [](const Elevator& e) { EXPECT_EQ(e.contractEnd, FirmTime::wallTime(QDate(2027, 6, 30), QTime(0, 0))); }},
        {R"({"include_in_maintenance": false, "technical_specifications": {"includeInMaintenance": true}})",
         [](const Elevator& e) { EXPECT_TRUE(e.includeInMaintenance); }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so a failure would report the lambda's line only; the
        // trace adds the row that was being read.
        SCOPED_TRACE(c.row);
        c.check(Elevator::fromJson(rows::parse(c.row)));
    }
}

TEST(Elevator, WrongKindsFailTheRow)
{
    // Texts, lists, flags and the creation date must have the right JSON kind, unlike the capacity
    // and the fee. One bad element is enough to reject a list, as with the "6" beside the 3, and
    // 3.5 is not cut to a month.
    const char* typeErrors[] = {
        R"({"serial_number": 9123})",    R"({"custom_label": 1})",         R"({"maintenance_months": [3, "6"]})",
        R"({"maintenance_months": [3.5]})", R"({"issue_ids": [1]})",       R"({"created_at": 20250101})",
        R"({"is_active": "true"})",      R"({"technical_specifications": {"hasWarranty": "yes"}})",
    };
    for (const char* row : typeErrors)
        EXPECT_THROW(Elevator::fromJson(rows::parse(row)), Json::JsonTypeError) << row;
    // A value of the right kind whose text is no date raises the format error instead of the type
    // error. This includes a well-shaped text with month 13. The warranty end is more forgiving
    // and simply stays empty.
    EXPECT_THROW(Elevator::fromJson(rows::parse(R"({"created_at": "geçen yıl"})")), Json::JsonFormatError);
    EXPECT_THROW(Elevator::fromJson(rows::parse(R"({"last_maintenance_date": "2025-13-01"})")), Json::JsonFormatError);
}

TEST(Elevator, MaintenanceMonthsAndFees)
{
    using Months = std::optional<QList<int>>;
    // No list means maintenance all year, a list containing 0 means none even if the month is
    // listed too, and otherwise the month has to be in the list. A listed month costs the full
    // 1000; for other months the policy decides. With {3, 6, 9, 12} and a discounted fee of 250,
    // month 5 costs 250 and month 6 costs 1000. A missing or unknown policy means no fee beside
    // {0} but the full fee beside chosen months, and "discount" without an amount gives 0.
    struct Case {
        Months months;
        std::optional<QString> policy;
        std::optional<double> discounted;
        int month;
        bool maintenance;
        double fee;
    } cases[] = {
        // all-year maintenance
        {std::nullopt, std::nullopt, std::nullopt, 5, true, 1000},
        {std::nullopt, "none", std::nullopt, 5, true, 1000},
        // no maintenance at all
        {QList<int>{0}, "none", std::nullopt, 5, false, 0},
        {QList<int>{0}, std::nullopt, std::nullopt, 5, false, 0},
        {QList<int>{0}, "full", std::nullopt, 5, false, 1000},
        {QList<int>{0}, "discount", 250.0, 5, false, 250},
        {QList<int>{0}, "discount", std::nullopt, 5, false, 0},
        {QList<int>{0}, "Full", std::nullopt, 5, false, 0},
        {QList<int>{0, 5}, "full", std::nullopt, 5, false, 1000},
        // chosen months
        {QList<int>{3, 6, 9, 12}, std::nullopt, std::nullopt, 5, false, 1000},
        {QList<int>{3, 6, 9, 12}, "none", std::nullopt, 5, false, 0},
        {QList<int>{3, 6, 9, 12}, "discount", 250.0, 5, false, 250},
        {QList<int>{3, 6, 9, 12}, "discount", std::nullopt, 5, false, 0},
        {QList<int>{3, 6, 9, 12}, "odd", std::nullopt, 5, false, 1000},
        {QList<int>{3, 6, 9, 12}, "none", std::nullopt, 6, true, 1000},
        {QList<int>{3, 6, 9, 12}, "discount", 250.0, 6, true, 1000},
        // an empty list: every month has maintenance, yet no month is listed for the fee
        {QList<int>{}, "none", std::nullopt, 5, true, 0},
        {QList<int>{}, std::nullopt, std::nullopt, 5, true, 1000},
        {QList<int>{}, "discount", 300.0, 1, true, 300},
    };
    for (const Case& c : cases) {
        const Elevator e = withMonths(c.months, c.policy, c.discounted);
        // "none?" marks a policy that is not set, which behaves differently from the stored policy
        // "none". Of the months only the count is shown.
        SCOPED_TRACE(QStringLiteral("months %1 policy %2 month %3")
                         .arg(c.months ? QString::number(c.months->size()) : "none", c.policy.value_or("none?"),
                              QString::number(c.month))
                         .toStdString());
        // The two answers are checked apart because neither follows from the other: {0} with
        // "full" has no maintenance yet costs 1000, while an empty list with "none" has
        // maintenance and costs 0.
        EXPECT_EQ(e.isMaintenanceMonth(c.month), c.maintenance);
        EXPECT_DOUBLE_EQ(e.calculateFeeForMonth(c.month), c.fee);
    }
}

TEST(Elevator, WarrantyAtItsBoundaries)
{
    // A fixed current time puts the cases exactly on the limits. With 30 days left the warranty is
    // reported as ending, and the 5 extra hours do not raise the count to 31; with 31 days it is
    // still plainly valid. One hour left shows 0 days but remains active. Without an end date the
    // flag alone does not make a warranty.
    const QDateTime now = FirmTime::wallTime(QDate(2025, 6, 1), QTime(12, 0));
    struct Case {
        bool hasWarranty;
        std::optional<QDateTime> end;
        QString status;
        quint32 color;
        bool active;
    } cases[] = {
        {true, now.addDays(30).addSecs(5 * 3600), "Garantisi Bitiyor (30 gün)", 0xFFFFC107, true},
        {true, now.addDays(31), "Garantili", 0xFF4CAF50, true},
        {true, now.addSecs(3600), "Garantisi Bitiyor (0 gün)", 0xFFFFC107, true},
        {true, now.addDays(-1), "Garantisi Bitmiş", 0xFFFF9800, false},
        {false, now.addDays(100), "Garantisiz", 0xFFF44336, false},
        {true, std::nullopt, "Garantisiz", 0xFFF44336, false},
    };
    for (const Case& c : cases) {
        Elevator e;
        e.hasWarranty = c.hasWarranty;
        e.warrantyEnd = c.end;
        EXPECT_EQ(e.warrantyStatus(now), c.status);
        EXPECT_EQ(e.warrantyColor(now), c.color) << c.status;
        EXPECT_EQ(e.isWarrantyActive(now), c.active) << c.status;
    }
}

TEST(Elevator, BlockNameCopyAndDefault)
{
    // The block is the part of the label before the word "Asansör". If nothing stands before it,
    // or the word is missing as in "Blok C", the block name is empty.
    struct Case {
        std::optional<QString> label;
        QString block;
    } cases[] = {{"B Blok Asansör 2", "B Blok"}, {"Asansör 1", ""}, {std::nullopt, ""}, {"B Blok Asansör", "B Blok"},
                 {"Blok C", ""}};
    for (const Case& c : cases) {
        Elevator e;
        e.rawCustomLabel = c.label;
        EXPECT_EQ(e.blockName(), c.block);
    }

    Elevator e = Elevator::fromJson(rows::parse(fullElevatorRow));
    // Optional fields such as the months can be replaced through copyWith, but an option left out
    // means "keep", not "clear".
    const Elevator copy = e.copyWith({.id = "e2", .labelColor = LabelColor::red, .maintenanceMonths = QList<int>{0},
                                      .offSeasonFeePolicy = "full"});
    EXPECT_EQ(copy.id, "e2");
    EXPECT_EQ(copy.labelColor, LabelColor::red);
    EXPECT_EQ(copy.maintenanceMonths, QList<int>{0});
    EXPECT_EQ(copy.notes, "not") << "an option not given keeps its value";
    EXPECT_EQ(copy.buildingId, "b1");
    EXPECT_EQ(e.copyWith({}).offSeasonDiscountedFee, 250.0);

    // The default elevator is a placeholder with its own texts, different from those an empty row
    // yields: its name is "Unknown Elevator" and not "Asansör".
    const Elevator d = Elevator::createDefault();
    EXPECT_EQ(d.id, "default_id");
    EXPECT_EQ(d.name, "Unknown Elevator");
    EXPECT_EQ(d.brand, "Unknown");
    EXPECT_EQ(d.hasMotor, true);
    EXPECT_EQ(d.hasGear, false);
    // The contract ends at midnight, firm time, on the same calendar day next year.
    EXPECT_EQ(d.contractEnd, FirmTime::wallTime(FirmTime::today().addYears(1), QTime(0, 0)));
    EXPECT_FALSE(d.maintenanceMonths.has_value());
    EXPECT_FALSE(d.warrantyEnd.has_value());
}

TEST(LabelColor, LabelsAndPeriodicExclusion)
{
    EXPECT_EQ(displayName(LabelColor::yellow), "Sarı Etiket");
    EXPECT_EQ(enumTextForm(LabelColor::red), "LabelColor.red");
    EXPECT_EQ(displayName(ElevatorType::dumbwaiter), "Yemek");
    // Runs over the whole enum, so a colour added later is covered as well and must count as
    // included unless this condition is extended.
    for (LabelColor c : enumValues<LabelColor>())
        EXPECT_EQ(isExcludedFromPeriodicMaintenance(c), c == LabelColor::red || c == LabelColor::yellow);
}
