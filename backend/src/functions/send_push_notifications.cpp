#include "functions/all_functions.h"
#include "functions/function_support.h"
#include "outbox/outbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace backend::functions {

namespace {

QString requiredBodyText(const QJsonObject& body, const char* key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        throw FunctionError(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    return value.toString();
}

// Stands in for the push gateway: the message goes to the outbox, addressed to
// the recipient's active device tokens. Tokens named by the caller are ignored;
// only the recipient's own registered tokens count.
QJsonObject sendPush(FunctionCall& call)
{
    const QString recipient = requiredBodyText(call.body, "user_id");
    const QString title = requiredBodyText(call.body, "title");
    const QJsonValue text = call.body.value("body");
    if (!text.isString())
        throw FunctionError(QStringLiteral("body is required"));
    const QJsonValue data = call.body.value("data");
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        throw FunctionError(QStringLiteral("data must be an object"));
    if (QUuid::fromString(recipient).isNull())
        throw FunctionError(QStringLiteral("user_id is not a user id"));

    // the same recipients as the notification rows the push follows; asked
    // first, so that nobody learns which ids have accounts but who may notify
    // them (a refusal, not 403: the program would take that for its session)
    if (callerExec(call, "SELECT auth.may_notify($1::uuid)", {recipient.toUtf8()}).scalar() != "t")
        throw FunctionError(QStringLiteral("Not allowed to notify this user"));
    const PgResult user = call.db.exec("SELECT 1 FROM public.profiles WHERE id = $1::uuid", {recipient.toUtf8()});
    if (user.rows() == 0)
        throw FunctionError(QStringLiteral("Recipient not found"), 404);
    const qint64 devices =
        call.db
            .exec("SELECT count(*) FROM public.device_tokens WHERE user_id = $1::uuid AND is_active", {recipient.toUtf8()})
            .scalar()
            .toLongLong();

    QJsonObject payload{{"data", data.isObject() ? data : QJsonValue(QJsonObject())},
                        {"sender_id", call.identity.userId},
                        {"devices", devices}};
    outbox::send(call.db, {outbox::Message::Channel::Push, recipient, title, text.toString(), payload});
    return success({{"results", QJsonObject{{"success_count", devices}, {"failure_count", 0}}}});
}

} // namespace

// send-push-notifications: a plain body {user_id, title, body, data, tokens}, no action.
void registerSendPushNotifications(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("send-push-notifications"));
    Action push;
    push.handler = &sendPush;
    function.action(QStringLiteral("default"), push);
    registry.add(std::move(function));
}

} // namespace backend::functions
