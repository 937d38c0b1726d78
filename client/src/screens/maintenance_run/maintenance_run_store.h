#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/user.h"
#include "screens/maintenance_run/maintenance_run_deps.h"
#include "screens/maintenance_run/maintenance_run_state.h"
#include "services/notification_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The records of one running maintenance (or of a completed one being
// corrected) and their reads and writes: the technician, the maintenance,
// its elevator and building, the last completed visit's notes, the media and
// the running state; the start, the state saves (the first since the page
// opened takes the maintenance over for this copy) and the corrections. The
// page keeps the clock, the timers and what the user sees.
class MaintenanceRunStore : public QObject {
    Q_OBJECT
public:
    MaintenanceRunStore(QString maintenanceId, bool isEditMode, MaintenanceRunDeps deps, QObject* parent = nullptr);

    const QString& maintenanceId() const { return m_maintenanceId; }
    bool isEditMode() const { return m_isEditMode; }
    const MaintenanceRunDeps& deps() const { return m_deps; }
    MaintenanceRunState& state() { return m_state; }
    const MaintenanceRunState& state() const { return m_state; }
    std::optional<Maintenance>& maintenance() { return m_maintenance; }
    const std::optional<Maintenance>& maintenance() const { return m_maintenance; }
    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const std::optional<Building>& building() const { return m_building; }
    const std::optional<User>& currentUser() const { return m_currentUser; }
    QList<MaintenanceMedia>& media() { return m_media; }
    const QList<MaintenanceMedia>& media() const { return m_media; }
    QStringList mediaUrls() const;
    // The notes as stored (and restored), until the page's fields hold them.
    const QString& notesText() const { return m_notesText; }
    const QString& nextNotesText() const { return m_nextNotesText; }
    const std::optional<QString>& previousNotes() const { return m_previousNotes; }
    const std::optional<QString>& previousNextNotes() const { return m_previousNextNotes; }
    bool inProgress() const { return m_maintenance && m_maintenance->status == MaintenanceStatus::IN_PROGRESS; }

    // The technician, the maintenance, its elevator and building (a failure
    // is thrown), then the last completed visit, the media and the saved
    // state (their failures are logged). Whether a running state was restored.
    OwnedTask<bool> readRecords();
    // The elevator's recurring problems, marked on the checklist (a failure is logged).
    OwnedTask<void> readPersistentIssues();
    // The maintenance started now by the signed-in technician and written
    // whole, also when the page goes meanwhile; a failure is thrown.
    OwnedTask<void> start(QDateTime now);
    // The running state written with `status`; the first write since the page
    // opened claims the maintenance. A failure is thrown.
    OwnedTask<void> writeState(MaintenanceStatus status, std::optional<QDateTime> pausedAt, qint64 totalSeconds,
                               QJsonObject map, QString notes);
    // The completed maintenance corrected with the page's notes, and its
    // building manager told, also when the page goes meanwhile; a failure of
    // the record is thrown.
    OwnedTask<void> saveCorrections(QString notes, QString nextNotes);
    MaintenanceHandOver handOver(const QString& notes, const QString& nextNotes) const;

private:
    static QCoro::Task<void> writeStart(MaintenanceRunDeps deps, QString maintenanceId, Maintenance started,
                                        Elevator elevator, Building building);
    static QCoro::Task<void> writeCorrections(MaintenanceRunDeps deps, Maintenance updated,
                                              std::optional<NewNotification> managerNotice);
    std::optional<NewNotification> correctionNotice() const;

    QString m_maintenanceId;
    bool m_isEditMode = false;
    MaintenanceRunDeps m_deps;
    MaintenanceRunState m_state;
    // the next write takes the maintenance over for this copy of the program:
    // its first since the page opened it here
    bool m_claim = true;
    std::optional<Maintenance> m_maintenance;
    std::optional<Elevator> m_elevator;
    std::optional<Building> m_building;
    std::optional<User> m_currentUser;
    QList<MaintenanceMedia> m_media;
    QString m_notesText;
    QString m_nextNotesText;
    std::optional<QString> m_previousNotes;
    std::optional<QString> m_previousNextNotes;
};
