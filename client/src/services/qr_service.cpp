#include "services/qr_service.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QJsonObject>

QCoro::Task<QString> QRService::generateQRData(Elevator elevator)
{
    Logger::info(QStringLiteral("QR kod oluşturuluyor: ") + elevator.id);
    QString failure;
    try {
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("generateQRCode")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("elevatorId"), elevator.id}}}};
        FunctionResponse reply;
        try {
            reply = co_await m_client.invokeFunction(QStringLiteral("elevator-operations"), body);
        } catch (const FunctionException& e) {
            throw MessageError(QStringLiteral("Edge function hatası: %1").arg(e.status()));
        }
        if (reply.status != 200)
            throw MessageError(QStringLiteral("Edge function hatası: %1").arg(reply.status));
        const QJsonObject answer = reply.data.json.toObject();
        if (answer.value(QStringLiteral("success")).toBool() != true) {
            const QString error = answer.value(QStringLiteral("error")).toString();
            throw MessageError(error.isEmpty() ? QStringLiteral("QR kod oluşturulamadı") : error);
        }
        const QString payload = answer.value(QStringLiteral("qrData")).toString();
        const bool isNew = answer.value(QStringLiteral("isNew")).toBool();
        Logger::info(QStringLiteral("QR kod ") + (isNew ? QStringLiteral("oluşturuldu") : QStringLiteral("alındı")) +
                     QStringLiteral(": ") + elevator.id);
        Logger::info(QStringLiteral("QR kod verisi: ") + payload.left(100) +
                     (payload.size() > 100 ? QStringLiteral("...") : QString()));
        co_return payload;
    } catch (const MessageError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    Logger::error(QStringLiteral("QR kod oluşturma hatası: ") + failure);
    throw MessageError(failure);
}
