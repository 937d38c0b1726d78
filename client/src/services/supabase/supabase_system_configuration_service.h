#pragma once

#include "services/interfaces/i_system_configuration_service.h"

class BackendClient;
class EdgeFunctionService;

// Settings through the edge function system-configuration-operations; one
// read falls back to the system_configurations table. Values are read in
// every JSON form they are stored in.
class SupabaseSystemConfigurationService : public ISystemConfigurationService {
public:
    static constexpr const char* kSmsSendingEnabled = "sms_sending_enabled";

    SupabaseSystemConfigurationService(BackendClient& client, EdgeFunctionService& functions);

    QCoro::Task<std::optional<QJsonObject>> getSystemConfiguration(QString key) override;
    QCoro::Task<std::optional<QString>> getConfigurationValue(QString key) override;
    QCoro::Task<bool> getBoolValue(QString key) override;
    QCoro::Task<void> setConfigurationValue(QString key, QString value) override;
    QCoro::Task<bool> isSmsSendingEnabled() override;
    QCoro::Task<bool> setSmsSendingEnabled(bool enabled) override;

private:
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);
    // The stored JSON value (undefined when there is no such setting); the
    // table answers when the function gave no answer.
    QCoro::Task<QJsonValue> storedValue(QString key);
    QCoro::Task<QJsonValue> valueFromTable(QString key, QString failure);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
};
