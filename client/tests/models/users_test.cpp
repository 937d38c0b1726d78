/*
 * Checks how User, Customer, Technician and UserSettings are read, copied and written as JSON.
 * Rows come from the rows helpers, pass through fromJson, and the result is compared field by
 * field or through toJson, while LogCapture shows what a failed parse leaves in the log. The
 * models differ in strictness: User throws on a required field that is missing or of the wrong
 * kind, whereas Customer accepts an empty map and skips buildings it can't parse. The copyWith
 * calls name the fields to change and leave the others as they were.
 */
#include "models/building.h"
#include "models/customer.h"
#include "models/technician.h"
#include "models/user.h"
#include "models/user_settings.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include "row_helpers.h"

#include <QJsonArray>

namespace {

// is_active is false because true is the default, so a reader that ignored the key would be
// noticed. The milliseconds in created_at must survive the round trip.
const char* fullProfileRow = R"({
  "id": "u1", "email": "ali@example.com", "name": "Ali Veli", "phone": "05321234567",
  "role": "technician", "building_ids": ["b1", "b2"], "token": "tok-1", "is_active": false,
  "created_at": "2025-01-02T00:04:05.006Z", "updated_at": "2025-01-03T03:04:05.000Z",
  "password": "gizli-parola", "identity_number": "10000000146", "certificate_number": "C-9"
})";

// Starts from the three keys a User can't do without, so a test that spoils one more column knows
// which one caused the failure.
QJsonObject profileWithRole(const char* role)
{
    return rows::with(rows::parse(R"({"id": "u", "email": "e", "name": "n"})"), "role", QString::fromUtf8(role));
}

} // namespace

TEST(UserRole, ProfileTexts)
{
    struct Case {
        QJsonValue role;
        UserRole expected;
    } cases[] = {
        {"technician", UserRole::technician},      {"TECHNICIAN", UserRole::technician},
        {"senior_tech", UserRole::technician},     {"manager", UserRole::manager},
        {"Manager", UserRole::manager},            {"administrator", UserRole::manager},
        {"account_manager", UserRole::manager},    {"buildingManager", UserRole::buildingManager},
        {"building_manager", UserRole::buildingManager}, {"BUILDINGMANAGER", UserRole::buildingManager},
        {"building", UserRole::buildingManager},   {"UserRole.buildingManager", UserRole::buildingManager},
        {"", UserRole::technician},                {"customer", UserRole::technician},
        {QJsonValue(QJsonValue::Null), UserRole::technician}, {5, UserRole::technician},
    };
    for (const Case& c : cases) {
        QJsonObject row = rows::parse(R"({"id": "u", "email": "e", "name": "n"})");
        row.insert("role", c.role);
        EXPECT_EQ(User::fromJson(row).role, c.expected) << c.role;
    }
    EXPECT_EQ(User::fromJson(rows::parse(R"({"id": "u", "email": "e", "name": "n"})")).role, UserRole::technician);
    // The text form puts the type name in front of the value, and the table above shows that
    // fromJson accepts this form too.
    EXPECT_EQ(enumTextForm(UserRole::buildingManager), "UserRole.buildingManager");
    // what is written reads back as the same role
    for (UserRole role : enumValues<UserRole>())
        EXPECT_EQ(User::fromJson(profileWithRole(toWire(role).toUtf8().constData())).role, role);
}

TEST(User, FullRowAndItsMap)
{
    const User u = User::fromJson(rows::parse(fullProfileRow));
    EXPECT_EQ(u.buildingIds, (QStringList{"b1", "b2"}));
    EXPECT_EQ(u.token, "tok-1");
    EXPECT_FALSE(u.isActive);
    EXPECT_EQ(u.password, "gizli-parola");
    // The expected map has the keys of the input row except password, which is read into the
    // object but not written back.
    EXPECT_EQ(u.toJson(), rows::parse(R"({
      "id": "u1", "email": "ali@example.com", "name": "Ali Veli", "phone": "05321234567",
      "role": "technician", "building_ids": ["b1", "b2"], "is_active": false,
      "created_at": "2025-01-02T00:04:05.006Z", "updated_at": "2025-01-03T03:04:05.000Z",
      "identity_number": "10000000146", "certificate_number": "C-9", "token": "tok-1"})"));

    const User minimal = User::fromJson(rows::parse(R"({"id": "u", "email": "e", "name": "n"})"));
    EXPECT_EQ(minimal.phone, "");
    EXPECT_TRUE(minimal.buildingIds.isEmpty());
    EXPECT_TRUE(minimal.isActive);
    EXPECT_TRUE(rows::isAboutNow(minimal.createdAt));
    // An unset token is left out of the map altogether, not written as null.
    EXPECT_FALSE(minimal.toJson().contains("token"));
    EXPECT_FALSE(minimal.toJson().contains("password"));

    const User changed = u.copyWith({.email = "yeni@example.com"});
    EXPECT_EQ(changed.email, "yeni@example.com");
    EXPECT_EQ(changed.password, u.password);
    EXPECT_EQ(u.copyWith({.password = "p2"}).password, "p2");
}

TEST(User, BuildingIdsAndActivity)
{
    struct Ids {
        QJsonValue value;
        QStringList expected;
    } ids[] = {
        {R"({a,"b", ,c})", {"a", "b", "c"}},
        {"{}", {}},
        {"b7", {"b7"}},
        {QJsonArray{"x", "y"}, {"x", "y"}},
        {42, {}},
        {QJsonValue(QJsonValue::Null), {}},
    };
    for (const Ids& c : ids)
        EXPECT_EQ(User::fromJson(rows::with(profileWithRole("technician"), "building_ids", c.value)).buildingIds, c.expected)
            << c.value;

    struct Active {
        QJsonValue value;
        bool expected;
    } active[] = {
        {"FALSE", false}, {"True", true}, {"yes", false}, {0, true}, {false, false}, {QJsonValue(QJsonValue::Null), true},
    };
    for (const Active& c : active)
        EXPECT_EQ(User::fromJson(rows::with(profileWithRole("technician"), "is_active", c.value)).isActive, c.expected) << c.value;
}

TEST(User, FailingRowsAreLoggedWithoutSecrets)
{
    struct Case {
        QJsonObject row;
        bool formatError;
    } cases[] = {
        {rows::without(profileWithRole("technician"), "id"), false},
        {rows::with(profileWithRole("technician"), "email", 5), false},
        {rows::with(profileWithRole("technician"), "phone", 5), false},
        {rows::with(profileWithRole("technician"), "building_ids", QJsonArray{"a", 1}), false},
        {rows::with(profileWithRole("technician"), "created_at", 1700000000), false},
        {rows::with(profileWithRole("technician"), "token", true), false},
        {rows::with(profileWithRole("technician"), "updated_at", "dün"), true},
    };
    for (const Case& c : cases) {
        if (c.formatError)
            EXPECT_THROW(User::fromJson(c.row), Json::JsonFormatError) << c.row;
        else
            EXPECT_THROW(User::fromJson(c.row), Json::JsonTypeError) << c.row;
    }

    // Created after the loop, so the two lines counted below come from this one failing row.
    LogCapture log;
    QJsonObject row = rows::parse(fullProfileRow);
    row.insert("name", 7);
    EXPECT_THROW(User::fromJson(row), Json::JsonTypeError);
    // ASSERT ends the test on a wrong count, since the lines are indexed right after.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith("Error parsing User from JSON: TypeError: "));
    EXPECT_TRUE(log.lines()[1].startsWith("JSON data: "));
    EXPECT_FALSE(log.contains("gizli-parola"));
    EXPECT_FALSE(log.contains("tok-1"));
    // Values are held back field by field, not by dropping the row, so the email remains in the
    // log to help find the record.
    EXPECT_TRUE(log.contains("ali@example.com"));
}

TEST(Customer, CamelFirstTolerantDefaults)
{
    // Mixes both spellings of the keys. The camelCase key is tried first and the snake_case one
    // second, and name fills fullName when no fullName is given.
    const Customer c = Customer::fromJson(rows::parse(R"({
      "id": "c1", "customerCode": "M-001", "building_name": "Güneş Apt.", "name": "Ayşe Yılmaz",
      "isActive": null, "is_active": true, "identity_number": 10000000146, "companyName": "",
      "phone": "0532", "smsNotification": true, "email_notification": "true", "email": "a@b.c",
      "created_at": "2025-02-01T07:00:00.000Z", "status": "active", "title": "Site Yöneticisi",
      "is_company": false})"));
    EXPECT_EQ(c.customerCode, "M-001");
    EXPECT_EQ(c.buildingName, "Güneş Apt.");
    EXPECT_EQ(c.fullName, "Ayşe Yılmaz");
    EXPECT_TRUE(c.isActive) << "a null camelCase value falls through to snake_case";
    EXPECT_EQ(c.identityNumber, "10000000146") << "a number is read as its digits";
    EXPECT_TRUE(c.smsNotification);
    EXPECT_FALSE(c.emailNotification) << "the text true is not the boolean true";
    EXPECT_TRUE(rows::isAboutNow(c.updatedAt));
    EXPECT_EQ(c.title, "Site Yöneticisi");

    // No key is required here. Note that isActive defaults to false, the opposite of User.
    const Customer empty = Customer::fromJson({});
    EXPECT_EQ(empty.id, "");
    EXPECT_FALSE(empty.isActive);
    EXPECT_TRUE(empty.buildings.isEmpty());
    EXPECT_THROW(Customer::fromJson(rows::parse(R"({"createdAt": "yarın"})")), Json::JsonFormatError);
    // A number in a date column is a format error for Customer, while User reports it as a type
    // error.
    EXPECT_THROW(Customer::fromJson(rows::parse(R"({"created_at": 5})")), Json::JsonFormatError);
}

TEST(Customer, BuildingsThatFailAreSkippedInOrder)
{
    LogCapture log;
    // The elements at positions 1 and 2 fail, one for its manager value and one for being a
    // number. Each failure logs an error line and a data line, which makes four, and the positions
    // in the messages count from zero.
    const Customer c = Customer::fromJson(rows::parse(R"({"name": "Ayşe", "buildings": [
        {"id": "b1", "name": "Bir"}, {"id": "b2", "manager": "not a map"}, 7, {"id": "b3", "name": "Üç"}]})"));
    ASSERT_EQ(c.buildings.size(), 2);
    EXPECT_EQ(c.buildings[0].id, "b1");
    EXPECT_EQ(c.buildings[1].id, "b3");
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_TRUE(log.lines()[0].startsWith("DEBUG: Error parsing building 1 for customer Ayşe: "));
    EXPECT_TRUE(log.lines()[1].startsWith("DEBUG: Building data: "));
    EXPECT_TRUE(log.lines()[2].startsWith("DEBUG: Error parsing building 2 for customer Ayşe: "));

    log.clear();
    // A map in place of the list costs the customer its buildings but not the parse, and is logged
    // once for the whole list instead of per element.
    const Customer notList = Customer::fromJson(rows::parse(R"({"name": "Ayşe", "buildings": {"id": "b1"}})"));
    EXPECT_TRUE(notList.buildings.isEmpty());
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith("DEBUG: Error parsing buildings list for customer Ayşe: "));
    EXPECT_TRUE(log.lines()[1].startsWith("DEBUG: Buildings data: "));
}

TEST(Customer, MapRoundTripAndCopy)
{
    const Customer c = Customer::fromJson(rows::parse(R"({
      "id": "c1", "customerCode": "M-1", "buildingName": "Bina", "fullName": "Ayşe", "isActive": true,
      "identityNumber": "1", "companyName": "Firma", "phone": "0", "smsNotification": true,
      "emailNotification": true, "email": "a@b.c", "buildings": [{"id": "b1", "name": "Bir"}],
      "createdAt": "2025-02-01T07:00:00.000Z", "updatedAt": "2025-02-02T07:00:00.000Z",
      "status": "active", "title": "T", "isCompany": true})"));
    const QJsonObject map = c.toJson();
    // The first three are read by fromJson but not written, and the customer code goes out under
    // its camelCase key alone.
    for (const char* unwritten : {"emailNotification", "status", "title", "customer_code"})
        EXPECT_FALSE(map.contains(unwritten)) << unwritten;
    EXPECT_EQ(map.value("buildings").toArray().at(0).toObject().value("id"), "b1");
    // The comparison is between maps, because fields that toJson leaves out can't come back and
    // the objects themselves may differ.
    const Customer back = Customer::fromJson(map);
    EXPECT_EQ(back.toJson(), map);

    const QDateTime later = FirmTime::wallTime(QDate(2025, 3, 1), QTime(8, 0));
    const Customer changed = c.copyWith({.email = "x@y.z", .emailNotification = false, .updatedAt = later});
    EXPECT_EQ(changed.email, "x@y.z");
    EXPECT_FALSE(changed.emailNotification);
    EXPECT_EQ(changed.updatedAt, later);
    EXPECT_EQ(changed.customerCode, "M-1");
    EXPECT_EQ(changed.createdAt, c.createdAt);
    EXPECT_EQ(changed.buildings.size(), 1);
    // An empty list that is passed clears the buildings, while a field left out, as in the copy
    // above, keeps them.
    EXPECT_TRUE(c.copyWith({.buildings = QList<Building>()}).buildings.isEmpty());
}

TEST(Technician, CreateCopyAndMap)
{
    // C++ wants designated initialisers in declaration order, so moving fields in the parameter
    // struct affects calls like this one.
    const Technician a = Technician::create({.certificateNumber = "C1", .email = "t@x", .identifyNumber = "10000000146",
                                             .name = "Mehmet", .phone = "0532"});
    const Technician b = Technician::create({.name = "Mehmet"});
    // Ids are generated per call, so two technicians created with the same name stay separate.
    EXPECT_NE(a.id, b.id);
    // Both times must come from one clock reading; two readings could differ by a millisecond.
    EXPECT_EQ(a.createdAt, a.updatedAt);
    EXPECT_TRUE(a.isActive);
    EXPECT_EQ(a.toString(), "Technician(id: " + a.id + ", name: Mehmet)");

    const QJsonObject map = a.toJson();
    // The key differs from the field name identifyNumber, which has to be kept in mind when
    // searching for either.
    EXPECT_EQ(map.value("identity_number"), "10000000146");
    EXPECT_EQ(map.value("last_maintenance_date"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(map.value("completed_maintenance_count"), 0);
    EXPECT_EQ(map.value("monthly_maintenance_stats"), QJsonObject());
    // Unset values are written too, as null, zero or an empty map, so the size is the same for a
    // sparse technician.
    EXPECT_EQ(map.size(), 17);

    const Technician c = a.copyWith({.isActive = false, .primaryBuildingIds = QStringList{"b1"}});
    EXPECT_FALSE(c.isActive);
    EXPECT_EQ(c.primaryBuildingIds, QStringList{"b1"});
    EXPECT_EQ(c.id, a.id);
    // copyWith doesn't touch updatedAt; the copy keeps the creation time although two of its
    // fields changed.
    EXPECT_EQ(c.updatedAt, a.updatedAt);
    EXPECT_EQ(c.name, "Mehmet");
}

TEST(UserSettings, MapAndCopy)
{
    // Filled by position: SMS flag, email flag, phone number, email. Swapping the two flags in the
    // struct would still compile and reverse their meaning here.
    const UserSettings s{true, false, "0532", "a@b.c"};
    EXPECT_EQ(s.toJson(), rows::parse(R"({"smsNotificationsEnabled": true, "emailNotificationsEnabled": false,
        "phoneNumber": "0532", "email": "a@b.c"})"));
    const UserSettings t = s.copyWith({.emailNotificationsEnabled = true, .email = "x"});
    EXPECT_TRUE(t.smsNotificationsEnabled);
    EXPECT_TRUE(t.emailNotificationsEnabled);
    EXPECT_EQ(t.phoneNumber, "0532");
    EXPECT_EQ(t.email, "x");
}
