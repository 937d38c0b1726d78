#pragma once

#include "services/interfaces/i_system_configuration_service.h"

class BackendClient;
class EdgeFunctionService;

// Settings through the edge function system-configuration-operations; one
// read falls back to the system_configurations table. Reads never fail.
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
    QCoro::Task<std::optional<QString>> valueFromTable(QString key, QString failure);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
};
