#pragma once

#include "services/core/base_service.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class DeviceTokenService;

// The program's push-messaging service. This build obtains no device token and
// receives no push: both operations only say so in the log.
class FirebaseMessagingService : public BaseService {
public:
    explicit FirebaseMessagingService(DeviceTokenService* deviceTokens = nullptr) : m_deviceTokens(deviceTokens) {}

    QCoro::Task<void> initialize();
    QCoro::Task<std::optional<QString>> getToken();

    bool isInitialized() const { return m_initialized; }
    DeviceTokenService* deviceTokens() const { return m_deviceTokens; }

private:
    DeviceTokenService* m_deviceTokens;
    bool m_initialized = false;
};
