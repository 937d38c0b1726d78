// Guessing is held back as the hosted auth service holds it back: failed
// sign-ins count per account and per client address, and password resets by
// phone per number and per address; over a limit the answer is 429 with the
// service's code until the window has passed. Nobody else waits: another
// account, another number or another address goes on as before. The clock is
// the test's own.
#include "server/raw_connection.h"
#include "support/backend_testing.h"

#include <QJsonDocument>

#include <gtest/gtest.h>


using namespace backend::testing;

namespace sign_in_throttle_test {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

struct ThrottledFirm {
    TestBackend b;
    GuardClock clock{b};
    const backend::SignInLimits limits = b.server().signInGuard().limits();

    void wait(qint64 seconds) { clock.advance(seconds); }

    Response signIn(const QString& email, const QString& password)
    {
        return b.request("POST", "/auth/v1/token?grant_type=password", json({{"email", email}, {"password", password}}),
                         b.anonHeaders());
    }
    // The same from another client address of the loopback net.
    int signInFrom(const QHostAddress& from, const QString& email, const QString& password)
    {
        RawConnection raw(b.server().port(), from);
        if (!raw.connected())
            return 0;
        raw.send("POST", "/auth/v1/token?grant_type=password", {{"apikey", b.anonKey()}},
                 json({{"email", email}, {"password", password}}));
        return raw.next().first;
    }
    Response reset(const QString& phone)
    {
        return b.request("POST", "/functions/v1/customer-operations",
                         json({{"action", "resetPasswordWithPhone"}, {"data", QJsonObject{{"phone", phone}}}}),
                         b.anonHeaders());
    }
};

} // namespace sign_in_throttle_test

TEST(SignInThrottle, FailuresHoldTheAccountForAWhileAndNoOtherAccount)
{
    using namespace sign_in_throttle_test;
    ThrottledFirm f;
    const TestUser victim = f.b.createUser("manager");
    const TestUser other = f.b.createUser("technician");

    for (int i = 0; i < f.limits.failedSignInsPerAccount; ++i)
        EXPECT_EQ(f.signIn(victim.email, "yanlış").json()["error_code"], "invalid_credentials") << i;
    // over the limit even the right password waits, and is not checked
    const Response held = f.signIn(victim.email, victim.password);
    EXPECT_EQ(held.status, 429);
    EXPECT_EQ(held.json()["error_code"], "over_request_rate_limit");
    EXPECT_EQ(held.header("retry-after").toLongLong(), f.limits.windowSeconds);
    EXPECT_EQ(f.signIn(other.email, other.password).status, 200) << "another account signs in at once";

    f.wait(f.limits.windowSeconds - 1);
    EXPECT_EQ(f.signIn(victim.email, victim.password).status, 429) << "a second before the window ends";
    f.wait(1);
    EXPECT_EQ(f.signIn(victim.email, victim.password).status, 200) << "the window has passed";

    // a success starts the count again
    for (int i = 0; i < f.limits.failedSignInsPerAccount - 1; ++i)
        EXPECT_EQ(f.signIn(victim.email, "yanlış").status, 400);
    EXPECT_EQ(f.signIn(victim.email, victim.password).status, 200);
    EXPECT_EQ(f.signIn(victim.email, "yanlış").status, 400) << "one failure after a success is no hold";
}

TEST(SignInThrottle, FailuresHoldTheAddressAcrossAccountsButNotAnotherAddress)
{
    using namespace sign_in_throttle_test;
    ThrottledFirm f;
    const TestUser user = f.b.createUser("technician");
    // guesses spread over many addresses, known and not, from one client
    for (int i = 0; i < f.limits.failedSignInsPerAddress; ++i)
        EXPECT_EQ(f.signIn(QStringLiteral("tahmin.%1@test.local").arg(i), "yanlış").status, 400) << i;
    EXPECT_EQ(f.signIn(user.email, user.password).status, 429) << "that client is held, for every account";
    EXPECT_EQ(f.signInFrom(QHostAddress(QStringLiteral("127.0.0.2")), user.email, user.password), 200)
        << "the account signs in from another address";
    f.wait(f.limits.windowSeconds);
    EXPECT_EQ(f.signIn(user.email, user.password).status, 200);
}

TEST(SignInThrottle, PasswordResetsByPhoneAreHeldPerNumberAndPerAddress)
{
    using namespace sign_in_throttle_test;
    ThrottledFirm f;
    f.b.createUser("buildingManager", {}, {}, "Yönetici", QJsonObject{{"phone", "05321234567"}});
    const auto outbox = [&] { return f.b.sql("SELECT count(*) FROM internal.outbox").scalar().toInt(); };

    const struct {
        const char* name;
        QString number;
    } numbers[] = {{"an account's number", "05321234567"}, {"a number nobody has", "05329999999"}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.name);
        for (int i = 0; i < f.limits.resetsPerNumber; ++i)
            EXPECT_EQ(f.reset(n.number).json()["success"], true) << i;
        const Response held = f.reset(n.number);
        EXPECT_EQ(held.status, 429);
        EXPECT_EQ(held.json()["code"], "over_request_rate_limit");
        EXPECT_EQ(held.json()["error"],
                  "Çok fazla şifre sıfırlama isteği gönderildi. Lütfen bir süre sonra tekrar deneyin.");
    }
    // the known number had at most its daily resets sent, the unknown none
    EXPECT_EQ(outbox(), 2);
    f.wait(f.limits.windowSeconds);
    EXPECT_EQ(f.reset("05321234567").json()["success"], true) << "the window has passed";

    // one address asking for many numbers is held too (one asked since the window)
    for (int i = 1; i < f.limits.resetsPerAddress; ++i)
        EXPECT_EQ(f.reset(QStringLiteral("0532000%1").arg(1000 + i)).json()["success"], true) << i;
    EXPECT_EQ(f.reset("05320004444").status, 429);
}
