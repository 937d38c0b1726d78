/*
 * Carries a call to an edge function from its raw body to an HttpReply: handle finds the function
 * and action, checks the account and the role, applies an injected fault, runs the handler and
 * turns its result or exception into the reply. The order of these checks decides which refusal a
 * caller sees when several apply. Lookups hand out pointers into the hashes, so a registry must be
 * filled before it is used; standard returns it as const for that use.
 */
#include "functions/function_registry.h"

#include "functions/all_functions.h"
#include "functions/fault_injection.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <thread>

namespace backend {

FunctionError::FunctionError(QString message, int status) : ApiError(status, QString(), std::move(message)) {}

QJsonObject success(const QJsonObject& payload)
{
    QJsonObject out = payload;
    out.insert("success", true);
    return out;
}

EdgeFunction::EdgeFunction(QString name) : m_name(std::move(name))
{
    // Inserted first, so a function that registers its own "ping" replaces this one.
    Action ping;
    ping.requiresUser = false;
    ping.handler = [](FunctionCall&) { return success(); };
    m_actions.insert(QStringLiteral("ping"), ping);
}

EdgeFunction& EdgeFunction::action(const QString& name, Action action)
{
    m_actions.insert(name, std::move(action));
    return *this;
}

// The pointer leads into the hash and holds only until another action is added; an unknown name
// gives null.
const Action* EdgeFunction::find(const QString& action) const
{
    auto it = m_actions.constFind(action);
    return it == m_actions.constEnd() ? nullptr : &it.value();
}

QStringList EdgeFunction::actionNames() const
{
    QStringList out = m_actions.keys();
    out.sort();
    return out;
}

void FunctionRegistry::add(EdgeFunction function)
{
    // name() returns a reference into the object that is about to be moved, so the key is copied
    // out first. A second function of the same name replaces the first.
    const QString name = function.name();
    m_functions.insert(name, std::move(function));
}

const EdgeFunction* FunctionRegistry::find(const QString& name) const
{
    auto it = m_functions.constFind(name);
    return it == m_functions.constEnd() ? nullptr : &it.value();
}

QStringList FunctionRegistry::names() const
{
    QStringList out = m_functions.keys();
    out.sort();
    return out;
}

std::shared_ptr<const FunctionRegistry> FunctionRegistry::standard()
{
    auto registry = std::make_shared<FunctionRegistry>();
    functions::registerAll(*registry);
    return registry;
}

namespace {
HttpReply replyOf(int status, const QJsonObject& body)
{
    return HttpReply::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}
} // namespace

HttpReply FunctionRegistry::handle(const QString& name, const Identity& identity, const HttpRequest& request,
                                   PgConnection& db, const FaultInjection& faults, const UserAdmin& users,
                                   const storage::ObjectStore* storage, SignInGuard* guard) const
{
    const EdgeFunction* function = find(name);
    QJsonObject body;
    bool badBody = false;
    // An empty body is no error: it leaves body empty and the call goes to the "default" action.
    if (function && !request.body.trimmed().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        // A body such as [1] parses but is not an object, so it counts as bad too.
        badBody = error.error != QJsonParseError::NoError || !doc.isObject();
        body = doc.object();
    }
    // most calls carry {action, data}; the maps function names it "operation"
    QString actionName = body.value("action").toString();
    if (actionName.isEmpty())
        actionName = body.value("operation").toString();
    const Action* action = !function || badBody ? nullptr
                           : actionName.isEmpty() ? function->find(QStringLiteral("default"))
                                                  : function->find(actionName);
    // Holds only for a user's token; a service or anonymous caller of the same action still goes
    // through the lookup below.
    const bool checkedByStatements = action && action->checkedByStatements && identity.isUser();
    // a refusal of the account comes before any other answer
    Identity caller = identity;
    // Also runs for an unknown function or a bad body, since action is null then: a refused
    // account gets its own answer, not the 404 or 400.
    if (!checkedByStatements) {
        try {
            caller = IdentityResolver::current(identity, db);
        } catch (const IdentityError& e) {
            return e.asFunctionError().functionReply();
        }
    }
    if (!function)
        return replyOf(404, {{"success", false}, {"error", QStringLiteral("Requested function was not found")}});
    if (badBody)
        return replyOf(400, {{"success", false}, {"error", QStringLiteral("Invalid JSON body: expected an object")}});
    if (!action) {
        const QString message = actionName.isEmpty() ? QStringLiteral("Missing action")
                                                     : QStringLiteral("Unknown action: %1").arg(actionName);
        return replyOf(400, {{"success", false}, {"error", message}});
    }
    if (action->requiresUser && !caller.isUser() && !caller.isService())
        return IdentityError(IdentityFailure::NoUser).asFunctionError().functionReply();
    const QString refusal = QStringLiteral("Permission denied: %1 is not allowed for this role").arg(actionName);
    // The role check is handed on with the identity: the allowed roles as one comma-separated text
    // and the refusal to give. The branch below compares with the role that the lookup has just
    // returned.
    if (checkedByStatements && !action->roles.isEmpty()) {
        QStringList roles(action->roles.cbegin(), action->roles.cend());
        caller.statementRoles = roles.join(QLatin1Char(',')).toUtf8();
        caller.statementRefusal = refusal.toUtf8();
    } else if (!action->roles.isEmpty() && !caller.isService() && !action->roles.contains(caller.appRole)) {
        return replyOf(400, {{"success", false}, {"error", refusal}});
    }
    // Comes after the checks, so a refused caller never sees an injected fault. The sleep holds
    // this thread and its connection, as a hanging function would.
    if (const auto fault = faults.faultFor(name, actionName)) {
        if (fault->delay.count() > 0)
            std::this_thread::sleep_for(fault->delay);
        if (fault->fails)
            return replyOf(fault->status, {{"success", false}, {"error", fault->message}});
    }

    // The call refers to caller, with the looked-up account or the role fields set above, not to
    // the identity passed in.
    FunctionCall call{caller, request, name, actionName, body, body.value("data").toObject(), db, users, storage, guard};
    try {
        QJsonObject reply = action->handler(call);
        // A raw reply wins over the object the handler returned, which is dropped.
        if (call.rawReply)
            return HttpReply::json(200, *call.rawReply);
        // A handler that set "success" itself, even to false, keeps its value.
        if (!reply.contains("success"))
            reply.insert("success", true);
        return replyOf(200, reply);
    } catch (const ApiError& e) {
        // The connection outlives this call, so a transaction the handler left open must be ended
        // before the reply, here and in the catches below.
        db.resetTransaction();
        // a file its bucket does not take: the action's refusal, with its text
        if (e.status() == 415)
            return replyOf(200, {{"success", false}, {"error", e.message()}});
        return e.functionReply();
    } catch (const DbError& e) {
        db.resetTransaction();
        // the statements found the session ended, as the lookup above would have
        if (checkedByStatements && e.error().sqlState == "PT401")
            return IdentityError(IdentityFailure::SessionEnded).asFunctionError().functionReply();
        const ApiError mapped = ApiError::fromDatabase(e.error(), false);
        QJsonObject reply{{"success", false}, {"error", mapped.message()}};
        // a refusal the program answers itself (reauthentication_needed) names its kind
        static const QRegularExpression kind(QStringLiteral("^[a-z_]+$"));
        // Only a hint that is a bare lower-case word is a kind; a hint written as a sentence has
        // blanks or capitals and is left out.
        if (mapped.hint().isString() && kind.match(mapped.hint().toString()).hasMatch())
            reply.insert("code", mapped.hint());
        // A database refusal mapped to 401 or 403 goes out as 400, or the program would take it
        // for a bad token and refresh the session.
        return replyOf(mapped.status() == 401 || mapped.status() == 403 ? 400 : mapped.status(), reply);
    } catch (const std::exception& e) {
        db.resetTransaction();
        // The cause goes to the log only; the caller gets a general text.
        qWarning("function %s/%s failed: %s", qPrintable(name), qPrintable(actionName), e.what());
        return replyOf(500, {{"success", false}, {"error", QStringLiteral("Internal error")}});
    }
}

} // namespace backend
