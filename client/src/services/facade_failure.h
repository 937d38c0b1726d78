#pragma once

#include "utils/logger.h"
#include "services/core/backend_errors.h"
#include "services/core/refusal_error.h"
#include "utils/app_exception.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <type_traits>

// A facade's sentence for a failure; a refusal of the backend adds its own words.
inline QString facadeMessage(const QString& message, const std::exception& failure)
{
    if (const auto* refusal = dynamic_cast<const RefusalError*>(&failure))
        return message + QStringLiteral(": ") + refusal->words();
    return message;
}

namespace facade_detail {
template <typename T> QCoro::Task<T> failWithMessage(QCoro::Task<T> call, QString logLine, QString message, bool withText)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return;
        } else {
            co_return co_await std::move(call);
        }
    } catch (const RefusalError& e) {
        // the backend's own reason goes with the general sentence
        Logger::error(logLine, e);
        throw RefusalError(withText ? message + shownAfterSentence(e) : facadeMessage(message, e));
    } catch (const std::exception& e) {
        Logger::error(logLine, e);
        if (withText)
            throw MessageError(message + shownAfterSentence(e));
        // a server that did not answer says so: the general sentence alone would hide why
        if (const std::optional<QString> noAnswer = noAnswerSentence(e))
            throw MessageError(message + QStringLiteral(": ") + *noAnswer);
        throw MessageError(message);
    }
}
} // namespace facade_detail

// What a facade does with a failure of the call it wraps: it logs the short
// line with the failure and fails with the Turkish message for the screens;
// a refusal of the backend keeps its own words after the message.
template <typename T> QCoro::Task<T> withFailureMessage(QCoro::Task<T> call, QString logLine, QString message)
{
    return facade_detail::failWithMessage(std::move(call), std::move(logLine), std::move(message), false);
}

// The same, with the failure's own text after the message ("... oluştu: " and the error).
template <typename T> QCoro::Task<T> withFailureText(QCoro::Task<T> call, QString logLine, QString messagePrefix)
{
    return facade_detail::failWithMessage(std::move(call), std::move(logLine), std::move(messagePrefix), true);
}

// A facade's own owned task, wrapped the same way.
template <typename T> QCoro::Task<T> withFailureMessage(OwnedTask<T> call, QString logLine, QString message)
{
    return withFailureMessage(QCoro::Task<T>(std::move(call)), std::move(logLine), std::move(message));
}
template <typename T> QCoro::Task<T> withFailureText(OwnedTask<T> call, QString logLine, QString messagePrefix)
{
    return withFailureText(QCoro::Task<T>(std::move(call)), std::move(logLine), std::move(messagePrefix));
}
