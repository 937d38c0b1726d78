#include "function_calls.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;
using ops_backend_test::call;

namespace {

class AccountActionsTest : public ::testing::Test {
protected:
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser technician = backend.createUser("technician");
    TestUser customer = backend.createUser("buildingManager", {}, {}, {}, {{"phone", "0532 111 22 33"}});
    Session managerSession = backend.signIn(manager);
    Session technicianSession = backend.signIn(technician);
    Session customerSession = backend.signIn(customer);

    Response post(const QByteArray& body, const Headers& headers)
    {
        return backend.request("POST", "/functions/v1/customer-operations", body, headers);
    }
    QString column(const QString& id, const char* name)
    {
        return QString::fromUtf8(
            backend.sql(QByteArray("SELECT ") + name + "::text FROM public.profiles WHERE id = $1::uuid", {id.toUtf8()})
                .scalar());
    }
};

TEST_F(AccountActionsTest, RolesAndTargetsAreCheckedFromTheToken)
{
    Headers technicianAsManager = backend.headersFor(technicianSession);
    technicianAsManager.append(qMakePair(QByteArray("X-User-Role"), QByteArray("manager")));
    const struct {
        const char* name;
        QByteArray body;
        Headers headers;
        const char* error;
    } refused[] = {
        {"a technician creating a manager",
         call("createUser",
              {{"email", "yeni@test.local"}, {"password", "gecici-1"}, {"name", "Yeni"}, {"role", "manager"}}),
         technicianAsManager, "Only managers may create manager accounts"},
        {"a customer creating an account",
         call("createUser",
              {{"email", "yeni@test.local"}, {"password", "gecici-1"}, {"name", "Yeni"}, {"role", "buildingManager"}}),
         backend.headersFor(customerSession), "Permission denied: createUser is not allowed for this role"},
        {"a technician changing another account", call("updateUser", {{"id", manager.id}, {"name", "Ele Geçirildi"}}),
         technicianAsManager, "Only managers may change other accounts"},
        {"a technician making itself a manager", call("updateUser", {{"id", technician.id}, {"role", "manager"}}),
         technicianAsManager, "Only managers may change a role"},
        {"a technician switching itself off", call("updateUser", {{"id", technician.id}, {"isActive", false}}),
         backend.headersFor(technicianSession), "An account cannot change its own activity"},
        {"a manager demoting itself", call("updateUser", {{"id", manager.id}, {"role", "technician"}}),
         backend.headersFor(managerSession), "An account cannot change its own role"},
        {"a password through updateUser", call("updateUser", {{"id", technician.id}, {"password", "yeni-sifre"}}),
         backend.headersFor(managerSession), "Passwords are not changed by updateUser"},
        {"a customer's own role through updateProfile", call("updateProfile", {{"role", "manager"}}),
         backend.headersFor(customerSession), "An account cannot change its own role"},
        {"a customer's own activity through updateProfile", call("updateProfile", {{"is_active", false}}),
         backend.headersFor(customerSession), "An account cannot change its own activity"},
        {"a technician changing a manager's profile", call("updateProfile", {{"id", manager.id}, {"phone", "1"}}),
         backend.headersFor(technicianSession), "Profile not found or not yours to change"},
        {"a technician writing a profile row", call("upsertProfile", {{"id", technician.id}, {"role", "manager"}}),
         technicianAsManager, "Permission denied: upsertProfile is not allowed for this role"},
        {"a customer listing building managers", call("getActiveBuildingManagers", {}),
         backend.headersFor(customerSession),
         "Permission denied: getActiveBuildingManagers is not allowed for this role"},
        {"no user at all", call("getUser", {{"userId", manager.id}}), backend.anonHeaders(), "Authentication required"},
    };
    for (const auto& c : refused) {
        const Response r = post(c.body, c.headers);
        const QJsonObject reply = r.json().toObject();
        EXPECT_NE(r.status, 200) << c.name;
        EXPECT_EQ(reply.value("success"), QJsonValue(false)) << c.name;
        EXPECT_EQ(reply.value("error").toString(), c.error) << c.name;
    }
    EXPECT_EQ(column(technician.id, "role"), "technician");
    EXPECT_EQ(column(technician.id, "is_active"), "true");
    EXPECT_EQ(column(manager.id, "role"), "manager");
    EXPECT_EQ(column(manager.id, "name"), manager.name);
    EXPECT_EQ(column(customer.id, "role"), "buildingManager");
    EXPECT_EQ(backend.sql("SELECT count(*) FROM auth.users WHERE email = 'yeni@test.local'").scalar(), "0");
}

TEST_F(AccountActionsTest, ManagersChangeRolesAndEveryoneTheirOwnDetails)
{
    Response r = post(call("updateUser", {{"id", technician.id}, {"role", "manager"}, {"isActive", false}}),
                      backend.headersFor(managerSession));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(column(technician.id, "role"), "manager");
    EXPECT_EQ(column(technician.id, "is_active"), "false");

    r = post(call("updateProfile", {{"phone", "05329998877"}, {"sms_notification", false}}),
             backend.headersFor(customerSession));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(column(customer.id, "phone"), "05329998877");
    EXPECT_EQ(column(customer.id, "sms_notification"), "false");

    // the profile answers of a customer leave out other customers
    const TestUser other = backend.createUser("buildingManager");
    r = post(call("getUser", {{"userId", other.id}}), backend.headersFor(customerSession));
    EXPECT_EQ(r.status, 404);
    r = post(call("getUsersByRole", {{"role", "buildingManager"}}), backend.headersFor(customerSession));
    const QJsonArray seen = r.json().toObject().value("users").toArray();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().toObject().value("id").toString(), customer.id);
}

TEST_F(AccountActionsTest, PasswordResetKeepsTheNewPasswordOutOfTheReply)
{
    const Response r =
        backend.request("POST", "/functions/v1/customer-operations",
                        call("resetPasswordWithPhone", {{"phone", "(0532) 111-22-33"}}), backend.anonHeaders());
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json().toObject().value("success"), QJsonValue(true));
    const QString sms = QString::fromUtf8(backend.sql("SELECT body FROM internal.outbox").scalar());
    const QString password = sms.section(QStringLiteral("Yeni şifreniz "), 1).section(QLatin1Char('.'), 0, 0);
    ASSERT_FALSE(password.isEmpty());
    EXPECT_FALSE(QString::fromUtf8(r.body).contains(password));
    EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.password_resets").scalar(), "1");

    const struct {
        const char* phone;
        const char* error;
    } refused[] = {
        {"0212 111 22 33", "Geçersiz telefon numarası. Lütfen 05xxxxxxxxx formatında girin."},
        {"", "Geçersiz telefon numarası. Lütfen 05xxxxxxxxx formatında girin."},
        {"05551112233", "Bu telefon numarasına kayıtlı bir hesap bulunamadı."},
    };
    for (const auto& c : refused) {
        const Response refusal =
            backend.request("POST", "/functions/v1/customer-operations",
                            call("resetPasswordWithPhone", {{"phone", c.phone}}), backend.anonHeaders());
        EXPECT_EQ(refusal.json().toObject(), (QJsonObject{{"success", false}, {"error", c.error}})) << c.phone;
    }
    backend.createUser("technician", {}, {}, {}, {{"phone", "05321112233"}});
    const Response shared =
        backend.request("POST", "/functions/v1/customer-operations",
                        call("resetPasswordWithPhone", {{"phone", "05321112233"}}), backend.anonHeaders());
    EXPECT_TRUE(shared.json().toObject().value("error").toString().contains("birden fazla hesapta"));
}

} // namespace
