/*
 * Checks how a contract is read from a row, written back, and asked for its names, status, fee and
 * warranty. A field of the wrong JSON kind mostly makes reading throw, whereas absent optional
 * fields and unreadable date or fee text get a default. Names and contact data can also come from
 * objects nested in contract_details. The elevator list nested there supplies the monthly fee and
 * the warranty figures, and when it cannot be parsed the problem is logged and the row's own fee
 * is used. The status questions accept the current time as an argument, which lets the tests stand
 * exactly on a boundary.
 */
#include "models/contract.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The base row holds six keys, so everything else in the contract comes from defaults or from
// extra. Pass extra as key and value pairs without braces or a leading comma. A key that repeats
// one of the base keys replaces its value, which the status and orphan cases rely on.
QJsonObject contractRow(const QByteArray& extra = {})
{
    QByteArray text = R"({"id":"k1","document_number":"SOZ-2025-001","title":"Bakım Sözleşmesi","status":"active",
                          "building_id":"b1","created_by":"m1")";
    if (!extra.isEmpty())
        text += "," + extra;
    return QJsonDocument::fromJson(text + "}").object();
}

Contract contractWith(const QByteArray& extra)
{
    return Contract::fromJson(contractRow(extra), {});
}

// Keys inside contract_details are camel case, unlike those of the row. Without an end the key is
// left out altogether, not written as null.
QJsonObject specMap(double fee, bool warranty, const char* end = nullptr)
{
    QJsonObject m{{"serialNumber", "S"}, {"monthlyFee", fee}, {"hasWarranty", warranty}};
    if (end)
        m.insert("warrantyEndDate", end);
    return m;
}

// The row's own fee of 999 differs from the sums of the specifications used here, so a result such
// as 600.5 can only come from adding them up.
Contract contractWithSpecs(const QJsonArray& specs, double fee = 999)
{
    QJsonObject row = contractRow();
    row["contract_details"] = QJsonObject{{"elevators", specs}};
    row["monthly_maintenance_fee"] = fee;
    return Contract::fromJson(row, {});
}
} // namespace

TEST(Contract, RequiredKeysOnlyAndDefaults)
{
    // Taken one second early, so that a default of the current time still passes the comparison if
    // it has lost its milliseconds.
    const QDateTime before = FirmTime::now().addSecs(-1);
    const Contract c = Contract::fromJson(contractRow(), {"e1", "e2"});
    EXPECT_EQ(c.elevatorIds, QStringList({"e1", "e2"}));
    EXPECT_EQ(c.customerId, std::nullopt);
    EXPECT_EQ(c.customerName, "Müşteri Bilinmiyor");
    // With no building name anywhere, the label is made from the building id b1.
    EXPECT_EQ(c.buildingName, "Bina b1");
    EXPECT_EQ(c.monthlyMaintenanceFee, 0.0);
    EXPECT_FALSE(c.hasWarranty);
    EXPECT_EQ(c.warrantyEndDate, std::nullopt);
    EXPECT_TRUE(c.contractDetails.isEmpty());
    EXPECT_EQ(c.contractSource, "new");
    EXPECT_GE(c.contractEndDate, before);
    EXPECT_GE(c.createdAt, before);
    EXPECT_EQ(c.customerPhone(), "Belirtilmemiş");
    EXPECT_EQ(c.statusDisplay(), "Aktif");
}

TEST(Contract, FullRowRoundTripWritesSeventeenSnakeKeys)
{
    // The values are already in the form toJson writes, with times in UTC with milliseconds and
    // the fee as a number, so the expected map can be derived from the row itself.
    const QJsonObject row = contractRow(
        R"("customer_id":"c1","created_at":"2025-01-01T09:00:00.000Z","updated_at":"2025-01-02T09:00:00.000Z",
           "contract_start_date":"2024-12-31T21:00:00.000Z","contract_end_date":"2025-12-30T21:00:00.000Z",
           "monthly_maintenance_fee":1500.5,"has_warranty":true,"warranty_end_date":"2026-01-01T00:00:00.000Z",
           "file_path":"2025-01/s.pdf","contract_details":{"note":"x"},"original_contract_id":"k0",
           "contract_source":"renewal","customer_name":"Ali Veli","building_name":"A Apt.")");
    const Contract c = Contract::fromJson(row, {});
    EXPECT_EQ(c.contractSource, "renewal");
    EXPECT_EQ(c.customerName, "Ali Veli");
    EXPECT_EQ(c.buildingName, "A Apt.");
    QJsonObject expected = row;
    // These three are read but not written back: the row has 20 keys, and removing them leaves the
    // 17 counted below.
    for (const char* notWritten : {"contract_source", "customer_name", "building_name"})
        expected.remove(notWritten);
    EXPECT_EQ(c.toJson(), expected);
    EXPECT_EQ(c.toJson().size(), 17);

    // Optional values that are absent must still be written, as explicit nulls. QJsonObject::value
    // gives undefined for a missing key, for which isNull is false, so this also proves that each
    // key is there.
    const QJsonObject nullable = Contract::fromJson(contractRow(), {}).toJson();
    for (const char* key : {"customer_id", "warranty_end_date", "file_path", "original_contract_id"})
        EXPECT_TRUE(nullable.value(key).isNull()) << key;
}

TEST(Contract, MalformedRowsFail)
{
    // Only the JSON kind is at fault in these. A date sent as a number or an object throws, and so
    // does a has_warranty sent as the string "true"; date text that cannot be read is a different
    // matter and is tolerated.
    const QByteArray extras[] = {
        R"("id":1)", R"("document_number":null)", R"("title":false)", R"("status":3)", R"("building_id":7)",
        R"("created_by":[])", R"("customer_id":5)", R"("file_path":1)", R"("original_contract_id":2)",
        R"("contract_source":0)", R"("created_at":20250101)", R"("contract_end_date":{})", R"("has_warranty":"true")",
        R"("warranty_end_date":1)",
    };
    for (const QByteArray& extra : extras) {
        QJsonObject row = contractRow();
        // Merging the patch into a fresh row keeps all other keys valid, so the one bad value is
        // what makes reading fail.
        const QJsonObject patch = QJsonDocument::fromJson("{" + extra + "}").object();
        for (auto it = patch.begin(); it != patch.end(); ++it)
            row[it.key()] = it.value();
        EXPECT_THROW(Contract::fromJson(row, {}), AppException) << extra.constData();
    }
    // A building_id that is absent fails, although one that is present and null is accepted.
    QJsonObject missing = contractRow();
    missing.remove("building_id");
    EXPECT_THROW(Contract::fromJson(missing, {}), AppException);
}

TEST(Contract, TolerantValues)
{
    struct Case { QByteArray extra; double fee; };
    // Plain numeric text is accepted as a fee. Text with a grouping dot and a decimal comma is not
    // understood and gives 0, neither 1500 nor 1.5, and null gives 0 too.
    const Case fees[] = {
        {R"("monthly_maintenance_fee":"1500")", 1500.0},
        {R"("monthly_maintenance_fee":1500)", 1500.0},
        {R"("monthly_maintenance_fee":"1.500,00")", 0.0},
        {R"("monthly_maintenance_fee":null)", 0.0},
    };
    for (const Case& c : fees)
        EXPECT_EQ(contractWith(c.extra).monthlyMaintenanceFee, c.fee) << c.extra.constData();

    const QDateTime before = FirmTime::now().addSecs(-1);
    // All three values are present but unusable: two dates that are not ISO text, and details sent
    // as a string. The dates become the current time and the details an empty object.
    const Contract bad = contractWith(R"("contract_end_date":"31.12.2025","warranty_end_date":"yok","contract_details":"{}")");
    EXPECT_GE(bad.contractEndDate, before);
    ASSERT_TRUE(bad.warrantyEndDate.has_value()) << "a present but unreadable warranty end is the current time";
    EXPECT_GE(*bad.warrantyEndDate, before);
    EXPECT_TRUE(bad.contractDetails.isEmpty());

    // a deleted building or creator leaves nulls behind; the contract still reads
    const Contract orphan = contractWith(R"("building_id":null,"created_by":null)");
    EXPECT_TRUE(orphan.buildingId.isEmpty());
    EXPECT_TRUE(orphan.createdBy.isEmpty());
    // With neither a name nor an id to build a label from, a fixed unknown text is used.
    EXPECT_EQ(orphan.buildingName, QStringLiteral("Bina Bilinmiyor"));
}

TEST(Contract, NameRules)
{
    struct Case { QByteArray extra; const char* customer; const char* building; };
    // The camel case key wins over the snake case one, and an empty string counts as no name, so
    // the first case moves on to Ayşe. Within contract_details, customerInfo comes before customer
    // and fullName before name; a customerInfo that is not an object is passed over. When none of
    // these gives a name, the label is built from the id, as in Müşteri c9. A numeric customerName
    // is turned into text.
    const Case cases[] = {
        {R"("customerName":"","customer_name":"Ayşe","buildingName":"","building_name":"B Apt.")", "Ayşe", "B Apt."},
        {R"("customerName":"Can","customer_name":"Ayşe")", "Can", "Bina b1"},
        {R"("contract_details":{"customerInfo":{"fullName":"Tam Ad","name":"Ad"},"buildingInfo":{"name":"Bİ"}})",
         "Tam Ad", "Bİ"},
        {R"("contract_details":{"customerInfo":{"name":"Ad"},"customer":{"name":"Eski"}})", "Ad", "Bina b1"},
        {R"("contract_details":{"customerInfo":"bozuk","customer":{"name":"Eski"},"building":{"name":"Yapı"}})", "Eski",
         "Yapı"},
        {R"("customer_id":"c9")", "Müşteri c9", "Bina b1"},
        {R"("customerName":123)", "123", "Bina b1"},
    };
    for (const Case& c : cases) {
        const Contract contract = contractWith(c.extra);
        EXPECT_EQ(contract.customerName, QString::fromUtf8(c.customer)) << c.extra.constData();
        EXPECT_EQ(contract.buildingName, QString::fromUtf8(c.building)) << c.extra.constData();
    }
}

TEST(Contract, StatusRulesAtTheirBoundaries)
{
    // One fixed instant serves both for the end dates and as the argument of the status questions,
    // so an offset of 0 is exactly the moment of expiry.
    const QDateTime now = FirmTime::wallTime(QDate(2025, 6, 1), QTime(12, 0));
    struct Case {
        const char* status;
        qint64 endInSeconds;
        bool expired, active, expiringSoon;
    };
    const qint64 hour = 3600, day = 86400;
    // A contract has expired only when its end lies strictly before now: -1 second counts, 0 does
    // not. The expiring soon check drops part days, so 30 days and 23 hours count as 30 and are
    // inside the limit, while 31 days are outside. The status text matters as well: expired holds
    // even with an end 10 days ahead, cancelled answers no to all three, and pending_signatures is
    // not active yet can be expiring soon.
    const Case cases[] = {
        {"active", -day, true, false, false},             // ended yesterday
        {"active", -1, true, false, false},               // a second ago
        {"active", 0, false, true, true},                 // the moment of expiry
        {"active", 10 * hour, false, true, true},         // 0 whole days
        {"active", 30 * day + 23 * hour, false, true, true},
        {"active", 31 * day, false, true, false},
        {"cancelled", day, false, false, false},
        {"expired", 10 * day, true, false, false},
        {"pending_signatures", 5 * day, false, false, true},
        {"renewed", 5 * day, false, false, true},
    };
    for (const Case& c : cases) {
        QJsonObject row = contractRow();
        row["status"] = c.status;
        row["contract_end_date"] = now.addSecs(c.endInSeconds).toString(Qt::ISODateWithMs);
        const Contract k = Contract::fromJson(row, {});
        EXPECT_EQ(k.isExpired(now), c.expired) << c.status << " " << c.endInSeconds;
        EXPECT_EQ(k.isActive(now), c.active) << c.status << " " << c.endInSeconds;
        EXPECT_EQ(k.isExpiringSoon(now), c.expiringSoon) << c.status << " " << c.endInSeconds;
    }

    // Called without an argument, the questions use the real clock, so the end date is set
    // relative to it.
    QJsonObject past = contractRow();
    past["contract_end_date"] = FirmTime::now().addDays(-1).toString(Qt::ISODateWithMs);
    const Contract ended = Contract::fromJson(past, {});
    EXPECT_TRUE(ended.isExpired());
    EXPECT_FALSE(ended.isActive());
    EXPECT_EQ(ended.statusDisplay(), "Aktif") << "the label follows the stored text";
}

TEST(Contract, StatusLabels)
{
    // A status without a label, such as suspended, is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"pending_signatures", "İmza Bekliyor"}, {"active", "Aktif"}, {"expired", "Süresi Dolmuş"},
        {"renewed", "Yenilenmiş"}, {"replaced", "Yenisiyle Değiştirilmiş"}, {"cancelled", "İptal Edildi"},
        {"suspended", "suspended"},
    };
    for (const auto& [status, label] : cases)
        EXPECT_EQ(Contract::statusDisplay(status), QString::fromUtf8(label)) << status;
    EXPECT_TRUE(contractWith(R"("status":"cancelled")").isCancelled());
    EXPECT_TRUE(contractWith(R"("status":"replaced")").isReplaced());
    EXPECT_TRUE(contractWith(R"("status":"renewed")").isRenewed());
}

TEST(Contract, WarrantyFromTheSpecifications)
{
    // The row itself says there is no warranty, but a single specification that has one is enough
    // to make the contract's flag true.
    QJsonObject row = contractRow(R"("has_warranty":false)");
    row["contract_details"] = QJsonObject{{"elevators", QJsonArray{specMap(100, false), specMap(100, true)}}};
    EXPECT_TRUE(Contract::fromJson(row, {}).hasWarranty);

    // An entry that is not an object neither throws nor counts as a warranty.
    row["contract_details"] = QJsonObject{{"elevators", QJsonArray{7, specMap(100, false)}}};
    EXPECT_FALSE(Contract::fromJson(row, {}).hasWarranty);

    // The capture must exist before the row is read, because the message is logged during
    // fromJson.
    LogCapture log;
    // The first specification has text where a boolean belongs. The check then gives up as a whole
    // and keeps the row's false, even though the second specification has a warranty.
    row["contract_details"] = QJsonObject{{"elevators", QJsonArray{QJsonObject{{"hasWarranty", "evet"}}, specMap(1, true)}}};
    EXPECT_FALSE(Contract::fromJson(row, {}).hasWarranty);
    EXPECT_TRUE(log.contains("Contract - Error checking warranty from elevator specs"));
}

TEST(Contract, SpecificationFiguresAndSummary)
{
    // An empty list counts as having no specifications, so the fee is the row's own 750. The
    // percentage has to be 0 here, since there is no elevator to divide by.
    const Contract empty = contractWithSpecs({}, 750);
    EXPECT_FALSE(empty.usesNewElevatorSpecsFormat());
    EXPECT_EQ(empty.calculatedMonthlyFee(), 750);
    const ContractWarrantySummary none = empty.warrantySummary();
    EXPECT_EQ(none.totalElevators, 0);
    EXPECT_EQ(none.warrantyPercentage, 0);
    EXPECT_FALSE(none.hasAnyWarranty);

    // The fee is 100 + 200 + 300.5 = 600.5, and the row's 999 is ignored. One of three is 33.3
    // percent, shown as 33.
    const Contract oneOfThree = contractWithSpecs(
        {specMap(100, true, "2026-03-01T00:00:00.000Z"), specMap(200, false), specMap(300.5, false)});
    EXPECT_TRUE(oneOfThree.usesNewElevatorSpecsFormat());
    EXPECT_EQ(oneOfThree.calculatedMonthlyFee(), 600.5);
    EXPECT_EQ(oneOfThree.elevatorsWithWarranty().size(), 1);
    EXPECT_EQ(oneOfThree.elevatorsWithoutWarranty().size(), 2);
    EXPECT_EQ(oneOfThree.warrantySummary().warrantyPercentage, 33);

    // Two of three is 66.7 percent and is rounded to 67, where cutting off would give 66. The
    // later end date comes first in the list, so the earliest and latest ends cannot simply be the
    // first and last entries.
    const Contract twoOfThree = contractWithSpecs({specMap(1, true, "2026-03-01T00:00:00.000Z"),
                                                   specMap(1, true, "2025-09-01T00:00:00.000Z"), specMap(1, false)});
    const ContractWarrantySummary s = twoOfThree.warrantySummary();
    EXPECT_EQ(s.warrantyPercentage, 67);
    EXPECT_EQ(s.elevatorsWithWarranty, 2);
    EXPECT_EQ(s.elevatorsWithoutWarranty, 1);
    EXPECT_EQ(s.earliestWarrantyEnd, QDateTime(QDate(2025, 9, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.latestWarrantyEnd, QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.toJson().value("latestWarrantyEnd").toString(), "2026-03-01T00:00:00.000Z");

    // No specification has an end date, so the row's own warranty end stands in for the earliest
    // end only. The latest end stays empty and is written as null.
    QJsonObject row = contractRow(R"("warranty_end_date":"2027-01-01T00:00:00.000Z")");
    row["contract_details"] = QJsonObject{{"elevators", QJsonArray{specMap(1, true), specMap(1, true)}}};
    const ContractWarrantySummary noEnds = Contract::fromJson(row, {}).warrantySummary();
    EXPECT_EQ(noEnds.latestWarrantyEnd, std::nullopt);
    EXPECT_EQ(noEnds.earliestWarrantyEnd, QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(noEnds.elevatorsWithWarranty, 2);
    EXPECT_EQ(noEnds.toJson().value("latestWarrantyEnd"), QJsonValue());

    LogCapture log;
    // One entry that is not an object discards the whole list, so the fee is the row's 400 and not
    // the 10 of the valid entry. The format question still answers true, so true does not promise
    // that elevatorSpecs returns anything.
    const Contract broken = contractWithSpecs({specMap(10, true), "not a map"}, 400);
    EXPECT_TRUE(broken.elevatorSpecs().isEmpty());
    EXPECT_TRUE(log.contains("Error parsing elevator specs from contract details"));
    EXPECT_EQ(broken.calculatedMonthlyFee(), 400);
    EXPECT_TRUE(broken.usesNewElevatorSpecsFormat());
}

TEST(Contract, CustomerAndBuildingDetails)
{
    struct Case { const char* details; const char* phone; };
    // A phone of 9123 gives Bilinmiyor, whether sent as text or as a number, while no phone at all
    // gives Belirtilmemiş. An empty phone in customerInfo is a value and is kept, but a null one,
    // or a customerInfo that is not an object, passes on to customer.
    const Case cases[] = {
        {R"({"customerInfo":{"phone":"9123"}})", "Bilinmiyor"},
        {R"({"customerInfo":{"phone":9123}})", "Bilinmiyor"},
        {R"({"customerInfo":{"phone":""},"customer":{"phone":"05551112233"}})", ""},
        {R"({"customerInfo":{"phone":null},"customer":{"phone":"05551112233"}})", "05551112233"},
        {R"({"customerInfo":"x","customer":{"phone":"05551112233"}})", "05551112233"},
        {R"({})", "Belirtilmemiş"},
    };
    for (const Case& c : cases) {
        QJsonObject row = contractRow();
        row["contract_details"] = QJsonDocument::fromJson(c.details).object();
        EXPECT_EQ(Contract::fromJson(row, {}).customerPhone(), QString::fromUtf8(c.phone)) << c.details;
    }

    QJsonObject row = contractRow();
    // The lookup works field by field. The address is in both objects and buildingInfo wins over
    // building, while the province and district are found only in building and are taken from
    // there.
    row["contract_details"] = QJsonObject{
        {"customerInfo", QJsonObject{{"identityNumber", "12345678901"}, {"email", "a@x.tr"}}},
        {"buildingInfo", QJsonObject{{"address", "Cad. 1"}}},
        {"building", QJsonObject{{"province", "İzmir"}, {"district", "Bornova"}, {"address", "Eski"}}}};
    const Contract c = Contract::fromJson(row, {});
    EXPECT_EQ(c.customerIdentityNumber(), "12345678901");
    EXPECT_EQ(c.customerEmail(), "a@x.tr");
    EXPECT_EQ(c.buildingAddress(), "Cad. 1");
    EXPECT_EQ(c.buildingProvince(), "İzmir");
    EXPECT_EQ(c.buildingDistrict(), "Bornova");
}
