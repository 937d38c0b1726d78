/*
 * Turns off a push token by calling a backend procedure, then a second one if the first throws.
 * Both answers pass through booleanAnswer, and failures are logged and end as false.
 */
#include "services/device_token_service.h"

#include "services/core/backend_client.h"

namespace {

// A boolean procedure answer: null reads as false, any other kind is a failure.
bool booleanAnswer(const QJsonValue& result)
{
    if (result.isNull() || result.isUndefined())
        return false;
    // Throwing here, rather than guessing a value, sends a malformed first answer on to the second
    // procedure.
    if (!result.isBool())
        throw BackendException(QStringLiteral("Unexpected answer of a token procedure: ") +
                               QString::fromUtf8(jsonBytes(result)));
    return result.toBool();
}

} // namespace

QCoro::Task<bool> DeviceTokenService::callDeactivation(QString procedure, QString token)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_token"), token);
    const QJsonValue result = co_await m_client.rpc(procedure, params);
    co_return booleanAnswer(result);
}

QCoro::Task<bool> DeviceTokenService::deactivateDeviceToken(QString token)
{
    try {
        // A false answer is final and is returned as it is; only an exception leads to the
        // fallback.
        const bool result = co_await callDeactivation(QStringLiteral("deactivate_device_token_by_token"), token);
        // The held token is dropped only if it is the one just handled.
        if (m_deviceToken == token)
            m_deviceToken.reset();
        logInfo(QStringLiteral("Device token deactivated: ") + (result ? QStringLiteral("true") : QStringLiteral("false")));
        co_return result;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error deactivating device token"), e);
    }
    try {
        co_return co_await callDeactivation(QStringLiteral("deactivate_device_token"), token);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Fallback method also failed"), e);
    }
    co_return false;
}
