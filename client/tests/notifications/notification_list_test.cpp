// The user's notification list through the real backend: the cards as the
// stream gives them (a kind the program does not know shows as a generic
// card), a tap marks read, a swipe deletes, the bar's action marks all read;
// failures of each show their texts. Also the relative times and the icons.
#include "notifications_world.h"

#include "screens/notifications/notifications_screen.h"
#include "services/notification_service.h"
#include "services/supabase/supabase_notification_service.h"

#include "layouts/icon_widgets.h"

#include <QMouseEvent>

using namespace notifications_test;

namespace {

// The members run before the constructor's body: the customer is signed in, the id is looked up,
// and then the table is emptied. Tests add their rows before open(), so the first load finds them
// and row counts are exact.
struct ListWorld : MessagingWorld {
    const DemoAccount& customer = signIn("buildingManager");
    QString userId = idOf(customer);

    // the demo firm's own notifications make way for the test's
    ListWorld() { b.server.sql("DELETE FROM public.notifications"); }

    // minutesAgo sets created_at and with it the place in the list, where a smaller number is
    // higher up. The type goes in as plain text, which lets a test store a kind the program does
    // not know. Returns the new row's id.
    QString addNotification(const QString& userIdOf, const QString& type, const QString& title, bool read, int minutesAgo)
    {
        return text("INSERT INTO public.notifications (user_id, type, title, message, is_read, created_at) "
                    "VALUES ($1::uuid, $2, $3, 'Mesaj ' || $3, $4::boolean, now() - make_interval(mins => $5::int)) "
                    "RETURNING id",
                    {userIdOf.toUtf8(), type.toUtf8(), title.toUtf8(), read ? "true" : "false",
                     QByteArray::number(minutesAgo)});
    }
    NotificationsScreen* open()
    {
        auto* screen = new NotificationsScreen(userId, b.registry.get<NotificationService>(), ScreenContext::page(&b.registry));
        show(screen);
        return screen;
    }
    // A trigger that refuses the given change of the notifications table.
    void refuse(const char* operation)
    {
        // One function serves both operations, hence OR REPLACE. The trigger has no such clause,
        // so refuse the same operation only once in a world. Inserts still work unless they are
        // refused too.
        b.server.sql("CREATE OR REPLACE FUNCTION public.test_refuse_notification() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$");
        b.server.sql(QByteArray("CREATE TRIGGER test_refuse_") + operation + " BEFORE " + operation +
                     " ON public.notifications FOR EACH ROW EXECUTE FUNCTION public.test_refuse_notification()");
    }
    // Drags a card to the left by the given number of pixels. The row must exist: rowOf() gives -1
    // for a missing title, and that has no rectangle to aim at.
    void swipe(NotificationListView* view, int row, int distance)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // Starts a quarter of the width right of the centre, which leaves more room for the way to
        // the left.
        QPoint at = rect.center() + QPoint(rect.width() / 4, 0);
        QWidget* port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, at);
        // Steps of 20 pixels, so that the view sees a drag and not a jump: a distance of 40 sends
        // moves at 0, 20 and 40. The last step reaches the full distance only for multiples of 20;
        // the release is at the full distance in any case.
        for (int moved = 0; moved <= distance; moved += 20) {
            // A move has no button of its own, but the left one must be given as held for it to
            // count as a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(at - QPoint(moved, 0)), port->mapToGlobal(QPointF(at - QPoint(moved, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, {}, at - QPoint(distance, 0));
    }
    void tap(NotificationListView* view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    }
    // The first row with the title, or -1. Titles must be unique within a test for the answer to
    // mean one notification.
    int rowOf(NotificationsScreen* s, const QString& title)
    {
        for (int r = 0; r < s->model()->rowCount(); ++r)
            if (s->model()->at(r).title == title)
                return r;
        return -1;
    }
};

} // namespace

TEST(NotificationRelativeTime, ThresholdsAndRounding)
{
    // A fixed present, so that the results do not depend on the clock.
    const QDateTime now = QDateTime::fromString("2026-03-01T12:00:00Z", Qt::ISODate);
    // Values are rounded, with limits between the units: 100 seconds are 1.67 minutes and read as
    // 2, 90 minutes read as 2 hours, and 1000 days are about 2.7 years and read as 3. The limit
    // goes before the rounding: 47 hours are nearly two days but still read as one. A time in the
    // future, the row with -30, reads as just now.
    const struct {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {
        {-30, "biraz önce"},           {44, "biraz önce"},        {45, "bir dakika önce"},
        {100, "2 dakika önce"},        {44 * 60, "44 dakika önce"}, {45 * 60, "bir saat önce"},
        {90 * 60, "2 saat önce"},      {30 * 3600, "bir gün önce"}, {47 * 3600, "bir gün önce"},
        {3 * 86400, "3 gün önce"},     {45 * 86400, "bir ay önce"}, {100 * 86400, "3 ay önce"},
        {400 * 86400, "bir yıl önce"}, {1000 * 86400, "3 yıl önce"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(NotificationsScreen::relativeTime(now.addSecs(-c.secondsAgo), now), QString::fromUtf8(c.text));
    }
}

TEST(NotificationIcons, EveryKindHasItsIcon)
{
    const struct {
        NotificationType type;
        const char* icon;
    } cases[] = {{NotificationType::issueStatusChanged, "sync"},      {NotificationType::maintenanceStarted, "play_circle_fill"},
                 {NotificationType::other, "notifications"},          {NotificationType::contractExpiring, "schedule"},
                 {NotificationType::contractExpiringSoon, "schedule"}, {NotificationType::contractExpired, "warning"},
                 {NotificationType::documentExpiration, "warning_amber"}, {NotificationType::contractUpdated, "edit_document"}};
    // These kinds are checked for their exact icon.
    for (const auto& c : cases)
        EXPECT_EQ(NotificationsScreen::iconOf(c.type), QString::fromLatin1(c.icon));
    // Runs over the whole list of kinds, so a kind added later without an icon fails here even if
    // nobody extends the table.
    for (NotificationType type : allNotificationTypes())
        EXPECT_FALSE(NotificationsScreen::iconOf(type).isEmpty());
}

TEST(NotificationList, ShowsOwnCardsAnUnknownKindAndMarksReadOnTap)
{
    ListWorld w;
    const QString unread = w.addNotification(w.userId, "maintenanceStarted", "Bakım başladı", false, 5);
    // 60 * 30 minutes are 30 hours, which puts this card last.
    const QString read = w.addNotification(w.userId, "other", "Okunmuş", true, 60 * 30);
    // two lines of message: the time goes under them, not over
    w.text("UPDATE public.notifications SET message = 'Moda Sitesi A Blok asansörünün aylık bakımı tamamlandı; "
           "kabin kapısı kontağı değiştirildi ve fren balataları kontrol edildi.' WHERE id = $1::uuid RETURNING id",
           {read.toUtf8()});
    w.addNotification(w.userId, "brandNewKind", "Yeni tür", false, 1);
    // Belongs to someone else, so the list must stop at three rows although four are stored.
    w.addNotification(w.idOf(w.account("technician")), "other", "Başkasının", false, 2);
    NotificationsScreen* screen = w.open();
    ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "list" && screen->model()->rowCount() == 3; }))
        << screen->bodyState().toStdString() << " " << screen->messageText().toStdString();
    EXPECT_EQ(screen->model()->at(0).title, "Yeni tür") << "newest first";
    EXPECT_EQ(screen->model()->at(0).type, NotificationType::other) << "an unknown kind reads as a generic notification";
    EXPECT_EQ(w.rowOf(screen, "Başkasının"), -1);
    w.shot(screen, "notifications_list_small.png");

    // a read card makes no change; an unread one is marked read and the page stays
    const QString readBefore = w.text("SELECT updated_at::text FROM public.notifications WHERE id = $1::uuid", {read.toUtf8()});
    // The read card is tapped first. By the time the second tap's change is in the table, a
    // needless write from the first would already have been sent.
    w.tap(screen->listView(), w.rowOf(screen, "Okunmuş"));
    w.tap(screen->listView(), w.rowOf(screen, "Bakım başladı"));
    ASSERT_TRUE(waitUntil([&] {
        return w.text("SELECT is_read::text FROM public.notifications WHERE id = $1::uuid", {unread.toUtf8()}) == "true";
    }));
    EXPECT_EQ(w.text("SELECT updated_at::text FROM public.notifications WHERE id = $1::uuid", {read.toUtf8()}), readBefore);
    EXPECT_EQ(w.navigator.top(), screen) << "a tap opens nothing";
}

TEST(NotificationList, SwipeDeletesAndMarkAllReadsAll)
{
    ListWorld w;
    const QString gone = w.addNotification(w.userId, "issueApproved", "Silinecek", false, 3);
    w.addNotification(w.userId, "other", "Kalan", false, 4);
    NotificationsScreen* screen = w.open();
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 2; }));

    // The 40 pixels stay under the distance that deletes, and the 200 of the next swipe are over
    // it.
    w.swipe(screen->listView(), w.rowOf(screen, "Kalan"), 40); // too short: stays
    EXPECT_EQ(screen->model()->rowCount(), 2);
    w.swipe(screen->listView(), w.rowOf(screen, "Silinecek"), 200);
    // Checked without a wait: the row must leave the model on release, before the backend has
    // answered.
    EXPECT_EQ(w.rowOf(screen, "Silinecek"), -1) << "leaves the list at once";
    EXPECT_EQ(w.snackUntil(screen, "Bildirim silindi"), "Bildirim silindi");
    // The message is shown after the deletion, so the table can be read without another wait.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE id = $1::uuid", {gone.toUtf8()}), 0);

    screen->findChild<QWidget*>("notificationsMarkAll")->setFocus();
    QTest::mouseClick(screen->findChild<IconButton*>("notificationsMarkAll"), Qt::LeftButton);
    EXPECT_EQ(w.snackUntil(screen, "Tüm bildirimler okundu olarak işaretlendi"), "Tüm bildirimler okundu olarak işaretlendi");
    // "Kalan" was stored unread, so the zero here needs a real change to its row.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid AND NOT is_read", {w.userId.toUtf8()}), 0);
}

TEST(NotificationList, FailuresShowTheirTexts)
{
    const struct {
        const char* name;
        // The operation the trigger refuses. A tap and marking all are both updates, so they
        // differ only in the text they show.
        const char* refused;
        const char* expected;
    } cases[] = {{"tap", "UPDATE", "Bildirim işlenirken bir hata oluştu"},
                 {"swipe", "DELETE", "Bildirim silinirken bir hata oluştu"},
                 {"mark all", "UPDATE", "Bildirimler işaretlenirken bir hata oluştu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, as a trigger from the row before would otherwise stay in
        // place.
        ListWorld w;
        w.addNotification(w.userId, "other", "Bir", false, 3);
        NotificationsScreen* screen = w.open();
        ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
        // Set only after the card is shown, so that loading is not affected and just the user's
        // action fails.
        w.refuse(c.refused);
        if (QString::fromLatin1(c.name) == "tap")
            w.tap(screen->listView(), 0);
        else if (QString::fromLatin1(c.name) == "swipe")
            w.swipe(screen->listView(), 0, 200);
        else
            QTest::mouseClick(screen->findChild<IconButton*>("notificationsMarkAll"), Qt::LeftButton);
        EXPECT_EQ(w.snackUntil(screen, QString::fromUtf8(c.expected)), QString::fromUtf8(c.expected));
        // One check serves all three rows: the notification must still be stored, which covers the
        // swipe, and still be unread, which covers the tap and marking all.
        EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid AND NOT is_read",
                           {w.userId.toUtf8()}),
                  1);
    }
}

TEST(NotificationList, WithoutUserAndWithNoRows)
{
    ListWorld w;
    auto* none = new NotificationsScreen(std::nullopt, w.b.registry.get<NotificationService>(), ScreenContext::page(&w.b.registry));
    w.show(none);
    // Checked at once: without a user there is nothing to load and so nothing to wait for.
    EXPECT_EQ(none->messageText(), "Kullanıcı bilgisi bulunamadı");
    EXPECT_EQ(none->findChild<IconButton*>("notificationsMarkAll"), nullptr) << "no app bar";
    // Takes the first page away before the next one is opened.
    w.navigator.pop();

    NotificationsScreen* empty = w.open();
    ASSERT_TRUE(waitUntil([&] { return empty->bodyState() == "empty"; }));
    EXPECT_EQ(empty->messageText(), "Bildirim bulunmuyor");
    w.shot(empty, "notifications_empty_small.png");
    // the action also works on an empty list
    QTest::mouseClick(empty->findChild<IconButton*>("notificationsMarkAll"), Qt::LeftButton);
    EXPECT_EQ(w.snackUntil(empty, "Tüm bildirimler okundu olarak işaretlendi"), "Tüm bildirimler okundu olarak işaretlendi");
}

// A long session's notifications: more than the kept number stored, then
// more arriving live while the list is open. The list holds the newest ones
// only, newest first; each live one goes on top and the oldest shown one
// goes; a change to one no longer kept does not bring it back. Every row
// stays stored.
TEST(NotificationList, ALongSessionKeepsTheNewestNotificationsAsMoreArriveLive)
{
    ListWorld w;
    // Taken from the service, so that most of the numbers below follow when the limit changes.
    constexpr int kept = SupabaseNotificationService::kKeptNotifications;
    const QByteArray user = w.userId.toUtf8();
    // "Eski 000" the newest of the stored ones, each older one a minute earlier
    w.text("INSERT INTO public.notifications (user_id, type, title, message, created_at) "
           "SELECT $1::uuid, 'other', 'Eski ' || lpad(i::text, 3, '0'), 'Mesaj', now() - make_interval(mins => 1000 + i) "
           "FROM generate_series(0, $2::int - 1) i RETURNING 1",
           {user, QByteArray::number(kept + 40)});
    NotificationsScreen* screen = w.open();
    // The row must exist, which is why the waits below test rows() before they ask for title(0).
    const auto title = [screen](int row) { return screen->model()->at(row).title; };
    const auto rows = [screen] { return screen->model()->rowCount(); };
    // There are 40 more rows stored than are kept, so reaching exactly this count shows that the
    // first load is limited as well.
    ASSERT_TRUE(waitUntil([&] { return rows() == kept; })) << rows();
    EXPECT_EQ(title(0), "Eski 000");
    // The names are padded to three digits, like lpad in the insert above, and counted from 000,
    // so the last one kept has the number kept - 1.
    EXPECT_EQ(title(kept - 1), QStringLiteral("Eski %1").arg(kept - 1, 3, 10, QLatin1Char('0')));

    // thirty arrive live, one after another
    for (int i = 1; i <= 30; ++i)
        w.text("INSERT INTO public.notifications (user_id, type, title, message) VALUES ($1::uuid, 'other', $2, 'Canlı') "
               "RETURNING 1",
               {user, QStringLiteral("Canlı %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8()});
    // The newest on top means that all thirty have arrived, provided they came in order; the rows
    // below it are checked next.
    ASSERT_TRUE(waitUntil([&] { return rows() > 0 && title(0) == "Canlı 30"; })) << title(0).toStdString();
    EXPECT_EQ(rows(), kept);
    // The thirty live ones fill rows 0 to 29 with the latest first, so "Canlı 01" is at 29 and the
    // newest stored one follows at 30.
    EXPECT_EQ(title(29), "Canlı 01");
    EXPECT_EQ(title(30), "Eski 000");
    // With 30 places taken, kept - 30 of the old ones remain, numbered 000 to kept - 31.
    EXPECT_EQ(title(kept - 1), QStringLiteral("Eski %1").arg(kept - 31, 3, 10, QLatin1Char('0')));

    // a change to a notification that is no longer kept, then one more live one
    w.text("UPDATE public.notifications SET is_read = true WHERE title = 'Eski 230' RETURNING 1");
    w.text("INSERT INTO public.notifications (user_id, type, title, message) VALUES ($1::uuid, 'other', 'Canlı 31', "
           "'Canlı') RETURNING 1",
           {user});
    ASSERT_TRUE(waitUntil([&] { return rows() > 0 && title(0) == "Canlı 31"; })) << title(0).toStdString();
    EXPECT_EQ(rows(), kept);
    // This title is written out and does not follow the limit. It must be stored, so at most kept
    // + 39, and already dropped, so at least kept - 30. With 230 that holds for limits from 191 to
    // 260; outside that range choose another number.
    EXPECT_EQ(w.rowOf(screen, "Eski 230"), -1) << "a change brought back one no longer kept";
    // The 31st live one pushes out one more, so the last old one is now kept - 32.
    EXPECT_EQ(title(kept - 1), QStringLiteral("Eski %1").arg(kept - 32, 3, 10, QLatin1Char('0')));
    // Dropping a row from the list deletes nothing: the kept + 40 rows from the start and the 31
    // live ones are all still in the table.
    EXPECT_EQ(w.number("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid", {user}), kept + 40 + 31);
}
