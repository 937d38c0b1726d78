#pragma once

#include "models/contract.h"
#include "models/contract_photo.h"
#include "models/elevator.h"
#include "models/elevator_technical_specs.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class BackendClient;
class DataCacheService;
class EdgeFunctionService;
class IContractService;

// The warranty figures of a contract as the backend sums them up. A reply
// without figures gives an empty summary (not a failure).
struct ContractWarrantyOverview {
    bool empty = true;
    int totalElevators = 0;
    int elevatorsWithWarranty = 0;
    QJsonValue elevatorsWithoutWarranty = 0; // as the backend gave it
    QJsonValue hasAnyWarranty = false;       // as the backend gave it
    std::optional<QDateTime> earliestWarrantyEnd;
    std::optional<QDateTime> latestWarrantyEnd;
    int warrantyPercentage = 0;
    QJsonValue warrantyEndDates = QJsonArray(); // as the backend gave it
    QList<ElevatorTechnicalSpecs> elevatorsWithWarrantyList;
    QList<ElevatorTechnicalSpecs> elevatorsWithoutWarrantyList;

    // The keys of the summary (dates as ISO-8601 texts or null); {} when empty.
    QJsonObject toJson() const;
};

// What the contract screens read and change of contracts, with the contract
// list and a customer's contracts cached. One shared instance, held by the
// service registry.
class ContractService : public BaseService {
public:
    static constexpr std::chrono::seconds kListLifetime{900};
    static const QStringList kValidStatuses;

    ContractService(BackendClient& client, EdgeFunctionService& functions, IContractService& contracts,
                    DataCacheService& cache);

    QCoro::Task<QList<Contract>> getContracts(bool useCache = true);
    QCoro::Task<Contract> getContract(QString contractId);
    QCoro::Task<QList<Contract>> getContractsByBuilding(QString buildingId);
    QCoro::Task<QList<Contract>> getContractsByCustomer(QString customerId);
    QCoro::Task<ContractWarrantyOverview> getContractWarrantySummary(QString contractId);
    QCoro::Task<QList<ElevatorTechnicalSpecs>> getContractElevatorSpecs(QString contractId);
    // 0.0 when the specifications cannot be read.
    QCoro::Task<double> calculateTotalMonthlyFeeFromSpecs(QString contractId);
    QCoro::Task<QList<Elevator>> getElevatorsByContract(QString contractId);
    // The photos an import stored as the contract's files, in page order.
    QCoro::Task<QList<StoredContractPhoto>> getContractPhotos(QString contractId);
    // One file of the contracts bucket.
    QCoro::Task<QByteArray> downloadContractFile(QString key);
    // The newest contract (by start) that replaced the given one, or none.
    QCoro::Task<std::optional<Contract>> getLatestReplacementContract(QString contractId, QString buildingId);

    // False for an unknown status and for a write that did not happen (the
    // backend's rules refused it, or there is no such contract).
    QCoro::Task<bool> updateContractStatus(QString contractId, QString status);
    // A manager's status change through contract-operations: the backend
    // writes it with its consequences (the expiry notice to the contract's own
    // customer). False when the backend refuses; a failed call is raised.
    QCoro::Task<bool> changeContractStatus(QString contractId, QString status);
    // False when the backend does not confirm; its error is raised.
    // readAt: the version of the contract the dates were chosen on; a contract
    // changed since is not written over (refused with the reason).
    QCoro::Task<bool> updateContractDates(QString contractId, QDateTime newStart, QDateTime newEnd, QString reason,
                                          QDateTime readAt = {});
    void clearAllContractsCache();

    static ContractWarrantyOverview warrantyOverviewOf(const QJsonObject& reply);

private:
    QCoro::Task<QList<Contract>> listRead(QJsonObject body, QMap<QString, QString> headers);
    QCoro::Task<QList<Contract>> fetchContractsByRole();
    QCoro::Task<QList<Contract>> fetchContractsByCustomer(QString customerId);
    QCoro::Task<void> announceExpiry(QString contractId);
    QCoro::Task<void> replaceOriginal(QString contractId);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    IContractService& m_contracts;
    DataCacheService& m_cache;
};
