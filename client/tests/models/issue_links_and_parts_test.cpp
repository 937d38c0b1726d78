/*
 * Covers the records that tie issues to maintenance visits and to each other, and those that list
 * replaced parts and their cost. All follow the same path, fromJson to a typed record and toJson
 * or toString back out, but they differ in accepted key style, in defaults and in how strictly a
 * value is judged. Errors come in three kinds: a type error for a wrong or missing value, a format
 * error for an unreadable date, and an AppException for an unknown enum text. Totals and counts
 * are carried as stored where present, so the parts tests also fix when a total is computed.
 */
#include "models/issue_maintenance_link.h"
#include "models/monthly_parts_summary.h"
#include "models/related_issue.h"
#include "models/replaced_part.h"
#include "models/replaced_part_detail.h"
#include "models/resolved_issue_with_parts.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QJsonArray>

TEST(IssueLinkEnums, WireFormsBothWays)
{
    // Walks the complete enums, so a new value that lacks a wire form in either direction fails
    // here.
    for (LinkType t : enumValues<LinkType>())
        EXPECT_EQ(linkTypeFromWire(toWire(t)), t);
    for (LinkStatus s : enumValues<LinkStatus>())
        EXPECT_EQ(linkStatusFromWire(toWire(s)), s);
    for (RelationshipType r : enumValues<RelationshipType>())
        EXPECT_EQ(relationshipTypeFromWire(toWire(r)), r);
    // The loops would also pass with any other consistent spelling, so these lines fix the actual
    // texts that stored rows contain.
    EXPECT_EQ(toWire(LinkType::issueDetected), "issue_detected");
    EXPECT_EQ(toWire(LinkStatus::inProgress), "in_progress");
    EXPECT_EQ(toWire(RelationshipType::followUp), "follow_up");
    EXPECT_EQ(enumTextForm(RelationshipType::sameProblem), "RelationshipType.sameProblem");

    // The readers are wrapped in functions so that the error arises inside the try block below.
    // The enumerator's own name, upper case and a space in place of the underscore are all
    // refused, and the message repeats the refused text.
    struct Bad {
        std::function<void()> read;
        QString message;
    } bad[] = {
        {[] { linkTypeFromWire("issueDetected"); }, "Unknown link type: issueDetected"},
        {[] { linkStatusFromWire("IN_PROGRESS"); }, "Unknown link status: IN_PROGRESS"},
        {[] { relationshipTypeFromWire("same problem"); }, "Unknown relationship type: same problem"},
    };
    for (const Bad& b : bad) {
        try {
            b.read();
            // Reached only if the reader returned without an error, which has to count as a
            // failure.
            ADD_FAILURE() << "no error for " << b.message;
        } catch (const AppException& e) {
            EXPECT_EQ(e.message(), b.message);
            EXPECT_EQ(e.toString(), "Exception: " + b.message);
        }
    }
}

TEST(IssueMaintenanceLink, SnakeRowReadsAndWritesCamel)
{
    // Rows come in snake_case but are written in camelCase, so the result is compared with a
    // second map and not with the row. Only the keys change style: the status value stays
    // "in_progress" in both.
    const QJsonObject row = rows::parse(R"({"id": "l1", "issue_id": "i1", "maintenance_id": "m1",
        "link_type": "repair", "created_at": "2025-04-01T10:00:00.000Z", "created_by": "u1",
        "status": "in_progress", "resolution_notes": "ok"})");
    const IssueMaintenanceLink link = IssueMaintenanceLink::fromJson(row);
    EXPECT_EQ(link.linkType, LinkType::repair);
    EXPECT_EQ(link.status, LinkStatus::inProgress);
    EXPECT_EQ(link.createdBy, "u1");
    EXPECT_EQ(link.toJson(), rows::parse(R"({"id": "l1", "issueId": "i1", "maintenanceId": "m1",
        "linkType": "repair", "createdAt": "2025-04-01T10:00:00.000Z", "createdBy": "u1",
        "status": "in_progress", "resolutionNotes": "ok"})"));
    // the camelCase map reads back as the same link
    EXPECT_EQ(IssueMaintenanceLink::fromJson(link.toJson()).toJson(), link.toJson());
    EXPECT_EQ(link.toString(),
              "IssueMaintenanceLink{id: l1, issueId: i1, maintenanceId: m1, linkType: repair, status: in_progress}");
}

TEST(IssueMaintenanceLink, DefaultsAndCamelFirst)
{
    // The two ids are the least a link needs. Type, status, id and creation time are filled in
    // when missing.
    const auto link = IssueMaintenanceLink::fromJson(rows::parse(R"({"issue_id": "i1", "maintenance_id": "m1"})"));
    EXPECT_EQ(link.linkType, LinkType::issueDetected);
    EXPECT_EQ(link.status, LinkStatus::pending);
    EXPECT_EQ(link.id.size(), 36);
    EXPECT_TRUE(rows::isAboutNow(link.createdAt));
    const QJsonObject written = link.toJson();
    // Empty optional fields are written as null and not left out, so the map has its 8 keys even
    // for a minimal link.
    EXPECT_EQ(written.value("createdBy"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(written.value("resolutionNotes"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(written.size(), 8);

    // A camelCase key wins only if it holds a value: with "maintenanceId" null, the reader goes on
    // to maintenance_id and takes "m2".
    const auto camel = IssueMaintenanceLink::fromJson(rows::parse(
        R"({"issueId": "camel", "issue_id": "snake", "maintenanceId": null, "maintenance_id": "m2", "linkType": "verification", "link_type": "repair"})"));
    EXPECT_EQ(camel.issueId, "camel");
    EXPECT_EQ(camel.maintenanceId, "m2");
    EXPECT_EQ(camel.linkType, LinkType::verification);
}

TEST(IssueMaintenanceLink, RowsThatCannotBeRead)
{
    // A missing required id raises the same error as one of the wrong kind. A number is not
    // accepted as a creation date here, although the warranty end of the technical specifications
    // can be given in epoch seconds.
    struct Case {
        const char* row;
        const char* why;
    } typeErrors[] = {
        {R"({"maintenance_id": "m1"})", "no issue id"},
        {R"({"issue_id": "i1"})", "no maintenance id"},
        {R"({"issue_id": 5, "maintenance_id": "m1"})", "numeric issue id"},
        {R"({"id": 5, "issue_id": "i1", "maintenance_id": "m1"})", "numeric id"},
        {R"({"issue_id": "i1", "maintenance_id": "m1", "link_type": 1})", "numeric link type"},
        {R"({"issue_id": "i1", "maintenance_id": "m1", "created_at": 1700000000})", "numeric date"},
    };
    for (const Case& c : typeErrors)
        EXPECT_THROW(IssueMaintenanceLink::fromJson(rows::parse(c.row)), Json::JsonTypeError) << c.why;

    // The date has the right kind but cannot be parsed, hence the other error class; it is not
    // replaced by the current time.
    EXPECT_THROW(IssueMaintenanceLink::fromJson(rows::parse(
                     R"({"issue_id": "i1", "maintenance_id": "m1", "created_at": "not a date"})")),
                 Json::JsonFormatError);
    // Link type and status have defaults only for missing values. An unknown text is an error and
    // does not turn into pending.
    try {
        IssueMaintenanceLink::fromJson(rows::parse(R"({"issue_id": "i1", "maintenance_id": "m1", "status": "IN_PROGRESS"})"));
        ADD_FAILURE();
    } catch (const AppException& e) {
        EXPECT_EQ(e.message(), "Unknown link status: IN_PROGRESS");
    }
}

TEST(IssueMaintenanceLink, ConstructorDefaults)
{
    // The optional settings are passed as one aggregate, so a caller names just those it needs.
    // The id is generated per object when none is given.
    const IssueMaintenanceLink a("i", "m", LinkType::issueDetected, {.status = LinkStatus::completed});
    const IssueMaintenanceLink b("i", "m", LinkType::issueDetected);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.status, LinkStatus::completed);
    EXPECT_EQ(b.status, LinkStatus::pending);
    // A fixed moment far from now proves that a given creation time is kept and not overwritten by
    // the clock.
    const QDateTime when = FirmTime::wallTime(QDate(2025, 1, 1), QTime(9, 0));
    EXPECT_EQ(IssueMaintenanceLink("i", "m", LinkType::repair, {.id = "fixed", .createdAt = when}).createdAt, when);
}

TEST(RelatedIssue, CamelKeysOnly)
{
    // This record reads and writes the same keys, so the output can be compared with the row
    // itself. The null notes belong in the row because toJson writes them.
    const QJsonObject row = rows::parse(R"({"id": "r1", "sourceIssueId": "a", "relatedIssueId": "b",
        "relationshipType": "related_cause", "createdAt": "2025-04-01T07:00:00.000Z", "notes": null})");
    const RelatedIssue r = RelatedIssue::fromJson(row);
    EXPECT_EQ(r.relationshipType, RelationshipType::relatedCause);
    EXPECT_EQ(r.toJson(), row);
    EXPECT_EQ(r.toString(), "RelatedIssue{id: r1, sourceIssueId: a, relatedIssueId: b, relationshipType: related_cause}");

    // Only the id and the creation time may be missing; both are generated.
    const auto noId = RelatedIssue::fromJson(rows::parse(R"({"sourceIssueId": "a", "relatedIssueId": "b", "relationshipType": "follow_up"})"));
    EXPECT_EQ(noId.id.size(), 36);
    EXPECT_TRUE(rows::isAboutNow(noId.createdAt));

    // snake_case keys are not looked up here, so the required ids count as missing and the row
    // fails.
    EXPECT_THROW(RelatedIssue::fromJson(rows::parse(
                     R"({"source_issue_id": "a", "related_issue_id": "b", "relationship_type": "follow_up"})")),
                 Json::JsonTypeError);
    // Unlike the link type above, the relationship has no default and must be given.
    EXPECT_THROW(RelatedIssue::fromJson(rows::parse(R"({"sourceIssueId": "a", "relatedIssueId": "b"})")), Json::JsonTypeError);
    try {
        RelatedIssue::fromJson(rows::parse(R"({"sourceIssueId": "a", "relatedIssueId": "b", "relationshipType": "sameProblem"})"));
        ADD_FAILURE();
    } catch (const AppException& e) {
        EXPECT_EQ(e.message(), "Unknown relationship type: sameProblem");
    }
}

TEST(ReplacedPart, ReadWriteAndText)
{
    const ReplacedPart p = ReplacedPart::fromJson(rows::parse(R"({"name": "Kapı kontağı", "quantity": 2})"));
    EXPECT_EQ(p.unit, "ad.");
    EXPECT_EQ(p.toString(), "Kapı kontağı - 2 ad.");
    EXPECT_EQ(p.toJson(), rows::parse(R"({"name": "Kapı kontağı", "quantity": 2, "unit": "ad."})"));

    // A null is treated as a missing value, so the text becomes empty, the quantity 0 and the unit
    // the default one.
    const ReplacedPart empty = ReplacedPart::fromJson(rows::parse(R"({"name": null, "quantity": null, "unit": null})"));
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.quantity, 0);
    EXPECT_EQ(empty.unit, "ad.");
    EXPECT_EQ(ReplacedPart::fromJson(rows::parse(R"({"name": "Halat", "quantity": 12, "unit": "mt."})")).toString(),
              "Halat - 12 mt.");

    // a stored 2.0 arrives as the integer 2 (JSON numbers lose ".0"); a fraction is a real
    EXPECT_THROW(ReplacedPart::fromJson({{"name", "x"}, {"quantity", 2.5}}), Json::JsonTypeError);
    // A numeric text is refused as well, in contrast to the elevator's capacity, where "630" is
    // accepted.
    EXPECT_THROW(ReplacedPart::fromJson({{"name", "x"}, {"quantity", "2"}}), Json::JsonTypeError);
    EXPECT_THROW(ReplacedPart::fromJson({{"name", 3}}), Json::JsonTypeError);
}

TEST(ReplacedPartDetail, TotalsAndDefaults)
{
    // A stored total is taken as it is, even if it disagrees with the price: 0 stays 0, and 99 is
    // kept although 1.5 times 10 is 15. If the total is missing or null, it is quantity times unit
    // price, here 3 times 12.5, which is 37.5.
    struct Case {
        const char* row;
        double total;
    } cases[] = {
        {R"({"name": "Röle", "quantity": 3, "unit_price": 12.5})", 37.5},
        {R"({"name": "Röle", "quantity": 3, "unit_price": 12.5, "total": 0})", 0.0},
        {R"({"name": "Röle", "quantity": 3, "unit_price": 12.5, "total": null})", 37.5},
        {R"({"name": "Röle"})", 0.0},
        {R"({"quantity": 1.5, "unit_price": 10, "total": 99})", 99.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReplacedPartDetail::fromJson(rows::parse(c.row)).total, c.total) << c.row;

    const auto d = ReplacedPartDetail::fromJson(rows::parse(R"({"name": "Röle", "quantity": 3, "unit_price": 12.5})"));
    // The default unit differs from the one of ReplacedPart, which is "ad.".
    EXPECT_EQ(d.unit, "adet");
    EXPECT_FALSE(d.isFree);
    // The quantity is a real number in this record, so a stored 3 prints as 3.0, and 1.5 is
    // allowed above.
    EXPECT_EQ(d.toString(), "ReplacedPartDetail(name: Röle, quantity: 3.0, unit: adet, unitPrice: 12.5, isFree: false, total: 37.5)");
    EXPECT_EQ(ReplacedPartDetail::fromJson(d.toJson()).toJson(), d.toJson());

    EXPECT_THROW(ReplacedPartDetail::fromJson({{"quantity", "3"}}), Json::JsonTypeError);
    EXPECT_THROW(ReplacedPartDetail::fromJson({{"is_free", "yes"}}), Json::JsonTypeError);
}

TEST(ResolvedIssueWithParts, ReadsPartsAndGuardsTheDate)
{
    // An unreadable resolved date is replaced by the current time, whether it is a text or, as
    // below, a number. The issue links treat the same input as an error.
    const auto bare = ResolvedIssueWithParts::fromJson(rows::parse(R"({"issue_id": "i1", "resolved_date": "dün"})"));
    EXPECT_EQ(bare.issueTitle, "Başlıksız Arıza");
    EXPECT_EQ(bare.elevatorSerial, "Bilinmiyor");
    EXPECT_FALSE(bare.buildingName.has_value());
    EXPECT_TRUE(bare.parts.isEmpty());
    EXPECT_EQ(bare.issueTotalPartsCost, 0.0);
    EXPECT_TRUE(rows::isAboutNow(bare.resolvedDate));
    EXPECT_TRUE(rows::isAboutNow(ResolvedIssueWithParts::fromJson(rows::parse(R"({"resolved_date": 5})")).resolvedDate));

    // Every key that toJson writes is present, down to those of the part, because the whole row is
    // compared with the output.
    const QJsonObject row = rows::parse(R"({"issue_id": "i1", "issue_title": "Kapı", "elevator_id": "e1",
        "elevator_serial": "SN", "building_name": "Güneş Apt.", "resolved_date": "2025-03-01T09:00:00.000Z",
        "parts": [{"name": "Röle", "quantity": 2, "unit": "adet", "unit_price": 10, "is_free": false, "total": 20}],
        "issue_total_parts_cost": 20})");
    const auto full = ResolvedIssueWithParts::fromJson(row);
    // The single part must have been read before the comparisons below mean anything, so the test
    // stops here otherwise.
    ASSERT_EQ(full.parts.size(), 1);
    EXPECT_EQ(full.toJson(), row);
    EXPECT_EQ(full.toString(),
              "ResolvedIssueWithParts(issueId: i1, title: Kapı, elevator: SN, building: Güneş Apt., partsCount: 1, totalCost: 20.0)");

    // The parts must be a list of objects, and an error inside one part fails the whole issue
    // instead of dropping that part.
    EXPECT_THROW(ResolvedIssueWithParts::fromJson(rows::parse(R"({"parts": {"name": "x"}})")), Json::JsonTypeError);
    EXPECT_THROW(ResolvedIssueWithParts::fromJson(rows::parse(R"({"parts": ["x"]})")), Json::JsonTypeError);
    EXPECT_THROW(ResolvedIssueWithParts::fromJson(rows::parse(R"({"parts": [{"quantity": "2"}]})")), Json::JsonTypeError);
}

TEST(MonthlyPartsSummary, CountsMustBeWholeNumbers)
{
    // The cost is a real number and takes the whole number 1500, printed as 1500.0. The count of
    // free parts is missing and becomes 0.
    const auto s = MonthlyPartsSummary::fromJson(rows::parse(R"({"total_issues_with_parts": 3, "total_parts_used": 7, "total_parts_cost": 1500})"));
    EXPECT_DOUBLE_EQ(s.totalPartsCost, 1500.0);
    EXPECT_EQ(s.freePartsCount, 0);
    EXPECT_EQ(s.toString(), "MonthlyPartsSummary(issues: 3, parts: 7, cost: 1500.0, free: 0)");
    EXPECT_EQ(MonthlyPartsSummary::fromJson(s.toJson()).toJson(), s.toJson());
    // Counts are neither cut nor parsed: 2.5 does not become 2, and "7" is not read as 7.
    EXPECT_THROW(MonthlyPartsSummary::fromJson({{"free_parts_count", 2.5}}), Json::JsonTypeError);
    EXPECT_THROW(MonthlyPartsSummary::fromJson({{"total_parts_used", "7"}}), Json::JsonTypeError);
}
