#pragma once

#include "enums/payment_status.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/issue_maintenance_link.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class BackendClient;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ElevatorService;
class ICustomerService;
class IElevatorService;
class IIssueService;
class ISystemIntegrationHooks;
class IssueService;
class MaintenanceService;
class MediaUploadService;

// What the issue detail shows and changes: the issue with its elevator and
// the building's manager, the maintenance it came from, its media and its
// technician's name, each read on its own; `changed` after each step,
// `failed` with the user's text of a failed load.
class IssueDetailStore : public QObject {
    Q_OBJECT
public:
    struct Sources {
        IIssueService* issues = nullptr;
        ISystemIntegrationHooks* hooks = nullptr;
        IElevatorService* elevators = nullptr;
        DataCacheService* cache = nullptr;
        ICustomerService* customers = nullptr;
        EdgeFunctionService* functions = nullptr;
        MaintenanceService* maintenances = nullptr;
        MediaUploadService* media = nullptr;
        // The technician look-ups read profiles directly.
        BackendClient* client = nullptr;
    };
    IssueDetailStore(QString issueId, Sources sources, QObject* parent = nullptr);
    ~IssueDetailStore() override;

    const QString& issueId() const { return m_issueId; }
    const Issue& issue() const { return m_issue; }
    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const std::optional<Customer>& customer() const { return m_customer; }
    const std::optional<IssueMaintenanceLink>& maintenanceLink() const { return m_maintenanceLink; }
    const std::optional<Maintenance>& linkedMaintenance() const { return m_linkedMaintenance; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // Media of the opening (none while the first answer is awaited).
    const std::optional<QList<MaintenanceMedia>>& media() const { return m_media; }
    bool isLoading() const { return m_loads > 0; }
    bool isLoadingMedia() const { return m_mediaLoads > 0; }
    // No load, link read, media read or technician look-up running.
    bool isSettled() const;
    int mediaRequests() const { return m_mediaRequests; }
    int technicianLookups() const { return m_technicianLookups; }
    // The name looked up for a technician in this opening: none before the
    // look-up answered, "" after a failed one.
    std::optional<QString> lookedUpName(const QString& technicianId) const;

    // A load; `lookups` also asks for the media and the technician again
    // (the opening and the user's refresh).
    OwnedTask<void> load(bool lookups = false);
    // The issue's media and its technician's profile as stored now (the service form's).
    OwnedTask<QList<MaintenanceMedia>> storedMedia(QString issueId);
    OwnedTask<std::optional<User>> technicianProfile(QString technicianId);
    // The repair started (a failure is thrown).
    OwnedTask<void> startResolution();
    // The approved issue's costs written over the version read at `readAt`
    // (a failure, a newer version among them, is thrown).
    OwnedTask<void> saveApprovedCosts(std::optional<QString> managerRemarks, std::optional<PaymentStatus> paymentStatus,
                                      QString replacedPartsNotes, double laborCost, double partsCost,
                                      std::optional<QDateTime> readAt);

signals:
    void changed();
    void failed(const QString& message);

private:
    OwnedTask<void> loadMaintenanceLinks(Issue issue);
    OwnedTask<void> loadMedia();
    void startLookups();
    OwnedTask<void> lookUpTechnicianName(QString technicianId);

    QString m_issueId;
    Sources m_sources;
    std::shared_ptr<IssueService> m_issueService;
    std::unique_ptr<ElevatorService> m_elevatorService;
    std::shared_ptr<CustomerService> m_customerService;

    Issue m_issue;
    std::optional<Elevator> m_elevator;
    std::optional<Customer> m_customer;
    std::optional<IssueMaintenanceLink> m_maintenanceLink;
    std::optional<Maintenance> m_linkedMaintenance;
    std::optional<QString> m_errorMessage;
    int m_loads = 0;
    int m_linkLoads = 0;
    std::optional<QList<MaintenanceMedia>> m_media;
    int m_mediaLoads = 0;
    int m_mediaRequests = 0;
    quint64 m_mediaTicket = 0;
    // Technician names looked up in this opening, by id; "" after a failed look-up.
    QHash<QString, QString> m_technicianNames;
    int m_nameLookups = 0;
    int m_technicianLookups = 0;
    bool m_loadedOnce = false;
};
