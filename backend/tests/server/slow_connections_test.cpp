// Connections that idle or send slowly are cut as a hosted server's front
// cuts them, while everyone else is served: a head sent a byte at a time
// (408), a body slower than the least rate (408), a connection where nothing
// moves (closed), more connections from one address than it may hold (429
// at once); a request being answered is never cut. The time-outs are made
// short here; the server's own are ConnectionTimeouts' defaults.

#include "server/raw_connection.h"
#include "support/backend_testing.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace backend::testing;

namespace {

TestBackend::Options shortTimeouts()
{
    TestBackend::Options options;
    options.timeouts.headerMs = 1500;
    options.timeouts.idleMs = 1500;
    options.timeouts.bodyGraceMs = 500;
    options.timeouts.minBodyBytesPerSecond = 200;
    options.connectionsPerAddress = 40;
    return options;
}

const QHostAddress kOther(QStringLiteral("127.0.0.2"));

// Sends one byte of `bytes` on each open connection every 100 ms until the
// server has closed all of them (or patience runs out); the slow client.
void trickle(std::vector<std::unique_ptr<RawConnection>>& connections, const QByteArray& bytes)
{
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0; clock.elapsed() < kPatienceMs; ++at) {
        bool open = false;
        for (auto& c : connections) {
            if (c->socket().state() != QAbstractSocket::ConnectedState)
                continue;
            open = true;
            if (at < bytes.size())
                c->sendRaw(bytes.mid(at, 1));
            c->pump();
        }
        if (!open)
            return;
        QThread::msleep(100);
    }
}

} // namespace

TEST(SlowConnections, AHeadSentAByteAtATimeIsCutWhileAnotherAddressIsServed)
{
    TestBackend backend(shortTimeouts());
    const QByteArray head = "GET /rest/v1/profiles?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " +
                            QByteArray(200, 'x') + "\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawConnection>(backend.server().port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->sendRaw(head.left(1));
    }
    // while they dribble, a client elsewhere is answered at once
    RawConnection other(backend.server().port(), kOther);
    ASSERT_TRUE(other.connected());
    other.send("POST", "/rest/v1/rpc/no_such_procedure", backend.anonHeaders(), "{}");
    EXPECT_EQ(other.nextReply().status, 404);
    int stillOpen = 0;
    for (auto& c : slow)
        stillOpen += c->socket().state() == QAbstractSocket::ConnectedState;
    EXPECT_EQ(stillOpen, 30) << "the slow heads were cut before their time";

    trickle(slow, head.mid(1));
    for (auto& c : slow) {
        const RawReply reply = c->nextReply(1000);
        EXPECT_EQ(reply.status, 408);
        EXPECT_TRUE(c->closedByServer());
    }
    // the address is served again once its connections are gone
    RawConnection again(backend.server().port());
    ASSERT_TRUE(again.connected());
    again.send("POST", "/rest/v1/rpc/no_such_procedure", backend.anonHeaders(), "{}");
    EXPECT_EQ(again.nextReply().status, 404);
}

TEST(SlowConnections, ABodySlowerThanTheLeastRateIsCutAndOneAtAnHonestPaceIsRead)
{
    TestBackend backend(shortTimeouts());
    const QByteArray auth = [&] {
        QByteArray out;
        for (const auto& [name, value] : backend.anonHeaders())
            out += name + ": " + value + "\r\n";
        return out;
    }();
    const QByteArray body = "{\"x\": \"" + QByteArray(3000, 'a') + "\"}";
    const QByteArray head = "POST /rest/v1/rpc/no_such_procedure HTTP/1.1\r\nHost: x\r\n" + auth +
                            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\n\r\n";

    std::vector<std::unique_ptr<RawConnection>> slow;
    slow.push_back(std::make_unique<RawConnection>(backend.server().port()));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->sendRaw(head);
    trickle(slow, body);  // 10 bytes a second
    EXPECT_EQ(slow.back()->nextReply(1000).status, 408);

    // 600 bytes every 100 ms: well above the least rate
    RawConnection steady(backend.server().port());
    ASSERT_TRUE(steady.connected());
    steady.sendRaw(head);
    for (qsizetype at = 0; at < body.size(); at += 600) {
        steady.sendRaw(body.mid(at, 600));
        QThread::msleep(100);
    }
    EXPECT_EQ(steady.nextReply().status, 404);
}

TEST(SlowConnections, IdleConnectionsAreClosedButARequestBeingAnsweredIsNot)
{
    TestBackend backend(shortTimeouts());
    auto release = std::make_shared<std::atomic<bool>>(false);
    backend.handleAction("system-configuration-operations", "slowStep", [release](backend::FunctionCall&) {
        QElapsedTimer clock;
        clock.start();
        while (!*release && clock.elapsed() < kPatienceMs)
            QThread::msleep(10);
        return QJsonObject{{"success", true}};
    });
    TestUser manager = backend.createUser("manager");
    Session session = backend.signIn(manager);

    RawConnection waiting(backend.server().port());
    ASSERT_TRUE(waiting.connected());
    waiting.send("POST", "/functions/v1/system-configuration-operations", backend.headersFor(session),
                 R"({"action":"slowStep","data":{}})");
    // connections that say nothing, and one that did and then fell silent
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawConnection>(backend.server().port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    RawConnection answered(backend.server().port());
    ASSERT_TRUE(answered.connected());
    answered.send("POST", "/rest/v1/rpc/no_such_procedure", backend.anonHeaders(), "{}");
    EXPECT_EQ(answered.nextReply().status, 404);
    EXPECT_TRUE(answered.closedByServer());
    for (auto& c : idle)
        EXPECT_TRUE(c->closedByServer());

    // the idle time has passed many times over; the request still gets its answer
    *release = true;
    const RawReply reply = waiting.nextReply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).object().value("success"), true);
}

TEST(SlowConnections, AnAddressHoldsNoMoreConnectionsThanItsShareAndOthersStillGetIn)
{
    TestBackend::Options options;
    options.connectionsPerAddress = 40;
    TestBackend backend(options);
    std::vector<std::unique_ptr<RawConnection>> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(std::make_unique<RawConnection>(backend.server().port()));
        ASSERT_TRUE(many.back()->connected());
    }
    // the refused ones hear so at once, and are closed
    std::vector<RawConnection*> refused;
    std::vector<RawConnection*> kept;
    QElapsedTimer clock;
    clock.start();
    while (refused.size() < 160 && clock.elapsed() < kPatienceMs) {
        refused.clear();
        kept.clear();
        for (auto& c : many) {
            c->pump();
            (c->unread().isEmpty() ? kept : refused).push_back(c.get());
        }
    }
    ASSERT_EQ(refused.size(), 160u);
    for (RawConnection* c : refused) {
        EXPECT_EQ(c->nextReply().status, 429);
        EXPECT_TRUE(c->closedByServer());
    }
    // the others are served
    for (RawConnection* c : kept) {
        c->send("POST", "/rest/v1/rpc/no_such_procedure", backend.anonHeaders(), "{}");
        EXPECT_EQ(c->nextReply().status, 404);
    }

    RawConnection other(backend.server().port(), kOther);
    ASSERT_TRUE(other.connected());
    other.send("POST", "/rest/v1/rpc/no_such_procedure", backend.anonHeaders(), "{}");
    EXPECT_EQ(other.nextReply().status, 404);
}
