// Private channels, let in by the row rules of realtime.messages, and
// broadcasts sent over HTTP, as the hosted realtime service has them.
#include "realtime/phoenix_client.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Works on replies to joins and to sends alike. A missing key gives an empty string, so a reply of
// another shape fails the comparison instead of crashing.
QString joinStatus(const QJsonObject& reply) { return reply["payload"]["status"].toString(); }
QString joinReason(const QJsonObject& reply) { return reply["payload"]["response"]["reason"].toString(); }

const QJsonObject kPrivate{{"private", true}};

// Takes the headers by value, so the caller's list stays as it was.
Headers jsonHeaders(Headers headers)
{
    headers.emplaceBack("Content-Type", "application/json");
    return headers;
}

} // namespace

// Goes from who may join a private channel, through the separation of private and public channels
// of one name, to what happens once the rule for sending is gone. The later parts reuse the
// clients of the earlier ones, and nextEvent() hands out broadcasts in order, so a message that
// leaked would turn up in place of the expected one.
TEST(PrivateChannels, TheRowRulesLetInAndKeepOut)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    const Session technician = backend.signIn(backend.createUser("technician"));
    const Session buildingManager = backend.signIn(backend.createUser("buildingManager"));
    // The client joins with the realtime: prefix, while the refusal names the topic without it.
    const QString topic = QStringLiteral("realtime:ekip-Çankaya");
    const QString refusal =
        QStringLiteral("Unauthorized: You do not have permissions to read from this Channel topic: ekip-Çankaya");
    const struct {
        const char* name;
        const QByteArray* token;  // nullptr: the anonymous key
        bool joins;
    } callers[] = {
        {"a manager", &manager.accessToken, true},
        {"a technician", &technician.accessToken, true},
        {"a building manager", &buildingManager.accessToken, false},
        {"the anonymous key", nullptr, false},
    };
    for (const auto& c : callers) {
        // A new connection per caller, so no earlier join can influence the next.
        PhoenixClient client(backend);
        const QJsonObject reply = client.join(topic, kPrivate, c.token ? *c.token : QByteArray());
        EXPECT_EQ(joinStatus(reply), c.joins ? "ok" : "error") << c.name;
        if (!c.joins) {
            EXPECT_EQ(joinReason(reply), refusal) << c.name;
        }
    }
    // the check leaves nothing behind
    EXPECT_EQ(backend.sql("SELECT count(*) FROM realtime.messages").scalar(), "0");

    // private and public channels of one name are apart
    PhoenixClient sender(backend, {}, QStringLiteral("2.0.0")), privateListener(backend), publicListener(backend);
    // Asks for acknowledgements, without which the replyTo() on the broadcast below would have no
    // answer to wait for.
    ASSERT_EQ(joinStatus(sender.join(topic, QJsonObject{{"private", true}, {"broadcast", QJsonObject{{"ack", true}}}},
                                     manager.accessToken)),
              "ok");
    ASSERT_EQ(joinStatus(privateListener.join(topic, kPrivate, technician.accessToken)), "ok");
    ASSERT_EQ(joinStatus(publicListener.join(topic, {}, technician.accessToken)), "ok");
    const QJsonObject secret{{"type", "broadcast"}, {"event", "plan"}, {"payload", QJsonObject{{"ilçe", "Çankaya"}}}};
    EXPECT_EQ(joinStatus(sender.replyTo(sender.send(topic, "broadcast", secret))), "ok");
    EXPECT_EQ(privateListener.nextEvent(topic, "broadcast")["payload"].toObject(), secret);
    const QJsonObject open{{"type", "broadcast"}, {"event", "açık"}, {"payload", QJsonObject()}};
    // Goes to the public channel while the private members are listening. They must hear neither
    // this nor the same event from publicSender; privateListener shows that at the end by getting
    // kapalı as its next event.
    publicListener.send(topic, "broadcast", open);
    PhoenixClient publicSender(backend);
    ASSERT_EQ(joinStatus(publicSender.join(topic, {}, manager.accessToken)), "ok");
    publicSender.send(topic, "broadcast", open);
    // had the private broadcast leaked, it would have come first
    EXPECT_EQ(publicListener.nextEvent(topic, "broadcast")["payload"]["event"].toString(), "açık");

    // the rules decide: without a rule to send, a member receives but may not send or track
    backend.sql("DROP POLICY private_channels_send ON realtime.messages");
    // Joins after the policy was dropped. Reading is still allowed, so the join succeeds, and the
    // acknowledgements it asks for bring back the reason why its broadcast is refused.
    PhoenixClient reader(backend);
    ASSERT_EQ(joinStatus(reader.join(topic, QJsonObject{{"private", true}, {"broadcast", QJsonObject{{"ack", true}}}},
                                     manager.accessToken)),
              "ok");
    const QString writeRefusal =
        QStringLiteral("Unauthorized: You do not have permissions to write to this Channel topic: ekip-Çankaya");
    EXPECT_EQ(joinReason(reader.replyTo(reader.send(topic, "broadcast", secret))), writeRefusal);
    EXPECT_EQ(joinReason(reader.replyTo(reader.send(topic, "presence", {{"event", "track"}, {"payload", QJsonObject()}}))),
              writeRefusal);
    // the first sender joined under the old rules and still may; had the refused
    // broadcast or a public one gone out, it would have come before this
    const QJsonObject closing{{"type", "broadcast"}, {"event", "kapalı"}, {"payload", QJsonObject()}};
    sender.send(topic, "broadcast", closing);
    EXPECT_EQ(reader.nextEvent(topic, "broadcast")["payload"]["event"].toString(), "kapalı");
    // The last event this client read was the first secret. A second copy from the reader, or one
    // of the public events, would be found here before kapalı.
    EXPECT_EQ(privateListener.nextEvent(topic, "broadcast")["payload"]["event"].toString(), "kapalı");
}

// Two listeners share one topic name, one on the public and one on the private channel. The sends
// run in order and carry different payloads, so each nextEvent() also shows that nothing
// unexpected arrived before it.
TEST(BroadcastOverHttp, EachFormReachesItsChannelsAndARefusedOneNone)
{
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    const Session buildingManager = backend.signIn(backend.createUser("buildingManager"));
    const QString topic = QStringLiteral("realtime:duyuru-İzmir");
    // The private listener speaks 2.0.0 because the last send delivers raw bytes, which go out as
    // a binary broadcast on that protocol version.
    PhoenixClient publicV1(backend), privateV2(backend, {}, QStringLiteral("2.0.0"));
    ASSERT_EQ(joinStatus(publicV1.join(topic, {}, manager.accessToken)), "ok");
    ASSERT_EQ(joinStatus(privateV2.join(topic, kPrivate, manager.accessToken)), "ok");
    // The topic is part of the path here, so its non-ASCII letter has to be escaped: İ is C4 B0 in
    // UTF-8, which gives duyuru-%C4%B0zmir. In a batch the topic stands in the JSON body and stays
    // as it is.
    const QString encodedTopic = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("duyuru-İzmir")));
    const QString batch = QStringLiteral("/realtime/v1/api/broadcast");
    const QString single = batch + "/" + encodedTopic + "/events/";

    const struct {
        const char* name;
        QString path;
        QByteArray body;
        Headers headers;
        int status;
        PhoenixClient* receiver;  // who hears it; nullptr: nobody
        QJsonObject payload;
    } sends[] = {
        {"a batch to the public channel", batch,
         R"({"messages":[{"topic":"duyuru-İzmir","event":"not","payload":{"n":1},"private":false}]})",
         jsonHeaders(backend.headersFor(manager)), 202, &publicV1, {{"n", 1}}},
        {"a batch to the private channel", batch,
         R"({"messages":[{"topic":"duyuru-İzmir","event":"not","payload":{"n":2},"private":true}]})",
         jsonHeaders(backend.headersFor(manager)), 202, &privateV2, {{"n", 2}}},
        {"a private batch from one the rules keep out", batch,
         R"({"messages":[{"topic":"duyuru-İzmir","event":"not","payload":{"n":3},"private":true}]})",
         jsonHeaders(backend.headersFor(buildingManager)), 202, nullptr, {}},
        {"one event with a JSON payload", single + "tek", R"({"şehir":"İzmir"})", jsonHeaders(backend.anonHeaders()), 202,
         &publicV1, {{"şehir", "İzmir"}}},
        {"one private event", single + "tek?private=true", R"({"n":4})", jsonHeaders(backend.headersFor(manager)), 202,
         &privateV2, {{"n", 4}}},
        {"a batch without a payload", batch, R"({"messages":[{"topic":"duyuru-İzmir","event":"not"}]})",
         jsonHeaders(backend.headersFor(manager)), 422, nullptr, {}},
        {"a stored message", single + "tek?private=true&persist=true", R"({"n":5})",
         jsonHeaders(backend.headersFor(manager)), 422, nullptr, {}},
        {"no API key", batch, R"({"messages":[{"topic":"duyuru-İzmir","event":"not","payload":{}}]})",
         {{"Content-Type", "application/json"}}, 401, nullptr, {}},
    };
    for (const auto& s : sends) {
        const Response r = backend.request("POST", s.path, s.body, s.headers);
        // A batch that the row rules keep out is still answered with 202, so the status alone does
        // not tell whether anyone heard it; the listeners do.
        EXPECT_EQ(r.status, s.status) << s.name << ": " << r.body.toStdString();
        if (s.status != 202) {
            EXPECT_FALSE(r.json().toObject().isEmpty()) << s.name << ": a refusal says why";
        }
        if (!s.receiver)
            continue;
        // Had the refused private batch with n 3 got through, privateV2 would find it here when
        // the later event with n 4 is expected.
        const QJsonObject heard = s.receiver->nextEvent(topic, "broadcast");
        EXPECT_EQ(heard["payload"]["payload"].toObject(), s.payload) << s.name;
    }
    // bytes go to a 2.0.0 channel as a binary broadcast
    Headers bytes = backend.headersFor(manager);
    // This content type marks the body as raw bytes. The sample ends in FF, which is not valid
    // UTF-8, so it could not travel unchanged as JSON text.
    bytes.emplaceBack("Content-Type", "application/octet-stream");
    ASSERT_EQ(backend.request("POST", single + "ham?private=true", QByteArray("\x01\x02\xff", 3), bytes).status, 202);
    const QJsonObject binary = privateV2.nextEvent(topic, "broadcast");
    EXPECT_EQ(binary["payload"]["event"].toString(), "ham");
    // The test client hands binary content over as base64: 01 02 FF arrives as AQL/ and is decoded
    // before comparing.
    EXPECT_EQ(QByteArray::fromBase64(binary["bytes"].toString().toLatin1()), QByteArray("\x01\x02\xff", 3));
    // nothing else came: the refused and the failed sends reached nobody
    EXPECT_TRUE(publicV1.pending(topic, "broadcast").isEmpty());
    // Needed for the sends after the last one a listener read, such as the two answered with 422
    // and the one without a key; no later nextEvent() would reveal those.
    EXPECT_TRUE(privateV2.pending(topic, "broadcast").isEmpty());
}
