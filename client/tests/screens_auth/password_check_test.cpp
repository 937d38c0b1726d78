/*
 * Checks the auth service's password verification against the test server: it has to answer yes or
 * no and leave the signed-in session as it was. After each candidate password the test counts the
 * user's open sessions in the database and compares the client's access token with the one saved
 * at sign-in.
 */
#include "screens_fixture.h"

#include "services/supabase/supabase_auth_service.h"

using namespace screens_test;

namespace {

class PasswordCheckTest : public BackendScreensTest {
protected:
    // Text that is not a number becomes 0 here, which cannot pass for the one session the test
    // expects.
    int openSessions(const QString& userId)
    {
        return sqlText("SELECT count(*) FROM auth.sessions WHERE user_id = $1::uuid AND revoked_at IS NULL",
                       {userId.toUtf8()})
            .toInt();
    }
};

TEST_F(PasswordCheckTest, ChecksThePasswordWithoutTouchingTheSignedInSession)
{
    SupabaseAuthService auth(*client, edge, cache);
    EXPECT_FALSE(test::waitFor(auth.verifyCurrentPassword("her-şey"))); // nobody signed in

    const TestUser manager = server.createUser("manager", {}, "dogru-sifre-1");
    signIn(manager);
    const QString token = client->auth().currentSession()->accessToken;
    const struct {
        const char* name;
        QString password;
        bool accepted;
    } cases[] = {
        {"the account's password", "dogru-sifre-1", true},
        {"another password", "yanlis-sifre", false},
        {"empty", "", false},
        {"with a space more", "dogru-sifre-1 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::waitFor(auth.verifyCurrentPassword(c.password)), c.accepted);
        // the check's own session is gone again; the program's stays
        EXPECT_EQ(openSessions(manager.id), 1);
        EXPECT_EQ(client->auth().currentSession()->accessToken, token);
    }
    // The saved token is sent to the server directly, because an unchanged token in the client
    // would not show that the server had ended its session.
    EXPECT_EQ(server.request("GET", "/auth/v1/user", {}, {{"apikey", server.anonKey()},
                                                         {"Authorization", "Bearer " + token.toUtf8()}})
                  .status,
              200);
}

} // namespace
