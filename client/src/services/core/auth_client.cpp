/*
 * Keeps the one login session in memory and in the session storage, and gets, renews and ends it
 * through the backend's /auth/v1 endpoints. Requests go out through BackendClient::send, which in
 * turn reads currentSession for its bearer token. After the restore at construction, changes pass
 * through setSession or removeSession, which update memory, then storage, then emit
 * authStateChanged. Refreshes share m_refreshing, m_refreshResult and m_refreshFailure, so one
 * attempt runs at a time and later callers wait for its outcome.
 */
#include "services/core/auth_client.h"

#include "services/core/backend_client.h"
#include "services/core/session_storage.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

// Runs inside the BackendClient constructor, so the client's url has to be set already, since
// restoreSession builds the storage key from it. No request may be sent yet because send needs the
// finished AuthClient; the zero timer puts the first look off until the event loop runs.
AuthClient::AuthClient(BackendClient& client, ISessionStorage& storage, bool autoRefreshToken)
    : m_client(client), m_storage(storage)
{
    restoreSession();
    if (autoRefreshToken) {
        m_autoRefresh.setInterval(kAutoRefreshTickMs);
        connect(&m_autoRefresh, &QTimer::timeout, this, &AuthClient::autoRefreshTick);
        m_autoRefresh.start();
        // a remembered session that ran out while the program was closed
        QTimer::singleShot(0, this, &AuthClient::autoRefreshTick);
    }
}

qint64 AuthClient::nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Only the first label of the host enters the key: a host starting with "demo." gives
// "sb-demo-auth-token". Changing this form would leave sessions stored earlier unfound.
QString AuthClient::storageKey() const
{
    const QString host = QUrl(m_client.url()).host();
    return QStringLiteral("sb-%1-auth-token").arg(host.section(QLatin1Char('.'), 0, 0));
}

std::optional<BackendUser> AuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void AuthClient::restoreSession()
{
    const std::optional<QString> stored = m_storage.read(storageKey());
    if (!stored)
        return;
    // Text that is not JSON gives an empty object, so BackendSession::fromJson decides about it as
    // about any other content. The restore emits no signal; listeners have to ask currentSession
    // for the starting state.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    m_session = BackendSession::fromJson(document.object(), nowSeconds());
    if (!m_session)
        m_storage.remove(storageKey()); // unreadable: forget it
}

void AuthClient::setSession(BackendSession session, AuthChangeEvent event)
{
    // Memory and storage are updated before the signal, so a listener that calls currentSession or
    // sends a request already works with the new session.
    m_session = std::move(session);
    m_storage.write(storageKey(), QString::fromUtf8(QJsonDocument(m_session->toJson()).toJson(QJsonDocument::Compact)));
    emit authStateChanged(event);
}

void AuthClient::removeSession()
{
    // Remembered so that ending a session twice emits SignedOut once. The storage entry is removed
    // either way.
    const bool had = m_session.has_value();
    m_session.reset();
    m_storage.remove(storageKey());
    if (had)
        emit authStateChanged(AuthChangeEvent::SignedOut);
}

OwnedTask<HttpReply> AuthClient::postToken(QString grantType, QJsonObject body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/token");
    request.query = QueryString().add(QStringLiteral("grant_type"), grantType).encoded();
    // Makes send use the anonymous key as bearer: the session's access token may have expired,
    // which is just when a refresh is needed.
    request.sessionBearer = false;
    request.header("Content-Type", "application/json");
    request.body = jsonBytes(body);
    co_return co_await m_client.send(std::move(request));
}

OwnedTask<BackendSession> AuthClient::signInWithPassword(QString email, QString password)
{
    QJsonObject credentials;
    credentials.insert(QStringLiteral("email"), email);
    credentials.insert(QStringLiteral("password"), password);
    const HttpReply reply = co_await postToken(QStringLiteral("password"), credentials);
    if (!reply.ok())
        throw authError(reply);
    std::optional<BackendSession> session =
        BackendSession::fromJson(QJsonDocument::fromJson(reply.body).object(), nowSeconds());
    // A failed sign-in, by status or by content, raises before setSession, so a session that was
    // there before stays in place.
    if (!session)
        throw AuthException(QStringLiteral("Sign-in answer holds no session"), reply.status);
    setSession(*session, AuthChangeEvent::SignedIn);
    co_return *session;
}

OwnedTask<void> AuthClient::signOut()
{
    // Copied first because the logout request still needs the access token. The local session goes
    // before the request, so it has ended even if the backend cannot be reached and send raises.
    const std::optional<BackendSession> session = m_session;
    removeSession();
    if (!session)
        co_return;
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/logout");
    // Set by hand: with m_session already empty, send would fall back to the anonymous key and the
    // backend could not tell which session to end.
    request.header("Authorization", "Bearer " + session->accessToken.toUtf8());
    const HttpReply reply = co_await m_client.send(std::move(request));
    // an expired or already revoked session is signed out all the same
    if (!reply.ok() && reply.status != 401 && reply.status != 403 && reply.status != 404)
        throw authError(reply);
}

OwnedTask<std::optional<BackendSession>> AuthClient::refreshSession()
{
    // A second caller waits for the running attempt and then takes over its result or exception.
    // Two requests with the same token would fail, as the token is used up by the first.
    if (m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshAttemptFinished);
        if (m_refreshFailure)
            std::rethrow_exception(m_refreshFailure);
        co_return std::optional<BackendSession>(m_refreshResult);
    }
    if (!m_session || m_session->refreshToken.isEmpty())
        throw AuthSessionMissingException();
    m_refreshing = true;
    m_refreshFailure = nullptr;
    m_refreshResult.reset();
    try {
        m_refreshResult = co_await performRefresh(m_session->refreshToken);
    } catch (...) {
        // Stored rather than passed on at once, so that the flag is lowered and the waiting
        // callers are woken after a failure too.
        m_refreshFailure = std::current_exception();
    }
    // Lowered before the signal: code woken by it that asks for another refresh then starts a new
    // attempt instead of waiting for a signal that has already gone out.
    m_refreshing = false;
    emit refreshAttemptFinished();
    if (m_refreshFailure)
        std::rethrow_exception(m_refreshFailure);
    co_return std::optional<BackendSession>(m_refreshResult);
}

OwnedTask<BackendSession> AuthClient::signInWithRefreshToken(QString refreshToken)
{
    if (refreshToken.isEmpty())
        throw AuthSessionMissingException();
    // The current session's own token goes through the one refresh at a time.
    if (m_session && m_session->refreshToken == refreshToken) {
        // On this path listeners get TokenRefreshed from performRefresh and then SignedIn.
        const std::optional<BackendSession> refreshed = co_await refreshSession();
        if (!refreshed)
            throw AuthException(QStringLiteral("Refresh answer holds no session"), 200);
        emit authStateChanged(AuthChangeEvent::SignedIn);
        co_return *refreshed;
    }
    // A token from elsewhere: a refusal raises without calling removeSession, unlike in
    // performRefresh, and a success replaces the current session.
    QJsonObject grant;
    grant.insert(QStringLiteral("refresh_token"), refreshToken);
    const HttpReply reply = co_await postToken(QStringLiteral("refresh_token"), grant);
    if (!reply.ok())
        throw authError(reply);
    std::optional<BackendSession> session =
        BackendSession::fromJson(QJsonDocument::fromJson(reply.body).object(), nowSeconds());
    if (!session)
        throw AuthException(QStringLiteral("Refresh answer holds no session"), reply.status);
    setSession(*session, AuthChangeEvent::SignedIn);
    co_return *session;
}

OwnedTask<std::optional<BackendSession>> AuthClient::performRefresh(QString refreshToken)
{
    QJsonObject grant;
    grant.insert(QStringLiteral("refresh_token"), refreshToken);
    const HttpReply reply = co_await postToken(QStringLiteral("refresh_token"), grant);
    if (!reply.ok()) {
        // A refused refresh token cannot become valid again: the session is over.
        // Server failures (5xx) and rate limits leave it for a later attempt.
        if (reply.status >= 400 && reply.status < 500 && reply.status != 429)
            removeSession();
        throw authError(reply);
    }
    std::optional<BackendSession> session =
        BackendSession::fromJson(QJsonDocument::fromJson(reply.body).object(), nowSeconds());
    // An ok answer without a session leaves the old one in place and returns none.
    if (session)
        setSession(*session, AuthChangeEvent::TokenRefreshed);
    co_return session;
}

OwnedTask<BackendUser> AuthClient::updateUser(UserAttributes attributes)
{
    if (!m_session)
        throw AuthSessionMissingException();
    // Only the attributes that are set enter the body, so the backend is not asked to change the
    // others.
    QJsonObject body;
    if (attributes.email)
        body.insert(QStringLiteral("email"), *attributes.email);
    if (attributes.phone)
        body.insert(QStringLiteral("phone"), *attributes.phone);
    if (attributes.password)
        body.insert(QStringLiteral("password"), *attributes.password);
    if (attributes.currentPassword)
        body.insert(QStringLiteral("current_password"), *attributes.currentPassword);
    HttpRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("/auth/v1/user");
    request.header("Content-Type", "application/json");
    request.body = jsonBytes(body);
    const HttpReply reply = co_await m_client.send(std::move(request));
    if (!reply.ok())
        throw authError(reply);
    const BackendUser user = BackendUser::fromJson(QJsonDocument::fromJson(reply.body).object());
    // Checked again because the user may have signed out during the await, and writing then would
    // bring the session back. Starting from the current session also keeps tokens renewed in the
    // meantime.
    if (m_session) {
        BackendSession updated = *m_session;
        updated.user = user;
        setSession(std::move(updated), AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

// Returns the backend's view of the user without storing it, so currentUser still gives the one in
// the session.
OwnedTask<BackendUser> AuthClient::getUser()
{
    if (!m_session)
        throw AuthSessionMissingException();
    HttpRequest request;
    request.path = QStringLiteral("/auth/v1/user");
    const HttpReply reply = co_await m_client.send(std::move(request));
    if (!reply.ok())
        throw authError(reply);
    co_return BackendUser::fromJson(QJsonDocument::fromJson(reply.body).object());
}

void AuthClient::autoRefreshTick()
{
    if (!m_session || m_refreshing || m_session->refreshToken.isEmpty() || !m_session->expiresAt)
        return;
    // With expiry at 1000, a tick at 960 sees 40 seconds left and waits, while one at 970 sees 30
    // and refreshes. An expired session gives a negative difference and is refreshed as well.
    if (*m_session->expiresAt - nowSeconds() > kAutoRefreshMarginSeconds)
        return;
    runAutoRefresh();
}

// The tick drops the returned task, so nobody could receive an exception from here.
OwnedTask<void> AuthClient::runAutoRefresh()
{
    try {
        co_await refreshSession();
    } catch (...) {
        // kept quiet: the next tick tries again, and a refused token has ended the session
    }
}
