/*
 * Keeps registered realtime channels alive by calling their reconnect callbacks after errors, a
 * lost network, a silent backend or an app pause. A reported error is reduced to a RealtimeError,
 * the network is checked, and then the manager refreshes the token, schedules an attempt or tells
 * the user. Failing channels share one timer and one attempt counter, so they wait in a pending
 * set and are re-created together. A channel counts as recovered only when channelJoined is called
 * for it, and that can reset the counter. Returns of network or app skip the shared timer and
 * restart the channels one after another.
 */
#include "services/realtime_connection_manager.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/backend_reachability.h"
#include "services/core/realtime_channel.h"

#include <QPointer>

#include <cmath>

// Errors ----------------------------------------------------------------------

RealtimeError RealtimeError::of(const QString& text)
{
    RealtimeError error;
    error.text = text;
    // a subscription failure that reached us as its text form
    static const QString head = QStringLiteral("RealtimeSubscribeException(");
    // Cuts the details out of the text form: "RealtimeSubscribeException(status: x, details: jwt
    // expired)" gives "jwt expired". The 9 is the length of "details: ", and one closing bracket
    // is removed. Without that marker the details are set but empty.
    if (text.startsWith(head)) {
        const qsizetype at = text.indexOf(QStringLiteral("details: "));
        QString details = at >= 0 ? text.mid(at + 9) : QString();
        if (details.endsWith(QLatin1Char(')')))
            details.chop(1);
        error.subscribeDetails = details;
    }
    return error;
}

// Copies what later decisions need out of the exception, so the result can outlive it. The casts
// look at the dynamic type, which is why the exception must be passed by reference and not sliced
// into a std::exception.
RealtimeError RealtimeError::of(const std::exception& failure)
{
    RealtimeError error;
    error.text = Logger::errorText(failure);
    if (const auto* query = dynamic_cast<const PostgrestException*>(&failure))
        error.postgrestCode = query->code();
    if (const auto* subscribe = dynamic_cast<const RealtimeSubscribeException*>(&failure))
        error.subscribeDetails = subscribe->details();
    return error;
}

RealtimeError RealtimeError::of(const std::exception_ptr& failure)
{
    if (!failure)
        return none();
    // An exception_ptr cannot be inspected directly; rethrowing it is the way to reach the object.
    // Types not derived from std::exception get a fixed text.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return of(e);
    } catch (...) {
        return of(QStringLiteral("Unknown error"));
    }
}

// Looks in three places, as the sign of an expired token may sit in the text, in the query error
// code or in the subscription details. In the details any mention of "jwt" is enough, while the
// text has to contain one of the listed phrases.
bool RealtimeConnectionManager::isJwtExpirationError(const RealtimeError& error)
{
    if (!error.text)
        return false;
    const QString lower = error.text->toLower();
    for (const char* mark : {"jwtexpired", "jwt expired", "invalidjwt", "invalid jwt", "token has expired", "pgrst301"})
        if (lower.contains(QLatin1String(mark)))
            return true;
    if (error.postgrestCode == QLatin1String("PGRST301"))
        return true;
    return error.subscribeDetails && error.subscribeDetails->toLower().contains(QLatin1String("jwt"));
}

// Token errors are excluded first, because a new attempt with the same token would not help;
// handleError deals with them by refreshing. The marks are compared in lower case, so new ones
// must be written in lower case too.
bool RealtimeConnectionManager::shouldAttemptReconnection(const RealtimeError& error)
{
    if (!error.text || isJwtExpirationError(error))
        return false;
    const QString lower = error.text->toLower();
    for (const char* mark : {"websocket", "connection", "network", "timeout", "1005", "realtimesubscribeexception"})
        if (lower.contains(QLatin1String(mark)))
            return true;
    // a read that got no answer, in the words the user reads
    return isNoAnswerText(*error.text);
}

const QString RealtimeConnectionManager::serverUnreachableMessage = QStringLiteral(
    "Sunucuya ulaşılamıyor, canlı güncellemeler durdu. Sunucu yanıt verince kendiliğinden yeniden bağlanılacak.");

// The order matters: a subscription failure whose text also contains "1005" gets the subscription
// sentence. The last sentence is the generic one, and showUserFriendlyError compares against it,
// so it must stay the answer for an error without a text.
QString RealtimeConnectionManager::userMessageFor(const RealtimeError& error)
{
    const QString text = error.textForm();
    if (text.contains(QLatin1String("RealtimeSubscribeException")))
        return QStringLiteral("Gerçek zamanlı güncellemeler geçici olarak kesintide. Sayfa yenilenerek devam edebilirsiniz.");
    if (text.contains(QLatin1String("1005")))
        return QStringLiteral("Bağlantı beklenmedik şekilde kesildi. Otomatik olarak yeniden bağlanmaya çalışılıyor.");
    return QStringLiteral("Bağlantı problemi yaşanıyor. İnternet bağlantınızı kontrol edip tekrar deneyin.");
}

// Creation --------------------------------------------------------------------

RealtimeConnectionManager::RealtimeConnectionManager(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    if (!m_options.timers)
        m_options.timers = systemIntervalTimers();
    m_reconnectTimer = m_options.timers();
    connect(m_reconnectTimer.get(), &IntervalTimer::timeout, this, [this] {
        // An interval timer would go on firing, so it is stopped first. This also lets
        // attemptReconnection start it again for a follow-up attempt.
        m_reconnectTimer->stop();
        attemptReconnection();
    });

    ConnectivityPlatform& platform = m_options.connectivity ? *m_options.connectivity : ConnectivityPlatform::shared();
    m_connectivity = std::make_unique<ConnectivityService>(
        platform, m_options.lookupHost.isEmpty() ? ConnectivityService::configuredLookupHost() : m_options.lookupHost);

    AppLifecycleSource& lifecycle = m_options.lifecycle ? *m_options.lifecycle : AppLifecycleSource::shared();
    connect(&lifecycle, &AppLifecycleSource::stateChanged, this, &RealtimeConnectionManager::didChangeAppLifecycleState);
    logInfo(QStringLiteral("Setting up global error handler"));

    logInfo(QStringLiteral("Initializing connectivity monitoring"));
    // Started without waiting; the answer lands in m_networkAvailable later. It does not pass
    // through networkChanged, so finding a network at startup does not restart any channel.
    [[maybe_unused]] auto initialCheck = checkNetworkConnectivity();
    connect(m_connectivity.get(), &ConnectivityService::connectivityChanged, this,
            &RealtimeConnectionManager::handleConnectivityChange);
    connect(&platform, &ConnectivityPlatform::connectivityError, this, [this](const QString& message) {
        logError(QStringLiteral("Connectivity monitoring error"), message);
    });
}

RealtimeConnectionManager::~RealtimeConnectionManager() = default;

// The object is created on first use and never deleted, so its destructor does not run during
// program exit, when other static objects may already be gone.
RealtimeConnectionManager& RealtimeConnectionManager::instance()
{
    // lives for the whole run
    static auto* manager = new RealtimeConnectionManager();
    return *manager;
}

// A one-shot delay. The timer is a child of the manager, so a waiting callback disappears with it,
// which makes it sound for callers to capture this. deleteLater postpones the deletion until
// control is back in the event loop, so the lambda and its stored function still exist while run()
// executes.
void RealtimeConnectionManager::after(std::chrono::milliseconds delay, std::function<void()> run)
{
    IntervalTimer* timer = m_options.timers().release();
    timer->setParent(this);
    connect(timer, &IntervalTimer::timeout, this, [timer, run = std::move(run)] {
        timer->stop();
        timer->deleteLater();
        run();
    });
    timer->start(delay);
}

// Registration ----------------------------------------------------------------

void RealtimeConnectionManager::registerChannel(const QString& name, std::function<void()> reconnect)
{
    // m_names keeps the order of first registration, which sets the order of reconnection.
    // Registering a name again replaces its callback but keeps its place and adds no second entry.
    if (!m_names.contains(name))
        m_names.append(name);
    m_reconnect.insert(name, std::move(reconnect));
}

void RealtimeConnectionManager::unregisterChannel(const QString& name)
{
    // The name has to leave all four containers. A leftover in m_pending, for instance, would keep
    // channelJoined from resetting the attempt counter.
    m_names.removeAll(name);
    m_reconnect.remove(name);
    m_pending.remove(name);
    m_recovering.remove(name);
}

void RealtimeConnectionManager::setCacheManager(CacheManagerService*)
{
    logInfo(QStringLiteral("Cache manager registered"));
}

void RealtimeConnectionManager::setViewContext(std::shared_ptr<IRealtimeErrorPresenter> presenter)
{
    m_viewContext = std::move(presenter);
}

// Walks m_names instead of the pending set, so the result comes out in registration order.
QStringList RealtimeConnectionManager::pendingChannels() const
{
    QStringList out;
    for (const QString& name : m_names)
        if (m_pending.contains(name))
            out.append(name);
    return out;
}

// Connectivity ----------------------------------------------------------------

void RealtimeConnectionManager::watchBackend(BackendReachability& backend)
{
    BackendReachability::follow(this, m_backend, backend, [this](bool reachable) { handleBackendChange(reachable); });
    // Takes the current state as the starting point, so handleBackendChange reacts only to a
    // report that differs from it.
    m_backendAnswers = m_backend->isReachable();
}

// Writes the flag directly and starts no reaction; callers look at m_networkAvailable after the
// await. A failed check counts as no network. The manager may be destroyed while the check is
// waiting, so members are touched only if the guarded pointer is still set.
OwnedTask<void> RealtimeConnectionManager::checkNetworkConnectivity()
{
    QPointer<RealtimeConnectionManager> self(this);
    bool available = false;
    try {
        available = co_await m_connectivity->hasInternetConnection();
    } catch (const std::exception& e) {
        if (self)
            logError(QStringLiteral("Error checking initial connectivity"), e);
    }
    if (self)
        m_networkAvailable = available;
}

void RealtimeConnectionManager::handleConnectivityChange(const QList<ConnectionKind>& kinds)
{
    // One usable kind is enough. An empty list, or one with only None and Bluetooth, means no
    // network; Bluetooth together with another kind means there is one.
    bool available = false;
    for (ConnectionKind kind : kinds)
        available = available || (kind != ConnectionKind::None && kind != ConnectionKind::Bluetooth);
    const bool before = m_networkAvailable;
    m_networkAvailable = available;
    networkChanged(before);
}

void RealtimeConnectionManager::handleBackendChange(bool reachable)
{
    // A backend out of reach does not stop the attempts: they back off as
    // for any lost channel. Its return is a return of the network, as the
    // attempts may all have been spent meanwhile.
    if (reachable == m_backendAnswers)
        return;
    m_backendAnswers = reachable;
    if (!reachable) {
        logWarning(QStringLiteral("Backend does not answer"));
        return;
    }
    logInfo(QStringLiteral("Backend answers again"));
    // Without a network nothing is scheduled here, because networkChanged does the same when the
    // network returns. The two seconds give the connection time to settle, and the conditions are
    // checked again when they are over.
    if (m_networkAvailable)
        after(std::chrono::milliseconds(2000), [this] { reconnectAllAfterNetworkReturn(); });
}

void RealtimeConnectionManager::networkChanged(bool before)
{
    if (!before && m_networkAvailable) {
        logInfo(QStringLiteral("Network connectivity restored"));
        after(std::chrono::milliseconds(2000), [this] { reconnectAllAfterNetworkReturn(); });
    } else if (before && !m_networkAvailable) {
        logWarning(QStringLiteral("Network connectivity lost"));
        // Must be read before the lines below clear both values. Otherwise a running recovery
        // would go unnoticed and the user would not be told about it.
        const bool failing = m_inProgress || !m_pending.isEmpty();
        m_reconnectTimer->stop();
        m_inProgress = false;
        // the return of the network re-creates every channel
        m_pending.clear();
        // channels that were being cured cannot be now: the user is told
        if (failing && m_lastError)
            showUserFriendlyError(*m_lastError);
    }
}

void RealtimeConnectionManager::reconnectAllAfterNetworkReturn()
{
    // The call comes two seconds after the event that caused it, and the app may have been paused
    // or the network lost again by then.
    if (!m_appActive || !m_networkAvailable)
        return;
    logInfo(QStringLiteral("Force reconnecting all channels after network restoration"));
    resetAttempts();
    m_inProgress = false;
    m_reconnectTimer->stop();
    m_pending.clear();
    int index = 0;
    for (const QString& name : m_names) {
        const std::function<void()> reconnect = m_reconnect.value(name);
        if (!reconnect)
            continue;
        // The channels start 200 ms apart, the first three after 500, 700 and 900 ms, so they do
        // not all subscribe at once. Each callback has its own catch, so one failure does not keep
        // the others from starting.
        after(std::chrono::milliseconds(500 + index * 200), [this, name, reconnect] {
            try {
                reconnect();
            } catch (const std::exception& e) {
                logError(QStringLiteral("Error force reconnecting ") + name, e);
            }
        });
        ++index;
    }
}

// Lifecycle -------------------------------------------------------------------

void RealtimeConnectionManager::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed: {
        [[maybe_unused]] auto resuming = resumeConnections();
        break;
    }
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        pauseConnections();
        break;
    // These states leave connections and timers as they are; only a real pause or detach stops
    // them.
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
        break;
    }
}

void RealtimeConnectionManager::pauseConnections()
{
    logInfo(QStringLiteral("Pausing all realtime connections"));
    m_appActive = false;
    m_reconnectTimer->stop();
    // the cancelled attempt has no outcome that would clear the flag; the
    // resume re-creates every channel
    m_inProgress = false;
    m_pending.clear();
}

OwnedTask<void> RealtimeConnectionManager::resumeConnections()
{
    QPointer<RealtimeConnectionManager> self(this);
    logInfo(QStringLiteral("Resuming realtime connections"));
    m_appActive = true;
    resetAttempts();
    // The network may have changed while the app was paused, so the stored flag is refreshed
    // before anything is scheduled. The manager can be gone afterwards, hence the check that
    // follows.
    co_await checkNetworkConnectivity();
    if (!self)
        co_return;
    if (!m_networkAvailable) {
        logWarning(QStringLiteral("No network connectivity, skipping reconnection"));
        co_return;
    }
    int k = 1;
    for (const QString& name : m_names) {
        if (!m_reconnect.value(name))
            continue;
        // Channels restart one second apart, after 1, 2 and 3 seconds and so on. App state,
        // network and callback are all looked up when the timer fires, so a pause or an
        // unregistered channel in the meantime cancels the restart.
        after(std::chrono::seconds(k), [this, name] {
            if (!m_appActive || !m_networkAvailable)
                return;
            const std::function<void()> reconnect = m_reconnect.value(name);
            if (!reconnect)
                return; // its owner went away meanwhile
            try {
                reconnect();
            } catch (const std::exception& e) {
                logError(QStringLiteral("Error resuming ") + name, e);
            }
        });
        ++k;
    }
}

// Errors and attempts ---------------------------------------------------------

void RealtimeConnectionManager::handleRealtimeError(const QString& name, const QString& error)
{
    [[maybe_unused]] auto handling = startHandling(name, RealtimeError::of(error));
}

void RealtimeConnectionManager::handleRealtimeError(const QString& name, const std::exception& error)
{
    // The exception is converted to a value before the coroutine starts, because the reference
    // need not stay valid once the caller leaves its catch block.
    [[maybe_unused]] auto handling = startHandling(name, RealtimeError::of(error));
}

OwnedTask<void> RealtimeConnectionManager::startHandling(QString name, RealtimeError error)
{
    // never fails towards the channel that reported
    try {
        co_await handleError(std::move(name), std::move(error));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("RealtimeConnectionManager - Error handling a channel error"), e);
    }
}

OwnedTask<void> RealtimeConnectionManager::handleError(QString name, RealtimeError error)
{
    QPointer<RealtimeConnectionManager> self(this);
    logError(QStringLiteral("Channel error: ") + name, error.text);
    // a channel that fails again has not come back
    m_recovering.remove(name);
    m_lastError = error;
    co_await checkNetworkConnectivity();
    if (!self)
        co_return;
    // Nothing is scheduled while offline. The flag is now false, so the next connectivity report
    // with a usable network counts as a return and restarts the channels.
    if (!m_networkAvailable) {
        logWarning(QStringLiteral("No network connectivity, not attempting reconnection"));
        showUserFriendlyError(error);
        co_return;
    }
    if (isJwtExpirationError(error)) {
        logInfo(QStringLiteral("JWT expiration detected, refreshing token before reconnection"));
        // The refresh has to come before the reconnection, or the channel would be set up with the
        // expired token and fail again. After a refresh the reconnection is scheduled directly,
        // since shouldAttemptReconnection says no to token errors.
        const bool refreshed = co_await refreshToken();
        if (!self)
            co_return;
        if (refreshed) {
            logInfo(QStringLiteral("Token refreshed, scheduling reconnection for ") + name);
            scheduleReconnection(name, error);
        } else {
            logError(QStringLiteral("Token refresh failed, showing error"));
            showUserFriendlyError(error);
        }
        co_return;
    }
    if (shouldAttemptReconnection(error))
        scheduleReconnection(name, error);
    else
        showUserFriendlyError(error);
}

// Gives true only when a session came back and the manager still exists. A missing session and an
// exception both end in false, and the caller then shows the error instead of reconnecting.
OwnedTask<bool> RealtimeConnectionManager::refreshToken()
{
    QPointer<RealtimeConnectionManager> self(this);
    logInfo(QStringLiteral("Attempting to refresh JWT token"));
    try {
        AuthClient& auth = m_options.auth ? *m_options.auth : BackendClient::shared().auth();
        const std::optional<BackendSession> session = co_await auth.refreshSession();
        if (!self)
            co_return false;
        if (session) {
            logInfo(QStringLiteral("Token refreshed successfully"));
            co_return true;
        }
        logWarning(QStringLiteral("Token refresh failed - no session returned"));
    } catch (const std::exception& e) {
        if (self)
            logError(QStringLiteral("Error refreshing token"), e);
    }
    co_return false;
}

void RealtimeConnectionManager::scheduleReconnection(const QString& name, const RealtimeError& error)
{
    // Joining costs no extra attempt and does not move the timer, so three channels that fail
    // together use up one attempt and not three.
    if (m_inProgress) {
        // one attempt for all: this channel is re-created with the pending one
        m_pending.insert(name);
        logInfo(QStringLiteral("Reconnection already scheduled, %1 joins it").arg(name));
        return;
    }
    // At the limit no new timer is started. Attempts become possible again after resetAttempts,
    // which runs on a recovery, a return of network or backend, a resume or a forced reconnect; it
    // also allows the message to be shown again.
    if (m_attempts >= kMaxAttempts) {
        logWarning(QStringLiteral("Max reconnection attempts reached for ") + name);
        // a failure that outlasted every attempt: the user is told once
        if (!m_exhaustedShown) {
            m_exhaustedShown = true;
            showUserFriendlyError(error);
        }
        return;
    }
    m_inProgress = true;
    m_pending.insert(name);
    const int before = m_attempts;
    ++m_attempts;
    // The delay doubles with each attempt already made: one earlier attempt gives 2000 * 2 = 4000
    // ms, two give 8000 ms. The very first attempt waits 1000 ms when the app is active and
    // online, and 2000 ms otherwise.
    int delayMs = 2000 * (1 << before);
    if (before == 0 && m_appActive && m_networkAvailable) {
        delayMs = 1000;
        logInfo(QStringLiteral("Fast reconnection for ") + name + QStringLiteral(" (app active, network available)"));
    }
    logInfo(QStringLiteral("Scheduling reconnection for %1 (attempt %2) in %3s").arg(name).arg(m_attempts).arg(delayMs / 1000));
    m_reconnectTimer->stop();
    m_reconnectTimer->start(std::chrono::milliseconds(delayMs));
}

void RealtimeConnectionManager::attemptReconnection()
{
    if (!m_appActive)
        return;
    if (!m_networkAvailable) {
        m_inProgress = false;
        return;
    }
    // The pending names are copied and the state is cleared before any callback runs. A callback
    // that reports a new error can then schedule the next attempt without having it wiped
    // afterwards, and may register or unregister channels without disturbing the loop.
    const QStringList names = pendingChannels();
    m_pending.clear();
    m_inProgress = false;
    QStringList failed;
    std::optional<RealtimeError> failure;
    for (const QString& name : names) {
        logInfo(QStringLiteral("Attempting reconnection for ") + name);
        const std::function<void()> reconnect = m_reconnect.value(name);
        if (!reconnect)
            continue;
        try {
            reconnect();
            // A callback that returns has only started the channel again. The name waits in
            // m_recovering until channelJoined confirms it or handleError removes it.
            m_recovering.insert(name);
        } catch (const std::exception& e) {
            logError(QStringLiteral("Reconnection failed for ") + name, e);
            failed.append(name);
            if (!failure)
                failure = RealtimeError::of(e);
        }
    }
    // Failed channels are scheduled after the loop, all with the first failure. The first call
    // starts the timer and counts the attempt, and the rest join it. failure has a value whenever
    // failed is not empty, as both are filled in the same handler.
    if (m_networkAvailable)
        for (const QString& name : failed)
            scheduleReconnection(name, *failure);
}

void RealtimeConnectionManager::channelJoined(const QString& name)
{
    // remove() tells whether the name was there. The first join of a new channel is not a recovery
    // and so leaves the attempt counter alone.
    if (!m_recovering.remove(name))
        return;
    logInfo(QStringLiteral("Successfully reconnected ") + name);
    // a channel is back and none waits: the next failure starts afresh
    if (m_pending.isEmpty() && !m_inProgress)
        resetAttempts();
}

void RealtimeConnectionManager::resetAttempts()
{
    m_attempts = 0;
    m_exhaustedShown = false;
}

// Also the action behind the user's error message. It skips the delay by calling
// attemptReconnection directly; if the app is paused or offline, that call returns early and the
// names stay pending.
void RealtimeConnectionManager::forceReconnectAll()
{
    logInfo(QStringLiteral("Force reconnecting all channels"));
    resetAttempts();
    m_reconnectTimer->stop();
    m_inProgress = false;
    for (const QString& name : m_names)
        m_pending.insert(name);
    attemptReconnection();
}

void RealtimeConnectionManager::showUserFriendlyError(const RealtimeError& error)
{
    logWarning(QStringLiteral("Showing user error for: ") + error.textForm());
    if (!m_viewContext || !m_viewContext->hasContext()) {
        logWarning(QStringLiteral("No context available for showing error dialog"));
        return;
    }
    QPointer<RealtimeConnectionManager> self(this);
    // The generic sentence is recognised by comparing with the message for an empty error. So when
    // only the backend is silent, a "1005" or subscription failure keeps its own sentence and just
    // the generic one is replaced.
    QString message = userMessageFor(error);
    // the internet is there and the backend is not: the generic sentence would blame the wrong one
    if (m_networkAvailable && !m_backendAnswers && message == userMessageFor(RealtimeError::none()))
        message = serverUnreachableMessage;
    // The presenter may keep the retry action longer than the manager lives, so it holds a guarded
    // pointer and does nothing once the manager is gone.
    m_viewContext->showRealtimeError(message, [self] {
        if (self)
            self->forceReconnectAll();
    });
}
