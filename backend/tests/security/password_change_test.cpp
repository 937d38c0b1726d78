// A password changes only with proof, as the hosted service's secure password
// change: the current password, a session signed in moments ago, or the
// nonce /auth/v1/reauthenticate sends to the account's phone. A token alone,
// such as a remembered session's, changes nothing and learns nothing of the
// current password.
#include "support/backend_testing.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>


using namespace backend::testing;

namespace password_change_test {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The members are built in the order they are declared: the clock and the technician both need b,
// so b has to stay first.
struct PasswordFirm {
    TestBackend b;
    GuardClock clock{b};
    TestUser tech = b.createUser("technician", {}, "ilk-sifre-1", "Teknisyen Ali", QJsonObject{{"phone", "05321112233"}});
    // A session as a remembered one is: signed in long ago.
    Session rememberedSession()
    {
        // Only the session's row is aged. The token handed back is the one just issued, so what a
        // request with it lacks is a recent sign-in, not a valid token. Both times are moved, so
        // neither makes the session look fresh.
        const Session s = b.signIn(tech);
        b.sql("UPDATE auth.sessions SET created_at = now() - interval '3 days', proved_at = now() - interval '3 days' "
              "WHERE id = $1::uuid",
              {s.sessionId.toUtf8()});
        return s;
    }
    Response change(const Session& s, QJsonObject body)
    {
        return b.request("PUT", "/auth/v1/user", json(body), b.headersFor(s));
    }
    Response reauthenticate(const Session& s) { return b.request("GET", "/auth/v1/reauthenticate", {}, b.headersFor(s)); }
    // The code of the last re-authentication SMS to his phone.
    QString sentNonce()
    {
        // The newest row wins, so after a second code has been sent this returns the second. The
        // recipient has to match the phone given to tech above.
        const QString body = QString::fromUtf8(
            b.sql("SELECT body FROM internal.outbox WHERE channel = 'sms' AND recipient = '05321112233' "
                  "AND data ->> 'kind' = 'reauthentication' ORDER BY id DESC LIMIT 1")
                .scalar());
        // Takes the first run of six digits in the text. With no match the result is an empty
        // string, which is why the test asserts a size of 6 before using it.
        return QRegularExpression(QStringLiteral("([0-9]{6})")).match(body).captured(1);
    }
    bool signsInWith(const QString& password)
    {
        // Tries a real sign-in instead of reading the stored hash. Any status but 200 gives false,
        // a 429 included, so false alone does not prove the password wrong.
        return b.request("POST", "/auth/v1/token?grant_type=password",
                         json({{"email", tech.email}, {"password", password}}), b.anonHeaders())
                   .status == 200;
    }
};

} // namespace password_change_test

TEST(PasswordChange, ATokenAloneChangesNothingEachProofDoes)
{
    using namespace password_change_test;
    PasswordFirm f;
    // The cases run in order on one account and build on each other: the refused ones come first,
    // and the last one needs the password that the fourth has set.
    const struct {
        const char* name;
        bool recent;
        QJsonObject extra;
        QString errorCode;  // empty: changed
    } cases[] = {
        {"a remembered session's token alone", false, {}, "reauthentication_needed"},
        {"with the current password as the old password would be", false, {{"current_password", "yanlis"}},
         "current_password_mismatch"},
        {"with a made-up nonce", false, {{"nonce", "123456"}}, "reauthentication_not_valid"},
        {"a session signed in just now", true, {}, {}},
        {"with the current password", false, {{"current_password", "<current>"}}, {}},
    };
    QString current = f.tech.password;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of getting a session sign in with tech.password, so it has to follow each
        // successful change.
        f.tech.password = current;
        const Session s = c.recent ? f.b.signIn(f.tech) : f.rememberedSession();
        QJsonObject body = c.extra;
        // "<current>" stands in the table because the password is not known until the loop runs.
        // The fourth case sets yeni-sifre-4, so the fifth sends that as current_password and asks
        // for yeni-sifre-5.
        if (body.value("current_password") == "<current>")
            body.insert("current_password", current);
        const QString next = QStringLiteral("yeni-sifre-%1").arg(++n);
        body.insert("password", next);
        const Response r = f.change(s, body);
        if (c.errorCode.isEmpty()) {
            EXPECT_EQ(r.status, 200) << r.body.toStdString();
            EXPECT_TRUE(f.signsInWith(next));
            current = next;
        } else {
            EXPECT_EQ(r.status, 400) << r.body.toStdString();
            EXPECT_EQ(r.json()["error_code"], c.errorCode) << r.body.toStdString();
            EXPECT_TRUE(f.signsInWith(current)) << "the password stays";
        }
    }
    // without proof the same password is no oracle: the proof is asked first
    f.tech.password = current;
    const Session old = f.rememberedSession();
    // By now current is yeni-sifre-5. Sending it as the new password gives the same error code as
    // the first case, which sent a different one, so the answer does not tell whether the guess
    // was right.
    EXPECT_EQ(f.change(old, {{"password", current}}).json()["error_code"], "reauthentication_needed");
}

TEST(PasswordChange, TheNonceGoesToThePhoneServesOnceAndWrongGuessesVoidIt)
{
    using namespace password_change_test;
    PasswordFirm f;
    const Session s = f.rememberedSession();
    // The limits are read from the running server, so the loops and the clock below follow its
    // settings without fixed numbers.
    const backend::SignInLimits limits = f.b.server().signInGuard().limits();

    ASSERT_EQ(f.reauthenticate(s).status, 200);
    const QString nonce = f.sentNonce();
    ASSERT_EQ(nonce.size(), 6);
    // asked again at once: held back, the code stays the one sent
    const Response again = f.reauthenticate(s);
    EXPECT_EQ(again.status, 429);
    EXPECT_EQ(again.json()["error_code"], "over_sms_send_rate_limit");

    // Uses the code read before the refused second request, which shows that the refusal did not
    // void it.
    EXPECT_EQ(f.change(s, {{"password", "yeni-sifre-1"}, {"nonce", nonce}}).status, 200);
    EXPECT_TRUE(f.signsInWith("yeni-sifre-1"));
    EXPECT_EQ(f.change(s, {{"password", "yeni-sifre-2"}, {"nonce", nonce}}).json()["error_code"],
              "reauthentication_not_valid")
        << "a nonce serves once";

    // guessed at too often, the right code no longer serves
    f.clock.advance(limits.nonceIntervalSeconds);
    // The clock has been moved on by the send interval; without that, this request would be held
    // back with 429 like the one above.
    ASSERT_EQ(f.reauthenticate(s).status, 200);
    const QString second = f.sentNonce();
    // The wrong code must never equal the one sent: only when that is 000000 does 111111 take its
    // place.
    const QString wrong = second == "000000" ? "111111" : "000000";
    for (int i = 0; i < limits.wrongNoncesPerAccount; ++i)
        EXPECT_EQ(f.change(s, {{"password", "yeni-sifre-3"}, {"nonce", wrong}}).status, 400) << i;
    // The right code after the allowed number of wrong ones gets the same error as a made-up one,
    // and the password set in the first half stays in force.
    EXPECT_EQ(f.change(s, {{"password", "yeni-sifre-3"}, {"nonce", second}}).json()["error_code"],
              "reauthentication_not_valid");
    EXPECT_TRUE(f.signsInWith("yeni-sifre-1"));
}

TEST(PasswordChange, WrongCurrentPasswordsCountAsFailedSignIns)
{
    using namespace password_change_test;
    PasswordFirm f;
    const Session s = f.rememberedSession();
    const backend::SignInLimits limits = f.b.server().signInGuard().limits();
    // Uses up exactly the number of failed sign-ins allowed for one account, each still answered
    // with 400.
    for (int i = 0; i < limits.failedSignInsPerAccount; ++i)
        EXPECT_EQ(f.change(s, {{"password", "yeni-sifre-1"}, {"current_password", "tahmin"}}).status, 400) << i;
    // Even the correct password is now answered with 429, so guessing on cannot reveal a hit.
    EXPECT_EQ(f.change(s, {{"password", "yeni-sifre-1"}, {"current_password", f.tech.password}}).status, 429);
    EXPECT_EQ(f.b.request("POST", "/auth/v1/token?grant_type=password",
                          json({{"email", f.tech.email}, {"password", f.tech.password}}), f.b.anonHeaders())
                  .status,
              429)
        << "the guesses hold the sign-in too";
}
