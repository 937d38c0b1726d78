// The demo firm that scripts/run seeds, read back through the table interface
// into the program's own records.
#include "models/building.h"
#include "models/chat_conversation.h"
#include "models/chat_message.h"
#include "models/contract.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/periodic_maintenance_config.h"
#include "models/technician_note.h"
#include "models/user.h"
#include "enums/notification_type.h"
#include "platform/core/app_version.h"
#include "screens/technicians/technician_form_screen.h"
#include "seed/demo_seed.h"
#include "services/app_update_service.h"
#include "services/core/backend_client.h"
#include "support/wait_for.h"
#include "support/backend_testing.h"
#include "utils/firm_time.h"
#include "utils/phone_auth_helper.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using backend::seed::DemoAccount;
using backend::testing::Session;
using backend::testing::TestBackend;
using backend::testing::TestUser;

namespace {

// Each test builds its own SeededFirm, so nothing one test does to the data reaches another. The
// tests read the rows over HTTP as a signed-in account and open a direct database connection only
// for what the table interface is not asked for.
struct SeededFirm {
    TestBackend backend;
    QList<DemoAccount> accounts;

    SeededFirm()
    {
        // The connection lives only as long as the constructor; a test that needs the database
        // directly opens another from the same config. value() throws when the seeding returns
        // nothing, so a test never runs on a firm without accounts.
        backend::PgConnection db(backend.server().config().database);
        accounts = backend::seed::seedDemoFirm(db, backend.server().users(), &backend.server().storage()).value();
    }
    // The index counts only accounts of the given role, because seen++ runs after the role has
    // matched. With index 1 the first match compares 0 == 1 and moves seen to 1, and the second
    // compares 1 == 1 and is returned. A missing account throws, since a reference has to refer to
    // something.
    const DemoAccount& account(const QString& role, int index = 0) const
    {
        int seen = 0;
        for (const DemoAccount& a : accounts)
            if (a.role == role && seen++ == index)
                return a;
        throw std::runtime_error("no such demo account");
    }
    // The user's first field stays empty here; tests that need the id of the account take it from
    // the userId of the returned Session.
    Session signIn(const DemoAccount& a)
    {
        return backend.signIn(TestUser{{}, a.email, a.password, a.role, a.name});
    }
    // Reads as the given session, so the result holds what that account may see. The status check
    // matters to callers that expect no rows: a refused request would otherwise look like an empty
    // table. It is an EXPECT because a function that returns a value cannot use ASSERT.
    QJsonArray rows(const Session& s, const QString& pathAndQuery)
    {
        const auto r = backend.request("GET", "/rest/v1/" + pathAndQuery, {}, backend.headersFor(s));
        EXPECT_EQ(r.status, 200) << pathAndQuery.toStdString() << ": " << r.body.toStdString();
        return r.json().toArray();
    }
};

// Runs read on each row and turns an exception into a failure that prints the row's JSON, then
// goes on to the next, so one run shows every unreadable row. The ASSERT on an empty table leaves
// only this helper, not the test: the caller continues with whatever its lambda has collected,
// which is then nothing.
template <typename Read>
void readEach(const QJsonArray& rows, const char* table, Read read)
{
    ASSERT_FALSE(rows.isEmpty()) << table;
    for (const QJsonValue& row : rows)
        EXPECT_NO_THROW(read(row.toObject())) << table << ": " << QJsonDocument(row.toObject()).toJson().constData();
}

} // namespace

// Reads each table as the manager through the fromJson of the matching record. The lambdas gather
// the values they meet in sets, and the checks after each read compare those sets with what the
// demo has to cover.
TEST(DemoData, EveryScreenHasRowsThatTheProgramReads)
{
    SeededFirm firm;
    const Session manager = firm.signIn(firm.account("manager"));

    QSet<QString> provinces;
    readEach(firm.rows(manager, "buildings?select=*"), "buildings", [&](const QJsonObject& row) {
        const Building b = Building::fromJson(row);
        provinces.insert(row["province"].toString());
        // isDouble is true for any JSON number, whole ones included, and false for null or a
        // missing key, so a building without coordinates fails here.
        EXPECT_TRUE(row["latitude"].isDouble() && row["longitude"].isDouble()) << b.name.toStdString();
    });
    EXPECT_GE(provinces.size(), 5);

    QSet<ElevatorType> types;
    QSet<LabelColor> colours;
    readEach(firm.rows(manager, "elevators?select=*"), "elevators", [&](const QJsonObject& row) {
        const Elevator e = Elevator::fromJson(row);
        types.insert(e.type);
        colours.insert(e.labelColor);
    });
    // The expected counts come from the enum name tables, so a newly named type or colour fails
    // this test until the seed has an elevator that uses it.
    EXPECT_EQ(types.size(), qsizetype(EnumNames<ElevatorType>::names.size()));
    EXPECT_EQ(colours.size(), qsizetype(EnumNames<LabelColor>::names.size()));
    EXPECT_FALSE(firm.rows(manager, "blocks?select=*").isEmpty());

    QSet<QString> contractStatuses;
    // The linked elevators arrive as a nested array of objects in each contract row.
    // Contract::fromJson takes the ids as a separate list, so they are pulled out first.
    readEach(firm.rows(manager, "contracts?select=*,contract_elevator_links(elevator_id)"), "contracts",
             [&](const QJsonObject& row) {
                 QStringList ids;
                 for (const QJsonValue& link : row["contract_elevator_links"].toArray())
                     ids.append(link["elevator_id"].toString());
                 const Contract c = Contract::fromJson(row, ids);
                 contractStatuses.insert(c.status);
                 EXPECT_FALSE(c.elevatorSpecs().isEmpty()) << c.documentNumber.toStdString();
             });
    // Compared as whole sets: a status outside this list fails just as a missing one does.
    EXPECT_EQ(contractStatuses, (QSet<QString>{"pending_signatures", "active", "expired", "renewed", "replaced", "cancelled"}));

    QSet<MaintenanceStatus> maintenanceStatuses;
    readEach(firm.rows(manager, "maintenances?select=*"), "maintenances",
             [&](const QJsonObject& row) { maintenanceStatuses.insert(Maintenance::fromJson(row).status); });
    // Only these five have to occur; unlike the contract statuses, a further status in the data is
    // accepted.
    for (const MaintenanceStatus s : {MaintenanceStatus::COMPLETED, MaintenanceStatus::PENDING, MaintenanceStatus::ASSIGNED,
                                      MaintenanceStatus::IN_PROGRESS, MaintenanceStatus::PAUSED})
        EXPECT_TRUE(maintenanceStatuses.contains(s)) << int(s);

    QSet<IssueStatus> issueStatuses;
    readEach(firm.rows(manager, "issues?select=*,profiles:technician_id(name)"), "issues",
             [&](const QJsonObject& row) { issueStatuses.insert(Issue::fromJson(row).status); });
    EXPECT_EQ(issueStatuses.size(), qsizetype(EnumNames<IssueStatus>::names.size()));

    readEach(firm.rows(manager, "technician_notes?select=*"), "technician_notes",
             [](const QJsonObject& row) { TechnicianNote::fromJson(row); });
    readEach(firm.rows(manager, "periodic_maintenance_configs?select=*"), "periodic_maintenance_configs",
             [](const QJsonObject& row) { PeriodicMaintenanceConfig::fromJson(row); });
    QSet<UserRole> roles;
    readEach(firm.rows(manager, "profiles?select=*"), "profiles",
             [&](const QJsonObject& row) { roles.insert(User::fromJson(row).role); });
    EXPECT_EQ(roles.size(), 3);
    readEach(firm.rows(manager, "chat_conversations?select=*"), "chat_conversations",
             [](const QJsonObject& row) { ChatConversation::fromJson(row); });
    readEach(firm.rows(manager, "chat_messages?select=*"), "chat_messages",
             [](const QJsonObject& row) { ChatMessage::fromJson(row); });
    // at(0) of an empty array gives an undefined value, whose toString is empty, so a missing
    // contact row fails the comparison instead of crashing.
    EXPECT_EQ(firm.rows(manager, "company_contact?select=*").at(0)["email"].toString(), "info@qorin-demo.example.com");

    // every account signs in and has notifications of names the list knows
    for (const DemoAccount& a : firm.accounts) {
        const Session s = firm.signIn(a);
        // Filtered by the account's own id, so each account is checked for notifications addressed
        // to it. The name loop passes on an empty list, which is why emptiness is checked
        // separately below.
        const QJsonArray notifications = firm.rows(s, "notifications?select=*&user_id=eq." + s.userId);
        for (const QJsonValue& n : notifications)
            EXPECT_TRUE(notificationTypeFromName(n["type"].toString())) << n["type"].toString().toStdString();
        EXPECT_FALSE(notifications.isEmpty()) << a.email.toStdString();
    }
}

// None of the queries here filters by manager, so any narrowing to this account's buildings has to
// come from the server.
TEST(DemoData, ABuildingManagerSeesTheirOwnFirm)
{
    SeededFirm firm;
    const Session ayse = firm.signIn(firm.account("buildingManager"));
    const QJsonArray buildings = firm.rows(ayse, "buildings?select=name,manager_id");
    // The exact count keeps the loop below from passing on an empty list, and stops the test if
    // buildings of others come through.
    ASSERT_EQ(buildings.size(), 2);
    for (const QJsonValue& b : buildings)
        EXPECT_EQ(b["manager_id"].toString(), ayse.userId);
    for (const QJsonValue& e : firm.rows(ayse, "elevators?select=building_name"))
        EXPECT_TRUE(e["building_name"].toString() == "Moda Sitesi" || e["building_name"].toString() == "Bağdat Apartmanı");
    EXPECT_FALSE(firm.rows(ayse, "contracts?select=id").isEmpty());
    EXPECT_FALSE(firm.rows(ayse, "issues?select=id").isEmpty());
    EXPECT_FALSE(firm.rows(ayse, "maintenances?select=id").isEmpty());
    // The manager in the first test does get rows from this table, so an empty answer here means
    // they are withheld from this role, not that none were seeded.
    EXPECT_TRUE(firm.rows(ayse, "technician_notes?select=id").isEmpty());
}

TEST(DemoData, SeededOnceWithTheAccountsInAnOwnerOnlyFile)
{
    SeededFirm firm;
    backend::PgConnection db(firm.backend.server().config().database);
    // The constructor has already seeded this database, so a second call has to return no value
    // instead of adding the firm again.
    EXPECT_FALSE(backend::seed::seedDemoFirm(db, firm.backend.server().users()).has_value());

    QTemporaryDir dir;
    // The temporary directory has no "local" folder yet, so writeAccountsFile has to create it.
    const QString path = dir.filePath("local/demo-accounts.txt");
    backend::seed::writeAccountsFile(path, firm.accounts);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.append(QString::fromUtf8(line));
    // Has to hold before the loop, which uses one index for both lists; it also relies on the file
    // keeping the order of the accounts.
    ASSERT_EQ(lines.size(), firm.accounts.size());
    QSet<QString> passwords;
    for (int i = 0; i < lines.size(); ++i) {
        // Skipping empty parts allows columns padded with several spaces. It also means that no
        // field may contain a space itself, or the comparison sees more than four fields.
        const QStringList fields = lines[i].split(' ', Qt::SkipEmptyParts);
        const DemoAccount& a = firm.accounts[i];
        EXPECT_EQ(fields, (QStringList{a.role, a.email, a.phone, a.password}));
        passwords.insert(a.password);
        // everyone signs in by phone: the program's sign-in address of the number
        EXPECT_EQ(a.email, PhoneAuthHelper::phoneToAuthEmail(a.phone));
    }
    EXPECT_EQ(passwords.size(), firm.accounts.size());  // each account its own

    // a manager's profile keeps the address of the office, not the sign-in address
    const DemoAccount& manager = firm.account("manager");
    const Session session = firm.signIn(manager);
    const QJsonArray profile = firm.rows(session, "profiles?select=email&id=eq." + session.userId);
    ASSERT_EQ(profile.size(), 1);
    EXPECT_EQ(profile.at(0)["email"].toString(), "mudur@qorin-demo.example.com");

    // every profile's address passes the rule of the technician form, so each
    // demo technician can be saved through it as he is
    const QJsonArray everyone = firm.rows(session, "profiles?select=name,email,role");
    ASSERT_EQ(everyone.size(), firm.accounts.size());
    for (const QJsonValue& p : everyone) {
        SCOPED_TRACE(p["name"].toString().toStdString());
        EXPECT_TRUE(TechnicianFormScreen::matchesEmailPattern(p["email"].toString())) << p["email"].toString().toStdString();
    }
}

TEST(DemoData, TheRunningBuildIsThePublishedRelease)
{
    // without a published release the update check at every start would fail
    SeededFirm firm;
    const std::optional<AppVersionInfo> running = AppVersion::read();
    ASSERT_TRUE(running.has_value());
    // Sent without session headers, so the release has to be readable before anyone signs in.
    const auto release = firm.backend.request("GET", "/repos/qorin/Qorin-Release/releases/latest", {}, {});
    ASSERT_EQ(release.status, 200) << release.body.toStdString();
    // The running version goes first, the published one second. The tag loses its "v" before the
    // comparison, so "v1.2.3" is compared as "1.2.3".
    EXPECT_FALSE(AppUpdateService::isNewerVersion(running->version,
                                                  release.json()["tag_name"].toString().remove(QLatin1Char('v'))));

    BackendClient client(firm.backend.baseUrl(), QString::fromLatin1(firm.backend.anonKey()),
                         BackendClientOptions{false, false});
    AppUpdateServiceOptions options;
    // Points the service at the test backend, so the check reads the seeded release and not one
    // from the network.
    options.releaseUrl = firm.backend.baseUrl() + QStringLiteral("/repos/qorin/Qorin-Release/releases/latest");
    AppUpdateService service(client, options);
    const UpdateCheckResult result = test::waitFor(service.checkForUpdatesReportingFailure());
    // Both are checked because an absent update alone does not tell "up to date" from "could not
    // find out".
    EXPECT_FALSE(result.failed);
    EXPECT_FALSE(result.update.has_value());
}

// Builds the expected state from the completed maintenances first, then holds the elevator and
// config columns against it.
TEST(DemoData, WhatTheElevatorsRecordAgreesWithTheMaintenancesStored)
{
    // the elevator list's "done this month", the start check's "month already
    // done" and the last maintenance date are read from columns the seed
    // fills; they must say what the maintenances themselves say
    SeededFirm firm;
    const Session manager = firm.signIn(firm.account("manager"));
    const QDate today = FirmTime::today();

    // Keyed by elevator id, with pairs in the order year, month: a periodic maintenance for March
    // 2025 is stored as {2025, 3}. Lookups further down have to use the same order.
    QHash<QString, QSet<QPair<int, int>>> periodicMonthsDone;
    QHash<QString, QDateTime> latestCompletion;
    for (const QJsonValue& row : firm.rows(manager, "maintenances?select=*")) {
        const Maintenance m = Maintenance::fromJson(row.toObject());
        if (m.status != MaintenanceStatus::COMPLETED)
            continue;
        // Only periodic work with both month and year marks a month as done, while every completed
        // maintenance, periodic or not, counts for the latest completion below.
        if (m.isPeriodic && m.maintenanceMonth && m.maintenanceYear)
            periodicMonthsDone[m.elevatorId].insert({*m.maintenanceYear, *m.maintenanceMonth});
        // The end time is dereferenced just below, which is undefined for an empty optional, so
        // the test stops here instead.
        ASSERT_TRUE(m.endTime.has_value()) << m.id.toStdString();
        // operator[] inserts an invalid QDateTime for an elevator seen for the first time; the
        // isValid check lets its first end time in, and after that only a later one replaces it.
        QDateTime& latest = latestCompletion[m.elevatorId];
        if (!latest.isValid() || *m.endTime > latest)
            latest = *m.endTime;
    }

    QHash<QString, QString> names;
    for (const QJsonValue& row : firm.rows(manager, "elevators?select=*")) {
        const Elevator e = Elevator::fromJson(row.toObject());
        names.insert(e.id, e.name);
        SCOPED_TRACE(names[e.id].toStdString());
        if (latestCompletion.contains(e.id)) {
            ASSERT_TRUE(e.lastMaintenance.has_value());
            EXPECT_EQ(*e.lastMaintenance, latestCompletion[e.id]);
        } else {
            // The message is evaluated only when the expectation fails, which is when
            // lastMaintenance has a value, so the dereference in it is sound.
            EXPECT_FALSE(e.lastMaintenance.has_value()) << e.lastMaintenance->toString(Qt::ISODate).toStdString();
        }
    }

    int doneThisMonth = 0;
    for (const QJsonValue& row : firm.rows(manager, "periodic_maintenance_configs?select=*")) {
        const PeriodicMaintenanceConfig c = PeriodicMaintenanceConfig::fromJson(row.toObject());
        SCOPED_TRACE(names.value(c.elevatorId, c.elevatorId).toStdString());
        // An empty optional never equals a number, so a config without a completed month counts as
        // not done.
        const bool recordSaysDone = c.lastCompletedYear == today.year() && c.lastCompletedMonth == today.month();
        // Checked in both directions. If today is in June 2025, a record of 2025/6 needs {2025, 6}
        // among the completed months, and a record of 2025/5 needs it to be absent. An elevator
        // without periodic completions gets an empty set from operator[].
        EXPECT_EQ(recordSaysDone, periodicMonthsDone[c.elevatorId].contains({today.year(), today.month()}));
        if (c.lastCompletedYear && c.lastCompletedMonth) {
            // A recorded month other than the current one also needs a completed periodic
            // maintenance behind it.
            EXPECT_TRUE(periodicMonthsDone[c.elevatorId].contains({*c.lastCompletedYear, *c.lastCompletedMonth}));
        }
        doneThisMonth += recordSaysDone;
    }
    EXPECT_GT(doneThisMonth, 0);  // the demo shows both kinds of elevator

    // the feed dates what the seed stored by the rows it describes, not by
    // the moment of seeding
    backend::PgConnection db(firm.backend.server().config().database);
    // Selects completion entries whose time differs from the maintenance's end time. IS DISTINCT
    // FROM also catches a null on one side, which <> would drop. The id is cast to text to match
    // entity_id, and coalesce keeps an entry without an entity name from turning the whole label
    // null.
    const backend::PgResult undated = db.exec(
        "SELECT a.title || ' ' || coalesce(a.entity_name, '') FROM internal.activity_log a "
        "JOIN public.maintenances m ON m.id::text = a.entity_id "
        "WHERE a.entity_type = 'maintenance' AND a.notification_type = 'maintenanceCompleted' "
        "AND a.created_at IS DISTINCT FROM m.end_time");
    for (int i = 0; i < undated.rows(); ++i)
        ADD_FAILURE() << undated.text(i, 0).toStdString();
    // At least one entry has to be more than 20 days old, which a feed stamped with the time of
    // seeding could not have.
    EXPECT_GT(db.exec("SELECT count(*) FROM internal.activity_log a WHERE a.created_at < now() - interval '20 days'")
                  .scalar()
                  .toInt(),
              0);
}
