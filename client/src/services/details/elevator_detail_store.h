#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "services/elevator_persistent_issue_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ServiceLocator;

// What the manager's elevator detail shows beside the elevator it opened
// with: its building, the active contract's dates, the fault counters, the
// completed maintenances and resolved issues, the QR payload and the block's
// name, each read on its own; `changed` after each, `failed` with the
// user's text of a failed building read.
class ElevatorDetailStore : public QObject {
    Q_OBJECT
public:
    ElevatorDetailStore(Elevator elevator, ServiceLocator* services, QObject* parent = nullptr);

    const Elevator& elevator() const { return m_elevator; }
    const std::optional<Building>& building() const { return m_building; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingHistory() const { return m_isLoadingHistory; }
    const std::optional<FaultCounters>& faultCounters() const { return m_faultCounters; }
    const std::optional<QList<Maintenance>>& maintenanceHistory() const { return m_maintenanceHistory; }
    const std::optional<QList<Issue>>& issueHistory() const { return m_issueHistory; }
    const std::optional<QString>& qrData() const { return m_qrData; }
    bool qrDone() const { return m_qrDone; }
    const std::optional<QString>& blockName() const { return m_blockName; }
    const std::optional<QDateTime>& activeContractStart() const { return m_activeContractStartDate; }
    const std::optional<QDateTime>& activeContractEnd() const { return m_activeContractEndDate; }

    // The building, then the active contract and the fault counters.
    OwnedTask<void> loadBuildingData();
    // The active contract's dates (else the first contract's, else the elevator's own).
    OwnedTask<void> loadActiveContract();
    OwnedTask<void> loadFaultCounters();
    OwnedTask<void> loadElevatorHistory();
    OwnedTask<void> loadQRData();
    // No QR payload is read (the label is not the reader's to print).
    void skipQRData() { m_qrDone = true; }
    OwnedTask<void> loadBlockName();
    // The elevator read anew (a failure is thrown).
    OwnedTask<void> reloadElevator();
    // The building went out of service with this elevator.
    void markOutOfService();

signals:
    void changed();
    void failed(const QString& message);

private:
    Elevator m_elevator;
    ServiceLocator* m_services = nullptr;
    std::optional<Building> m_building;
    bool m_isLoading = true;
    std::optional<QDateTime> m_activeContractStartDate;
    std::optional<QDateTime> m_activeContractEndDate;
    std::optional<FaultCounters> m_faultCounters;
    std::optional<QList<Maintenance>> m_maintenanceHistory;
    std::optional<QList<Issue>> m_issueHistory;
    bool m_isLoadingHistory = false;
    std::optional<QString> m_qrData;
    bool m_qrDone = false;
    std::optional<QString> m_blockName;
};
