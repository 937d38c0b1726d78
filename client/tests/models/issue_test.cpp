/*
 * Pins down how an Issue and its parts are read from JSON rows, written back and copied. Most
 * tests run small rows through readIssueForTest, with titledIssueRow adding the title, and then
 * compare fields, the map from toJson or the exception thrown. What a bad value leads to depends
 * on the field: some fall back to a default, some are dropped with a log line, and some fail the
 * whole row. Tests that look at log lines create a LogCapture before the read, and its scope
 * decides which reads share those lines.
 */
#include "models/issue.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include "row_helpers.h"

#include <QJsonArray>

namespace {

// Exceptions from fromJson pass straight through, which the tests for failing rows depend on.
Issue readIssueForTest(const QJsonObject& row)
{
    return Issue::fromJson(row);
}

// The title goes in last, so a title in extra is overwritten. A case about a bad title therefore
// has to pass its row without this helper.
QJsonObject titledIssueRow(const QJsonObject& extra)
{
    QJsonObject row = extra;
    row.insert("title", "Kapı açılmıyor");
    return row;
}

} // namespace

TEST(IssueStatus, StoredTextsAndOldSpellings)
{
    // Matching is case-sensitive: "resolved" is known, while "Resolved" falls back to faulty with
    // a warning. An empty text warns too, but a number or null becomes faulty without one.
    struct Case {
        // Held as a QJsonValue so that the table can mix texts with a number and a null.
        QJsonValue status;
        IssueStatus expected;
        bool warns;
    } cases[] = {
        {"reported", IssueStatus::faulty, false},         {"faulty", IssueStatus::faulty, false},
        {"inProgress", IssueStatus::inProgress, false},   {"in_progress", IssueStatus::inProgress, false},
        {"waiting_parts", IssueStatus::inProgress, false}, {"pendingParts", IssueStatus::inProgress, false},
        {"approved", IssueStatus::inProgress, false},     {"waitingApproval", IssueStatus::faulty, false},
        {"rejected", IssueStatus::faulty, false},         {"assigned", IssueStatus::faulty, false},
        {"PendingApproval", IssueStatus::pendingApproval, false},
        {"pendingApproval", IssueStatus::pendingApproval, false},
        {"closed", IssueStatus::resolved, false},         {"resolved", IssueStatus::resolved, false},
        {"Resolved", IssueStatus::faulty, true},          {"", IssueStatus::faulty, true},
        {3, IssueStatus::faulty, false},                  {QJsonValue(QJsonValue::Null), IssueStatus::faulty, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps warnings apart. With a shared one, the warning for
        // "Resolved" would still be found when the later case 3 expects none.
        LogCapture log;
        EXPECT_EQ(readIssueForTest(titledIssueRow({{"status", c.status}})).status, c.expected) << c.status;
        EXPECT_EQ(log.contains("Unknown IssueStatus value: \""), c.warns) << c.status;
    }
    // Each status has to be readable from its own stored text, so a new enumerator needs an entry
    // in both directions.
    for (IssueStatus s : enumValues<IssueStatus>())
        EXPECT_EQ(readIssueForTest(titledIssueRow({{"status", toWire(s)}})).status, s);
    // Both spellings are read, but only the one with the capital P is written. Likewise faulty is
    // stored as "reported", not under its own name.
    EXPECT_EQ(toWire(IssueStatus::pendingApproval), "PendingApproval");
    EXPECT_EQ(toWire(IssueStatus::faulty), "reported");
    EXPECT_EQ(displayName(IssueStatus::pendingApproval), "Çözüm Onay Bekliyor");
    EXPECT_EQ(backgroundColor(IssueStatus::paused), 0x1AFF9800u);
}

TEST(Issue, RowWithOnlyATitle)
{
    const Issue i = readIssueForTest(titledIssueRow({}));
    // A missing id stays empty as an optional, while a missing elevator id becomes an empty
    // string, so the two need different checks for absence.
    EXPECT_FALSE(i.id.has_value());
    EXPECT_EQ(i.elevatorId, "");
    EXPECT_EQ(i.status, IssueStatus::faulty);
    EXPECT_FALSE(i.isArchived);
    EXPECT_FALSE(i.isUrgent);
    EXPECT_FALSE(i.severity.has_value());
    EXPECT_FALSE(i.parts.has_value());
    EXPECT_FALSE(i.images.has_value());
    EXPECT_FALSE(i.checklistItems.has_value());
    // Without a report time in the row the reader takes the current time, hence the comparison
    // with now instead of a fixed instant.
    EXPECT_TRUE(rows::isAboutNow(i.reportTime));
    EXPECT_EQ(i.totalCost(), 0.0);

    const QJsonObject map = i.toJson();
    // Optional values without content are left out of the map instead of being written as null,
    // unlike the map of a Maintenance.
    for (const char* left : {"id", "resolved_at", "parts_cost", "labor_cost", "severity", "images", "checklist_items"})
        EXPECT_FALSE(map.contains(left)) << left;
    // The total is written even when the row held no costs, because it comes from totalCost() and
    // not from an optional field.
    EXPECT_EQ(map.value("total_cost"), 0.0);
    EXPECT_EQ(map.value("status"), "reported");
    EXPECT_EQ(map.value("is_archived"), false);
    // Urgency has no key of its own in the map. It shows through severity, which an urgent issue
    // writes as "high".
    EXPECT_FALSE(map.contains("is_urgent"));
    EXPECT_FALSE(map.contains("start_time"));
}

TEST(Issue, FullRowRoundTrip)
{
    // The costs agree with each other, 300 + 200.5 = 500.5, and the severity is not an urgent one,
    // so nothing is rewritten on the way back.
    const QJsonObject row = rows::parse(R"({
      "id": "i1", "elevator_id": "e1", "building_name": "Güneş", "title": "Kapı", "description": "Açılmıyor",
      "technician_id": "t1", "technician_name": "Mehmet", "reported_at": "2025-03-01T06:00:00.000Z",
      "resolved_at": "2025-03-02T12:00:00.000Z", "resolution_notes": "Değişti", "estimated_time_hours": 2,
      "fault_category": "kapı", "parts_cost": 300, "labor_cost": 200.5, "total_cost": 500.5,
      "replaced_parts_notes": "Kontak", "severity": "medium", "images": ["a.jpg", "b.jpg"], "status": "resolved",
      "is_archived": false, "created_at": "2025-03-01T06:00:00.000Z", "updated_at": "2025-03-02T15:00:00.000Z",
      "building_manager_id": "c1", "detected_during_maintenance_id": "m1", "detected_by": "t1",
      "checklist_items": [{"title": "Kapı", "description": null, "is_suitable": false, "is_unsuitable": true,
        "is_not_applicable": null, "is_solved": true, "solution_notes": "ok", "is_persistent_issue": null,
        "persistent_issue_source": null, "issue_handling_option": "create_issue"}],
      "manager_remarks": "Tamam", "current_checklist_state": {"Kapı": true}, "paused_checklist_state": {"__x": 1},
      "current_notes": "not", "current_photos": ["c.jpg"], "elapsed_time_seconds": 600,
      "last_paused_at": "2025-03-01T07:00:00.000Z", "is_manager_approved": true,
      "manager_approval_date": "2025-03-02T15:00:00.000Z"})");
    const Issue i = readIssueForTest(row);
    EXPECT_EQ(i.severity, IssueSeverity::MEDIUM);
    EXPECT_FALSE(i.isUrgent);
    // Stops the test here if the list is absent, since the next line dereferences the optional.
    ASSERT_TRUE(i.checklistItems.has_value());
    EXPECT_EQ(i.checklistItems->size(), 1);
    // the instants keep their text
    EXPECT_EQ(i.toJson().value("updated_at"), "2025-03-02T15:00:00.000Z");
    // Compares whole objects, so a key too many or too few fails as well as a changed value. The
    // nulls inside the checklist item must survive too, although Issue leaves out its own empty
    // fields.
    EXPECT_EQ(i.toJson(), row);
    // The text shows the Turkish display name of the status, not the stored "resolved".
    EXPECT_EQ(i.toString(), "Issue(id: i1, title: Kapı, buildingName: Güneş, status: Çözüldü, urgent: false)");

    // Besides camelCase keys this covers alternative names: category for fault_category,
    // estimatedTime for estimated_time_hours and photos for images.
    const Issue camel = readIssueForTest(rows::parse(R"({"elevatorId": "e2", "buildingName": "Ay", "title": "t",
        "technicianName": "Can", "isUrgent": true, "reportTime": "2025-01-01T00:00:00.000", "category": "motor",
        "estimatedTime": 3, "laborCost": 10, "isArchived": true, "photos": ["p.jpg"], "paymentStatus": "paid"})"));
    EXPECT_EQ(camel.elevatorId, "e2");
    EXPECT_EQ(camel.technicianName, "Can");
    EXPECT_TRUE(camel.isUrgent);
    EXPECT_EQ(camel.category, "motor");
    EXPECT_EQ(camel.estimatedTime, 3);
    EXPECT_TRUE(camel.isArchived);
    EXPECT_EQ(camel.images, QStringList{"p.jpg"});
    EXPECT_EQ(camel.paymentStatus, PaymentStatus::paid);
    // A time without a zone suffix is taken as the firm's wall time, so midnight stays midnight
    // and is not shifted from UTC.
    EXPECT_EQ(camel.reportTime, FirmTime::wallTime(QDate(2025, 1, 1), QTime(0, 0)));
}

TEST(Issue, SeverityAndUrgency)
{
    // Without is_urgent, high and critical count as urgent; an explicit is_urgent overrides that.
    // Writing then puts "high" for any urgent issue, so low with is_urgent true reads as LOW but
    // is written as "high". Unknown or differently cased texts such as "High" read as MEDIUM and
    // are not urgent.
    struct Case {
        QJsonObject row;
        std::optional<IssueSeverity> severity;
        bool urgent;
        // Undefined stands for an absent key, because that is what QJsonObject::value returns when
        // the key is not there.
        QJsonValue written;
    } cases[] = {
        {{{"severity", "critical"}}, IssueSeverity::CRITICAL, true, "high"},
        {{{"severity", "critical"}, {"is_urgent", false}}, IssueSeverity::CRITICAL, false, "critical"},
        {{{"severity", "high"}}, IssueSeverity::HIGH, true, "high"},
        {{{"severity", "low"}}, IssueSeverity::LOW, false, "low"},
        {{{"severity", "High"}}, IssueSeverity::MEDIUM, false, "medium"},
        {{{"severity", "Critical"}}, IssueSeverity::MEDIUM, false, "medium"},
        {{{"severity", "low"}, {"is_urgent", true}}, IssueSeverity::LOW, true, "high"},
        {{{"is_urgent", true}}, std::nullopt, true, "high"},
        {{}, std::nullopt, false, QJsonValue(QJsonValue::Undefined)},
    };
    for (const Case& c : cases) {
        const Issue i = readIssueForTest(titledIssueRow(c.row));
        EXPECT_EQ(i.severity, c.severity) << c.row;
        EXPECT_EQ(i.isUrgent, c.urgent) << c.row;
        EXPECT_EQ(i.toJson().value("severity"), c.written) << c.row;
    }
    // an urgent critical issue is written as high and so reads back as HIGH
    const Issue urgent = readIssueForTest(titledIssueRow({{"severity", "critical"}}));
    EXPECT_EQ(readIssueForTest(urgent.toJson()).severity, IssueSeverity::HIGH);
}

TEST(Issue, PaymentStatus)
{
    // Only an absent status gives nullopt; unknown text, wrong case and a number all give unpaid.
    // A null payment_status lets paymentStatus be used, but when both hold a value the snake_case
    // key wins.
    struct Case {
        QJsonObject row;
        std::optional<PaymentStatus> expected;
    } cases[] = {
        {{{"payment_status", "paid"}}, PaymentStatus::paid},
        {{{"payment_status", "PAID"}}, PaymentStatus::unpaid},
        {{{"payment_status", "gratis"}}, PaymentStatus::unpaid},
        {{{"payment_status", 1}}, PaymentStatus::unpaid},
        {{{"payment_status", QJsonValue(QJsonValue::Null)}, {"paymentStatus", "free"}}, PaymentStatus::free},
        {{{"payment_status", "paid"}, {"paymentStatus", "free"}}, PaymentStatus::paid},
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readIssueForTest(titledIssueRow(c.row)).paymentStatus, c.expected) << c.row;
    // The payment status is read but not written, so it is lost when an issue goes through toJson
    // and back.
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"payment_status", "paid"}})).toJson().contains("payment_status"));
}

TEST(Issue, CostsAndTheirNumericRule)
{
    // One capture serves the whole first block, so the check for no lines has to stand before the
    // first bad value is read.
    LogCapture log;
    EXPECT_EQ(readIssueForTest(titledIssueRow({{"labor_cost", "150"}})).laborCost, 150.0);
    EXPECT_EQ(readIssueForTest(titledIssueRow({{"labor_cost", 150}})).laborCost, 150.0);
    EXPECT_TRUE(log.lines().isEmpty());
    // Text must be a number as a whole: "150 TL" is not cut down to 150. The cost is left empty,
    // and the row still loads.
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"labor_cost", "150 TL"}})).laborCost.has_value());
    EXPECT_TRUE(log.contains("Error parsing numeric value: "));
    EXPECT_TRUE(log.contains(", value: 150 TL"));
    // A boolean is not counted as 1 and has its own log message, separate from the one for
    // unreadable text.
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"parts_cost", true}})).partsCost.has_value());
    EXPECT_TRUE(log.contains("Unexpected type for numeric field: "));

    // Together the parts cost 2 × 100 + 1 × 50.5 = 250.5.
    const QJsonArray parts{QJsonObject{{"name", "Röle"}, {"quantity", 2}, {"price", 100.0}},
                           QJsonObject{{"name", "Kontak"}, {"quantity", 1}, {"price", 50.5}}};
    // A parts_cost of 0 gives way to the sum of the parts, so 250.5 + 200 = 450.5, while 300 is
    // taken as it stands. A stored total_cost beats any calculation, even when it is 0: with
    // labour at 200 the total remains 0.
    struct Case {
        QJsonObject row;
        double derived;
        double total;
    } cases[] = {
        {{{"parts_cost", 0}, {"parts_used", parts}, {"labor_cost", 200}}, 250.5, 450.5},
        {{{"parts_cost", 300}, {"parts_used", parts}, {"labor_cost", 200}}, 300, 500},
        {{{"total_cost", 0}, {"labor_cost", 200}}, 0, 0},
        {{{"total_cost", 99.5}, {"parts_used", parts}}, 250.5, 99.5},
        {{{"labor_cost", 75}}, 0, 75},
    };
    for (const Case& c : cases) {
        const Issue i = readIssueForTest(titledIssueRow(c.row));
        EXPECT_DOUBLE_EQ(i.derivePartsCost(), c.derived) << c.row;
        EXPECT_DOUBLE_EQ(i.totalCost(), c.total) << c.row;
        EXPECT_DOUBLE_EQ(i.toJson().value("total_cost").toDouble(), c.total) << c.row;
    }
}

TEST(Issue, PartsFromListsOrNotes)
{
    LogCapture log;
    // A parts list stored as text in the notes field. The second entry has its quantity as text
    // and no price, and still counts as a part.
    const QString noteList = R"([{"name": "Röle", "quantity": 2, "price": 10}, {"name": "Halat", "quantity": "3"}])";
    // The notes serve as a source when both list keys are null. Ordinary prose and bracketed text
    // that is not JSON give no list, and an empty parts does not hide a filled parts_used.
    struct Case {
        QJsonObject row;
        int count; // -1: none
    } cases[] = {
        {{{"parts_used", QJsonValue(QJsonValue::Null)}, {"parts", QJsonValue(QJsonValue::Null)}, {"replaced_parts_notes", noteList}}, 2},
        {{{"replaced_parts_notes", "Kapı kontağı değişti"}}, -1},
        {{{"replaced_parts_notes", "[bozuk]"}}, -1},
        {{{"parts", QJsonArray{QJsonObject{{"name", "a"}}}}}, 1},
        {{{"parts_used", QJsonArray{QJsonObject{{"name", "a"}}}}, {"parts", QJsonArray{}}}, 1},
        {{{"parts_used", "Röle"}}, -1},
        {{{"parts_used", QJsonArray{"Röle"}}}, -1},
    };
    for (const Case& c : cases) {
        const Issue i = readIssueForTest(titledIssueRow(c.row));
        // Mapping an absent list to -1 keeps it distinct from a list that is present but empty,
        // which would give 0.
        EXPECT_EQ(i.parts ? int(i.parts->size()) : -1, c.count) << c.row;
    }
    // Checked after the loop on a shared capture, so this shows that some case logged the message,
    // not which one.
    EXPECT_TRUE(log.contains("Error parsing parts from replaced_parts_notes: "));
    EXPECT_TRUE(log.contains("Error parsing parts: "));
    // the notes stay as they were written
    EXPECT_EQ(readIssueForTest(titledIssueRow({{"replaced_parts_notes", noteList}})).replacedPartsNotes, noteList);
}

TEST(IssuePart, NumbersAndMap)
{
    // Fractions are cut off, not rounded: 2.9 becomes 2. Text that is no number, null and a
    // boolean become 0 without failing the part.
    struct Case {
        QJsonValue quantity;
        int expected;
    } cases[] = {{2.9, 2}, {"3", 3}, {"three", 0}, {QJsonValue(QJsonValue::Null), 0}, {true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IssuePart::fromJson({{"quantity", c.quantity}}).quantity, c.expected) << c.quantity;
    EXPECT_EQ(IssuePart::fromJson({}).price, 0.0);
    EXPECT_EQ(IssuePart::fromJson({{"price", "12.5"}}).price, 12.5);

    // The values are positional, so reordering the members of IssuePart would change what this
    // line means. The total below is 2 × 12.5 = 25.0.
    const IssuePart part{"Röle", 2, 12.5, std::nullopt, std::nullopt};
    EXPECT_EQ(part.toJson(), rows::parse(R"({"name": "Röle", "quantity": 2, "price": 12.5, "isPaid": null, "paymentMethod": null})"));
    EXPECT_EQ(part.toString(), "IssuePart(name: Röle, quantity: 2, price: 12.5, total: 25.0)");
    // Numbers are read leniently, but isPaid must be a real boolean, and text makes the read
    // throw.
    EXPECT_THROW(IssuePart::fromJson({{"isPaid", "yes"}}), Json::JsonTypeError);
}

TEST(Issue, ChecklistAndImages)
{
    LogCapture log;
    // The list may arrive as JSON text. The bare 5 is skipped, which leaves two items of three.
    const QString twoLines = R"([{"title": "Kapı"}, {"title": "Fren", "is_suitable": true}, 5])";
    EXPECT_EQ(readIssueForTest(titledIssueRow({{"checklist_items", twoLines}})).checklistItems->size(), 2);
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"checklist_items", "{bozuk"}})).checklistItems.has_value());
    EXPECT_TRUE(log.contains("Error parsing checklist_items string: "));
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"checklist_items", R"({"title": "x"})"}})).checklistItems.has_value());
    // Drops the lines of the reads above, so the error found next can only come from the list with
    // the empty title.
    log.clear();
    // One item without a usable title costs the issue its whole list, whereas a Maintenance keeps
    // the good items.
    const QJsonArray oneBad{QJsonObject{{"title", "Kapı"}}, QJsonObject{{"title", ""}}};
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"checklist_items", oneBad}})).checklistItems.has_value());
    EXPECT_TRUE(log.contains("[ERROR] Error parsing checklist_items: "));
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"checklist_items", 7}})).checklistItems.has_value());

    EXPECT_EQ(readIssueForTest(titledIssueRow({{"images", QJsonValue(QJsonValue::Null)}, {"photos", QJsonArray{"p"}}})).images,
              QStringList{"p"});
    // A lone text is not wrapped into a list, and below, a single entry that is not text discards
    // the whole list.
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"images", "a.jpg"}})).images.has_value());
    EXPECT_TRUE(log.contains("Error parsing photos: "));
    EXPECT_FALSE(readIssueForTest(titledIssueRow({{"images", QJsonArray{"a", 1}}})).images.has_value());
}

TEST(Issue, WrongKindsFailAfterThreeLines)
{
    struct Case {
        QJsonObject row;
        // True expects JsonFormatError, for text that is no valid time; false expects
        // JsonTypeError, for a value of the wrong JSON kind. 30 February belongs to the first
        // group: it is refused, not rolled over into March.
        bool format;
    } cases[] = {
        {{{"title", 5}}, false},
        {titledIssueRow({{"id", 12}}), false},
        {titledIssueRow({{"is_archived", "false"}}), false},
        {titledIssueRow({{"estimated_time_hours", 2.5}}), false},
        {titledIssueRow({{"current_checklist_state", QJsonArray{}}}), false},
        {titledIssueRow({{"current_photos", "a.jpg"}}), false},
        {titledIssueRow({{"severity", 3}}), false},
        {titledIssueRow({{"is_urgent", "yes"}}), false},
        {titledIssueRow({{"start_time", "sabah"}}), true},
        {titledIssueRow({{"created_at", "2025-02-30T00:00:00"}}), true},
        {titledIssueRow({{"manager_approval_date", 5}}), false},
    };
    for (const Case& c : cases) {
        // Must be created inside the loop, because the exact count of three lines holds for one
        // failed read.
        LogCapture log;
        if (c.format)
            EXPECT_THROW(readIssueForTest(c.row), Json::JsonFormatError) << c.row;
        else
            EXPECT_THROW(readIssueForTest(c.row), Json::JsonTypeError) << c.row;
        // Guards the indexing below; a wrong count ends the whole test, so the cases after it do
        // not run.
        ASSERT_EQ(log.lines().size(), 3) << c.row;
        EXPECT_TRUE(log.lines()[0].startsWith("Error creating Issue from JSON: "));
        EXPECT_TRUE(log.lines()[1].startsWith("Stack trace: "));
        EXPECT_TRUE(log.lines()[2].startsWith("JSON: {"));
    }
    // the report time never fails the row
    EXPECT_TRUE(rows::isAboutNow(readIssueForTest(titledIssueRow({{"reported_at", 5}})).reportTime));
    EXPECT_TRUE(rows::isAboutNow(readIssueForTest(titledIssueRow({{"reported_at", "dün"}})).reportTime));
}

TEST(Issue, CopyWith)
{
    const Issue i = readIssueForTest(titledIssueRow({{"technician_name", "Can"}, {"status", "reported"}}));
    const QDateTime start = FirmTime::wallTime(QDate(2025, 5, 1), QTime(9, 0));
    // Designated initialisers must follow the order in which the members are declared, so
    // reordering those breaks this call. Whatever is not named keeps the value of the source.
    const Issue started = i.copyWith({.id = "i9", .startTime = start, .status = IssueStatus::inProgress});
    EXPECT_EQ(started.id, "i9");
    EXPECT_EQ(started.startTime, start);
    EXPECT_EQ(started.status, IssueStatus::inProgress);
    EXPECT_EQ(started.technicianName, "Can");
    EXPECT_EQ(started.title, i.title);
    // Passing nullopt is the same as not naming the field, so copyWith can replace a value but not
    // clear it.
    EXPECT_EQ(started.copyWith({.technicianName = std::nullopt}).technicianName, "Can");
}
