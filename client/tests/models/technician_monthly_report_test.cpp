/*
 * Checks how a row becomes a TechnicianMonthlyReport and how the typed getters read its free-form
 * report_data map. reportRow supplies the identifying columns, reportWith puts a report_data
 * object on top, and the tests compare getter results with the numbers in the JSON. The
 * identifying columns are judged inside fromJson, while a badly typed value within report_data
 * shows up in the getter that reads it, as a zero, an empty list, an absent value or a
 * JsonTypeError. The helpers build a fresh row per call, so the tests share no state.
 */
#include "models/technician_monthly_report.h"
#include "utils/app_exception.h"
#include "utils/json_strict.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {
QJsonObject reportRow()
{
    return QJsonDocument::fromJson(R"({"id":"r1","technician_id":"t1","technician_name":"Mehmet","report_year":2025,
        "report_month":3,"created_at":"2025-04-01T08:00:00.000Z","updated_at":"2025-04-01T09:00:00.000Z"})")
        .object();
}

// The parsed data goes in as a nested map, not as text. Qt's object() gives an empty map for text
// that isn't a JSON object, so cases about bad text have to set the column themselves.
TechnicianMonthlyReport reportWith(const char* data)
{
    QJsonObject row = reportRow();
    row["report_data"] = QJsonDocument::fromJson(data).object();
    return TechnicianMonthlyReport::fromJson(row);
}
} // namespace

TEST(TechnicianMonthlyReport, RowWithoutDataGivesZeros)
{
    const auto r = TechnicianMonthlyReport::fromJson(reportRow());
    EXPECT_TRUE(r.reportData.isEmpty());
    EXPECT_EQ(r.totalBuildings(), 0);
    EXPECT_EQ(r.snapshotTotalElevators(), 0);
    EXPECT_EQ(r.totalMonthlyFee(), 0.0);
    EXPECT_EQ(r.yearlyFee(), 0.0);
    EXPECT_EQ(r.periodicMaintenanceStatus(), "0/0");
    EXPECT_EQ(r.redElevatorsCount(), 0);
    EXPECT_TRUE(r.activeBuildings().isEmpty());
    EXPECT_TRUE(r.resolvedIssuesWithParts().isEmpty());
    EXPECT_FALSE(r.monthlyPartsSummary().has_value());

    // The absent column is written as an empty map, so the output has one key more than the input
    // row.
    QJsonObject expected = reportRow();
    expected["report_data"] = QJsonObject();
    EXPECT_EQ(r.toJson(), expected);
}

TEST(TechnicianMonthlyReport, IdentifyingColumnsMustHaveTheirKinds)
{
    struct Case { const char* key; QJsonValue value; };
    // An undefined value means the key is removed, whereas the null id stays in the row as a JSON
    // null. The last two cases differ too: one is not JSON at all, the other is valid JSON but a
    // list instead of a map.
    const Case cases[] = {
        {"id", QJsonValue()},
        {"technician_id", 4},
        {"technician_name", QJsonValue(QJsonValue::Undefined)},
        {"report_year", "2025"},
        {"report_month", 3.5},
        {"created_at", "dün"},
        {"updated_at", QJsonValue(QJsonValue::Undefined)},
        {"report_data", "not json"},
        {"report_data", "[1,2]"},
    };
    for (const Case& c : cases) {
        QJsonObject row = reportRow();
        if (c.value.isUndefined())
            row.remove(c.key);
        else
            row[c.key] = c.value;
        EXPECT_THROW(TechnicianMonthlyReport::fromJson(row), AppException) << c.key;
    }
}

TEST(TechnicianMonthlyReport, TextAndMapDataAgree)
{
    const char* data = R"({"total_buildings":10,"total_elevators":25,"total_monthly_fee":1500,"contracts_count":3,
        "new_contracts_fee":100,"renewal_contracts_fee":50.5,"completed_maintenances":18,"total_maintenances":25,
        "label_color_counts":{"red":1,"yellow":2,"green":20},"active_buildings":[{"name":"A"},{"name":"B"},7]})";
    QJsonObject row = reportRow();
    row["report_data"] = QString::fromUtf8(data);
    const auto fromText = TechnicianMonthlyReport::fromJson(row);
    const auto fromMap = reportWith(data);
    EXPECT_EQ(fromText.reportData, fromMap.reportData);
    for (const auto* r : {&fromText, &fromMap}) {
        EXPECT_EQ(r->totalBuildings(), 10);
        EXPECT_EQ(r->totalMonthlyFee(), 1500.0);
        // New and renewal contract fees add up to 100 + 50.5; the monthly fee of 1500 plays no
        // part.
        EXPECT_EQ(r->yearlyFee(), 150.5);
        EXPECT_EQ(r->periodicMaintenanceStatus(), "18/25");
        EXPECT_EQ(r->yellowElevatorsCount(), 2);
        EXPECT_EQ(r->blueElevatorsCount(), 0);
        // The third element is the number 7, not a map, so two of three remain.
        EXPECT_EQ(r->activeBuildings().size(), 2);
        EXPECT_EQ(r->contractsCount(), 3);
    }
    EXPECT_EQ(fromText.toJson().value("report_data").toObject(), fromMap.reportData);
}

TEST(TechnicianMonthlyReport, CurrentStatusOverridesSnapshots)
{
    struct Case { const char* data; qint64 buildings, snapshotBuildings; double fee; };
    // A current_status value wins when it is present and of the right kind: 12 replaces 10, but an
    // empty map or a text status falls back to the snapshot. The check is made per value, so the
    // fee text "1200" leaves 900 in place.
    const Case cases[] = {
        {R"({"total_buildings":10,"current_status":{"total_buildings":12}})", 12, 10, 0},
        {R"({"total_buildings":10,"current_status":{}})", 10, 10, 0},
        {R"({"total_buildings":10,"total_monthly_fee":900,"current_status":"12"})", 10, 10, 900},
        {R"({"total_monthly_fee":900,"current_status":{"total_monthly_fee":1200.5}})", 0, 0, 1200.5},
        {R"({"total_monthly_fee":900,"current_status":{"total_monthly_fee":"1200"}})", 0, 0, 900},
    };
    for (const Case& c : cases) {
        const auto r = reportWith(c.data);
        EXPECT_EQ(r.totalBuildings(), c.buildings) << c.data;
        EXPECT_EQ(r.snapshotTotalBuildings(), c.snapshotBuildings) << c.data;
        EXPECT_EQ(r.currentTotalMonthlyFee(), c.fee) << c.data;
    }
}

TEST(TechnicianMonthlyReport, CountAmountAndListRules)
{
    // Counts are strict and amounts lenient. The text "5" and the fraction 5.5 throw from their
    // count getters, while the fee text "1500" reads as 0. A list in place of the colour map gives
    // 0 as well.
    const auto r = reportWith(R"({"elevators_added":"5","buildings_added":5.5,"new_contracts_fee":"1500",
        "import_contracts_fee":1500,"label_color_counts":[1,2],"inactive_buildings":{"a":1},
        "monthly_parts_summary":{"total_issues_with_parts":2,"total_parts_used":5,"total_parts_cost":1500,
                                 "free_parts_count":1}})");
    EXPECT_THROW(r.elevatorsAdded(), Json::JsonTypeError);
    EXPECT_THROW(r.buildingsAdded(), Json::JsonTypeError);
    EXPECT_EQ(r.newContractsFee(), 0.0);
    EXPECT_EQ(r.importContractsFee(), 1500.0);
    EXPECT_EQ(r.redElevatorsCount(), 0);
    EXPECT_TRUE(r.inactiveBuildings().isEmpty());
    ASSERT_TRUE(r.monthlyPartsSummary().has_value());
    EXPECT_EQ(r.monthlyPartsSummary()->totalPartsCost, 1500.0);

    // One fractional count makes the whole summary absent, with no exception for the caller to
    // handle.
    EXPECT_FALSE(reportWith(R"({"monthly_parts_summary":{"free_parts_count":2.5}})").monthlyPartsSummary().has_value());
    EXPECT_FALSE(reportWith(R"({"monthly_parts_summary":[]})").monthlyPartsSummary().has_value());
}

TEST(TechnicianMonthlyReport, UnreadableResolvedIssuesAreSkipped)
{
    // i2 has text where parts must be a list and "metin" is not a map, so both drop out. i3 has no
    // parts key and stays, which leaves two issues in input order.
    const auto r = reportWith(R"({"resolved_issues_with_parts":[
        {"issue_id":"i1","issue_title":"Kapı","parts":[{"name":"Kart","quantity":1,"unit_price":200}]},
        {"issue_id":"i2","parts":"bozuk"},
        "metin",
        {"issue_id":"i3"}]})");
    const auto issues = r.resolvedIssuesWithParts();
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].issueId, "i1");
    EXPECT_EQ(issues[0].parts.size(), 1);
    EXPECT_EQ(issues[1].issueTitle, "Başlıksız Arıza");
}
