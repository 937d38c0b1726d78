#include "canned_http_server.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/device_token_service.h"
#include "services/edge_function_service.h"
#include "services/id_generator.h"
#include "services/simplified_device_token_service.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include "functions/fault_injection.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimer>

namespace {

using backend::testing::TestBackend;
using backend::testing::TestUser;

class BackendServicesTest : public ::testing::Test {
protected:
    TestBackend server;
    TestUser manager = server.createUser(QStringLiteral("manager"));
    TestUser technician = server.createUser(QStringLiteral("technician"));
    TestUser customer = server.createUser(QStringLiteral("buildingManager"));
    BackendClient& client = BackendClient::initialize(server.baseUrl(), QString::fromLatin1(server.anonKey()),
                                                      {false, false});

    void TearDown() override { BackendClient::resetShared(); }

    void signIn(const TestUser& user)
    {
        if (client.auth().currentSession())
            test::waitFor(client.auth().signOut());
        test::waitFor(client.auth().signInWithPassword(user.email, user.password));
    }

    void addDeviceToken(const TestUser& user, const QString& token)
    {
        server.sql("INSERT INTO public.device_tokens (user_id, token) VALUES ($1::uuid, $2)",
                   {user.id.toUtf8(), token.toUtf8()});
    }

    bool tokenActive(const QString& token)
    {
        return server.sql("SELECT is_active FROM public.device_tokens WHERE token = $1", {token.toUtf8()}).scalar() == "t";
    }
};

TEST_F(BackendServicesTest, ElevatorIdsComeFromTheBackendForStaffOnly)
{
    signIn(manager);
    EXPECT_EQ(test::waitFor(IdGenerator::generateElevatorId()), "E-000000001");
    // an identifier already in use is skipped
    const QString building = QString::fromUtf8(
        server.sql("INSERT INTO public.buildings (name) VALUES ('B') RETURNING id").scalar());
    server.sql("INSERT INTO public.elevators (id, building_id) VALUES ('E-000000002', $1::uuid)", {building.toUtf8()});
    signIn(technician);
    EXPECT_EQ(test::waitFor(IdGenerator::generateElevatorId()), "E-000000003");

    // a building manager is refused and gets the local form
    signIn(customer);
    IdGenerator::setClock([] { return QDateTime::fromMSecsSinceEpoch(1'700'000'012'345); });
    LogCapture log;
    EXPECT_EQ(test::waitFor(IdGenerator::generateElevatorId()), "E-000012345");
    IdGenerator::setClock({});
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains("Failed to generate elevator ID from database: PostgrestException("))
        << log.lines().first().toStdString();
}

// Customer codes are counted on the server only: by the function, or, when it
// gave no answer, by the procedure on the same sequence, so codes of both
// paths never meet; a refusal is final and its words reach the caller.
TEST_F(BackendServicesTest, CustomerCodesComeFromTheServerOnly)
{
    server.sql("UPDATE public.profiles SET customer_code = 'CUST002' WHERE id = $1::uuid", {customer.id.toUtf8()});
    EdgeFunctionService functions(client);
    const auto codeOrError = [&functions] {
        try {
            return test::waitFor(IdGenerator::generateCustomerCodeAsync(functions));
        } catch (const std::exception& e) {
            return QStringLiteral("error: ") + Logger::errorText(e);
        }
    };
    struct Case {
        const char* name;
        const TestUser* user;
        int status; // of the function's failure; 0: it answers
        QString expected;
    };
    const Case cases[] = {
        {"the function, for a technician, past the code in use", &technician, 0, "CUST003"},
        {"a 503: the procedure", &manager, 503, "CUST004"},
        {"a 500: the procedure", &technician, 500, "CUST005"},
        {"the function again, after the procedure's codes", &manager, 0, "CUST006"},
        {"a refusal with 200", &manager, 200, "error: Müşteri kodu alınamadı: Kod verilemez"},
        {"a refusal with 400", &technician, 400, "error: Müşteri kodu alınamadı: Kod verilemez"},
        {"a building manager: the function refuses his role",
         &customer, 0, "error: Müşteri kodu alınamadı: Permission denied: generateCustomerCode is not allowed for this role"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        if (c.status != 0)
            server.faults().failAction("customer-operations", "generateCustomerCode", "Kod verilemez", c.status);
        EXPECT_EQ(codeOrError(), c.expected);
        server.faults().clearAll();
    }
    // the procedure asked directly refuses a building manager too
    signIn(customer);
    QString refused;
    try {
        test::waitFor(client.rpc(QStringLiteral("generate_customer_code")));
    } catch (const std::exception& e) {
        refused = Logger::errorText(e);
    }
    EXPECT_TRUE(refused.contains("Müşteri kodunu yalnızca firma personeli oluşturabilir")) << refused.toStdString();
    signIn(manager);
    EXPECT_EQ(codeOrError(), "CUST007");
}

TEST_F(BackendServicesTest, DeviceTokensAreDeactivatedForTheirOwnerOnly)
{
    addDeviceToken(technician, "tech-device");
    addDeviceToken(manager, "manager-device");
    signIn(technician);
    DeviceTokenService tokens(client);
    struct Case {
        const char* token;
        bool result;
    };
    const Case cases[] = {{"tech-device", true}, {"tech-device", false}, {"manager-device", false}, {"unknown", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        LogCapture log;
        EXPECT_EQ(test::waitFor(tokens.deactivateDeviceToken(c.token)), c.result);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[INFO] DeviceTokenService - Device token deactivated: ") +
                                           (c.result ? "true" : "false")});
    }
    EXPECT_FALSE(tokenActive("tech-device"));
    EXPECT_TRUE(tokenActive("manager-device"));
}

TEST_F(BackendServicesTest, DeviceTokenFallsBackWhenTheFirstProcedureMisbehaves)
{
    addDeviceToken(technician, "tech-device");
    // the first procedure answers with a text instead of a boolean
    server.sql("DROP FUNCTION public.deactivate_device_token_by_token(text)");
    server.sql("CREATE FUNCTION public.deactivate_device_token_by_token(p_token text) RETURNS text "
               "LANGUAGE sql AS $$ SELECT 'done'::text $$");
    server.sql("GRANT EXECUTE ON FUNCTION public.deactivate_device_token_by_token(text) TO authenticated");
    server.reloadSchema();
    signIn(technician);
    DeviceTokenService tokens(client);
    LogCapture log;
    EXPECT_TRUE(test::waitFor(tokens.deactivateDeviceToken("tech-device")));
    EXPECT_FALSE(tokenActive("tech-device"));
    EXPECT_EQ(log.lines().first(), "[ERROR] DeviceTokenService - Error deactivating device token");

    // both gone: false, and both failures are logged
    server.sql("DROP FUNCTION public.deactivate_device_token(text)");
    server.reloadSchema();
    log.clear();
    EXPECT_FALSE(test::waitFor(tokens.deactivateDeviceToken("tech-device")));
    EXPECT_TRUE(log.contains("[ERROR] DeviceTokenService - Error deactivating device token"));
    EXPECT_TRUE(log.contains("[ERROR] DeviceTokenService - Fallback method also failed"));
}

TEST_F(BackendServicesTest, PushGoesToTheOutboxForTheRecipientsDevices)
{
    addDeviceToken(technician, "tech-phone");
    signIn(manager);
    EdgeFunctionService edge(client);
    SimplifiedDeviceTokenService push(client, edge);
    LogCapture log;
    const QJsonObject data{{"notification_type", "NotificationType.issueAssigned"},
                           {"related_id", "issue-1"},
                           {"notification_id", "n-1"}};
    EXPECT_TRUE(test::waitFor(push.sendPushNotification(technician.id, "Yeni arıza", "Asansör 3 arızalı", data)));
    EXPECT_TRUE(log.contains("[INFO] SimplifiedDeviceTokenService - Push notification sent successfully (1 devices)"));

    const auto row = server.sql("SELECT channel, recipient, subject, body, data::text FROM internal.outbox");
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.text(0, 0), "push");
    EXPECT_EQ(row.text(0, 1), technician.id);
    EXPECT_EQ(row.text(0, 2), "Yeni arıza");
    EXPECT_EQ(row.text(0, 3), "Asansör 3 arızalı");
    const QJsonObject stored = QJsonDocument::fromJson(row.value(0, 4)).object();
    EXPECT_EQ(stored["data"], data);
    EXPECT_EQ(stored["sender_id"], manager.id);

    // an unknown recipient: no retry, one error line, false
    log.clear();
    EXPECT_FALSE(test::waitFor(
        push.sendPushNotification("6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f", "Başlık", "Metin", QJsonObject())));
    QStringList pushLines;
    for (const QString& line : log.lines())
        if (line.contains("SimplifiedDeviceTokenService"))
            pushLines.append(line);
    ASSERT_EQ(pushLines.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(pushLines.first().startsWith("[ERROR] SimplifiedDeviceTokenService - Push notification failed: "));
    EXPECT_TRUE(pushLines.first().contains("Recipient not found"));

    // nobody signed in: the backend refuses the sender
    test::waitFor(client.auth().signOut());
    EXPECT_FALSE(test::waitFor(push.sendPushNotification(technician.id, "Başlık", "Metin", QJsonObject())));
    EXPECT_EQ(server.sql("SELECT count(*) FROM internal.outbox").scalar(), "1");
}

TEST_F(BackendServicesTest, RateLimitedPushesAreRetriedTwiceAfterTwoAndFourSeconds)
{
    signIn(manager);
    EdgeFunctionService edge(client);
    SimplifiedDeviceTokenService push(client, edge);
    struct Case {
        const char* name;
        bool limitEndsAfterTwoRefusals; // false: the limit stays
        bool sent;
    };
    const Case cases[] = {{"two refusals, then a success", true, true}, {"three refusals", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.faults().failAction("send-push-notifications", "*", "Push rate limit exceeded", 429);
        LogCapture log;
        // The limit ends during the 4 s pause after the second refusal, however
        // slow the machine is.
        QTimer lifter;
        QObject::connect(&lifter, &QTimer::timeout, [&] {
            if (log.contains("retrying in 4000ms")) {
                server.faults().clearAll();
                lifter.stop();
            }
        });
        if (c.limitEndsAfterTwoRefusals)
            lifter.start(10);
        EXPECT_EQ(test::waitFor(push.sendPushNotification(technician.id, "Başlık", "Metin", QJsonObject())), c.sent);
        QStringList warnings;
        for (const QString& line : log.lines())
            if (line.startsWith("[WARNING] SimplifiedDeviceTokenService"))
                warnings.append(line);
        EXPECT_EQ(warnings, (QStringList{"[WARNING] SimplifiedDeviceTokenService - Rate limited, retrying in 2000ms",
                                         "[WARNING] SimplifiedDeviceTokenService - Rate limited, retrying in 4000ms"}));
        if (!c.sent) {
            EXPECT_TRUE(log.lines().last().startsWith(
                "[ERROR] SimplifiedDeviceTokenService - Push notification failed: Push rate limit exceeded"));
        }
        server.faults().clearAll();
    }
    EXPECT_EQ(server.sql("SELECT count(*) FROM internal.outbox").scalar(), "1");
}

TEST(PushReplyTest, SuccessWithoutResultsCountsNoDevices)
{
    CannedHttpServer peer;
    peer.reply(200, "application/json", R"({"success":true})");
    BackendClient client(peer.url(), QStringLiteral("anon"), {false, false});
    EdgeFunctionService edge(client);
    SimplifiedDeviceTokenService push(client, edge);
    LogCapture log;
    EXPECT_TRUE(test::waitFor(push.sendPushNotification("u", "t", "b", QJsonObject())));
    EXPECT_TRUE(log.contains("[INFO] SimplifiedDeviceTokenService - Push notification sent successfully (0 devices)"));
    test::waitFor(push.initialize());
    EXPECT_TRUE(log.contains("[INFO] SimplifiedDeviceTokenService - Skipping on web/desktop platform"));
}

} // namespace
