#pragma once

#include "services/interfaces/i_contract_service.h"

#include <QJsonArray>
#include <QJsonObject>

class BackendClient;
class EdgeFunctionService;
class IElevatorService;

// Contracts through the edge function contract-operations; the reads by
// author and by elevator fall back to a procedure and to the tables.
class SupabaseContractService : public IContractService {
public:
    static constexpr const char* kFunction = "contract-operations";

    SupabaseContractService(BackendClient& client, EdgeFunctionService& functions, IElevatorService& elevators);

    QCoro::Task<QList<Contract>> getContracts() override;
    QCoro::Task<QList<Contract>> getContractsByBuilding(QString buildingId) override;
    QCoro::Task<QList<Contract>> getContractsCreatedBy(QString userId) override;
    QCoro::Task<QList<Contract>> getContractsByElevator(QString elevatorId) override;
    QCoro::Task<QList<Elevator>> getElevatorsByContract(QString contractId) override;

    // A contract object of an edge reply, with the ids of its `elevatorIds` list.
    static Contract contractOf(const QJsonObject& object);
    // The contracts of an edge reply's list, each row read for the list (a bad row with its defaults).
    static QList<Contract> contractsOf(const QJsonArray& list);

private:
    // One of the four edge reads; errorIsMessage: an `error` reply fails with
    // the error itself instead of "Failed to fetch contracts: " and the error.
    // A read with a way round the function: its contracts, none when no
    // answer came (the caller reads the tables); a refusal throws in its words.
    QCoro::Task<std::optional<QList<Contract>>> edgeReadOrNoAnswer(QJsonObject body, QString invalidLog);
    QCoro::Task<QList<Contract>> edgeRead(QJsonObject body, bool errorIsMessage, QString invalidLog);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    IElevatorService& m_elevators;
};
