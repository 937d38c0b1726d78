// Sending notifications to technicians through the real backend: the
// technicians list, the form's checks, a sending to all or to one (rows,
// the sending log, the texts), a recipient whose notification cannot be
// stored, and the history of the log.
#include "notifications_world.h"

#include "components/busy_button.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "components/toggle_switch.h"
#include "screens/notifications/send_technician_notification_screen.h"
#include "services/create_check.h"
#include "support/first_answers.h"
#include "support/widget_finders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace notifications_test;

namespace {

// Drives the manager's sending form and the history of sendings against the real backend, and
// compares what the widgets say with the rows SQL finds. SendWorld signs a manager in and builds
// the form; its finders look a control up again at each call, so the tests keep no widget pointers
// between steps. A test opens the screen, waits until the technicians have arrived, sets the
// recipient and the texts, clicks send and then reads snack bar, table and log. Choosing a
// technician before that wait would find no entry to choose.
struct SendWorld : MessagingWorld {
    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit SendWorld(bool heldInFront = false) : MessagingWorld(heldInFront) {}
    // Members are initialised in the order they are declared, so the sign-in has run by the time
    // idOf reads the account below. Moving managerId above this line would read a reference that
    // is not bound yet.
    const DemoAccount& manager = signIn("manager");
    QString managerId = idOf(manager);
    int historyOpened = 0;

    // The last callback captures this world, so the world must outlive every screen that was given
    // these deps.
    SendTechnicianNotificationScreen::Deps deps()
    {
        return {&b.registry.get<NotificationHelperService>(), &b.registry.get<BackendClient>(),
                &b.registry.get<EdgeFunctionService>(), [this] { ++historyOpened; }};
    }
    // Returns while the technicians may still be loading; callers wait on isBusy() and
    // technicians(), or on the snack bar of a failed load. The desktop form is shown directly at
    // its own size, the phone page through the world's show().
    SendTechnicianNotificationScreen* open(bool desktop = false)
    {
        auto* screen = new SendTechnicianNotificationScreen(
            deps(), desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::sendTechnicianNotification, &b.registry)
                            : ScreenContext::page(&b.registry));
        if (desktop) {
            screen->resize(1100, 760);
            screen->show();
        } else {
            show(screen);
        }
        return screen;
    }
    // Counts by role and is_active, which makes it the expected length of the form's list as well
    // as the expected number of rows after a sending to all.
    qint64 activeTechnicians() { return number("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active"); }
    // The form's controls as the manager sees them.
    static TextInput* titleField(QWidget* s) { return test::shownChild<TextInput>(s, "sendTitle"); }
    static TextInput* messageField(QWidget* s) { return test::shownChild<TextInput>(s, "sendMessage"); }
    static EnumDropdown* kindField(QWidget* s) { return test::shownChild<EnumDropdown>(s, "sendKind"); }
    // shown only while sending to one; its state is read while hidden too
    static EnumDropdown* technicianField(QWidget* s) { return s->findChild<EnumDropdown*>("sendTechnician"); }
    static QAbstractButton* sendButton(QWidget* s) { return test::buttonNamed(s, "Bildirimi Gönder"); }
    // Goes through the finders for shown controls, so both fields must be visible at the time. It
    // replaces the old texts, which lets several sendings follow each other on one screen.
    void fill(QWidget* s, const QString& title, const QString& message)
    {
        titleField(s)->setText(title);
        messageField(s)->setText(message);
    }
    // "Tüm teknisyenlere gönder" switched by a click where it is not already so.
    static void sendToAll(QWidget* s, bool on)
    {
        auto* toAll = test::shownChild<ToggleSwitch>(s, "sendToAll");
        // A fatal assertion inside a helper returns from the helper alone; the calling test runs
        // on. The null check still has to stand before isChecked(), which would otherwise be
        // called on no widget.
        ASSERT_NE(toAll, nullptr);
        if (toAll->isChecked() != on)
            QTest::mouseClick(toAll, Qt::LeftButton);
        // Read straight after the click, so the switch must take its new state within the click
        // itself and not at the end of an animation.
        ASSERT_EQ(toAll->isChecked(), on);
    }
    // The entries carry the technician's id as their item data. An id that is not in the list
    // gives index -1, which leaves the box with nothing selected, so the list has to be loaded
    // first.
    void chooseTechnician(QWidget* s, const QString& id)
    {
        QComboBox* box = technicianField(s)->comboBox();
        box->setCurrentIndex(box->findData(id));
    }
};

} // namespace

// Runs three refused forms on one screen in turn. Each row names the expected error of all three
// fields, so an error left over from the row before fails the test too: the third row expects the
// title and message errors of the first two to be gone.
TEST(SendTechnicianNotification, FormChecksBeforeSending)
{
    SendWorld w;
    SendTechnicianNotificationScreen* screen = w.open();
    // Both halves are needed: a screen can be idle with no technicians, and the size compared next
    // would then be wrong.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !screen->technicians().isEmpty(); }));
    EXPECT_EQ(screen->technicians().size(), w.activeTechnicians());
    const struct {
        const char* name;
        QString title;
        QString message;
        bool toAll;
        QString titleError, messageError, technicianError;
    } cases[] = {
        {"blank title", "   ", "Mesaj", true, "Başlık alanı boş bırakılamaz", "", ""},
        {"blank message", "Başlık", "  ", true, "", "Mesaj alanı boş bırakılamaz", ""},
        {"no technician chosen", "Başlık", "Mesaj", false, "", "", "Lütfen bir teknisyen seçin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two rows send to all, where a technician is not asked for; the third sends to
        // one with nobody chosen, so that the recipient is the one thing wrong with it.
        w.sendToAll(screen, c.toAll);
        w.fill(screen, c.title, c.message);
        QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
        // The errors are read with no wait after the click, so these checks have to be made in the
        // form itself, before any request is answered.
        EXPECT_EQ(w.titleField(screen)->errorText(), c.titleError);
        EXPECT_EQ(w.messageField(screen)->errorText(), c.messageError);
        EXPECT_EQ(w.technicianField(screen)->errorText(), c.technicianError);
    }
    // The two titles in the list are those of the three rows above, so a count of 0 covers every
    // one of the refused sendings.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE title IN ('Başlık', '   ')"), 0);
    // Counts the whole table without a filter, which relies on the demo firm starting with no
    // logged sendings.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.manager_notification_logs"), 0);
}

// Sends twice from one screen, first to all and then to one technician, and follows each sending
// into the notifications and the log. What the form clears (the texts) and what it keeps (kind and
// recipient) is part of the expectation.
TEST(SendTechnicianNotification, ToAllThenToOneWithTheLog)
{
    SendWorld w;
    SendTechnicianNotificationScreen* screen = w.open(true);
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !screen->technicians().isEmpty(); }));
    w.shot(screen, "send_technician_notification_desktop.png");
    w.kindField(screen)->setValue(QStringLiteral("maintenanceReminder"));
    w.fill(screen, "Bakım haftası", "Bu hafta periyodik bakımlar");
    QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
    EXPECT_EQ(w.snackUntil(screen, "Bildirim başarıyla gönderildi"), "Bildirim başarıyla gönderildi");
    // The join keeps technicians' rows only and the count must equal that of the active ones, so
    // one person left out or served twice changes the number.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications n JOIN public.profiles p ON p.id = n.user_id "
                       "WHERE n.title = 'Bakım haftası' AND n.type = 'maintenanceReminder' AND p.role = 'technician'"),
              w.activeTechnicians());
    // Joining the columns with || checks three of them in one comparison. A NULL in any of them
    // makes the whole value NULL, so a column left unfilled fails here as well.
    EXPECT_EQ(w.text("SELECT notification_type || '|' || recipients || '|' || manager_id FROM public.manager_notification_logs"),
              "maintenanceReminder|all_technicians|" + w.managerId);
    EXPECT_EQ(w.titleField(screen)->text(), "");
    EXPECT_EQ(w.messageField(screen)->text(), "");
    EXPECT_EQ(w.kindField(screen)->value().toString(), "maintenanceReminder") << "the kind stays";

    const QString chosen = screen->technicians().last().id;
    w.sendToAll(screen, false);
    w.chooseTechnician(screen, chosen);
    w.fill(screen, "Tek kişi", "Sadece sana");
    QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
    // The expected text is the same as after the first sending, so snackUntil could be satisfied
    // by the bar still standing from it. nextSnack asks for a bar other than the one it finds at
    // its start.
    EXPECT_EQ(w.nextSnack(screen), "Bildirim başarıyla gönderildi");
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE title = 'Tek kişi'"), 1);
    EXPECT_EQ(w.text("SELECT user_id::text FROM public.notifications WHERE title = 'Tek kişi'"), chosen);
    // For a single recipient the log holds the technician's id where a sending to all writes
    // all_technicians.
    EXPECT_EQ(w.text("SELECT recipients FROM public.manager_notification_logs WHERE title = 'Tek kişi'"), chosen);
    EXPECT_EQ(w.technicianField(screen)->value().toString(), chosen) << "the recipient stays";
}

// A recipient whose notification is refused is named; the others still get theirs.
TEST(SendTechnicianNotification, RecipientFailuresAreReported)
{
    SendWorld w;
    SendTechnicianNotificationScreen* screen = w.open();
    // Two technicians are the least that can show a partial success: one is refused and at least
    // one other must still be reached.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && screen->technicians().size() >= 2; }));
    const auto refused = screen->technicians().first();
    // The id is joined into the text because the body of a function between the $$ marks is a
    // string constant and takes no statement parameters. RAISE EXCEPTION makes the whole INSERT
    // statement fail, so the others' rows can be there only if they were inserted by other
    // statements.
    w.b.server.sql(QByteArray("CREATE FUNCTION public.test_refuse_one() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                              "IF NEW.user_id = '") + refused.id.toUtf8() +
                   "'::uuid THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$");
    w.b.server.sql("CREATE TRIGGER test_refuse_one BEFORE INSERT ON public.notifications FOR EACH ROW "
                   "EXECUTE FUNCTION public.test_refuse_one()");
    w.fill(screen, "Kısmi", "Bazılarına");
    QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
    // With five technicians and one refused, the text reads that 4 were reached and then names the
    // refused one.
    const QString expected = QStringLiteral("Bildirim %1 teknisyene gönderildi; gönderilemeyenler: %2")
                                 .arg(screen->technicians().size() - 1)
                                 .arg(refused.name);
    EXPECT_EQ(w.snackUntil(screen, expected), expected);
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE title = 'Kısmi'"), screen->technicians().size() - 1);
    // A sending that reached some of the technicians is logged, and as one row, not one for each
    // recipient.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.manager_notification_logs WHERE title = 'Kısmi'"), 1);

    // nobody reached: no success, no log entry
    w.sendToAll(screen, false);
    // Now the sole recipient is the one the trigger refuses, so the same failure leaves nobody
    // reached.
    w.chooseTechnician(screen, refused.id);
    w.fill(screen, "Hiç", "Kimseye");
    QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
    EXPECT_EQ(w.snackUntil(screen, "Bildirim gönderilemedi: " + refused.name), "Bildirim gönderilemedi: " + refused.name);
    EXPECT_EQ(w.titleField(screen)->text(), "Hiç") << "the texts stay for another try";
    EXPECT_EQ(w.number("SELECT count(*) FROM public.manager_notification_logs WHERE title = 'Hiç'"), 0);
}

// The notification is stored but every answer to it is lost, its send's and
// its check's: the screen says it is checking, then that the result is not
// known yet (never to try again), and keeps the texts; pressing again finds
// the stored one under the id the screen keeps, and the technician has one.
TEST(SendTechnicianNotification, ANotificationWhoseAnswersWereLostIsCheckedAndStoredOnce)
{
    SendWorld w(true);
    SendTechnicianNotificationScreen* screen = w.open();
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !screen->technicians().isEmpty(); }));
    const QString chosen = screen->technicians().first().id;
    w.sendToAll(screen, false);
    w.chooseTechnician(screen, chosen);
    w.fill(screen, "Yağ değişimi", "Yarın sabah A Blok");
    // Filters on title and recipient together, so it counts this one notification however many
    // others the firm holds. It is used twice, after the lost answers and after the second press.
    const QByteArray stored = "SELECT count(*) FROM public.notifications WHERE title = 'Yağ değişimi' AND user_id = '" +
                              chosen.toUtf8() + "'::uuid";
    const QString request = QStringLiteral("POST /rest/v1/notifications");
    // Set after the technicians are loaded and just before the click, so the opening of the page
    // is not held up.
    w.b.held->holdAnswersTo(request);
    QStringList shown;
    // The checking text is soon replaced by the next one, so it is not waited for but collected:
    // each request that passes notes the bar showing at that moment. The screen is the context
    // object, which ends the connection with it.
    QObject::connect(w.b.held.get(), &test::HeldReplies::requestPassed, screen, [&] {
        if (SnackBar* bar = SnackBar::currentIn(screen))
            shown.append(bar->message());
    });
    QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
    // Answers are lost for as long as the screen is busy, which takes in the repeated requests of
    // its check and not just the first send.
    ASSERT_TRUE(test::loseAnswersWhile(
        *w.b.held, [&] { return int(w.b.held->seen().count(request)); }, [&] { return screen->isBusy(); }));
    const QString unknown = CreateCheck::unknownText(QStringLiteral("Sunucu zamanında yanıt vermedi."));
    EXPECT_EQ(w.snackUntil(screen, unknown), unknown);
    EXPECT_TRUE(shown.contains(CreateCheck::checking)) << shown.join(" | ").toStdString();
    EXPECT_EQ(w.titleField(screen)->text(), "Yağ değişimi") << "the texts stay";
    // The row is in the table although the screen could not learn of it; this is the state the
    // second press has to cope with.
    EXPECT_EQ(w.number(stored), 1);

    QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
    EXPECT_EQ(w.snackUntil(screen, "Bildirim başarıyla gönderildi"), "Bildirim başarıyla gönderildi");
    EXPECT_EQ(w.number(stored), 1) << "pressing again stored a second notification";
    // The texts are cleared now, once the success is known, and not after the unknown result
    // above.
    EXPECT_EQ(w.titleField(screen)->text(), "");
}

TEST(SendTechnicianNotification, TechniciansThatCannotBeLoaded)
{
    const struct {
        const char* name;
        QJsonObject reply;
        bool fault;
        QString expected;
    } cases[] = {
        {"error member with success", {{"success", true}, {"error", ""}, {"technicians", QJsonArray()}}, false,
         "Teknisyenler yüklenirken bir hata oluştu: Exception: Edge Function error: "},
        {"no list", {{"success", true}}, false, "Teknisyenler yüklenirken bir hata oluştu: Exception: Invalid response from Edge Function"},
        {"empty list", {{"success", true}, {"technicians", QJsonArray()}}, false, "Sistemde aktif teknisyen bulunamadı"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, because the prepared answer must be in place before the screen
        // opens and starts its load.
        SendWorld w;
        w.b.server.answerAction("manager-operations", "getTechnicians", c.reply);
        SendTechnicianNotificationScreen* screen = w.open();
        EXPECT_EQ(w.snackUntil(screen, c.expected), c.expected);
        EXPECT_TRUE(screen->technicians().isEmpty());
        // Reads the last entry, so other entries may stand before it. In a box without entries the
        // index is -1, the text comes back empty and the comparison fails without a crash.
        EXPECT_EQ(w.technicianField(screen)->comboBox()->itemText(w.technicianField(screen)->comboBox()->count() - 1),
                  "Teknisyen bulunamadı");
        // sending to all then reaches nobody and says so
        w.fill(screen, "Boş", "Kimse yok");
        QTest::mouseClick(w.sendButton(screen), Qt::LeftButton);
        EXPECT_EQ(w.snackUntil(screen, "Bildirim gönderilecek teknisyen bulunamadı"), "Bildirim gönderilecek teknisyen bulunamadı");
        EXPECT_EQ(w.number("SELECT count(*) FROM public.manager_notification_logs"), 0);
    }
}

TEST(ManagerNotificationHistory, ListsTheManagersOwnSendings)
{
    SendWorld w;
    // A second manager of the same firm, whose sending must stay out of this manager's list.
    const QString other = w.idOf(w.account("manager", 1));
    // The other manager's row is dated now(), later than both of the signed-in manager's rows. If
    // the list were not limited to the own sendings, that row would stand first and the size would
    // be 3.
    w.b.server.sql("INSERT INTO public.manager_notification_logs (manager_id, notification_type, title, message, recipients, created_at) "
                   "VALUES ($1::uuid, 'other', 'Genel duyuru', 'Herkese', 'all_technicians', '2026-03-01T14:05:00Z'), "
                   "($1::uuid, 'systemUpdate', 'Tek teknisyen', NULL, '0123456789abcdef', '2026-03-02T09:00:00Z'), "
                   "($2::uuid, 'other', 'Başka müdür', 'x', 'all_technicians', now())",
                   {w.managerId.toUtf8(), other.toUtf8()});
    auto* screen = new ManagerNotificationHistoryScreen(w.b.registry.get<BackendClient>(), ScreenContext::page(&w.b.registry));
    w.show(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    ASSERT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(screen->rows()[0].value("title"), "Tek teknisyen") << "newest first";
    QStringList texts;
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (l->isVisible())
            texts << l->text();
    const QString all = texts.join('\n');
    // Stored as 14:05 UTC and shown as 17:05, three hours later in the firm's zone.
    EXPECT_TRUE(all.contains("01.03.2026 - 17:05")) << all.toStdString();
    EXPECT_TRUE(all.contains("Tüm Teknisyenler"));
    EXPECT_TRUE(all.contains("Belirli Teknisyen (ID: 01234567...)"));
    // count() on a string list compares whole entries, so this counts the labels that are exactly
    // this heading. Two sendings are listed and one has a NULL message, which leaves 1.
    EXPECT_EQ(texts.count("Mesaj:"), 1) << "a sending without message shows no heading";
    EXPECT_FALSE(all.contains("Başka müdür"));
    w.shot(screen, "manager_notification_history_small.png");

    // The id is cut to its first 8 characters and the dots follow in any case: 0123456789 becomes
    // 01234567..., while abc is shorter than 8 and stays whole before its dots.
    const struct {
        QString in, out;
    } formats[] = {{"all_technicians", "Tüm Teknisyenler"}, {"abc", "Belirli Teknisyen (ID: abc...)"},
                   {"0123456789", "Belirli Teknisyen (ID: 01234567...)"}};
    for (const auto& f : formats)
        EXPECT_EQ(ManagerNotificationHistoryScreen::formatRecipients(f.in), f.out);
    EXPECT_EQ(ManagerNotificationHistoryScreen::formatDateTime("2026-03-01T14:05:00+00:00"), "01.03.2026 - 17:05")
        << "in the firm's zone";
}

// First a load that finds nothing, which must not be taken for an error, then one the database
// refuses on the same screen.
TEST(ManagerNotificationHistory, FailedAndEmptyLoads)
{
    SendWorld w;
    auto* screen = new ManagerNotificationHistoryScreen(w.b.registry.get<BackendClient>(), ScreenContext::page(&w.b.registry));
    w.show(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_FALSE(screen->errorText());
    w.shot(screen, "manager_notification_history_empty_small.png");
    // a refused read shows only the error and the retry
    w.b.server.sql("REVOKE EXECUTE ON FUNCTION public.get_manager_notification_logs(uuid) FROM authenticated");
    // Runs the load again directly and waits for its end, so the error can be read on the next
    // line without polling.
    test::waitFor(screen->loadNotificationLogs());
    EXPECT_EQ(screen->errorText().value_or(""), "Bildirim geçmişi yüklenirken bir hata oluştu");
}
