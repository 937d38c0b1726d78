#pragma once

#include "models/elevator.h"

#include <QCoroTask>
#include <QString>

class BackendClient;

// The QR payload of an elevator, as the backend stores it (made there on the
// first request).
class QRService {
public:
    explicit QRService(BackendClient& client) : m_client(client) {}
    virtual ~QRService() = default;

    // The payload text; throws MessageError with the backend's error,
    // "QR kod oluşturulamadı", or "Edge function hatası: <status>".
    virtual QCoro::Task<QString> generateQRData(Elevator elevator);

private:
    BackendClient& m_client;
};
