/*
 * Turns each template operation into one request to the backend function, and its JSON reply into
 * a model object or a yes or no. The public methods share one pattern: they pack their arguments
 * into a data object, await call() with the action's name, then judge the reply with EdgeReply. A
 * refusal and an exception give the caller the same empty or false result, so only the log line
 * tells them apart. No state is kept between calls.
 */
#include "services/message_template_service.h"

#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/logger.h"

// Not a coroutine: the task of callFunction is handed straight back, so whatever it throws comes
// out at the caller's co_await, inside that caller's try.
QCoro::Task<QJsonObject> MessageTemplateService::call(QString action, QJsonObject data)
{
    return m_functions.callFunction(QStringLiteral("message-template-operations"), EdgeReply::body(action, data));
}

QCoro::Task<std::optional<MessageTemplate>> MessageTemplateService::getMessageTemplate(QString templateKey)
{
    try {
        const QJsonObject data{{QStringLiteral("templateKey"), templateKey}};
        const QJsonObject reply = co_await call(QStringLiteral("getMessageTemplate"), data);
        // Both tests are needed: a successful reply without the template key would otherwise yield
        // a model built from an empty object instead of none.
        if (EdgeReply::succeeded(reply) && reply.contains(QLatin1String("template")))
            co_return MessageTemplate::fromJson(reply.value(QLatin1String("template")).toObject());
        Logger::warning(QStringLiteral("Template ") + templateKey + QStringLiteral(" not found"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting message template"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> MessageTemplateService::updateMessageTemplate(QString templateKey, QJsonObject updates)
{
    try {
        // The updates stay nested under their own key, so a column name cannot clash with
        // templateKey: {a: "b"} for template k becomes {templateKey: k, updates: {a: "b"}}.
        const QJsonObject data{{QStringLiteral("templateKey"), templateKey}, {QStringLiteral("updates"), updates}};
        const QJsonObject reply = co_await call(QStringLiteral("updateMessageTemplate"), data);
        if (EdgeReply::succeeded(reply)) {
            Logger::info(QStringLiteral("Template ") + templateKey + QStringLiteral(" updated successfully"));
            co_return true;
        }
        Logger::error(QStringLiteral("Failed to update template: ") + EdgeReply::errorText(reply));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating message template"), e);
    }
    co_return false;
}

QCoro::Task<std::optional<MessageTemplatePreview>> MessageTemplateService::previewMessage(QString templateKey)
{
    try {
        const QJsonObject data{{QStringLiteral("templateKey"), templateKey}};
        const QJsonObject reply = co_await call(QStringLiteral("previewMessage"), data);
        if (EdgeReply::succeeded(reply) && reply.contains(QLatin1String("preview")))
            co_return MessageTemplatePreview::fromJson(reply.value(QLatin1String("preview")).toObject());
        Logger::warning(QStringLiteral("Preview failed for template ") + templateKey);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error previewing message template"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> MessageTemplateService::sendTestMessage(QString templateKey, QString recipient, QJsonObject testData)
{
    try {
        const QJsonObject data{{QStringLiteral("templateKey"), templateKey},
                               {QStringLiteral("recipient"), recipient},
                               {QStringLiteral("testData"), testData}};
        // Only the presence of orderId is tested below, not its value: {orderId: 7} gives true
        // even without a success mark.
        const QJsonObject reply = co_await call(QStringLiteral("sendTestMessage"), data);
        // a reply naming the sender's order counts as taken
        if (EdgeReply::succeeded(reply) || reply.contains(QLatin1String("orderId"))) {
            Logger::info(QStringLiteral("Test message sent successfully"));
            co_return true;
        }
        Logger::error(QStringLiteral("Failed to send test message: ") + EdgeReply::errorText(reply));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error sending test message"), e);
    }
    co_return false;
}
