/*
 * Exercises the customer service, the facade on top of it and the static row mappers, mostly
 * against a test server with real database rules. The service and the facade share one cache, so a
 * list read through one can be served or dropped by the other. Tests sign a user in, set replies
 * or faults for single function actions, and compare results, stored rows, cached keys and call
 * counts. A refusal from the function is final, while a missing answer lets some operations go on
 * to the tables.
 */
#include "assets2_fixture.h"

#include "assets/realtime_fakes.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_errors.h"
#include "utils/uuid.h"
#include "services/core/refusal_error.h"
#include "services/customer_service.h"
#include "services/session_expiry_handler.h"
#include "services/session_manager_service.h"
#include "services/supabase/supabase_customer_service.h"
#include "utils/logger.h"

namespace {

using assets2_test::Assets2Test;
using assets2_test::failureOf;
using backend::testing::TestUser;

// Stands in for the real handler of an ended session and merely counts the calls, so a test can
// tell that the expiry was reported without anything else happening.
class ExpiryRecorder : public ISessionExpiryHandler, public TaskOwner {
public:
    int expired = 0;
    OwnedTask<void> handleSessionExpiry() override
    {
        ++expired;
        co_return;
    }
};

// Keeps the order of the list and gives an empty string for a customer without a name, so such
// entries still show up in the comparisons.
QStringList namesOf(const QList<Customer>& customers)
{
    QStringList names;
    for (const Customer& c : customers)
        names.append(c.fullName);
    return names;
}


// Starts with two customers: an active one who manages the Gül building, and an inactive former
// one. The transfers move things from the first to the second, and the difference in status drives
// the active-list checks.
class CustomersTest : public Assets2Test {
protected:
    // The fakes, the cache and the session manager are declared before the service that receives
    // them, since members are built in this order. The profile channel is already open when a test
    // body begins, so the realtime fake has to exist by then.
    FakeRealtimeChannels realtime;
    FakeRealtimeSupervisor supervisor;
    DataCacheService cache;
    ExpiryRecorder expiry;
    SessionManagerService sessions{client};
    SupabaseCustomerService service{client, functions, cache, &realtime, &supervisor, &sessions};
    CustomerService facade{service, functions, cache};

    // An inactive customer still has a profile row and appears in the full list, but not in the
    // active one. Only the database knows this account at first; no building refers to it.
    TestUser former = server.createUser("buildingManager", {}, {}, "Mehmet Demir",
                                        QJsonObject{{"is_active", false}, {"status", "inactive"}});
    QString gul = building("Gül Apartmanı", &customer, &technician);

    CustomersTest()
    {
        sessions.setExpiryHandler(&expiry);
        // building() sets the building's manager, and this fills the matching list on the
        // customer's own profile. The transfer test needs both sides, since it checks that the
        // building leaves one list and enters the other.
        server.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
                   {gul.toUtf8(), customer.id.toUtf8()});
        elevator("E-1", gul, 1000);
    }

    // Reads the row directly from the database, past the service and its cache, so it shows what
    // was really stored. Only the id of the user is used, which is why a bare id in braces is
    // enough for an account made during a test.
    QJsonObject profile(const TestUser& user)
    {
        return assets2_test::jsonObject(
            sqlText("SELECT to_jsonb(p)::text FROM public.profiles p WHERE id = $1::uuid", {user.id.toUtf8()}));
    }
    // Counts from the start of the test and is not reset by clearing the cache, so the expected
    // numbers below add up over the earlier reads.
    int calls(const char* action) { return int(server.functionCalls("customer-operations", action).size()); }
};

// Reads ------------------------------------------------------------------------

TEST_F(CustomersTest, ListsComeFromTheFunctionAndStayCached)
{
    signIn(manager);
    const QList<Customer> all = test::waitFor(service.getCustomers());
    EXPECT_EQ(namesOf(all), (QStringList{"Ayşe Yılmaz", "Mehmet Demir"}));
    ASSERT_EQ(all.first().buildings.size(), 1);
    EXPECT_EQ(all.first().buildings.first().name, "Gül Apartmanı");
    EXPECT_EQ(namesOf(test::waitFor(service.getActiveCustomers())), QStringList{"Ayşe Yılmaz"});
    test::waitFor(service.getCustomers());
    test::waitFor(service.getActiveCustomers());
    // Four reads but two calls, one for each action: the full and the active list are cached
    // separately and both second reads are served from the cache.
    EXPECT_EQ(calls("getCustomers") + calls("getActiveCustomers"), 2);
    EXPECT_TRUE(cache.contains("all_customers"));

    // what each role sees
    struct Case {
        const TestUser* user;
        QStringList names;
    } cases[] = {{&technician, {"Ayşe Yılmaz", "Mehmet Demir"}}, {&customer, {"Ayşe Yılmaz"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user->role.toStdString());
        // The key all_customers does not name the user, so without clearing, the next user would
        // be handed the manager's list and the role check would test nothing.
        cache.clearAll();
        signIn(*c.user);
        EXPECT_EQ(namesOf(test::waitFor(service.getCustomers())), c.names);
    }
}

TEST_F(CustomersTest, ListRepliesAndTheirFailures)
{
    signIn(manager);
    // no customers at all: an empty list, cached like any other
    server.answerAction("customer-operations", "getCustomers", {{"success", true}});
    // A reply with success but no customers field is an empty list and not a failure. It is stored
    // too, so a later read would not ask again.
    EXPECT_TRUE(test::waitFor(service.getCustomers()).isEmpty());
    EXPECT_TRUE(cache.contains("all_customers"));
    cache.clearAll();

    // The cleared cache lets this read reach the function. A failed read must leave no entry, or
    // the failure would be served as a list from then on.
    server.answerAction("customer-operations", "getCustomers", {{"success", false}, {"error", "Sunucu hatası"}});
    EXPECT_EQ(failureOf(service.getCustomers()), "Failed to get customers: Sunucu hatası");
    EXPECT_FALSE(cache.contains("all_customers"));

    // the active list falls back to the whole one
    server.answerAction("customer-operations", "getCustomers",
                        {{"customers", QJsonArray{QJsonObject{{"id", "a"}, {"fullName", "Etkin"}, {"isActive", true},
                                                              {"status", "active"}},
                                                  QJsonObject{{"id", "b"}, {"fullName", "Pasif"}, {"isActive", true},
                                                              {"status", "inactive"}},
                                                  QJsonObject{{"id", "c"}, {"fullName", "Kapalı"}, {"isActive", false},
                                                              {"status", "active"}},
                                                  QJsonObject{{"id", "d"}, {"createdAt", "dün"}}, 7}}});
    // a refusal of the active list is final, with 200 or 400
    const int listReads = calls("getCustomers");
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction("customer-operations", "getActiveCustomers", "Liste verilemez", status);
        // The refusal ends the read: its text follows the service's prefix, and the count of
        // full-list calls stays where it was, which shows that no fallback took place.
        EXPECT_EQ(failureOf(service.getActiveCustomers()), "Failed to get active customers: Liste verilemez");
        EXPECT_EQ(calls("getCustomers"), listReads);
    }
    // With no answer the service reads the full list and filters it itself. A customer needs both
    // an active flag and an active status: the second entry fails on its status, the third on its
    // flag, and the fourth has neither field and is left out as well.
    server.faults().failAction("customer-operations", "getActiveCustomers", "Function down", 503);
    EXPECT_EQ(namesOf(test::waitFor(service.getActiveCustomers())), QStringList{"Etkin"});
    // the customer with an unreadable date is listed with the default date; the 7 is no customer
    EXPECT_EQ(namesOf(*cache.get<QList<Customer>>("all_customers")), (QStringList{"Etkin", "Pasif", "Kapalı", ""}));

    // The full list was cached by the fallback, so it has to go before a failing read can be
    // tried.
    cache.clearAll();
    // The fault takes precedence over the reply set earlier for the same action. The active list
    // still has its 503, so both sources now fail and the message carries both prefixes, outer one
    // first.
    server.faults().failAction("customer-operations", "getCustomers", "Liste yok", 200);
    EXPECT_EQ(failureOf(service.getActiveCustomers()),
              "Failed to get active customers: Failed to get customers: Liste yok");
}

// An answer that asks for a new sign-in is treated apart from refusals and outages: the user sees
// a fixed message, the handler is told, and no other source is tried with the same session.
TEST_F(CustomersTest, AnExpiredSessionSignsOutAndIsNotFallenBackFrom)
{
    signIn(manager);
    const QJsonObject expired{{"requiresReauth", true}, {"error", "Session expired - re-authentication required"}};
    server.answerAction("customer-operations", "getCustomers", expired);
    server.answerAction("customer-operations", "getActiveCustomers", expired);
    EXPECT_EQ(failureOf(service.getCustomers()), "Exception: Oturum süresi doldu. Lütfen tekrar giriş yapın.");
    EXPECT_EQ(failureOf(service.getActiveCustomers()), "Exception: Oturum süresi doldu. Lütfen tekrar giriş yapın.");
    // One report for each of the two reads. The handler is told every time; a second expiry is not
    // swallowed because the first was already reported.
    EXPECT_EQ(expiry.expired, 2);
    EXPECT_EQ(calls("getCustomers"), 1); // no fallback for the active list
}

TEST_F(CustomersTest, OneCustomerWithTheBuildingsTheReplyNames)
{
    const QString lale = building("Lale Sitesi", &former, nullptr);
    signIn(manager);
    // The real function answers here, so the result joins the profile with the customer's
    // buildings. The cases below replace that answer piece by piece.
    const Customer read = test::waitFor(service.getCustomer(customer.id));
    EXPECT_EQ(read.fullName, "Ayşe Yılmaz");
    EXPECT_EQ(read.customerCode, "CUST100");
    ASSERT_EQ(read.buildings.size(), 1);
    EXPECT_EQ(read.buildings.first().name, "Gül Apartmanı");

    // Two managers for the replies: one with a foreign id, which must not be taken for the
    // customer, and one with the customer's own id, whose name and phone can stand in for a
    // missing profile.
    const QJsonObject ofOther{{"id", "other"}, {"name", "Başkası"}};
    const QJsonObject ofSelf{{"id", customer.id}, {"name", "Ayşe Y."}, {"phone", "0532"}, {"customerCode", "C9"}};
    const QString nobody = "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f";
    // Shows where the customer's data comes from when the reply has no profile. A first building
    // managed by the same id supplies it; otherwise the profile row is read; with no row either,
    // the result is "Unknown Customer" with the buildings kept. After a 500 or 503 the row is read
    // too, but then without buildings, and a missing row is a failure.
    struct Case {
        const char* name;
        QString id;
        QJsonObject reply; // empty: the function fails with fault
        int fault;
        const char* fullName;
        int buildings;
        bool sms, email;
        const char* failure; // nullptr: none
    } cases[] = {
        {"no answer, the profile row is read", customer.id, {}, 503, "Ayşe Yılmaz", 0, true, true, nullptr},
        {"no answer, no row", nobody, {}, 500, "", 0, false, false, "Exception: Customer profile not found"},
        {"a refusal with 200 is final", customer.id, {}, 200, "", 0, false, false, "Müşteri okunamaz"},
        {"a refusal with 400 is final", customer.id, {}, 400, "", 0, false, false, "Müşteri okunamaz"},
        {"manager of the first building is the customer", customer.id,
         {{"success", true}, {"buildings", QJsonArray{QJsonObject{{"id", gul}, {"name", "Gül"}, {"manager", ofSelf}}}}},
         0, "Ayşe Y.", 1, false, true, nullptr},
        {"no profile, another manager, no row", nobody,
         {{"success", true}, {"buildings", QJsonArray{QJsonObject{{"id", lale}, {"manager", ofOther}}}}},
         0, "Unknown Customer", 1, false, false, nullptr},
        {"no profile, another manager, the row is read", former.id,
         {{"success", true}, {"profile", QJsonValue::Null}, {"buildings", QJsonArray{QJsonObject{{"manager", ofOther}}}}},
         0, "Mehmet Demir", 1, true, true, nullptr},
        {"not successful", customer.id, {{"success", false}}, 0, "", 0, false, false,
         "Edge function returned unsuccessful result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty reply marks a case that fails with the given status. Below 500 the text is a
        // refusal in the backend's words, and from 500 on it counts as no answer.
        if (c.reply.isEmpty())
            server.faults().failAction("customer-operations", "getCustomerBuildings",
                                       c.fault < 500 ? "Müşteri okunamaz" : "Function down", c.fault);
        else
            server.answerAction("customer-operations", "getCustomerBuildings", c.reply);
        if (c.failure) {
            EXPECT_EQ(failureOf(service.getCustomer(c.id)), c.failure);
        } else {
            const Customer got = test::waitFor(service.getCustomer(c.id));
            EXPECT_EQ(got.id, c.id);
            EXPECT_EQ(got.fullName, c.fullName);
            EXPECT_EQ(got.buildings.size(), c.buildings);
            // Only the former customer may come back inactive. A customer put together from a
            // manager entry, or from nothing at all, counts as active.
            EXPECT_TRUE(got.isActive || c.id == former.id);
            EXPECT_EQ(got.smsNotification, c.sms);
            EXPECT_EQ(got.emailNotification, c.email);
        }
        // Clears faults only, so a set reply stays. That does no harm in this order: the cases
        // with faults come first, and each later one sets its own reply.
        server.faults().clearAll();
    }
}

// The mappers are static and need no server, so this runs without the fixture. One bad field must
// not cost the whole row: it falls back to a default or is skipped, and the rest is kept.
TEST(CustomerRows, ProfilesAndBuildingsOfACustomer)
{
    // a flag that is no boolean is read for what it says, the rest of the row stays
    const Customer broken = SupabaseCustomerService::mapToCustomer({{"id", "c-1"}, {"name", "Ayşe"}, {"is_active", "false"}});
    EXPECT_EQ(broken.id, "c-1");
    EXPECT_EQ(broken.fullName, "Ayşe");
    EXPECT_FALSE(broken.isActive);
    EXPECT_EQ(broken.title, "Site Yöneticisi");
    // buildings that are no list, or no maps, are left out
    const Customer noList = SupabaseCustomerService::mapToCustomer({{"id", "c-2"}, {"name", "Can"}, {"buildings", "none"}});
    EXPECT_EQ(noList.fullName, "Can");
    EXPECT_TRUE(noList.buildings.isEmpty());
    // The number 1 in the list is dropped and the building after it is kept, so the size is 1 and
    // not 0 or 2.
    const Customer noMaps = SupabaseCustomerService::mapToCustomer(
        {{"id", "c-3"}, {"name", "Ece"}, {"buildings", QJsonArray{1, QJsonObject{{"id", "b1"}, {"name", "Lale"}}}}});
    EXPECT_EQ(noMaps.fullName, "Ece");
    ASSERT_EQ(noMaps.buildings.size(), 1);
    EXPECT_EQ(noMaps.buildings[0].name, "Lale");
    // A numeric id becomes the text "42". Absent fields take their defaults: the status is active
    // and the SMS flag is off.
    const Customer plain = SupabaseCustomerService::mapToCustomer({{"id", 42}, {"name", "Ayşe"}, {"fullName", "X"}});
    EXPECT_EQ(plain.id, "42");
    EXPECT_EQ(plain.fullName, "Ayşe"); // camelCase keys are not read
    EXPECT_EQ(plain.status, "active");
    EXPECT_FALSE(plain.smsNotification);

    // A floor count may come as text or with a fraction: "12" gives 12 and 3.7 is cut to 3, while
    // unreadable text gives 1. The type ignores case, and an empty maintenance number is treated
    // like a missing one and becomes "0000".
    struct Case {
        const char* name;
        QJsonObject row;
        int floors;
        BuildingType type;
        const char* maintenanceNumber;
        bool hasTaxNumber;
    } cases[] = {
        {"floors as text", {{"number_of_floors", "12"}}, 12, BuildingType::apartment, "0000", false},
        {"floors unreadable", {{"number_of_floors", "abc"}}, 1, BuildingType::apartment, "0000", false},
        {"floors with a fraction", {{"number_of_floors", 3.7}}, 3, BuildingType::apartment, "0000", false},
        {"type in capitals", {{"type", "HOTEL"}}, 1, BuildingType::hotel, "0000", false},
        {"empty maintenance number", {{"maintenance_number", ""}}, 1, BuildingType::apartment, "0000", false},
        {"maintenance number", {{"maintenance_number", "0042"}}, 1, BuildingType::apartment, "0042", false},
        {"tax number marker with blanks", {{"tax_number", " 9123 "}}, 1, BuildingType::apartment, "0000", false},
        {"tax number", {{"taxNumber", " 1234567890 "}}, 1, BuildingType::apartment, "0000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row also gets an inactive status, a coordinate and a manager that is no map. They
        // must neither change the result nor make the mapping fail, whatever the case itself
        // tests.
        QJsonObject row = c.row;
        row.insert("is_active", false);
        row.insert("status", "inactive");
        row.insert("latitude", 41.0);
        row.insert("manager", "not a map");
        const Building b = SupabaseCustomerService::mapToBuilding(row);
        EXPECT_EQ(b.numberOfFloors, c.floors);
        EXPECT_EQ(b.type, c.type);
        EXPECT_EQ(b.maintenanceNumber, c.maintenanceNumber);
        EXPECT_EQ(b.taxNumber.has_value(), c.hasTaxNumber);
        // activity, coordinates and the manager are not read here
        EXPECT_TRUE(b.isActive);
        EXPECT_EQ(b.status, "active");
        EXPECT_FALSE(b.latitude);
        EXPECT_FALSE(b.manager);
    }
}

// A reported change leads to a read of the full list, and the list goes out on the stream. The
// read uses the cache as usual, so a filled cache means listeners get the stored list and the
// function is not called.
TEST_F(CustomersTest, ProfileChangesReachTheStream)
{
    // No service method has been called yet, so the one open channel comes from building the
    // fixture. The size is asserted because first() needs an entry.
    ASSERT_EQ(realtime.live().size(), 1);
    EXPECT_EQ(realtime.live().first().name, "public:profiles");
    EXPECT_EQ(realtime.live().first().changes.table, "profiles");
    ASSERT_TRUE(supervisor.registered.contains("customers_profiles"));
    // The list is declared before the context object and is therefore destroyed after it, so the
    // lambda's target outlives the object the listener is tied to.
    QList<QList<Customer>> heard;
    QObject context;
    service.customerStream().listen(&context, [&](const QList<Customer>& list) { heard.append(list); });

    signIn(manager);
    // a cached list is handed out as it is
    const QList<Customer> cachedList{SupabaseCustomerService::mapToCustomer({{"id", "x"}, {"name", "Önbellek"}})};
    // The name on this customer exists only in the cache. If it reaches the listener, the list
    // cannot have come from the backend, and the call count of 0 confirms that.
    cache.set(QStringLiteral("all_customers"), cachedList, std::chrono::seconds(60));
    realtime.reportChange();
    // The list arrives through the event loop, not during reportChange, so the test waits for it.
    // The assertion also protects first() from an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, test::kPatienceMs)) << heard.size();
    EXPECT_EQ(namesOf(heard.first()), QStringList{"Önbellek"});
    EXPECT_EQ(calls("getCustomers"), 0);

    cache.clearAll();
    realtime.reportChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, test::kPatienceMs)) << heard.size();
    EXPECT_EQ(namesOf(heard.last()), (QStringList{"Ayşe Yılmaz", "Mehmet Demir"}));

    // a failed read goes to the supervisor, the stream stays quiet
    cache.clearAll();
    server.faults().failAction("customer-operations", "getCustomers", "Liste yok", 200);
    realtime.reportChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return supervisor.errors.size() == 1; }, test::kPatienceMs)) << supervisor.errors.size();
    // The error is filed under the name the channel was registered with, followed by the service's
    // message. Listeners get neither an empty list nor an error, so the count stays at 2.
    EXPECT_EQ(supervisor.errors.first(), "customers_profiles: Failed to get customers: Liste yok");
    EXPECT_EQ(heard.size(), 2);

    // the supervisor's re-creation opens the channel afresh
    supervisor.registered.value("customers_profiles")();
    // Still one channel and not two: the old one is closed when the new one is opened. A second
    // live channel would report every change twice.
    EXPECT_EQ(realtime.live().size(), 1);
}

// Changes ----------------------------------------------------------------------

Customer newCustomer(const QString& email)
{
    // Only the e-mail varies; the customer code is always CUST777. Two records with the same
    // address therefore count as the same create, and a record with another address collides on
    // the code. The e-mail flag is not set here, and the stored row has it off.
    Customer c;
    c.fullName = QStringLiteral("Zeynep Kaya");
    c.email = email;
    c.phone = QStringLiteral("05551234567");
    c.customerCode = QStringLiteral("CUST777");
    c.buildingName = QStringLiteral("Papatya");
    c.smsNotification = true;
    c.status = QStringLiteral("active");
    c.title = QStringLiteral("Site Yöneticisi");
    c.isActive = true;
    return c;
}

TEST_F(CustomersTest, NewCustomersAreAccountsWithTheirCode)
{
    signIn(technician);
    // A technician may create customers, although the update cases further down show that a
    // technician may not change one.
    const QString id = test::waitFor(service.createCustomer(newCustomer("zeynep@example.com")));
    const QJsonObject row = profile({id});
    EXPECT_EQ(row.value("role"), "buildingManager");
    EXPECT_EQ(row.value("name"), "Zeynep Kaya");
    EXPECT_EQ(row.value("customer_code"), "CUST777");
    EXPECT_EQ(row.value("sms_notification"), true);
    EXPECT_EQ(row.value("email_notification"), false);
    // The request must carry exactly what creationData builds, so a field added to one side only
    // would show up here.
    EXPECT_EQ(server.functionCalls("customer-operations", "createOrUpdateCustomer").first().value("data").toObject(),
              SupabaseCustomerService::creationData(newCustomer("zeynep@example.com")));

    // the same create sent again (its answer lost: its e-mail and the code it
    // was given) is the customer it made, and no second one
    signIn(manager);
    // The address differs only in its capitals and the code is the same, so the backend recognises
    // the earlier create and returns its id. The count by lower-cased address confirms that no
    // second row was written.
    EXPECT_EQ(test::waitFor(service.createCustomer(newCustomer("Zeynep@Example.com"))), id);
    EXPECT_EQ(server.sql("SELECT count(*) FROM public.profiles WHERE lower(email) = 'zeynep@example.com'").text(0, 0), "1");

    // the facade passes the cause on, so the form can tell a taken address
    Customer sameAddress = newCustomer("zeynep@example.com");
    // A code of its own makes this a different customer who wants a taken address, so the create
    // fails instead of returning the earlier id.
    sameAddress.customerCode = QStringLiteral("CUST778");
    const QString shown = failureOf(facade.createCustomer(sameAddress));
    EXPECT_TRUE(shown.startsWith("Müşteri oluşturulurken bir hata oluştu: Exception: Failed to create customer: "));
    EXPECT_TRUE(shown.contains("email") && shown.contains("already"));

    // The first three cases need the real action and therefore come before the last, whose set
    // reply would stay in force. A success without an id is a failure as well, because the caller
    // would have nothing to refer to the new customer by.
    struct Case {
        const char* name;
        const TestUser* user;
        QString email;
        QJsonObject reply; // empty: the real action
        const char* start;
        const char* contains;
    } cases[] = {
        {"a taken e-mail", &manager, "ZEYNEP@example.com", {},
         "Exception: Failed to create customer: Exception: Failed to create customer: ", "already exists"},
        {"a taken code", &manager, "other@example.com", {},
         "Exception: Failed to create customer: Exception: Failed to create customer: ", "CUST777"},
        {"a building manager may not", &customer, "x@example.com", {},
         "Exception: Failed to create customer: Exception: Failed to create customer: ", "not allowed"},
        {"success without id", &manager, "y@example.com", {{"success", true}},
         "Exception: Failed to create customer: Exception: Invalid response from Edge Function", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        if (!c.reply.isEmpty())
            server.answerAction("customer-operations", "createOrUpdateCustomer", c.reply);
        Customer record = newCustomer(c.email);
        // a taken address with a code of its own: another customer, not the same create again
        if (c.email.startsWith(QLatin1String("ZEYNEP")))
            record.customerCode = QStringLiteral("CUST778");
        const QString failure = failureOf(service.createCustomer(record));
        EXPECT_TRUE(failure.startsWith(c.start)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.contains)) << failure.toStdString();
    }
}

TEST_F(CustomersTest, UpdatesFallBackToTheTableWithinTheRowRules)
{
    signIn(manager);
    Customer changed = test::waitFor(service.getCustomer(customer.id));
    changed.companyName = "Yılmaz Ltd.";
    // The function answers here, so this is the normal path, with exactly one call. The cases
    // further down run with the function out of reach.
    test::waitFor(service.updateCustomer(changed));
    EXPECT_EQ(profile(customer).value("company_name"), "Yılmaz Ltd.");
    EXPECT_EQ(calls("updateProfile"), 1);

    const TestUser second = server.createUser("buildingManager", {}, {}, "Ali Veli");
    const TestUser otherTechnician = server.createUser("technician", {}, {}, "Usta Veli");
    // On the table path the database rules decide, by who signs in, whose row it is and which
    // field changes. A customer may switch their own e-mail flag but not their own activity, and
    // nobody below a manager changes another person's row.
    struct Case {
        const char* name;
        const TestUser* user;
        const TestUser* target;
        std::function<void(Customer&)> change;
        bool written;
    } cases[] = {
        {"a manager changes a customer", &manager, &customer, [](Customer& c) { c.phone = "05550000000"; }, true},
        {"a technician may not change a customer", &technician, &customer,
         [](Customer& c) { c.phone = "05551110000"; }, false},
        {"a customer changes their own e-mail flag", &customer, &customer,
         [](Customer& c) { c.emailNotification = !c.emailNotification; }, true},
        {"a customer may not deactivate themselves", &customer, &customer, [](Customer& c) { c.isActive = false; }, false},
        {"a customer may not change another", &customer, &second, [](Customer& c) { c.fullName = "X"; }, false},
        {"a technician may not turn a colleague into a customer", &technician, &otherTechnician,
         [](Customer& c) { c.fullName = "X"; }, false},
    };
    // the function gives no answer: the table path, with its row rules
    server.faults().failAction("customer-operations", "updateProfile", "Function down", 503);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(manager);
        cache.clearAll();
        // Built from the stored row, so the case's own change is the only intended difference. A
        // refusal can then be put down to that field or to that user.
        Customer target = SupabaseCustomerService::mapToCustomer(profile(*c.target));
        c.change(target);
        const QJsonObject before = profile(*c.target);
        signIn(*c.user);
        const QString failure = failureOf(service.updateCustomer(target));
        // failureOf returns "(no failure)" when the task finishes normally, so this compares
        // whether the write went through with what the case expects.
        EXPECT_EQ(failure == "(no failure)", c.written) << failure.toStdString();
        const QJsonObject after = profile(*c.target);
        if (c.written) {
            EXPECT_EQ(after.value("role"), "buildingManager");
            // A written row has a new updated_at, which shows that the table was really touched.
            // In the refused cases the whole row is compared, so a partial write would be noticed
            // too.
            EXPECT_NE(after.value("updated_at"), before.value("updated_at"));
        } else {
            EXPECT_EQ(after, before);
        }
    }
    // The written rows above all have the role buildingManager. The colleague's role must still be
    // technician after the refused attempt.
    EXPECT_EQ(profile(otherTechnician).value("role"), "technician");

    // a refusal, with 200 or with 400, is final: the table is not written and
    // the function's words reach the caller
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        // Replaces the 503 set above, so from here on the function does answer, with a refusal.
        // The unchanged row shows that the table path is not taken.
        server.faults().failAction("customer-operations", "updateProfile", "Profil kilitli", status);
        signIn(manager);
        Customer target = SupabaseCustomerService::mapToCustomer(profile(customer));
        target.companyName = "Başka Ltd.";
        const QJsonObject before = profile(customer);
        EXPECT_EQ(failureOf(service.updateCustomer(target)), "Profil kilitli");
        EXPECT_EQ(profile(customer), before);
    }
}

TEST_F(CustomersTest, DeactivationAndTheBuildingListAreDirectWrites)
{
    // a technician changes no other user's profile
    signIn(technician);
    // An update that the row rules filter out changes no row and raises no database error by
    // itself. The service reports that as a failure, so the caller does not take it for success.
    EXPECT_TRUE(failureOf(service.clearBuildingIdsForCustomer(customer.id)).contains("the profile was not changed"));
    EXPECT_TRUE(failureOf(service.deactivateCustomer(customer.id)).contains("the profile was not changed"));
    EXPECT_EQ(profile(customer).value("is_active"), true);
    signIn(manager);
    test::waitFor(service.clearBuildingIdsForCustomer(customer.id));
    // The list is emptied and not set to null, so the profile still has an array to which a later
    // transfer can add.
    EXPECT_EQ(profile(customer).value("building_ids"), QJsonArray());
    test::waitFor(service.deactivateCustomer(customer.id));
    // Deactivation writes two fields, the flag and the status. The active list looks at both, so
    // they have to change together.
    EXPECT_EQ(profile(customer).value("is_active"), false);
    EXPECT_EQ(profile(customer).value("status"), "inactive");
    // a customer cannot deactivate another one: reported, not passed over (an
    // active one: a deactivated account cannot sign in at all)
    const TestUser neighbour = server.createUser("buildingManager", {}, {}, "Komşu Müşteri");
    // The service gives the cause, while the facade shows its own sentence alone and leaves the
    // cause out.
    signIn(neighbour);
    EXPECT_TRUE(failureOf(service.deactivateCustomer(customer.id)).contains("the profile was not changed"));
    EXPECT_TRUE(failureOf(facade.deactivateCustomer(customer.id)) == "Müşteri devre dışı bırakılırken bir hata oluştu");
}

TEST_F(CustomersTest, BuildingsMoveBetweenCustomersAndTheirContractsFollow)
{
    // Two contracts of the same customer, one for each building. Only the one for the building
    // that moves may change hands, which the check on the second contract proves.
    const QString contractId = contract(gul);
    const QString otherBuilding = building("Lale Apartmanı", &customer, &technician);
    const QString staying = contract(otherBuilding);
    signIn(manager);
    // the same customer on both sides: no call
    test::waitFor(service.transferBuilding(gul, customer.id, customer.id));
    // A transfer to the same customer ends before any request is sent. For contracts the result is
    // then 0, the same as when nothing is left to move.
    EXPECT_EQ(sentCount("/rpc/transfer_building_atomic"), 0);
    EXPECT_EQ(test::waitFor(service.transferContracts(gul, customer.id, customer.id)), 0);
    EXPECT_EQ(sentCount("/rpc/transfer_building_contracts"), 0);

    // The building goes first and its contracts second. The move also updates what is stored
    // elsewhere: the building's manager, the building lists on both profiles and the manager name
    // on the elevators.
    test::waitFor(facade.transferBuilding(gul, customer.id, former.id));
    EXPECT_EQ(sqlText("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {gul.toUtf8()}), former.id);
    EXPECT_EQ(profile(customer).value("building_ids"), QJsonArray());
    EXPECT_EQ(profile(former).value("building_ids"), QJsonArray{gul});
    EXPECT_EQ(sqlText("SELECT manager_name FROM public.elevators WHERE id = 'E-1'"), "Mehmet Demir");
    // the building's contracts go with it; those of the giver's other buildings stay
    EXPECT_EQ(test::waitFor(facade.transferContracts(gul, customer.id, former.id)), 1);
    EXPECT_EQ(sqlText("SELECT customer_id::text FROM public.contracts WHERE id = $1::uuid", {contractId.toUtf8()}),
              former.id);
    // The contract keeps a copy of the customer's name beside the id, so both have to change, or
    // documents would show the former customer.
    EXPECT_EQ(sqlText("SELECT customer_name FROM public.contracts WHERE id = $1::uuid", {contractId.toUtf8()}),
              "Mehmet Demir");
    EXPECT_EQ(sqlText("SELECT customer_id::text FROM public.contracts WHERE id = $1::uuid", {staying.toUtf8()}),
              customer.id);
    // Running the same contract transfer again is not an error. The building already belongs to
    // the receiver, which is one of the two accounts, so the call is allowed and finds nothing.
    EXPECT_EQ(test::waitFor(facade.transferContracts(gul, customer.id, former.id)), 0) << "nothing left to move";

    const TestUser stranger = server.createUser("buildingManager", {}, {}, "Yabancı Müşteri");
    // the building's own technician may move it; another may not
    const TestUser otherTechnician = server.createUser("technician", {}, {}, "Başka Teknisyen");
    // By now the building belongs to the former customer. Contracts may move when either of the
    // two accounts has the building, so a refusal on that ground needs two customers who both lack
    // it.
    const struct {
        const char* name;
        const TestUser* user;
        QString from;
        QString to;
        const char* failure;
    } contractCases[] = {
        {"the giver is no customer", &manager, manager.id, former.id,
         "Exception: Contract transfer failed: The giving account is not a customer"},
        {"the receiver is no customer", &manager, former.id, technician.id,
         "Exception: Contract transfer failed: The receiving account is not a customer"},
        {"the building is neither's", &manager, stranger.id, customer.id,
         "Exception: Contract transfer failed: The building belongs to neither customer"},
        {"a technician who does not serve it may not", &otherTechnician, former.id, customer.id,
         "Exception: Contract transfer failed: Only managers or the building's primary technician may transfer contracts"},
        {"a building manager may not", &stranger, former.id, customer.id,
         "Exception: Contract transfer failed: Only managers or the building's primary technician may transfer contracts"},
    };
    for (const auto& c : contractCases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        EXPECT_EQ(failureOf(service.transferContracts(gul, c.from, c.to)), c.failure);
    }
    // The facade drops the cause here: the service says the giver is no customer, while the screen
    // gets only the general sentence.
    EXPECT_EQ(failureOf(facade.transferContracts(gul, manager.id, former.id)), "Sözleşmeler aktarılırken bir hata oluştu");
    EXPECT_EQ(sqlText("SELECT customer_id::text FROM public.contracts WHERE id = $1::uuid", {contractId.toUtf8()}),
              former.id);

    // Moving a building is stricter than moving its contracts: the giver must have it at that
    // moment. The pair customer to former, which gave 0 moved contracts above, is therefore a
    // failure here.
    struct Case {
        const char* name;
        const TestUser* user;
        QString from;
        QString to;
        const char* failure;
    } cases[] = {
        {"the giver no longer has it", &manager, customer.id, former.id,
         "Exception: Transfer failed: The building does not belong to the giving customer"},
        {"to an account that is no customer", &manager, former.id, manager.id,
         "Exception: Transfer failed: The receiving account is not a customer"},
        {"a technician who does not serve it may not", &otherTechnician, former.id, customer.id,
         "Exception: Transfer failed: Only managers or the building's primary technician may transfer buildings"},
        {"a building manager may not", &stranger, former.id, customer.id,
         "Exception: Transfer failed: Only managers or the building's primary technician may transfer buildings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        EXPECT_EQ(failureOf(service.transferBuilding(gul, c.from, c.to)), c.failure);
    }
    // The owner is still the one set by the only successful transfer, so none of the refused calls
    // changed the building.
    EXPECT_EQ(sqlText("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {gul.toUtf8()}), former.id);

    // a result without success counts as done
    replaceProcedure("public.transfer_building_atomic(text, text, text)",
                     "CREATE FUNCTION public.transfer_building_atomic(building_id text, from_customer_id text, "
                     "to_customer_id text) RETURNS jsonb LANGUAGE sql AS $$ SELECT '{}'::jsonb $$");
    // The replaced procedure returns an empty object, with neither success nor error. The call
    // must end without throwing, so only an explicit failure counts as one.
    signIn(manager);
    test::waitFor(service.transferBuilding(gul, former.id, customer.id));
}

// Facade -----------------------------------------------------------------------

TEST_F(CustomersTest, FacadeCachesCustomersAndKeepsWhatWasWritten)
{
    signIn(manager);
    test::waitFor(facade.getCustomer(customer.id));
    test::waitFor(facade.getCustomer(customer.id));
    // Two reads and one call, as the second came from the cache. After the entry is cleared the
    // next read asks again and the count becomes 2.
    EXPECT_EQ(calls("getCustomerBuildings"), 1);
    facade.clearCustomerCache(customer.id);
    test::waitFor(facade.getCustomer(customer.id));
    EXPECT_EQ(calls("getCustomerBuildings"), 2);

    Customer changed = test::waitFor(facade.getCustomer(customer.id));
    changed.title = "Yönetim Kurulu Başkanı";
    // The update stores the changed customer in the cache, so the next read shows the new title
    // and the count stays at 2. Merely dropping the entry would raise it to 3.
    test::waitFor(facade.updateCustomer(changed));
    EXPECT_EQ(test::waitFor(facade.getCustomer(customer.id)).title, "Yönetim Kurulu Başkanı");
    EXPECT_EQ(calls("getCustomerBuildings"), 2);

    test::waitFor(facade.getCustomers());
    EXPECT_TRUE(cache.contains("all_customers"));
    // Creating a customer drops the cached full list, which would otherwise lack the new one. The
    // new customer can be read by the returned id at once.
    const QString id = test::waitFor(facade.createCustomer(newCustomer("yeni@example.com")));
    EXPECT_EQ(test::waitFor(facade.getCustomer(id)).fullName, "Zeynep Kaya");
    EXPECT_FALSE(cache.contains("all_customers"));
}

TEST_F(CustomersTest, BuildingsAndHistoriesOfACustomerAreReadEachTime)
{
    // The rows are written by SQL and the id is taken from RETURNING, so the history can be
    // matched to exactly this maintenance.
    const QString maintenance =
        QString::fromUtf8(sqlText("INSERT INTO public.maintenances (elevator_id, status, date) VALUES ('E-1', "
                                  "'completed', now() - interval '3 days') RETURNING id"));
    server.sql("INSERT INTO public.issues (elevator_id, title, status) VALUES ('E-1', 'Kapı arızası', 'resolved')");
    signIn(manager);
    const QList<Building> buildings = test::waitFor(facade.getCustomerBuildings(customer.id));
    ASSERT_EQ(buildings.size(), 1);
    // The reply carries the manager along with the building, and the pointer-like field is read
    // directly, so a missing manager would be an error in the test itself.
    EXPECT_EQ(buildings.first().manager->fullName, "Ayşe Yılmaz");
    const QList<Issue> issues = test::waitFor(facade.getCustomerIssueHistory(customer.id));
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.first().title, "Kapı arızası");
    EXPECT_EQ(issues.first().buildingName, "Gül Apartmanı");
    const QList<Maintenance> maintenances = test::waitFor(facade.getCustomerMaintenanceHistory(customer.id));
    ASSERT_EQ(maintenances.size(), 1);
    EXPECT_EQ(maintenances.first().id, maintenance);

    // For buildings a refusal gives an empty list and a log line, not an exception, so the caller
    // cannot tell it from a customer without buildings.
    server.faults().failAction("customer-operations", "getCustomerBuildings", "Function down", 200);
    LogCapture log;
    EXPECT_TRUE(test::waitFor(facade.getCustomerBuildings(customer.id)).isEmpty());
    EXPECT_TRUE(test::waitFor(facade.getCustomerBuildings(customer.id)).isEmpty());
    // One successful read and two failed ones make 3 calls. The earlier success did not answer the
    // later reads, and an empty result after a failure did not stop the next attempt.
    EXPECT_EQ(calls("getCustomerBuildings"), 3);
    EXPECT_TRUE(log.contains("[ERROR] CustomerService - Error from Edge Function: Function down"));

    // The issue has a number where its id should be text, and that fails the whole history. Unlike
    // the building read, this one throws the facade's sentence and writes the cause to the log.
    server.answerAction("customer-operations", "getCustomerIssueHistory",
                        {{"success", true}, {"issues", QJsonArray{QJsonObject{{"id", 5}}}}});
    EXPECT_EQ(failureOf(facade.getCustomerIssueHistory(customer.id)), "Müşteri arıza geçmişi getirilirken bir hata oluştu");
    EXPECT_TRUE(log.contains("[ERROR] CustomerService - Error getting issue history"));
}

TEST_F(CustomersTest, TheBuildingsOfManyCustomersComeInOneRequest)
{
    signIn(manager);
    // A well-formed id that belongs to nobody. It must still appear in the result with an empty
    // list, so the caller can tell "has no buildings" from "was not answered".
    const QString unknown = Uuid::v4();
    const auto found = test::waitFor(facade.getBuildingsOfCustomers({customer.id, unknown}));
    // The result is optional: nullopt means the request for many customers was not answered in a
    // usable way. It has to be checked before the map inside is read.
    ASSERT_TRUE(found);
    ASSERT_EQ(found->value(customer.id).size(), 1);
    EXPECT_EQ(found->value(customer.id).first().name, "Gül Apartmanı");
    EXPECT_EQ(found->value(customer.id).first().manager->fullName, "Ayşe Yılmaz");
    EXPECT_TRUE(found->contains(unknown) && found->value(unknown).isEmpty());
    EXPECT_EQ(calls("getCustomerBuildings"), 1);
    // kept as the one-customer read keeps them
    EXPECT_TRUE(cache.contains("customer_buildings_" + customer.id));

    // a backend that answers only for one customer: none, so the caller asks one by one
    server.answerAction("customer-operations", "getCustomerBuildings", {{"success", true}, {"buildings", QJsonArray{}}});
    EXPECT_EQ(test::waitFor(facade.getBuildingsOfCustomers({customer.id})), std::nullopt);
    // Brings the real function back, so that the refusal of the malformed id below is its own and
    // not the effect of the set reply.
    server.restoreFunction("customer-operations");
    // an id that is none is refused, and the refusal is no list
    EXPECT_EQ(test::waitFor(facade.getBuildingsOfCustomers({QStringLiteral("'; DROP TABLE buildings; --")})),
              std::nullopt);
}

TEST_F(CustomersTest, TheManagerOfABuilding)
{
    // A building without a manager gives nullopt, which is a normal result here and not a failure.
    const QString empty = building("Boş Bina");
    signIn(technician);
    const std::optional<Customer> found = test::waitFor(facade.getCustomerByBuildingId(gul));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, customer.id);
    EXPECT_EQ(found->customerCode, "CUST100");
    EXPECT_EQ(test::waitFor(facade.getCustomerByBuildingId(empty)), std::nullopt);

    // A manager without a name is still a manager and is shown as "Unknown". A reply that is
    // marked unsuccessful, or whose id is a number, gives no customer and does not throw. An empty
    // fullName in the table means that no customer is expected.
    struct Case {
        const char* name;
        QJsonObject reply;
        std::optional<QString> fullName;
    } cases[] = {
        {"no manager", {{"success", true}, {"manager", QJsonObject{{"hasManager", false}}}}, std::nullopt},
        {"a manager without name", {{"success", true}, {"manager", QJsonObject{{"id", "m-1"}}}}, QString("Unknown")},
        {"a field that is no text", {{"success", true}, {"manager", QJsonObject{{"id", 7}}}}, std::nullopt},
        {"not successful", {{"success", false}, {"manager", QJsonObject{{"id", "m-1"}}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answerAction("building-operations", "getBuildingManager", c.reply);
        const std::optional<Customer> got = test::waitFor(facade.getCustomerByBuildingId(gul));
        EXPECT_EQ(got.has_value(), c.fullName.has_value());
        // Both sides are checked before they are read, since has_value() above only records a
        // mismatch and lets the test go on.
        if (got && c.fullName) {
            EXPECT_EQ(got->fullName, *c.fullName);
        }
    }
}

TEST_F(CustomersTest, ClearingTheCustomerCacheLeavesOtherServicesKeys)
{
    const auto one = std::chrono::seconds(60);
    // Seven keys, some with similar names. Clearing one customer removes the customer and their
    // elevators but keeps their buildings, and clearing all leaves just two: active_customers and
    // the one that starts with buildings_customer_.
    for (const QString& key : {QStringLiteral("all_customers"), "customer_" + customer.id,
                               "customer_buildings_" + customer.id, "customer_elevators_" + customer.id,
                               QStringLiteral("customer_count"), QStringLiteral("active_customers"),
                               "buildings_customer_" + customer.id})
        cache.set(key, 1, one);
    facade.clearCustomerCache(customer.id);
    EXPECT_FALSE(cache.contains("customer_" + customer.id));
    EXPECT_FALSE(cache.contains("customer_elevators_" + customer.id));
    EXPECT_TRUE(cache.contains("customer_buildings_" + customer.id));
    facade.clearAllCustomerCache();
    // The size proves that nothing else is left, and the two checks after it name the survivors. A
    // key added to the list above changes this number unless clearing removes it.
    EXPECT_EQ(cache.size(), 2);
    EXPECT_TRUE(cache.contains("active_customers"));
    EXPECT_TRUE(cache.contains("buildings_customer_" + customer.id));
}

TEST_F(CustomersTest, FacadeFailuresAreTurkishMessagesAfterALogLine)
{
    signIn(manager);
    server.faults().failAction("customer-operations", "getCustomers", "Function down", 503);
    // Both actions have to be down: without an answer the active list is read from the full one,
    // so with a single fault this read would succeed.
    server.faults().failAction("customer-operations", "getActiveCustomers", "Function down", 503);
    LogCapture log;
    // what happened follows the sentence
    const QString away = QStringLiteral(": ") + NoAnswerText::serverFailure(503);
    EXPECT_EQ(failureOf(facade.getCustomers()), "Müşteriler getirilirken bir hata oluştu" + away);
    EXPECT_TRUE(log.contains("[ERROR] Müşteriler getirilirken hata"));
    EXPECT_EQ(failureOf(facade.getActiveCustomers()), "Aktif müşteriler getirilirken bir hata oluştu" + away);
    // a refusal's own words follow the sentence
    EXPECT_EQ(failureOf(facade.getCustomer("not-an-id")),
              "Müşteri getirilirken bir hata oluştu: customerId is not a valid id");
    // The building still belongs to the first customer, so the backend turns this transfer down.
    // Unlike the read above, the facade shows its sentence without the reason.
    EXPECT_EQ(failureOf(facade.transferBuilding(gul, former.id, customer.id)), "Bina aktarılırken bir hata oluştu");
}

// A refused change of a building's manager reaches the screen in the
// backend's words after the facade's sentence; a refusal without words and
// no answer leave the sentence alone.
TEST_F(CustomersTest, ARefusedManagerChangeShowsTheBackendsWords)
{
    signIn(manager);
    // The expected text is that of toString(), which sets the cases apart: a refusal is shown
    // without a prefix, while a missing answer begins with "Exception: ". The flag tells whether
    // the failure must still be a RefusalError after passing through the facade.
    struct Case {
        const char* name;
        QJsonObject reply;  // empty: the function gives no answer (503)
        QString shown;
        bool refusal;
    };
    const Case cases[] = {
        {"refused with words", {{"success", false}, {"error", "Bu bina başka bir yöneticiye devredilemez"}},
         "Bina aktarılırken bir hata oluştu: Bu bina başka bir yöneticiye devredilemez", true},
        {"refused without words", {{"success", false}}, "Bina aktarılırken bir hata oluştu", true},
        {"no answer", {}, "Exception: Bina aktarılırken bir hata oluştu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty reply cannot be sent as such; it marks the case in which the function is down
        // with a 503.
        if (c.reply.isEmpty())
            server.faults().failAction("customer-operations", "reassignBuildingManager", "Function down", 503);
        else
            server.answerAction("customer-operations", "reassignBuildingManager", c.reply);
        try {
            test::waitFor(facade.reassignBuildingManager(gul, customer.id, former.id, "Yönetim kurulu kararı"));
            ADD_FAILURE() << "no failure";
        } catch (const AppException& e) {
            EXPECT_EQ(e.toString(), c.shown);
            // The type matters as well as the text, because a caller that looks for a RefusalError
            // must find one even when the backend gave no words.
            EXPECT_EQ(dynamic_cast<const RefusalError*>(&e) != nullptr, c.refusal);
        }
        // Undoes the fault and the set reply, so each case meets a function that is changed only
        // by its own line.
        server.faults().clearAll();
        server.restoreFunction("customer-operations");
    }
    // After a refusal, an unexplained refusal and an outage the building still has its first
    // manager, so no failed attempt went on to write the table.
    EXPECT_EQ(sqlText("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {gul.toUtf8()}), customer.id);
}

} // namespace
