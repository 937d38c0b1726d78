/*
 * Backs the asset tests with a test server, a client connected to it and an edge function service
 * that uses that client. Rows are seeded and read with SQL straight on the server, while the
 * services under test go through the client, so a test can compare what a service reports with
 * what is stored. The remaining helpers replace or fail single function actions and count what the
 * server recorded.
 */
#include "asset_backend.h"

#include "services/core/auth_client.h"
#include "services/core/session_storage.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// A new in-memory store on each call, so two backends in one process never share a session.
std::shared_ptr<ISessionStorage> assetTestStorage()
{
    return std::make_shared<MemorySessionStorage>();
}

BackendClientOptions assetTestOptions()
{
    BackendClientOptions options;
    options.persistSession = false;
    options.autoRefreshToken = false;
    return options;
}
} // namespace

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Checked only after the condition has failed, so a condition that already holds gives
        // true even with a timeout of 0.
        if (timer.elapsed() > timeoutMs)
            return false;
        // Replies and timers are delivered by this thread's event loop; without this call a
        // condition waiting for them could never become true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The client needs the server's address and key, and the functions need the client. Members are
// built in declaration order, so the header must keep server, client, functions in that order.
AssetBackend::AssetBackend()
    : client(server.baseUrl(), QString::fromLatin1(server.anonKey()), assetTestOptions(), assetTestStorage()),
      functions(client)
{}

backend::testing::TestUser AssetBackend::signIn(const QString& role, const QJsonObject& profile)
{
    const backend::testing::TestUser user = server.createUser(role, {}, {}, {}, profile);
    test::waitFor(client.auth().signInWithPassword(user.email, user.password));
    return user;
}

QString AssetBackend::addRow(const QString& table, const QJsonObject& columns)
{
    // Only the given columns are named in the INSERT. Selecting the whole populated record would
    // write NULL into the others instead of letting their defaults apply.
    QStringList names;
    for (const QString& key : columns.keys())
        names.append(QString::fromUtf8(backend::quoteIdentifier(key)));
    const QByteArray quotedTable = "public." + backend::quoteIdentifier(table);
    const QByteArray list = names.join(", ").toUtf8();
    const QByteArray sql = names.isEmpty() ? "INSERT INTO " + quotedTable + " DEFAULT VALUES RETURNING id::text"
                                           : "INSERT INTO " + quotedTable + " (" + list + ") SELECT " + list +
                                                 " FROM jsonb_populate_record(NULL::" + quotedTable +
                                                 ", $1::jsonb) RETURNING id::text";
    // DEFAULT VALUES has no $1, so the parameter list must be empty in the same case.
    const backend::PgParams params = names.isEmpty()
                                         ? backend::PgParams()
                                         : backend::PgParams{QJsonDocument(columns).toJson(QJsonDocument::Compact)};
    return server.sql(sql, params).text(0, 0);
}

QJsonValue AssetBackend::sqlJson(const QByteArray& statement, const backend::PgParams& params)
{
    const backend::PgResult result = server.sql(statement, params);
    if (result.rows() == 0 || result.isNull(0, 0))
        return QJsonValue(QJsonValue::Null);
    // QJsonDocument takes only an array or object at the top, so the value is wrapped first: a
    // count of 3 becomes [3], and element 0 is the number 3.
    return QJsonDocument::fromJson("[" + result.value(0, 0) + "]").array().at(0);
}

QJsonObject AssetBackend::row(const QString& table, const QString& id)
{
    // Comparing ids as text lets an id that is not a uuid match nothing instead of failing a cast;
    // no match ends as an empty object.
    return sqlJson("SELECT to_jsonb(t) FROM public." + backend::quoteIdentifier(table) + " t WHERE t.id::text = $1",
                   {id.toUtf8()})
        .toObject();
}

void AssetBackend::answerAction(const QString& function, const QString& action, const QJsonObject& reply)
{
    server.answerAction(function, action, reply);
}

void AssetBackend::handleAction(const QString& function, const QString& action,
                                std::function<QJsonObject(backend::FunctionCall&)> handler)
{
    server.handleAction(function, action, std::move(handler));
}

void AssetBackend::restoreFunction(const QString& function)
{
    server.restoreFunction(function);
}

void AssetBackend::failAction(const QString& function, const QString& action, const QString& message, int status,
                              std::chrono::milliseconds delay)
{
    server.faults().failAction(function, action, message, status, delay);
}

int AssetBackend::calls(const QString& function, const QString& action) const
{
    return int(server.functionCalls(function, action).size());
}

int AssetBackend::tableReads(const QString& table) const
{
    return int(server.tableRequests(table).size());
}
