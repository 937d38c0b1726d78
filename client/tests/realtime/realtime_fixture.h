#pragma once

// A real local backend with the program's backend client and a realtime
// client of its own, for the tests of channels, table streams and the
// realtime supervisor.

#include "operations/operations_fixture.h"
#include "services/core/realtime_client.h"

#include <QJsonArray>
#include <QStringList>

#include <memory>

namespace realtime_test {

using backend::testing::TestBackend;
using backend::testing::TestUser;
using ops_test::spinFor;
using ops_test::spinUntil;

inline TestBackend::Options backendOptions(int tokenSeconds = 3600, int heartbeatTimeoutMs = 60000)
{
    TestBackend::Options options;
    options.accessTokenSeconds = tokenSeconds;
    options.realtimeHeartbeatTimeoutMs = heartbeatTimeoutMs;
    return options;
}

// One program instance: its backend client (no automatic token refresh, so a
// test decides when a token runs out) and its realtime client.
struct Program {
    Program(TestBackend& server, RealtimeClientOptions options = {})
        : client(std::make_unique<BackendClient>(server.baseUrl(), QString::fromLatin1(server.anonKey()),
                                                 BackendClientOptions{false, false})),
          realtime(std::make_unique<RealtimeClient>(*client, std::move(options)))
    {}

    void signIn(const TestUser& user) { test::waitFor(client->auth().signInWithPassword(user.email, user.password)); }

    std::unique_ptr<BackendClient> client;
    std::unique_ptr<RealtimeClient> realtime;
};

// What a table stream handed out: each delivery as the list of a column's values.
struct StreamLog {
    explicit StreamLog(TableStreamSubscription& stream, QString column = QStringLiteral("name"))
    {
        QObject::connect(&stream, &TableStreamSubscription::rowsChanged, &context, [this, column](const QJsonArray& rows) {
            QStringList values;
            for (const QJsonValue& row : rows)
                values.append(row.toObject().value(column).toString());
            deliveries.append(values.join(QLatin1Char(',')));
        });
        QObject::connect(&stream, &TableStreamSubscription::failed, &context,
                         [this](const QString& error) { failures.append(error); });
    }
    // Waits for a delivery equal to expected; true when it came.
    bool waitFor(const QString& expected, int timeoutMs = test::kPatienceMs)
    {
        return spinUntil([&] { return deliveries.contains(expected); }, timeoutMs);
    }
    bool waitForCount(int count, int timeoutMs = test::kPatienceMs)
    {
        return spinUntil([&] { return deliveries.size() >= count; }, timeoutMs);
    }
    // The deliveries without repeats of the one before (a change made just
    // before the stream opened may still arrive after its first read).
    QStringList distinct() const
    {
        QStringList out;
        for (const QString& d : deliveries)
            if (out.isEmpty() || out.last() != d)
                out.append(d);
        return out;
    }

    QObject context;
    QStringList deliveries;
    QStringList failures;
};

inline void addBuilding(TestBackend& server, const QString& name)
{
    server.sql("INSERT INTO public.buildings (name) VALUES ($1)", {name.toUtf8()});
}

} // namespace realtime_test
