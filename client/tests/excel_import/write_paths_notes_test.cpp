// Every path that writes technicians' notes and notifications stores its rows
// as the program reads them: the demo data, the notes the assignment bridge
// writes through the note action, the notifications the program inserts into
// the table, the contract expiry told by the table write, by the status
// procedure and by the daily check. Each row written through a path is read
// back by the program's reader with no column taken for its default, and shown
// by the list screen of its kind, to the account it was written for.
#include "notes/notes_world.h"

#include "models/issue.h"
#include "models/maintenance.h"
#include "screens/notes/technician_notes_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "schedule/contract_expiry_schedule.h"
#include "services/contract_service.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/interfaces/i_technician_note_service.h"
#include "services/notification_service.h"
#include "utils/firm_time.h"
#include "utils/row_reading.h"

#include <functional>

using namespace notes_test;

namespace {

// Signed in as the manager while the paths write. The customer's fields stay empty until the
// notification test fills them, and the note paths do not need them.
struct MessagesWorld : NotesWorld {
    QString managerId, technicianId, elevatorId;
    // the building manager the notifications are written for, and his
    // contracts not yet expired, oldest first
    QString customerId;
    // The three expiry paths take positions 0, 1 and 2, one contract each, so the notifications of
    // one path cannot be mistaken for those of another.
    QStringList customerContracts;

    MessagesWorld()
    {
        managerId = idOf(signIn(QStringLiteral("manager")));
        // The technician's account is only looked up here; the session stays the manager's until a
        // test signs in anew.
        technicianId = idOf(account(QStringLiteral("technician")));
        // The comparison with an empty address also leaves out buildings whose address is NULL.
        // The order makes the choice the same on the same data.
        elevatorId = text("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                          "WHERE e.is_active AND b.address <> '' ORDER BY e.id LIMIT 1");
    }
    // The first column of every row. No rows give an empty list, which writeMessagesThrough
    // reports as a path that wrote nothing.
    QStringList ids(const QByteArray& sql, const backend::PgParams& params = {})
    {
        const backend::PgResult r = b.server.sql(sql, params);
        QStringList out;
        for (int i = 0; i < r.rows(); ++i)
            out.append(r.text(i, 0));
        return out;
    }
    ISystemIntegrationHooks& hooks() { return b.registry.get<ISystemIntegrationHooks>(); }

    // The building manager with the most contracts not yet expired, as his account's index.
    int customerIndex()
    {
        // Starting from -1 lets the first account win even with no contracts, so the result is
        // always a valid index. Equal counts keep the earlier account: 2, 5, 5, 1 gives index 1.
        int best = 0, most = -1;
        for (int i = 0; i < 4; ++i) {
            const QString id = idOf(account(QStringLiteral("buildingManager"), i));
            const int n = text("SELECT count(*) FROM public.contracts WHERE customer_id = $1::uuid "
                               "AND status <> 'expired'",
                               {id.toUtf8()})
                              .toInt();
            if (n > most) {
                most = n;
                best = i;
            }
        }
        return best;
    }
};

using MessagePath = std::function<QStringList(MessagesWorld&)>;

// Runs the paths in the order given and keeps the ids of each under its name, so that a later
// failure can say which path wrote the row. It returns a value, so it cannot use ASSERT: a path
// that wrote nothing is reported and the next one still runs.
QStringList writeMessagesThrough(MessagesWorld& w, const std::vector<std::pair<const char*, MessagePath>>& paths,
                         QList<std::pair<const char*, QStringList>>& written)
{
    QStringList all;
    for (const auto& [name, write] : paths) {
        SCOPED_TRACE(name);
        const QStringList ids = write(w);
        EXPECT_FALSE(ids.isEmpty()) << "the path wrote nothing";
        written.append({name, ids});
        all += ids;
    }
    return all;
}

// Notes --------------------------------------------------------------------------------

QStringList seededNotes(MessagesWorld& w)
{
    // Writes nothing itself; it picks up to three of the technician's oldest notes already stored.
    // The id settles the order of notes with the same creation time.
    return w.ids("SELECT id::text FROM public.technician_notes WHERE technician_id = $1::uuid "
                 "ORDER BY created_at, id LIMIT 3",
                 {w.technicianId.toUtf8()});
}

QStringList noteOfAnAssignedIssue(MessagesWorld& w)
{
    Issue i;
    // The issue is stored by plain SQL, and only the hook called below is to write the note. The
    // object is then filled by hand with the same values, and its id must be the stored one
    // because the note is looked up by it.
    i.id = w.text("INSERT INTO public.issues (elevator_id, title, description, technician_id) "
                  "VALUES ($1, 'Kapı kilitli', 'Kat kapısı açılmıyor', $2::uuid) RETURNING id::text",
                  {w.elevatorId.toUtf8(), w.technicianId.toUtf8()});
    i.elevatorId = w.elevatorId;
    i.title = QStringLiteral("Kapı kilitli");
    i.description = QStringLiteral("Kat kapısı açılmıyor");
    i.technicianId = w.technicianId;
    i.isUrgent = true;
    i.severity = IssueSeverity::HIGH;
    i.createdAt = FirmTime::now();
    // The hook has to finish before the query, or the note might not be stored yet.
    test::waitFor(w.hooks().onIssueAssigned(i));
    return w.ids("SELECT id::text FROM public.technician_notes WHERE issue_id = $1::uuid", {i.id->toUtf8()});
}

QStringList noteOfAManagersMaintenance(MessagesWorld& w)
{
    Maintenance m;
    // Stored by SQL and repeated in the object, as with the issue. Both dates lie three days
    // ahead, one by the database's clock and one by the firm's.
    m.id = w.text("INSERT INTO public.maintenances (elevator_id, technician_id, status, date) VALUES ($1, $2::uuid, "
                  "'scheduled', now() + interval '3 days') RETURNING id::text",
                  {w.elevatorId.toUtf8(), w.technicianId.toUtf8()});
    m.elevatorId = w.elevatorId;
    m.technicianId = w.technicianId;
    m.date = FirmTime::now().addDays(3);
    m.isPeriodic = false;
    // The hook is also given the manager's id, which the world's constructor has read.
    test::waitFor(w.hooks().onManagerCreatedMaintenance(m, w.managerId));
    return w.ids("SELECT id::text FROM public.technician_notes WHERE maintenance_id = $1::uuid", {m.id.toUtf8()});
}

// Notifications ------------------------------------------------------------------------

QStringList seededNotifications(MessagesWorld& w)
{
    // Takes every notification the customer has at this moment. It therefore has to be the first
    // path; run later, it would also count the rows of the others as demo data.
    return w.ids("SELECT id::text FROM public.notifications WHERE user_id = $1::uuid", {w.customerId.toUtf8()});
}

QStringList madeByTheProgram(MessagesWorld& w)
{
    NewNotification n;
    n.userId = w.customerId;
    n.title = QStringLiteral("Bakım tamamlandı");
    n.message = QStringLiteral("Binanızdaki asansörün aylık bakımı tamamlandı.");
    n.type = NotificationType::maintenanceCompleted;
    n.category = QStringLiteral("maintenance");
    n.priority = QStringLiteral("normal");
    const QString id = test::waitFor(w.b.registry.get<NotificationService>().createNotification(n));
    // Reads the row back instead of relying on the returned id. The column is turned into text for
    // the comparison, so an empty id finds nothing and does not fail as a malformed uuid.
    return w.ids("SELECT id::text FROM public.notifications WHERE id::text = $1", {id.toUtf8()});
}

QStringList expiryByTheTableWrite(MessagesWorld& w)
{
    const QString contract = w.customerContracts.value(0);
    // The path succeeds only if the service reports the change and a notification pointing to this
    // contract exists for the customer. A contract that was already expired would not test the
    // change, which is why the list leaves those out.
    EXPECT_TRUE(test::waitFor(w.b.registry.get<ContractService>().updateContractStatus(contract, "expired")));
    return w.ids("SELECT id::text FROM public.notifications WHERE user_id = $1::uuid AND related_id = $2",
                 {w.customerId.toUtf8(), contract.toUtf8()});
}

QStringList expiryByTheStatusProcedure(MessagesWorld& w)
{
    const QString contract = w.customerContracts.value(1);
    // The same change on the next contract, through the service's other method, with the same
    // proof: a notification that carries the contract's id.
    EXPECT_TRUE(test::waitFor(w.b.registry.get<ContractService>().changeContractStatus(contract, "expired")));
    return w.ids("SELECT id::text FROM public.notifications WHERE user_id = $1::uuid AND related_id = $2",
                 {w.customerId.toUtf8(), contract.toUtf8()});
}

QStringList expiryByTheServersDailyJob(MessagesWorld& w)
{
    // This contract is set to active with an end one day in the past, so the daily job finds it
    // due. The status is left to the job to change.
    const QString contract = w.customerContracts.value(2);
    // the contract ran out yesterday
    w.b.server.sql("UPDATE public.contracts SET status = 'active', contract_end_date = now() - interval '1 day' "
                   "WHERE id = $1::uuid",
                   {contract.toUtf8()});
    // the server's own daily job, run as its schedule runs it
    backend::PgConnection db(w.b.server.server().config().database);
    // Runs the job once, on a connection of its own to the test's database, and returns when it is
    // done, so the notification can be queried right away.
    EXPECT_EQ(backend::ContractExpirySchedule::runOnce(db).value("success"), true);
    return w.ids("SELECT id::text FROM public.notifications WHERE user_id = $1::uuid AND related_id = $2",
                 {w.customerId.toUtf8(), contract.toUtf8()});
}

} // namespace

// Writes as the manager first, then signs in as the technician and reads the notes both from the
// service and from the screen.
TEST(WritePaths, NotesOfEveryPathReadWithoutDefaultsAndShowInTheTechniciansList)
{
    MessagesWorld w;
    QList<std::pair<const char*, QStringList>> written;
    writeMessagesThrough(w,
                 {
                     {"demo data", seededNotes},
                     {"note action for an assigned issue", noteOfAnAssignedIssue},
                     {"note action for a manager's maintenance", noteOfAManagersMaintenance},
                 },
                 written);

    // The sign-in comes after the writing, because the paths run in the manager's session and the
    // list is to be seen by the technician.
    w.signIn(QStringLiteral("technician"));
    // These counters run on through the whole process, so only their change says anything. They
    // are taken after the writing, which leaves reads made by the paths themselves out of the
    // comparison.
    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();
    ITechnicianNoteService& notes = w.b.registry.get<ITechnicianNoteService>();
    // The service's result is used to check each note's fields; the screen opened next supplies
    // the ids that are shown.
    const QList<TechnicianNote> read = test::waitFor(notes.getTechnicianNotes(w.technicianId));
    auto* screen = new TechnicianNotesScreen(w.technicianId, notes, w.pageMaker(), ScreenContext::page(&w.b.registry));
    w.show(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    // A failed read could also end the loading with an empty list, so the error is checked before
    // the notes are.
    EXPECT_TRUE(screen->errorText().isEmpty()) << screen->errorText().toStdString();
    QStringList shown;
    for (const TechnicianNote& n : screen->shownNotes())
        shown.append(n.id);

    for (const auto& [name, ids] : written) {
        SCOPED_TRACE(name);
        for (const QString& id : ids) {
            // Looked up in the screen's list. The loop below goes through the service's list and
            // checks nothing when the id is missing there.
            EXPECT_TRUE(shown.contains(id)) << "note " << id.toStdString() << " is not in the list";
            for (const TechnicianNote& n : read)
                if (n.id == id) {
                    EXPECT_FALSE(n.title.isEmpty()) << id.toStdString();
                    EXPECT_TRUE(n.createdAt.isValid()) << id.toStdString();
                }
        }
    }
    // nothing any path stored needed a default to be read
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    // A row the reader had to leave out would not raise the count of defaults, so skipped rows are
    // compared as well.
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
}

// Here the order of the paths matters: the demo notifications are collected before the other paths
// add theirs.
TEST(WritePaths, NotificationsOfEveryPathReadWithoutDefaultsAndShowInTheCustomersList)
{
    MessagesWorld w;
    // The index is kept because the same account is needed twice, for its id now and for the
    // sign-in after the writing.
    const int index = w.customerIndex();
    w.customerId = w.idOf(w.account(QStringLiteral("buildingManager"), index));
    w.customerContracts = w.ids("SELECT id::text FROM public.contracts WHERE customer_id = $1::uuid "
                               "AND status <> 'expired' ORDER BY created_at, id",
                               {w.customerId.toUtf8()});
    // The expiry paths use the first three contracts, and value() would hand them an empty id for
    // a missing one. Ending here names the real cause.
    ASSERT_GE(w.customerContracts.size(), 3) << "the demo firm has no customer with three contracts running";

    QList<std::pair<const char*, QStringList>> written;
    writeMessagesThrough(w,
                 {
                     {"demo data", seededNotifications},
                     {"the program's own notification", madeByTheProgram},
                     {"contract expiry by the table write", expiryByTheTableWrite},
                     {"contract expiry by the status procedure", expiryByTheStatusProcedure},
                     {"contract expiry by the server's daily job", expiryByTheServersDailyJob},
                 },
                 written);

    w.signIn(QStringLiteral("buildingManager"), index);
    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();
    // Counted in the table after all paths have run, so it covers the demo rows and the new ones
    // together.
    const int stored =
        w.text("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid", {w.customerId.toUtf8()}).toInt();
    auto* screen =
        new NotificationsScreen(w.customerId, w.b.registry.get<NotificationService>(), ScreenContext::page(&w.b.registry));
    w.show(screen);
    // Waiting for the full count makes sure that the model is not read half filled, and that the
    // screen shows every stored notification. On a timeout the message gives the state and both
    // counts.
    ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "list" && screen->model()->rowCount() == stored; }, 30000))
        << screen->bodyState().toStdString() << " " << screen->model()->rowCount() << " of " << stored;
    QStringList shown;
    // The ids come from the model behind the list, so rows outside the visible part are included.
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        shown.append(screen->model()->at(r).id);

    for (const auto& [name, ids] : written) {
        SCOPED_TRACE(name);
        for (const QString& id : ids) {
            EXPECT_TRUE(shown.contains(id)) << "notification " << id.toStdString() << " is not in the list";
            // The title and creation time are checked on the screen's own rows here, not on a
            // separate read as in the notes test.
            for (int r = 0; r < screen->model()->rowCount(); ++r)
                if (screen->model()->at(r).id == id) {
                    EXPECT_FALSE(screen->model()->at(r).title.isEmpty()) << id.toStdString();
                    EXPECT_TRUE(screen->model()->at(r).createdAt.isValid()) << id.toStdString();
                }
        }
    }
    // Compared last, so that the screen's reading falls between the two counts.
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
}
