#pragma once

#include "models/elevator_photo.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class BackendClient;
class EdgeFunctionService;

// The photos of an elevator through photo-operations: list, description,
// removal. Failures of the changes reach the screens as MessageError texts.
class ElevatorPhotoService : public BaseService {
public:
    // Keeps an edge-function client of its own over the backend client.
    explicit ElevatorPhotoService(BackendClient& client);
    ~ElevatorPhotoService() override;

    // Never fails: any failure gives an empty list.
    QCoro::Task<QList<ElevatorPhoto>> getPhotos(QString elevatorId);
    // The changed photo, or none when the function sends none back.
    QCoro::Task<std::optional<ElevatorPhoto>> updateDescription(QString photoId, QString description);
    QCoro::Task<bool> deletePhoto(QString photoId);

private:
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);

    std::unique_ptr<EdgeFunctionService> m_functions;
};
