#pragma once

#include "models/maintenance.h"
#include "models/manager_activity_item.h"
#include "models/technician_note.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AuthProvider;
class BackendClient;
class ChatService;
class EdgeFunctionService;
class IBuildingService;
class IElevatorService;
class IIssueService;
class IMaintenanceService;
class ITechnicianNoteService;
class ManagerNotificationService;

// Where the technician home reads.
struct TechnicianHomeSources {
    IMaintenanceService* maintenances = nullptr;
    IIssueService* issues = nullptr;
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    ITechnicianNoteService* notes = nullptr;
    ManagerNotificationService* feed = nullptr;
    EdgeFunctionService* functions = nullptr;
    BackendClient* client = nullptr;
    AuthProvider* auth = nullptr;
    // The conversations whose unread messages the home counts; none: 0.
    ChatService* chat = nullptr;
    // Replaces the chat service's count when given.
    std::function<QCoro::Task<int>()> unreadMessages;
    ClockFn clock;
};

// What the technician home shows and how each figure is loaded: the month's
// periodic maintenances, the buildings, the open maintenances and issues,
// the notes, the last completed operation, the newest activities and the
// unread messages. Each loader catches its own failures; changed() asks the
// screen to redraw.
class TechnicianHomeData : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStatisticsReuse{300};

    explicit TechnicianHomeData(TechnicianHomeSources sources, QObject* parent = nullptr);

    // Figures.
    int maintenanceCount = 0;
    int activeIssueCount = 0;
    QList<ManagerActivityItem> recentActivities;
    QString versionText = QStringLiteral("1.0.0");
    int unreadMessageCount = 0;
    QList<TechnicianNote> pendingNotes;
    QList<TechnicianNote> todayNotes;
    int overdueNoteCount = 0;
    int pendingNoteCount = 0;
    int completedPeriodic = 0;
    int duePeriodic = 0;
    int activeBuildingCount = 0;
    QString monthName;
    std::optional<QDateTime> statisticsTime;
    std::optional<QList<Maintenance>> cachedMaintenances;
    // The technician's maintenances that are started or paused, as the last
    // maintenance load found them (one the program died in stays started).
    QList<Maintenance> unfinishedMaintenances;
    std::optional<QString> lastOperationId;
    QString lastOperationKind = QStringLiteral("none");
    QString lastOperationCaption = QStringLiteral("Henüz işlem yok");

    // The full load: the six loaders at once, one redraw at the end.
    // `activityLimit`: 5 on a screen wider than 600, else 3.
    OwnedTask<void> loadAll(int activityLimit, bool firstLoad);

    OwnedTask<void> loadStatistics();
    OwnedTask<void> loadIssues(bool redraw);
    OwnedTask<void> loadMaintenances();
    OwnedTask<void> loadNoteData(bool redraw);
    OwnedTask<void> loadLastCompletedOperation();
    OwnedTask<void> loadRecentActivities(int limit, bool redraw);
    OwnedTask<void> loadUnreadMessages();
    // Keeps the unread count current from the chat service's conversation
    // lists until this object goes.
    void subscribeToConversations();
    void loadAppVersion();

signals:
    void changed();
    // A failure of the full load that no loader caught, or reads of it the
    // server did not answer (their figures keep what they showed).
    void loadFailed(const QString& message);
    // The read of the technician's own maintenances ended (well or not).
    void maintenancesRead();

private:
    OwnedTask<void> computeStatistics(QString userId);
    OwnedTask<QList<Maintenance>> maintenancesForCount();
    int extraMaintenances(const QList<Maintenance>& all, const QString& userId) const;
    void noteUnfinished(const QList<Maintenance>& own, const QString& userId);
    void logMaintenanceCount(int extra) const;
    std::optional<QString> signedInUserId() const;
    QDateTime now() const { return m_sources.clock(); }
    // Whether a read failed for want of the server's answer (kept for the full load's message).
    bool unanswered(const std::exception& failure);

    TechnicianHomeSources m_sources;
    std::optional<QString> m_unanswered;
    bool m_readingMaintenances = false;
    std::exception_ptr m_maintenancesFailure;
};
