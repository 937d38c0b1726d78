#pragma once

#include "utils/logger.h"

#include <QString>

// Log lines of the authentication holder and its device side, all with the
// "AuthProvider - " prefix.
namespace AuthLog {

inline QString prefixed(const QString& message)
{
    return QStringLiteral("AuthProvider - ") + message;
}

inline void info(const QString& message)
{
    Logger::info(prefixed(message));
}

inline void warning(const QString& message)
{
    Logger::warning(prefixed(message));
}

template <typename E>
void error(const QString& message, const E& error)
{
    Logger::error(prefixed(message), error);
}

} // namespace AuthLog
