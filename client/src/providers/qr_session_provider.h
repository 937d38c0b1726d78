/*
 * Declares the holder of the on-site session record, which other code reads through getters and
 * changes through a few calls. Whether a session is active depends on the state field alone, and
 * the elevator id given out through IQrSessionControl passes that same test. Ending the session
 * and clearing it for another user are coroutine tasks that the caller can await. The changed()
 * signal carries no data, so a listener reads the getters again to learn what is new.
 */
#pragma once

#include "providers/qr_session_control.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class EdgeFunctionService;
class IMaintenanceService;
class Preferences;

// inactive is the starting value and the only one for which isSessionActive() is false, so a state
// added here counts as an active session unless that test changes too.
enum class QRSessionState { inactive, validated, maintenanceActive, issueActive };

// The one QR session of the program: the proof that the signed-in user has
// scanned an elevator on site. Kept in the device preference
// "qr_session_data" across restarts; ends after 8 hours without activity.
class QrSessionProvider : public QObject, public IQrSessionControl {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "qr_session_data";
    static constexpr std::chrono::hours kSessionTimeout{8};

    // The services are plain pointers and nothing here keeps them alive, so they must outlive the
    // provider that holds them in m_deps.
    struct Deps {
        Preferences* preferences = nullptr;      // null: the program's
        IMaintenanceService* maintenances = nullptr;
        EdgeFunctionService* functions = nullptr; // ends the backend's session record
        // Time comes through a callable, so a replaced clock can pass the 8 hours without waiting.
        ClockFn clock = systemClock();
        std::chrono::milliseconds checkInterval{60000};
    };

    explicit QrSessionProvider(Deps deps, QObject* parent = nullptr);
    ~QrSessionProvider() override;

    // The record; every field empty while inactive.
    const std::optional<QString>& elevatorId() const { return m_elevatorId; }
    // These getters return references to the members, not copies. After a change or a co_await
    // they show the new content, so copy a value that must survive.
    const std::optional<QString>& elevatorName() const { return m_elevatorName; }
    const std::optional<QString>& buildingName() const { return m_buildingName; }
    const std::optional<QString>& technicianName() const { return m_technicianName; }
    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QDateTime>& sessionStartTime() const { return m_sessionStartTime; }
    const std::optional<QDateTime>& lastActivityTime() const { return m_lastActivityTime; }
    QRSessionState sessionState() const { return m_state; }
    bool hasMaintenancePermission() const { return m_hasMaintenancePermission; }
    bool hasIssuePermission() const { return m_hasIssuePermission; }
    const std::optional<QString>& activeMaintenanceId() const { return m_activeMaintenanceId; }
    const std::optional<QString>& serverSessionId() const { return m_serverSessionId; }

    // Another elevator's session ends first (on the backend too), so its
    // server record is never carried over to this one.
    void validateSession(QString elevatorId, std::optional<QString> buildingName, std::optional<QString> elevatorName,
                         QString technicianName, std::optional<QString> userId = std::nullopt);
    void startMaintenanceSession(bool maintenancePermission, std::optional<QString> maintenanceId = std::nullopt);
    void startIssueSession();
    void setServerSessionId(QString id);
    std::optional<std::chrono::milliseconds> getSessionDuration() const;
    bool isSessionValidForUser(const QString& userId) const;

    // IQrSessionControl
    bool isSessionActive() const override { return m_state != QRSessionState::inactive; }
    // Returns a copy, unlike elevatorId(), and gives none for an inactive session whatever the
    // field holds.
    std::optional<QString> sessionElevatorId() const override { return isSessionActive() ? m_elevatorId : std::nullopt; }
    OwnedTask<void> endSession() override;
    // The id is taken by value because a coroutine can outlive the caller's string; a reference
    // could dangle after the first suspension.
    OwnedTask<void> clearIfDifferentUser(QString userId) override;

    // The stored form of the record.
    QJsonObject toJson() const;
    bool isMonitoring() const { return m_monitor.isActive(); }

signals:
    void changed();

private:
    OwnedTask<void> loadSessionFromStorage();
    OwnedTask<void> endServerSession(QString id);
    void saveSessionToStorage();
    void touch();
    void startSessionMonitoring();
    void checkSessionTimeout();
    void clearRecord();
    Preferences& preferences() const;

    Deps m_deps;
    std::optional<QString> m_elevatorId;
    std::optional<QString> m_elevatorName;
    std::optional<QString> m_buildingName;
    std::optional<QString> m_technicianName;
    std::optional<QString> m_userId;
    std::optional<QDateTime> m_sessionStartTime;
    std::optional<QDateTime> m_lastActivityTime;
    QRSessionState m_state = QRSessionState::inactive;
    bool m_hasMaintenancePermission = false;
    bool m_hasIssuePermission = false;
    std::optional<QString> m_activeMaintenanceId;
    std::optional<QString> m_serverSessionId;
    // Held by value, so it is destroyed with the provider and cannot fire afterwards.
    QTimer m_monitor;
};
