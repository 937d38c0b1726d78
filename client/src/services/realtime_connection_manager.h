#pragma once

#include "platform/core/app_lifecycle.h"
#include "platform/core/connectivity_platform.h"
#include "services/connectivity_service.h"
#include "services/core/base_service.h"
#include "services/core/realtime_table_streams.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthClient;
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
    double timerScale = 1.0;                      // every wait is multiplied by this (tests)
};

// The realtime supervisor. Long-lived channels are registered by name with a
// function that tears the channel down and creates it anew; the supervisor
// runs those functions after errors a reconnection can cure (refreshing the
// session first when the token ran out), when the network returns and when
// the program resumes, with one shared back-off timer: 1 s for the first
// attempt while active and online, else 2 s x 2^attempt, at most 5 attempts
// until the count is reset. What it cannot cure ends in the one error overlay.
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
    QCoro::Task<void> handleError(QString name, RealtimeError error);

    // The retry of the overlay: count to 0, one immediate attempt per channel.
    void forceReconnectAll();
    void setCacheManager(CacheManagerService* cacheManager);
    void didChangeAppLifecycleState(AppLifecycleState state);
    void pauseConnections();
    QCoro::Task<void> resumeConnections();

    // The root view stores where the overlay goes; null forgets it.
    void setViewContext(std::shared_ptr<IRealtimeErrorPresenter> presenter);

    static bool isJwtExpirationError(const RealtimeError& error);
    static bool shouldAttemptReconnection(const RealtimeError& error);
    // The overlay's sentence for an error.
    static QString userMessageFor(const RealtimeError& error);

    const QStringList& registeredChannels() const { return m_names; }
    int attemptCount() const { return m_attempts; }
    bool isReconnecting() const { return m_inProgress; }
    bool isAppActive() const { return m_appActive; }
    bool isNetworkAvailable() const { return m_networkAvailable; }

private:
    QCoro::Task<void> checkNetworkConnectivity();
    QCoro::Task<void> startHandling(QString name, RealtimeError error);
    void handleConnectivityChange(const QList<ConnectionKind>& kinds);
    void reconnectAllAfterNetworkReturn();
    QCoro::Task<bool> refreshToken();
    void scheduleReconnection(const QString& name);
    void attemptReconnection(const QString& name);
    void showUserFriendlyError(const RealtimeError& error);
    int scaled(int ms) const;

    Options m_options;
    QStringList m_names;                              // order of first registration
    QHash<QString, std::function<void()>> m_reconnect;
    QTimer m_reconnectTimer;
    QString m_pendingName;
    bool m_appActive = true;
    bool m_inProgress = false;
    int m_attempts = 0;
    std::shared_ptr<IRealtimeErrorPresenter> m_viewContext;
    std::unique_ptr<ConnectivityService> m_connectivity;
    bool m_networkAvailable = true;
};
