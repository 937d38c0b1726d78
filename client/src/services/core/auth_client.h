#pragma once

#include "services/core/backend_http.h"
#include "services/core/backend_session.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <optional>

class BackendClient;
class ISessionStorage;

enum class AuthChangeEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated };

// The e-mail or password to change; what is absent stays.
struct UserAttributes {
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> password;
    // the proof a new password, phone or e-mail goes with: the current password
    std::optional<QString> currentPassword;
};

// Authentication of the backend client: sign-in, sign-out, the current
// session (kept in the session storage between runs), its refresh (also on a
// timer shortly before it runs out) and changes of e-mail and password.
class AuthClient : public QObject {
    Q_OBJECT
public:
    // How often the automatic refresh looks, and how close to the expiry it refreshes.
    static constexpr int kAutoRefreshTickMs = 10'000;
    static constexpr int kAutoRefreshMarginSeconds = 30;

    AuthClient(BackendClient& client, ISessionStorage& storage, bool autoRefreshToken);

    std::optional<BackendSession> currentSession() const { return m_session; }
    std::optional<BackendUser> currentUser() const;

    OwnedTask<BackendSession> signInWithPassword(QString email, QString password);
    // Ends the session here in any case; the backend is told when it can be reached.
    OwnedTask<void> signOut();
    // A new session, or none when the answer holds none. Throws
    // AuthSessionMissingException without a session; a refresh token the
    // backend refuses ends the session (signed out).
    OwnedTask<std::optional<BackendSession>> refreshSession();
    // A new session from a refresh token kept elsewhere (a remembered
    // sign-in); the token is used up (rotated). A refused token fails with
    // AuthException and leaves any current session as it is.
    OwnedTask<BackendSession> signInWithRefreshToken(QString refreshToken);
    // Ends the session on this device only; the backend keeps it, so its
    // refresh token stays usable for a later sign-in.
    void forgetSession() { removeSession(); }
    OwnedTask<BackendUser> updateUser(UserAttributes attributes);
    OwnedTask<BackendUser> getUser();

    // The key of the session in the storage.
    QString storageKey() const;

signals:
    void authStateChanged(AuthChangeEvent event);
    void refreshAttemptFinished();

private:
    void restoreSession();
    void setSession(BackendSession session, AuthChangeEvent event);
    void removeSession();
    OwnedTask<std::optional<BackendSession>> performRefresh(QString refreshToken);
    OwnedTask<HttpReply> postToken(QString grantType, QJsonObject body);
    void autoRefreshTick();
    OwnedTask<void> runAutoRefresh();
    static qint64 nowSeconds();

    BackendClient& m_client;
    ISessionStorage& m_storage;
    std::optional<BackendSession> m_session;
    QTimer m_autoRefresh;
    // one refresh at a time; callers arriving meanwhile share its outcome
    bool m_refreshing = false;
    std::optional<BackendSession> m_refreshResult;
    std::exception_ptr m_refreshFailure;
};
