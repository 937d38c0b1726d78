#include "services/elevator_photo_service.h"

#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/app_exception.h"

#include <QJsonArray>

namespace {

// The reply's error when it is a text, else the operation's own message.
MessageError photoFailure(const QJsonObject& reply, const QString& fallback)
{
    const QJsonValue error = reply.value(QLatin1String("error"));
    return MessageError(error.isString() ? error.toString() : fallback);
}

} // namespace

ElevatorPhotoService::ElevatorPhotoService(BackendClient& client)
    : m_functions(std::make_unique<EdgeFunctionService>(client))
{}

ElevatorPhotoService::~ElevatorPhotoService() = default;

QCoro::Task<QJsonObject> ElevatorPhotoService::call(QString action, QJsonObject data)
{
    return m_functions->callFunction(QStringLiteral("photo-operations"),
                                     EdgeReply::body(action, data));
}

QCoro::Task<QList<ElevatorPhoto>> ElevatorPhotoService::getPhotos(QString elevatorId)
{
    try {
        const QJsonObject arguments{{QStringLiteral("elevatorId"), elevatorId}};
        const QJsonObject reply = co_await call(QStringLiteral("getElevatorPhotos"), arguments);
        if (!EdgeReply::succeeded(reply)) {
            logError(QStringLiteral("Failed to get elevator photos: ") +
                     EdgeReply::errorText(reply, QStringLiteral("null")));
            co_return QList<ElevatorPhoto>();
        }
        QList<ElevatorPhoto> photos;
        for (const QJsonValue& row : reply.value(QLatin1String("photos")).toArray()) {
            if (!row.isObject())
                throw AppException(QStringLiteral("Invalid photo in Edge Function response"));
            photos.append(ElevatorPhoto::fromJson(row.toObject()));
        }
        co_return photos;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting elevator photos"), e);
    }
    co_return QList<ElevatorPhoto>();
}

QCoro::Task<std::optional<ElevatorPhoto>> ElevatorPhotoService::updateDescription(QString photoId, QString description)
{
    const QString fallback = QStringLiteral("Açıklama güncellenirken bir hata oluştu");
    try {
        const QJsonObject arguments{{QStringLiteral("photoId"), photoId}, {QStringLiteral("description"), description}};
        const QJsonObject reply = co_await call(QStringLiteral("updateElevatorPhotoDescription"), arguments);
        if (!EdgeReply::succeeded(reply))
            throw photoFailure(reply, fallback);
        const QJsonValue photo = reply.value(QLatin1String("photo"));
        if (photo.isUndefined() || photo.isNull())
            co_return std::nullopt;
        if (!photo.isObject())
            throw MessageError(fallback);
        co_return ElevatorPhoto::fromJson(photo.toObject());
    } catch (const MessageError& e) {
        logError(QStringLiteral("Error updating elevator photo description"), e);
        throw;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating elevator photo description"), e);
        throw MessageError(fallback);
    }
}

QCoro::Task<bool> ElevatorPhotoService::deletePhoto(QString photoId)
{
    const QString fallback = QStringLiteral("Fotoğraf silinirken bir hata oluştu");
    try {
        const QJsonObject arguments{{QStringLiteral("photoId"), photoId}};
        const QJsonObject reply = co_await call(QStringLiteral("deleteElevatorPhoto"), arguments);
        if (!EdgeReply::succeeded(reply))
            throw photoFailure(reply, fallback);
        co_return true;
    } catch (const MessageError& e) {
        logError(QStringLiteral("Error deleting elevator photo"), e);
        throw;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error deleting elevator photo"), e);
        throw MessageError(fallback);
    }
}
