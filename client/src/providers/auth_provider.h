#pragma once

#include "models/user.h"
#include "platform/core/app_lifecycle.h"
#include "providers/remembered_session_store.h"
#include "providers/saved_session_info.h"
#include "services/core/backend_session.h"
#include "services/session_expiry_handler.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class CacheManagerService;
class DataPreloaderService;
class IAuthService;
class Preferences;
class ServiceLocator;

struct AuthProviderOptions {
    // The holder's own session check.
    std::chrono::milliseconds checkInterval{60'000};
    ClockFn clock = systemClock();
    // Null: the program's preferences and lifecycle source.
    Preferences* preferences = nullptr;
    AppLifecycleSource* lifecycle = nullptr;
};

// The one observable holder of the signed-in user. It signs users in and out,
// remembers a session on the device so that the next start signs in by itself
// (with the refresh token of the backend session, never the password), checks
// the backend session every minute and renews it before it runs out, and
// reacts to the program leaving and regaining the foreground. Screens read the
// user from here and never call the authentication service themselves.
//
// Every operation catches its failures: it logs them with the "AuthProvider - "
// prefix, puts the failure's text into errorMessage, notifies and answers
// false. changed() follows every change of the values below.
class AuthProvider : public QObject, public ISessionExpiryHandler {
    Q_OBJECT
public:
    using Options = AuthProviderOptions;

    // Takes the authentication service, the preloader and the cache manager
    // from the registry (and, when it needs them, the edge-function client,
    // the session monitor, the encryption service and the QR session holder).
    explicit AuthProvider(ServiceLocator& registry, Options options = {}, QObject* parent = nullptr);
    ~AuthProvider() override;

    const std::optional<User>& currentUser() const { return m_currentUser; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<SavedSessionInfo>& savedSessionInfo() const { return m_savedSessionInfo; }
    bool isSignedIn() const { return m_currentUser.has_value(); }
    bool isSessionCheckRunning() const { return m_sessionCheckTimer && m_sessionCheckTimer->isActive(); }
    bool isRestoringSession() const { return m_isRestoringSession; }

    // Sign-in by e-mail; the session is remembered.
    OwnedTask<bool> login(QString email, QString password);
    // Sign-in by phone; the session is remembered with rememberMe, otherwise
    // any remembered one is forgotten.
    OwnedTask<bool> loginWithPhone(QString phone, QString password, bool rememberMe);
    // Signs out and forgets the remembered session. The user, the remembered
    // session and the caches go even when the backend cannot be told.
    OwnedTask<void> logout();
    OwnedTask<void> handleSessionExpiry() override;
    // keepRemembered: the session ends on this device only and stays
    // remembered for a later start.
    OwnedTask<void> performLogout(bool keepRemembered);
    OwnedTask<bool> refreshUser();
    // currentPassword: the proof the backend takes the change with (none right
    // after a sign-in, as the first password of a new account)
    OwnedTask<bool> changePassword(QString newPassword, QString currentPassword = {});
    // The signed-in account still has the random password it was created
    // with: the sign-in asks for one of his own before the home opens.
    bool mustChangePassword();
    OwnedTask<bool> updateUserEmail(QString newEmail);
    OwnedTask<bool> resetPasswordWithPhone(QString phone);

    // Remembered session (device side).
    // Signs in with the remembered session; true when that succeeded.
    OwnedTask<bool> checkSavedSession();
    // What checkSavedSession will need, made ready without signing in: the
    // remembered session read, a connection to the backend open and the
    // session's token traded for a new one with the user's profile (nobody is
    // held, nothing is preloaded or told until checkSavedSession takes them).
    // Gives the role the remembered session names, if any.
    std::optional<UserRole> prepareSavedSession();
    // How long what prepareSavedSession traded stands in for a new trade.
    static constexpr std::chrono::seconds kPreparedSignInLifetime{30};
    OwnedTask<std::optional<SavedSessionInfo>> loadSavedSessionInfo();
    void clearRememberedSession();

    void didChangeAppLifecycleState(AppLifecycleState state);

    // The holder's check, as the timer runs it.
    OwnedTask<void> checkAndRefreshSession();

signals:
    void changed();

private:
    struct SignIn {
        bool phone = false;
        // With the refresh token of the remembered session instead of a password.
        bool restoring = false;
    };
    // A remembered session's read and trade, run ahead by prepareSavedSession.
    struct PreparedSignIn {
        std::optional<StoredSessionSnapshot> snapshot;
        std::exception_ptr readFailure;
        std::optional<User> user;
        std::exception_ptr signInFailure;
    };
    OwnedTask<PreparedSignIn> prepareSignIn();
    // The trade's outcome in place of the trade itself, when there is one.
    OwnedTask<bool> signIn(SignIn way, QString identifier, QString secret, bool rememberMe,
                           std::optional<PreparedSignIn> prepared = std::nullopt);
    OwnedTask<bool> restoreSignIn(StoredSessionSnapshot snapshot, std::optional<PreparedSignIn> prepared);
    // The token a remembered session signs in with.
    QString restoreToken(const StoredSessionSnapshot& snapshot) const;
    void completeSignIn(const User& user);
    // The failure's text becomes the error message; logged and notified. False.
    bool failed(const QString& logLine, const std::exception_ptr& failure);
    OwnedTask<void> clearOtherUsersQrSession(QString userId);
    OwnedTask<void> attemptSessionRestore();
    OwnedTask<void> handleSessionLost();
    OwnedTask<void> refreshToken();
    OwnedTask<void> onAppResumed();
    // A look at the backend session: none is a lost session; one that
    // needsRefresh is renewed.
    struct SessionCheck {
        QString lost;
        bool (AuthProvider::*needsRefresh)(const BackendSession&) const;
        QString refreshing;
        QString failure;
    };
    OwnedTask<void> validateSession(SessionCheck check);
    OwnedTask<void> runPreload(User user);
    void startSessionMonitoring();
    void stopSessionMonitoring();
    bool isTokenNearExpiry(const BackendSession& session) const;
    bool isTokenExpired(const BackendSession& session) const;

    // Throws when the session cannot be kept.
    void remember(const QString& identifier, const QString& loginType);
    void rememberPhoneSession(const QString& phone);
    void rememberEmailSession(const QString& email);
    RememberedSession sessionToRemember(const QString& identifier, const QString& loginType) const;
    // The refresh token of the backend session when it is the signed-in user's.
    std::optional<QString> currentRefreshToken() const;
    void saveCurrentSessionState();
    void clearSavedSession();
    void clearRoleCache(const QString& failureLog);
    void notify() { emit changed(); }

    ServiceLocator& m_registry;
    Options m_options;
    IAuthService& m_auth;
    DataPreloaderService& m_preloader;
    CacheManagerService& m_caches;
    Preferences& m_preferences;
    std::unique_ptr<RememberedSessionStore> m_store;

    std::optional<User> m_currentUser;
    std::optional<QString> m_errorMessage;
    QString m_passwordChangedBy; // the account that has set its own since its token was issued
    std::optional<SavedSessionInfo> m_savedSessionInfo;
    bool m_isRestoringSession = false;
    QPointer<QTimer> m_sessionCheckTimer;
    std::optional<QCoro::Task<PreparedSignIn>> m_preparedSignIn;
    QDateTime m_preparedAt;
};
