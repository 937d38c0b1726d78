// An account only its owner can take: a stolen access token changes no
// phone, e-mail or password on any path, in any role; sessions end as the
// hosted auth service ends them and the links they signed with them; a
// stranger's guesses never refuse the owner's right password; a reset by
// phone leaves the current password until one of the two is used; a
// replayed account opening never hands out a password its owner uses.
#include "server/raw_connection.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace account_takeover_test {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

const QString kDomain = QStringLiteral("@telefon.qorinasansor.app");
const QString kThiefPhone = QStringLiteral("05559990000");

struct TakeoverFirm {
    TestBackend b;
    GuardClock clock{b};
    TestUser manager = b.createUser("manager");
    Session managerSession = b.signIn(manager);
    int next = 0;

    // An account that signs in by phone, as the program's accounts do.
    TestUser phoneAccount(const QString& role)
    {
        const QString phone = QStringLiteral("0532111%1").arg(1000 + ++next);
        return b.createUser(role, phone + kDomain, {}, {}, QJsonObject{{"phone", phone}});
    }
    // A token as a remembered session's is, or a thief's: signed in long ago.
    Session oldSession(const TestUser& who)
    {
        const Session s = b.signIn(who);
        b.sql("UPDATE auth.sessions SET created_at = now() - interval '3 days', proved_at = now() - interval '3 days' "
              "WHERE id = $1::uuid",
              {s.sessionId.toUtf8()});
        return s;
    }
    QString value(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(b.sql(sql, params).scalar());
    }
    // Every account's sign-in data and every profile, whole.
    QString accounts()
    {
        return value("SELECT md5(concat_ws('|', (SELECT string_agg(u.id || u.email || coalesce(u.phone, '') || "
                     "coalesce(u.encrypted_password, ''), ',' ORDER BY u.id) FROM auth.users u), "
                     "(SELECT string_agg(p::text, ',' ORDER BY p.id) FROM public.profiles p)))");
    }
    Response action(const Session& s, const QString& name, const QJsonObject& data)
    {
        return b.request("POST", "/functions/v1/customer-operations", json({{"action", name}, {"data", data}}),
                         b.headersFor(s));
    }
    Response putUser(const Session& s, const QJsonObject& body)
    {
        return b.request("PUT", "/auth/v1/user", json(body), b.headersFor(s));
    }
    Response signIn(const QString& email, const QString& password)
    {
        return b.request("POST", "/auth/v1/token?grant_type=password", json({{"email", email}, {"password", password}}),
                         b.anonHeaders());
    }
    int signInFrom(const QHostAddress& from, const QString& email, const QString& password)
    {
        RawConnection raw(b.server().port(), from);
        if (!raw.connected())
            return 0;
        raw.send("POST", "/auth/v1/token?grant_type=password", {{"apikey", b.anonKey()}},
                 json({{"email", email}, {"password", password}}));
        return raw.next().first;
    }
    Response refresh(const Session& s)
    {
        return b.request("POST", "/auth/v1/token?grant_type=refresh_token",
                         json({{"refresh_token", QString::fromLatin1(s.refreshToken)}}), b.anonHeaders());
    }
    bool tokenWorks(const Session& s) { return b.request("GET", "/auth/v1/user", {}, b.headersFor(s)).status == 200; }
    Response reset(const QString& phone)
    {
        return b.request("POST", "/functions/v1/customer-operations",
                         json({{"action", "resetPasswordWithPhone"}, {"data", QJsonObject{{"phone", phone}}}}),
                         b.anonHeaders());
    }
    // The password the last reset SMS to the number carried.
    QString resetPassword(const QString& phone)
    {
        const QString body = value("SELECT body FROM internal.outbox WHERE recipient = $1 AND data ->> 'kind' = "
                                   "'password_reset' ORDER BY id DESC LIMIT 1",
                                   {phone.toUtf8()});
        return body.section(QStringLiteral("Yeni şifreniz "), 1).section(QLatin1Char('.'), 0, 0);
    }
    int smsTo(const QString& phone)
    {
        return value("SELECT count(*) FROM internal.outbox WHERE recipient = $1", {phone.toUtf8()}).toInt();
    }
};

bool refused(const Response& r) { return r.status >= 400 || r.json().toObject().value("success") == false; }

} // namespace account_takeover_test

// The attacks of a thief who holds an owner's access token (no password, no
// code, no recent sign-in), as each role, on each path that moves a phone, an
// e-mail or a password: each refused with the database as it was; the thief's
// own number gets nothing, the owner still signs in. The same change with the
// current password is the owner's and goes through, the sign-in following.
TEST(AccountTakeover, AStolenTokenChangesNoSignInIdentityOnAnyPathInAnyRole)
{
    using namespace account_takeover_test;
    TakeoverFirm f;
    for (const char* role : {"technician", "manager", "buildingManager"}) {
        SCOPED_TRACE(role);
        const TestUser owner = f.phoneAccount(QString::fromLatin1(role));
        const QString ownPhone = owner.email.section('@', 0, 0);
        const Session stolen = f.oldSession(owner);
        const struct {
            const char* name;
            std::function<Response()> attack;
        } attacks[] = {
            {"table: PATCH his own profile's phone",
             [&] {
                 return f.b.request("PATCH", "/rest/v1/profiles?id=eq." + owner.id, json({{"phone", kThiefPhone}}),
                                    f.b.headersFor(stolen));
             }},
            {"edge action updateUser", [&] { return f.action(stolen, "updateUser", {{"id", owner.id}, {"phone", kThiefPhone}}); }},
            {"edge action updateProfile", [&] { return f.action(stolen, "updateProfile", {{"phone", kThiefPhone}}); }},
            {"edge action updateProfileById",
             [&] {
                 return f.action(stolen, "updateProfileById",
                                 {{"userId", owner.id}, {"profileData", QJsonObject{{"phone", kThiefPhone}}}});
             }},
            {"auth: PUT /user phone", [&] { return f.putUser(stolen, {{"phone", kThiefPhone}}); }},
            {"auth: PUT /user e-mail", [&] { return f.putUser(stolen, {{"email", "hirsiz@test.local"}}); }},
            {"auth: PUT /user password", [&] { return f.putUser(stolen, {{"password", "hirsizin-sifresi"}}); }},
            {"auth: PUT /user password with a wrong current one",
             [&] { return f.putUser(stolen, {{"password", "hirsizin-sifresi"}, {"current_password", "tahmin-1"}}); }},
        };
        for (const auto& a : attacks) {
            SCOPED_TRACE(a.name);
            const QString before = f.accounts();
            const Response r = a.attack();
            EXPECT_TRUE(refused(r)) << r.status << " " << r.body.toStdString();
            // refused for want of proof, not by chance
            EXPECT_TRUE(r.body.contains("reauthentication_needed") || r.body.contains("current_password_mismatch") ||
                        r.body.contains("email_address_not_authorized"))
                << r.body.toStdString();
            EXPECT_EQ(f.accounts(), before) << r.body.toStdString();
        }
        // the code of a password change goes to the number the account has
        ASSERT_EQ(f.b.request("GET", "/auth/v1/reauthenticate", {}, f.b.headersFor(stolen)).status, 200);
        EXPECT_EQ(f.smsTo(ownPhone), 1);
        ASSERT_EQ(f.reset(kThiefPhone).json()["success"], true);
        EXPECT_EQ(f.smsTo(kThiefPhone), 0) << "the thief's number names no account";
        EXPECT_EQ(f.signIn(kThiefPhone + kDomain, owner.password).status, 400);
        EXPECT_EQ(f.signIn(owner.email, owner.password).status, 200) << "the owner signs in as before";

        // the owner, with his password: the phone and the sign-in address move together
        const QString newPhone = QStringLiteral("0533222%1").arg(1000 + f.next);
        const Response own = f.putUser(stolen, {{"phone", newPhone}, {"current_password", owner.password}});
        ASSERT_EQ(own.status, 200) << own.body.toStdString();
        EXPECT_EQ(f.value("SELECT p.phone || ' ' || u.email FROM public.profiles p JOIN auth.users u ON u.id = p.id "
                          "WHERE p.id = $1::uuid",
                          {owner.id.toUtf8()}),
                  newPhone + " " + newPhone + kDomain);
        EXPECT_EQ(f.signIn(newPhone + kDomain, owner.password).status, 200);
        EXPECT_TRUE(refused(f.b.request("PATCH", "/rest/v1/profiles?id=eq." + owner.id, json({{"phone", ownPhone}}),
                                        f.b.headersFor(stolen))))
            << "the proof served that change alone";
    }
    // a manager changes another's phone without his password
    const TestUser tech = f.phoneAccount("technician");
    const Response moved = f.action(f.managerSession, "updateUser", {{"id", tech.id}, {"phone", "05334445566"}});
    ASSERT_EQ(moved.json()["success"], true) << moved.body.toStdString();
    EXPECT_EQ(f.signIn("05334445566" + kDomain, tech.password).status, 200);
    // a number that cannot sign in would part the profile from the sign-in: refused
    EXPECT_NE(f.action(f.managerSession, "updateUser", {{"id", tech.id}, {"phone", "02124445566"}}).json()["success"], true);
    EXPECT_EQ(f.value("SELECT phone FROM public.profiles WHERE id = $1::uuid", {tech.id.toUtf8()}), "05334445566");
}

// An account that signs in by e-mail: a token alone moves no sign-in
// address, and the guesses at the current password that e-mail changes
// carry count per account whatever refreshes come between. With his password
// the owner moves it, and signs in with the new address only.
TEST(AccountTakeover, AnEMailAccountsSignInAddressMovesOnlyWithItsPassword)
{
    using namespace account_takeover_test;
    TakeoverFirm f;
    const int guesses = f.b.server().signInGuard().limits().failedSignInsPerAccount;
    for (const char* role : {"technician", "manager", "buildingManager"}) {
        SCOPED_TRACE(role);
        const TestUser owner = f.b.createUser(QString::fromLatin1(role), QStringLiteral("sahip.%1@test.local").arg(++f.next));
        const QString thief = QStringLiteral("hirsiz.%1@test.local").arg(f.next);
        Session stolen = f.oldSession(owner);
        const QString before = f.accounts();
        const Response bare = f.putUser(stolen, {{"email", thief}});
        EXPECT_EQ(bare.status, 400);
        EXPECT_EQ(bare.json()["error_code"].toString(), "reauthentication_needed") << bare.body.toStdString();
        EXPECT_EQ(f.accounts(), before);
        for (int i = 0; i < guesses; ++i) {
            const Response guess = f.putUser(stolen, {{"email", thief}, {"current_password", "tahmin"}});
            EXPECT_EQ(guess.json()["error_code"].toString(), "current_password_mismatch") << i << " " << guess.body.toStdString();
            const Response refreshed = f.refresh(stolen);
            ASSERT_EQ(refreshed.status, 200);
            stolen.accessToken = refreshed.json()["access_token"].toString().toUtf8();
            stolen.refreshToken = refreshed.json()["refresh_token"].toString().toUtf8();
        }
        const Response held = f.putUser(stolen, {{"email", thief}, {"current_password", owner.password}});
        EXPECT_EQ(held.status, 429) << "even the right one, once the guesses are spent";
        EXPECT_EQ(f.accounts(), before);
        EXPECT_EQ(f.signIn(thief, owner.password).status, 400);
        EXPECT_EQ(f.signInFrom(QHostAddress(QStringLiteral("127.0.0.3")), owner.email, owner.password), 200)
            << "the owner signs in as before";

        f.clock.advance(f.b.server().signInGuard().limits().windowSeconds + 1);
        const QString moved = QStringLiteral("yeni.%1@test.local").arg(f.next);
        const Response own = f.putUser(stolen, {{"email", moved}, {"current_password", owner.password}});
        ASSERT_EQ(own.status, 200) << own.body.toStdString();
        EXPECT_EQ(f.signIn(moved, owner.password).status, 200);
        EXPECT_EQ(f.signIn(owner.email, owner.password).status, 400);
    }
}

// Sessions as the hosted auth service ends them: a password change ends the
// account's other sessions (not the one that changed it), a reset used, a
// ban and a deleted profile end all of them; links the account signed (a
// contract's, a chat file's) die with a ban and with its profile, and live on
// after a password change.
TEST(AccountTakeover, SessionsAndTheirLinksEndAsTheHostedServiceEndsThem)
{
    using namespace account_takeover_test;
    TakeoverFirm f;
    const Headers pdf{{"Content-Type", "application/pdf"}};
    const struct {
        const char* name;
        std::function<void(TakeoverFirm&, const TestUser&, const Session& acting)> end;
        bool actingStays;
        bool linksStay;
        bool signsInAgain;  // with the password he had
    } cases[] = {
        {"a password change",
         [](TakeoverFirm& t, const TestUser& u, const Session& s) {
             ASSERT_EQ(t.putUser(s, {{"password", "yeni-sifre-42"}, {"current_password", u.password}}).status, 200);
         },
         true, true, false},
        {"a reset by phone, used",
         [](TakeoverFirm& t, const TestUser& u, const Session&) {
             const QString phone = u.email.section('@', 0, 0);
             ASSERT_EQ(t.reset(phone).json()["success"], true);
             ASSERT_EQ(t.signIn(u.email, t.resetPassword(phone)).status, 200);
         },
         false, true, false},
        {"a ban",
         [](TakeoverFirm& t, const TestUser& u, const Session&) {
             ASSERT_EQ(t.action(t.managerSession, "updateUser", {{"id", u.id}, {"isActive", false}}).json()["success"], true);
         },
         false, false, false},
        {"a deleted profile",
         [](TakeoverFirm& t, const TestUser& u, const Session&) {
             ASSERT_EQ(t.b.request("DELETE", "/rest/v1/profiles?id=eq." + u.id, {}, t.b.headersFor(t.managerSession)).status,
                       204);
         },
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestUser owner = f.phoneAccount("technician");
        const Session acting = f.b.signIn(owner);
        const Session other = f.oldSession(owner);  // his other device, or a thief's
        const QString key = QStringLiteral("2026-12/%1.pdf").arg(f.next);
        ASSERT_EQ(f.b.request("POST", "/storage/v1/object/contracts/" + key, "%PDF-1.4", [&] {
                       Headers h = f.b.headersFor(other);
                       h.append(pdf);
                       return h;
                   }()).status,
                  200);
        const Response signedLink = f.b.request("POST", "/storage/v1/object/sign/contracts/" + key,
                                                json({{"expiresIn", 3600}}), f.b.headersFor(other));
        ASSERT_EQ(signedLink.status, 200) << signedLink.body.toStdString();
        const QString link = "/storage/v1" + signedLink.json()["signedURL"].toString();
        ASSERT_EQ(f.b.request("GET", link).status, 200);
        // a file he sent in a chat: its link is signed by him too
        const QString conversation = f.b.request("POST", "/functions/v1/chat-operations",
                                                 json({{"action", "createConversation"},
                                                       {"data", QJsonObject{{"otherUserId", owner.id}}}}),
                                                 f.b.headersFor(f.managerSession))
                                         .json()["conversation"]["id"]
                                         .toString();
        ASSERT_FALSE(conversation.isEmpty());
        const Response sent = f.b.request(
            "POST", "/functions/v1/chat-operations",
            json({{"action", "uploadChatFile"},
                  {"data", QJsonObject{{"conversationId", conversation}, {"fileName", "kapi.png"},
                                       {"mimeType", "image/png"}, {"fileBase64", QStringLiteral("iVBORw0KGgo=")}}}}),
            f.b.headersFor(other));
        const QString chatLink = sent.json()["fileUrl"].toString().mid(f.b.baseUrl().size());
        ASSERT_TRUE(chatLink.startsWith("/storage/v1/object/sign/chat-files/")) << sent.body.toStdString();
        ASSERT_EQ(f.b.request("GET", chatLink).status, 200);

        c.end(f, owner, acting);

        EXPECT_FALSE(f.tokenWorks(other)) << "the other session's access token";
        EXPECT_EQ(f.refresh(other).status, 400) << "its refresh token";
        EXPECT_EQ(f.tokenWorks(acting), c.actingStays);
        EXPECT_EQ(f.b.request("GET", link).status == 200, c.linksStay);
        EXPECT_EQ(f.b.request("GET", chatLink).status == 200, c.linksStay) << "the chat file's link";
        EXPECT_EQ(f.signIn(owner.email, owner.password).status == 200, c.signsInAgain);
    }
    // after a ban or a deleted profile even the right password opens nothing
    const TestUser removed = f.phoneAccount("buildingManager");
    ASSERT_EQ(f.b.request("DELETE", "/rest/v1/profiles?id=eq." + removed.id, {}, f.b.headersFor(f.managerSession)).status,
              204);
    EXPECT_EQ(f.signIn(removed.email, removed.password).json()["error_code"], "user_banned");
    EXPECT_EQ(f.signIn(removed.email, "yanlis-sifre").json()["error_code"], "invalid_credentials");
}

// Failures count per account and client address together (and per address):
// a stranger's wrong guesses from one address hold that address's guesses,
// never the owner's right password from his own. Guesses at the current
// password through a token count per account, whatever refreshes come between.
TEST(AccountTakeover, AStrangersGuessesNeverRefuseTheOwnersRightPassword)
{
    using namespace account_takeover_test;
    TakeoverFirm f;
    const backend::SignInLimits limits = f.b.server().signInGuard().limits();
    const QHostAddress stranger(QStringLiteral("127.0.0.2"));
    const TestUser owner = f.phoneAccount("manager");
    for (int i = 0; i < limits.failedSignInsPerAccount; ++i)
        EXPECT_EQ(f.signInFrom(stranger, owner.email, "tahmin"), 400) << i;
    EXPECT_EQ(f.signInFrom(stranger, owner.email, owner.password), 429) << "the stranger's address is held for him";
    EXPECT_EQ(f.signIn(owner.email, owner.password).status, 200) << "the owner signs in from his own at once";
    for (int i = 0; i < 20; ++i)  // kept up for good: still never the owner
        f.signInFrom(stranger, owner.email, "tahmin");
    EXPECT_EQ(f.signIn(owner.email, owner.password).status, 200);

    // one address guessing at many accounts is held for all of them
    const TestUser second = f.phoneAccount("technician");
    f.clock.advance(limits.windowSeconds);
    for (int i = 0; i < limits.failedSignInsPerAddress; ++i)
        f.signInFrom(stranger, QStringLiteral("0532000%1").arg(1000 + i) + kDomain, "tahmin");
    EXPECT_EQ(f.signInFrom(stranger, second.email, second.password), 429);
    EXPECT_EQ(f.signIn(second.email, second.password).status, 200);

    // a token holder's guesses at the current password: five, across refreshes
    Session stolen = f.oldSession(second);
    for (int i = 0; i < limits.failedSignInsPerAccount; ++i) {
        EXPECT_EQ(f.putUser(stolen, {{"password", "hirsizin-sifresi"}, {"current_password", "tahmin"}}).status, 400) << i;
        const Response refreshed = f.refresh(stolen);
        ASSERT_EQ(refreshed.status, 200);
        stolen.accessToken = refreshed.json()["access_token"].toString().toUtf8();
        stolen.refreshToken = refreshed.json()["refresh_token"].toString().toUtf8();
    }
    const Response held = f.putUser(stolen, {{"password", "hirsizin-sifresi"}, {"current_password", second.password}});
    EXPECT_EQ(held.status, 429);
    EXPECT_GT(held.header("retry-after").toLongLong(), 0);
    EXPECT_EQ(f.signInFrom(QHostAddress(QStringLiteral("127.0.0.3")), second.email, second.password), 200)
        << "his password is as it was";
}

// A reset by phone sends a password that stands beside the current one:
// whichever is used first, the other is void, and nobody who merely knows
// the number can keep the owner out.
TEST(AccountTakeover, APhoneResetLeavesTheCurrentPasswordUntilOneOfThemIsUsed)
{
    using namespace account_takeover_test;
    TakeoverFirm f;
    const struct {
        const char* name;
        bool useTheSent;
    } cases[] = {{"the owner signs in with his own password", false}, {"he signs in with the one sent", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestUser owner = f.phoneAccount("buildingManager");
        const QString phone = owner.email.section('@', 0, 0);
        ASSERT_EQ(f.reset(phone).json()["success"], true);
        const QString sent = f.resetPassword(phone);
        ASSERT_EQ(sent.size(), 10);
        const QString used = c.useTheSent ? sent : owner.password;
        const QString other = c.useTheSent ? owner.password : sent;
        EXPECT_EQ(f.signIn(owner.email, used).status, 200);
        EXPECT_EQ(f.signIn(owner.email, other).status, 400) << "the other one is void";
        EXPECT_EQ(f.signIn(owner.email, used).status, 200);
    }
    // a password change voids a reset not yet used
    const TestUser owner = f.phoneAccount("technician");
    const QString phone = owner.email.section('@', 0, 0);
    ASSERT_EQ(f.reset(phone).json()["success"], true);
    const Session s = f.b.signIn(owner);
    ASSERT_EQ(f.putUser(s, {{"password", "kendi-sifrem-1"}}).status, 200);
    EXPECT_EQ(f.signIn(owner.email, f.resetPassword(phone)).status, 400);
    // past a day, a reset's password is void
    const TestUser late = f.phoneAccount("technician");
    const QString latePhone = late.email.section('@', 0, 0);
    ASSERT_EQ(f.reset(latePhone).json()["success"], true);
    f.b.sql("UPDATE internal.password_resets SET created_at = now() - interval '25 hours'");
    EXPECT_EQ(f.signIn(late.email, f.resetPassword(latePhone)).status, 400);
    EXPECT_EQ(f.signIn(late.email, late.password).status, 200);
}

// An opening sent again with its key finds the account: a new first password
// only while nobody has used the first one; once the owner has signed in, or
// set his own, the manager learns nothing and changes nothing.
TEST(AccountTakeover, AReplayedAccountOpeningShowsAFirstPasswordOnlyWhileNobodyUsedIt)
{
    using namespace account_takeover_test;
    TakeoverFirm f;
    const QJsonObject opening{{"email", "yeni.usta@test.local"}, {"name", "Yeni Usta"}, {"role", "technician"},
                              {"phone", "05357778899"}, {"requestKey", "5b0c3a7e-8d4f-4a43-9d7e-2b1c0f6a9e11"}};
    const QString address = "05357778899" + kDomain;
    const Response first = f.action(f.managerSession, "createUser", opening);
    ASSERT_EQ(first.json()["success"], true) << first.body.toStdString();
    const QString lost = first.json()["initialPassword"].toString();
    ASSERT_FALSE(lost.isEmpty()) << "no SMS reaches the phone: the manager gets it";

    const Response again = f.action(f.managerSession, "createUser", opening);
    ASSERT_EQ(again.json()["userId"], first.json()["userId"]);
    const QString shown = again.json()["initialPassword"].toString();
    ASSERT_FALSE(shown.isEmpty()) << "nobody used the first: the reply that was lost is made good";
    EXPECT_EQ(f.signIn(address, lost).status, 400);

    const struct {
        const char* name;
        std::function<QString()> owner;  // what the owner does; his password afterwards
    } steps[] = {
        {"the owner signs in", [&] {
             EXPECT_EQ(f.signIn(address, shown).status, 200);
             return shown;
         }},
        {"the owner sets his own", [&] {
             const Session s = f.b.signIn({{}, address, shown, "technician", {}});
             EXPECT_EQ(f.putUser(s, {{"password", "kendi-sifrem-7"}}).status, 200);
             return QStringLiteral("kendi-sifrem-7");
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const QString his = step.owner();
        const QString before = f.accounts();
        const Response replay = f.action(f.managerSession, "createUser", opening);
        EXPECT_EQ(replay.json()["userId"], first.json()["userId"]);
        EXPECT_TRUE(replay.json()["initialPassword"].isUndefined()) << replay.body.toStdString();
        EXPECT_EQ(f.accounts(), before);
        EXPECT_EQ(f.signIn(address, his).status, 200);
    }
}
