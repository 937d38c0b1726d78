// Pictures of the screens into the build folder's "screenshots", to look at
// against their layouts.
#include "screens_fixture.h"

#include "screens/contact/contact_info_screen.h"
#include "screens/contact/contact_screen.h"

#include <QJsonArray>

using namespace screens_test;

namespace {

class ScreenPictures : public BackendScreensTest {
protected:
    void SetUp() override
    {
        BackendScreensTest::SetUp();
        server.sql("UPDATE public.company_contact SET phone = '0216 555 12 34', email = 'bilgi@qorin-demo.local', "
                   "address = E'Bağdat Cad. No: 10\\nKadıköy / İstanbul', "
                   "working_hours = E'Pazartesi - Cumartesi\\n09:00 - 18:00', "
                   "bank_accounts = '[{\"bank_name\": \"Ziraat Bankası\", \"iban\": \"TR12 0001 0000 0000 1111 2222 33\"},"
                   "{\"bank_name\": \"Garanti BBVA\", \"iban\": \"TR45 0006 2000 0000 3333 4444 55\"}]'");
    }
    void save(const QString& name)
    {
        pause(900); // entrance animations
        EXPECT_TRUE(window->grab().save(shotPath(name)));
    }
};

TEST_F(ScreenPictures, ContactPage)
{
    auto* screen = new ContactScreen(contacts);
    showPage(screen, {420, 860});
    ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
    save("contact_small.png");
}

TEST_F(ScreenPictures, ContactEditorBothForms)
{
    signIn(server.createUser("manager"));
    for (bool desktop : {true, false}) {
        ScreenContext context;
        context.desktop = desktop;
        auto* editor = new ContactInfoScreen(contacts, context);
        showPage(editor, desktop ? QSize(1340, 860) : QSize(420, 860));
        ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
        save(desktop ? "contact_editor_desktop.png" : "contact_editor_small.png");
    }
}

} // namespace
