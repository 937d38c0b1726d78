/*
 * Exercises the realtime service end to end: a typical test starts a TestBackend, signs users in,
 * joins channels through PhoenixClient, writes rows by SQL or HTTP and takes the resulting
 * messages off the client's queue. Tests of the Realtime fixture share the static
 * PhoenixClient::defaultVsn, so their bodies run unchanged under both protocols. Order matters: a
 * channel must be joined before the writes it is to report, and settle runs first where setup rows
 * could still be on their way. Absence is mostly shown by taking a later message first and then
 * finding nothing pending.
 */
#include "realtime/phoenix_client.h"
#include "realtime/realtime_hub.h"
#include "realtime/thread_priority.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace backend::testing;

namespace {

// Missing keys read as undefined JSON values and toObject turns those into an empty object, so the
// empty message that next gives on a timeout passes through here without harm and fails in the
// caller's comparison.
const QJsonObject dataOf(const QJsonObject& message) { return message["payload"]["data"].toObject(); }
// A reply that timed out yields an empty string, which is neither "ok" nor "error", so a
// comparison with either one fails instead of taking silence for an answer.
QString statusOf(const QJsonObject& reply) { return reply["payload"]["status"].toString(); }
QString reasonOf(const QJsonObject& reply) { return reply["payload"]["response"]["reason"].toString(); }

// The join reply lists the channel's bindings with the ids the server gave them, and later change
// messages name those ids in payload.ids. A reply without bindings gives 0.
int firstBindingId(const QJsonObject& reply)
{
    return reply["payload"]["response"]["postgres_changes"].toArray().at(0)["id"].toInt();
}

// A token of the user's session with an expiry of the test's choosing.
QByteArray userToken(TestBackend& backend, const TestUser& user, const Session& session, qint64 expiresAt)
{
    // The user and session ids come from a real sign-in, so the expiry is what a caller varies. It
    // is in seconds since the epoch: now minus 30 makes a token that has already run out, now plus
    // 2 one that soon will.
    return backend.signToken(QJsonObject{{"sub", user.id},
                                         {"session_id", session.sessionId},
                                         {"role", "authenticated"},
                                         {"app_metadata", QJsonObject{{"role", user.role}}},
                                         {"exp", double(expiresAt)}});
}

// The changes a topic received until the message that carries marker in its record's name.
QStringList changesUntil(PhoenixClient& client, const QString& topic, const QString& marker)
{
    // Takes the topic's changes off the client's queue up to and including the marker and leaves
    // later ones there, so a second call carries on where this one stopped. On a timeout
    // "<timeout>" is added to what had arrived, and the caller's comparison then shows how far the
    // stream got.
    QStringList seen;
    while (true) {
        const QJsonObject m = client.nextEvent(topic, "postgres_changes");
        if (m.isEmpty())
            return seen << "<timeout>";
        const QJsonObject data = dataOf(m);
        // A delete has no record, so its row is read from old_record, which holds just the id.
        const QJsonObject row = data["record"].isObject() ? data["record"].toObject() : data["old_record"].toObject();
        // The label is the name, else the title (notifications), else the id. Inserting elevator
        // E-A named 'A lift' gives "INSERT A lift", while deleting it gives "DELETE E-A", so the
        // marker "E-A" matches the delete and not the insert. A numeric id would give an empty
        // label, since toString does not convert numbers; tests on tables with integer ids read
        // them with toInt instead.
        QString label = row.contains("name") ? row["name"].toString() : row["title"].toString();
        if (label.isEmpty())
            label = row["id"].toString();
        seen << data["type"].toString() + " " + label;
        if (label == marker)
            return seen;
    }
}

// Returns once the server has taken in every change made so far, so that
// channels joined afterwards receive only later changes.
void settle(TestBackend& backend, const Session& manager)
{
    // Works as a barrier: the probe's own delete is written after the earlier changes, so once it
    // comes back those have been taken in as well. The probe listens for DELETE because that is
    // the later of its two writes. The ASSERT macros return from this function alone; a failure
    // here is recorded, but the calling test runs on.
    PhoenixClient probe(backend);
    ASSERT_EQ(statusOf(probe.join("realtime:settle", changesOf("buildings", "DELETE"), manager.accessToken)), "ok");
    const QByteArray id = backend.sql("INSERT INTO buildings (name) VALUES ('settle') RETURNING id").scalar();
    backend.sql("DELETE FROM buildings WHERE id = $1", {id});
    ASSERT_FALSE(probe.nextEvent("realtime:settle", "postgres_changes").isEmpty());
}

// Technicians and managers in turn, enough callers that a change's checks are split.
QList<Session> signInStaff(TestBackend& backend, int count)
{
    // Even positions are technicians and odd ones managers, so five callers are three technicians
    // and two managers. Each is a user of its own, which makes the server check a row once per
    // caller rather than once per role.
    QList<Session> staff;
    for (int i = 0; i < count; ++i)
        staff.append(backend.signIn(backend.createUser(i % 2 ? "manager" : "technician")));
    return staff;
}

// Each test runs once per protocol version.
class Realtime : public ::testing::TestWithParam<const char*> {
protected:
    // Runs before the test body, so the clients a body creates without naming a version pick up
    // the parameter in their constructor.
    void SetUp() override { PhoenixClient::defaultVsn = QString::fromLatin1(GetParam()); }
    // The default is static and outlives the test; putting it back keeps a 2.0.0 run from changing
    // what later tests in the same process speak.
    void TearDown() override { PhoenixClient::defaultVsn = QStringLiteral("1.0.0"); }
};

} // namespace

// GoogleTest allows letters, digits and underscores in the name of a parameter, so the dots of
// "1.0.0" cannot be used and the runs are called V1 and V2.
INSTANTIATE_TEST_SUITE_P(Vsn, Realtime, ::testing::Values("1.0.0", "2.0.0"), [](const auto& info) {
    return std::string(info.param) == "1.0.0" ? std::string("V1") : std::string("V2");
});

// Follows one building through insert, update and delete, then inserts a second one as an end
// mark. Everything is written before the first change is read, so the messages must also come in
// the order of the writes.
TEST_P(Realtime, EachRowChangeArrivesOnceWithItsRecord)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    PhoenixClient client(backend);
    const QString topic = "realtime:public:buildings";
    const QJsonObject reply = client.join(topic, changesOf("buildings"), manager.accessToken);
    ASSERT_EQ(statusOf(reply), "ok") << QJsonDocument(reply).toJson().constData();
    const int binding = firstBindingId(reply);
    EXPECT_EQ(reply["payload"]["response"]["postgres_changes"].toArray().at(0)["table"].toString(), "buildings");
    // The join reply accepts the channel; this separate system message then confirms the
    // subscription to the table's changes.
    const QJsonObject subscribed = client.nextEvent(topic, "system");
    EXPECT_EQ(subscribed["payload"]["status"].toString(), "ok");
    EXPECT_EQ(subscribed["payload"]["extension"].toString(), "postgres_changes");

    // written through the table interface as the manager, so the trigger runs with a request role
    Headers headers = backend.headersFor(manager);
    // Asks the table interface to answer the POST with the created row, from which the id is read
    // below. The PATCH goes without this header and is answered with 204 and no row.
    headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=representation")));
    const Response created = backend.request(
        "POST", "/rest/v1/buildings",
        QJsonDocument(QJsonObject{{"name", "Çınar Apt"}, {"province", "İzmir"}, {"latitude", 38.42}}).toJson(), headers);
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    const QByteArray id = created.json().toArray().at(0)["id"].toString().toUtf8();
    ASSERT_EQ(backend.request("PATCH", "/rest/v1/buildings?id=eq." + QString::fromLatin1(id),
                              QJsonDocument(QJsonObject{{"name", "Çınar Sitesi"}}).toJson(), backend.headersFor(manager))
                  .status,
              204);
    backend.sql("DELETE FROM buildings WHERE id = $1", {id});
    backend.sql("INSERT INTO buildings (name) VALUES ('son')");

    // Listed in write order. A null name stands for a message that must have no record at all, and
    // oldRecord tells whether the key old_record must be present.
    const struct {
        const char* type;
        const char* name;     // of the record; none for a delete
        bool oldRecord;
    } expected[] = {
        {"INSERT", "Çınar Apt", false},
        {"UPDATE", "Çınar Sitesi", true},
        {"DELETE", nullptr, true},
        {"INSERT", "son", false},
    };
    static const QRegularExpression utcStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    for (const auto& e : expected) {
        const QJsonObject message = client.nextEvent(topic, "postgres_changes");
        ASSERT_FALSE(message.isEmpty()) << e.type;
        // A push answers no request. isNull is false for a missing key, so this also demands that
        // the ref field is there and holds null.
        EXPECT_TRUE(message["ref"].isNull());
        // The id from the join reply comes back with the change, which is how a client tells which
        // of a channel's bindings a change belongs to.
        EXPECT_EQ(message["payload"]["ids"].toArray(), QJsonArray{binding});
        const QJsonObject data = dataOf(message);
        EXPECT_EQ(data["type"].toString(), e.type);
        EXPECT_EQ(data["schema"].toString(), "public");
        EXPECT_EQ(data["table"].toString(), "buildings");
        EXPECT_TRUE(utcStamp.match(data["commit_timestamp"].toString()).hasMatch()) << data["commit_timestamp"].toString().toStdString();
        EXPECT_FALSE(data["columns"].toArray().isEmpty());
        if (e.name) {
            EXPECT_EQ(data["record"]["name"].toString(), QString::fromUtf8(e.name));
            // Column values keep their JSON types: a boolean column arrives as true or false and
            // not as text.
            EXPECT_TRUE(data["record"]["is_active"].isBool());
        } else {
            EXPECT_FALSE(data.contains("record"));
        }
        EXPECT_EQ(data.contains("old_record"), e.oldRecord) << e.type;
        // For an update as well as a delete the old row is reduced to its id: after the rename
        // old_record is {"id": ...} without the former name. Code that needs earlier values cannot
        // get them from here.
        if (e.oldRecord && QByteArray(e.type) != "INSERT") {
            EXPECT_EQ(data["old_record"].toObject(), (QJsonObject{{"id", QString::fromLatin1(id)}}));
        }
    }
    // pending does not wait, but the insert of 'son' was the last write and has been taken, so a
    // repeated earlier change would already be in the queue.
    EXPECT_TRUE(client.pending(topic, "postgres_changes").isEmpty());
}

// Joins five channels on one socket with different event kinds and filters and runs the same five
// writes past them, so each channel must pick out its own part of one stream.
TEST_P(Realtime, EventKindsAndFiltersNarrowAChannel)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    PhoenixClient client(backend);
    // Written before settle, so that its INSERT is over before the channels join; otherwise it
    // could show up in "realtime:inserts".
    const QByteArray kept = backend.sql("INSERT INTO buildings (name, number_of_floors) VALUES ('kept', 3) RETURNING id").scalar();
    settle(backend, manager);
    // The lower-case "update" checks that the event kind is matched without regard to case.
    // Filters look at the row as it is after the write: 'son' starts with 1 floor and misses
    // number_of_floors=gt.5, then matches when it is raised to 9, while 'kept' at 4 floors does
    // not. The delete of 'kept' still matches id=eq, because the id is what a deleted row carries.
    const struct {
        const char* topic;
        const char* event;
        QString filter;
        QStringList expected;
    } channels[] = {
        {"realtime:inserts", "INSERT", {}, {"INSERT tall", "INSERT son"}},
        {"realtime:updates", "update", {}, {"UPDATE kept", "UPDATE son"}},
        {"realtime:one", "*", "id=eq." + QString::fromLatin1(kept), {"UPDATE kept", "DELETE " + QString::fromLatin1(kept)}},
        {"realtime:tall", "*", "number_of_floors=gt.5", {"INSERT tall", "UPDATE son"}},
        {"realtime:named", "*", "name=in.(tall,son)", {"INSERT tall", "INSERT son", "UPDATE son"}},
    };
    for (const auto& c : channels) {
        const QJsonObject reply = client.join(c.topic, changesOf("buildings", c.event, c.filter), manager.accessToken);
        ASSERT_EQ(statusOf(reply), "ok") << c.topic;
    }
    backend.sql("INSERT INTO buildings (name, number_of_floors) VALUES ('tall', 12)");
    backend.sql("UPDATE buildings SET number_of_floors = 4 WHERE id = $1", {kept});
    backend.sql("DELETE FROM buildings WHERE id = $1", {kept});
    backend.sql("INSERT INTO buildings (name, number_of_floors) VALUES ('son', 1)");
    backend.sql("UPDATE buildings SET number_of_floors = 9 WHERE name = 'son'");
    for (const auto& c : channels) {
        QStringList seen;
        // Takes as many messages as are expected. One that does not come reads as a lone space in
        // the list, so the comparison still shows which position was missed.
        for (int i = 0; i < c.expected.size(); ++i) {
            const QJsonObject data = dataOf(client.nextEvent(c.topic, "postgres_changes"));
            const QJsonObject row = data["record"].isObject() ? data["record"].toObject() : data["old_record"].toObject();
            seen << data["type"].toString() + " " + (row.contains("name") ? row["name"].toString() : row["id"].toString());
        }
        EXPECT_EQ(seen, c.expected) << c.topic;
    }
    // One more write as an end mark: once "realtime:tall" has it, the earlier writes have been
    // dealt with. The two channels checked below are those whose event kind or id cannot match
    // this insert and whose expected messages have been taken.
    backend.sql("INSERT INTO buildings (name, number_of_floors) VALUES ('tall', 20)");
    EXPECT_FALSE(client.nextEvent("realtime:tall", "postgres_changes").isEmpty());
    for (const char* quiet : {"realtime:updates", "realtime:one"})
        EXPECT_TRUE(client.pending(quiet, "postgres_changes").isEmpty()) << quiet;
}

// Joins a building manager and a staff manager to the same topics and makes the same writes
// visible to both sockets' channels, so that a difference in what arrives comes from the row rules
// of the caller alone.
TEST_P(Realtime, ABuildingManagerReceivesOnlyTheirOwnRows)
{
    TestBackend backend;
    const TestUser customerA = backend.createUser("buildingManager");
    const TestUser customerB = backend.createUser("buildingManager");
    const Session a = backend.signIn(customerA);
    const TestUser managerUser = backend.createUser("manager");
    const Session manager = backend.signIn(managerUser);
    // Both buildings exist before settle, so the later lists begin with the updates and not with
    // these inserts.
    const QByteArray buildingA =
        backend.sql("INSERT INTO buildings (name, manager_id) VALUES ('A Apt', $1) RETURNING id", {customerA.id.toUtf8()}).scalar();
    const QByteArray buildingB =
        backend.sql("INSERT INTO buildings (name, manager_id) VALUES ('B Apt', $1) RETURNING id", {customerB.id.toUtf8()}).scalar();
    settle(backend, manager);

    PhoenixClient customer(backend);
    PhoenixClient staff(backend);
    for (const char* table : {"buildings", "elevators", "notifications"}) {
        ASSERT_EQ(statusOf(customer.join(QStringLiteral("realtime:public:") + table, changesOf(table), a.accessToken)), "ok");
        ASSERT_EQ(statusOf(staff.join(QStringLiteral("realtime:public:") + table, changesOf(table), manager.accessToken)), "ok");
    }

    // B's rows first, then A's; a row too large for one notification is read back as the caller
    const QByteArray large = "{" + QByteArray("E-00000000,").repeated(900) + "E-00000000}";
    // B's writes come before A's on purpose. If the customer were sent one of B's rows, it would
    // stand in the list ahead of A's marker and break the comparison, so no waiting for silence is
    // needed.
    backend.sql("INSERT INTO elevators (id, building_id, name) VALUES ('E-B', $1, 'B lift')", {buildingB});
    backend.sql("INSERT INTO notifications (user_id, type, title) VALUES ($1, 'other', 'for B')", {customerB.id.toUtf8()});
    // The array text holds 901 ids of ten characters, 900 commas and two braces, 9912 bytes in
    // all, more than the nearly 8000 bytes PostgreSQL allows in a notification by default. That
    // takes the change down the path where the row is read back.
    backend.sql("UPDATE buildings SET elevator_ids = $2::text[] WHERE id = $1", {buildingB, large});
    backend.sql("DELETE FROM elevators WHERE id = 'E-B'");
    backend.sql("INSERT INTO elevators (id, building_id, name) VALUES ('E-A', $1, 'A lift')", {buildingA});
    backend.sql("INSERT INTO notifications (user_id, type, title) VALUES ($1, 'other', 'for A')", {customerA.id.toUtf8()});
    backend.sql("UPDATE buildings SET elevator_ids = $2::text[] WHERE id = $1", {buildingA, large});
    backend.sql("DELETE FROM elevators WHERE id = 'E-A'");

    // The insert carries the elevator's name and the delete just its id, so with "E-A" as marker
    // the list runs through both. The delete has to be matched to its owner although the row is
    // gone by then.
    EXPECT_EQ(changesUntil(customer, "realtime:public:elevators", "E-A"), (QStringList{"INSERT A lift", "DELETE E-A"}));
    EXPECT_EQ(changesUntil(customer, "realtime:public:notifications", "for A"), QStringList{"INSERT for A"});
    EXPECT_EQ(changesUntil(customer, "realtime:public:buildings", "A Apt"), QStringList{"UPDATE A Apt"});
    EXPECT_EQ(changesUntil(staff, "realtime:public:elevators", "E-A"),
              (QStringList{"INSERT B lift", "DELETE E-B", "INSERT A lift", "DELETE E-A"}));
    // The staff manager sees both customers' rows in write order, which also proves that B's
    // changes were sent out and that the customer's shorter lists are not the result of a lost
    // write.
    EXPECT_EQ(changesUntil(staff, "realtime:public:buildings", "A Apt"), (QStringList{"UPDATE B Apt", "UPDATE A Apt"}));
    // notifications are their addressee's only, staff included
    backend.sql("INSERT INTO notifications (user_id, type, title) VALUES ($1, 'other', 'for A again')", {customerA.id.toUtf8()});
    // The first notification the staff client is given must be this one. The three written before
    // it, for B, for A and for A again, would come ahead of it in the queue had they been sent.
    backend.sql("INSERT INTO notifications (user_id, type, title) VALUES ($1, 'other', 'for staff')", {managerUser.id.toUtf8()});
    EXPECT_EQ(changesUntil(customer, "realtime:public:notifications", "for A again"), QStringList{"INSERT for A again"});
    EXPECT_EQ(changesUntil(staff, "realtime:public:notifications", "for staff"), QStringList{"INSERT for staff"});

    // the large row came whole
    backend.sql("UPDATE buildings SET elevator_ids = elevator_ids || 'E-1'::text, name = 'A Apt 2' WHERE id = $1",
                {buildingA});
    // The earlier call took the customer's first building update, so this takes the second. Its
    // record proves the row is read back complete and with the new values.
    const QJsonObject update = customer.nextEvent("realtime:public:buildings", "postgres_changes");
    // The update appends one id to the 901 already stored, hence 902.
    EXPECT_EQ(dataOf(update)["record"]["elevator_ids"].toArray().size(), 902);
    EXPECT_EQ(dataOf(update)["record"]["name"].toString(), "A Apt 2");
}

// A subscriber who may read no profile (one joined with the anonymous key)
// costs the others nothing: each gets the profile changes its row rules let
// it see, with the columns its reader shows.
TEST_P(Realtime, ProfileChangesReachEverySubscriberAsTheRowRulesAllow)
{
    // The profiles are prepared and the building that links technician and customer is created
    // before settle, so the subscribers start with a quiet stream and the updates below are the
    // first changes they can get.
    TestBackend backend;
    const TestUser managerUser = backend.createUser("manager");
    const TestUser technicianUser = backend.createUser("technician");
    const TestUser customerUser = backend.createUser("buildingManager");
    const Session manager = backend.signIn(managerUser);
    const Session technician = backend.signIn(technicianUser);
    const Session customer = backend.signIn(customerUser);
    backend.sql("UPDATE profiles SET identity_number = '10000000146' WHERE id = $1::uuid", {technicianUser.id.toUtf8()});
    // the technician serves the building manager's building, so each may read the other
    backend.sql("INSERT INTO buildings (name, manager_id, primary_technician_id) VALUES ('Ortak Apt', $1::uuid, $2::uuid)",
                {customerUser.id.toUtf8(), technicianUser.id.toUtf8()});
    settle(backend, manager);

    const QString topic = "realtime:public:profiles";
    PhoenixClient anonymous(backend);
    PhoenixClient staff(backend);
    PhoenixClient field(backend);
    PhoenixClient building(backend);
    // join leaves access_token out when it is given no token, so this channel has nothing but the
    // key of the socket's URL. The join itself is accepted; what the subscriber may see is decided
    // change by change.
    ASSERT_EQ(statusOf(anonymous.join(topic, changesOf("profiles"))), "ok");  // no token: the anonymous key
    ASSERT_EQ(statusOf(staff.join(topic, changesOf("profiles"), manager.accessToken)), "ok");
    ASSERT_EQ(statusOf(field.join(topic, changesOf("profiles"), technician.accessToken)), "ok");
    ASSERT_EQ(statusOf(building.join(topic, changesOf("profiles"), customer.accessToken)), "ok");

    backend.sql("UPDATE profiles SET name = 'Teknisyen Yeni' WHERE id = $1::uuid", {technicianUser.id.toUtf8()});
    backend.sql("UPDATE profiles SET name = 'Yönetici Yeni' WHERE id = $1::uuid", {customerUser.id.toUtf8()});

    // An empty identityNumber stands for a hidden value. toString gives an empty string for a
    // missing key and for null alike, so the test does not depend on how the value is left out.
    const struct {
        const char* who;
        PhoenixClient* client;
        QStringList changes;
        QString identityNumber; // of the technician, as this subscriber reads it
    } cases[] = {
        {"the manager", &staff, {"UPDATE Teknisyen Yeni", "UPDATE Yönetici Yeni"}, "10000000146"},
        {"the technician", &field, {"UPDATE Teknisyen Yeni", "UPDATE Yönetici Yeni"}, "10000000146"},
        {"the building manager", &building, {"UPDATE Teknisyen Yeni", "UPDATE Yönetici Yeni"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The customer's rename is the second write and serves as marker, so the list holds
        // whatever came up to it, the technician's rename included.
        const QStringList seen = changesUntil(*c.client, topic, "Yönetici Yeni");
        EXPECT_EQ(seen, c.changes);
    }
    // the building manager's reader hides a technician's identity number
    backend.sql("UPDATE profiles SET name = 'Teknisyen Son' WHERE id = $1::uuid", {technicianUser.id.toUtf8()});
    // The earlier changes have been taken from these three queues, so the next one must be the
    // last rename. The same row is compared for three readers: two get the number, the building
    // manager does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const QJsonObject change = c.client->nextEvent(topic, "postgres_changes");
        ASSERT_FALSE(change.isEmpty());
        EXPECT_EQ(dataOf(change)["record"]["name"].toString(), "Teknisyen Son");
        EXPECT_EQ(dataOf(change)["record"]["identity_number"].toString(), c.identityNumber);
    }
    // the anonymous subscriber reads no profile: nothing reached it
    EXPECT_TRUE(anonymous.pending(topic, "postgres_changes").isEmpty());
}

// A socket gets the changes it may see in the order they were written, though
// changes are checked on several connections at once and an earlier one may
// take longer: the row rule of a table of the test's own sleeps over the
// first subscriber's rows.
TEST_P(Realtime, ASocketGetsItsChangesInWriteOrderHoweverLongTheirChecksTake)
{
    // The options go to the backend's constructor, so the number of check connections and the
    // test's own table have to be set before it is created.
    TestBackend::Options options;
    options.realtimeCheckConnections = 4;
    // For the caller named in slow_for the first condition is false, so the row passes through the
    // half-second sleep. For other callers, and for rows whose slow_for is null, IS DISTINCT FROM
    // is already true. The rule thus lets each row through in the end and changes nothing but the
    // time a check takes. stream_changes is what puts the new table into the stream.
    options.setupSql = R"SQL(
        CREATE TABLE public.rt_order (id int PRIMARY KEY, slow_for uuid);
        ALTER TABLE public.rt_order ENABLE ROW LEVEL SECURITY;
        GRANT SELECT ON public.rt_order TO authenticated;
        CREATE POLICY rt_order_read ON public.rt_order FOR SELECT TO authenticated
            USING (slow_for IS DISTINCT FROM auth.uid() OR (SELECT true FROM pg_sleep(0.5)));
        SELECT internal.stream_changes('public.rt_order');
    )SQL";
    TestBackend backend(options);
    const QList<Session> staff = signInStaff(backend, 5);
    // With one channel the slow check holds up the only caller; with five, four callers have their
    // answer early while the first is still sleeping.
    const struct {
        const char* what;
        int channels;  // on one socket, each as another of the staff
    } cases[] = {
        {"one channel", 1},
        // enough callers that a change's checks are split, the slow one in one part
        {"five channels", 5},
    };
    // Counts on across both cases, because they share one table and its primary key: the first
    // case writes rows 1 and 2, the second 3 and 4.
    int nextId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhoenixClient client(backend);
        for (int i = 0; i < c.channels; ++i)
            ASSERT_EQ(statusOf(client.join(QStringLiteral("realtime:order%1").arg(i), changesOf("rt_order", "INSERT"),
                                           staff[i].accessToken)),
                      "ok");
        const int slow = nextId++;
        const int fast = nextId++;
        // staff[0] has joined the first channel in both cases, so there is a caller for whom this
        // row is slow. The row after it leaves slow_for null and can be checked at once, which
        // gives it the chance to overtake.
        backend.sql("INSERT INTO rt_order (id, slow_for) VALUES ($1, $2)",
                    {QByteArray::number(slow), staff[0].userId.toUtf8()});
        backend.sql("INSERT INTO rt_order (id) VALUES ($1)", {QByteArray::number(fast)});
        // Each change must reach all channels before the next one reaches any: with five channels
        // the ids are 3,3,3,3,3,4,4,4,4,4.
        QList<int> seen, expected;
        for (int i = 0; i < c.channels; ++i)
            expected << slow;
        for (int i = 0; i < c.channels; ++i)
            expected << fast;
        // Messages are taken whatever their topic, because the order is promised for the socket
        // and not just for one channel. A timeout ends the loop, and the shorter list then fails
        // the comparison.
        while (seen.size() < expected.size()) {
            const QJsonObject m =
                client.next([](const QJsonObject& m) { return m["event"].toString() == "postgres_changes"; });
            if (m.isEmpty())
                break;
            seen << dataOf(m)["record"]["id"].toInt();
        }
        EXPECT_EQ(seen, expected);
    }
}

// Changes committed together reach the server together and are checked
// together: more of them than one batch holds, of two tables in turn, each
// subscriber getting every row its rules let it see, once, and one socket's
// changes in write order though its channels' checks run in several parts.
TEST_P(Realtime, ChangesCommittedTogetherReachEachChannelOnceInWriteOrder)
{
    // Four check connections, two tables and five callers let a change's checks run side by side,
    // so write order has to be restored by the server and cannot come about through checking one
    // thing at a time.
    TestBackend::Options options;
    options.realtimeCheckConnections = 4;
    options.setupSql = R"SQL(
        CREATE TABLE public.rt_batch (id int PRIMARY KEY, hidden_from uuid);
        CREATE TABLE public.rt_batch_other (id int PRIMARY KEY);
        ALTER TABLE public.rt_batch ENABLE ROW LEVEL SECURITY;
        ALTER TABLE public.rt_batch_other ENABLE ROW LEVEL SECURITY;
        GRANT SELECT ON public.rt_batch, public.rt_batch_other TO authenticated;
        CREATE POLICY rt_batch_read ON public.rt_batch FOR SELECT TO authenticated
            USING (hidden_from IS DISTINCT FROM auth.uid());
        CREATE POLICY rt_batch_other_read ON public.rt_batch_other FOR SELECT TO authenticated USING (true);
        SELECT internal.stream_changes('public.rt_batch');
        SELECT internal.stream_changes('public.rt_batch_other');
    )SQL";
    TestBackend backend(options);
    const QList<Session> staff = signInStaff(backend, 5);
    PhoenixClient client(backend);
    // as five callers, so each change's checks are split
    for (int i = 0; i < staff.size(); ++i)
        ASSERT_EQ(statusOf(client.join(QStringLiteral("realtime:batch%1").arg(i), changesOf("rt_batch", "INSERT"),
                                       staff[i].accessToken)),
                  "ok");
    ASSERT_EQ(statusOf(client.join("realtime:other", changesOf("rt_batch_other", "INSERT"), staff[1].accessToken)),
              "ok");

    // one transaction: every third row of the first run hidden from the first caller
    const QString hidden = staff[0].userId;
    // A DO block is one statement and thus one transaction, so its 48 rows (40, then 3 of the
    // other table, then 5) are announced together at commit. DO takes no parameters, so arg puts
    // the user id into the text and fills both %1 marks. A CASE without ELSE gives null, which
    // hides the row from nobody.
    backend.sql(QStringLiteral("DO $$ BEGIN "
                               "INSERT INTO rt_batch SELECT g, CASE WHEN g % 3 = 0 THEN '%1'::uuid END "
                               "FROM generate_series(1, 40) g; "
                               "INSERT INTO rt_batch_other SELECT g FROM generate_series(1, 3) g; "
                               "INSERT INTO rt_batch SELECT g, CASE WHEN g % 3 = 0 THEN '%1'::uuid END "
                               "FROM generate_series(41, 45) g; END $$")
                    .arg(hidden)
                    .toUtf8());

    // The expectation is built by the same rules as the rows: ids divisible by 3 are left out for
    // the first caller alone. That gives 30 ids for him, 45 for each of the other four and 3 for
    // the second table, 213 messages in total.
    QHash<QString, QList<int>> expected;  // by topic
    QStringList order;                    // the socket's changes in write order
    for (int id = 1; id <= 45; ++id) {
        for (int i = 0; i < staff.size(); ++i)
            if (!(i == 0 && id % 3 == 0))
                expected[QStringLiteral("realtime:batch%1").arg(i)] << id;
        order << QStringLiteral("rt_batch %1").arg(id);
        // The second table's rows stand between ids 40 and 41, as in the transaction. A server
        // that sent the changes table by table would fail on this order.
        if (id == 40)
            for (int other = 1; other <= 3; ++other) {
                expected["realtime:other"] << other;
                order << QStringLiteral("rt_batch_other %1").arg(other);
            }
    }
    qsizetype total = 0;
    for (const QList<int>& ids : std::as_const(expected))
        total += ids.size();
    QHash<QString, QList<int>> seen;
    QStringList seenOrder;
    // Bounded by the expected total, so messages beyond it stay in the queue for the final check;
    // a timeout ends the loop early and the comparisons report what is missing.
    for (qsizetype n = 0; n < total; ++n) {
        const QJsonObject m =
            client.next([](const QJsonObject& m) { return m["event"].toString() == "postgres_changes"; });
        if (m.isEmpty())
            break;
        const QJsonObject data = dataOf(m);
        seen[m["topic"].toString()] << data["record"]["id"].toInt();
        // a change's events for the socket's channels come one after another
        const QString change = data["table"].toString() + " " + QString::number(data["record"]["id"].toInt());
        // Folds neighbouring events of one change into one entry, so a row sent to five channels
        // counts once. A change that came back after another had begun would make a second entry
        // and break the order. Row 3 appears here although the first caller does not see it, as
        // the other four do.
        if (seenOrder.isEmpty() || seenOrder.last() != change)
            seenOrder << change;
    }
    // value gives an empty list for a topic that received nothing, so a silent channel is reported
    // under its own name.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(seen.value(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_EQ(seenOrder, order);
    // nothing more: no change twice
    EXPECT_TRUE(client.next([](const QJsonObject& m) { return m["event"].toString() == "postgres_changes"; }, 300)
                    .isEmpty());
}

// Runs two sockets next to each other under a short timeout: one sends heartbeats throughout, the
// other sends nothing after connecting.
TEST_P(Realtime, HeartbeatsKeepASocketOpenAndSilenceClosesIt)
{
    TestBackend::Options options;
    // long enough that a busy machine's pauses between two heartbeats stay shorter
    options.realtimeHeartbeatTimeoutMs = 1500;
    TestBackend backend(options);
    PhoenixClient silent(backend);
    PhoenixClient beating(backend);
    // Created before the loop because the close arrives while the loop processes events; a spy
    // made afterwards would miss the signal.
    QSignalSpy silentClosed(&silent.socket(), &QWebSocket::disconnected);

    QElapsedTimer timer;
    timer.start();
    // The 4000 ms are more than twice the 1500 ms timeout, so the beating socket can still be open
    // only because its heartbeats were counted.
    while (timer.elapsed() < 4000) {
        const QString ref = beating.send("phoenix", "heartbeat", {});
        const QJsonObject reply = beating.replyTo(ref);
        ASSERT_EQ(statusOf(reply), "ok");
        EXPECT_EQ(reply["topic"].toString(), "phoenix");
        QElapsedTimer pause;
        pause.start();
        // Processes events during the pause instead of sleeping, since both sockets live in this
        // thread and the silent one can notice its close only while events are handled.
        while (pause.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(beating.socket().state(), QAbstractSocket::ConnectedState);
    // The count is looked at first because wait waits for a further signal: had the close already
    // come during the loop, wait alone would time out.
    ASSERT_TRUE(silentClosed.count() > 0 || silentClosed.wait(backend::testing::kPatienceMs));
    EXPECT_EQ(silent.socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
}

// Two channels on one socket watch the same table, so leaving one of them can be told apart from
// closing the socket or ending the other subscription.
TEST_P(Realtime, LeaveEndsAChannelOnly)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    PhoenixClient client(backend);
    ASSERT_EQ(statusOf(client.join("realtime:left", changesOf("buildings"), manager.accessToken)), "ok");
    ASSERT_EQ(statusOf(client.join("realtime:stays", changesOf("buildings"), manager.accessToken)), "ok");

    // Waiting for the reply before writing puts the insert after the leave; without it the change
    // could rightly still reach the channel.
    EXPECT_EQ(statusOf(client.replyTo(client.send("realtime:left", "phx_leave", {}))), "ok");
    backend.sql("INSERT INTO buildings (name) VALUES ('after leave')");
    // "realtime:stays" acts as the marker. Once it has the change, a message for the channel that
    // was left would have had its chance to arrive.
    EXPECT_EQ(changesUntil(client, "realtime:stays", "after leave"), QStringList{"INSERT after leave"});
    EXPECT_TRUE(client.pending("realtime:left", "postgres_changes").isEmpty());
    // A message to a topic that was left is answered with an error and does not close the socket.
    // The client still remembers the join's ref and sends it along in 2.0.0, so the refusal rests
    // on the channel having ended and not on a missing join_ref.
    const QJsonObject refused = client.replyTo(
        client.send("realtime:left", "broadcast", {{"type", "broadcast"}, {"event", "x"}, {"payload", QJsonObject()}}));
    EXPECT_EQ(statusOf(refused), "error");
    EXPECT_EQ(reasonOf(refused), "unmatched topic");
}

TEST_P(Realtime, PresenceStateAndDiffsBetweenTwoSockets)
{
    TestBackend backend;
    const Session one = backend.signIn(backend.createUser("technician"));
    const Session two = backend.signIn(backend.createUser("manager"));
    const QString topic = "realtime:chat_presence";
    // The key is the name under which a member's metas are grouped in states and diffs; the test
    // uses the user ids so that the two members can be told apart.
    auto presenceConfig = [](const QString& key) { return QJsonObject{{"presence", QJsonObject{{"key", key}}}}; };

    // Held by pointer so that the test can destroy this client midway and let its socket go away
    // without a leave message.
    auto first = std::make_unique<PhoenixClient>(backend);
    ASSERT_EQ(statusOf(first->join(topic, presenceConfig(one.userId), one.accessToken)), "ok");
    EXPECT_EQ(first->nextEvent(topic, "presence_state")["payload"].toObject(), QJsonObject());
    const QJsonObject meta{{"userId", one.userId}, {"isOnline", true}, {"lastSeenAt", "2026-12-15T10:00:00.000"}};
    EXPECT_EQ(statusOf(first->replyTo(
                  first->send(topic, "presence", {{"type", "presence"}, {"event", "track"}, {"payload", meta}}))),
              "ok");
    // The tracking member gets the diff of its own join too. It has to be taken here, or the next
    // presence_diff read from this client would be this one and not the second member's.
    const QJsonObject ownJoin = first->nextEvent(topic, "presence_diff")["payload"].toObject();
    const QJsonObject joinedMeta = ownJoin["joins"][one.userId]["metas"].toArray().at(0).toObject();
    EXPECT_EQ(joinedMeta["userId"].toString(), one.userId);
    // The meta was sent without a phx_ref, so the server adds it. It identifies this one meta and
    // is compared again when the meta is replaced.
    EXPECT_FALSE(joinedMeta["phx_ref"].toString().isEmpty());

    PhoenixClient second(backend);
    ASSERT_EQ(statusOf(second.join(topic, presenceConfig(two.userId), two.accessToken)), "ok");
    // The second member joins after the first has tracked, so it learns of the first through the
    // state and not through a diff.
    const QJsonObject state = second.nextEvent(topic, "presence_state")["payload"].toObject();
    EXPECT_EQ(state.keys(), QStringList{one.userId});
    EXPECT_EQ(state[one.userId]["metas"].toArray().at(0)["isOnline"].toBool(), true);

    second.send(topic, "presence", {{"type", "presence"}, {"event", "track"}, {"payload", QJsonObject{{"userId", two.userId}}}});
    const QJsonObject secondJoined = first->nextEvent(topic, "presence_diff")["payload"].toObject();
    EXPECT_EQ(secondJoined["joins"].toObject().keys(), QStringList{two.userId});
    EXPECT_TRUE(secondJoined["leaves"].toObject().isEmpty());

    // tracking again replaces the meta: one diff with the new meta joining and the old leaving
    first->send(topic, "presence", {{"type", "presence"}, {"event", "track"},
                                    {"payload", QJsonObject{{"userId", one.userId}, {"typingInConversationId", "c1"}}}});
    // The second member's queue may still hold the diff of its own join, so the wanted diff is
    // picked by the key that joins and not by position.
    QJsonObject diff = second.next([&](const QJsonObject& m) {
        return m["event"].toString() == "presence_diff" && m["payload"]["joins"].toObject().contains(one.userId);
    })["payload"].toObject();
    EXPECT_EQ(diff["joins"][one.userId]["metas"].toArray().at(0)["typingInConversationId"].toString(), "c1");
    // The leaving meta is named by the phx_ref of the first track, so a client can tell which of a
    // member's metas to drop when old and new share one key.
    EXPECT_EQ(diff["leaves"][one.userId]["metas"].toArray().at(0)["phx_ref"].toString(), joinedMeta["phx_ref"].toString());

    // Untracking removes the member's presence but leaves the channel joined, so this client still
    // gets the diffs that follow.
    second.send(topic, "presence", {{"type", "presence"}, {"event", "untrack"}});
    diff = first->next([&](const QJsonObject& m) {
        return m["event"].toString() == "presence_diff" && m["payload"]["leaves"].toObject().contains(two.userId);
    })["payload"].toObject();
    EXPECT_TRUE(diff["joins"].toObject().isEmpty());

    // a socket that goes away leaves
    first.reset();
    // The diff of the repeated track also had the first member among its leaves, but it was taken
    // above, so a match here must come from the vanished socket.
    diff = second.next([&](const QJsonObject& m) {
        return m["event"].toString() == "presence_diff" && m["payload"]["leaves"].toObject().contains(one.userId);
    })["payload"].toObject();
    EXPECT_FALSE(diff.isEmpty());
    // Joined after the second member has seen the leave, so the state must be empty again: the
    // first socket is gone and the second is joined but no longer tracked.
    PhoenixClient third(backend);
    ASSERT_EQ(statusOf(third.join(topic, presenceConfig("third"), two.accessToken)), "ok");
    EXPECT_EQ(third.nextEvent(topic, "presence_state")["payload"].toObject(), QJsonObject());

    // the chat is the staff's: a building manager may not join its presence, whatever key he asks for
    const Session customer = backend.signIn(backend.createUser("buildingManager"));
    // Tries his own id, a made-up key and an empty one, to show that the refusal follows from the
    // role in the token and not from the key.
    for (const QString& key : {customer.userId, QString("musteri"), QString()}) {
        PhoenixClient outsider(backend);
        const QJsonObject refused = outsider.join(topic, presenceConfig(key), customer.accessToken);
        EXPECT_EQ(statusOf(refused), "error") << key.toStdString();
        EXPECT_EQ(reasonOf(refused), "Only staff may join this channel");
    }
}

// Four clients differ in one point each: the sender asks for acknowledgements, the listener for
// nothing, another sits on a different topic, and the echo asks to get its own messages back.
TEST_P(Realtime, BroadcastReachesTheOtherMembersOfATopic)
{
    TestBackend backend;
    const Session tech = backend.signIn(backend.createUser("technician"));
    const Session manager = backend.signIn(backend.createUser("manager"));
    const QString topic = "realtime:technician_locations";
    PhoenixClient sender(backend), listener(backend), elsewhere(backend), echo(backend);
    ASSERT_EQ(statusOf(sender.join(topic, {{"broadcast", QJsonObject{{"ack", true}}}}, tech.accessToken)), "ok");
    ASSERT_EQ(statusOf(listener.join(topic, {}, manager.accessToken)), "ok");
    ASSERT_EQ(statusOf(elsewhere.join("realtime:other", {}, manager.accessToken)), "ok");
    ASSERT_EQ(statusOf(echo.join(topic, {{"broadcast", QJsonObject{{"self", true}}}}, manager.accessToken)), "ok");

    const QJsonObject payload{{"type", "broadcast"}, {"event", "location"}, {"payload", QJsonObject{{"lat", 38.42}, {"lng", 27.14}}}};
    // The reply exists because the channel was joined with ack set to true; a channel without it
    // should not be waited on like this.
    EXPECT_EQ(statusOf(sender.replyTo(sender.send(topic, "broadcast", payload))), "ok");  // acknowledged
    const QJsonObject got = listener.nextEvent(topic, "broadcast");
    EXPECT_EQ(got["payload"].toObject(), payload);
    EXPECT_EQ(echo.nextEvent(topic, "broadcast")["payload"].toObject(), payload);

    const QJsonObject own{{"type", "broadcast"}, {"event", "echo"}, {"payload", QJsonObject()}};
    echo.send(topic, "broadcast", own);
    EXPECT_EQ(echo.nextEvent(topic, "broadcast")["payload"]["event"].toString(), "echo");  // self: true
    EXPECT_EQ(sender.nextEvent(topic, "broadcast")["payload"]["event"].toString(), "echo");
    // Had the sender's own "location" come back, it would have been ahead of "echo" in the queue
    // and the line above would have taken it, so an empty queue here completes the proof.
    EXPECT_TRUE(sender.pending(topic, "broadcast").isEmpty());  // its own broadcast did not come back
    EXPECT_TRUE(elsewhere.pending("realtime:other", "broadcast").isEmpty());
}

TEST_P(Realtime, AnExpiredTokenEndsTheChannelWithTheTokenExpiredError)
{
    TestBackend backend;
    const TestUser tech = backend.createUser("technician");
    const Session fresh = backend.signIn(tech);
    {
        PhoenixClient client(backend);
        // The token is well formed and signed for a live session but ended 30 seconds ago. The
        // join is refused with its own reason, which a client can use to tell that a new token is
        // needed.
        const QJsonObject late = client.join("realtime:late", changesOf("buildings"),
                                             userToken(backend, tech, fresh, QDateTime::currentSecsSinceEpoch() - 30));
        EXPECT_EQ(statusOf(late), "error");
        EXPECT_TRUE(reasonOf(late).startsWith("Token has expired")) << reasonOf(late).toStdString();
        // Three parts separated by dots, as in a real token, but with nothing readable in them.
        const QJsonObject forged = client.join("realtime:forged", changesOf("buildings"), "a.b.c");
        EXPECT_EQ(statusOf(forged), "error");
    }

    // Two channels joined with a token that runs out soon; one of them gets a
    // fresh token before that. The lifetime has to cover both joins and the
    // renewal, so it doubles until this machine has managed them in time:
    // only the last try may not count a slow run as such.
    for (qint64 lifetime = 2;; lifetime *= 2) {
        SCOPED_TRACE("token lifetime " + std::to_string(lifetime) + " s");
        // Lifetimes run 2, 4, 8, 16, 32 and 64 seconds, so there are at most six tries. In the
        // last one a late join or renewal is no longer excused and fails the test, which also
        // bounds the loop.
        const bool lastTry = lifetime >= 64;
        PhoenixClient client(backend);
        // Signed after the socket has connected, so connecting takes nothing from the lifetime.
        // The new client of each try leaves behind the channels and queued messages of the one
        // before.
        const QByteArray shortLived = userToken(backend, tech, fresh, QDateTime::currentSecsSinceEpoch() + lifetime);
        bool tooSlow = false;
        for (const char* topic : {"realtime:renewed", "realtime:expiring"}) {
            const QJsonObject joined = client.join(topic, changesOf("buildings"), shortLived);
            if (!lastTry && statusOf(joined) == "error" && reasonOf(joined).startsWith("Token has expired")) {
                // A flag is needed because continue in this inner loop would move on to the next
                // topic instead of starting a new try.
                tooSlow = true;
                break;
            }
            ASSERT_EQ(statusOf(joined), "ok") << reasonOf(joined).toStdString();
            // Takes the system message of the subscription, so that the next system message on the
            // expiring channel is the one about its token.
            ASSERT_EQ(client.nextEvent(topic, "system")["payload"]["message"].toString(), "Subscribed to PostgreSQL");
        }
        if (tooSlow)
            continue;
        client.send("realtime:renewed", "access_token", {{"access_token", QString::fromLatin1(fresh.accessToken)}});

        // The error cannot be due before the token runs out, so the wait is the whole lifetime
        // plus the usual patience.
        const QJsonObject error = client.nextEvent("realtime:expiring", "system", int(lifetime * 1000) + kPatienceMs);
        ASSERT_FALSE(error.isEmpty());
        EXPECT_EQ(error["payload"]["status"].toString(), "error");
        EXPECT_TRUE(error["payload"]["message"].toString().toLower().contains("token has expired"))
            << error["payload"]["message"].toString().toStdString();
        EXPECT_FALSE(client.nextEvent("realtime:expiring", "phx_close").isEmpty());

        // the renewed channel lives on (unless the renewal itself came too late)
        backend.sql("INSERT INTO buildings (name) VALUES ('still here')");
        // Accepts a change or a close, so that a renewal that came too late is noticed at once and
        // starts another try, instead of being waited out as a missing change.
        const QJsonObject next = client.next([](const QJsonObject& m) {
            return m["topic"].toString() == "realtime:renewed" &&
                   (m["event"].toString() == "postgres_changes" || m["event"].toString() == "phx_close");
        });
        if (!lastTry && next["event"].toString() == "phx_close")
            continue;
        ASSERT_EQ(next["event"].toString(), "postgres_changes") << client.texts().join('\n').toStdString();
        EXPECT_EQ(dataOf(next)["type"].toString(), "INSERT");
        EXPECT_EQ(dataOf(next)["record"]["name"].toString(), "still here");
        // The renewed channel must not have been told of the old token's end: its expiry has to
        // follow the new token.
        EXPECT_TRUE(client.pending("realtime:renewed", "system").isEmpty());

        // a bad token sent to a joined channel ends it too
        client.send("realtime:renewed", "access_token", {{"access_token", "not-a-token"}});
        const QJsonObject refused = client.nextEvent("realtime:renewed", "system");
        EXPECT_EQ(refused["payload"]["message"].toString(), "Received an invalid access token from client");
        EXPECT_FALSE(client.nextEvent("realtime:renewed", "phx_close").isEmpty());
        // A try that got this far has checked everything, so the loop over lifetimes ends here.
        break;
    }
}

TEST_P(Realtime, RefusedConnectionsJoinsAndMessages)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));

    // The second key is a valid access token of a user and is still refused: what a channel
    // accepts as access_token does not serve as the socket's key.
    for (const QByteArray& key : {QByteArray("not-a-key"), manager.accessToken}) {
        PhoenixClient refused(backend, key);
        // The client's constructor has already seen the connection open, so a refusal arrives as a
        // close with a policy code and not as a failed connect.
        ASSERT_TRUE(refused.waitForClose());
        EXPECT_EQ(refused.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }

    PhoenixClient client(backend);
    // Problems are reported at two stages. What can be seen from the request itself, such as an
    // unknown event kind, a malformed filter or a string in place of a list, is refused in the
    // join reply. An unknown table or column, or a table whose changes are not sent, gets an ok
    // reply and then a system error. Each row therefore sets either reason or system.
    const struct {
        const char* topic;
        QJsonObject config;
        const char* reason;  // part of the join error, or nullptr for an ok join
        const char* system;  // part of a following system error
    } joins[] = {
        {"realtime:a", changesOf("buildings", "TRUNCATE"), "event", nullptr},
        {"realtime:b", changesOf("buildings", "*", "name=like.x%"), "filter", nullptr},
        {"realtime:c", changesOf("buildings", "*", "name"), "filter", nullptr},
        {"realtime:d", {{"postgres_changes", "buildings"}}, "list", nullptr},
        {"realtime:f", changesOf("no_such_table"), nullptr, "Unable to subscribe"},
        {"realtime:g", changesOf("blocks"), nullptr, "Unable to subscribe"},  // its changes are not sent
        {"realtime:h", changesOf("buildings", "*", "no_column=eq.1"), nullptr, "Unable to subscribe"},
    };
    for (const auto& j : joins) {
        const QJsonObject reply = client.join(j.topic, j.config, manager.accessToken);
        if (j.reason) {
            EXPECT_EQ(statusOf(reply), "error") << j.topic;
            EXPECT_TRUE(reasonOf(reply).contains(j.reason)) << j.topic << ": " << reasonOf(reply).toStdString();
            continue;
        }
        EXPECT_EQ(statusOf(reply), "ok") << j.topic;
        // The reply was ok, so the failure has to be looked for in a later message. The topic is
        // compared as well, since the joins share one socket.
        const QJsonObject system = client.next([&](const QJsonObject& m) {
            return m["topic"].toString() == j.topic && m["event"].toString() == "system" &&
                   m["payload"]["status"].toString() == "error";
        });
        EXPECT_EQ(system["payload"]["status"].toString(), "error") << j.topic;
        EXPECT_TRUE(system["payload"]["message"].toString().contains(j.system)) << j.topic;
    }

    // joining a topic again replaces the first join
    ASSERT_EQ(statusOf(client.join("realtime:twice", changesOf("buildings"), manager.accessToken)), "ok");
    ASSERT_EQ(statusOf(client.join("realtime:twice", changesOf("buildings"), manager.accessToken)), "ok");
    // The replaced join is told that it ended. Both joins use the same topic, so the close must
    // not be taken to mean that the second one is gone, and the change below shows that it lives.
    EXPECT_FALSE(client.nextEvent("realtime:twice", "phx_close").isEmpty());
    backend.sql("INSERT INTO buildings (name) VALUES ('once')");
    EXPECT_EQ(changesUntil(client, "realtime:twice", "once"), QStringList{"INSERT once"});

    // A topic that was not joined gets the same answer as one that was left.
    const QJsonObject unjoined = client.replyTo(client.send("realtime:never", "presence", {{"event", "track"}}));
    EXPECT_EQ(reasonOf(unjoined), "unmatched topic");
    // the socket still answers after all of that
    EXPECT_EQ(statusOf(client.replyTo(client.send("phoenix", "heartbeat", {}))), "ok");
}

namespace {
// Text that is not JSON, or that is an object as in 1.0.0, gives an empty array, which the size
// check in lastArray then passes over.
QJsonArray arrayOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }

// The last text frame a client received that is an array with that event.
QJsonArray lastArray(PhoenixClient& client, const QString& event)
{
    // Searches the raw texts, which next does not remove, so a message can be taken as an object
    // first and then inspected here in its exact wire form. It does not wait, so callers first
    // make sure that the message has arrived. The signed index lets the loop end below zero.
    for (qsizetype i = client.texts().size() - 1; i >= 0; --i) {
        const QJsonArray a = arrayOf(client.texts()[i]);
        if (a.size() == 5 && a.at(3).toString() == event)
            return a;
    }
    return {};
}
} // namespace

TEST(RealtimeWire, VersionsAcceptedPerSocket)
{
    TestBackend backend;
    // The version has to match in full: "2.0" is refused although 2.0.0 is spoken.
    const struct {
        const char* vsn;
        bool accepted;
    } cases[] = {{"1.0.0", true}, {"2.0.0", true}, {"3.0.0", false}, {"2.0", false}};
    for (const auto& c : cases) {
        // The empty key makes the client use the anonymous key, so the version is the one thing
        // that can be wrong. An unsupported version still connects and is then closed with a
        // reason that names it.
        PhoenixClient client(backend, {}, QString::fromLatin1(c.vsn));
        if (c.accepted) {
            EXPECT_EQ(statusOf(client.replyTo(client.send("phoenix", "heartbeat", {}))), "ok") << c.vsn;
            continue;
        }
        ASSERT_TRUE(client.waitForClose()) << c.vsn;
        EXPECT_EQ(client.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        EXPECT_EQ(client.socket().closeReason(), QStringLiteral("Unsupported protocol version ") + c.vsn);
    }
}

TEST(RealtimeWire, Version2SendsArraysAndBroadcastsAsBinaryFrames)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    const QString topic = "realtime:wire";
    // The versions are given outright because this test compares both forms side by side and must
    // not depend on the default.
    PhoenixClient v2(backend, {}, "2.0.0");
    PhoenixClient v1(backend, {}, "1.0.0");
    PhoenixClient sender(backend, {}, "2.0.0");

    // replies and pushes are arrays [join_ref, ref, topic, event, payload]
    const QString beat = v2.send("phoenix", "heartbeat", {});
    ASSERT_FALSE(v2.replyTo(beat).isEmpty());
    // A heartbeat belongs to no join, so its join_ref is null, while its ref repeats the one that
    // was sent.
    EXPECT_EQ(lastArray(v2, "phx_reply"),
              (QJsonArray{QJsonValue::Null, beat, "phoenix", "phx_reply", QJsonObject{{"status", "ok"}, {"response", QJsonObject()}}}));
    const QJsonObject joined = v2.join(topic, {}, manager.accessToken);
    ASSERT_EQ(statusOf(joined), "ok");
    const QJsonArray joinReply = lastArray(v2, "phx_reply");
    EXPECT_EQ(joinReply.at(0), joinReply.at(1));  // join_ref is the join's own ref
    EXPECT_EQ(joinReply.at(2).toString(), topic);
    // Waits for the push, since lastArray looks just at what is already there.
    ASSERT_FALSE(v2.nextEvent(topic, "presence_state").isEmpty());
    const QJsonArray state = lastArray(v2, "presence_state");
    EXPECT_EQ(state.at(0), joinReply.at(0));  // pushes name the join they belong to
    EXPECT_TRUE(state.at(1).isNull());
    ASSERT_EQ(statusOf(v1.join(topic, {}, manager.accessToken)), "ok");
    ASSERT_EQ(statusOf(sender.join(topic, {{"broadcast", QJsonObject{{"ack", true}}}}, manager.accessToken)), "ok");

    // a text broadcast reaches the 2.0.0 socket as one binary frame, the 1.0.0 socket as an object
    const QByteArray location = R"({"lat":38.42,"note":"Kadıköy"})";
    v1.send(topic, "broadcast",
            {{"type", "broadcast"}, {"event", "location"}, {"payload", QJsonDocument::fromJson(location).object()}});
    ASSERT_FALSE(v2.nextEvent(topic, "broadcast").isEmpty());
    // Built by hand rather than decoded, so that the bytes themselves are pinned down. The topic
    // has 13 characters, so the header reads 4, 13, 8, 0, 1. Using topic.size() as a byte count
    // holds because the topic is plain ASCII.
    QByteArray expected;
    expected += char(4);
    expected += char(topic.size());
    expected += char(8);  // "location"
    expected += char(0);  // no metadata
    expected += char(1);  // JSON
    // The payload is compared byte for byte, so the server has to send compact JSON in UTF-8 with
    // the keys in this order.
    expected += topic.toUtf8() + "location" + location;
    ASSERT_EQ(v2.frames().size(), 1);
    EXPECT_EQ(v2.frames().first(), expected);

    // a binary broadcast from a 2.0.0 client: JSON payload to both forms, acknowledged by ref
    const QString ack = sender.sendBroadcastFrame(topic, "typing", R"({"userId":"u1","on":true})", true);
    EXPECT_EQ(statusOf(sender.replyTo(ack)), "ok");
    // The first client did not ask for its own broadcasts, so its "location" is not in its queue
    // and this is the sender's message.
    const QJsonObject asObject = v1.nextEvent(topic, "broadcast");
    EXPECT_EQ(asObject["payload"].toObject(),
              (QJsonObject{{"type", "broadcast"}, {"event", "typing"}, {"payload", QJsonObject{{"userId", "u1"}, {"on", true}}}}));
    // The client marks messages decoded from binary frames, which shows that a broadcast sent as a
    // frame also arrives as one.
    const QJsonObject asFrame = v2.nextEvent(topic, "broadcast");
    EXPECT_TRUE(asFrame["binary"].toBool());
    EXPECT_EQ(asFrame["payload"]["payload"]["userId"].toString(), "u1");

    // a text broadcast from a 2.0.0 client (an array): an object for 1.0.0, a binary frame for 2.0.0
    const qsizetype framesBefore = v2.frames().size();
    sender.send(topic, "broadcast", {{"type", "broadcast"}, {"event", "seen"}, {"payload", QJsonObject{{"n", 7}}}});
    EXPECT_EQ(v1.nextEvent(topic, "broadcast")["payload"].toObject(),
              (QJsonObject{{"type", "broadcast"}, {"event", "seen"}, {"payload", QJsonObject{{"n", 7}}}}));
    ASSERT_FALSE(v2.nextEvent(topic, "broadcast").isEmpty());
    // Exactly one more frame: the broadcast must not be sent a second time in another shape.
    ASSERT_EQ(v2.frames().size(), framesBefore + 1);
    QByteArray seen;
    seen += char(4);
    seen += char(topic.size());
    seen += char(4);  // "seen"
    seen += char(0);
    seen += char(1);
    seen += topic.toUtf8() + "seen" + R"({"n":7})";
    EXPECT_EQ(v2.frames().last(), seen);

    // bytes stay bytes for 2.0.0; 1.0.0 has no form for them and gets nothing
    const QByteArray bytes("\x00\xff\x10z", 4);
    // The bytes include a zero and one that is not valid UTF-8, so a detour through text would
    // damage them; the length given with the literal keeps the leading zero from ending it.
    sender.sendBroadcastFrame(topic, "blob", bytes, false);
    const QJsonObject blob = v2.nextEvent(topic, "broadcast");
    EXPECT_EQ(blob["payload"]["event"].toString(), "blob");
    EXPECT_EQ(QByteArray::fromBase64(blob["bytes"].toString().toLatin1()), bytes);
    // Sent as an end mark for the 1.0.0 client. It must be the first broadcast that client is
    // given, which shows that the blob before it was passed over.
    sender.sendBroadcastFrame(topic, "marker", "{}", true);
    EXPECT_EQ(v1.nextEvent(topic, "broadcast")["payload"]["event"].toString(), "marker");
    EXPECT_TRUE(v1.pending(topic, "broadcast").isEmpty());

    // a malformed or unknown binary frame is ignored; the socket goes on
    v2.socket().sendBinaryMessage(QByteArray("\x03\x09", 2));
    // The frame before this is cut off inside its header, and this one has a full header but an
    // unknown kind. The heartbeat that follows is answered, so neither ended the socket.
    v2.socket().sendBinaryMessage(QByteArray("\x07\x00\x00\x00\x00", 5));
    EXPECT_EQ(statusOf(v2.replyTo(v2.send("phoenix", "heartbeat", {}))), "ok");

    // leaving answers and closes in the array form too
    const QString leaveRef = v2.send(topic, "phx_leave", {});
    EXPECT_EQ(statusOf(v2.replyTo(leaveRef)), "ok");
    EXPECT_EQ(lastArray(v2, "phx_reply").at(1).toString(), leaveRef);
}

namespace {
// Name and nice value of each thread of this process.
QList<QPair<QString, int>> threadNices()
{
    QList<QPair<QString, int>> out;
    // Linux lists the threads of the process here, one directory per thread id.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Linux keeps 15 bytes of a thread's name. "realtime socket" and "realtime checks" are
        // exactly that long, so a longer name would come out cut and not match the set used below.
        QFile comm(tasks.filePath(tid + "/comm"));
        QFile stat(tasks.filePath(tid + "/stat"));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;  // ended meanwhile
        // the fields after the name in parentheses start with the third; nice is the 19th
        const QByteArray fields = stat.readAll();
        // The name may itself contain spaces or parentheses, as "realtime hub" does, so the split
        // starts two characters past the last closing one. Entry 0 is then field 3, and field 19
        // is entry 19 - 3 = 16.
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 16)
            out.append({QString::fromUtf8(comm.readAll().trimmed()), after[16].toInt()});
    }
    return out;
}
} // namespace

TEST(RealtimeThreads, ChangesPassOnlyThreadsThatRunAheadOfTheTableInterface)
{
    bool allowed = false;
    // Tried in a thread of its own, because on Linux the nice value belongs to the thread: the
    // test's thread keeps its value, and the threads started later from it do not inherit a
    // changed one.
    std::thread([&allowed] { allowed = backend::realtime::setThreadNice(backend::realtime::threadNice() - 1); }).join();
    if (!allowed)
        GTEST_SKIP() << "this process may not lower a thread's nice value";
    // Read before the backend starts, as the value that threads outside the delivery path are
    // expected to keep.
    const int ours = backend::realtime::threadNice();
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    PhoenixClient client(backend);
    const QString topic = "realtime:public:buildings";
    ASSERT_EQ(statusOf(client.join(topic, changesOf("buildings", "INSERT"), manager.accessToken)), "ok");
    ASSERT_FALSE(client.nextEvent(topic, "system").isEmpty());
    // written through the table interface, so a listener thread has answered a request
    const Response created = backend.request("POST", "/rest/v1/buildings",
                                             QJsonDocument(QJsonObject{{"name", "Öncelik Apt"}}).toJson(),
                                             backend.headersFor(manager));
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    // Once the change has arrived, the threads that pass it on have been running, so the list read
    // below can be expected to contain them.
    ASSERT_EQ(dataOf(client.nextEvent(topic, "postgres_changes"))["record"]["name"].toString(), "Öncelik Apt");

    const QSet<QString> delivery{"realtime hub", "realtime socket", "realtime checks"};
    QSet<QString> seen;
    for (const auto& [name, nice] : threadNices()) {
        if (delivery.contains(name)) {
            seen.insert(name);
            // Compared with the default of the options and not with a number, so the test follows
            // when that default is changed.
            EXPECT_EQ(nice, backend::realtime::HubOptions{}.deliveryNice) << name.toStdString();
        } else {
            // the listeners, the other pools and this test's own
            EXPECT_EQ(nice, ours) << name.toStdString();
        }
    }
    // The loop checks just the threads it finds, so a delivery thread that was not running would
    // go unnoticed without this.
    EXPECT_EQ(seen, delivery);
}

// A row rule tightened while the server runs holds on every check connection
// once the catalogue's facts are read again (after a second at the most):
// the connections share their copy of them, and none keeps an older one.
TEST(RealtimeRules, ARuleTightenedAtRunTimeHoldsOnEveryCheckConnection)
{
    TestBackend::Options options;
    options.realtimeCheckConnections = 4;
    // The first rule lets staff read every row and the column secret has no effect yet; the later
    // rule gives it one.
    options.setupSql = R"SQL(
        CREATE TABLE public.rt_rule (id int PRIMARY KEY, secret boolean NOT NULL DEFAULT false);
        ALTER TABLE public.rt_rule ENABLE ROW LEVEL SECURITY;
        GRANT SELECT ON public.rt_rule TO authenticated;
        CREATE POLICY rt_rule_read ON public.rt_rule FOR SELECT TO authenticated USING (true);
        SELECT internal.stream_changes('public.rt_rule');
    )SQL";
    TestBackend backend(options);
    // enough callers that each change's checks run in two parts
    const QList<Session> staff = signInStaff(backend, 8);
    PhoenixClient client(backend);
    for (int i = 0; i < staff.size(); ++i)
        ASSERT_EQ(statusOf(client.join(QStringLiteral("realtime:rule%1").arg(i), changesOf("rt_rule", "INSERT"),
                                       staff[i].accessToken)),
                  "ok");
    // Takes up to count changes from any of the socket's topics. On a timeout it returns fewer,
    // and the comparison with a list of fixed length then fails.
    const auto nextIds = [&client](int count) {
        QList<int> ids;
        while (ids.size() < count) {
            const QJsonObject m =
                client.next([](const QJsonObject& m) { return m["event"].toString() == "postgres_changes"; });
            if (m.isEmpty())
                break;
            ids << dataOf(m)["record"]["id"].toInt();
        }
        return ids;
    };
    // the rule as it was is read and in use
    backend.sql("INSERT INTO rt_rule (id, secret) VALUES (1, true)");
    // Row 1 is secret and still reaches all eight channels, which shows that the old rule was in
    // force. The parentheses matter: QList<int>(8, 1) is eight ones, while braces would make a
    // list of 8 and 1.
    EXPECT_EQ(nextIds(8), QList<int>(8, 1));

    backend.sql("ALTER POLICY rt_rule_read ON public.rt_rule USING (NOT secret)");
    // A little more than the second after which the facts are read again. Waiting through the
    // event loop keeps the client's socket served meanwhile.
    QTest::qWait(1100);
    // one at a time, so their checks are spread over the connections
    for (int id = 2; id <= 9; ++id)
        backend.sql("INSERT INTO rt_rule (id, secret) VALUES ($1, true)", {QByteArray::number(id)});
    // The end mark, readable under the new rule because secret defaults to false. Had one
    // connection still used the old rule, one of the rows 2 to 9 would have come before it and
    // taken a place among the eight ids compared below.
    backend.sql("INSERT INTO rt_rule (id) VALUES (10)");
    // each channel's next change is the open row: a socket's changes come in write order
    EXPECT_EQ(nextIds(8), QList<int>(8, 10));
}
