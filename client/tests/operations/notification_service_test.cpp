/*
 * Exercises the notification services against a Postgres database, with the realtime stream and
 * its supervisor replaced by fakes that the tests drive by hand. Rows are seeded with direct SQL
 * or written through the services, and results are then read back from the tables, the stream
 * listeners and the captured log. The first fixture covers reading, writing and streaming
 * notifications under the row rules of the signed-in user, so `switchTo` has to come before the
 * call whose rights are being tested. The second fixture adds the sender on top, which writes a
 * notification row and then queues a push in `internal.outbox`. Services report failures as
 * exceptions with exact user-facing texts, while the sender logs them and lets the caller carry
 * on.
 */
#include "field_fixture.h"

#include "assets/realtime_fakes.h"
#include "services/notification_helper_service.h"
#include "services/notification_service.h"
#include "services/simplified_device_token_service.h"
#include "services/supabase/supabase_notification_service.h"
#include "utils/date_time_utils.h"
#include "utils/uuid.h"
#include "support/wait_for.h"

#include <QMap>
#include <QTest>

using namespace field_test;

namespace {

// Members are built in declaration order and destroyed in reverse. The supervisor must come first
// because the backend service gets its address, and the backend service must come before
// `notifications`, which is built from a reference to it.
class NotificationTest : public FieldTest {
protected:
    FakeRealtimeSupervisor supervisor;
    // Held by pointer so that a test can destroy the service early and check what its registered
    // callback does afterwards.
    std::unique_ptr<SupabaseNotificationService> backendService =
        std::make_unique<SupabaseNotificationService>(*client, &streams, &supervisor);
    NotificationService notifications{*backendService};

    // Inserts the row directly, without going through the service, and returns its id. `type` is
    // plain text here, so a test can store a kind the enum does not have. An empty `relatedId` is
    // sent as a default `PgParam` rather than as empty text.
    QString addNotification(const TestUser& to, const QString& title, const QString& type = "other",
                            const QString& relatedId = {})
    {
        return sqlText("INSERT INTO public.notifications (user_id, type, title, message, related_id) "
                       "VALUES ($1::uuid, $2, $3, 'metin', $4) RETURNING id",
                       {to.id.toUtf8(), type.toUtf8(), title.toUtf8(),
                        relatedId.isEmpty() ? backend::PgParam() : backend::PgParam(relatedId.toUtf8())});
    }

    // Records one entry per emission, each holding the titles of that emission. An empty answer
    // still adds an entry, so the size counts emissions and not notifications. The lambda holds
    // its own `shared_ptr`, so the list stays valid even when a caller drops the returned one.
    std::shared_ptr<QList<QStringList>> listen(const std::shared_ptr<NotificationListChannel>& channel)
    {
        auto heard = std::make_shared<QList<QStringList>>();
        channel->listen(nullptr, [heard](const QList<AppNotification>& list) {
            QStringList titles;
            for (const AppNotification& n : list)
                titles.append(n.title);
            heard->append(titles);
        });
        return heard;
    }
};

} // namespace

TEST_F(NotificationTest, OneStreamCarriesEachAnswerAndEveryDelivery)
{
    addNotification(technician, "Teknisyene");
    addNotification(customerA, "A'ya");
    switchTo(technician);
    const auto first = notifications.getUserNotifications(technician.id);
    auto heard = listen(first);
    ASSERT_TRUE(spinUntil([&] { return !heard->isEmpty(); }));
    EXPECT_EQ(heard->first(), QStringList{"Teknisyene"});

    // another user's call: the same stream, and its answer reaches this listener too
    const auto second = notifications.getUserNotifications(customerA.id);
    // Compares the channel pointers: asking for a different user must hand back the very same
    // channel object.
    EXPECT_EQ(second.get(), first.get());
    ASSERT_TRUE(spinUntil([&] { return heard->size() == 2; }));
    EXPECT_TRUE(heard->at(1).isEmpty()) << "the row rules keep A's notification from the technician";
    auto late = listen(first);
    // Silence cannot be waited for with a condition, so the loop spins for a fixed 100 ms to give
    // a wrongly replayed answer time to show up.
    spinFor(100);
    EXPECT_TRUE(late->isEmpty()) << "a later listener does not get earlier answers";

    // deliveries: the rows this user may see, whatever the stream's table holds
    streams.deliver("notifications");
    // Checked straight after `deliver` without waiting, so this relies on the fake reaching the
    // listeners before it returns.
    ASSERT_EQ(late->size(), 1);
    EXPECT_EQ(late->first(), QStringList{"Teknisyene"});
    // The table holds two rows, the technician's and A's, yet the service's cached list has one:
    // the row rules apply to deliveries as well as to reads.
    EXPECT_EQ(backendService->currentList().size(), 1);
}

// A row of a kind the program does not know reads as "other": the list
// keeps it and every other row, on the read and on the delivery alike.
TEST_F(NotificationTest, ARowOfAnUnknownKindReadsAsOtherAndKeepsTheList)
{
    const QString related = "bakim-1";
    addNotification(manager, "Okunur", "maintenanceStarted", related);
    // Differs from the known kind only in its capital M, which shows that kinds are matched
    // case-sensitively.
    addNotification(manager, "Bilinmeyen", "MaintenanceStarted", related);
    const QList<AppNotification> read = test::waitFor(notifications.getNotificationsByRelatedId(related));
    ASSERT_EQ(read.size(), 2);
    // Keyed by title so the checks do not depend on the order in which the rows come back.
    QMap<QString, NotificationType> typeOf;
    for (const AppNotification& n : read)
        typeOf.insert(n.title, n.type);
    EXPECT_EQ(typeOf.value("Okunur"), NotificationType::maintenanceStarted);
    EXPECT_EQ(typeOf.value("Bilinmeyen"), NotificationType::other);
    auto heard = listen(notifications.getUserNotifications(manager.id));
    streams.deliver("notifications");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard->isEmpty(); }, test::kPatienceMs));
    // Uses `last()` because the call's own answer and the delivery both land in `heard`, so there
    // may be more than one entry by now.
    EXPECT_TRUE(heard->last().contains("Bilinmeyen")) << heard->last().join(", ").toStdString();
    EXPECT_TRUE(heard->last().contains("Okunur"));

    // a delivered row without is_read reads as unread
    auto delivered = std::make_shared<QList<AppNotification>>();
    // Listens directly rather than through `listen`, which keeps titles and would lose `isRead`.
    backendService->getUserNotifications(manager.id)->listen(nullptr, [delivered](const QList<AppNotification>& l) {
        delivered->append(l);
    });
    // The call's own answer has to arrive and be cleared first; otherwise its rows would be
    // counted along with the delivered one and the size would not be 1.
    spinUntil([&] { return !delivered->isEmpty(); });
    delivered->clear();
    // Hands the service this exact row instead of the table's content, which makes it possible to
    // leave out `is_read`.
    streams.deliverRows("notifications", QJsonArray{QJsonObject{{"id", "n-1"}, {"type", "other"}, {"title", "t"},
                                                                {"message", "m"}, {"user_id", manager.id},
                                                                {"created_at", "2026-03-01T10:00:00Z"}}});
    ASSERT_EQ(delivered->size(), 1);
    EXPECT_FALSE(delivered->first().isRead);
}

TEST_F(NotificationTest, CreatedRowsTakeTheirExtrasAndTrueUtcTime)
{
    // One minute of slack on each side absorbs small clock differences between the test and the
    // database. A local time stored as UTC would still be caught: three hours is 10800 seconds,
    // far beyond the 60 allowed.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QString plain = test::waitFor(notifications.createNotification(
        {.userId = technician.id, .title = "Düz", .message = "m", .type = NotificationType::other, .category = "other"}));
    const QString prioritised = test::waitFor(notifications.createNotification({.userId = technician.id,
                                                                               .title = "Öncelikli",
                                                                               .message = "m",
                                                                               .type = NotificationType::newIssueAssigned,
                                                                               .category = "issue",
                                                                               .relatedId = "ariza-9",
                                                                               .priority = "high"}));
    QJsonObject row = rowOf("notifications", plain);
    EXPECT_EQ(row["category"], "other");
    EXPECT_TRUE(row["priority"].isNull());
    EXPECT_EQ(row["type"], "other");
    const QDateTime stored = *DateTimeUtils::parseIso(row["created_at"].toString());
    EXPECT_GT(stored, before);
    EXPECT_LT(stored, QDateTime::currentDateTimeUtc().addSecs(60)) << "not three hours ahead";
    row = rowOf("notifications", prioritised);
    EXPECT_EQ(row["priority"], "high");
    EXPECT_EQ(row["category"], "issue");
    EXPECT_EQ(row["related_id"], "ariza-9");

    // assigned_by goes into related_data; other extras replace the columns
    const AppNotification record{.id = Uuid::v4(), .type = NotificationType::other, .title = "Ek", .message = "m",
                                 .createdAt = QDateTime::currentDateTimeUtc(), .userId = technician.id};
    // Goes to the backend service because the extras are an argument there. The record says
    // `other` and the extra says `systemUpdate`, so the stored type is `systemUpdate`. The
    // comparison of `related_data` is exact, so `type` must not turn up in there as well.
    test::waitFor(backendService->addNotification(record, {{"assigned_by", manager.id}, {"type", "systemUpdate"}}));
    row = rowOf("notifications", record.id);
    EXPECT_EQ(row["related_data"], (QJsonObject{{"assigned_by", manager.id}}));
    EXPECT_EQ(row["type"], "systemUpdate");

    // a building manager may not write someone else's notification
    switchTo(customerA);
    // `errorOf` returns the text of the exception thrown while waiting. The whole string is
    // compared, so changing the wording in the service breaks this check.
    EXPECT_EQ(errorOf([&] {
                  test::waitFor(notifications.createNotification(
                      {.userId = technician.id, .title = "x", .message = "m", .category = "other"}));
              }),
              "Exception: Bildirim eklenirken bir hata oluştu");
}

TEST_F(NotificationTest, MarkingAndDeletingTouchOnlyTheUsersOwn)
{
    const QString mine = addNotification(technician, "Benim");
    addNotification(technician, "Benim de");
    const QString theirs = addNotification(otherTechnician, "Onun");
    switchTo(technician);
    test::waitFor(notifications.markAsRead(mine));
    // Another user's id is not an error for a single row: the call completes and changes nothing.
    // `markAllAsRead` with another user's id, further down, does throw.
    test::waitFor(notifications.markAsRead(theirs)); // nothing of theirs changes
    EXPECT_EQ(rowOf("notifications", mine)["is_read"], true);
    EXPECT_EQ(rowOf("notifications", theirs)["is_read"], false);
    test::waitFor(notifications.markAllAsRead(technician.id));
    // Of three rows, the technician's two are now read and the other technician's is not, which
    // leaves 1. The query has to see the rows of all users for this count to work, so `sqlText` is
    // not bound by the technician's row rules.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications WHERE NOT is_read"), "1");
    LogCapture log;
    EXPECT_EQ(errorOf([&] { test::waitFor(notifications.markAllAsRead(otherTechnician.id)); }),
              "Exception: Tüm bildirimler okundu olarak işaretlenirken bir hata oluştu");
    EXPECT_TRUE(log.contains("[ERROR] NotificationService - Error marking all notifications as read"));
    test::waitFor(notifications.deleteNotification(mine));
    // Deleting a foreign id also completes quietly. The next check shows that `Onun` survived
    // while `Benim` is gone.
    test::waitFor(notifications.deleteNotification(theirs));
    EXPECT_EQ(sqlText("SELECT string_agg(title, ',' ORDER BY title) FROM public.notifications"), "Benim de,Onun");
    // Without a session the single-row calls do throw, unlike the quiet no-op for someone else's
    // row while signed in.
    test::waitFor(client->auth().signOut());
    EXPECT_EQ(errorOf([&] { test::waitFor(notifications.markAsRead(mine)); }),
              "Exception: Bildirim okundu olarak işaretlenirken bir hata oluştu");
    EXPECT_EQ(errorOf([&] { test::waitFor(notifications.deleteNotification(mine)); }),
              "Exception: Bildirim silinirken bir hata oluştu");
}

TEST_F(NotificationTest, TheStreamIsRegisteredAndRecreatedByTheSupervisor)
{
    // No service method has been called yet, so the registration must happen while the service is
    // being constructed.
    ASSERT_TRUE(supervisor.registered.contains("notifications_stream"));
    EXPECT_EQ(streams.opened, 0) << "the whole table is not streamed before anyone listens";
    // Running the recreate operation before there is a listener must not open a stream as a side
    // effect.
    supervisor.registered["notifications_stream"]();
    EXPECT_EQ(streams.opened, 0) << "nor re-created";
    listen(backendService->getUserNotifications(technician.id));
    EXPECT_EQ(streams.opened, 1);
    listen(backendService->getUserNotifications(technician.id));
    EXPECT_EQ(streams.opened, 1) << "one stream for every listener";
    streams.fail("notifications", "socket closed");
    // A stream failure is passed to the supervisor under the registered name, followed by the
    // message. The stream is not reopened until the supervisor runs the operation.
    EXPECT_EQ(supervisor.errors, QStringList{"notifications_stream: socket closed"});
    LogCapture log;
    supervisor.registered["notifications_stream"]();
    EXPECT_TRUE(log.contains("[INFO] SupabaseNotificationService - Reinitializing notifications realtime subscription"));
    // `opened` is a running total and `live` counts current subscriptions. Two opened with one
    // live proves the old one was dropped and not left to deliver twice.
    EXPECT_EQ(streams.opened, 2);
    EXPECT_EQ(streams.live("notifications"), 1) << "the earlier subscription is cancelled";
    // after the service is gone the registered operation does nothing
    const auto recreate = supervisor.registered["notifications_stream"];
    // `notifications` was built from a reference to this object, so it must not be used in the
    // rest of this test.
    backendService.reset();
    recreate();
    EXPECT_EQ(streams.opened, 2);
}

// The sender ---------------------------------------------------------------------------------

namespace {

// Adds the sender with a controllable push registry. `registered` plays the registry's current
// entry, and setting it to null simulates a push sender that was never registered.
class NotificationSenderTest : public NotificationTest {
protected:
    NotificationPreferencesService preferences{*client};
    SimplifiedDeviceTokenService pushSender{*client, edge};
    SimplifiedDeviceTokenService* registered = &pushSender;
    int registrations = 0;
    bool registrationFails = false;
    // Both callbacks read the fixture through `this` when they are called, so a test can change
    // `registered` or `registrationFails` after the sender has been built. It is declared after
    // the services it is constructed from.
    NotificationHelperService sender{notifications, preferences, *client,
                                     PushSenderAccess{[this] { return registered; },
                                                      [this]() -> SimplifiedDeviceTokenService& {
                                                          // Counted before the possible throw, so failed
                                                          // attempts are included. A failed attempt also
                                                          // leaves `registered` as it was.
                                                          ++registrations;
                                                          if (registrationFails)
                                                              throw AppException("registry locked");
                                                          registered = &pushSender;
                                                          return pushSender;
                                                      }}};
    QString maintenanceId;

    // The insert runs before `switchTo`, and each test then starts signed in as the technician,
    // who acts as the person starting the maintenance.
    void SetUp() override
    {
        NotificationTest::SetUp();
        maintenanceId = sqlText("INSERT INTO public.maintenances (elevator_id) VALUES ('E-A') RETURNING id");
        switchTo(technician);
    }

    // Builds the objects in memory with just the fields set here. `maintenance.id` is the row from
    // `SetUp`, so calling this twice reports the same maintenance twice. Without a customer,
    // `building.manager` stays unset.
    void start(bool withCustomer = true)
    {
        Building building;
        building.name = "Çınar Apt.";
        if (withCustomer) {
            Customer customer;
            customer.id = customerA.id;
            building.manager = customer;
        }
        Elevator elevator;
        elevator.name = "A1";
        Maintenance maintenance;
        maintenance.id = maintenanceId;
        test::waitFor(sender.notifyMaintenanceStarted(maintenance, elevator, building));
    }

    // recipient name: message, in the order written
    QStringList rows()
    {
        // `coalesce` matters: joining text with a null priority gives null, and `string_agg` would
        // silently skip that row. With it, a row without priority ends in `/-]`. When there are no
        // rows the aggregate is null, and `SkipEmptyParts` turns that into a list of size 0
        // instead of 1.
        return sqlText("SELECT string_agg(p.name || ': ' || n.message || ' [' || n.type || '/' || "
                       "coalesce(n.priority, '-') || ']', ' | ' ORDER BY n.created_at, p.name) "
                       "FROM public.notifications n JOIN public.profiles p ON p.id = n.user_id")
            .split(" | ", Qt::SkipEmptyParts);
    }
    QStringList pushes()
    {
        // Reads the queued pushes in the order they were added. The recipient is stored as text,
        // hence the cast of the profile id for the join.
        return sqlText("SELECT string_agg(p.name || ' ' || (o.data -> 'data' ->> 'notification_type'), ' | ' "
                       "ORDER BY o.id) FROM internal.outbox o JOIN public.profiles p ON p.id::text = o.recipient "
                       "WHERE o.channel = 'push'")
            .split(" | ", Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(NotificationSenderTest, AStartGoesToTheCustomerThenAtMostFiveManagers)
{
    // With the fixture's own manager this makes six active managers, one more than the limit. Five
    // of them plus the customer give the 6 rows expected below. Which manager is left out is not
    // checked.
    for (int i = 1; i <= 5; ++i)
        createUser("manager", {}, {}, {}, QStringLiteral("Müdür %1").arg(i));
    createUser("manager", {{"is_active", false}}, {}, {}, "Eski Müdür");
    LogCapture log;
    start();
    const QStringList written = rows();
    // Stops the test on a wrong count, since `first()` on an empty list would be invalid.
    ASSERT_EQ(written.size(), 6) << written.join('\n').toStdString();
    EXPECT_EQ(written.first(), "Ayşe Yönetici: A1 asansörü bakımı başladı. [maintenanceStarted/-]");
    // Starts at 1 to skip the customer, whose text leaves out the building name and whose priority
    // is null. Managers get the building name and `normal`.
    for (int i = 1; i < written.size(); ++i)
        EXPECT_TRUE(written[i].endsWith(": Çınar Apt. binasındaki A1 asansörü bakımı başladı. [maintenanceStarted/normal]"))
            << written[i].toStdString();
    EXPECT_FALSE(written.join(' ').contains("Eski Müdür"));
    const QStringList pushed = pushes();
    ASSERT_EQ(pushed.size(), 6);
    // The push payload carries the type with the `NotificationType.` prefix, while the table
    // stores the bare name.
    EXPECT_EQ(pushed.first(), "Ayşe Yönetici NotificationType.maintenanceStarted");
    EXPECT_TRUE(log.contains("[INFO] NotificationHelperService - Notifications sent to 5 system managers"));
    EXPECT_TRUE(log.contains("[INFO] Successfully sent maintenance start notifications for maintenance: " + maintenanceId));

    // the same start again: nothing more is written or pushed
    start();
    // Both calls use the same maintenance id, so the repeat is recognised and the counts stay at
    // 6.
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(pushes().size(), 6);
}

TEST_F(NotificationSenderTest, WithoutCustomerOrManagersOnlyWhoIsThereHearsIt)
{
    const struct {
        const char* name;
        bool withCustomer;
        bool managersActive;
        int rows;
        bool warned;
    } cases[] = {
        {"no customer", false, true, 1, false},
        {"no active manager", true, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test with the same maintenance id, so the rows are cleared to let
        // each count start from zero.
        server.sql("DELETE FROM public.notifications");
        server.sql("UPDATE public.profiles SET is_active = $1 WHERE role = 'manager'",
                   {c.managersActive ? "true" : "false"});
        LogCapture log;
        start(c.withCustomer);
        EXPECT_EQ(rows().size(), c.rows);
        // Checked in both directions: the warning must also be absent when a manager was found.
        // `log` is created anew in each pass, so a warning from one case cannot leak into the
        // next.
        EXPECT_EQ(log.contains("[WARNING] NotificationHelperService - No system managers found to notify"), c.warned);
    }
}

TEST_F(NotificationSenderTest, ThePreferenceDecidesThePushNotTheRow)
{
    const NewNotification note{.userId = manager.id, .title = "Başlık", .message = "Metin",
                               .type = NotificationType::newIssueAssigned, .category = "issue", .priority = "high"};
    const struct {
        const char* name;
        QByteArray setupSql;
        int pushes;
    } cases[] = {
        {"allowed", "", 1},
        {"switched off", "INSERT INTO public.system_configurations (key, value) VALUES ('push_notifications_enabled', 'false')",
         0},
        {"the check fails", "REVOKE EXECUTE ON FUNCTION public.should_send_notification(uuid, text, text) FROM PUBLIC, authenticated",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.sql("DELETE FROM internal.outbox");
        server.sql("DELETE FROM public.system_configurations");
        if (!c.setupSql.isEmpty())
            server.sql(c.setupSql);
        // Notification rows are not cleared between cases, so the count is compared with the one
        // taken just before sending.
        const QString before = sqlText("SELECT count(*) FROM public.notifications");
        LogCapture log;
        test::waitFor(sender.sendCustomNotification(note));
        EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications").toInt(), before.toInt() + 1);
        EXPECT_EQ(pushes().size(), c.pushes);
        EXPECT_TRUE(log.contains("[INFO] NotificationHelperService - Custom notification sent to user: " + manager.id));
        // Wrapping the name in `QByteArray` compares the text; two plain `const char*` values
        // would compare addresses.
        EXPECT_EQ(log.contains("NotificationPreferencesService - Error checking if notification should be sent"),
                  QByteArray(c.name) == "the check fails");
    }
}

TEST_F(NotificationSenderTest, AMissingPushSenderIsRegisteredOrThePushIsGivenUp)
{
    const NewNotification note{.userId = manager.id, .title = "Başlık", .message = "Metin", .category = "other"};
    registered = nullptr;
    LogCapture log;
    // The missing sender is logged as an error, registered once through the second callback, and
    // then used for this same notification, so its push is not lost.
    test::waitFor(sender.sendCustomNotification(note));
    EXPECT_EQ(registrations, 1);
    EXPECT_TRUE(log.contains("[ERROR] NotificationHelperService - SimplifiedDeviceTokenService is not registered"));
    EXPECT_TRUE(log.contains("[INFO] NotificationHelperService - Manual registration successful"));
    EXPECT_EQ(pushes().size(), 1);

    // The earlier registration filled this in, so it has to be emptied again to reach the
    // registration path a second time.
    registered = nullptr;
    registrationFails = true;
    log.clear();
    test::waitFor(sender.sendCustomNotification(note));
    EXPECT_TRUE(log.contains("[ERROR] NotificationHelperService - Manual registration failed: Exception: registry locked"));
    // Still the one push from the first send, while the row count has gone up to 2.
    EXPECT_EQ(pushes().size(), 1);
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications"), "2") << "the row stays";

    // a row that cannot be written: no push either
    log.clear();
    // `registered` is still null after the failed attempt. Letting registration succeed again
    // means that a push would be possible, so the unchanged count must come from the failed row.
    registrationFails = false;
    // `yok` is not a UUID, so the row cannot be written. The sender logs the failure instead of
    // throwing; an exception here would fail the test.
    test::waitFor(sender.sendCustomNotification({.userId = "yok", .title = "x", .message = "m", .category = "other"}));
    EXPECT_TRUE(log.contains("[ERROR] NotificationHelperService - Error sending notification"));
    EXPECT_EQ(pushes().size(), 1);
}
