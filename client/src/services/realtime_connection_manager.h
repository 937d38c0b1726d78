#pragma once

#include "platform/core/app_lifecycle.h"
#include "platform/core/connectivity_platform.h"
#include "services/connectivity_service.h"
#include "services/core/base_service.h"
#include "services/core/realtime_table_streams.h"
#include "utils/interval_timer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthClient;
class BackendReachability;
class CacheManagerService;

// What the supervisor shows when it cannot help: the program's one error
// overlay, shown over the view context the root view stores (the UI layer
// implements this over GlobalErrorDialog).
class IRealtimeErrorPresenter {
public:
    virtual ~IRealtimeErrorPresenter() = default;
    // Whether there is a view to show the overlay over.
    virtual bool hasContext() const = 0;
    virtual void showRealtimeError(const QString& message, std::function<void()> onRetry) = 0;
};

// A channel error as the supervisor classifies it: its text form, and what a
// backend query error or a subscription failure adds to it. Absent errors exist.
struct RealtimeError {
    std::optional<QString> text;              // none: no error object at all
    QString postgrestCode;                    // of a table or procedure failure
    std::optional<QString> subscribeDetails;  // of a channel subscription failure

    static RealtimeError none() { return {}; }
    static RealtimeError of(const QString& text);
    static RealtimeError of(const std::exception& error);
    static RealtimeError of(const std::exception_ptr& error);
    QString textForm() const { return text.value_or(QStringLiteral("null")); }
};

struct RealtimeConnectionManagerOptions {
    ConnectivityPlatform* connectivity = nullptr; // the shared platform source when none
    QString lookupHost;                           // the configured host when empty
    AppLifecycleSource* lifecycle = nullptr;      // the shared source when none
    AuthClient* auth = nullptr;                   // the shared backend client's when none
    IntervalTimerFactory timers = systemIntervalTimers(); // every wait runs on one of these (tests fire them)
};

// The realtime supervisor. Long-lived channels are registered by name with a
// function that tears the channel down and creates it anew; the supervisor
// runs those functions after errors a reconnection can cure (refreshing the
// session first when the token ran out), when the network or the backend
// returns and when the program resumes, with one shared back-off timer: 1 s
// for the first attempt while active and online, else 2 s x 2^attempt, at most
// 5 attempts until the count is reset. Channels that fail while an attempt is
// pending are re-created with it. An attempt ends when its channels report
// that they joined; a channel that fails again counts on. A backend that does
// not answer backs off the same way (the device's network is what "online"
// means here); its return re-creates every channel as the network's does.
// What it cannot cure, and a failure that outlasts the attempts, ends in the
// one error overlay.
class RealtimeConnectionManager : public QObject, public BaseService, public IRealtimeChannelSupervisor {
    Q_OBJECT
public:
    using Options = RealtimeConnectionManagerOptions;
    static constexpr int kMaxAttempts = 5;

    explicit RealtimeConnectionManager(Options options = {}, QObject* parent = nullptr);
    ~RealtimeConnectionManager() override;

    // The one supervisor of the run, made on first use.
    static RealtimeConnectionManager& instance();

    void registerChannel(const QString& name, std::function<void()> reconnect) override;
    void unregisterChannel(const QString& name);
    // Starts the error handling below without waiting for it.
    void handleRealtimeError(const QString& name, const QString& error) override;
    void handleRealtimeError(const QString& name, const std::exception& error);
    OwnedTask<void> handleError(QString name, RealtimeError error);
    void channelJoined(const QString& name) override;

    // The retry of the overlay: count to 0, one immediate attempt per channel.
    void forceReconnectAll();
    void setCacheManager(CacheManagerService* cacheManager);
    void didChangeAppLifecycleState(AppLifecycleState state);
    void pauseConnections();
    OwnedTask<void> resumeConnections();

    // Follows whether the backend answers (the registry's client).
    void watchBackend(BackendReachability& backend);
    // The root view stores where the overlay goes; null forgets it.
    void setViewContext(std::shared_ptr<IRealtimeErrorPresenter> presenter);

    static bool isJwtExpirationError(const RealtimeError& error);
    static bool shouldAttemptReconnection(const RealtimeError& error);
    // The overlay's sentence for an error.
    static QString userMessageFor(const RealtimeError& error);
    // In place of the generic sentence while the device is online and the backend does not answer.
    static const QString serverUnreachableMessage;

    const QStringList& registeredChannels() const { return m_names; }
    int attemptCount() const { return m_attempts; }
    bool isReconnecting() const { return m_inProgress; }
    bool isAppActive() const { return m_appActive; }
    bool isNetworkAvailable() const { return m_networkAvailable; }
    // The channels the pending attempt will re-create, in registration order.
    QStringList pendingChannels() const;

private:
    OwnedTask<void> checkNetworkConnectivity();
    OwnedTask<void> startHandling(QString name, RealtimeError error);
    void handleConnectivityChange(const QList<ConnectionKind>& kinds);
    void handleBackendChange(bool reachable);
    void networkChanged(bool before);
    void reconnectAllAfterNetworkReturn();
    OwnedTask<bool> refreshToken();
    void scheduleReconnection(const QString& name, const RealtimeError& error);
    void attemptReconnection();
    void showUserFriendlyError(const RealtimeError& error);
    // A single-shot wait on a timer of its own, not kept by anyone else.
    void after(std::chrono::milliseconds delay, std::function<void()> run);
    void resetAttempts();

    Options m_options;
    QStringList m_names;                              // order of first registration
    QHash<QString, std::function<void()>> m_reconnect;
    std::unique_ptr<IntervalTimer> m_reconnectTimer;
    QSet<QString> m_pending;                          // to re-create at the pending attempt
    QSet<QString> m_recovering;                       // re-created, not joined yet
    bool m_appActive = true;
    bool m_inProgress = false;
    bool m_exhaustedShown = false;                    // the overlay of used-up attempts is out
    int m_attempts = 0;
    std::optional<RealtimeError> m_lastError;         // of the last channel that failed
    std::shared_ptr<IRealtimeErrorPresenter> m_viewContext;
    std::unique_ptr<ConnectivityService> m_connectivity;
    QPointer<BackendReachability> m_backend;
    bool m_networkAvailable = true;                   // the device's own answer
    bool m_backendAnswers = true;                     // as the followed backend's requests find it
};
