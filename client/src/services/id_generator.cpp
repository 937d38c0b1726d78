/*
 * Obtains new identifiers from the backend, with a different way out for each kind when the server
 * gives none. An elevator identifier falls back to one made from the local clock, so that call
 * still yields a value. A customer code has a second server route instead, and throws when that
 * fails too.
 */
#include "services/id_generator.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QJsonDocument>

namespace {

// Created on first use and returned by reference, so setClock() replaces the clock that
// localElevatorId() reads.
ClockFn& idClock()
{
    static ClockFn clock = systemClock();
    return clock;
}

QString localElevatorId()
{
    // The remainder is padded to nine digits: 1700000123456 ms leaves 123456 and gives
    // E-000123456.
    const qint64 ms = idClock()().toMSecsSinceEpoch() % 1'000'000'000;
    return QStringLiteral("E-%1").arg(ms, 9, 10, QLatin1Char('0'));
}

const QString kNoCustomerCode = QStringLiteral("Müşteri kodu alınamadı");

} // namespace

void IdGenerator::setClock(ClockFn clock)
{
    // An empty function restores the system clock, so the stored one can be called without a test.
    idClock() = clock ? std::move(clock) : systemClock();
}

QCoro::Task<QString> IdGenerator::generateElevatorId()
{
    try {
        const QJsonValue result = co_await BackendClient::shared().rpc(QStringLiteral("generate_elevator_id"));
        if (result.isString())
            co_return result.toString();
        // Null or no value goes straight to the local identifier. Any other kind is thrown so that
        // the handler below logs what came back before the same fallback.
        if (!result.isNull() && !result.isUndefined())
            throw BackendException(QStringLiteral("generate_elevator_id returned ") +
                                   QString::fromUtf8(jsonBytes(result)));
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Failed to generate elevator ID from database: ") + Logger::errorText(e));
    }
    co_return localElevatorId();
}

QCoro::Task<QString> IdGenerator::generateCustomerCodeAsync(EdgeFunctionService& functions)
{
    const QJsonObject reply = co_await functions.callFunction(
        QStringLiteral("customer-operations"), EdgeReply::body(QStringLiteral("generateCustomerCode"), {}));
    if (EdgeReply::succeeded(reply)) {
        const QJsonValue code = reply.value(QStringLiteral("code"));
        if (!code.isString() || code.toString().isEmpty())
            throw AppException(kNoCustomerCode + QStringLiteral(": sunucu kod vermedi"));
        co_return code.toString();
    }
    // A refusal ends here with the backend's words; only a missing answer may go on to the
    // procedure.
    if (!EdgeFunctionService::isNoAnswerResult(reply))
        EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful, kNoCustomerCode + QStringLiteral(": "));
    // no answer from the function: the procedure counts on the same sequence
    Logger::warning(QStringLiteral("Failed to generate customer code from Edge Function: ") +
                    EdgeReply::errorText(reply));
    QJsonValue code;
    try {
        code = co_await functions.backend().rpc(QStringLiteral("generate_customer_code"));
    } catch (const PostgrestException& e) {
        if (!isNoAnswer(e))
            throw RefusalError(kNoCustomerCode + QStringLiteral(": ") + e.message());
        // Without an answer here either, the original exception goes on unchanged, so callers can
        // still recognise it as such.
        throw;
    }
    if (!code.isString() || code.toString().isEmpty())
        throw AppException(kNoCustomerCode + QStringLiteral(": sunucu kod vermedi"));
    co_return code.toString();
}
