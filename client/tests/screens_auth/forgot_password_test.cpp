/*
 * Checks the password reset by SMS in two steps: the number rule alone, then the whole screen
 * against a running backend. The fixture pushes the screen over a plain label, so a way back shows
 * as the screen being deleted and the page depth falling to one. Input goes through the form's own
 * field and button. Results are read from the widgets, from the function calls the server recorded
 * and from the SMS rows of its outbox table.
 */
#include "screens_fixture.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "providers/auth_provider.h"
#include "screens/auth/forgot_password_screen.h"
#include "services/supabase/supabase_auth_service.h"
#include "utils/phone_auth_helper.h"

using namespace screens_test;

namespace {

TEST(ForgotPasswordRules, MobileNumbersOnly)
{
    // An empty message in the table means the number is accepted. Spaces, brackets and hyphens do
    // not count, so "(0542) 100-00-21" is taken as 05421000021, eleven digits starting with 05.
    // Numbers starting with 02, 03 or 04 get the landline text instead of the format text, and a
    // +90 prefix is refused, not rewritten to a leading 0.
    const QString landline = QStringLiteral("Sabit hatlara SMS gönderilemez.\nLütfen yöneticinizle iletişime geçin.");
    const QString format = QStringLiteral("Cep telefonu 05xxxxxxxxx formatında olmalı");
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {"", "Cep telefonu numarası gerekli"},
        {"05421000021", ""},
        {"0542 100 00 21", ""},
        {"(0542) 100-00-21", ""},
        {"0212 444 00 00", landline},
        {"0312 444 00 00", landline},
        {"0462 444 00 00", landline},
        {"0542100002", format},  // ten digits
        {"5421000021", format},
        {"+905421000021", format},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForgotPasswordScreen::validateMobile(c.text), c.message) << c.text.toStdString();
}

class ForgotPasswordTest : public BackendScreensTest {
protected:
    // Becomes null when the screen is deleted, which is how the tests learn that it has left the
    // page stack.
    QPointer<ForgotPasswordScreen> screen;

    void SetUp() override
    {
        // The base goes first because auth and pages, used below, come from it.
        BackendScreensTest::SetUp();
        auto* login = new QLabel(QStringLiteral("sign-in page"));
        showPage(login, {420, 860});
        screen = new ForgotPasswordScreen(auth);
        pages->push(screen);
    }
    // Gives one {recipient, body} pair for each queued SMS, oldest first. An empty list means that
    // no SMS was queued.
    QList<QStringList> smsOutbox()
    {
        QList<QStringList> rows;
        const backend::PgResult r = server.sql("SELECT recipient, body FROM internal.outbox WHERE channel = 'sms' "
                                               "ORDER BY id");
        for (int i = 0; i < r.rows(); ++i)
            rows.append({r.text(i, 0), r.text(i, 1)});
        return rows;
    }
    // Returns right after the click without waiting for an answer, so each caller waits for the
    // outcome it expects.
    void request(const QString& phone)
    {
        screen->phoneField()->setText(phone);
        click(screen->resetButton());
    }
};

TEST_F(ForgotPasswordTest, ResetSendsOneSmsAndTheDialogLeadsBackToSignIn)
{
    const TestUser customer =
        server.createUser("buildingManager", PhoneAuthHelper::phoneToAuthEmail("05421000021"), "Eski-Sifre-1",
                          "Ayşe Aydın", QJsonObject{{"phone", "05421000021"}});
    request(" 0542 100 00 21 ");
    // Looked at before any wait, while the answer is still outstanding.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(waitUntil([this] { return screen->successDialog() && screen->successDialog()->isVisible(); }));
    EXPECT_FALSE(screen->isLoading());

    // sent as typed inside, trimmed around
    const QList<QJsonObject> calls = server.functionCalls("customer-operations", "resetPasswordWithPhone");
    // Stops the test on any other count, since the next check reads the first element.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0]["data"].toObject()["phone"].toString(), "0542 100 00 21");
    const QList<QStringList> sms = smsOutbox();
    ASSERT_EQ(sms.size(), 1);
    // The request carried the number with spaces, but the SMS is addressed to the plain eleven
    // digits.
    EXPECT_EQ(sms[0][0], "05421000021");
    // a stranger who knows the number disables nothing: the old password
    // stands until the one sent is used
    EXPECT_EQ(server.request("POST", "/auth/v1/token?grant_type=password",
                             QJsonDocument(QJsonObject{{"email", customer.email}, {"password", "Eski-Sifre-1"}})
                                 .toJson(QJsonDocument::Compact),
                             server.anonHeaders())
                  .status,
              200);

    AppDialog* dialog = screen->successDialog();
    EXPECT_EQ(dialog->title(), "Şifre Sıfırlandı");
    EXPECT_FALSE(dialog->isDismissible());
    EXPECT_TRUE(showsText(dialog, "Bu numara etkin bir hesaba kayıtlıysa yeni şifreniz SMS ile gönderildi."));
    EXPECT_TRUE(showsText(dialog, "Lütfen SMS'inizde gelen yeni şifre ile giriş yapın."));
    EXPECT_TRUE(showsText(dialog, "Güvenlik amacıyla giriş yaptıktan sonra şifrenizi değiştirmenizi öneririz."));
    click(dialog->action("Giriş Ekranına Dön"));
    // The click may return before the screen is deleted, so the test waits for the pointer to
    // clear. The depth of 1 that follows is the sign-in label alone.
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_EQ(pages->depth(), 1);
}

TEST_F(ForgotPasswordTest, RefusalsShowTheBackendsTextAndKeepTheNumber)
{
    // a number without an account reads as one with: the same dialog, no SMS
    request("0555 999 88 77");
    ASSERT_TRUE(waitUntil([this] { return screen->successDialog() && screen->successDialog()->isVisible(); }));
    EXPECT_TRUE(showsText(screen->successDialog(), "Bu numara etkin bir hesaba kayıtlıysa yeni şifreniz SMS ile gönderildi."));
    EXPECT_TRUE(smsOutbox().isEmpty());
    // Closes the dialog from code because its button would leave the page, and the requests below
    // need the same screen.
    screen->successDialog()->reject();

    // From here the server gives this fixed answer to the reset action, so the snack can be
    // compared with a text that the client does not supply itself.
    server.answerAction("customer-operations", "resetPasswordWithPhone",
                        {{"success", false}, {"error", "Sunucu bakımda"}});
    request("0555 999 88 77");
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading() && !snackText(screen).isEmpty(); }));
    EXPECT_EQ(snackText(screen), "Sunucu bakımda");
    EXPECT_EQ(snackKind(screen), SnackKind::error);
    EXPECT_EQ(screen->phoneField()->text(), "0555 999 88 77");
    EXPECT_EQ(screen->resetButton()->text(), "Şifremi Sıfırla");

    // a refusal without a text
    server.answerAction("customer-operations", "resetPasswordWithPhone", {{"success", false}});
    request("0555 999 88 76");
    // The snack of the refusal before may still be showing, so waiting for any text could end too
    // early. Only the exact fallback text proves that the second refusal was handled.
    ASSERT_TRUE(waitUntil([this] { return snackText(screen) == "Şifre sıfırlama başarısız oldu"; }));
    EXPECT_TRUE(smsOutbox().isEmpty());
}

TEST_F(ForgotPasswordTest, FormRefusalsAndBothWaysBackSendNothing)
{
    server.clearRequests();
    request("0212 444 00 00");
    EXPECT_EQ(screen->phoneField()->errorText(),
              "Sabit hatlara SMS gönderilemez.\nLütfen yöneticinizle iletişime geçin.");
    request("0542100002");
    EXPECT_EQ(screen->phoneField()->errorText(), "Cep telefonu 05xxxxxxxxx formatında olmalı");
    // A request that must not happen cannot be waited for. The short pause gives one sent by
    // mistake time to reach the server before the calls are counted.
    pause(50);
    EXPECT_TRUE(server.functionCalls("customer-operations").isEmpty());

    click(screen->backToLoginButton());
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    // The first way back deleted the screen, so the bar's back button needs a new one on the
    // stack.
    screen = new ForgotPasswordScreen(auth);
    pages->push(screen);
    click(buttonWithTip(screen, "Geri"));
    ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    EXPECT_TRUE(server.functionCalls("customer-operations").isEmpty());
}

} // namespace
