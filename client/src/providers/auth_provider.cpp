#include "providers/auth_provider.h"

#include "platform/core/preferences.h"
#include "providers/auth_log.h"
#include "providers/qr_session_control.h"
#include "services/cache/cache_manager_service.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/service_locator.h"
#include "services/data_preloader_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/security/encryption_service.h"
#include "services/session_manager_service.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "enums/enum_names.h"

#include <QDateTime>

namespace {

const QString kAuthSessionExpiredMessage = QStringLiteral("Oturum süresi doldu. Lütfen tekrar giriş yapın.");
const QString kAuthSaveSessionFailed = QStringLiteral("Failed to save session data");

// A refresh token the backend refused can never sign in again; anything else
// (no network, a server failure, a rate limit) may pass at the next attempt.
bool authTokenRefused(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthSessionMissingException&) {
        return false;
    } catch (const AuthException& e) {
        return e.status() >= 400 && e.status() < 500 && e.status() != 429;
    } catch (...) {
        return false;
    }
}

} // namespace

AuthProvider::AuthProvider(ServiceLocator& registry, Options options, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_options(std::move(options))
    , m_auth(registry.get<IAuthService>())
    , m_preloader(registry.get<DataPreloaderService>())
    , m_caches(registry.get<CacheManagerService>())
    , m_preferences(m_options.preferences ? *m_options.preferences : Preferences::instance())
{
    m_isRestoringSession = false;
    if (EncryptionService* encryption = registry.tryGet<EncryptionService>())
        m_store = std::make_unique<RememberedSessionStore>(m_preferences, *encryption, m_options.clock);

    AppLifecycleSource& lifecycle = m_options.lifecycle ? *m_options.lifecycle : AppLifecycleSource::shared();
    connect(&lifecycle, &AppLifecycleSource::stateChanged, this, &AuthProvider::didChangeAppLifecycleState);

    // Role checks answer from the user this holder keeps; once it is gone they
    // answer as for nobody signed in.
    RoleUtils::setSignedInRoleSource([holder = QPointer<AuthProvider>(this)]() -> std::optional<QString> {
        if (!holder || !holder->m_currentUser)
            return std::nullopt;
        return enumName(holder->m_currentUser->role);
    });

    // The session monitor signs out through this holder.
    if (SessionManagerService* sessions = registry.tryGet<SessionManagerService>())
        sessions->setExpiryHandler(this);

    // Runs from creation, although nobody is signed in yet; it does nothing then.
    startSessionMonitoring();

    try {
        m_preloader.initialize(registry);
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Failed to initialize DataPreloaderService"), e);
    }

    QTimer::singleShot(0, this, [this] { loadSavedSessionInfo(); });
}

AuthProvider::~AuthProvider()
{
    if (m_registry.isCreated<SessionManagerService>()) {
        SessionManagerService& sessions = m_registry.get<SessionManagerService>();
        if (sessions.expiryHandler() == this)
            sessions.setExpiryHandler(nullptr);
    }
    stopSessionMonitoring();
}

// Sign-in ------------------------------------------------------------------

OwnedTask<bool> AuthProvider::loginWithPhone(QString phone, QString password, bool rememberMe)
{
    const SignIn way{true, false};
    co_return co_await signIn(way, phone, password, rememberMe);
}

OwnedTask<bool> AuthProvider::login(QString email, QString password)
{
    const SignIn way{false, false};
    co_return co_await signIn(way, email, password, true);
}

OwnedTask<bool> AuthProvider::signIn(SignIn way, QString identifier, QString secret, bool rememberMe,
                                     std::optional<PreparedSignIn> prepared)
{
    QPointer<AuthProvider> self(this);
    const bool phone = way.phone;
    clearRoleCache(phone ? QStringLiteral("Error clearing EdgeFunctionService cache before phone login")
                         : QStringLiteral("Error clearing EdgeFunctionService cache before login"));
    std::exception_ptr failure;
    try {
        User user;
        if (way.restoring && prepared) {
            if (prepared->signInFailure)
                std::rethrow_exception(prepared->signInFailure);
            if (!prepared->user)
                throw AppException(QStringLiteral("The remembered session was not traded"));
            user = *prepared->user;
        } else if (way.restoring) {
            user = co_await m_auth.loginWithRefreshToken(secret);
        } else if (phone) {
            user = co_await m_auth.loginWithPhone(identifier, secret);
        } else {
            user = co_await m_auth.login(identifier, secret);
        }
        if (!self)
            co_return false;
        m_currentUser = user;
        if (phone) {
            if (rememberMe)
                rememberPhoneSession(identifier);
            else
                clearSavedSession();
        } else {
            rememberEmailSession(identifier);
        }
        completeSignIn(user);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (way.restoring && authTokenRefused(failure)) {
        // That token can never sign in again.
        AuthLog::warning(QStringLiteral("The backend refused the saved session; it is removed"));
        clearSavedSession();
    }
    co_return failed(phone ? QStringLiteral("Phone login failed") : QStringLiteral("Login failed"), failure);
}

bool AuthProvider::failed(const QString& logLine, const std::exception_ptr& failure)
{
    m_errorMessage = Logger::errorText(failure);
    // a refusal of the authentication service that carries the user's reason is that reason
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& e) {
        if (SignInMessages::tellsTheReason(e.message()))
            m_errorMessage = e.message();
    } catch (...) {
    }
    AuthLog::error(logLine, failure);
    notify();
    return false;
}

void AuthProvider::completeSignIn(const User& user)
{
    try {
        if (SessionManagerService* sessions = m_registry.tryGet<SessionManagerService>())
            sessions->startSessionMonitoring();
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error starting session monitoring"), e);
    }
    startSessionMonitoring();
    AuthLog::info(QStringLiteral("Starting background data preloading for ") + user.name);
    runPreload(user);
    clearOtherUsersQrSession(user.id);
    notify();
}

OwnedTask<void> AuthProvider::runPreload(User user)
{
    std::exception_ptr failure;
    try {
        co_await m_preloader.preloadEssentialData(user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AuthLog::error(QStringLiteral("Background data preloading failed"), failure);
    else
        AuthLog::info(QStringLiteral("Background data preloading completed successfully"));
}

OwnedTask<void> AuthProvider::clearOtherUsersQrSession(QString userId)
{
    std::exception_ptr failure;
    try {
        if (IQrSessionControl* qr = m_registry.tryGet<IQrSessionControl>())
            co_await qr->clearIfDifferentUser(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AuthLog::error(QStringLiteral("Error checking QR session user"), failure);
}

void AuthProvider::clearRoleCache(const QString& failureLog)
{
    try {
        if (EdgeFunctionService* edge = m_registry.tryGet<EdgeFunctionService>())
            edge->clearRoleCache();
    } catch (const std::exception& e) {
        AuthLog::error(failureLog, e);
    }
}

// Session check --------------------------------------------------------------

void AuthProvider::startSessionMonitoring()
{
    stopSessionMonitoring();
    m_sessionCheckTimer = new QTimer(this);
    m_sessionCheckTimer->setInterval(int(m_options.checkInterval.count()));
    connect(m_sessionCheckTimer, &QTimer::timeout, this, [this] { checkAndRefreshSession(); });
    m_sessionCheckTimer->start();
}

void AuthProvider::stopSessionMonitoring()
{
    if (m_sessionCheckTimer) {
        m_sessionCheckTimer->stop();
        delete m_sessionCheckTimer;
    }
    m_sessionCheckTimer = nullptr;
}

bool AuthProvider::isTokenNearExpiry(const BackendSession& session) const
{
    if (!session.expiresAt)
        return false;
    const qint64 secondsLeft = *session.expiresAt - m_options.clock().toSecsSinceEpoch();
    // whole minutes, truncated toward zero: an expired session counts too
    return secondsLeft / 60 < 10;
}

bool AuthProvider::isTokenExpired(const BackendSession& session) const
{
    return session.expiresAt && *session.expiresAt < m_options.clock().toSecsSinceEpoch();
}

OwnedTask<void> AuthProvider::checkAndRefreshSession()
{
    if (!m_currentUser || m_isRestoringSession)
        co_return;
    const SessionCheck check{QStringLiteral("No session found during monitoring"), &AuthProvider::isTokenNearExpiry,
                             QStringLiteral("Token near expiry, refreshing..."),
                             QStringLiteral("Error during session monitoring")};
    co_await validateSession(check);
}

OwnedTask<void> AuthProvider::validateSession(SessionCheck check)
{
    std::exception_ptr failure;
    try {
        const std::optional<BackendSession> session = m_auth.getCurrentSession();
        if (!session) {
            AuthLog::info(check.lost);
            co_await handleSessionLost();
        } else if ((this->*check.needsRefresh)(*session)) {
            AuthLog::info(check.refreshing);
            co_await refreshToken();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AuthLog::error(check.failure, failure);
}

OwnedTask<void> AuthProvider::refreshToken()
{
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    bool refreshed = false;
    try {
        refreshed = co_await refreshUser();
    } catch (...) {
        failure = std::current_exception();
    }
    // Signed out while the refresh ran: nothing is left to renew or restore.
    if (!self || !m_currentUser)
        co_return;
    if (failure) {
        AuthLog::error(QStringLiteral("Error refreshing token"), failure);
        co_await handleSessionLost();
    } else if (refreshed) {
        AuthLog::info(QStringLiteral("Token refreshed successfully"));
        saveCurrentSessionState();
    } else {
        AuthLog::warning(QStringLiteral("Token refresh failed"));
        co_await handleSessionLost();
    }
}

OwnedTask<bool> AuthProvider::refreshUser()
{
    if (!m_currentUser)
        co_return false;
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    try {
        const QString heldId = m_currentUser->id;
        const std::optional<User> user = co_await m_auth.getCurrentUser();
        if (!self)
            co_return false;
        // A sign-out (or another sign-in) while the read ran: its answer is stale.
        if (!m_currentUser || m_currentUser->id != heldId)
            co_return false;
        if (!user) {
            AuthLog::warning(QStringLiteral("Failed to refresh user data"));
            co_return false;
        }
        m_currentUser = user;
        m_errorMessage.reset();
        notify();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    co_return failed(QStringLiteral("User refresh failed"), failure);
}

OwnedTask<void> AuthProvider::handleSessionLost()
{
    QPointer<AuthProvider> self(this);
    AuthLog::warning(QStringLiteral("Session lost, attempting restore"));
    co_await attemptSessionRestore();
    if (!self || m_currentUser)
        co_return;
    std::optional<StoredSessionSnapshot> snapshot;
    if (m_store)
        snapshot = co_await m_store->readSnapshot(false);
    if (!self)
        co_return;
    if (!snapshot) {
        co_await handleSessionExpiry();
        co_return;
    }
    m_savedSessionInfo = snapshot->info;
    AuthLog::info(QStringLiteral("Saved session available, preserving credentials for offline restore"));
    co_await performLogout(true);
}

OwnedTask<void> AuthProvider::handleSessionExpiry()
{
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    try {
        AuthLog::warning(QStringLiteral("Session expired, forcing logout"));
        co_await performLogout(false);
        if (!self)
            co_return;
        m_errorMessage = kAuthSessionExpiredMessage;
        notify();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AuthLog::error(QStringLiteral("Error handling session expiry"), failure);
}

// Sign-out -------------------------------------------------------------------

OwnedTask<void> AuthProvider::logout()
{
    co_await performLogout(false);
}

OwnedTask<void> AuthProvider::performLogout(bool keepRemembered)
{
    QPointer<AuthProvider> self(this);
    std::exception_ptr qrFailure;
    try {
        IQrSessionControl* qr = m_registry.tryGet<IQrSessionControl>();
        if (qr && qr->isSessionActive()) {
            AuthLog::info(QStringLiteral("Ending active QR session before logout"));
            co_await qr->endSession();
            AuthLog::info(QStringLiteral("QR session ended successfully"));
        }
    } catch (...) {
        qrFailure = std::current_exception();
    }
    if (qrFailure) {
        AuthLog::error(QStringLiteral("Error ending QR session during logout"), qrFailure);
        Logger::error(AuthLog::prefixed(QStringLiteral("Stack trace: ")) + AppException::stackTraceOf(qrFailure));
    }
    if (!self)
        co_return;

    std::exception_ptr signOutFailure;
    try {
        if (keepRemembered) {
            // The backend keeps the session, so the remembered refresh token
            // (brought up to date first) can sign in again later.
            saveCurrentSessionState();
            m_auth.endLocalSession();
        } else {
            co_await m_auth.logout();
        }
    } catch (...) {
        signOutFailure = std::current_exception();
    }
    if (!self)
        co_return;
    // The device forgets the session even when the backend could not be told.
    if (signOutFailure) {
        AuthLog::error(QStringLiteral("Logout failed"), signOutFailure);
        m_auth.endLocalSession();
    }

    m_currentUser.reset();
    m_errorMessage.reset();
    if (keepRemembered)
        co_await loadSavedSessionInfo();
    else
        clearSavedSession();
    if (!self)
        co_return;
    if (EncryptionService* encryption = m_registry.tryGet<EncryptionService>())
        encryption->clearSensitiveData();
    clearRoleCache(QStringLiteral("Error clearing EdgeFunctionService cache"));
    try {
        m_caches.clearAllCaches();
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error clearing caches"), e);
    }
    try {
        if (SessionManagerService* sessions = m_registry.tryGet<SessionManagerService>())
            sessions->stopSessionMonitoring();
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error stopping session monitoring"), e);
    }
    stopSessionMonitoring();
    notify();
}

// Account operations -------------------------------------------------------

OwnedTask<bool> AuthProvider::changePassword(QString newPassword, QString currentPassword)
{
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await m_auth.changePassword(newPassword, currentPassword);
        if (!self)
            co_return false;
        if (const std::optional<BackendSession> session = m_auth.getCurrentSession())
            m_passwordChangedBy = session->user.id;
        // The remembered session holds no password; its time stamps are renewed.
        saveCurrentSessionState();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    co_return failed(QStringLiteral("Password change failed"), failure);
}

bool AuthProvider::mustChangePassword()
{
    const std::optional<BackendSession> session = m_auth.getCurrentSession();
    return session && session->user.id != m_passwordChangedBy &&
           session->user.appMetadata.value(QStringLiteral("must_change_password")).toBool(false);
}

OwnedTask<bool> AuthProvider::updateUserEmail(QString newEmail)
{
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await m_auth.updateUserEmail(newEmail);
        if (!self)
            co_return false;
        if (m_currentUser) {
            User::Changes change;
            change.email = newEmail;
            m_currentUser = m_currentUser->copyWith(change);
            notify();
        }
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    co_return failed(QStringLiteral("Email update failed"), failure);
}

OwnedTask<bool> AuthProvider::resetPasswordWithPhone(QString phone)
{
    QPointer<AuthProvider> self(this);
    m_errorMessage.reset();
    std::exception_ptr failure;
    try {
        const bool reset = co_await m_auth.resetPasswordWithPhone(phone);
        if (!self)
            co_return false;
        if (reset) {
            AuthLog::info(QStringLiteral("Password reset successful for phone: ") + phone);
        } else {
            AuthLog::warning(QStringLiteral("Password reset failed for phone: ") + phone);
            m_errorMessage = QStringLiteral("Şifre sıfırlama başarısız oldu");
        }
        notify();
        co_return reset;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    co_return failed(QStringLiteral("Password reset failed"), failure);
}

// Lifecycle ------------------------------------------------------------------

void AuthProvider::didChangeAppLifecycleState(AppLifecycleState state)
{
    // The source passes "resumed" on only after a real stay in the
    // background, never for a mere return of the window's focus.
    switch (state) {
    case AppLifecycleState::paused:
        if (m_currentUser)
            saveCurrentSessionState();
        break;
    case AppLifecycleState::resumed:
        onAppResumed();
        break;
    case AppLifecycleState::detached:
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
        break;
    }
}

OwnedTask<void> AuthProvider::onAppResumed()
{
    if (!m_currentUser) {
        co_await attemptSessionRestore();
        co_return;
    }
    const SessionCheck check{QStringLiteral("Session lost during validation"), &AuthProvider::isTokenExpired,
                             QStringLiteral("Token expired, attempting refresh"),
                             QStringLiteral("Error validating session")};
    co_await validateSession(check);
}

// Remembered session ---------------------------------------------------------

OwnedTask<bool> AuthProvider::checkSavedSession()
{
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    std::optional<StoredSessionSnapshot> snapshot;
    // What the splash's wait read and traded stands in for the read and the
    // trade while it is recent; an older one is dropped (its session is the
    // backend client's now, which the read below then signs in with).
    std::optional<PreparedSignIn> prepared;
    if (m_preparedSignIn) {
        QCoro::Task<PreparedSignIn> ahead = std::move(*m_preparedSignIn);
        m_preparedSignIn.reset();
        PreparedSignIn outcome = co_await std::move(ahead);
        if (!self)
            co_return false;
        if (m_preparedAt.secsTo(m_options.clock()) <= kPreparedSignInLifetime.count())
            prepared = std::move(outcome);
    }
    try {
        if (prepared) {
            if (prepared->readFailure)
                std::rethrow_exception(prepared->readFailure);
            snapshot = prepared->snapshot;
        } else if (m_store) {
            snapshot = co_await m_store->readSnapshot(true);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        AuthLog::error(QStringLiteral("Error checking saved session"), failure);
        co_return false;
    }
    if (!snapshot || !snapshot->refreshToken)
        co_return false;
    m_savedSessionInfo = snapshot->info;
    AuthLog::info((snapshot->info.isPhoneLogin() ? QStringLiteral("Attempting automatic phone login for: ")
                                            : QStringLiteral("Attempting automatic email login for: ")) +
             snapshot->info.identifier);
    bool signedIn = false;
    try {
        signedIn = co_await restoreSignIn(*snapshot, prepared);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        AuthLog::error(QStringLiteral("Automatic login threw an error"), failure);
        co_return false;
    }
    if (signedIn) {
        AuthLog::info(QStringLiteral("Automatic login successful"));
        co_return true;
    }
    if (m_savedSessionInfo)
        AuthLog::warning(QStringLiteral("Automatic login failed but preserving saved session for manual retry"));
    co_return false;
}

std::optional<UserRole> AuthProvider::prepareSavedSession()
{
    if (!m_store)
        return std::nullopt;
    m_store->prepare();
    if (BackendClient* client = m_registry.tryGet<BackendClient>())
        client->openConnection();
    const std::optional<QString> role = m_store->preparedRole();
    if (!m_currentUser && !m_preparedSignIn) {
        m_preparedAt = m_options.clock();
        m_preparedSignIn.emplace(prepareSignIn());
    }
    if (!role || role->isEmpty())
        return std::nullopt;
    return userRoleFromProfileText(*role);
}

OwnedTask<AuthProvider::PreparedSignIn> AuthProvider::prepareSignIn()
{
    PreparedSignIn prepared;
    try {
        prepared.snapshot = co_await m_store->readSnapshot(true);
    } catch (...) {
        prepared.readFailure = std::current_exception();
    }
    if (prepared.readFailure || !prepared.snapshot || !prepared.snapshot->refreshToken)
        co_return prepared;
    clearRoleCache(prepared.snapshot->info.isPhoneLogin()
                       ? QStringLiteral("Error clearing EdgeFunctionService cache before phone login")
                       : QStringLiteral("Error clearing EdgeFunctionService cache before login"));
    try {
        prepared.user = co_await m_auth.loginWithRefreshToken(restoreToken(*prepared.snapshot));
    } catch (...) {
        prepared.signInFailure = std::current_exception();
    }
    co_return prepared;
}

QString AuthProvider::restoreToken(const StoredSessionSnapshot& snapshot) const
{
    // The backend client keeps its session between runs and renews it on its
    // own; when that session is the remembered user's, its token is the newer.
    if (const std::optional<BackendSession> session = m_auth.getCurrentSession();
        session && snapshot.userId && session->user.id == *snapshot.userId && !session->refreshToken.isEmpty())
        return session->refreshToken;
    return *snapshot.refreshToken;
}

OwnedTask<bool> AuthProvider::restoreSignIn(StoredSessionSnapshot snapshot, std::optional<PreparedSignIn> prepared)
{
    const SignIn way{snapshot.info.isPhoneLogin(), true};
    co_return co_await signIn(way, snapshot.info.identifier, restoreToken(snapshot), true, std::move(prepared));
}

OwnedTask<void> AuthProvider::attemptSessionRestore()
{
    if (m_isRestoringSession)
        co_return;
    QPointer<AuthProvider> self(this);
    m_isRestoringSession = true;
    std::exception_ptr failure;
    try {
        if (co_await checkSavedSession())
            AuthLog::info(QStringLiteral("Session restored successfully"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        AuthLog::error(QStringLiteral("Error restoring session"), failure);
    m_isRestoringSession = false;
}

OwnedTask<std::optional<SavedSessionInfo>> AuthProvider::loadSavedSessionInfo()
{
    QPointer<AuthProvider> self(this);
    std::optional<StoredSessionSnapshot> snapshot;
    if (m_store)
        snapshot = co_await m_store->readSnapshot(false);
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> before =
        m_savedSessionInfo ? std::optional<QString>(m_savedSessionInfo->identifier) : std::nullopt;
    m_savedSessionInfo = snapshot ? std::optional<SavedSessionInfo>(snapshot->info) : std::nullopt;
    const std::optional<QString> after =
        m_savedSessionInfo ? std::optional<QString>(m_savedSessionInfo->identifier) : std::nullopt;
    if (before != after)
        notify();
    co_return std::optional<SavedSessionInfo>(m_savedSessionInfo);
}

void AuthProvider::clearRememberedSession()
{
    clearSavedSession();
    notify();
}

void AuthProvider::clearSavedSession()
{
    try {
        if (m_store)
            m_store->clear();
        m_savedSessionInfo.reset();
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error clearing session"), e);
    }
}

std::optional<QString> AuthProvider::currentRefreshToken() const
{
    const std::optional<BackendSession> session = m_auth.getCurrentSession();
    if (!session || session->refreshToken.isEmpty())
        return std::nullopt;
    if (m_currentUser && session->user.id != m_currentUser->id)
        return std::nullopt;
    return session->refreshToken;
}

RememberedSession AuthProvider::sessionToRemember(const QString& identifier, const QString& loginType) const
{
    const std::optional<QString> token = currentRefreshToken();
    if (!token)
        throw AppException(QStringLiteral("The signed-in session has no refresh token"));
    RememberedSession session;
    session.identifier = identifier.trimmed();
    session.loginType = loginType;
    session.refreshToken = *token;
    if (m_currentUser) {
        session.userId = m_currentUser->id;
        session.displayName = m_currentUser->name;
        session.role = m_currentUser->role;
    }
    return session;
}

void AuthProvider::remember(const QString& identifier, const QString& loginType)
{
    if (!m_store)
        throw AppException(QStringLiteral("No encryption service to keep the session with"));
    const RememberedSession session = sessionToRemember(identifier, loginType);
    m_store->save(session);
    m_savedSessionInfo = SavedSessionInfo{session.identifier, session.loginType, session.displayName,
                                          session.role ? std::optional<QString>(toWire(*session.role)) : std::nullopt};
}

void AuthProvider::rememberPhoneSession(const QString& phone)
{
    try {
        remember(phone, QStringLiteral("phone"));
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error saving encrypted phone session"), e);
        throw AppException(kAuthSaveSessionFailed);
    }
}

void AuthProvider::rememberEmailSession(const QString& email)
{
    try {
        remember(email, QStringLiteral("email"));
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error saving encrypted session"), e);
    }
}

void AuthProvider::saveCurrentSessionState()
{
    if (!m_currentUser || !m_store)
        return;
    try {
        m_store->renew(currentRefreshToken());
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error saving session state"), e);
    }
}
