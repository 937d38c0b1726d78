#pragma once

#include "enums/notification_type.h"
#include "models/building.h"
#include "models/elevator.h"
#include "services/interfaces/i_system_integration_hooks.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class EdgeFunctionService;
class IBuildingService;
class IElevatorService;
class IUserService;
class NotificationHelperService;
class TechnicianNoteService;

// Turns work given to a technician into notes of his list and agenda, and,
// for work a manager creates, notifies the technician and the manager. The
// issue and maintenance facades call it after storing the record; nothing
// here fails to them: every failure ends in a log line.
class SystemIntegrationService : public ISystemIntegrationHooks {
public:
    struct Sources {
        EdgeFunctionService& functions;
        TechnicianNoteService& notes;
        IBuildingService& buildings;
        IElevatorService& elevators;
        IUserService& users;
        // Looked up on first use and kept; may throw (the notification then fails).
        std::function<NotificationHelperService&()> notificationHelper;
    };

    explicit SystemIntegrationService(Sources sources) : m_s(std::move(sources)) {}

    QCoro::Task<void> onIssueAssigned(Issue issue) override;
    QCoro::Task<void> onIssueUpdated(Issue issue) override;
    QCoro::Task<void> onManagerCreatedIssue(Issue issue, QString managerUserId) override;
    QCoro::Task<void> onMaintenanceAssigned(Maintenance maintenance) override;
    QCoro::Task<void> onManagerCreatedMaintenance(Maintenance maintenance, QString managerUserId) override;

    // The note bodies, as sent (now: the moment they are built for).
    QJsonObject issueNoteBody(const Issue& issue, const std::optional<Elevator>& elevator,
                              const std::optional<Building>& building, const QDateTime& now) const;
    QJsonObject maintenanceNoteBody(const Maintenance& maintenance, const std::optional<Elevator>& elevator,
                                    const std::optional<Building>& building, const QDateTime& now) const;
    QJsonObject managerIssueNoteBody(const Issue& issue, const QString& managerId, const std::optional<Elevator>& elevator,
                                     const std::optional<Building>& building, const QDate& today) const;
    QJsonObject managerMaintenanceNoteBody(const Maintenance& maintenance, const QString& managerId,
                                           const std::optional<Elevator>& elevator,
                                           const std::optional<Building>& building) const;

    static QString issueStatusLabel(IssueStatus status);
    static QString maintenanceStatusLabel(MaintenanceStatus status);
    static QString issuePriority(const Issue& issue);
    static QString maintenancePriority(const QDateTime& date, const QDateTime& now);

private:
    struct Place {
        std::optional<Elevator> elevator;
        std::optional<Building> building;
    };
    QCoro::Task<Place> lookUpPlace(QString elevatorId);
    QCoro::Task<Place> lookUpPlaceGuarded(QString elevatorId);
    // True when the backend stored the note; logs the outcome.
    QCoro::Task<bool> createNote(QJsonObject body, QString successLog, QString failureLog);
    struct NoteMessage {
        QString userId, title, message;
        NotificationType type;
        QString category, priority, relatedId, successLog, failureLog;
    };
    // Named, not braced inside the wait: see the call sites.
    QCoro::Task<void> notify(NoteMessage message);
    QCoro::Task<QString> technicianName(QString technicianId);

    Sources m_s;
    NotificationHelperService* m_helper = nullptr;
};
