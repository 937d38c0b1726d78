#include "services/id_generator.h"

#include "services/core/backend_client.h"
#include "utils/logger.h"

#include <QJsonDocument>

namespace {

ClockFn& idClock()
{
    static ClockFn clock = systemClock();
    return clock;
}

int& customerCodeCounter()
{
    static int counter = 0;
    return counter;
}

QString localElevatorId()
{
    const qint64 ms = idClock()().toMSecsSinceEpoch() % 1'000'000'000;
    return QStringLiteral("E-%1").arg(ms, 9, 10, QLatin1Char('0'));
}

QString localCustomerCode()
{
    return QStringLiteral("CUST%1").arg(++customerCodeCounter(), 3, 10, QLatin1Char('0'));
}

} // namespace

void IdGenerator::setClock(ClockFn clock)
{
    idClock() = clock ? std::move(clock) : systemClock();
}

void IdGenerator::setLocalCustomerCodeCounter(int value)
{
    customerCodeCounter() = value;
}

QCoro::Task<QString> IdGenerator::generateElevatorId()
{
    try {
        const QJsonValue result = co_await BackendClient::shared().rpc(QStringLiteral("generate_elevator_id"));
        if (result.isString())
            co_return result.toString();
        if (!result.isNull() && !result.isUndefined())
            throw BackendException(QStringLiteral("generate_elevator_id returned ") +
                                   QString::fromUtf8(jsonBytes(result)));
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Failed to generate elevator ID from database: ") + Logger::errorText(e));
    }
    co_return localElevatorId();
}

QCoro::Task<QString> IdGenerator::generateCustomerCodeAsync()
{
    try {
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("generateCustomerCode"));
        body.insert(QStringLiteral("data"), QJsonObject());
        const FunctionResponse response =
            co_await BackendClient::shared().invokeFunction(QStringLiteral("customer-operations"), body);
        const QJsonObject reply = response.data.isJsonObject() ? response.data.json.toObject() : QJsonObject();
        if (reply.value(QStringLiteral("success")).toBool(false)) {
            const QJsonValue code = reply.value(QStringLiteral("code"));
            if (!code.isString())
                throw BackendException(QStringLiteral("generateCustomerCode answered without a code"));
            co_return code.toString();
        }
        Logger::warning(QStringLiteral("Edge Function response error: ") + response.data.textForm());
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Failed to generate customer code from Edge Function: ") + Logger::errorText(e));
    }
    co_return localCustomerCode();
}
