/*
 * Gives each test a fresh in-process backend with a client, edge-function service and cache wired
 * to it, plus ways to look behind the client and to bend the server's answers. Tests act through a
 * service, then check stored rows with direct SQL, which does not pass through the client and so
 * leaves no trace in the call log. Action overrides wrap the standard handler and register the
 * whole function again on the running server. The members build on one another, so their order of
 * declaration matters.
 */
#pragma once

// A real local backend (own database, in-process server) with the program's
// backend client, edge-function client and a data cache of its own, for the
// tests of the user and maintenance services.

#include "services/cache/data_cache_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/session_storage.h"
#include "services/edge_function_service.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include "functions/fault_injection.h"
#include "functions/function_registry.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <memory>

namespace ops_test {

using backend::testing::TestBackend;
using backend::testing::TestUser;

// Function calls that left the client: "customer-operations/getUser" and so on.
class CallLog {
public:
    // The connection is tied to m_context, a member, so it ends with the log and the lambda cannot
    // run on a destroyed object.
    explicit CallLog(BackendClient& client)
    {
        QObject::connect(&client, &BackendClient::requestSent, &m_context,
                         [this](const QNetworkRequest& request, const QByteArray&) {
                             // The '?' is written even when there is no query, and the body is
                             // ignored. An action named in the body therefore cannot be counted,
                             // just the function's path.
                             m_paths.append(request.url().path() + QLatin1Char('?') + request.url().query());
                         });
    }
    // Requests whose path (and query) contains fragment.
    int count(const QString& fragment) const
    {
        // A request counts once, however often the fragment occurs in it.
        int n = 0;
        for (const QString& path : m_paths)
            n += path.contains(fragment) ? 1 : 0;
        return n;
    }
    void clear() { m_paths.clear(); }
    const QStringList& paths() const { return m_paths; }

private:
    QObject m_context;
    QStringList m_paths;
};

// Runs the event loop until done() holds or the time is up.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = test::kPatienceMs)
{
    // done() is asked before the first pass, so a condition that already holds returns without
    // running any event. It is called repeatedly and must have no side effects.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met during the last pass still counts although the time has
    // run out.
    return done();
}

inline void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // There is no early exit: events are delivered for the whole time, which suits checks that
    // something does not happen.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Catches std::exception and what derives from it; anything else thrown passes on to the test.
inline QString errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return Logger::errorText(e);
    }
    // A marker rather than an empty text, so a run that succeeds cannot be mistaken for a failure
    // without words. Tests also compare against it to ask for some failure, whatever its text.
    return QStringLiteral("<no failure>");
}

// Members are built in this order: the client needs the server's address and key, and the edge
// service and call log need the client. This base is complete before a derived fixture's members,
// so their initialisers may already call createUser(), ahead of SetUp().
class OperationsTest : public ::testing::Test {
protected:
    TestBackend server;
    std::shared_ptr<MemorySessionStorage> storage = std::make_shared<MemorySessionStorage>();
    std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(
        server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, true}, storage);
    EdgeFunctionService edge{*client};
    DataCacheService cache;
    // Records from construction on, sign-in requests included, so tests call clear() just before
    // the step they count.
    CallLog calls{*client};

    TestUser createUser(const QString& role, const QJsonObject& profile = {}, const QString& email = {},
                        const QString& password = {}, const QString& name = {})
    {
        return server.createUser(role, email, password, name, profile);
    }

    // Signing in again with another user is how a test changes the caller.
    void signIn(const TestUser& user) { test::waitFor(client->auth().signInWithPassword(user.email, user.password)); }

    // Whether a password signs the account in (checked beside the program's client).
    bool passwordWorks(const QString& email, const QString& password)
    {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson(QJsonDocument::Compact);
        // Any status but 200 reads as false, so a server error looks the same as a wrong password.
        return server.request("POST", "/auth/v1/token?grant_type=password", body, server.anonHeaders()).status == 200;
    }

    // Values come back as text: a count of none is "0", not a number.
    QString sqlText(const QByteArray& statement, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(server.sql(statement, params).scalar());
    }

    // to_jsonb packs the row into one value, so a single scalar carries all columns. A NULL column
    // is a JSON null, while a key that is absent is undefined, for which isNull() is false.
    QJsonObject profileRow(const QString& id)
    {
        return QJsonDocument::fromJson(
                   server.sql("SELECT to_jsonb(p)::text FROM public.profiles p WHERE id = $1::uuid", {id.toUtf8()})
                       .scalar())
            .object();
    }

    // Registry rows: a building, an elevator of it, a maintenance (columns as JSON).
    QString insertBuilding(const QString& name = QStringLiteral("Bina"))
    {
        return sqlText(
            "INSERT INTO public.buildings (name, address, district) VALUES ($1, 'Atatürk Cad. 1', 'Kadıköy') "
            "RETURNING id",
            {name.toUtf8()});
    }
    QString insertElevator(const QString& buildingId, const QString& label = QStringLiteral("green"),
                           const QString& customLabel = QStringLiteral("A Blok Asansör 1"))
    {
        return sqlText("INSERT INTO public.elevators (building_id, label_color, custom_label, serial_number) "
                       "VALUES ($1::uuid, $2, $3, 'SN-1') RETURNING id",
                       {buildingId.toUtf8(), label.toUtf8(), customLabel.toUtf8()});
    }
    QString insertMaintenance(const QString& elevatorId, QJsonObject columns = {})
    {
        // Replaces an elevator_id the caller may have put into columns; a status given by the
        // caller is kept.
        columns.insert("elevator_id", elevatorId);
        if (!columns.contains("status"))
            columns.insert("status", "scheduled");
        // The same joined list names the insert's columns and the select's, so both line up. With
        // no columns given it is "elevator_id, status". The names go into the statement as they
        // are and must be real column names.
        QStringList names = columns.keys();
        // json_populate_record turns the JSON values into the column types. Columns not named are
        // left out of the insert, so their table defaults apply instead of NULL.
        return sqlText("INSERT INTO public.maintenances (" + names.join(", ").toUtf8() + ") SELECT " +
                           names.join(", ").toUtf8() +
                           " FROM json_populate_record(NULL::public.maintenances, $1::json) "
                           "RETURNING id",
                       {QJsonDocument(columns).toJson(QJsonDocument::Compact)});
    }
    QJsonObject maintenanceRow(const QString& id)
    {
        return QJsonDocument::fromJson(
                   server.sql("SELECT to_jsonb(m)::text FROM public.maintenances m WHERE id = $1::uuid", {id.toUtf8()})
                       .scalar())
            .object();
    }

    // Replaces one action of a standard function; the replacement gets the
    // original handler to call.
    using Handler = std::function<QJsonObject(backend::FunctionCall&)>;
    // Starts from the standard function each time, not from what is registered now, so an earlier
    // override of another action in the same function is lost. Both names must exist in the
    // standard registry, as the results of find() are dereferenced unchecked.
    void overrideAction(const QString& function, const QString& action,
                        std::function<QJsonObject(backend::FunctionCall&, const Handler& original)> replacement)
    {
        const auto standard = backend::FunctionRegistry::standard();
        backend::EdgeFunction changed = *standard->find(function);
        // Copied whole, so everything about the action except its handler stays standard.
        backend::Action next = *changed.find(action);
        const Handler original = next.handler;
        next.handler = [replacement, original](backend::FunctionCall& call) { return replacement(call, original); };
        changed.action(action, next);
        server.server().registerFunction(changed);
    }

    // The first n calls of an action fail with message; later ones run as usual.
    void failFirstCalls(const QString& function, const QString& action, int n, const QString& message)
    {
        // Shared by the handler's copies, so they count down together. With n = 1 the first call
        // fetches 1 and throws; the second fetches 0 and runs the original. The status 500 marks a
        // failure, not a refusal, and so lets a service try its next way.
        auto left = std::make_shared<std::atomic<int>>(n);
        overrideAction(function, action, [left, message](backend::FunctionCall& call, const Handler& original) {
            if (left->fetch_sub(1) > 0)
                throw backend::FunctionError(message, 500);
            return original(call);
        });
    }

    // What an action was asked (its data), before it runs as usual.
    std::shared_ptr<QList<QJsonObject>> recordData(const QString& function, const QString& action)
    {
        // The list is shared with the handler and goes on filling after this returns. Data is
        // noted before the original runs, so a call that is then refused is recorded too.
        auto seen = std::make_shared<QList<QJsonObject>>();
        overrideAction(function, action, [seen](backend::FunctionCall& call, const Handler& original) {
            seen->append(call.data);
            return original(call);
        });
        return seen;
    }

    // The whole answer of an action, whatever it is asked.
    void answerWith(const QString& function, const QString& action, const QJsonObject& reply)
    {
        // The original handler never runs, so nothing is read or stored behind the reply.
        overrideAction(function, action, [reply](backend::FunctionCall&, const Handler&) { return reply; });
    }
};

} // namespace ops_test
