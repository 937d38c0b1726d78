// The texts and tests behind the notification detail's cards: labels of keys
// and values, dates, fees, severities, coordinates, prices, and the choice of
// the card set by the notification's kind and related data.
#include "home/home_world.h" // readable texts in failures
#include "screens/notifications/notification_detail_rules.h"
#include "theme/app_colors.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

namespace R = NotificationDetailRules;

// Parses one JSON value of whatever kind, scalars included. Text that doesn't parse gives an empty
// document, whose array has no element 0, so the result is Undefined and the parse itself reports
// no failure. A typo in a case therefore shows up only as a wrong expected text.
QJsonValue rulesJson(const char* text)
{
    // The brackets are needed because a JSON document's top level is read as an object or array:
    // null, 12 or "x" becomes the single element of an array and is taken out again.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Builds the record through NotificationDetail::fromJson rather than field by field, so the cases
// also depend on the row's key names. The default title serves callers that don't test the title.
NotificationDetail rulesDetail(const QString& type, const char* related, const QString& title = QStringLiteral("Başlık"))
{
    QJsonObject row{{"id", "n1"}, {"title", title}, {"message", "m"}, {"notification_type", type},
                    {"created_at", "2025-03-05T09:30:00Z"}};
    // A null pointer leaves the related_data key out altogether, while "{}" stores an empty
    // object. BranchChoice relies on the difference: maintenanceStarted with "{}" gets its own
    // card, without data the general one. Text that is no JSON object also ends up as an empty
    // object here.
    if (related)
        row.insert("related_data", QJsonDocument::fromJson(related).object());
    return NotificationDetail::fromJson(row);
}

TEST(NotificationRulesText, KeyLabels)
{
    // Known keys have fixed labels, found whatever their case, as NEW_STATUS shows. Other keys are
    // split at underscores, with the first letter of each part raised and the rest kept:
    // mixedCase_key gives "MixedCase Key". Empty parts stay, so a__b has two spaces.
    const std::pair<QString, QString> cases[] = {
        {"new_status", "Yeni Durum"},           {"previous_is_active", "Önceki Aktiflik"},
        {"NEW_STATUS", "Yeni Durum"},           {"elevator_serial", "Seri No"},
        {"floor_count", "Kat Sayısı"},          {"entity_id", "Varlık ID"},
        {"monthly_fee", "Monthly Fee"},         {"plain", "Plain"},
        {"a__b", "A  B"},                       {"mixedCase_key", "MixedCase Key"},
        {"zip_code", "Posta Kodu"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure; the streamed key
    // tells which row it was.
    for (const auto& [key, label] : cases)
        EXPECT_EQ(R::formatRelatedDataKey(key), label) << key.toStdString();
}

TEST(NotificationRulesText, ValueTexts)
{
    // Unlike the keys, value codes depend on case: "active" is translated but "ACTIVE" comes back
    // as it is, and pendingApproval is accepted in just the two spellings listed. Unknown codes
    // are shown raw. Arrays and objects format their members by the same rules, joined by ", " or
    // by one "label: value" line per key; an empty array gives empty text, not "Yok". The id line
    // comes before new_status although the JSON text has them the other way round.
    const std::pair<const char*, QString> cases[] = {
        {"null", "Yok"},
        {"true", "Evet"},
        {"false", "Hayır"},
        {"\"false\"", "Hayır"},
        {"\"active\"", "Aktif"},
        {"\"ACTIVE\"", "ACTIVE"},
        {"\"PendingApproval\"", "Onay Bekliyor"},
        {"\"pendingApproval\"", "Onay Bekliyor"},
        {"\"fee_updated\"", "Ücret Güncellendi"},
        {"\"hydraulic\"", "Hidrolik"},
        {"\"emergency\"", "Acil"},
        {"\"unknown_code\"", "unknown_code"},
        {"100", "100"},
        {"99.5", "99.5"},
        {"[\"name\", \"phone\"]", "name, phone"},
        {"[]", ""},
        {"{\"fee\": 100}", "Fee: 100"},
        {"{\"new_status\": \"active\", \"id\": 7}", "ID: 7\nYeni Durum: Aktif"},
        {"[\"active\", null, true]", "Aktif, Yok, Evet"},
    };
    for (const auto& [json, text] : cases)
        EXPECT_EQ(R::formatRelatedDataValue(rulesJson(json)), text) << json;
}

TEST(NotificationRulesText, DatesFeesAndSeverities)
{
    // Only text read as an ISO date is rearranged to day/month/year; "05.03.2025" is returned
    // untouched and a number as its digits. Null gives empty text here, unlike the "Yok" of
    // formatRelatedDataValue.
    const std::pair<const char*, QString> dates[] = {
        {"\"2025-03-05\"", "05/03/2025"}, {"\"05.03.2025\"", "05.03.2025"},
        {"\"2025-03-05T23:30:00+03:00\"", "05/03/2025"}, {"12", "12"}, {"null", ""},
    };
    for (const auto& [json, text] : dates)
        EXPECT_EQ(R::formatDate(rulesJson(json)), text) << json;
    // Undefined is what QJsonObject returns for a missing key. It can't be written as JSON text,
    // so it is tested outside the table.
    EXPECT_EQ(R::formatDate(QJsonValue(QJsonValue::Undefined)), "");

    // 09:30Z becomes 12:30, three hours ahead of UTC, and 09:30+03:00 stays 09:30. Fractions of a
    // second are accepted and dropped, and unreadable text is passed through.
    const std::pair<const char*, QString> times[] = {
        // shown in the firm's zone; a time without a zone is the firm's
        {"\"2025-03-05T09:30:00Z\"", "05/03/2025 12:30"},
        {"\"2025-03-05T09:30:00+03:00\"", "05/03/2025 09:30"},
        {"\"2025-03-05T09:30:00\"", "05/03/2025 09:30"},
        {"\"2025-03-05T09:30:00.250Z\"", "05/03/2025 12:30"},
        {"\"dün\"", "dün"},
    };
    for (const auto& [json, text] : times)
        EXPECT_EQ(R::formatDateTime(rulesJson(json)), text) << json;

    // Numbers and numeric strings get two decimals, rounded: -3.456 gives -3.46. A decimal comma
    // isn't read as a number, so "1250,5" stays as written. Null gives a bare "0", not "0.00".
    const std::pair<const char*, QString> fees[] = {
        {"1500", "1500.00"}, {"\"99.5\"", "99.50"}, {"\"1250,5\"", "1250,5"}, {"null", "0"}, {"-3.456", "-3.46"},
    };
    for (const auto& [json, text] : fees)
        EXPECT_EQ(R::formatFee(rulesJson(json)), text) << json;
    EXPECT_EQ(R::formatFee(QJsonValue(QJsonValue::Undefined)), "0");

    // Label and colour both ignore case. An unknown severity keeps its own code as the label and
    // takes the ordinary text colour.
    const std::tuple<QString, QString, QColor> severities[] = {
        {"low", "Düşük", AppColors::success},      {"Medium", "Orta", AppColors::warning},
        {"HIGH", "Yüksek", AppColors::error},      {"critical", "Kritik", QColor::fromRgba(0xFF9C27B0)},
        {"urgent", "urgent", AppColors::textPrimary},
    };
    for (const auto& [code, label, color] : severities) {
        EXPECT_EQ(R::formatSeverity(code), label) << code.toStdString();
        EXPECT_EQ(R::severityColor(code), color) << code.toStdString();
    }

    // The report's source by its exact code: a capital or a number is no source.
    const std::pair<const char*, QColor> sources[] = {
        {"\"maintenance\"", AppColors::warning},          {"\"technician\"", AppColors::info},
        {"\"manager\"", QColor::fromRgba(0xFF9C27B0)},    {"\"Manager\"", AppColors::textPrimary},
        {"3", AppColors::textPrimary},                      {"null", AppColors::textPrimary},
    };
    for (const auto& [json, color] : sources)
        EXPECT_EQ(R::reportSourceColor(rulesJson(json)), color) << json;
}

TEST(NotificationRulesText, StatusCoordinatesPricesAndUsers)
{
    // Each row is status, active flag, expected text. The flag counts only as a real boolean: the
    // strings "yes" and "true" are ignored. With both present the flag's word follows in brackets,
    // with one present that one is shown alone, and an empty status counts as missing.
    const std::tuple<const char*, const char*, QString> statuses[] = {
        {"null", "null", "Bilinmiyor"},   {"\"active\"", "true", "active (Aktif)"},
        {"\"x\"", "null", "x"},            {"null", "false", "Pasif"},
        {"\"\"", "\"yes\"", "Bilinmiyor"}, {"\"inactive\"", "\"true\"", "inactive"},
    };
    for (const auto& [status, active, text] : statuses)
        EXPECT_EQ(R::formatStatus(rulesJson(status), rulesJson(active)), text) << status << " " << active;
    EXPECT_EQ(R::formatStatus(QJsonValue::Undefined, QJsonValue::Undefined), "Bilinmiyor");

    // Both coordinates must be present and not null, otherwise the text is "Yok". Numeric strings
    // are accepted, and a present but unreadable string counts as 0, so "kuzey" gives 0.000000.
    // Six decimals are always printed.
    const std::pair<const char*, QString> coordinates[] = {
        {"{\"latitude\": 38.4237, \"longitude\": 27.1428}", "38.423700, 27.142800"},
        {"{\"latitude\": \"38.4\", \"longitude\": 27}", "38.400000, 27.000000"},
        {"{\"latitude\": \"kuzey\", \"longitude\": 27}", "0.000000, 27.000000"},
        {"{\"latitude\": 38.4}", "Yok"},
        {"{\"latitude\": 38.4, \"longitude\": null}", "Yok"},
        {"null", "Yok"},
        {"[1, 2]", "Yok"},
    };
    for (const auto& [json, text] : coordinates)
        EXPECT_EQ(R::coordinateText(rulesJson(json)), text) << json;

    // The plus sign is added for positive amounts, the minus comes from the number itself, and
    // zero has neither sign nor special colour. Text that isn't a number is treated as zero.
    const std::tuple<const char*, QString, QColor> prices[] = {
        {"150", "+150.00 TL", AppColors::success},
        {"-150", "-150.00 TL", AppColors::error},
        {"\"12.5\"", "+12.50 TL", AppColors::success},
        {"0", "0.00 TL", AppColors::textPrimary},
        {"\"yüz\"", "0.00 TL", AppColors::textPrimary},
    };
    for (const auto& [json, text, color] : prices) {
        EXPECT_EQ(R::priceDifference(rulesJson(json)).text, text) << json;
        EXPECT_EQ(R::priceDifference(rulesJson(json)).color, color) << json;
    }

    // The name wins, then the email, then "Sistem" when both are empty. A missing name key differs
    // from an empty one: the last case shows "Bilinmeyen Kullanıcı" even though an email is there.
    EXPECT_EQ(R::userLineValue(UserInfo::fromJson({{"name", "Ali"}, {"email", "a@b"}})), "Ali");
    EXPECT_EQ(R::userLineValue(UserInfo::fromJson({{"name", ""}, {"email", "a@b"}})), "a@b");
    EXPECT_EQ(R::userLineValue(UserInfo::fromJson({{"name", ""}, {"email", ""}})), "Sistem");
    EXPECT_EQ(R::userLineValue(UserInfo::fromJson({{"email", "a@b"}})), "Bilinmeyen Kullanıcı");

    // Name and icon are both found regardless of case; an unknown type is shown as it came, with
    // the info icon.
    const std::tuple<QString, QString, QString> entities[] = {
        {"Elevator", "Asansör", "elevator"}, {"block", "Blok", "business"}, {"TECHNICIAN", "Teknisyen", "engineering"},
        {"system", "Sistem", "settings"},    {"unknown", "unknown", "info"},
    };
    for (const auto& [type, shown, icon] : entities) {
        EXPECT_EQ(R::entityTypeDisplay(type), shown);
        EXPECT_EQ(R::entityTypeIcon(type), icon);
    }
}

TEST(NotificationRulesTests, RecordTests)
{
    struct Case {
        const char* related;
        bool building, buildings, nonContract, detailed;
    };
    // A null building doesn't count, and buildings must be a non-empty array. A non-contract
    // change needs changed_fields as an object, even an empty one, together with a new or previous
    // status; contract_creation set to true rules it out. A lone building_id counts as building
    // info but not as detailed info.
    const Case cases[] = {
        {"{\"building_id\": \"b1\"}", true, false, false, false},
        {"{\"building\": null}", false, false, false, false},
        {"{\"buildings\": []}", false, false, false, false},
        {"{\"buildings\": {\"a\": 1}}", false, false, false, false},
        {"{\"buildings\": [{}]}", false, true, false, true},
        {"{\"changed_fields\": {\"fee\": 1}, \"new_status\": \"active\"}", false, false, true, false},
        {"{\"changed_fields\": {\"contract_creation\": true}, \"new_status\": \"active\"}", false, false, false, false},
        {"{\"new_status\": \"active\"}", false, false, false, false},
        {"{\"changed_fields\": [\"fee\"], \"previous_status\": \"x\"}", false, false, false, false},
        {"{\"contract\": {}, \"changed_fields\": {}, \"previous_status\": \"x\"}", false, false, true, true},
    };
    for (const Case& c : cases) {
        const R::RelatedData rd = QJsonDocument::fromJson(c.related).object();
        EXPECT_EQ(R::hasBuildingInfo(rd), c.building) << c.related;
        EXPECT_EQ(R::hasBuildingsInfo(rd), c.buildings) << c.related;
        EXPECT_EQ(R::isNonContractChange(rd), c.nonContract) << c.related;
        EXPECT_EQ(R::hasDetailedInfo(rd), c.detailed) << c.related;
    }
    // A notification without related data must answer false here too.
    EXPECT_FALSE(R::isNonContractChange(std::nullopt));
    EXPECT_FALSE(R::hasDetailedInfo(std::nullopt));
}

TEST(NotificationRulesTests, KindTests)
{
    struct Case {
        QString type;
        const char* related;
        QString title;
        bool transfer, price, coordinate, activation, elevatorUpdate;
    };
    // Every row checks all five tests, so the false columns guard against one kind being taken for
    // another. Types match by exact case. For transfers, old prices and coordinates the key's
    // presence is enough, even with null. The price test needs both old_price and new_price, plus
    // either a matching title or price_difference. "FIYAT" matches but "FİYAT" doesn't, since the
    // dotted capital isn't equal to a plain i when case is ignored. Activation needs a sign of a
    // customer, by entity type or buildings, even for customerActivated.
    const Case cases[] = {
        {"building_transferred", "{\"building\": null}", "T", true, false, false, false, false},
        {"building_transferred", "{\"other\": 1}", "T", false, false, false, false, false},
        {"customer_transfer_bulk", "{\"technician\": {}}", "T", true, false, false, false, false},
        {"Building_transferred", "{\"building\": {}}", "T", false, false, false, false, false},
        {"x", "{\"old_price\": 1, \"new_price\": 2}", "Fiyat değişti", false, true, false, false, false},
        {"x", "{\"old_price\": 1, \"new_price\": 2}", "FIYAT", false, true, false, false, false},
        {"x", "{\"old_price\": 1, \"new_price\": 2}", "FİYAT", false, false, false, false, false},
        {"x", "{\"old_price\": 1, \"new_price\": 2, \"price_difference\": 1}", "FİYAT", false, true, false, false, false},
        {"x", "{\"old_price\": null, \"new_price\": 1500}", "Ücret", false, true, false, false, false},
        {"x", "{\"new_price\": 1500, \"price_difference\": 1}", "Ücret", false, false, false, false, false},
        {"coordinate_updated", "{\"old_coordinates\": null}", "T", false, false, true, false, false},
        {"coordinate_updated", "{\"reason\": \"x\"}", "T", false, false, false, false, false},
        {"x", "{\"new_is_active\": true, \"entity_type\": \"customer\"}", "T", false, false, false, true, false},
        {"x", "{\"newIsActive\": true, \"entityType\": \"Customer\"}", "T", false, false, false, true, false},
        {"x", "{\"new_status\": \"Active\", \"buildings\": [{}]}", "T", false, false, false, true, false},
        {"x", "{\"new_is_active\": false, \"new_status\": \"inactive\", \"entity_type\": \"customer\"}", "T", false, false, false, false, false},
        {"customerActivated", "{\"entity_type\": \"customer\"}", "T", false, false, false, true, false},
        {"customerActivated", "{\"entity_type\": \"building\"}", "T", false, false, false, false, false},
        {"elevatorFeeChanged", "{}", "T", false, false, false, false, true},
        {"ElevatorFeeChanged", "{}", "T", false, false, false, false, false},
        {"x", "{}", "Asansör güncellendi", false, false, false, false, true},
        {"x", "{}", "ASANSÖR ETİKETİ", false, false, false, false, false},
        {"x", "{}", "Asansör bakım ayarı", false, false, false, false, true},
        {"x", "{}", "Asansör eklendi", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const NotificationDetail d = rulesDetail(c.type, c.related, c.title);
        // The related text is joined to a std::string, so it must not be null in this table;
        // BranchChoice is the one that allows nullptr.
        const std::string where = c.type.toStdString() + " " + c.related + " " + c.title.toStdString();
        EXPECT_EQ(R::hasTransferInfo(d), c.transfer) << where;
        EXPECT_EQ(R::hasElevatorPriceUpdateInfo(d), c.price) << where;
        EXPECT_EQ(R::hasCoordinateUpdateInfo(d), c.coordinate) << where;
        EXPECT_EQ(R::isCustomerActivatedNotification(d), c.activation) << where;
        EXPECT_EQ(R::isElevatorUpdatedNotification(d), c.elevatorUpdate) << where;
    }
}

TEST(NotificationRulesTests, BranchChoice)
{
    struct Case {
        QString type;
        const char* related; // nullptr: no related data
        QString title;
        QString branch;
    };
    // Several rows satisfy more than one test and so fix the precedence: a transfer or coordinate
    // update with a building gets its own card, not the detailed one. A kind whose required data
    // is absent falls through: newIssueAssigned with only a building becomes detailed,
    // issueResolved with "{}" general. Old coordinates under elevator_updated don't bring up the
    // coordinate card.
    const Case cases[] = {
        {"building_transferred", "{\"building\": {}, \"elevator\": {}}", "T", "transfer"},
        {"newIssueAssigned", "{\"elevator\": {}}", "T", "issueAssigned"},
        {"newIssueAssigned", "{\"building\": {}}", "T", "detailed"},
        {"issueReported", "{\"elevator\": {}}", "T", "issueReported"},
        {"maintenanceStarted", "{}", "T", "maintenanceStarted"},
        {"maintenanceStarted", nullptr, "T", "general"},
        {"maintenanceScheduled", "{}", "T", "maintenanceScheduled"},
        {"maintenanceCompleted", "{\"maintenance\": {}}", "T", "maintenanceCompleted"},
        {"issueResolved", "{\"elevator\": {}}", "T", "issueResolved"},
        {"issueResolved", "{}", "T", "general"},
        {"elevator_updated", "{\"elevator\": {}}", "T", "elevatorUpdate"},
        {"elevator_updated", "{\"old_price\": 1, \"new_price\": 2}", "Ücret", "priceUpdate"},
        {"elevator_updated", "{\"old_coordinates\": {}}", "T", "general"},
        {"coordinate_updated", "{\"new_coordinates\": {}, \"building\": {}}", "T", "coordinateUpdate"},
        {"somethingNew", "{\"building\": {}}", "T", "detailed"},
        {"somethingNew", "{\"building_id\": \"b\"}", "T", "general"},
        {"somethingNew", nullptr, "T", "general"},
    };
    // Comparing branch names instead of enum values makes a failure show which card was chosen.
    for (const Case& c : cases)
        EXPECT_EQ(R::branchName(R::chooseBranch(rulesDetail(c.type, c.related, c.title))), c.branch)
            << c.type.toStdString() << " " << (c.related ? c.related : "none");
}

TEST(NotificationRulesText, BackendKeyOrder)
{
    // QJsonObject keeps its keys sorted by name, so the order written here is lost on parsing and
    // backendOrder has to compute its own.
    const QJsonObject rd = QJsonDocument::fromJson(
                               R"({"previous_status": 1, "new_status": 2, "changed_fields": 3, "new_is_active": 4, "b": 5})")
                               .object();
    // Shorter keys come first: lengths 1, 10, 13, 14 and 15. Sorting by name would put
    // changed_fields second. No two keys share a length, so the order of ties isn't tested. The
    // parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(R::backendOrder(rd), (QStringList{"b", "new_status", "new_is_active", "changed_fields", "previous_status"}));
}

} // namespace
