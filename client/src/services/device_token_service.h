#pragma once

#include "services/core/base_service.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class BackendClient;

// Deactivates a device's push token in the backend at sign-out.
class DeviceTokenService : public BaseService {
public:
    explicit DeviceTokenService(BackendClient& client) : m_client(client) {}

    // Never throws: false when both procedures fail.
    QCoro::Task<bool> deactivateDeviceToken(QString token);

    // The token of this installation; nothing in this build sets one.
    const std::optional<QString>& deviceToken() const { return m_deviceToken; }

private:
    QCoro::Task<bool> callDeactivation(QString procedure, QString token);

    BackendClient& m_client;
    std::optional<QString> m_deviceToken;
};
