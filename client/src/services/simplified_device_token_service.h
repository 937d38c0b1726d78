#pragma once

#include "services/core/base_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class BackendClient;
class EdgeFunctionService;

// Asks the backend to push a message to a user's devices, retrying when the
// push gateway reports a rate limit.
class SimplifiedDeviceTokenService : public BaseService {
public:
    static constexpr int kMaxAttempts = 3;

    SimplifiedDeviceTokenService(BackendClient& client, EdgeFunctionService& edgeFunctions)
        : m_client(client), m_edgeFunctions(edgeFunctions)
    {
    }

    QCoro::Task<void> initialize();
    // True when the backend reports success; never throws.
    QCoro::Task<bool> sendPushNotification(QString userId, QString title, QString body, QJsonObject data);
    // At most three attempts; the reply, or the last failure thrown.
    QCoro::Task<QJsonObject> sendWithRetry(QJsonObject request);

    BackendClient& client() const { return m_client; }

private:
    BackendClient& m_client;
    EdgeFunctionService& m_edgeFunctions;
};
