/*
 * Sends a push message through an edge function and repeats the call after a rate limit or an
 * exception, with a growing wait in between. sendPushNotification builds the request, leaves the
 * repeating to sendWithRetry and turns the final reply or exception into a plain true or false,
 * logging the reason.
 */
#include "services/simplified_device_token_service.h"

#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "utils/async_sleep.h"

#include <exception>

namespace {

// A status of 429 (Too Many Requests) is enough; otherwise the error text is searched, so a limit
// that is reported only in words, such as "rate limit exceeded", is recognized too.
bool isRateLimited(const QJsonObject& reply)
{
    if (reply.value(QStringLiteral("status")).toInt() == 429)
        return true;
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull())
        return false;
    // An error that is not a string is searched in its JSON form, so a code or message nested in
    // an object is found as well.
    const QString text = error.isString() ? error.toString() : QString::fromUtf8(jsonBytes(error));
    return text.contains(QLatin1String("rate")) || text.contains(QLatin1String("429"));
}

} // namespace

QCoro::Task<void> SimplifiedDeviceTokenService::initialize()
{
    logInfo(QStringLiteral("Skipping on web/desktop platform"));
    co_return;
}

QCoro::Task<bool> SimplifiedDeviceTokenService::sendPushNotification(QString userId, QString title, QString body,
                                                                     QJsonObject data)
{
    const QJsonObject request{{QStringLiteral("user_id"), userId},
                              {QStringLiteral("title"), title},
                              {QStringLiteral("body"), body},
                              {QStringLiteral("data"), data},
                              {QStringLiteral("tokens"), QJsonValue::Null}};
    try {
        const QJsonObject reply = co_await sendWithRetry(request);
        if (reply.value(QStringLiteral("success")).toBool(false)) {
            const QJsonValue count =
                reply.value(QStringLiteral("results")).toObject().value(QStringLiteral("success_count"));
            // A reply without a count is logged as 0 devices and still counts as sent.
            logInfo(QStringLiteral("Push notification sent successfully (%1 devices)").arg(count.toInteger(0)));
            co_return true;
        }
        const QJsonValue error = reply.value(QStringLiteral("error"));
        logError(QStringLiteral("Push notification failed: ") +
                 (error.isString() ? error.toString() : QStringLiteral("null")));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error sending push notification"), e);
    }
    co_return false;
}

QCoro::Task<QJsonObject> SimplifiedDeviceTokenService::sendWithRetry(QJsonObject request)
{
    std::exception_ptr lastFailure;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // 2 s after the first attempt and 4 s after the second. The third attempt leaves the loop
        // before the wait, so at most 6 s are spent waiting.
        const std::chrono::milliseconds wait(2000 * attempt);
        try {
            const QJsonObject reply =
                co_await m_edgeFunctions.callFunction(QStringLiteral("send-push-notifications"), request);
            // A failure other than a rate limit is returned at once, since only a limit is worth
            // another call. The last attempt returns its reply whatever it says.
            if (reply.value(QStringLiteral("success")).toBool(false) || !isRateLimited(reply) ||
                attempt == kMaxAttempts)
                co_return reply;
            logWarning(QStringLiteral("Rate limited, retrying in %1ms").arg(wait.count()));
        } catch (const std::exception& e) {
            // Kept for after the loop; the wait also has to stand outside the handler, where
            // co_await is not allowed.
            lastFailure = std::current_exception();
            if (attempt == kMaxAttempts)
                break;
            logWarning(QStringLiteral("Attempt %1 failed, retrying in %2ms").arg(attempt).arg(wait.count()));
        }
        co_await Async::sleep(wait);
    }
    // Rethrown as the original exception, so the caller sees its own type and text.
    if (lastFailure)
        std::rethrow_exception(lastFailure);
    throw AppException(QStringLiteral("All retry attempts failed"));
}
