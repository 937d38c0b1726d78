#pragma once

#include "utils/logger.h"

#include <QString>

// Base of the backend services and several others: every log line starts with
// the concrete class name and " - ".
class BaseService {
public:
    virtual ~BaseService() = default;

    void logInfo(const QString& message) const;
    void logWarning(const QString& message) const;
    void logError(const QString& message) const;
    template <typename E>
    void logError(const QString& message, const E& error) const
    {
        Logger::error(prefix() + message, error);
    }
    void logDebug(const QString& message) const { Logger::debug(prefix() + message); }

    // The concrete class name as the running program reports it.
    QString serviceClassName() const;

protected:
    BaseService() = default;
    BaseService(const BaseService&) = default;
    BaseService& operator=(const BaseService&) = default;

private:
    QString prefix() const { return serviceClassName() + QStringLiteral(" - "); }
};
