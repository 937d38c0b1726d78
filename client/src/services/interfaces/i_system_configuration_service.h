#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

// Firm-wide settings, one text value per key.
class ISystemConfigurationService {
public:
    virtual ~ISystemConfigurationService() = default;

    // {configuration, value} of the setting as the backend gives it; none when it cannot be read.
    virtual QCoro::Task<std::optional<QJsonObject>> getSystemConfiguration(QString key) = 0;
    virtual QCoro::Task<std::optional<QString>> getConfigurationValue(QString key) = 0;
    virtual QCoro::Task<bool> getBoolValue(QString key) = 0;
    virtual QCoro::Task<void> setConfigurationValue(QString key, QString value) = 0;
    virtual QCoro::Task<bool> isSmsSendingEnabled() = 0;
    virtual QCoro::Task<bool> setSmsSendingEnabled(bool enabled) = 0;
};
