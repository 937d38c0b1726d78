/*
 * Runs the contact page and the contact editor against a test backend, writing and reading the
 * company_contact row directly by SQL so that the screens are checked against the table and not
 * against each other. A test usually prepares the row, signs in a manager if it needs the editor,
 * opens the screen and waits for its read to end before it touches a widget. Account changes made
 * in the dialog stay inside the editor until the save button sends the whole record through
 * updateContactInfo. Failed reads are provoked by taking the SELECT right away or by storing
 * malformed accounts, and a refused save by a prepared answer.
 */
#include "screens_fixture.h"

#include "components/form_field.h"
#include "screens/contact/contact_info_screen.h"
#include "screens/contact/contact_screen.h"
#include "support/widget_finders.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPlainTextEdit>

using namespace screens_test;

namespace {

// The editor's fields and its retry button by their names, shown or not.
FormTextField* phoneField(QWidget* s) { return test::named<FormTextField>(s, "contactPhone"); }
FormTextField* emailField(QWidget* s) { return test::named<FormTextField>(s, "contactEmail"); }
FormTextField* addressField(QWidget* s) { return test::named<FormTextField>(s, "contactAddress"); }
FormTextField* workingHoursField(QWidget* s) { return test::named<FormTextField>(s, "contactWorkingHours"); }
QPushButton* retryButton(QWidget* s) { return test::named<QPushButton>(s, "contactRetry"); }

class ContactScreensTest : public BackendScreensTest {
protected:
    // An UPDATE without a WHERE clause changes a row that is already there and creates none, so it
    // has no effect once the table has been emptied. Address and working hours are fixed two-line
    // texts that the tests compare with literally, line break included. The accounts travel as
    // compact JSON text and become jsonb in the statement.
    void storeContact(const QString& phone, const QString& email, const QJsonArray& accounts)
    {
        server.sql("UPDATE public.company_contact SET phone = $1, email = $2, address = $3, working_hours = $4, "
                   "bank_accounts = $5::jsonb",
                   {phone.toUtf8(), email.toUtf8(), "Bağdat Cad. 10\nKadıköy / İstanbul", "Hafta içi\n08:30 - 17:30",
                    QJsonDocument(accounts).toJson(QJsonDocument::Compact)});
    }
    // Turns the whole row into one JSON object, so the keys are the column names and bank_accounts
    // arrives as an array. It bypasses the screens and shows what was really stored.
    QJsonObject storedContact()
    {
        return QJsonDocument::fromJson(
                   server.sql("SELECT row_to_json(c)::text FROM public.company_contact c").scalar())
            .object();
    }
    // Counts the save requests that reached the backend. Zero therefore means that the editor held
    // the save back, which an unchanged row alone would not show.
    int saveCalls() { return server.functionCalls("system-configuration-operations", "updateContactInfo").size(); }

    // The tile of the contact page with that title.
    static QWidget* tile(QWidget* screen, const QString& title)
    {
        // All tiles share one object name and differ by their tileTitle property. A bank account's
        // tile has the bank's name as its title, so "Ziraat Bankası" finds it just as "Telefon"
        // finds the phone.
        for (QWidget* w : screen->findChildren<QWidget*>(QStringLiteral("contactTile")))
            if (w->property("tileTitle").toString() == title)
                return w;
        return nullptr;
    }
    static QString tileValue(QWidget* screen, const QString& title)
    {
        QWidget* t = tile(screen, title);
        // A missing tile yields a marker text, so the comparison in the test fails with a readable
        // message instead of following a null pointer.
        return t ? t->findChild<QLabel*>(QStringLiteral("tileValue"))->text() : QStringLiteral("<no tile>");
    }

    // Sign in before calling this when the test needs a user, since the editor reads the record as
    // soon as it is shown. It returns once that first read has ended, whether it succeeded or
    // failed; hasRecord() tells the two apart.
    ContactInfoScreen* openEditor(bool desktop)
    {
        ScreenContext context;
        context.desktop = desktop;
        auto* editor = new ContactInfoScreen(contacts, context);
        showPage(editor, desktop ? QSize(1400, 900) : QSize(420, 860));
        // An EXPECT because a function that returns a value cannot use ASSERT.
        EXPECT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
        return editor;
    }

    // Fills the open account dialog and presses "Kaydet".
    void saveAccountDialog(ContactInfoScreen* editor, const QString& name, const QString& iban)
    {
        // The caller must have opened the dialog already. Whether it closes afterwards is left to
        // the caller to check, since refused input keeps it open.
        AppDialog* dialog = openDialog(editor);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<FormTextField*>(QStringLiteral("bankNameField"))->setText(name);
        dialog->findChild<FormTextField*>(QStringLiteral("ibanField"))->setText(iban);
        click(dialog->action(QStringLiteral("Kaydet")));
    }
};

TEST_F(ContactScreensTest, ShowsTheStoredRecordWithItsLinksAndCopiesAnIban)
{
    storeContact("0216 555 12 34", "bilgi@firma.test",
                 QJsonArray{QJsonObject{{"bank_name", "Ziraat Bankası"}, {"iban", "TR12 0001 0000 0000 1111 2222 33"}}});
    auto* screen = new ContactScreen(contacts);
    showPage(screen, {420, 860});
    ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));

    EXPECT_EQ(tileValue(screen, "Telefon"), "0216 555 12 34");
    EXPECT_EQ(tileValue(screen, "Adres"), "Bağdat Cad. 10\nKadıköy / İstanbul");
    EXPECT_TRUE(showsText(screen, "Banka Hesapları"));

    // the number is dialled without its spaces; the address opens the map search
    QTest::mouseClick(tile(screen, "Telefon"), Qt::LeftButton);
    QTest::mouseClick(tile(screen, "E-posta"), Qt::LeftButton);
    QTest::mouseClick(tile(screen, "Adres"), Qt::LeftButton);
    // The working hours lead nowhere, so four clicks leave three opened links. The order of the
    // clicks is the order of the entries checked below.
    QTest::mouseClick(tile(screen, "Çalışma Saatleri"), Qt::LeftButton);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(links->opened.size(), 3);
    EXPECT_EQ(links->opened[0].toString(), "tel:02165551234");
    EXPECT_EQ(links->opened[1].toString(), "mailto:bilgi@firma.test");
    EXPECT_EQ(links->opened[2].toString(), "https://maps.google.com/?q=Istanbul");
    // The arrow marks a tile that opens something, so the hours tile has none while the phone tile
    // does.
    EXPECT_EQ(tile(screen, "Çalışma Saatleri")->findChild<QWidget*>(QStringLiteral("tileArrow")), nullptr);
    EXPECT_NE(tile(screen, "Telefon")->findChild<QWidget*>(QStringLiteral("tileArrow")), nullptr);

    // a link no program takes: nothing happens
    links->setOpenableSchemes({"https"});
    // The phone tile needs the tel scheme, which is no longer among the openable ones, so the
    // count stays at three.
    QTest::mouseClick(tile(screen, "Telefon"), Qt::LeftButton);
    EXPECT_EQ(links->opened.size(), 3);

    QTest::mouseClick(tile(screen, "Ziraat Bankası"), Qt::LeftButton);
    // The IBAN is copied with its spaces as stored, unlike the phone number, which loses them for
    // dialling.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "TR12 0001 0000 0000 1111 2222 33");
    EXPECT_EQ(snackText(screen), "Ziraat Bankası IBAN kopyalandı");
    EXPECT_EQ(snackKind(screen), SnackKind::brand);
}

TEST_F(ContactScreensTest, WithoutAccountsOrWithoutBackendTheContactPageStillOpens)
{
    storeContact("0216 555 12 34", "bilgi@firma.test", QJsonArray());
    auto* screen = new ContactScreen(contacts);
    showPage(screen, {420, 860});
    ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
    EXPECT_TRUE(showsText(screen, "Şirket Bilgileri"));
    EXPECT_FALSE(showsText(screen, "Banka Hesapları"));

    // the table cannot be read: the defaults, no message
    server.sql("REVOKE SELECT ON public.company_contact FROM anon, authenticated");
    click(buttonWithTip(screen, "Yenile"));
    // Loading may not have begun yet right after the click, so the end of loading alone could be
    // the state from before it. Waiting for a different phone number makes sure that the new read
    // has finished.
    ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading() && screen->shownInfo()->phone != "0216 555 12 34"; }));
    EXPECT_EQ(tileValue(screen, "Telefon"), contacts.defaultContactInfo().phone);
    EXPECT_EQ(tileValue(screen, "Çalışma Saatleri"), "Pazartesi - Cumartesi\n09:00 - 18:00");
    EXPECT_EQ(snackText(screen), "");
}

TEST_F(ContactScreensTest, EditorRoundTripKeepsTheAccountOrderAndTheTypedTexts)
{
    storeContact("0216 555 12 34", "bilgi@firma.test",
                 QJsonArray{QJsonObject{{"bank_name", "Ziraat"}, {"iban", "TR01"}},
                            QJsonObject{{"bank_name", "Garanti"}, {"iban", "TR02"}},
                            QJsonObject{{"bank_name", "Akbank"}, {"iban", "TR03"}}});
    signIn(server.createUser("manager"));
    ContactInfoScreen* editor = openEditor(true);
    EXPECT_EQ(phoneField(editor)->text(), "0216 555 12 34");
    EXPECT_EQ(workingHoursField(editor)->text(), "Hafta içi\n08:30 - 17:30");
    ASSERT_EQ(editor->bankAccounts().size(), 3);

    // edit the second in place: trimmed
    editor->editBankAccount(1);
    AppDialog* dialog = openDialog(editor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Banka Hesabı Düzenle");
    EXPECT_EQ(dialog->findChild<FormTextField*>(QStringLiteral("bankNameField"))->text(), "Garanti");
    saveAccountDialog(editor, "  Garanti BBVA ", " TR02 9999 ");
    EXPECT_EQ(openDialog(editor), nullptr);

    // delete the first after its question; add one at the end
    editor->deleteBankAccount(0);
    dialog = openDialog(editor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Banka Hesabını Sil");
    click(dialog->action(QStringLiteral("Sil")));
    // The desktop form labels this button "Hesap Ekle"; the small form used in the next test calls
    // it "Ekle".
    click(buttonNamed(editor, "Hesap Ekle"));
    EXPECT_EQ(openDialog(editor)->title(), "Banka Hesabı Ekle");
    saveAccountDialog(editor, "Yapı Kredi", "TR04");

    // the contact fields are stored as typed, surrounding spaces included
    phoneField(editor)->setText(" 0212 444 00 00 ");
    addressField(editor)->setText("Levent\nİstanbul");
    click(editor->saveButton());
    ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
    EXPECT_EQ(snackText(editor), "İletişim bilgileri güncellendi");
    EXPECT_EQ(snackKind(editor), SnackKind::success);

    const QJsonObject row = storedContact();
    EXPECT_EQ(row["phone"].toString(), " 0212 444 00 00 ");
    // The e-mail was never touched in the editor, so this shows that a save sends unedited fields
    // along with their loaded values.
    EXPECT_EQ(row["email"].toString(), "bilgi@firma.test");
    EXPECT_EQ(row["address"].toString(), "Levent\nİstanbul");
    EXPECT_EQ(row["bank_accounts"].toArray(),
              (QJsonArray{QJsonObject{{"bank_name", "Garanti BBVA"}, {"iban", "TR02 9999"}},
                          QJsonObject{{"bank_name", "Akbank"}, {"iban", "TR03"}},
                          QJsonObject{{"bank_name", "Yapı Kredi"}, {"iban", "TR04"}}}));
    EXPECT_EQ(phoneField(editor)->text(), " 0212 444 00 00 "); // nothing reloaded

    // the contact page shows what the editor stored
    auto* page = new ContactScreen(contacts);
    // A separate page with a read of its own, so the texts below come from the stored record and
    // not from the editor's fields.
    pages->push(page);
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading(); }));
    EXPECT_EQ(tileValue(page, "Adres"), "Levent\nİstanbul");
    EXPECT_NE(tile(page, "Yapı Kredi"), nullptr);
}

TEST_F(ContactScreensTest, AccountDialogRefusesEmptyTextsAndCancelChangesNothing)
{
    signIn(server.createUser("manager"));
    ContactInfoScreen* editor = openEditor(false);
    // No contact is stored in this test, and the row it starts from has no accounts, so the editor
    // shows its note for an empty list.
    EXPECT_TRUE(editor->findChild<QLabel*>(QStringLiteral("noBankAccounts"))->isVisible());
    click(buttonNamed(editor, "Ekle"));
    const struct {
        const char* name;
        QString bank;
        QString iban;
    } refused[] = {{"only spaces", "   ", "  "}, {"no IBAN", "Ziraat", ""}, {"no bank", "", "TR01"}};
    // The dialog is opened once and stays open through all three cases, each of which overwrites
    // both fields. Spaces alone count as empty because the texts are trimmed before the check.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        saveAccountDialog(editor, c.bank, c.iban);
        EXPECT_EQ(snackText(editor), "Lütfen tüm alanları doldurun");
        EXPECT_NE(openDialog(editor), nullptr);
        EXPECT_TRUE(editor->bankAccounts().isEmpty());
    }
    click(openDialog(editor)->action(QStringLiteral("İptal")));
    EXPECT_EQ(openDialog(editor), nullptr);
    EXPECT_TRUE(editor->bankAccounts().isEmpty());

    // an account added but never saved leaves the stored record as it was
    editor->addBankAccount();
    saveAccountDialog(editor, "Ziraat", "TR01");
    EXPECT_EQ(editor->bankAccounts().size(), 1);
    // Destroys the window with the editor in it, so the checks below would also notice a save made
    // on closing.
    window.reset();
    EXPECT_EQ(storedContact()["bank_accounts"].toArray(), QJsonArray());
    EXPECT_EQ(saveCalls(), 0);
}

TEST_F(ContactScreensTest, EditorWithoutAStoredRowOffersTheDefaultsAndStoresThem)
{
    // A missing row is not a failed read: the editor fills in the defaults and allows saving,
    // whereas the next test expects empty fields and a disabled button.
    server.sql("DELETE FROM public.company_contact");
    signIn(server.createUser("manager"));
    ContactInfoScreen* editor = openEditor(false);
    const ContactInfo defaults = contacts.defaultContactInfo();
    EXPECT_EQ(phoneField(editor)->text(), defaults.phone);
    EXPECT_EQ(addressField(editor)->text(), defaults.address);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    click(editor->saveButton());
    ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
    EXPECT_EQ(snackText(editor), "İletişim bilgileri güncellendi");
    // The row was deleted above, so finding the default e-mail here means that the save created a
    // new one.
    EXPECT_EQ(storedContact()["email"].toString(), defaults.email);
}

TEST_F(ContactScreensTest, FailedReadOffersARetryAndNeverSavesOverTheRecord)
{
    storeContact("0216 555 12 34", "bilgi@firma.test",
                 QJsonArray{QJsonObject{{"bank_name", "Ziraat"}, {"iban", "TR01"}}});
    signIn(server.createUser("manager"));
    // Comes before the editor is opened, so that its very first read fails.
    server.sql("REVOKE SELECT ON public.company_contact FROM anon, authenticated");
    ContactInfoScreen* editor = openEditor(true);

    EXPECT_EQ(snackText(editor), "İletişim bilgileri yüklenirken bir hata oluştu");
    EXPECT_EQ(snackKind(editor), SnackKind::error);
    EXPECT_FALSE(editor->hasRecord());
    EXPECT_EQ(phoneField(editor)->text(), "");
    // With empty fields on screen, a save would replace the good record with blanks; the button
    // stays off until a read has succeeded.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    ASSERT_TRUE(retryButton(editor)->isVisible());
    // Skips the button and calls the save itself, which must refuse on its own. Waiting for it to
    // finish keeps the count below from being taken too early.
    test::waitFor(editor->updateContactInfo()); // even when asked directly
    EXPECT_EQ(saveCalls(), 0);

    // an unreadable row counts as a failed read too
    server.sql("GRANT SELECT ON public.company_contact TO anon, authenticated");
    // Valid JSON that the column accepts, but its entry is a number where an account object
    // belongs. The right to read is back, so this failure comes from the content of the row.
    server.sql("UPDATE public.company_contact SET bank_accounts = '[1]'");
    click(retryButton(editor));
    ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    server.sql("UPDATE public.company_contact SET bank_accounts = '[{\"bank_name\": \"Ziraat\", \"iban\": \"TR01\"}]'");
    click(retryButton(editor));
    // hasRecord() has been false through both failures, so this wait can end only after a read
    // that succeeded.
    ASSERT_TRUE(waitUntil([editor] { return editor->hasRecord() && !editor->isBusy(); }));
    EXPECT_FALSE(retryButton(editor)->isVisible());
    EXPECT_EQ(phoneField(editor)->text(), "0216 555 12 34");
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    click(editor->saveButton());
    ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
    // Exactly one call in the whole test: neither the direct attempt nor the failed retry has sent
    // anything.
    EXPECT_EQ(saveCalls(), 1);
    EXPECT_EQ(storedContact()["bank_accounts"].toArray().size(), 1);
}

TEST_F(ContactScreensTest, RefusedSaveKeepsTheTypedValuesForAnotherTry)
{
    signIn(server.createUser("manager"));
    ContactInfoScreen* editor = openEditor(true);
    // The backend answers this one action with a refusal in the reply's body. The message shown is
    // the editor's own and not the error text from the reply.
    server.answerAction("system-configuration-operations", "updateContactInfo",
                        {{"success", false}, {"error", "Yetkiniz yok"}});
    emailField(editor)->setText("yeni@firma.test");
    click(editor->saveButton());
    ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
    EXPECT_EQ(snackText(editor), "İletişim bilgileri güncellenirken bir hata oluştu");
    // Nothing is reloaded after a refusal, so the typed address is still there, and the enabled
    // button lets the user send it again.
    EXPECT_EQ(emailField(editor)->text(), "yeni@firma.test");
    EXPECT_TRUE(editor->saveButton()->isEnabled());
}

} // namespace
