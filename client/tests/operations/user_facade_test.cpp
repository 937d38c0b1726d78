/*
 * Tests the caching facades over the user and customer services, and the settings service that
 * works through the customer facade. The call log tells a cached answer, which makes no request,
 * from one fetched from the backend. For the settings, the question is what a change writes: its
 * own column and none of the values lying in the cache. Facade failures are checked by their own
 * sentence, which in some cases is followed by the cause.
 */
#include "operations_fixture.h"

#include "services/core/backend_errors.h"
#include "services/customer_service.h"
#include "services/supabase/supabase_customer_service.h"
#include "services/supabase/supabase_user_service.h"
#include "services/user_service.h"
#include "services/user_settings_service.h"
#include "utils/app_exception.h"

using namespace ops_test;

namespace {

class UserFacadeTest : public OperationsTest {
protected:
    // The backend service comes before the facade built on it; the cache and the edge service come
    // from the base fixture. The manager is created with the members and signed in by SetUp().
    SupabaseUserService backendUsers{*client, edge};
    UserService users{cache, backendUsers};
    TestUser manager = createUser("manager", {}, {}, {}, "Merve Yönetici");

    void SetUp() override { signIn(manager); }
};

// A found user is cached, a missing one is not.
TEST_F(UserFacadeTest, AUserThatIsNotFoundIsAskedForAgain)
{
    // A well-formed id without an account, so the backend is really asked. Two reads give two
    // calls, as the empty result is not kept.
    const QString unknown = "00000000-0000-4000-8000-000000000000";
    calls.clear();
    EXPECT_FALSE(test::waitFor(users.getUser(unknown)));
    EXPECT_FALSE(test::waitFor(users.getUser(unknown)));
    EXPECT_EQ(calls.count("/functions/v1/customer-operations"), 2);

    // This read fills the cache; the log is cleared next, so the counts of 0 below cover the
    // cached reads alone.
    ASSERT_TRUE(test::waitFor(users.getUser(manager.id)));
    calls.clear();
    const std::optional<User> cached = test::waitFor(users.getUser(manager.id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name, "Merve Yönetici");
    EXPECT_EQ(calls.paths().size(), 0);
    // one key for both reads: the cached manager comes back as a "technician"
    const std::optional<User> asTechnician = test::waitFor(users.getTechnician(manager.id));
    ASSERT_TRUE(asTechnician);
    // A cache hit is returned as it is, without another look at the role.
    EXPECT_EQ(asTechnician->role, UserRole::manager);
    EXPECT_EQ(calls.paths().size(), 0);
}

// Unlike a missing user, an empty list is a full answer and is kept.
TEST_F(UserFacadeTest, AnEmptyTechnicianListIsKeptUntilItExpires)
{
    EXPECT_TRUE(test::waitFor(users.getTechnicians(true)).isEmpty());
    // Added on the server behind the cache's back, so a list that is still empty proves that the
    // cache answered.
    createUser("technician", {}, {}, {}, "Sonradan Gelen");
    calls.clear();
    EXPECT_TRUE(test::waitFor(users.getTechnicians(true)).isEmpty());
    EXPECT_TRUE(test::waitFor(users.getUsersByRole(UserRole::technician)).isEmpty()) << "the same key";
    EXPECT_EQ(calls.paths().size(), 0);

    // false goes past the cache to the backend and finds the new technician.
    const QList<User> fresh = test::waitFor(users.getTechnicians(false));
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh.first().name, "Sonradan Gelen");
    EXPECT_EQ(test::waitFor(users.getUsersByRole(UserRole::manager)).size(), 1);
}

TEST_F(UserFacadeTest, BuildingManagersAreCachedAndTheirFailureHasOneMessage)
{
    createUser("buildingManager", {}, {}, {}, "Müşteri");
    EXPECT_EQ(test::waitFor(users.getActiveBuildingManagers()).size(), 1);
    // With the action failing from here on, a list can come from nowhere but the cache.
    server.faults().failAction("customer-operations", "getActiveBuildingManagers", "Hata", 500);
    EXPECT_EQ(test::waitFor(users.getActiveBuildingManagers()).size(), 1) << "from the cache";
    // and what happened: the server failed
    EXPECT_EQ(errorOf([&] { test::waitFor(users.getActiveBuildingManagers(false)); }),
              "Aktif bina yöneticileri yüklenirken bir hata oluştu: " + NoAnswerText::serverFailure(500));
}

// Three layers share one cache: settings over the customer facade over its backend service. The
// account's role is buildingManager, and the customer reads its profile row.
class UserSettingsTest : public OperationsTest {
protected:
    // The SMS switch is off and the e-mail switch on, so mixing the two up would show in the first
    // test.
    TestUser customer = createUser("buildingManager",
                                   {{"phone", "05321112233"},
                                    {"sms_notification", false},
                                    {"email_notification", true},
                                    {"title", "Site Yöneticisi"}},
                                   "musteri@test.local", {}, "Ayşe Müşteri");
    SupabaseCustomerService backendCustomers{*client, edge, cache};
    CustomerService customers{backendCustomers, edge, cache};
    UserSettingsService settings{customers};

    void SetUp() override { signIn(customer); }
};

TEST_F(UserSettingsTest, SettingsAreTheProfileRowsSwitchesAndChannels)
{
    const UserSettings read = test::waitFor(settings.getUserSettings(customer.id));
    EXPECT_FALSE(read.smsNotificationsEnabled);
    EXPECT_TRUE(read.emailNotificationsEnabled);
    EXPECT_EQ(read.phoneNumber, "05321112233");
    EXPECT_EQ(read.email, "musteri@test.local");
    // Both steps are needed for the failure: without a session the backend refuses the read, and
    // with the cache emptied no earlier copy can stand in.
    test::waitFor(client->auth().signOut());
    cache.clearAll();
    EXPECT_EQ(errorOf([&] { test::waitFor(settings.getUserSettings(customer.id)); }),
              "Müşteri getirilirken bir hata oluştu");
}

// Plants a wrong phone number in the cache and then changes something else. The wrong number must
// not reach the table.
TEST_F(UserSettingsTest, EachChangeWritesItsOneFieldAndNothingOfAStaleCopy)
{
    const QJsonObject before = profileRow(customer.id);
    Customer stale = test::waitFor(customers.getCustomer(customer.id));
    stale.phone = "05000000000"; // what another screen left in the cache
    // The key and lifetime are those of the customer facade, so it takes this copy for its own
    // entry.
    cache.set(QStringLiteral("customer_") + customer.id, stale, CustomerService::kEntryLifetime);

    test::waitFor(settings.updateSmsNotifications(customer.id, true));
    QJsonObject after = profileRow(customer.id);
    EXPECT_EQ(after.value("phone"), "05321112233") << "the cached copy's phone was written";
    EXPECT_TRUE(after.value("sms_notification").toBool());
    // The write moves updated_at by itself, so that column is left out of the comparison below
    // along with the changed switch.
    EXPECT_NE(after.value("updated_at"), before.value("updated_at"));
    for (const char* key : {"sms_notification", "updated_at"}) {
        after.remove(key);
    }
    QJsonObject unchanged = before;
    unchanged.remove("sms_notification");
    unchanged.remove("updated_at");
    // Walks all remaining columns of the row as it was, so a side effect on any of them names its
    // column.
    for (auto it = unchanged.begin(); it != unchanged.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    // The table holds functions, not tasks: a task starts when its function is called, and the
    // changes must run one after the other.
    const struct {
        const char* name;
        std::function<QCoro::Task<void>()> change;
        const char* column;
        QJsonValue value;
    } cases[] = {
        {"e-mail switch", [this] { return settings.updateEmailNotifications(customer.id, false); },
         "email_notification", false},
        {"e-mail", [this] { return settings.updateEmail(customer.id, "yeni@test.local"); }, "email", "yeni@test.local"},
        {"phone", [this] { return settings.updatePhoneNumber(customer.id, "05329998877"); }, "phone", "05329998877"},
    };
    for (const auto& c : cases) {
        test::waitFor(c.change());
        EXPECT_EQ(profileRow(customer.id).value(c.column), c.value) << c.name;
    }
    EXPECT_TRUE(passwordWorks(customer.email, customer.password)) << "the sign-in e-mail stays";
}

// A manager's profile screen saves through the same customer path; when the
// function call fails on the way, the direct write keeps him a manager and
// puts no customer fields into his profile.
TEST_F(UserSettingsTest, AManagersSaveThroughTheTableKeepsHimAManager)
{
    const TestUser manager = createUser("manager", {{"phone", "05324445566"}}, "yonetici@test.local", {}, "Merve");
    // Replaces the customer's session from SetUp(), so the manager changes his own profile.
    signIn(manager);
    const QJsonObject before = profileRow(manager.id);
    // A 502 is a failure on the way and no refusal, which is what opens the direct write to the
    // table.
    server.faults().failAction("customer-operations", "updateProfile", "upstream timeout", 502);
    const struct {
        const char* name;
        std::function<QCoro::Task<void>()> change;
        const char* column;
        QJsonValue value;
    } cases[] = {
        {"SMS switch", [&] { return settings.updateSmsNotifications(manager.id, false); }, "sms_notification", false},
        {"e-mail switch", [&] { return settings.updateEmailNotifications(manager.id, true); }, "email_notification",
         true},
        {"phone", [&] { return settings.updatePhoneNumber(manager.id, "05327778899"); }, "phone", "05327778899"},
    };
    // before is read once, so columns changed by earlier cases rightly differ from it. After the
    // first case the list is updated_at and sms_notification, after the second also
    // email_notification.
    QStringList changed{"updated_at"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::waitFor(c.change());
        const QJsonObject after = profileRow(manager.id);
        EXPECT_EQ(after.value(c.column), c.value);
        changed.append(QLatin1String(c.column));
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!changed.contains(it.key())) {
                // Whatever is not on the list must be as it was, the role included.
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
    }
    EXPECT_EQ(profileRow(manager.id).value("role"), "manager");
    // The function is asked first for each of the three changes; more calls are allowed, fewer
    // would mean it was skipped.
    EXPECT_GE(server.functionCalls("customer-operations", "updateProfile").size(), 3);
}

// Two failures: one without a session, one from a rule in the database.
TEST_F(UserSettingsTest, AFailedWriteFailsTheChangeWithTheFacadesMessage)
{
    // Puts the customer into the cache before signing out, so a readable copy is at hand and the
    // failure is that of the write.
    test::waitFor(customers.getCustomer(customer.id));
    test::waitFor(client->auth().signOut());
    EXPECT_EQ(errorOf([&] { test::waitFor(settings.updateSmsNotifications(customer.id, true)); }),
              "Müşteri güncellenirken bir hata oluştu");
    signIn(createUser("technician"));
    // ADD CONSTRAINT checks the existing rows as well; they pass, as no profile has this number
    // and NULL is allowed. The update below is then refused by the table itself.
    server.sql(
        "ALTER TABLE public.profiles ADD CONSTRAINT no_new_phones CHECK (phone IS NULL OR phone <> '05000000000')");
    // the function's refusal comes after the facade's sentence
    EXPECT_TRUE(errorOf([&] { test::waitFor(settings.updatePhoneNumber(customer.id, "05000000000")); })
                    .startsWith("Müşteri güncellenirken bir hata oluştu"));
}

} // namespace
