/*
 * Pins down how Building, Block and City turn JSON into values and back. The building tests for
 * reading, round trip and copying share one full row, so a change to that fixture shifts the
 * expectations of all three. Reading a building is lenient about the scalars tried here, replacing
 * unusable ones with a default or nothing, yet a nested record of the wrong kind throws. City
 * throws on its wrong or missing fields as well. Dates pass through the firm's clock, so expected
 * UTC texts differ from wall times.
 */
#include "models/block.h"
#include "models/building.h"
#include "models/city.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QJsonArray>
#include <QSet>

namespace {

// Mixes kinds on purpose: longitude is a string, is_active a number, is_confirmed upper-case text,
// and elevator_ids holds a null and a number, so one read exercises several conversions.
const char* fullBuildingRow = R"({
  "id": "b1", "name": "Güneş Apt.", "address": "Moda Cad. 1", "district": "Kadıköy", "province": "İstanbul",
  "number_of_floors": 12, "number_of_blocks": 2, "type": "hotel", "elevator_ids": ["e1", null, 3],
  "manager": {"id": "c1", "name": "Ayşe", "is_active": true, "customer_code": "M-1"},
  "primary_technician_id": "t1", "technician": {"id": "t1", "name": "Mehmet"},
  "created_at": "2023-12-31T21:00:00.000Z", "updated_at": "2025-01-01T00:00:00.000Z",
  "latitude": 40.98, "longitude": "29.02", "geocoded_at": "2024-05-05T10:00:00.000Z",
  "geocoding_source": "gazetteer", "geocoding_confidence": 0.8, "formatted_address": "Moda, Kadıköy",
  "is_confirmed": "TRUE", "is_active": 1, "status": "", "deactivation_date": null, "deactivation_reason": "",
  "maintenance_number": "", "last_coordinate_update": "2024-05-05T10:00:00.000Z", "coordinate_update_count": 2,
  "tax_number": " 9123 ", "tax_office": "Vergi Dairesi"
})";

} // namespace

TEST(Building, FullSnakeRow)
{
    const Building b = Building::fromJson(rows::parse(fullBuildingRow));
    EXPECT_EQ(b.numberOfFloors, 12);
    EXPECT_EQ(b.type, BuildingType::hotel);
    // Elements are converted rather than skipped: null becomes an empty string and 3 becomes "3",
    // so the list keeps its length and positions.
    EXPECT_EQ(b.elevatorIds, (QStringList{"e1", "", "3"}));
    ASSERT_TRUE(b.manager.has_value());
    EXPECT_EQ(b.manager->fullName, "Ayşe");
    EXPECT_EQ(b.manager->customerCode, "M-1");
    ASSERT_TRUE(b.technician.has_value());
    EXPECT_EQ(b.longitude, 29.02);
    EXPECT_EQ(b.isConfirmed, true);
    EXPECT_TRUE(b.isActive);
    // An empty status counts as not given and becomes "active"; the empty maintenance number
    // likewise becomes "0000".
    EXPECT_EQ(b.status, "active");
    EXPECT_EQ(b.maintenanceNumber, "0000");
    // Both tax fields of the row read as absent, whereas the tests below keep "1234567890" and a
    // trimmed "Kadıköy".
    EXPECT_FALSE(b.taxNumber.has_value());
    EXPECT_FALSE(b.taxOffice.has_value());
    EXPECT_EQ(b.toString(), "Building(id: b1, name: Güneş Apt., type: BuildingType.hotel)");
}

TEST(Building, MixedMapRoundTrip)
{
    const Building b = Building::fromJson(rows::parse(fullBuildingRow));
    const QJsonObject map = b.toJson();
    // The written map mixes key styles and carries the type with its "BuildingType." prefix, so
    // the reader has to accept that prefix for the round trip to hold.
    EXPECT_EQ(map.value("type"), "BuildingType.hotel");
    EXPECT_EQ(map.value("numberOfFloors"), 12);
    EXPECT_EQ(map.value("is_confirmed"), true);
    EXPECT_EQ(map.value("geocoded_at"), "2024-05-05T10:00:00.000Z");
    EXPECT_FALSE(map.contains("technician"));
    EXPECT_EQ(map.value("manager").toObject().value("fullName"), "Ayşe");
    // A missing key would give an undefined value, which differs from null, so this also proves
    // that the key is written.
    EXPECT_EQ(map.value("tax_number"), QJsonValue(QJsonValue::Null));
    // every written key is one the reader accepts
    EXPECT_EQ(Building::fromJson(map).toJson(), map);

    // The reader takes camelCase spellings too; toJson needs that, since it writes numberOfFloors
    // beside is_confirmed.
    const Building camel = Building::fromJson(rows::parse(R"({"numberOfFloors": "7", "elevatorIds": ["x"],
        "primaryTechnicianId": "t9", "taxNumber": "1234567890", "isActive": false, "maintenanceNumber": "0042"})"));
    EXPECT_EQ(camel.numberOfFloors, 7);
    EXPECT_EQ(camel.elevatorIds, QStringList{"x"});
    EXPECT_EQ(camel.primaryTechnicianId, "t9");
    EXPECT_EQ(camel.taxNumber, "1234567890");
    EXPECT_FALSE(camel.isActive);
    EXPECT_EQ(camel.maintenanceNumber, "0042");
}

TEST(Building, TolerantValues)
{
    // As text, "TRUE" and "1" count as true but "yes" does not; as a number, 1 is true and 2 is
    // false. Null falls back to true, so a building without a stated flag is active.
    struct Flag {
        QJsonValue value;
        bool expected;
    } flags[] = {{"TRUE", true}, {"1", true}, {"yes", false}, {1, true}, {2, false}, {false, false},
                 {QJsonValue(QJsonValue::Null), true}};
    for (const Flag& f : flags)
        EXPECT_EQ(Building::fromJson({{"is_active", f.value}}).isActive, f.expected) << f.value;
    // Unlike is_active, a missing confirmation stays unset instead of taking a default, and
    // canUpdateCoordinates depends on telling the two apart.
    EXPECT_FALSE(Building::fromJson({}).isConfirmed.has_value());

    // Case is ignored for "HOTEL" and "Office", and text that matches no type falls back to
    // apartment instead of failing.
    struct Type {
        const char* text;
        BuildingType expected;
    } types[] = {{"BuildingType.hotel", BuildingType::hotel}, {"HOTEL", BuildingType::hotel}, {"Office", BuildingType::office},
                 {"villa", BuildingType::apartment}, {"buildingtype.mall", BuildingType::apartment}};
    for (const Type& t : types)
        EXPECT_EQ(Building::fromJson({{"type", t.text}}).type, t.expected) << t.text;

    EXPECT_EQ(Building::fromJson({{"number_of_floors", "12"}}).numberOfFloors, 12);
    EXPECT_EQ(Building::fromJson({{"number_of_floors", 12.5}}).numberOfFloors, 0) << "a real is no whole number";
    EXPECT_EQ(Building::fromJson({{"latitude", "kuzey"}}).latitude, std::nullopt);
    // An unreadable date becomes the current time, hence the approximate comparison. The optional
    // deactivation date does the same when its text is unreadable, and stays empty only when
    // nothing is given.
    EXPECT_TRUE(rows::isAboutNow(Building::fromJson({{"created_at", "bir gün"}}).createdAt));
    EXPECT_TRUE(rows::isAboutNow(*Building::fromJson({{"deactivation_date", "bilinmiyor"}}).deactivationDate));
    EXPECT_FALSE(Building::fromJson({}).deactivationDate.has_value());
    EXPECT_EQ(Building::fromJson({{"id", 42}}).id, "42");
    EXPECT_EQ(Building::fromJson({{"tax_office", "  Kadıköy  "}}).taxOffice, "Kadıköy");
    EXPECT_EQ(Building::fromJson({{"tax_number", "   "}}).taxNumber, std::nullopt);

    // Leniency ends at nested records: a string or an array in place of an object is a type error.
    // An unreadable created_at inside manager is a format error, although the building's own
    // created_at would fall back to now.
    EXPECT_THROW(Building::fromJson({{"manager", "Ayşe"}}), Json::JsonTypeError);
    EXPECT_THROW(Building::fromJson({{"technician", QJsonArray{1}}}), Json::JsonTypeError);
    EXPECT_THROW(Building::fromJson(rows::parse(R"({"manager": {"created_at": "yok"}})")), Json::JsonFormatError);
}

// The wait applies only to a confirmed building with a known last update; if either is missing, or
// the building is unconfirmed, the update is allowed at once.
TEST(Building, CoordinateUpdateAfterSixMonths)
{
    // A fixed now keeps the day counts exact. Six calendar months back is 1 January, 181 days
    // earlier, yet 182 days is still refused and 183 allowed, so the limit counts days, not
    // months.
    const QDateTime now = FirmTime::wallTime(QDate(2025, 7, 1), QTime(12, 0));
    struct Case {
        std::optional<bool> confirmed;
        std::optional<int> daysAgo;
        bool allowed;
    } cases[] = {
        {true, 182, false}, {true, 183, true}, {true, 0, false}, {false, 10, true},
        {std::nullopt, 10, true}, {true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        Building b;
        b.isConfirmed = c.confirmed;
        if (c.daysAgo)
            b.lastCoordinateUpdate = now.addDays(-*c.daysAgo);
        EXPECT_EQ(b.canUpdateCoordinates(now), c.allowed) << c.daysAgo.value_or(-1);
    }
}

TEST(Building, CopyKeepsWhatIsNotGiven)
{
    const Building b = Building::fromJson(rows::parse(fullBuildingRow));
    // Designated initializers must follow the declaration order of the fields, so a further
    // override has to be inserted at its place in that order.
    const Building c = b.copyWith({.isConfirmed = false, .name = "Ay Apt.", .taxNumber = "1111111111",
                                   .type = BuildingType::office});
    EXPECT_EQ(c.name, "Ay Apt.");
    EXPECT_EQ(c.isConfirmed, false);
    EXPECT_EQ(c.taxNumber, "1111111111");
    EXPECT_EQ(c.type, BuildingType::office);
    EXPECT_EQ(c.id, b.id);
    EXPECT_EQ(c.geocodedAt, b.geocodedAt);
    EXPECT_EQ(c.manager->id, "c1");
}

TEST(Block, CamelMap)
{
    const Block block{"bl1", "A Blok", "b1", "Ön", false, {"e1", "e2"},
                      FirmTime::wallTime(QDate(2025, 1, 1), QTime(0, 0)), FirmTime::wallTime(QDate(2025, 1, 2), QTime(0, 0))};
    // Midnight on 1 January in firm time is 21:00 UTC on the day before, so the expected text
    // falls in 2024.
    EXPECT_EQ(block.toJson(), rows::parse(R"({"id": "bl1", "name": "A Blok", "buildingId": "b1", "description": "Ön",
        "includeInMaintenance": false, "elevatorIds": ["e1", "e2"], "createdAt": "2024-12-31T21:00:00.000Z",
        "updatedAt": "2025-01-01T21:00:00.000Z"})"));
}

TEST(City, ReadEqualityAndHash)
{
    // The two cities differ only in districts, and still must be equal and hash alike; otherwise
    // the set below would hold two entries instead of one.
    const City a = City::fromJson(rows::parse(R"({"name": "İzmir", "plateCode": "35", "districts": ["Konak", "Bornova"]})"));
    const City b = City::fromJson(rows::parse(R"({"name": "İzmir", "plateCode": "35", "districts": []})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<City>({a, b}).size(), 1);
    EXPECT_EQ(a.toString(), "City(name: İzmir, plateCode: 35, districts: 2)");
    // Compares the district lists directly, because city equality would not notice a lost
    // district.
    EXPECT_EQ(City::fromJson(a.toJson()).districts, a.districts);

    // Each row breaks one rule: a numeric plate code, no districts, a district that is not text,
    // and no name. None of them is converted or defaulted.
    const char* bad[] = {
        R"({"name": "İzmir", "plateCode": 35, "districts": []})",
        R"({"name": "İzmir", "plateCode": "35"})",
        R"({"name": "İzmir", "plateCode": "35", "districts": ["Konak", 1]})",
        R"({"plateCode": "35", "districts": []})",
    };
    for (const char* row : bad)
        EXPECT_THROW(City::fromJson(rows::parse(row)), Json::JsonTypeError) << row;
}
