#pragma once

// A real local backend for the asset services' tests, with a backend client
// signed in as the role a test needs and helpers that put rows in place.
//
//   AssetBackend b;
//   b.signIn("manager");
//   const QString building = b.addRow("buildings", {{"name", "Çınar Apt."}});
//   SupabaseBlockService blocks(b.client, b.functions);

#include "services/core/backend_client.h"
#include "support/wait_for.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "services/edge_function_service.h"
#include "support/backend_testing.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>

// The text form of the task's failure, as a screen would show it.
template <typename T> QString failureText(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const std::exception& e) {
        return Logger::errorText(e);
    }
    return QStringLiteral("(no failure)");
}

// The message of the task's failure (the AppException's own text).
template <typename T> QString failureMessage(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const AppException& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

// The ids of records, sorted, and a sorted copy of a list (for comparing sets).
template <typename Record> QStringList sortedIds(const QList<Record>& records)
{
    QStringList ids;
    for (const Record& r : records)
        ids.append(r.id);
    ids.sort();
    return ids;
}
inline QStringList sortedList(QStringList list)
{
    list.sort();
    return list;
}

// Runs the event loop until the condition holds (true) or the time is up (false).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = test::kPatienceMs);

class AssetBackend {
public:
    AssetBackend();

    backend::testing::TestBackend server;
    BackendClient client;
    EdgeFunctionService functions;

    // A new user of the role, signed in through the client.
    backend::testing::TestUser signIn(const QString& role, const QJsonObject& profile = {});
    // Inserts one row as the database owner and returns its id; columns left
    // out take their defaults.
    QString addRow(const QString& table, const QJsonObject& columns);
    // The row of a table as JSON, read as the owner.
    QJsonObject row(const QString& table, const QString& id);
    QJsonValue sqlJson(const QByteArray& statement, const backend::PgParams& params = {});

    // Makes one action answer with the given reply (the gateway adds success
    // true when the reply has no success key); the other actions keep working.
    void answerAction(const QString& function, const QString& action, const QJsonObject& reply);
    // Makes one action run the handler instead (on a database thread).
    void handleAction(const QString& function, const QString& action,
                      std::function<QJsonObject(backend::FunctionCall&)> handler);
    // Gives a function back its standard actions.
    void restoreFunction(const QString& function);
    void failAction(const QString& function, const QString& action,
                    const QString& message = QStringLiteral("Injected failure"), int status = 500,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    // The calls of an edge function action the client made, and table reads.
    int calls(const QString& function, const QString& action) const;
    int tableReads(const QString& table) const;
};
