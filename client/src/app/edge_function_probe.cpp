/*
 * Pings a fixed list of edge functions and writes to the log which of them answer. The check
 * starts one probe per name, collects the results in list order and then logs a summary. A probe
 * turns an error reply or an exception into false, so one failing function doesn't stop the others
 * from being reported. The caller gets no result, only the log does.
 */
#include "app/edge_function_probe.h"

#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace {

// Accepts several shapes of the error field: a string is returned as it is, an object as compact
// JSON, and a number such as 5 as "5". A missing or null field gives "Unknown error".
QString probeErrorText(const QJsonObject& reply)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull())
        return QStringLiteral("Unknown error");
    if (error.isString())
        return error.toString();
    if (error.isObject())
        return QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    return error.toVariant().toString();
}

// The name is taken by value so that the coroutine owns it across the suspension. The service is
// held by reference and must outlive the probe.
QCoro::Task<bool> probeFunction(EdgeFunctionService& edge, QString name)
{
    std::exception_ptr failure;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("ping"));
        body.insert(QStringLiteral("data"), QJsonObject());
        const QMap<QString, QString> noHeaders;
        const QJsonObject reply = co_await edge.callFunction(name, body, noHeaders, false);
        // Only the JSON boolean true counts as success; a missing field, the string "true" or the
        // number 1 leads to the error branch.
        if (reply.value(QStringLiteral("success")) == QJsonValue(true)) {
            Logger::info(QStringLiteral("✅ Edge Function ") + name + QStringLiteral(" is available"));
            co_return true;
        }
        Logger::error(QStringLiteral("❌ Edge Function ") + name + QStringLiteral(" returns error: ") +
                      probeErrorText(reply));
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("❌ Edge Function ") + name + QStringLiteral(" failed: ") + Logger::errorText(failure));
    co_return false;
}

} // namespace

namespace EdgeFunctionProbe {

const QStringList& functionNames()
{
    static const QStringList names{
        QStringLiteral("customer-operations"), QStringLiteral("building-operations"),
        QStringLiteral("contract-operations"), QStringLiteral("elevator-operations"),
        QStringLiteral("issue-operations"),    QStringLiteral("report-operations"),
    };
    return names;
}

QCoro::Task<void> checkEdgeFunctionsAvailability(ServiceLocator& registry)
{
    std::exception_ptr failure;
    try {
        EdgeFunctionService& edge = registry.get<EdgeFunctionService>();
        // All probes start before the first answer is awaited.
        std::vector<QCoro::Task<bool>> probes;
        // A QCoro task begins running when it is called, so the requests overlap and the total
        // wait is close to that of the slowest one, not the sum.
        for (const QString& name : functionNames())
            probes.push_back(probeFunction(edge, name));
        QList<bool> available;
        // Awaiting in list order keeps available[i] matched to functionNames()[i], even when a
        // later function answers first.
        for (QCoro::Task<bool>& probe : probes)
            available.append(co_await probe);

        Logger::info(QStringLiteral("==== EDGE FUNCTION AVAILABILITY CHECK ===="));
        for (qsizetype i = 0; i < functionNames().size(); ++i) {
            const QString& name = functionNames()[i];
            // False covers both an error reply and a failed call; the probe's own earlier log line
            // tells which it was.
            if (available[i])
                Logger::info(QStringLiteral("✅ Edge Function ") + name + QStringLiteral(" is available"));
            else
                Logger::warning(QStringLiteral("❌ Edge Function ") + name + QStringLiteral(" is NOT available"));
        }
        Logger::info(QString(41, QLatin1Char('=')));
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception ends here as a log entry and isn't rethrown, so code awaiting this check
    // doesn't see the failure.
    if (failure)
        Logger::error(QStringLiteral("Failed to check Edge Function availability"), failure);
}

} // namespace EdgeFunctionProbe
