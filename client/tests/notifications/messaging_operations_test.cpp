// The SMS and e-mail control panels and the template editor through the real
// backend: master and kind switches stored and read, previews, test messages
// into the outbox, test data, template changes, and the failure paths.
#include "notifications_world.h"

#include "components/busy_button.h"
#include "components/question_dialog.h"
#include "components/toggle_switch.h"
#include "screens/notifications/message_template_edit_dialog.h"
#include "screens/notifications/messaging_operations_screen.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "support/widget_finders.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace notifications_test;

namespace {

// Members are set up in order after the base world, so the manager is signed in before the
// template service is built from the registry. The helpers find cards by their "templateKey"
// property, never by a remembered pointer, because the screen can rebuild its panels after a load.
struct PanelWorld : MessagingWorld {
    const DemoAccount& manager = signIn("manager");
    MessageTemplateService templates{b.registry.get<EdgeFunctionService>()};

    // Passes addresses of services that the registry and this world hold, so the world must
    // outlive every screen and dialog built with them.
    MessagingOperationsScreen::Deps deps() { return {&b.registry.get<EdgeFunctionService>(), &templates}; }
    // The route matters only on the desktop; the small form is an ordinary page and ignores it.
    ScreenContext context(bool desktop, ManagerRoute route)
    {
        return desktop ? ScreenContext::desktopScreen(&routes, route, &b.registry) : ScreenContext::page(&b.registry);
    }
    // A desktop screen is sized and shown as a window of its own, while a small one goes through
    // the world's show(). Either way the first load is waited for, so callers can look at the
    // master switch and the cards at once. Previews may still be loading then; tests that need
    // them also wait on previewsShown().
    template <typename S>
    S* present(S* screen, bool desktop)
    {
        if (desktop) {
            screen->resize(1200, 1400);
            screen->show();
        } else {
            show(screen);
        }
        waitUntil([&] { return !screen->isBusy(); });
        return screen;
    }
    // Tests store their settings before calling this, because the first load happens inside
    // present(). The SMS screen takes the configuration service as well, which the e-mail screen
    // does not.
    SmsOperationsScreen* sms(bool desktop = true)
    {
        return present(new SmsOperationsScreen(deps(), b.registry.get<ISystemConfigurationService>(),
                                               context(desktop, ManagerRoute::smsOperations)),
                       desktop);
    }
    EmailOperationsScreen* email(bool desktop = true)
    {
        return present(new EmailOperationsScreen(deps(), context(desktop, ManagerRoute::emailOperations)), desktop);
    }
    // Gives the jsonb value in its JSON spelling, so a stored text comes back with its quotes and
    // a flag without: "\"true\"" against "true". The tests use this to tell the two forms apart.
    QString config(const char* key)
    {
        return text("SELECT value::text FROM public.system_configurations WHERE key = $1", {QByteArray(key)});
    }
    // Takes JSON, not plain text: "\"true\"" stores a text, "true" a flag, "1" a number, and the
    // cast refuses anything that is not valid JSON. An existing setting is overwritten, so it does
    // not matter whether the demo data already has the key.
    void store(const char* key, const QByteArray& json)
    {
        b.server.sql("INSERT INTO public.system_configurations (key, value) VALUES ($1, $2::jsonb) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     {QByteArray(key), json});
    }
    // Looks through the current cards on each call. Call it again after a change instead of
    // keeping the pointer, since a reload can replace the card; it gives null when the kind has no
    // card, for example while the master switch is off.
    ToggleSwitch* kindSwitch(MessagingOperationsScreen* s, const QString& templateKey)
    {
        for (QWidget* card : s->kindCards())
            if (card->property("templateKey").toString() == templateKey)
                return card->findChild<ToggleSwitch*>("kindSwitch");
        return nullptr;
    }
    // The same lookup for a card's buttons, "kindTest" and "kindEdit"; null when the card is not
    // there.
    QPushButton* kindButton(MessagingOperationsScreen* s, const QString& templateKey, const char* name)
    {
        for (QWidget* card : s->kindCards())
            if (card->property("templateKey").toString() == templateKey)
                return card->findChild<QPushButton*>(name);
        return nullptr;
    }
    // False while one card still has the loading text, and also when there are no cards, so that a
    // wait on it cannot succeed before the cards exist.
    bool previewsShown(MessagingOperationsScreen* s)
    {
        for (QWidget* card : s->kindCards())
            if (card->findChild<QLabel*>("kindPreview")->text() == QStringLiteral("Önizleme yükleniyor..."))
                return false;
        return !s->kindCards().isEmpty();
    }
    // The template must exist: the result is dereferenced without a check.
    MessageTemplate fetch(const QString& key) { return *test::waitFor(templates.getMessageTemplate(key)); }
};

// The template editor's controls by their names, shown or not (the metrics
// line is shown only for an SMS).
QPlainTextEdit* contentField(const auto& d) { return test::named<QPlainTextEdit>(d, "templateContent"); }
QLineEdit* subjectField(const auto& d) { return test::named<QLineEdit>(d, "templateSubject"); }
QLabel* metricsLabel(const auto& d) { return test::named<QLabel>(d, "templateMetrics"); }
QLabel* errorLabel(const auto& d) { return test::named<QLabel>(d, "templateError"); }
QPushButton* saveButton(const auto& d) { return test::named<QPushButton>(d, "templateSave"); }

} // namespace

TEST(MessageTemplateMetrics, LengthPartsAndCost)
{
    // A text with Turkish letters has a limit of 70 instead of 160. Past the limit the parts are
    // smaller than a single message: 134 letters and "Ç" make 135, which would fit in 2 x 70 but
    // is one more than 2 x 67, so three parts are expected. The letters "âî" do not lower the
    // limit.
    const struct {
        QString text;
        qint64 count;
        bool turkish;
        // The limit of a single message, also for texts in several parts: the row with 135
        // characters still expects 70.
        qint64 limit;
        qint64 messages;
        // Parts times 0.15, as text with two decimals: 3 parts give "0.45".
        const char* cost;
    } cases[] = {
        {"a", 1, false, 160, 1, "0.15"},
        {QString(160, 'a'), 160, false, 160, 1, "0.15"},
        {QString(161, 'a'), 161, false, 160, 2, "0.30"},
        {QString(69, 'a') + "ş", 70, true, 70, 1, "0.15"},
        {QString(70, 'a') + "ş", 71, true, 70, 2, "0.30"},
        {QString(134, 'a') + "Ç", 135, true, 70, 3, "0.45"},
        {QString(153, 'a') + "ı", 154, true, 70, 3, "0.45"},
        {QString(100, 'a') + "âî", 102, false, 160, 1, "0.15"},
    };
    for (const auto& c : cases) {
        // The lengths differ in all rows, so the length alone names the failing one.
        SCOPED_TRACE(c.text.size());
        const std::optional<SmsMetrics> m = MessageTemplateEditDialog::calculateSmsMetrics(c.text);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->characterCount, c.count);
        EXPECT_EQ(m->hasTurkishChars, c.turkish);
        EXPECT_EQ(m->singleSmsLimit, c.limit);
        EXPECT_EQ(m->messageCount, c.messages);
        EXPECT_EQ(m->estimatedCost, QString::fromLatin1(c.cost));
    }
    // An empty text has no metrics at all rather than zeros; the editor hides its metrics line in
    // that case.
    EXPECT_FALSE(MessageTemplateEditDialog::calculateSmsMetrics(""));
    // Tags go, while the line break between paragraphs and the placeholder stay. Entities are not
    // decoded: "&amp;" comes out as it went in.
    EXPECT_EQ(MessageTemplateEditDialog::plainTextOf("<p>Merhaba {{customerName}},</p>\n<p><b>x</b> &amp; y</p>"),
              "Merhaba {{customerName}},\nx &amp; y");
}

TEST(MessageTemplateEditor, SmsPlaceholderMetricsAndSave)
{
    PanelWorld w;
    int saved = 0;
    // Declared after the world and the counter, so it is destroyed before them; the dialog opened
    // over it refers to both.
    QWidget opener;
    opener.resize(900, 900);
    auto* dialog = new MessageTemplateEditDialog(w.fetch("sms_issue_start"), w.templates, [&] { ++saved; }, &opener);
    contentField(dialog)->setPlainText("Merhaba XXX!");
    // "Merhaba " is 8 characters, "XXX" 3 and "!" 1, which makes 12 and fits one message.
    EXPECT_EQ(metricsLabel(dialog)->text(), "12 karakter | 1 SMS | ~0.15 TL");
    // textCursor() returns a copy, so the selection takes effect only once it is set back on the
    // field.
    QTextCursor cursor = contentField(dialog)->textCursor();
    cursor.setPosition(8);
    cursor.setPosition(11, QTextCursor::KeepAnchor); // "XXX"
    contentField(dialog)->setTextCursor(cursor);
    dialog->insertPlaceholder("customerName");
    EXPECT_EQ(contentField(dialog)->toPlainText(), "Merhaba {{customerName}}!");
    // The 8 characters before the selection, the 12 letters of customerName and the 4 braces give
    // 24, which is just before the "!".
    EXPECT_EQ(contentField(dialog)->textCursor().position(), 8 + 12 + 4) << "directly after the braces";
    contentField(dialog)->clear();
    // The dialog has not been shown yet, so isVisible() would be false whatever the label's state;
    // isVisibleTo() asks whether the label itself is hidden.
    EXPECT_FALSE(metricsLabel(dialog)->isVisibleTo(dialog));
    contentField(dialog)->setPlainText("Sayın {{customerName}}, bakım başladı.");
    dialog->show();
    w.shot(dialog, "message_template_edit_sms.png");

    // a refused save keeps the dialog open with the text and the red box
    w.b.server.answerAction("message-template-operations", "updateMessageTemplate", {{"success", false}, {"error", "hayır"}});
    test::waitFor(dialog->saveTemplate());
    // The box has the dialog's own text, not the "hayır" the server answered with.
    EXPECT_EQ(errorLabel(dialog)->text(), "Şablon kaydedilemedi");
    EXPECT_TRUE(dialog->isVisible());
    // The callback belongs to a successful save only, so a refused one must not reach it.
    EXPECT_EQ(saved, 0);
    // Without this the second save would meet the prepared refusal again instead of the real
    // backend.
    w.b.server.restoreFunction("message-template-operations");

    test::waitFor(dialog->saveTemplate());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(saved, 1) << "the callback runs once";
    EXPECT_EQ(w.text("SELECT sms_content FROM public.message_templates WHERE template_key = 'sms_issue_start'"),
              "Sayın {{customerName}}, bakım başladı.");
    // The dialog has closed by now, so the message is looked for on the widget that opened it.
    EXPECT_EQ(w.snackUntil(&opener, "Şablon başarıyla kaydedildi"), "Şablon başarıyla kaydedildi");
}

TEST(MessageTemplateEditor, EmailSavesSubjectHtmlAndPlainText)
{
    PanelWorld w;
    QWidget opener;
    // The callback is left empty; saving must work without one.
    auto* dialog = new MessageTemplateEditDialog(w.fetch("email_issue_start"), w.templates, {}, &opener);
    EXPECT_FALSE(metricsLabel(dialog)->isVisibleTo(dialog)) << "no metrics for e-mail";
    subjectField(dialog)->setText("Arıza: {{buildingName}}");
    contentField(dialog)->setPlainText("<p>Merhaba</p>");
    dialog->insertPlaceholder("customerName"); // never focused: at the end, never into the subject
    EXPECT_EQ(contentField(dialog)->toPlainText(), "<p>Merhaba</p>{{customerName}}");
    EXPECT_EQ(subjectField(dialog)->text(), "Arıza: {{buildingName}}");
    contentField(dialog)->setPlainText("<p>Merhaba {{customerName}}</p>");
    test::waitFor(dialog->saveTemplate());
    // The plain text was never typed: it is derived from the HTML when saving. In SQL, joining
    // with a null gives null, so the comparison also shows that all three columns were filled.
    EXPECT_EQ(w.text("SELECT email_subject || '|' || email_html || '|' || email_text FROM public.message_templates "
                     "WHERE template_key = 'email_issue_start'"),
              "Arıza: {{buildingName}}|<p>Merhaba {{customerName}}</p>|Merhaba {{customerName}}");
}

TEST(SmsOperations, MasterSwitchShowsTheKindsAndIsStored)
{
    PanelWorld w;
    w.store("sms_sending_enabled", "\"false\"");
    SmsOperationsScreen* screen = w.sms();
    EXPECT_FALSE(screen->isMasterOn());
    EXPECT_TRUE(screen->kindCards().isEmpty());
    // the figures' answer can rebuild the panels after the settings: the new
    // note shows at the next turn and the old one waits for its deletion
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel* note : screen->findChildren<QLabel*>("messagingNoteText"))
            if (note->isVisibleTo(screen))
                return true;
        return false;
    })) << "the note stays";

    // The click writes the setting, reports it and loads again. The message can come before the
    // load is over, so the test waits for the idle state before it counts the cards.
    screen->masterSwitch()->click();
    EXPECT_EQ(w.snackUntil(screen, "SMS gönderimi etkinleştirildi"), "SMS gönderimi etkinleştirildi");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // The SMS master is written as a text, with quotes, unlike the e-mail master, which is written
    // as a flag.
    EXPECT_EQ(w.config("sms_sending_enabled"), "\"true\"");
    // An ASSERT, because the next line reads the eighth card.
    ASSERT_EQ(screen->kindCards().size(), 12);
    EXPECT_EQ(screen->kindCards()[7]->property("templateKey"), "sms_issue_cost_update");
    // Keeps the loading texts out of the picture.
    ASSERT_TRUE(waitUntil([&] { return w.previewsShown(screen); }));
    w.shot(screen, "sms_operations_desktop.png");

    w.kindSwitch(screen, "sms_issue_start")->click();
    EXPECT_EQ(w.snackUntil(screen, "SMS türü ayarı güncellendi"), "SMS türü ayarı güncellendi");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // A kind's switch is written as a flag, even though the master of the same panel is a text.
    EXPECT_EQ(w.config("sms_issue_start_enabled"), "false");
    EXPECT_FALSE(w.kindSwitch(screen, "sms_issue_start")->isChecked());
    // Asks for the value the screen holds, in addition to what the switch shows.
    EXPECT_EQ(screen->kindOn("sms_issue_start_enabled"), false);

    // a refused kind write leaves the switch where it was
    w.b.server.answerAction("system-configuration-operations", "setSmsTypeConfiguration", {{"success", false}, {"error", "yasak"}});
    w.kindSwitch(screen, "sms_issue_complete")->click();
    // Here the server's reason is appended after the colon, unlike in the template editor.
    EXPECT_EQ(w.snackUntil(screen, "SMS türü ayarı güncellenemedi: yasak"), "SMS türü ayarı güncellenemedi: yasak");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // The click asked for off; after the refusal the switch must be on again.
    EXPECT_TRUE(w.kindSwitch(screen, "sms_issue_complete")->isChecked());
}

// The master switches as the backend (flags), an older program (texts) or a
// hand (numbers) stored them, and as the table answers when the function
// does not: the panel shows what is stored.
TEST(MessagingOperations, MasterSwitchesReadEveryStoredForm)
{
    const struct {
        const char* name;
        bool sms;
        QByteArray stored; // empty: no such setting
        bool noAnswer;     // the function answers nothing; the table does
        bool on;
    } cases[] = {
        {"sms text true", true, "\"true\"", false, true},
        {"sms text TRUE", true, "\"TRUE\"", false, true},
        {"sms flag true", true, "true", false, true},
        {"sms number 1", true, "1", false, true},
        {"sms number 0", true, "0", false, false},
        {"sms flag false", true, "false", false, false},
        {"sms absent", true, "", false, false},
        {"sms flag true through the table", true, "true", true, true},
        {"e-mail number 1", false, "1", false, true},
        {"e-mail flag true", false, "true", false, true},
        {"e-mail absent", false, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each row, so that neither a stored value nor a prepared failure carries over
        // to the next.
        PanelWorld w;
        const char* key = c.sms ? "sms_sending_enabled" : "email_sending_enabled";
        // The row is deleted and not merely left unset, as the setting may already be there.
        if (c.stored.isEmpty())
            w.b.server.sql("DELETE FROM public.system_configurations WHERE key = $1", {QByteArray(key)});
        else
            w.store(key, c.stored);
        if (c.noAnswer)
            w.b.server.faults().failAction("system-configuration-operations", "getSystemConfiguration",
                                           "Service Unavailable", 503);
        // The cast is needed because the two branches give pointers to different screen classes,
        // and the conditional operator does not look for their common base.
        MessagingOperationsScreen* screen = c.sms ? static_cast<MessagingOperationsScreen*>(w.sms()) : w.email();
        const QString name = c.sms ? QStringLiteral("SMS") : QStringLiteral("E-posta");
        const QString shown = name + (c.on ? QStringLiteral(" gönderimi etkinleştirildi") : QStringLiteral(" gönderimi devre dışı"));
        // Labels of a panel that was replaced may still wait for deletion, so the text must be
        // found on one that is visible within the screen.
        EXPECT_TRUE(waitUntil([&] {
            for (QLabel* label : screen->findChildren<QLabel*>())
                if (label->text() == shown && label->isVisibleTo(screen))
                    return true;
            return false;
        })) << shown.toStdString();
        EXPECT_EQ(screen->isMasterOn(), c.on);
        // With the master off no kinds are listed; with it on there are 12 for SMS and 11 for
        // e-mail.
        EXPECT_EQ(screen->kindCards().size(), c.on ? (c.sms ? 12 : 11) : 0);
        // Matches a single row, the flag read through the function, so the picture is not written
        // again by others.
        if (c.sms && c.stored == "true" && !c.noAnswer)
            w.shot(screen, "sms_operations_stored_flag.png");
    }
}

TEST(SmsOperations, KindValuesAndAFailedRead)
{
    // A stored false, a JSON null and the text "1" all read as off. An absent key and a failed
    // read fall back to on.
    const struct {
        const char* name;
        QByteArray stored; // the switch of sms_issue_start
        // The failing row stores false, so the on it expects can come only from the fallback and
        // not from the stored value.
        bool fail;
        bool on;
    } cases[] = {{"false", "false", false, false}, {"text false", "\"false\"", false, false}, {"text 1", "\"1\"", false, false},
                 {"null", "null", false, false},   {"text true", "\"true\"", false, true},   {"read fails", "false", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelWorld w;
        w.store("sms_sending_enabled", "\"true\"");
        w.store("sms_issue_start_enabled", c.stored);
        if (c.fail)
            w.b.server.faults().failAction("system-configuration-operations", "getAllSmsTypeConfigurations");
        SmsOperationsScreen* screen = w.sms();
        // Only the reading of the kinds was made to fail; the master has its own read and stays as
        // stored.
        EXPECT_TRUE(screen->isMasterOn());
        EXPECT_EQ(screen->kindOn("sms_issue_start_enabled"), c.on);
        EXPECT_EQ(screen->kindOn("sms_contract_renewal_enabled"), true) << "a missing key shows on";
    }
}

TEST(SmsOperations, TestMessageAskFirstAndGoesToTheOutbox)
{
    PanelWorld w;
    w.store("sms_sending_enabled", "\"true\"");
    SmsOperationsScreen* screen = w.sms(false);
    ASSERT_EQ(screen->kindCards().size(), 12);
    ASSERT_TRUE(waitUntil([&] { return w.previewsShown(screen); }));
    w.shot(screen, "sms_operations_small.png");
    // An empty field and the pattern with X in place of digits are both turned down before the
    // question is asked.
    for (const QString& phone : {QString(), QStringLiteral("05XXXXXXXXX")}) {
        screen->recipientField()->setText(phone);
        w.kindButton(screen, "sms_issue_start", "kindTest")->click();
        EXPECT_EQ(w.snackUntil(screen, "Lütfen geçerli bir test telefon numarası girin"), "Lütfen geçerli bir test telefon numarası girin");
        EXPECT_EQ(openDialog(300), nullptr) << "no question";
    }
    // Spaces are accepted, and the outbox check below expects the number exactly as typed.
    screen->recipientField()->setText("0532 111 22 33");
    // Field 1 is the customer's name; TestDataIsReadAndSaved shows the order of all five.
    screen->testFields()[1]->setText("Ayşe Hanım");
    w.kindButton(screen, "sms_contract_renewal", "kindTest")->click();
    AppDialog* question = openDialog();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Test SMS Gönder");
    answer(question, "İptal");
    // Lets the event loop run, so that a message sent in spite of the cancel would have a chance
    // to reach the outbox before it is counted.
    QTest::qWait(50);
    EXPECT_EQ(w.number("SELECT count(*) FROM internal.outbox"), 0);

    w.kindButton(screen, "sms_contract_renewal", "kindTest")->click();
    answer(openDialog(), "Gönder");
    EXPECT_EQ(w.snackUntil(screen, "Test SMS'i başarıyla gönderildi!"), "Test SMS'i başarıyla gönderildi!");
    // The name comes from the field edited above, so this also shows that unsaved test data is
    // used for the message.
    EXPECT_EQ(w.text("SELECT recipient || '|' || body FROM internal.outbox WHERE channel = 'sms'"),
              "0532 111 22 33|Sayın Ayşe Hanım, Test Sitesi bakım sözleşmeniz 31.12.2025 tarihine kadar yenilenmiştir.");

    w.b.server.answerAction("message-template-operations", "sendTestMessage", {{"success", false}, {"error", "x"}});
    w.kindButton(screen, "sms_issue_start", "kindTest")->click();
    answer(openDialog(), "Gönder");
    EXPECT_EQ(w.snackUntil(screen, "SMS gönderilemedi"), "SMS gönderilemedi");
}

TEST(SmsOperations, TestDataIsReadAndSaved)
{
    PanelWorld w;
    // elevatorName is left out on purpose: its field must keep the default "Blok A Asansör 1"
    // while the stored values fill the other four.
    w.store("sms_test_data", R"({"phoneNumber":"05001112233","customerName":"Kayıtlı","buildingName":"Bina","technicianName":"Usta"})");
    SmsOperationsScreen* screen = w.sms();
    // The test data may arrive after the screen has become idle, so the fields are read only once
    // the stored number is shown.
    ASSERT_TRUE(waitUntil([&] { return screen->recipientField()->text() == "05001112233"; }));
    QStringList texts;
    for (QLineEdit* f : screen->testFields())
        texts << f->text();
    EXPECT_EQ(texts, (QStringList{"05001112233", "Kayıtlı", "Bina", "Blok A Asansör 1", "Usta"}));
    screen->testFields()[3]->setText("");
    screen->findChild<QPushButton*>("messagingSaveTestData")->click();
    EXPECT_EQ(w.snackUntil(screen, "Test verileri başarıyla kaydedildi!"), "Test verileri başarıyla kaydedildi!");
    // The cleared elevator name must be stored as an empty text. A missing key would read as null
    // and make the whole joined value null, so the "|05001112233" expected here rules that out.
    EXPECT_EQ(w.text("SELECT value->>'elevatorName' || '|' || (value->>'phoneNumber') FROM public.system_configurations "
                     "WHERE key = 'sms_test_data'"),
              "|05001112233");
}

TEST(SmsOperations, EditorOpensFromTheCardAndReloads)
{
    PanelWorld w;
    w.store("sms_sending_enabled", "\"true\"");
    SmsOperationsScreen* screen = w.sms();
    w.kindButton(screen, "sms_issue_approval", "kindEdit")->click();
    auto* dialog = openTopLevel<MessageTemplateEditDialog>();
    ASSERT_TRUE(dialog);
    contentField(dialog)->setPlainText("Onaylandı {{buildingName}}");
    saveButton(dialog)->click();
    // The editor closes on success, so the message appears on the screen behind it.
    EXPECT_EQ(w.snackUntil(screen, "Şablon başarıyla kaydedildi"), "Şablon başarıyla kaydedildi");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(w.text("SELECT sms_content FROM public.message_templates WHERE template_key = 'sms_issue_approval'"),
              "Onaylandı {{buildingName}}");
    // The card must show the new text with sample data filled in: "Onaylandı {{buildingName}}"
    // becomes "Onaylandı Güneş Sitesi".
    ASSERT_TRUE(waitUntil([&] {
        // The button is checked for null first, since the cards can be absent while the panel is
        // being rebuilt.
        return w.kindButton(screen, "sms_issue_approval", "kindEdit") &&
               w.kindButton(screen, "sms_issue_approval", "kindEdit")->parentWidget()->findChild<QLabel*>("kindPreview")->text() ==
                   "Onaylandı Güneş Sitesi";
    }));

    w.b.server.answerAction("message-template-operations", "getMessageTemplate", {{"success", false}});
    w.kindButton(screen, "sms_issue_approval", "kindEdit")->click();
    // The template is read again when the button is pressed, so a failing read gives this message
    // in place of the editor.
    EXPECT_EQ(w.snackUntil(screen, "Template bulunamadı"), "Template bulunamadı");
}

TEST(EmailOperations, MasterIsAFlagElevenKindsAndTests)
{
    PanelWorld w;
    // The e-mail master reads the text "TRUE" as off, whereas the SMS master takes the same text
    // as on.
    w.store("email_sending_enabled", "\"TRUE\"");
    EmailOperationsScreen* screen = w.email();
    EXPECT_FALSE(screen->isMasterOn()) << "only true or \"true\" turn it on";
    screen->masterSwitch()->click();
    EXPECT_EQ(w.snackUntil(screen, "E-posta gönderimi etkinleştirildi"), "E-posta gönderimi etkinleştirildi");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(w.config("email_sending_enabled"), "true") << "stored as the flag";
    ASSERT_EQ(screen->kindCards().size(), 11);
    // The cost update is a kind that only the SMS panel lists, which fits the count of 11 against
    // 12.
    for (QWidget* card : screen->kindCards())
        EXPECT_NE(card->property("templateKey"), "email_issue_cost_update");
    ASSERT_TRUE(waitUntil([&] { return w.previewsShown(screen); }));
    w.shot(screen, "email_operations_desktop.png");

    w.kindSwitch(screen, "email_contract_renewal")->click();
    EXPECT_EQ(w.snackUntil(screen, "E-posta türü ayarı güncellendi"), "E-posta türü ayarı güncellendi");
    // Read straight after the message, so the write must be finished before success is reported.
    EXPECT_EQ(w.config("email_contract_renewal_enabled"), "false");

    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // An address at example.com is turned down as a sample, like the phone number with X in the
    // SMS panel.
    screen->recipientField()->setText("test@example.com");
    w.kindButton(screen, "email_issue_start", "kindTest")->click();
    EXPECT_EQ(w.snackUntil(screen, "Lütfen geçerli bir test e-posta adresi girin"), "Lütfen geçerli bir test e-posta adresi girin");
    screen->recipientField()->setText("yonetici@ornek.com.tr");
    w.kindButton(screen, "email_issue_start", "kindTest")->click();
    AppDialog* question = openDialog();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Test E-posta Gönder");
    answer(question, "Gönder");
    EXPECT_EQ(w.snackUntil(screen, "Test e-postası başarıyla gönderildi!"), "Test e-postası başarıyla gönderildi!");
    // Counts the accepted address only; exactly one message must have been queued for it.
    EXPECT_EQ(w.number("SELECT count(*) FROM internal.outbox WHERE channel = 'email' AND recipient = 'yonetici@ornek.com.tr'"), 1);

    w.b.server.answerAction("system-configuration-operations", "setSystemConfiguration", {{"success", false}});
    screen->masterSwitch()->click();
    // The prepared refusal has no error text, so the screen fills in "Bilinmeyen hata" after the
    // colon.
    EXPECT_EQ(w.snackUntil(screen, "E-posta gönderim ayarı güncellenemedi: Bilinmeyen hata"),
              "E-posta gönderim ayarı güncellenemedi: Bilinmeyen hata");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // The refused click asked for off, so the switch must still be on.
    EXPECT_TRUE(screen->isMasterOn());
}

TEST(EmailOperations, SmallScreenForm)
{
    PanelWorld w;
    w.store("email_sending_enabled", "true");
    EmailOperationsScreen* screen = w.email(false);
    ASSERT_EQ(screen->kindCards().size(), 11);
    EXPECT_EQ(screen->findChild<QLabel*>("messagingNoteText"), nullptr) << "no note on small screens";
    // The warning that the test buttons send real messages must be there on small screens too,
    // where the note is left out.
    EXPECT_EQ(screen->findChild<QLabel*>("messagingWarning")->text(), "Test butonları gerçek E-posta gönderir");
    ASSERT_TRUE(waitUntil([&] { return w.previewsShown(screen); }));
    w.shot(screen, "email_operations_small.png");
}
