/*
 * Pins down how ElevatorTechnicalSpecs turns a stored JSON row into a record, writes it back,
 * copies it and judges it complete. Most tests build a small map, pass it to fromJson and look at
 * single fields, so the split between lenient fields (numbers, warranty end, type) and strict ones
 * (flags, texts) can be read from the cases. The later tests start from create and derive variants
 * with copyWith, which refreshes the update time while keeping the id. Equality and hashing leave
 * the time stamps out, and several comparisons here depend on that.
 */
#include "models/elevator_technical_specs.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QSet>

namespace {

// The flags for warranty, maintenance and VAT, like the type, are the opposite of what an empty
// map gives, so a key that is ignored shows up as a wrong value. The dates are in UTC with
// milliseconds because the row is later compared whole with the written map. 21:00Z on 30 April is
// midnight of 1 May at the three-hour offset of the firm's zone.
const char* fullSpecsRow = R"({
  "id": "8f1d6c7e-1b2a-4c3d-9e8f-0a1b2c3d4e5f",
  "serial_number": "SN-44", "block_name": "A Blok", "brand": "DORMIKAN", "model": "QORIN",
  "type": "freight", "capacity": 630, "speed": 1.6, "number_of_stops": 8, "rope_size": "10 mm",
  "has_gear": true, "has_motor": true, "monthly_fee": 1250.5, "has_warranty": true,
  "warranty_end_date": "2026-04-30T21:00:00.000Z", "include_in_maintenance": false, "include_vat": true,
  "created_at": "2025-01-02T00:04:05.006Z", "updated_at": "2025-02-03T04:05:06.007Z"
})";

} // namespace

TEST(ElevatorTechnicalSpecs, SnakeRowRoundTripsThroughTheMap)
{
    const QJsonObject row = rows::parse(fullSpecsRow);
    const ElevatorTechnicalSpecs s = ElevatorTechnicalSpecs::fromJson(row);
    EXPECT_EQ(s.type, ElevatorType::freight);
    EXPECT_EQ(s.capacity, 630);
    EXPECT_DOUBLE_EQ(s.speed, 1.6);
    EXPECT_FALSE(s.includeInMaintenance);
    EXPECT_TRUE(s.includeVat);
    // the written map is the same snake_case row, dates in the stored form
    EXPECT_EQ(s.toJson(), row);
}

TEST(ElevatorTechnicalSpecs, CamelFormMapReadsLikeTheRow)
{
    // Both maps carry the id "x1", so no generated id can make the records differ. They leave out
    // created_at and updated_at, which then come from the clock at two slightly different moments;
    // the comparison still holds because equality skips the time stamps.
    const ElevatorTechnicalSpecs camel = ElevatorTechnicalSpecs::fromJson(rows::parse(R"({
      "id": "x1", "serialNumber": "SN-44", "blockName": "A Blok", "brand": "B", "model": "M",
      "numberOfStops": 8, "ropeSize": "10 mm", "hasGear": true, "hasMotor": true, "monthlyFee": 900,
      "hasWarranty": true, "warrantyEndDate": "2026-04-30T21:00:00.000Z", "includeInMaintenance": false,
      "includeVat": true})"));
    const ElevatorTechnicalSpecs snake = ElevatorTechnicalSpecs::fromJson(rows::parse(R"({
      "id": "x1", "serial_number": "SN-44", "block_name": "A Blok", "brand": "B", "model": "M",
      "number_of_stops": 8, "rope_size": "10 mm", "has_gear": true, "has_motor": true, "monthly_fee": 900,
      "has_warranty": true, "warranty_end_date": "2026-04-30T21:00:00.000Z", "include_in_maintenance": false,
      "include_vat": true})"));
    EXPECT_EQ(camel, snake);
    EXPECT_DOUBLE_EQ(camel.monthlyFee, 900.0);

    // camelCase wins when both are there
    const auto both = ElevatorTechnicalSpecs::fromJson(rows::parse(R"({"serialNumber": "camel", "serial_number": "snake"})"));
    EXPECT_EQ(both.serialNumber, "camel");
}

TEST(ElevatorTechnicalSpecs, DefaultsOfAnEmptyMap)
{
    // Two reads of the same empty map show that a missing id is generated per call. 36 characters
    // is the length of a UUID text with hyphens and without braces.
    const ElevatorTechnicalSpecs a = ElevatorTechnicalSpecs::fromJson({});
    const ElevatorTechnicalSpecs b = ElevatorTechnicalSpecs::fromJson({});
    EXPECT_EQ(a.id.size(), 36);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.type, ElevatorType::passenger);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.speed, 0.0);
    EXPECT_EQ(a.ropeSize, QString());
    EXPECT_FALSE(a.hasGear);
    EXPECT_FALSE(a.hasWarranty);
    EXPECT_FALSE(a.warrantyEndDate.has_value());
    EXPECT_TRUE(a.includeInMaintenance);
    EXPECT_FALSE(a.includeVat);
    EXPECT_TRUE(rows::isAboutNow(a.createdAt));
    EXPECT_TRUE(rows::isAboutNow(a.updatedAt));
    // The key has to be present with an explicit null. QJsonObject gives an undefined value for a
    // missing key, and that would not equal this null.
    EXPECT_EQ(a.toJson().value("warranty_end_date"), QJsonValue(QJsonValue::Null));
}

TEST(ElevatorTechnicalSpecs, LenientNumbersAndType)
{
    // A numeric text is parsed only if the whole text is a number, so "630" gives 630 but "630 kg"
    // gives 0. Fractions are cut toward zero: 630.9 becomes 630 and -2.7 becomes -2, not -3. A
    // boolean is not taken as 1.
    struct Case {
        QJsonValue capacity;
        int expected;
    } cases[] = {
        {QJsonValue("630"), 630}, {QJsonValue(630.9), 630}, {QJsonValue("630 kg"), 0},
        {QJsonValue(true), 0},    {QJsonValue(-2.7), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElevatorTechnicalSpecs::fromJson({{"capacity", c.capacity}}).capacity, c.expected) << c.capacity;

    EXPECT_DOUBLE_EQ(ElevatorTechnicalSpecs::fromJson({{"speed", "1.75"}}).speed, 1.75);
    EXPECT_DOUBLE_EQ(ElevatorTechnicalSpecs::fromJson({{"speed", 2}}).speed, 2.0);
    EXPECT_DOUBLE_EQ(ElevatorTechnicalSpecs::fromJson({{"monthly_fee", "fast"}}).monthlyFee, 0.0);
    // Type names are matched with their case, and one that is not known falls back to passenger
    // instead of failing the row.
    EXPECT_EQ(ElevatorTechnicalSpecs::fromJson({{"type", "Freight"}}).type, ElevatorType::passenger);
    EXPECT_EQ(ElevatorTechnicalSpecs::fromJson({{"type", "hydraulic"}}).type, ElevatorType::hydraulic);
    // a stored rope size may be a number; the form's own key must be a text
    EXPECT_EQ(ElevatorTechnicalSpecs::fromJson({{"rope_size", 10}}).ropeSize, "10");
    EXPECT_THROW(ElevatorTechnicalSpecs::fromJson({{"ropeSize", 10}}), Json::JsonTypeError);
}

TEST(ElevatorTechnicalSpecs, WrongKindsAreErrors)
{
    // Flags and texts get none of the leniency that numbers have: neither "true" nor 1 passes for
    // a boolean, and 9123 is not turned into a serial number. Both key styles are mixed in, so the
    // strictness holds for either.
    const QJsonObject cases[] = {
        {{"has_gear", "true"}}, {{"hasWarranty", 1}},  {{"include_vat", "no"}},
        {{"brand", 5}},         {{"serialNumber", 9123}}, {{"id", 7}},
    };
    for (const QJsonObject& row : cases)
        EXPECT_THROW(ElevatorTechnicalSpecs::fromJson(row), Json::JsonTypeError) << row;
}

TEST(ElevatorTechnicalSpecs, WarrantyEndFromEpochSecondsMillisecondsOrText)
{
    // QDateTime compares moments and not zones, so this local-time value can be compared with
    // dates held in the firm's zone. The zone itself needs its own check through offsetFromUtc.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1767225600); // 2026-01-01 UTC
    // Both forms arrive under the same key without a unit, so the reader has to go by size:
    // 1767225600 is read as seconds and 1767225600000 as milliseconds of the same moment.
    const auto seconds = ElevatorTechnicalSpecs::fromJson({{"warranty_end_date", qint64(1767225600)}});
    const auto millis = ElevatorTechnicalSpecs::fromJson({{"warranty_end_date", qint64(1767225600) * 1000}});
    // Stops the test here if either date is missing, because the next lines dereference both
    // optionals.
    ASSERT_TRUE(seconds.warrantyEndDate && millis.warrantyEndDate);
    EXPECT_EQ(*seconds.warrantyEndDate, moment);
    EXPECT_EQ(*millis.warrantyEndDate, moment);
    EXPECT_EQ(seconds.warrantyEndDate->offsetFromUtc(), 3 * 3600) << "held in the firm's zone";

    // A warranty end that cannot be read means no warranty end, while an unreadable creation date
    // is replaced by the current time. Neither one fails the row.
    EXPECT_FALSE(ElevatorTechnicalSpecs::fromJson({{"warranty_end_date", "soon"}}).warrantyEndDate);
    EXPECT_FALSE(ElevatorTechnicalSpecs::fromJson({{"warranty_end_date", true}}).warrantyEndDate);
    EXPECT_TRUE(rows::isAboutNow(ElevatorTechnicalSpecs::fromJson({{"created_at", "yesterday"}}).createdAt));
}

TEST(ElevatorTechnicalSpecs, Validity)
{
    // A new record has its block, brand and model but still lacks serial number, capacity, stops,
    // rope size and speed, so it starts out invalid. The copy below fills just those.
    ElevatorTechnicalSpecs filled = ElevatorTechnicalSpecs::create(QStringLiteral("A Blok"));
    EXPECT_FALSE(filled.isValid());
    filled = filled.copyWith({.serialNumber = "SN", .capacity = 630, .numberOfStops = 5, .ropeSize = " ", .speed = 1.0});
    EXPECT_TRUE(filled.isValid()) << "a blank rope size counts as content, a fee of 0 is allowed";

    // Each entry spoils one field of a record known to be valid, so a failure points at that
    // field. The fee limit lies between 0, which passed above, and -0.01, which does not.
    const ElevatorTechnicalSpecs::Changes breaking[] = {
        {.speed = 0.0}, {.ropeSize = ""}, {.capacity = 0}, {.numberOfStops = -1}, {.monthlyFee = -0.01},
        {.serialNumber = ""}, {.brand = ""}, {.model = ""},
    };
    for (const auto& change : breaking)
        EXPECT_FALSE(filled.copyWith(change).isValid());
    // The block name is cleared directly on a copy, leaving the valid record and its other fields
    // as they were.
    ElevatorTechnicalSpecs noBlock = filled;
    noBlock.blockName.clear();
    EXPECT_FALSE(noBlock.isValid());
}

TEST(ElevatorTechnicalSpecs, CreateAndCopy)
{
    const ElevatorTechnicalSpecs s = ElevatorTechnicalSpecs::create(QStringLiteral("B Blok"));
    EXPECT_EQ(s.brand, "DORMIKAN");
    EXPECT_EQ(s.model, "QORIN");
    EXPECT_EQ(s.blockName, "B Blok");
    EXPECT_TRUE(s.includeInMaintenance);
    EXPECT_FALSE(s.includeVat);
    EXPECT_EQ(s.createdAt, s.updatedAt);
    EXPECT_NE(s.id, ElevatorTechnicalSpecs::create(QStringLiteral("B Blok")).id);

    // Moving the update time back two days makes the later "greater than" check certain, even if
    // the clock has not advanced between create and copyWith.
    ElevatorTechnicalSpecs old = s;
    old.updatedAt = old.updatedAt.addDays(-2);
    const ElevatorTechnicalSpecs same = old.copyWith({});
    EXPECT_EQ(same, old) << "time stamps do not count";
    EXPECT_EQ(qHash(same), qHash(old));
    EXPECT_GT(same.updatedAt, old.updatedAt);
    EXPECT_EQ(same.createdAt, old.createdAt);

    // The fields of Changes are named in their declaration order, as C++ requires for designated
    // initialisers. Whatever is not named keeps the value of the source record.
    const ElevatorTechnicalSpecs changed = old.copyWith({.brand = "X", .warrantyEndDate = FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 0))});
    EXPECT_EQ(changed.id, old.id);
    EXPECT_EQ(changed.blockName, old.blockName);
    EXPECT_EQ(changed.brand, "X");
    EXPECT_FALSE(changed == old);
    EXPECT_TRUE(changed.warrantyEndDate.has_value());
    // a change that is not given keeps the warranty end
    EXPECT_EQ(changed.copyWith({.brand = "Y"}).warrantyEndDate, changed.warrantyEndDate);

    // old and same are equal and hash alike, so they collapse into one entry; changed has another
    // brand and stays, which gives 2.
    QSet<ElevatorTechnicalSpecs> set{old, same, changed};
    EXPECT_EQ(set.size(), 2);
}

TEST(ElevatorTechnicalSpecs, DisplayNameAndTextForm)
{
    ElevatorTechnicalSpecs s = ElevatorTechnicalSpecs::create(QStringLiteral("A Blok"));
    // An empty serial number leaves the part after the dash blank, "9123" is replaced by the word
    // for unknown, and "SN-1" is shown as it is.
    EXPECT_EQ(s.displayName(), "A Blok - ");
    s = s.copyWith({.serialNumber = "9123"});
    EXPECT_EQ(s.displayName(), "A Blok - Bilinmiyor");
    s = s.copyWith({.serialNumber = "SN-1", .monthlyFee = 1500.0});
    EXPECT_EQ(s.displayName(), "A Blok - SN-1");
    EXPECT_EQ(s.toString(), "ElevatorTechnicalSpecs(A Blok - SN-1: DORMIKAN QORIN, 1500.0 TL/ay)");
}
