#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "http/api_error.h"
#include "http/http_types.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace backend {

class FaultInjection;
class SignInGuard;
class UserAdmin;
namespace storage {
class ObjectStore;
}

// What an action handler gets. The connection has service rights (no row
// rules): a handler checks the caller's role itself and takes the acting user
// from identity, never from ids in the body.
struct FunctionCall {
    const Identity& identity;
    const HttpRequest& request;
    QString function;
    QString action;
    QJsonObject body;     // the whole body
    QJsonObject data;     // body["data"] (empty when absent)
    PgConnection& db;
    const UserAdmin& users;
    const storage::ObjectStore* storage = nullptr;  // the buckets (objects, signed addresses)
    SignInGuard* guard = nullptr;                   // throttling of the steps asked before sign-in
    // A reply the database built whole, sent as it is: a large list is not
    // parsed and written again here.
    std::optional<QByteArray> rawReply;
};

// A failure of an action: {success: false, error} with the given status.
// Never 401/403 for anything but a bad token: the program refreshes and
// retries on those, and signs the user out when they continue.
class FunctionError : public ApiError {
public:
    explicit FunctionError(QString message, int status = 400);
};

// The reply of a successful action: {success: true} plus the payload keys.
QJsonObject success(const QJsonObject& payload = {});

struct Action {
    std::function<QJsonObject(FunctionCall&)> handler;
    bool requiresUser = true;          // a signed-in user (or the service key)
    QSet<QString> roles;               // app_metadata roles allowed; empty = any user
    // The handler runs all its statements as the caller and reads nothing of
    // the caller but his id: the account check and the role check are left to
    // those statements, which decide the role anyway (one round trip).
    bool checkedByStatements = false;
};

class EdgeFunction {
public:
    explicit EdgeFunction(QString name);  // answers "ping" without a user
    EdgeFunction& action(const QString& name, Action action);
    const QString& name() const { return m_name; }
    const Action* find(const QString& action) const;
    QStringList actionNames() const;  // sorted

private:
    QString m_name;
    QHash<QString, Action> m_actions;
};

class FunctionRegistry {
public:
    // Every function of the program, each registered by its own file.
    static std::shared_ptr<const FunctionRegistry> standard();

    void add(EdgeFunction function);
    const EdgeFunction* find(const QString& name) const;
    QStringList names() const;

    // POST /functions/v1/<name> on a database thread. identity is the
    // verified token's; the account's state is looked up here.
    HttpReply handle(const QString& name, const Identity& identity, const HttpRequest& request, PgConnection& db,
                     const FaultInjection& faults, const UserAdmin& users,
                     const storage::ObjectStore* storage = nullptr, SignInGuard* guard = nullptr) const;

private:
    QHash<QString, EdgeFunction> m_functions;
};

} // namespace backend
