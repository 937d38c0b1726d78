// Whom each role may notify: managers anyone, a technician the managers and
// the building managers of the buildings he works in, everyone himself; on
// the notification row and on the push that follows it.
#include "access_firm.h"

using namespace access_test;

// Walks sender and recipient pairs through two ways of notifying, the insert of a notification row
// and the push function, and expects one verdict from both. All cases share one firm and its rows
// pile up, so each check compares a count taken just before its request with one taken just after.
TEST(NotificationRecipients, EachRoleNotifiesOnlyWhomItsWorkConcerns)
{
    AccessFirm f;
    // the second technician's maintenance at building B makes its manager his to notify
    f.b.sql("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES ('E-B', $1::uuid, 'assigned')",
            {f.otherTech.id.toUtf8()});
    // The sessions and users are references into f, so the table must not outlive it. The refusals
    // for the first technician and customer B, and the permission for the second technician and
    // the same customer, differ by the maintenance inserted above.
    const struct {
        const char* name;
        const Session& who;
        const TestUser& recipient;
        bool allowed;
    } cases[] = {
        {"a technician tells a manager his maintenance started", f.techSession, f.manager, true},
        {"a technician tells his building's manager", f.techSession, f.customerA, true},
        {"a technician writes to another building's manager", f.techSession, f.customerB, false},
        {"a technician writes to a colleague", f.techSession, f.otherTech, false},
        {"a technician writes his own", f.techSession, f.tech, true},
        {"a technician tells the manager of a building he maintains", f.otherTechSession, f.customerB, true},
        {"a technician writes to a building he has no work in", f.otherTechSession, f.customerA, false},
        {"a manager writes to a technician", f.managerSession, f.otherTech, true},
        {"a manager writes to a building manager", f.managerSession, f.customerB, true},
        {"a building manager writes to a manager", f.customerASession, f.manager, false},
        {"a building manager writes to a technician", f.customerASession, f.tech, false},
        {"a building manager writes to another building manager", f.customerASession, f.customerB, false},
        {"a building manager writes his own", f.customerASession, f.customerA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting count is not always zero. By the time the manager writes to customer B, the
        // second technician's allowed row is already there, so a fixed expectation of one would
        // fail.
        const QString before = f.value("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid",
                                       {c.recipient.id.toUtf8()});
        // as the program writes it: without reading back a row the writer may not read
        const QJsonObject notification{{"user_id", c.recipient.id}, {"type", "maintenanceStarted"},
                                       {"title", "Bakım Başladı"}, {"message", "Moda A-1 asansörü bakımı başladı."},
                                       {"category", "maintenance"}, {"is_read", false}};
        const Response row = f.b.request("POST", "/rest/v1/notifications",
                                         QJsonDocument(notification).toJson(QJsonDocument::Compact),
                                         f.b.headersFor(c.who));
        // Two booleans are compared, so a refused case passes with whatever status is not 201. The
        // count below is what proves that no row was left.
        EXPECT_EQ(row.status == 201, c.allowed) << bodyOf(row);
        EXPECT_EQ(f.value("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid",
                          {c.recipient.id.toUtf8()}),
                  QString::number(before.toInt() + (c.allowed ? 1 : 0)));

        // Read after the row insert, so whatever that insert may have queued is already in the
        // baseline and is not credited to the push request.
        const QString pushesBefore = f.value("SELECT count(*) FROM internal.outbox WHERE channel = 'push'");
        const QJsonObject push{{"user_id", c.recipient.id}, {"title", "Bakım Başladı"}, {"body", "Moda A-1"},
                               {"data", QJsonObject{{"notification_type", "NotificationType.maintenanceStarted"}}}};
        const Response sent = f.b.request("POST", "/functions/v1/send-push-notifications",
                                          QJsonDocument(push).toJson(QJsonDocument::Compact), f.b.headersFor(c.who));
        // A missing "success" reads as false, so an error answer without that field counts as a
        // refusal.
        EXPECT_EQ(sent.json()["success"].toBool(), c.allowed) << bodyOf(sent);
        // The count covers the whole push channel, not one recipient: an allowed push must add
        // exactly one entry, and a refused one must add none for anybody.
        EXPECT_EQ(f.value("SELECT count(*) FROM internal.outbox WHERE channel = 'push'"),
                  QString::number(pushesBefore.toInt() + (c.allowed ? 1 : 0)));
    }
}
