/*
 * Runs table streams, change channels, broadcast and presence against a real local backend,
 * including what happens when a token runs out or a socket drops. The stream tests open a stream,
 * attach a StreamLog to its signals, change rows with SQL on the server and wait until the
 * expected list of values has been logged. The channel tests register their handlers first,
 * subscribe, and send only once both members report being subscribed. Waiting goes through the
 * spin helpers with a time limit, so a test continues when the awaited state is there and fails
 * when it never comes. Each test makes its own TestBackend, so rows and users don't carry over
 * between tests.
 */
#include "realtime/realtime_fixture.h"

#include "services/core/auth_client.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <QSignalSpy>

using namespace realtime_test;

namespace {

// Leaves `newest` at its default, unlike the bounded test, which sets it on a copy of this query.
// The order column is also the column StreamLog records by default, so a logged string such as
// "Lale,Çınar" shows both the content and the order of the rows.
TableStreamQuery buildingsByName()
{
    TableStreamQuery query;
    query.table = QStringLiteral("buildings");
    query.orderColumn = QStringLiteral("name");
    query.ascending = true;
    return query;
}

// The manager's session remembered in `storage`, or one whose access token ran
// out an hour ago (its refresh token still good).
std::shared_ptr<MemorySessionStorage> rememberedSession(TestBackend& server, const TestUser& manager, bool runOut)
{
    auto storage = std::make_shared<MemorySessionStorage>();
    // This client lives only as long as this function; what outlasts it is the session that
    // signing in leaves in `storage`, from which the caller's own client then starts.
    BackendClient signingIn(server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, true},
                            storage);
    // Must finish before the storage is read below, since the stored record is dereferenced there
    // without a check.
    test::waitFor(signingIn.auth().signInWithPassword(manager.email, manager.password));
    if (runOut) {
        const QString key = signingIn.auth().storageKey();
        QJsonObject stored = QJsonDocument::fromJson(storage->read(key)->toUtf8()).object();
        // In seconds, as both the token's "exp" and the record's "expires_at" are. The same value
        // goes into both, so the client's view of the expiry and the server's agree.
        const double past = double(QDateTime::currentSecsSinceEpoch() - 3600);
        // The server signs the replacement itself, with the user's own id and role, so that the
        // expiry is the reason for a refusal and not a bad signature or a missing claim.
        stored["access_token"] = QString::fromLatin1(server.signToken(QJsonObject{{"sub", manager.id},
                                                                                   {"role", "authenticated"},
                                                                                   {"app_metadata", QJsonObject{{"role", "manager"}}},
                                                                                   {"exp", past}}));
        stored["expires_at"] = past;
        // Written back under the key it was read from, with just the two fields replaced. The
        // refresh token stays as signing in stored it, which is what lets a later refreshSession
        // succeed.
        storage->write(key, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    }
    return storage;
}

} // namespace

TEST(RealtimeTableStream, StartsWithTheRowsAndFollowsEachChangeInOrder)
{
    TestBackend server;
    Program program(server);
    program.signIn(server.createUser("manager"));
    addBuilding(server, "Lale");
    addBuilding(server, "Çınar");

    const auto stream = program.realtime->openTableStream(buildingsByName());
    // The log has to be connected before the test first waits: a delivery signalled earlier would
    // not be recorded, and waitForCount(1) would then depend on a later one.
    StreamLog log(*stream);
    ASSERT_TRUE(log.waitForCount(1)) << log.failures.join("\n").toStdString();
    EXPECT_EQ(log.deliveries.first(), "Lale,Çınar");  // the order of the read: by code point, as the database sorts "C"

    // A delivery is the whole list and not just the changed row, so the new row is expected at its
    // sorted place at the front. Renaming Lale to Zambak keeps the middle place, because Z comes
    // after A and before Ç by code point.
    addBuilding(server, "Akasya");
    ASSERT_TRUE(log.waitFor("Akasya,Lale,Çınar"));
    server.sql("UPDATE public.buildings SET name = 'Zambak' WHERE name = 'Lale'");
    ASSERT_TRUE(log.waitFor("Akasya,Zambak,Çınar"));
    server.sql("DELETE FROM public.buildings WHERE name = 'Akasya'");
    ASSERT_TRUE(log.waitFor("Zambak,Çınar"));
    // The waits above only look for a list somewhere in the log. This compares the full sequence,
    // so a wrong list between two right ones, or a step out of order, fails here. Immediate
    // repeats are dropped first, as a change made before the stream opened may be delivered again.
    EXPECT_EQ(log.distinct(), (QStringList{"Lale,Çınar", "Akasya,Lale,Çınar", "Akasya,Zambak,Çınar", "Zambak,Çınar"}));
    EXPECT_TRUE(log.failures.isEmpty());
}

// A stream that keeps its newest rows only, read in either order: it starts
// with the newest of more rows than it keeps, and each new row pushes the
// oldest out, while a change of a kept row stays in place.
TEST(RealtimeTableStream, ABoundedStreamKeepsItsNewestRowsAsRowsArrive)
{
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        // A new backend for each direction, so the second pass also starts with exactly five rows.
        TestBackend server;
        Program program(server);
        program.signIn(server.createUser("manager"));
        for (const char* name : {"A", "B", "C", "D", "E"})
            addBuilding(server, name);
        TableStreamQuery query = buildingsByName();
        query.ascending = ascending;
        // The names are inserted in alphabetical order, so the three newest rows are also the
        // three highest names: of A to E the stream starts with C, D and E, whichever way it is
        // read.
        query.newest = 3;
        const auto stream = program.realtime->openTableStream(query);
        StreamLog log(*stream);
        // Takes the names by value because it may reverse them. The expectations are written
        // oldest first: {"C", "D", "E"} stays "C,D,E" when ascending and becomes "E,D,C" when
        // descending.
        const auto inOrder = [&](QStringList names) {
            if (!ascending)
                std::reverse(names.begin(), names.end());
            return names.join(',');
        };
        ASSERT_TRUE(log.waitForCount(1)) << log.failures.join("\n").toStdString();
        EXPECT_EQ(log.deliveries.first(), inOrder({"C", "D", "E"}));
        // The limit of three stays in force after the first read: F comes in and C, the oldest
        // kept row, goes out.
        addBuilding(server, "F");
        ASSERT_TRUE(log.waitFor(inOrder({"D", "E", "F"}))) << log.distinct().join(" | ").toStdString();
        // EE sorts after D and before F just as E did, so the row keeps its place and no other row
        // may enter or leave.
        server.sql("UPDATE public.buildings SET name = 'EE' WHERE name = 'E'");
        ASSERT_TRUE(log.waitFor(inOrder({"D", "EE", "F"}))) << log.distinct().join(" | ").toStdString();
    }
}

TEST(RealtimeTableStream, HoldsOnlyTheRowsTheUserMayRead)
{
    TestBackend server;
    Program program(server);
    const TestUser me = server.createUser("technician");
    const TestUser other = server.createUser("technician");
    program.signIn(me);

    TableStreamQuery query;
    query.table = QStringLiteral("notifications");
    query.orderColumn = QStringLiteral("created_at");
    const auto stream = program.realtime->openTableStream(query);
    // Notifications are told apart by title, so the log reads that column instead of its default
    // "name".
    StreamLog log(*stream, QStringLiteral("title"));
    ASSERT_TRUE(log.waitForCount(1));
    // An empty table still gives a first delivery. Its list has no values, and joining them gives
    // the empty string.
    EXPECT_EQ(log.deliveries.first(), "");

    const QByteArray insert = "INSERT INTO public.notifications (user_id, type, title) VALUES ($1::uuid, 'other', $2)";
    // The other user's row goes in first. If it were handed to this user, it would normally show
    // up before or together with "benim" and so spoil the sequence checked below.
    server.sql(insert, {other.id.toUtf8(), "başkasının"});
    server.sql(insert, {me.id.toUtf8(), "benim"});
    ASSERT_TRUE(log.waitFor("benim"));
    // Leaves time for a late delivery. Without the pause the test could end before an unwanted row
    // had a chance to arrive.
    spinFor(200);
    EXPECT_EQ(log.distinct(), (QStringList{"", "benim"}));
}

TEST(RealtimeChangeChannel, ReportsEachInsertUpdateAndDelete)
{
    TestBackend server;
    Program program(server);
    program.signIn(server.createUser("manager"));

    // Declared before the subscription so that it is destroyed after it: the callback appends to
    // this list by reference.
    QList<QJsonObject> changes;
    PostgresChangesFilter filter;
    filter.table = QStringLiteral("buildings");
    const auto subscription = program.realtime->subscribeToChanges(
        QStringLiteral("public:buildings"), filter, [&](const QJsonObject& change) { changes.append(change); });
    // Nothing here reports when the channel has joined, so the test inserts rows until one of them
    // is noticed. Each call adds another "probe" building, which means several may be under way
    // when the first notice arrives.
    const auto channelJoined = [&] {
        addBuilding(server, "probe");
        return spinUntil([&] { return !changes.isEmpty(); }, 15000);
    };
    ASSERT_TRUE(spinUntil(channelJoined, 10000));
    // Drops the probes noticed so far; ofRow below sifts out those that come later.
    changes.clear();

    // The id is generated by the database and returned as text, the form in which it is compared
    // with the ids in the notices.
    const QByteArray id =
        server.sql("INSERT INTO public.buildings (name) VALUES ('Menekşe') RETURNING id::text").scalar();
    server.sql("UPDATE public.buildings SET name = 'Menekşe Sitesi' WHERE id = $1::uuid", {id});
    server.sql("DELETE FROM public.buildings WHERE id = $1::uuid", {id});
    // the probes may still be arriving: keep the changes of this row only
    const auto ofRow = [&] {
        // A row is matched on either side of the change, because an insert carries its id only in
        // "new" and a delete only in "old". Checking one side alone would lose one of the three
        // events.
        QList<QJsonObject> mine;
        for (const QJsonObject& change : changes)
            if (change["new"].toObject()["id"].toString() == QString::fromLatin1(id) ||
                change["old"].toObject()["id"].toString() == QString::fromLatin1(id))
                mine.append(change);
        return mine;
    };
    ASSERT_TRUE(spinUntil([&] { return ofRow().size() >= 3; }));
    const QList<QJsonObject> rowChanges = ofRow();

    // `oldKey` tells whether "old" must hold the row's id: not for an insert, which has no earlier
    // row, but for the update and the delete.
    const struct {
        const char* eventType;
        const char* newName;  // empty: no new row
        bool oldKey;
    } expected[] = {{"INSERT", "Menekşe", false}, {"UPDATE", "Menekşe Sitesi", true}, {"DELETE", "", true}};
    // Compared by position, so the notices must also come in the order in which the statements
    // were run.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].eventType);
        const QJsonObject& change = rowChanges[i];
        EXPECT_EQ(change["eventType"].toString(), expected[i].eventType);
        EXPECT_EQ(change["schema"].toString(), "public");
        EXPECT_EQ(change["table"].toString(), "buildings");
        // For the delete, reading "name" from a missing or empty "new" object gives an empty
        // string, which equals the expected "".
        EXPECT_EQ(change["new"].toObject()["name"].toString(), QString::fromUtf8(expected[i].newName));
        EXPECT_EQ(change["old"].toObject()["id"].toString() == QString::fromLatin1(id), expected[i].oldKey);
    }
}

TEST(RealtimeChannel, BroadcastReachesTheOtherMembersAndPresenceFollowsThem)
{
    TestBackend server;
    Program ayse(server);
    Program mehmet(server);
    ayse.signIn(server.createUser("technician"));
    mehmet.signIn(server.createUser("technician"));

    RealtimeChannelConfig ayseConfig;
    // The key under which the other members see this one; the presence checks below look members
    // up by it.
    ayseConfig.presenceKey = QStringLiteral("ayse");
    ayseConfig.broadcastAck = true;
    RealtimeChannelConfig mehmetConfig;
    mehmetConfig.presenceKey = QStringLiteral("mehmet");
    // Both programs name the same topic, which is what puts their two separate connections into
    // one channel.
    const auto first = ayse.realtime->channel(QStringLiteral("team_presence"), ayseConfig);
    const auto second = mehmet.realtime->channel(QStringLiteral("team_presence"), mehmetConfig);

    QStringList heardByAyse;
    QStringList heardByMehmet;
    QStringList joinsSeenByAyse;
    QStringList leavesSeenByAyse;
    // Handlers are registered before subscribing, so nothing that arrives right after the join
    // goes unheard. The sent object is found under "payload" of the received message.
    first->onBroadcast("typing", [&](const QJsonObject& m) { heardByAyse << m["payload"]["who"].toString(); });
    second->onBroadcast("typing", [&](const QJsonObject& m) { heardByMehmet << m["payload"]["who"].toString(); });
    first->onPresenceJoin([&](const QString& key, const QJsonArray&, const QJsonArray&) { joinsSeenByAyse << key; });
    first->onPresenceLeave([&](const QString& key, const QJsonArray&, const QJsonArray&) { leavesSeenByAyse << key; });

    // One counter serves both channels. Other statuses add nothing, so it reaches 2 when both have
    // reported `subscribed`, and only then does the test track or send.
    int subscribed = 0;
    const auto count = [&](RealtimeSubscribeStatus status, const auto&) {
        subscribed += status == RealtimeSubscribeStatus::subscribed ? 1 : 0;
    };
    first->subscribe(count);
    second->subscribe(count);
    ASSERT_TRUE(spinUntil([&] { return subscribed == 2; }));

    ASSERT_TRUE(first->track(QJsonObject{{"online_at", "2025-06-05T10:00:00Z"}}));
    ASSERT_TRUE(second->track(QJsonObject{{"online_at", "2025-06-05T10:00:01Z"}}));
    // Each side must see both members, since presence reaches the two programs separately and one
    // may know of the other sooner.
    ASSERT_TRUE(spinUntil([&] { return first->presenceState().size() == 2 && second->presenceState().size() == 2; }));
    EXPECT_EQ(first->presenceState().keys(), (QStringList{"ayse", "mehmet"}));
    EXPECT_EQ(first->presenceState().value("mehmet").at(0)["online_at"].toString(), "2025-06-05T10:00:01Z");

    ASSERT_TRUE(first->sendBroadcast("typing", QJsonObject{{"who", "ayse"}}));
    ASSERT_TRUE(second->sendBroadcast("typing", QJsonObject{{"who", "mehmet"}}));
    ASSERT_TRUE(spinUntil([&] { return !heardByAyse.isEmpty() && !heardByMehmet.isEmpty(); }));
    // By now each has heard the other. The pause gives an echo of a member's own message time to
    // arrive, so that the exact lists below can rule it out.
    spinFor(100);
    EXPECT_EQ(heardByAyse, QStringList{"mehmet"});  // no broadcast of one's own without self
    EXPECT_EQ(heardByMehmet, QStringList{"ayse"});

    // Takes mehmet out of the presence list without leaving the channel, so the leave that ayse
    // sees comes from untrack and not from a closed connection.
    ASSERT_TRUE(second->untrack());
    ASSERT_TRUE(spinUntil([&] { return first->presenceState().size() == 1; }));
    EXPECT_EQ(first->presenceState().keys(), QStringList{"ayse"});
    // Only looks for mehmet among the joins, as ayse's own join may be reported too. The leaves
    // are compared exactly, since a single member has left.
    EXPECT_TRUE(joinsSeenByAyse.contains("mehmet"));
    EXPECT_EQ(leavesSeenByAyse, QStringList{"mehmet"});

    EXPECT_TRUE(first->state() == RealtimeChannel::State::joined);
    first->unsubscribe();
    // After unsubscribe a send is turned down through its return value, the same one that told of
    // success above.
    EXPECT_FALSE(first->sendBroadcast("typing", QJsonObject{{"who", "ayse"}}));
}

// broadcastSelf: a member hears its own broadcast too, and before the other's
// answer to it (the server sends it back first).
TEST(RealtimeChannel, AMemberJoinedWithSelfHearsItsOwnBroadcast)
{
    TestBackend server;
    Program ayse(server);
    Program mehmet(server);
    ayse.signIn(server.createUser("technician"));
    mehmet.signIn(server.createUser("technician"));
    RealtimeChannelConfig withSelf;
    withSelf.broadcastSelf = true;
    const auto first = ayse.realtime->channel(QStringLiteral("team_echo"), withSelf);
    const auto second = mehmet.realtime->channel(QStringLiteral("team_echo"), RealtimeChannelConfig{});
    QStringList heardByAyse;
    QStringList heardByMehmet;
    // "*" catches any event name, so the name is logged with the sender, and "ping:ayse" can be
    // told from "done:mehmet".
    first->onBroadcast("*", [&](const QJsonObject& m) { heardByAyse << m["event"].toString() + ":" + m["payload"]["who"].toString(); });
    second->onBroadcast("ping", [&](const QJsonObject& m) {
        heardByMehmet << m["payload"]["who"].toString();
        // The answer is sent from inside the handler, so it cannot leave before the ping has
        // arrived. `second` is captured by reference and has to stay alive while messages can
        // still come in.
        second->sendBroadcast("done", QJsonObject{{"who", "mehmet"}});
    });
    int subscribed = 0;
    const auto count = [&](RealtimeSubscribeStatus status, const auto&) {
        subscribed += status == RealtimeSubscribeStatus::subscribed ? 1 : 0;
    };
    first->subscribe(count);
    second->subscribe(count);
    ASSERT_TRUE(spinUntil([&] { return subscribed == 2; }));
    ASSERT_TRUE(first->sendBroadcast("ping", QJsonObject{{"who", "ayse"}}));
    // The answer is the last message of the exchange. Once it is there, the list must already hold
    // ayse's own ping ahead of it.
    ASSERT_TRUE(spinUntil([&] { return heardByAyse.contains("done:mehmet"); }));
    EXPECT_EQ(heardByAyse, (QStringList{"ping:ayse", "done:mehmet"}));
    EXPECT_EQ(heardByMehmet, QStringList{"ayse"});
}

TEST(RealtimeChannel, RefusedSubscriptionsReportTheServersReason)
{
    TestBackend server;
    const TestUser manager = server.createUser("manager");
    // The first two cases have a good token and a table that can't be followed, the third a good
    // table and a token that has run out. Each therefore has a single ground for refusal.
    const struct Case {
        const char* name;
        QString table;
        bool expiredToken;
        const char* reasonFragment;
    } cases[] = {
        {"a table without change notices", "blocks", false, "Unable to subscribe to changes"},
        {"an unknown table", "no_such_table", false, "table: no_such_table"},
        {"a token that has run out", "buildings", true, "Token has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session from storage is used instead of signing in, because signing in would give a
        // fresh token and the third case needs an old one.
        const auto storage = rememberedSession(server, manager, c.expiredToken);
        BackendClient client(server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, true},
                             storage);
        // Made after `client`, which it works with, and so destroyed before it.
        RealtimeClient realtime(client);
        TableStreamQuery query;
        query.table = c.table;
        const auto stream = realtime.openTableStream(query);
        StreamLog log(*stream);
        ASSERT_TRUE(spinUntil([&] { return !log.failures.isEmpty(); }));
        // The start of the text is the client's own and the same for each case. The server's
        // reason follows it and is checked by a fragment only.
        EXPECT_TRUE(log.failures.first().startsWith("RealtimeSubscribeException(status: channelError, details: "))
            << log.failures.first().toStdString();
        EXPECT_TRUE(log.failures.first().contains(QString::fromUtf8(c.reasonFragment))) << log.failures.first().toStdString();
        // A refused join hands out no rows, not even the empty list that a joined stream over an
        // empty table gives.
        EXPECT_TRUE(log.deliveries.isEmpty());
    }
}

// A start with a remembered token that has run out: the server refuses the
// joins, and the channels join again once the session has a new token, then
// read the rows and follow the changes as any joined channel.
TEST(RealtimeChannel, AJoinRefusedForARunOutTokenIsAskedAgainWithTheNextToken)
{
    TestBackend server;
    const TestUser manager = server.createUser("manager");
    const auto storage = rememberedSession(server, manager, true);
    BackendClient client(server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, true},
                         storage);
    RealtimeClient realtime(client);
    const auto stream = realtime.openTableStream(buildingsByName());
    StreamLog log(*stream);
    ASSERT_TRUE(spinUntil([&] { return !log.failures.isEmpty(); }));
    EXPECT_TRUE(log.failures.first().contains("Token has expired")) << log.failures.first().toStdString();
    EXPECT_TRUE(log.deliveries.isEmpty());

    // The only step between the refusal and the rows. The stream is neither reopened nor
    // subscribed again here, so the new token alone has to set off the second join.
    test::waitFor(client.auth().refreshSession());
    ASSERT_TRUE(log.waitForCount(1)) << "joined with the new token, the rows are read";
    addBuilding(server, "Lale");
    EXPECT_TRUE(log.waitFor("Lale"));
    // Still just the first refusal: the second join went through without another failure being
    // reported.
    EXPECT_EQ(log.failures.size(), 1);
}

TEST(RealtimeChannel, ANewTokenKeepsTheChannelPastTheOldTokensExpiry)
{
    // Tokens last 8 s. The schedule follows the tokens' own times, not the
    // test's: the renewal comes a few whole seconds after the first token's
    // issue (so the new one runs out later), the change after the first token
    // ran out.
    const qint64 lifetime = 8;
    TestBackend server(backendOptions(int(lifetime)));
    Program program(server);
    program.signIn(server.createUser("manager"));
    // In whole seconds, while now() below is in milliseconds, hence the factors of 1000.
    const qint64 oldExpiry = program.client->auth().currentSession()->expiresAt.value();

    const auto stream = program.realtime->openTableStream(buildingsByName());
    StreamLog log(*stream);
    ASSERT_TRUE(log.waitForCount(1));
    auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Expiry less lifetime is the time of issue. For a token issued at second 1000 and expiring at
    // 1008, this waits until 1003, so the renewed token runs to at least 1011.
    ASSERT_TRUE(spinUntil([&] { return now() >= (oldExpiry - lifetime + 3) * 1000; }, test::kPatienceMs));
    const QString oldToken = program.client->auth().currentSession()->accessToken;
    test::waitFor(program.client->auth().refreshSession());
    // Makes sure that the session really changed tokens; otherwise the rest would prove nothing
    // about a renewal.
    ASSERT_NE(program.client->auth().currentSession()->accessToken, oldToken);
    EXPECT_GE(program.client->auth().currentSession()->expiresAt.value(), oldExpiry + 3);

    // In the same example this is 1008.3 s: the first token is out, and the new one has about 2.7
    // s left for the change to come through.
    ASSERT_TRUE(spinUntil([&] { return now() >= oldExpiry * 1000 + 300; }, test::kPatienceMs));
    addBuilding(server, "Yasemin");
    EXPECT_TRUE(log.waitFor("Yasemin", test::kPatienceMs));
    // A channel dropped at the old expiry and joined again could still deliver Yasemin, but it
    // would have left a failure here.
    EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join("\n").toStdString();
}

TEST(RealtimeClient, ALostSocketIsOpenedAgainAndTheStreamReadsWhatItMissed)
{
    // the server closes a socket that stays silent for 700 ms; ours beats every 5 s
    TestBackend server(backendOptions(3600, 700));
    RealtimeClientOptions options;
    options.heartbeatIntervalMs = 5000;
    // A short wait before the socket is opened again, so the test gets past the loss quickly.
    options.reconnectAfterMs = {200};
    Program program(server, options);
    program.signIn(server.createUser("manager"));

    const auto stream = program.realtime->openTableStream(buildingsByName());
    StreamLog log(*stream);
    QSignalSpy lost(program.realtime.get(), &RealtimeClient::socketLost);
    ASSERT_TRUE(log.waitForCount(1));
    // At least one loss and not exactly one: the beats remain slower than the server's limit, so a
    // reopened socket can fall silent and be closed again.
    ASSERT_TRUE(spinUntil([&] { return lost.count() >= 1; }));
    EXPECT_EQ(lost.first().first().toString(), "WebSocket closed (code 1001: heartbeat timeout)");
    ASSERT_FALSE(log.failures.isEmpty());
    // The loss is told twice, by the client's socketLost signal and as a failure of each open
    // stream, here with the same close text inside.
    EXPECT_EQ(log.failures.first(),
              "RealtimeSubscribeException(status: channelError, details: WebSocket closed (code 1001: heartbeat timeout))");

    addBuilding(server, "Manolya");  // while the socket may be down
    // No notice can reach a closed socket, so a row added during the gap is found only by the read
    // that follows the new join. The table was empty, so the full list is just "Manolya".
    EXPECT_TRUE(log.waitFor("Manolya"));
}

TEST(RealtimeClient, HeartbeatsKeepTheSocketOpen)
{
    // silence of 6 s closes a socket; beats every 2 s keep it open. A beat
    // unanswered by the next one makes the program close the socket itself,
    // so the interval is what a busy machine's reply must come within.
    TestBackend server(backendOptions(3600, 6000));
    RealtimeClientOptions options;
    options.heartbeatIntervalMs = 2000;
    Program program(server, options);
    program.signIn(server.createUser("manager"));

    const auto stream = program.realtime->openTableStream(buildingsByName());
    StreamLog log(*stream);
    QSignalSpy lost(program.realtime.get(), &RealtimeClient::socketLost);
    ASSERT_TRUE(log.waitForCount(1));
    // Longer than the 6 s of silence the server allows, while beats fall due at about 2, 4 and 6
    // s. Without them the socket would be closed by the end of this wait.
    spinFor(7000);
    addBuilding(server, "Papatya");
    // An open socket alone is not enough: the channel on it must still pass changes on.
    ASSERT_TRUE(log.waitFor("Papatya"));
    EXPECT_EQ(lost.count(), 0);
    EXPECT_TRUE(program.realtime->isConnected());
}
