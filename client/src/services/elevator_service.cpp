#include "services/elevator_service.h"

#include "services/asset_cache_keys.h"
#include "services/cache/data_cache_service.h"
#include "services/facade_failure.h"
#include "services/interfaces/i_elevator_service.h"
#include "utils/logger.h"
#include "utils/app_exception.h"

ElevatorService::ElevatorService(DataCacheService& cache, IElevatorService& elevators)
    : m_cache(cache), m_elevators(elevators)
{}

QCoro::Task<QList<Elevator>> ElevatorService::getBuildingElevators(QString buildingId)
{
    IElevatorService* const elevators = &m_elevators;
    return withFailureMessage(m_cache.getOrFetch<QList<Elevator>>(
                                  AssetCacheKeys::buildingElevators(buildingId),
                                  [elevators, buildingId] { return elevators->getBuildingElevators(buildingId); },
                                  AssetCacheKeys::kRegistryLifetime),
                              QStringLiteral("Error getting building elevators"),
                              QStringLiteral("Bina asansörleri getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Elevator>> ElevatorService::getElevators()
{
    return withFailureMessage(m_elevators.getElevators(), QStringLiteral("Error getting elevators"),
                              QStringLiteral("Asansör listesi getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Elevator>> ElevatorService::getCustomerElevators(QString customerId)
{
    return withFailureMessage(m_elevators.getCustomerElevators(std::move(customerId)),
                              QStringLiteral("Error getting customer elevators"),
                              QStringLiteral("Müşteri asansörleri getirilirken bir hata oluştu"));
}

QCoro::Task<Elevator> ElevatorService::getElevator(QString elevatorId)
{
    return withFailureMessage(m_elevators.getElevator(std::move(elevatorId)), QStringLiteral("Error getting elevator"),
                              QStringLiteral("Asansör yüklenirken bir hata oluştu"));
}

QCoro::Task<Elevator> ElevatorService::getElevatorById(QString elevatorId)
{
    return withFailureMessage(m_elevators.getElevatorById(std::move(elevatorId)),
                              QStringLiteral("Error getting elevator by id"),
                              QStringLiteral("Asansör detayı getirilirken bir hata oluştu"));
}

QCoro::Task<void> ElevatorService::updateElevator(Elevator elevator)
{
    return withFailureMessage(m_elevators.updateElevator(std::move(elevator)),
                              QStringLiteral("Error updating elevator"),
                              QStringLiteral("Asansör güncellenirken bir hata oluştu"));
}

QCoro::Task<void> ElevatorService::updateElevatorChanges(Elevator original, Elevator changed)
{
    return withFailureMessage(m_elevators.updateElevatorChanges(std::move(original), std::move(changed)),
                              QStringLiteral("Error updating elevator"),
                              QStringLiteral("Asansör güncellenirken bir hata oluştu"));
}

QCoro::Task<bool> ElevatorService::updateElevatorNotes(QString elevatorId, QString notes)
{
    Logger::info(QStringLiteral("Updating elevator notes: ") + elevatorId);
    try {
        if (elevatorId.isEmpty())
            throw MessageError(QStringLiteral("Asansör ID boş olamaz"));
        if (!co_await m_elevators.updateElevatorNotes(elevatorId, notes))
            throw MessageError(QStringLiteral("Not güncellenemedi"));
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating elevator notes"), e);
        throw;
    }
}

QCoro::Task<bool> ElevatorService::updateElevatorPrice(QString changeType, QString elevatorId, double newPrice,
                                                       QString reason)
{
    try {
        if (elevatorId.isEmpty())
            throw MessageError(QStringLiteral("Asansör ID boş olamaz"));
        if (newPrice <= 0)
            throw MessageError(QStringLiteral("Fiyat 0'dan büyük olmalıdır"));
        if (reason.trimmed().size() < 10)
            throw MessageError(QStringLiteral("Değişiklik nedeni en az 10 karakter olmalıdır"));
        if (changeType != QLatin1String("increase") && changeType != QLatin1String("decrease"))
            throw MessageError(QStringLiteral("Geçersiz değişiklik tipi"));
        if (!co_await m_elevators.updateElevatorPrice(changeType, elevatorId, newPrice, reason))
            throw MessageError(QStringLiteral("Fiyat güncellenemedi"));
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating elevator price"), e);
        throw;
    }
}
