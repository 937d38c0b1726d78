// Many requests on kept-alive connections, one after the other and at once:
// every one of them is answered, whichever listener it lands on, and they
// share the database sessions instead of each listener opening its own.

#include "db/session_pool.h"
#include "server/raw_connection.h"
#include "server/server.h"
#include "support/backend_testing.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

using namespace backend::testing;

namespace {

class KeepAlive : public ::testing::Test {
protected:
    TestBackend backend;
    TestUser manager = backend.createUser(QStringLiteral("manager"));
    Session session = backend.signIn(manager);

    // A procedure that writes (it draws from a shared counter), with and
    // without a body, a table read and an unknown procedure: the shapes that
    // share connections.
    struct Call {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        int status;
    };
    const std::vector<Call> calls{
        {"POST", "/rest/v1/rpc/generate_elevator_id", "{}", 200},
        {"POST", "/rest/v1/rpc/generate_elevator_id", "", 200},
        {"GET", "/rest/v1/profiles?select=id,role&limit=1", "", 200},
        {"POST", "/rest/v1/rpc/no_such_procedure", "{}", 404},
    };
};

TEST_F(KeepAlive, RequestsOneAfterTheOtherOnOneConnectionAreAllAnswered)
{
    RawConnection connection(backend.server().port());
    ASSERT_TRUE(connection.connected());
    for (int round = 0; round < 40; ++round) {
        for (const Call& call : calls) {
            SCOPED_TRACE(call.path.toStdString() + " round " + std::to_string(round));
            connection.send(call.method, call.path, backend.headersFor(session), call.body);
            const auto [status, body] = connection.next();
            ASSERT_EQ(status, call.status) << body.toStdString();
            if (call.path.endsWith("generate_elevator_id")) {
                EXPECT_TRUE(body.startsWith("\"E-")) << body.toStdString();
            }
        }
    }
}

TEST_F(KeepAlive, RequestsSentBeforeTheLastWasAnsweredAreAllAnsweredInOrder)
{
    // pipelined: all written at once, the replies come back in the order sent
    RawConnection connection(backend.server().port());
    ASSERT_TRUE(connection.connected());
    for (int round = 0; round < 10; ++round)
        for (const Call& call : calls)
            connection.send(call.method, call.path, backend.headersFor(session), call.body);
    for (int round = 0; round < 10; ++round) {
        for (const Call& call : calls) {
            SCOPED_TRACE(call.path.toStdString() + " round " + std::to_string(round));
            const auto [status, body] = connection.next();
            ASSERT_EQ(status, call.status) << body.toStdString();
        }
    }
}

TEST_F(KeepAlive, ManyRequestsAtOnceOverSharedConnectionsAreAllAnswered)
{
    // one manager as the program has it: a few connections, kept alive, each reused
    QNetworkAccessManager network;
    int answered = 0;
    int wrong = 0;
    QStringList failures;
    const int perCall = 40;
    for (int i = 0; i < perCall; ++i) {
        for (const Call& call : calls) {
            QNetworkRequest request(backend.url(QString::fromLatin1(call.path)));
            for (const auto& [name, value] : backend.headersFor(session))
                request.setRawHeader(name, value);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = network.sendCustomRequest(request, call.method, call.body);
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, expected = call.status] {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                ++answered;
                if (status != expected) {
                    ++wrong;
                    failures.append(QString::number(status) + QLatin1Char(' ') + reply->url().path());
                }
                reply->deleteLater();
            });
        }
    }
    const int total = perCall * int(calls.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered == total; }, 60000)) << answered << " of " << total;
    EXPECT_EQ(wrong, 0) << failures.join(", ").toStdString();
}

TEST_F(KeepAlive, RequestsOnNewConnectionsOneAfterTheOtherShareOneWarmSession)
{
    // Each new connection may land on another listener; a session opened per
    // listener would make each of them pay a login and a cold catalogue
    // cache (the first call of a procedure in a session costs a hundred
    // times the next).
    auto sessions = [&] {
        return backend.sql("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()").scalar().toInt();
    };
    const int before = sessions();
    for (int i = 0; i < 24; ++i) {
        const Call& call = calls[size_t(i) % calls.size()];
        SCOPED_TRACE(call.path.toStdString() + " on connection " + std::to_string(i));
        RawConnection connection(backend.server().port());
        ASSERT_TRUE(connection.connected());
        connection.send(call.method, call.path, backend.headersFor(session), call.body);
        EXPECT_EQ(connection.next().first, call.status);
    }
    EXPECT_EQ(sessions(), before);
    EXPECT_EQ(backend.server().sessions().sessionCount(), 1);
}

TEST(SessionPool, TheSessionGivenBackLastIsHandedOutFirstAndNoMoreThanTheMostAreOpened)
{
    TestBackend backend;
    backend::PgSessionPool pool(backend.server().config().database, 2);
    const backend::PgConnection* first = nullptr;
    const backend::PgConnection* second = nullptr;
    {
        backend::PgSessionPool::Lease a = pool.acquire();
        backend::PgSessionPool::Lease b = pool.acquire();
        first = &*a;
        second = &*b;
        EXPECT_NE(first, second);
        // an open transaction is rolled back when the session is given back
        a->exec("BEGIN");
        a->exec("CREATE TEMP TABLE left_open (x int)");
    }  // b goes back first, then a
    EXPECT_EQ(pool.sessionCount(), 2);
    EXPECT_EQ(pool.idleCount(), 2);
    {
        backend::PgSessionPool::Lease again = pool.acquire();
        EXPECT_EQ(&*again, first);
        EXPECT_EQ(again->exec("SELECT to_regclass('pg_temp.left_open') IS NULL").scalar(), "t");
    }

    // both in use: the next one waits for one to come back instead of opening a third
    auto a = std::make_unique<backend::PgSessionPool::Lease>(pool.acquire());
    auto b = std::make_unique<backend::PgSessionPool::Lease>(pool.acquire());
    const backend::PgConnection* held = &**b;
    std::future<const backend::PgConnection*> waiting = std::async(std::launch::async, [&pool]() -> const backend::PgConnection* {
        backend::PgSessionPool::Lease lease = pool.acquire();
        return &*lease;
    });
    b.reset();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), held);
    EXPECT_EQ(pool.sessionCount(), 2);
    Q_UNUSED(second);
}

} // namespace
