/*
 * Checks how rows of JSON become Elevator values, singly and in long lists. Single rows go through
 * mapFromDatabase, with tables of cases for derived names, defaults, and values of the wrong kind.
 * Long lists go through mapList and through readListReply with finishList, and have to give the
 * same elevators, log lines and failure as mapping the rows one by one. The last test checks the
 * splitting of a reply's text against a whole parse by Qt. Wherever a default depends on the time,
 * a fixed moment is passed in, so the results do not change with the day.
 */
#include "services/supabase/elevator_rows.h"

#include "support/wait_for.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The row holds just the columns a case is about; elevatorRow adds the id and building. The name
// goes into the trace, so that a failed check tells its case.
struct ElevatorRowCase {
    const char* name;
    QJsonObject row;
    std::function<void(const Elevator&)> check;
};

// Columns in extra replace the basic ones of the same key, because QJsonObject::insert overwrites.
QJsonObject elevatorRow(const QJsonObject& extra)
{
    QJsonObject row{{"id", "e1"}, {"building_id", "b1"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Noon, so that a default taken from the moment differs from one taken from the day: an unreadable
// installation date gives 12:00 on this day, a default contract end gives midnight a year on.
const QDateTime kNow = FirmTime::wallTime(QDate(2025, 6, 10), QTime(12, 0));

} // namespace

TEST(ElevatorRows, ReadsEachColumnByItsKind)
{
    const ElevatorRowCase cases[] = {
        {"a plain label in a named block",
         {{"custom_label", "Ana"}, {"block_name", "A Blok"}, {"serial_number", "4521"}},
         [](const Elevator& e) {
             // Block name, "Asansör" and serial number make the name. The label is not lost: it
             // stays in rawCustomLabel.
             EXPECT_EQ(e.name, "A Blok Asansör 4521");
             EXPECT_EQ(e.rawCustomLabel, QString("Ana"));
         }},
        {"a label that already names the elevator",
         {{"custom_label", "A Blok Asansör 1"}, {"block_name", "A Blok"}},
         [](const Elevator& e) { EXPECT_EQ(e.name, "A Blok Asansör 1"); }},
        {"no block name",
         {{"custom_label", "Ana"}, {"block_name", ""}},
         [](const Elevator& e) { EXPECT_EQ(e.name, "Ana"); }},
        {"no label", {{"block_name", "A Blok"}}, [](const Elevator& e) { EXPECT_EQ(e.name, ""); }},
        {"the name stands in for a missing label",
         {{"name", "Yük"}},
         [](const Elevator& e) { EXPECT_EQ(e.name, "Yük"); }},
        {"colour in capitals",
         {{"label_color", "RED"}},
         [](const Elevator& e) { EXPECT_EQ(e.labelColor, LabelColor::red); }},
        {"colour naming none",
         {{"label_color", "purple"}},
         [](const Elevator& e) { EXPECT_EQ(e.labelColor, LabelColor::blue); }},
        {"no colour", {}, [](const Elevator& e) { EXPECT_EQ(e.labelColor, LabelColor::blue); }},
        {"type in mixed case",
         {{"elevator_type", "Freight"}},
         [](const Elevator& e) { EXPECT_EQ(e.type, ElevatorType::freight); }},
        {"type as a number",
         {{"elevator_type", 5}},
         [](const Elevator& e) { EXPECT_EQ(e.type, ElevatorType::passenger); }},
        {"a warranty end makes a warranty",
         {{"has_warranty", false}, {"warranty_end_date", "2026-01-31T00:00:00+00:00"}},
         [](const Elevator& e) {
             // The end date outweighs has_warranty, which is false in this row.
             EXPECT_TRUE(e.hasWarranty);
             ASSERT_TRUE(e.warrantyEnd);
         }},
        {"rope size as a decimal",
         {{"technical_specifications", QJsonObject{{"ropeSize", 10.5}}}},
         [](const Elevator& e) { EXPECT_EQ(e.ropeSize, "10.5"); }},
        {"rope size as a whole number",
         {{"technical_specifications", QJsonObject{{"rope_size", 8}}}},
         [](const Elevator& e) { EXPECT_EQ(e.ropeSize, "8"); }},
        {"rope size as text",
         {{"technical_specifications", QJsonObject{{"ropeSize", "8 mm"}}}},
         [](const Elevator& e) { EXPECT_EQ(e.ropeSize, "8 mm"); }},
        {"an unreadable installation date is now",
         {{"installed_date", "geçen yıl"}},
         [](const Elevator& e) { EXPECT_EQ(e.contractStart, kNow); }},
        {"contract end from the specifications",
         {{"technical_specifications",
           QJsonObject{{"contract_info", QJsonObject{{"contract_end_date", "2027-03-01T00:00:00"}}}}}},
         [](const Elevator& e) { EXPECT_EQ(e.contractEnd, FirmTime::wallTime(QDate(2027, 3, 1), QTime(0, 0))); }},
        {"no contract end: a year from today",
         {},
         [](const Elevator& e) { EXPECT_EQ(e.contractEnd, FirmTime::wallTime(QDate(2026, 6, 10), QTime(0, 0))); }},
        {"inclusion and VAT from the specifications when the row has none",
         {{"technical_specifications",
           QJsonObject{{"include_in_maintenance", false}, {"include_vat", true}, {"speed", 1}}}},
         [](const Elevator& e) {
             // The row has neither column, so the values inside technical_specifications count.
             // The next case gives the flag in both places, and there the row's own column
             // decides.
             EXPECT_FALSE(e.includeInMaintenance);
             EXPECT_TRUE(e.includeVAT);
             EXPECT_DOUBLE_EQ(e.speed, 1.0);
         }},
        {"the row's inclusion wins",
         {{"include_in_maintenance", true},
          {"technical_specifications", QJsonObject{{"include_in_maintenance", false}}}},
         [](const Elevator& e) { EXPECT_TRUE(e.includeInMaintenance); }},
        {"defaults of a bare row",
         {},
         [](const Elevator& e) {
             EXPECT_EQ(e.status, "active");
             EXPECT_TRUE(e.isActive);
             // Inclusion defaults to true and VAT to false, so a row without these columns is
             // still taken into maintenance.
             EXPECT_TRUE(e.includeInMaintenance);
             EXPECT_FALSE(e.includeVAT);
             EXPECT_EQ(e.buildingName, "");
             EXPECT_EQ(e.managerName, "Belirtilmemiş");
             EXPECT_FALSE(e.hasGear);
             // Unset, not an empty list: a row without the column names no months at all.
             EXPECT_FALSE(e.maintenanceMonths);
         }},
        {"months and the off-season fee",
         {{"maintenance_months", QJsonArray{1, 7}}, {"off_season_discounted_fee", 250}},
         [](const Elevator& e) {
             EXPECT_EQ(e.maintenanceMonths, (QList<int>{1, 7}));
             EXPECT_EQ(e.offSeasonDiscountedFee, 250.0);
         }},
    };
    for (const ElevatorRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString failure;
        const Elevator e = ElevatorRows::mapFromDatabase(elevatorRow(c.row), &failure, kNow);
        // An unknown colour, a number as type and an unreadable date take their defaults without
        // being reported. The next test holds the kinds of value that are reported.
        EXPECT_EQ(failure, "");
        EXPECT_EQ(e.id, "e1");
        c.check(e);
    }
}

TEST(ElevatorRows, ValuesOfTheWrongKindTakeTheirReadingOrDefaultAndTheRowStays)
{
    // The same shape as ElevatorRowCase, but here each row has a value of the wrong kind and has
    // to report it.
    struct Case {
        const char* name;
        QJsonObject extra;
        std::function<void(const Elevator&)> check;
    };
    const QList<Case> cases{
        {"a real capacity is cut", {{"capacity_kg", 630.5}}, [](const Elevator& e) { EXPECT_EQ(e.capacity, 630); }},
        {"a numbered label takes the default", {{"label_color", 3}},
         [](const Elevator& e) { EXPECT_EQ(e.labelColor, LabelColor::blue); }},
        {"stops as text", {{"floors_served", "8"}}, [](const Elevator& e) { EXPECT_EQ(e.numberOfStops, 8); }},
        {"a fee as text", {{"monthly_maintenance_fee", "1500"}},
         [](const Elevator& e) { EXPECT_DOUBLE_EQ(e.monthlyMaintenanceFee, 1500.0); }},
        {"a flag as text", {{"is_active", "false"}}, [](const Elevator& e) { EXPECT_FALSE(e.isActive); }},
        {"a serial as a number", {{"serial_number", 4521}}, [](const Elevator& e) { EXPECT_EQ(e.serialNumber, "4521"); }},
        {"specifications as text are none", {{"technical_specifications", "{}"}},
         [](const Elevator& e) { EXPECT_DOUBLE_EQ(e.speed, 0.0); }},
        {"the speed as the text of a number",
         {{"technical_specifications", QJsonObject{{"speed", "1.0"}, {"hasGear", true}}}},
         [](const Elevator& e) {
             EXPECT_DOUBLE_EQ(e.speed, 1.0);
             // Stands beside the speed given as text: one value of the wrong kind does not cost
             // the row its other specifications.
             EXPECT_EQ(e.hasGear, std::optional<bool>(true));
         }},
        {"contract information that is no map", {{"technical_specifications", QJsonObject{{"contract_info", "2027"}}}},
         [](const Elevator& e) { EXPECT_EQ(e.contractEnd, ElevatorRows::oneYearLater(kNow.date())); }},
        {"months with a text among them", {{"maintenance_months", QJsonArray{1, "2", "x"}}},
         [](const Elevator& e) { EXPECT_EQ(e.maintenanceMonths, (QList<int>{1, 2})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString failure;
        QJsonObject row = elevatorRow(c.extra);
        // Already names the elevator, so it comes through unchanged as the name and shows that the
        // other columns outlive the bad one.
        row.insert("custom_label", "A Blok Asansör 1");
        const Elevator e = ElevatorRows::mapFromDatabase(row, &failure, kNow);
        // Reported even where the value could be read: stops given as "8" become 8 and still leave
        // a failure text.
        EXPECT_FALSE(failure.isEmpty());
        EXPECT_EQ(e.id, "e1");
        EXPECT_EQ(e.buildingId, "b1");
        EXPECT_EQ(e.name, "A Blok Asansör 1");
        EXPECT_TRUE(e.includeInMaintenance);
        c.check(e);
    }

    // a row without an id is no elevator: the error stand-in
    const Elevator noId = ElevatorRows::mapFromDatabase({{"building_id", "b1"}}, nullptr, kNow);
    EXPECT_EQ(noId.name, "Error Elevator");
    // The id is made from the moment passed in, in milliseconds, so it can be foretold here. A
    // null failure pointer is accepted.
    EXPECT_EQ(noId.id, QStringLiteral("error-%1").arg(kNow.toMSecsSinceEpoch()));
    // an id or building that is not a text fails the read itself
    EXPECT_THROW(ElevatorRows::mapFromDatabase({{"id", 5}, {"building_id", "b1"}}), std::exception);
    EXPECT_THROW(ElevatorRows::mapFromDatabase({{"id", "e1"}, {"building_id", true}}), std::exception);
}

TEST(ElevatorRows, DefaultContractEndAYearOn)
{
    // 29 February 2025 does not exist, and the day runs over to 1 March. QDate::addYears would
    // give 28 February instead.
    EXPECT_EQ(ElevatorRows::oneYearLater(QDate(2024, 2, 29)), FirmTime::wallTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(ElevatorRows::oneYearLater(QDate(2025, 12, 31)), FirmTime::wallTime(QDate(2026, 12, 31), QTime(0, 0)));

    // Carries the id it is given, so a caller can still tell which elevator was asked for.
    const Elevator missing = ElevatorRows::notFoundElevator("e9");
    EXPECT_EQ(missing.id, "e9");
    EXPECT_EQ(missing.name, "Error: Elevator Not Found");
    EXPECT_EQ(missing.buildingName, "Error loading building info");
}

namespace {

// What the rows give when read one by one: the elevators, the log, the failure.
struct ListReading {
    QList<QJsonObject> elevators;
    QStringList log;
    QString failure;
};

// The list is complete before the first elevator is added, so a read that throws leaves elevators
// empty. The log is taken after the catch and thus holds the lines of failed reads too.
template <class Read>
ListReading readingOf(Read read)
{
    ListReading out;
    LogCapture log;
    try {
        for (const Elevator& e : read())
            out.elevators.append(e.toJson());
    } catch (const std::exception& e) {
        out.failure = Logger::errorText(e);
    }
    out.log = log.lines();
    return out;
}

} // namespace

TEST(ElevatorRows, ALongListReadsAsItsRowsOneByOne)
{
    // Three full chunks and a fourth of 17 rows, so the end of the list does not fall on a chunk's
    // edge.
    const qsizetype size = 3 * ElevatorRows::kListChunkRows + 17;
    // rows amiss in several chunks, two on a chunk's edge
    const qsizetype oddKind = ElevatorRows::kListChunkRows + 500;
    // The last row of the first chunk; the row without a building is the first of the second, so a
    // slip of one at the border would show.
    const qsizetype noId = ElevatorRows::kListChunkRows - 1;
    const qsizetype noBuilding = ElevatorRows::kListChunkRows;
    const qsizetype notAMap = 2 * ElevatorRows::kListChunkRows + 3;
    const qsizetype numberId = 2 * ElevatorRows::kListChunkRows + 400;

    // Builds the same rows on each call, apart from the one id that becomes a number when asked
    // for.
    const auto rowsWith = [&](bool withNumberId) {
        QJsonArray rows;
        for (qsizetype i = 0; i < size; ++i) {
            // The month stays between 1 and 9, which fits the single digit after the zero: row 10
            // gets 2024-02-15 and a capacity of 303.
            QJsonObject row = elevatorRow({{"serial_number", QString::number(i)},
                                           {"custom_label", QStringLiteral("Asansör %1").arg(i)},
                                           {"capacity_kg", int(300 + i % 7)},
                                           {"installed_date", QStringLiteral("2024-0%1-15").arg(1 + i % 9)}});
            // Replaces the "e1" from elevatorRow, so that a row out of its place is noticed.
            row.insert("id", QStringLiteral("e%1").arg(i));
            if (i == oddKind)
                row.insert("capacity_kg", "dört yüz");
            if (i == noId)
                row.remove("id");
            if (i == noBuilding)
                row.remove("building_id");
            if (i == numberId && withNumberId)
                row.insert("id", 7);
            // The number takes the row's place in the list instead of being added to it, so the
            // array still has size entries.
            if (i == notAMap)
                rows.append(5);
            else
                rows.append(row);
        }
        return rows;
    };

    for (const bool withNumberId : {false, true}) {
        SCOPED_TRACE(withNumberId ? "an id that is not a text fails the list" : "every row gives an elevator");
        const QJsonArray rows = rowsWith(withNumberId);
        // The reference for the other two readings. It skips entries that are not objects and maps
        // the rest in order. All three readings get kNow, since the id of an error elevator and
        // the default dates come from it.
        const ListReading oneByOne = readingOf([&] {
            QList<Elevator> list;
            for (const QJsonValue& row : rows)
                if (row.isObject())
                    list.append(ElevatorRows::mapFromDatabase(row.toObject(), nullptr, kNow));
            return list;
        });
        const ListReading listed = readingOf([&] { return test::waitFor(ElevatorRows::mapList(rows, kNow)); });
        // the same rows as a reply's text, parsed and read in chunks on the pool
        const QByteArray text = QJsonDocument(QJsonObject{{"success", true}, {"elevators", rows}}).toJson();
        const ListReading fromText = readingOf([&] {
            std::optional<ElevatorRows::ListReply> reply =
                test::waitFor(ElevatorRows::readListReply(text, "elevators", kNow));
            // readingOf records this as the failure, which then differs from the reference and
            // fails the comparison below.
            if (!reply)
                throw std::runtime_error("the reply's text was not split");
            // The envelope keeps the list's key but with an empty list; the rows travel apart from
            // it.
            EXPECT_EQ(reply->envelope, (QJsonObject{{"success", true}, {"elevators", QJsonArray()}}));
            return ElevatorRows::finishList(std::move(*reply));
        });

        for (const ListReading* read : {&listed, &fromText}) {
            SCOPED_TRACE(read == &listed ? "the parsed list" : "the reply's text");
            EXPECT_EQ(read->failure, oneByOne.failure);
            // The lines have to match in order as well, so the chunks' messages must come out in
            // row order however the work was shared out.
            EXPECT_EQ(read->log, oneByOne.log);
            // Ends the test on a difference in length, before the loop below indexes both lists.
            ASSERT_EQ(read->elevators.size(), oneByOne.elevators.size());
            for (qsizetype i = 0; i < read->elevators.size(); ++i)
                ASSERT_EQ(read->elevators[i], oneByOne.elevators[i]) << "elevator " << i;
        }
        if (withNumberId) {
            EXPECT_FALSE(oneByOne.failure.isEmpty());
            // One id that is not a text costs the whole list, including the rows before it.
            EXPECT_TRUE(oneByOne.elevators.isEmpty());
        } else {
            // Just the entry that is no map is lost. The row without an id gives an error
            // elevator, and the row without a building is still mapped.
            EXPECT_EQ(oneByOne.elevators.size(), size - 1);
            EXPECT_GE(oneByOne.log.size(), 2); // the row read with defaults and the one left out
        }
    }
}

// A reply's text is split only where that gives what parsing it whole gives:
// the map around the list and the list's rows; anything else is left to the
// whole parse (none).
TEST(ElevatorRows, AReplysTextSplitsAsItsWholeParse)
{
    // The text value holds a closing bracket, a comma, braces and escaped quotes, and ends in an
    // escaped backslash, so its closing quote follows a backslash and still ends the text.
    const QByteArray row1 = R"({"id": "e1", "building_id": "b1", "notes": "a ] b, {c} \"d\" \\", "maintenance_months": [1, [2]]})";
    // The opposite ending: an escaped backslash, then an escaped quote that does not end the text,
    // then the one that does.
    const QByteArray row2 = R"({"id" : "e2", "building_id" : "b1", "custom_label" : "}]\\\""})";
    // In the case with "meta", the inner "elevators" must not be taken for the list; the key
    // counts at the top level.
    const struct {
        const char* name;
        QByteArray text;
        bool splits;
    } cases[] = {
        {"rows with brackets, commas and escapes in texts", "{\"success\": true, \"elevators\": [" + row1 + ", " + row2 + "]}", true},
        {"the list first, spaces and new lines about", " \n{ \"elevators\" :\n[ " + row1 + " ,\n" + row2 + " ] ,\"success\":true }\r\n", true},
        {"an empty list", R"({"success": true, "elevators": []})", true},
        {"other keys holding maps and lists", R"({"meta": {"elevators": [1]}, "elevators": [{"id": "e1"}], "n": [null, false, -1.5e3]})", true},
        {"no list under the key", R"({"success": true, "elevators": null})", false},
        {"no such key", R"({"success": true})", false},
        {"the key twice", R"({"elevators": [], "elevators": [{"id": "e1"}]})", false},
        {"a list at the top", "[" + row1 + "]", false},
        {"something after the map", "{\"elevators\": [" + row1 + "]} x", false},
        {"a row that does not parse", R"({"elevators": [{"id": "e1"}, {"id" "e2"}]})", false},
        {"the map around it does not parse", R"({"success": tru, "elevators": [{"id": "e1"}]})", false},
        {"a text that does not end", R"({"elevators": [{"id": "e1}]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ElevatorRows::ListReply> reply =
            test::waitFor(ElevatorRows::readListReply(c.text, "elevators", kNow));
        // Stops the test on a wrong verdict. For the texts that do not split, having no value is
        // the whole check.
        ASSERT_EQ(reply.has_value(), c.splits);
        if (!reply)
            continue;
        QJsonObject whole = QJsonDocument::fromJson(c.text).object();
        QJsonArray rows;
        // The rows come as one array per chunk; joined in order, they have to equal the list that
        // the whole parse gives.
        for (const QJsonArray& chunk : reply->rows)
            for (const QJsonValue& row : chunk)
                rows.append(row);
        EXPECT_EQ(rows, whole.value("elevators").toArray());
        // Replaces the list by an empty one, which is how the envelope holds it, so the rest of
        // the map can be compared whole.
        whole.insert("elevators", QJsonArray());
        EXPECT_EQ(reply->envelope, whole);
    }
}
