#include "operations_fixture.h"

#include "services/core/query_builder.h"
#include "services/supabase/supabase_user_service.h"
#include "services/user_service.h"
#include "services/user_settings_service.h"
#include "utils/date_time_utils.h"
#include "utils/app_exception.h"

using namespace ops_test;

namespace {

class UserFacadeTest : public OperationsTest {
protected:
    SupabaseUserService backendUsers{*client, edge};
    UserService users{cache, backendUsers};
    TestUser manager = createUser("manager", {}, {}, {}, "Merve Yönetici");

    void SetUp() override { signIn(manager); }
};

TEST_F(UserFacadeTest, AUserThatIsNotFoundIsAskedForAgain)
{
    const QString unknown = "00000000-0000-4000-8000-000000000000";
    calls.clear();
    EXPECT_FALSE(test::waitFor(users.getUser(unknown)));
    EXPECT_FALSE(test::waitFor(users.getUser(unknown)));
    EXPECT_EQ(calls.count("/functions/v1/customer-operations"), 2);

    ASSERT_TRUE(test::waitFor(users.getUser(manager.id)));
    calls.clear();
    const std::optional<User> cached = test::waitFor(users.getUser(manager.id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name, "Merve Yönetici");
    EXPECT_EQ(calls.paths().size(), 0);
    // one key for both reads: the cached manager comes back as a "technician"
    const std::optional<User> asTechnician = test::waitFor(users.getTechnician(manager.id));
    ASSERT_TRUE(asTechnician);
    EXPECT_EQ(asTechnician->role, UserRole::manager);
    EXPECT_EQ(calls.paths().size(), 0);
}

TEST_F(UserFacadeTest, AnEmptyTechnicianListIsKeptUntilItExpires)
{
    EXPECT_TRUE(test::waitFor(users.getTechnicians(true)).isEmpty());
    createUser("technician", {}, {}, {}, "Sonradan Gelen");
    calls.clear();
    EXPECT_TRUE(test::waitFor(users.getTechnicians(true)).isEmpty());
    EXPECT_TRUE(test::waitFor(users.getUsersByRole(UserRole::technician)).isEmpty()) << "the same key";
    EXPECT_EQ(calls.paths().size(), 0);

    const QList<User> fresh = test::waitFor(users.getTechnicians(false));
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh.first().name, "Sonradan Gelen");
    EXPECT_EQ(test::waitFor(users.getUsersByRole(UserRole::manager)).size(), 1);
}

TEST_F(UserFacadeTest, BuildingManagersAreCachedAndTheirFailureHasOneMessage)
{
    createUser("buildingManager", {}, {}, {}, "Müşteri");
    EXPECT_EQ(test::waitFor(users.getActiveBuildingManagers()).size(), 1);
    server.faults().failAction("customer-operations", "getActiveBuildingManagers", "Hata", 500);
    EXPECT_EQ(test::waitFor(users.getActiveBuildingManagers()).size(), 1) << "from the cache";
    EXPECT_EQ(errorOf([&] { test::waitFor(users.getActiveBuildingManagers(false)); }),
              "Aktif bina yöneticileri yüklenirken bir hata oluştu");
}

// Stands in for the customer facade until it exists: reads and writes the
// profiles row through the backend, keeps its own copies, and fails with the
// facade's messages.
class ProfileCustomers : public IUserSettingsCustomers {
public:
    explicit ProfileCustomers(BackendClient& client) : m_client(client) { }

    QCoro::Task<Customer> getCustomer(QString customerId) override
    {
        if (m_cached.contains(customerId))
            co_return m_cached.value(customerId);
        ++reads;
        std::optional<QJsonObject> row;
        try {
            QueryBuilder query = m_client.from(QStringLiteral("profiles"));
            query.select().eq(QStringLiteral("id"), customerId);
            row = co_await query.single();
        } catch (const std::exception&) {
        }
        if (!row)
            throw MessageError(QStringLiteral("Müşteri getirilirken bir hata oluştu"));
        const Customer customer = Customer::fromJson(*row);
        m_cached.insert(customerId, customer);
        co_return customer;
    }

    QCoro::Task<void> updateCustomer(Customer customer) override
    {
        bool written = false;
        try {
            QueryBuilder query = m_client.from(QStringLiteral("profiles"));
            query
                .update({{QStringLiteral("email"), customer.email},
                         {QStringLiteral("phone"), customer.phone},
                         {QStringLiteral("sms_notification"), customer.smsNotification},
                         {QStringLiteral("email_notification"), customer.emailNotification},
                         {QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(customer.updatedAt)}})
                .eq(QStringLiteral("id"), customer.id)
                .select();
            const QJsonArray rows = co_await query.rows();
            written = rows.size() == 1;
        } catch (const std::exception&) {
        }
        if (!written)
            throw MessageError(QStringLiteral("Müşteri güncellenirken bir hata oluştu"));
        m_cached.insert(customer.id, customer);
    }

    void clearCustomerCache(const QString& customerId) override
    {
        ++clears;
        m_cached.remove(customerId);
    }

    void putStale(const Customer& customer) { m_cached.insert(customer.id, customer); }

    int reads = 0;
    int clears = 0;

private:
    BackendClient& m_client;
    QHash<QString, Customer> m_cached;
};

class UserSettingsTest : public OperationsTest {
protected:
    TestUser customer = createUser(
        "buildingManager", {{"phone", "05321112233"}, {"sms_notification", false}, {"email_notification", true}},
        "musteri@test.local", {}, "Ayşe Müşteri");
    ProfileCustomers customers{*client};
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
    EXPECT_EQ(errorOf([&] { test::waitFor(settings.getUserSettings("00000000-0000-4000-8000-000000000000")); }),
              "Müşteri getirilirken bir hata oluştu");
}

TEST_F(UserSettingsTest, EachChangeReadsTheRowAfreshAndWritesOneField)
{
    const QJsonObject before = profileRow(customer.id);
    Customer stale = test::waitFor(customers.getCustomer(customer.id));
    stale.phone = "05000000000"; // what another screen left in the cache
    customers.putStale(stale);

    test::waitFor(settings.updateSmsNotifications(customer.id, true));
    EXPECT_EQ(customers.clears, 1);
    EXPECT_EQ(customers.reads, 2);
    QJsonObject after = profileRow(customer.id);
    EXPECT_TRUE(after.value("sms_notification").toBool());
    EXPECT_NE(after.value("updated_at"), before.value("updated_at"));
    for (const QString& key : {"sms_notification", "updated_at"}) {
        after.remove(key);
    }
    QJsonObject unchanged = before;
    unchanged.remove("sms_notification");
    unchanged.remove("updated_at");
    EXPECT_EQ(after, unchanged);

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

TEST_F(UserSettingsTest, AFailedWriteFailsTheChangeWithTheFacadesMessage)
{
    test::waitFor(customers.getCustomer(customer.id));
    test::waitFor(client->auth().signOut());
    EXPECT_EQ(errorOf([&] { test::waitFor(settings.updateSmsNotifications(customer.id, true)); }),
              "Müşteri getirilirken bir hata oluştu");
    signIn(createUser("technician"));
    server.sql(
        "ALTER TABLE public.profiles ADD CONSTRAINT no_new_phones CHECK (phone IS NULL OR phone <> '05000000000')");
    EXPECT_EQ(errorOf([&] { test::waitFor(settings.updatePhoneNumber(customer.id, "05000000000")); }),
              "Müşteri güncellenirken bir hata oluştu");
}

} // namespace
