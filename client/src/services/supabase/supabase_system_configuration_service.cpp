/*
 * Reads and writes system settings through one edge function, with every request built by call().
 * The text and boolean reads share storedValue(), which turns to the database table when the
 * function gave no answer; getSystemConfiguration() has no such fallback. Writes go through
 * setConfigurationValue(), and the SMS switch is a thin layer over the boolean read and this
 * write. Failures surface differently: some methods answer with nothing or false, others let the
 * exception reach the caller.
 */
#include "services/supabase/supabase_system_configuration_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/config_value.h"
#include "utils/logger.h"

SupabaseSystemConfigurationService::SupabaseSystemConfigurationService(BackendClient& client,
                                                                       EdgeFunctionService& functions)
    : m_client(client), m_functions(functions)
{}

// Hands back the task of callFunction without awaiting it, so the reply is not checked here. Each
// caller has to test it with EdgeReply before reading any field.
QCoro::Task<QJsonObject> SupabaseSystemConfigurationService::call(QString action, QJsonObject data)
{
    return m_functions.callFunction(QStringLiteral("system-configuration-operations"),
                                    EdgeReply::body(action, data));
}

// An error reply, an unsuccessful reply and an exception all end as nullopt; the difference is
// visible only in the log, and a merely unsuccessful reply is not logged at all.
QCoro::Task<std::optional<QJsonObject>> SupabaseSystemConfigurationService::getSystemConfiguration(QString key)
{
    try {
        const QJsonObject arguments{{QStringLiteral("key"), key}};
        const QJsonObject reply = co_await call(QStringLiteral("getSystemConfiguration"), arguments);
        if (EdgeReply::hasError(reply)) {
            Logger::error(QStringLiteral("Error from Edge Function: ") + EdgeReply::errorText(reply));
            co_return std::nullopt;
        }
        if (!EdgeReply::succeeded(reply))
            co_return std::nullopt;
        // QJsonObject drops a key whose value is undefined, so missing fields are turned into null
        // to keep both keys present. A reply carrying only value 5 gives {configuration: null,
        // value: 5}.
        const QJsonValue configuration = reply.value(QLatin1String("configuration"));
        const QJsonValue value = reply.value(QLatin1String("value"));
        co_return QJsonObject{{QStringLiteral("configuration"),
                               configuration.isUndefined() ? QJsonValue(QJsonValue::Null) : configuration},
                              {QStringLiteral("value"), value.isUndefined() ? QJsonValue(QJsonValue::Null) : value}};
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting system configuration for key: ") + key, e);
    }
    co_return std::nullopt;
}

// Nothing is caught here: an exception from the call or from the shape check below goes on to the
// caller. getConfigurationValue() lets it pass, while getBoolValue() turns it into false.
QCoro::Task<QJsonValue> SupabaseSystemConfigurationService::storedValue(QString key)
{
    const QJsonObject arguments{{QStringLiteral("key"), key}};
    const QJsonObject reply = co_await call(QStringLiteral("getSystemConfiguration"), arguments);
    if (!EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
        co_return co_await valueFromTable(key, EdgeReply::errorText(reply));
    // The function did answer, but without a configuration. That counts as "no such setting", and
    // the table is not asked.
    if (!EdgeReply::succeededWith(reply, QStringLiteral("configuration")))
        co_return QJsonValue(QJsonValue::Undefined);
    const QJsonValue configuration = reply.value(QLatin1String("configuration"));
    if (!configuration.isObject())
        throw AppException(QStringLiteral("configuration is not a map"));
    // An object without the "value" key also gives undefined, the same result as a missing
    // setting.
    co_return configuration.toObject().value(QLatin1String("value"));
}

QCoro::Task<std::optional<QString>> SupabaseSystemConfigurationService::getConfigurationValue(QString key)
{
    const QJsonValue value = co_await storedValue(key);
    // A missing setting gives no text and stays silent; only an object or array is logged, since
    // there a value exists but cannot be used as text.
    const std::optional<QString> text = ConfigValue::text(value);
    // a map is no text setting
    if (!text && (value.isObject() || value.isArray()))
        Logger::error(QStringLiteral("Configuration value is not a text for key: ") + key);
    co_return text;
}

// Last resort of storedValue(). A missing row and a failed read both return undefined, so callers
// cannot tell them apart; the failed read is logged.
QCoro::Task<QJsonValue> SupabaseSystemConfigurationService::valueFromTable(QString key, QString failure)
{
    Logger::warning(QStringLiteral("Edge Function gave no answer, falling back to direct client: ") + failure);
    try {
        const std::optional<QJsonObject> row = co_await m_client.from(QStringLiteral("system_configurations"))
                                                   .select(QStringLiteral("value"))
                                                   .eq(QStringLiteral("key"), key)
                                                   .maybeSingle();
        if (!row)
            co_return QJsonValue(QJsonValue::Undefined);
        co_return row->value(QLatin1String("value"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting configuration value for key: ") + key, e);
    }
    co_return QJsonValue(QJsonValue::Undefined);
}

// Every failure reads as false, so isSmsSendingEnabled() reports sending as off when the setting
// cannot be read.
QCoro::Task<bool> SupabaseSystemConfigurationService::getBoolValue(QString key)
{
    try {
        // "TRUE" counts too, as the switch's own text
        co_return ConfigValue::isOn(co_await storedValue(key), false, Qt::CaseInsensitive);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting boolean system configuration value for key: ") + key, e);
    }
    co_return false;
}

QCoro::Task<void> SupabaseSystemConfigurationService::setConfigurationValue(QString key, QString value)
{
    try {
        const QJsonObject arguments{
            {QStringLiteral("key"), key}, {QStringLiteral("value"), value}, {QStringLiteral("description"), QString()}};
        const QJsonObject reply = co_await call(QStringLiteral("setSystemConfiguration"), arguments);
        // Tested before the success flag so that the function's own error text is logged, not just
        // the general message below.
        if (EdgeReply::hasError(reply)) {
            Logger::error(QStringLiteral("Error from Edge Function: ") + EdgeReply::errorText(reply));
            EdgeReply::throwWrappedFailure(reply, {});
        }
        if (!EdgeReply::succeeded(reply))
            throw AppException(QStringLiteral("Invalid response from Edge Function"));
        Logger::info(QStringLiteral("Configuration set successfully via Edge Function: ") + key);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error setting configuration value for key: ") + key, e);
        // The failure has to leave as an exception: the method returns void, and
        // setSmsSendingEnabled() has no other sign that the write failed.
        throwWrapped(e, QStringLiteral("Failed to set configuration: "));
    }
}

QCoro::Task<bool> SupabaseSystemConfigurationService::isSmsSendingEnabled()
{
    return getBoolValue(QString::fromLatin1(kSmsSendingEnabled));
}

// Turns the exception of the write into a result: true once the write completed, false after
// logging otherwise.
QCoro::Task<bool> SupabaseSystemConfigurationService::setSmsSendingEnabled(bool enabled)
{
    try {
        co_await setConfigurationValue(QString::fromLatin1(kSmsSendingEnabled),
                                       enabled ? QStringLiteral("true") : QStringLiteral("false"));
        Logger::info(QStringLiteral("SMS sending ") +
                     (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")) +
                     QStringLiteral(" in system configuration"));
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error setting SMS sending enabled"), e);
    }
    co_return false;
}
