/*
 * Carries the program's traffic to the backend over HTTP: send adds keys and tokens, waits for the
 * reply, reports reachability and returns the answer or raises when there is none. The
 * authentication client, rpc and invokeFunction build their requests and hand them to send, then
 * judge the status themselves. One shared client lives behind initialize, shared and resetShared,
 * and initialize must come before shared. The transfer time-out and the count of running requests
 * are globals without locks, kept to the UI thread.
 */
#include "services/core/backend_client.h"

#include "services/core/auth_client.h"
#include "services/core/preferences_session_storage.h"
#include "services/core/query_builder.h"
#include "services/core/realtime_client.h"
#include "services/core/owned_reply.h"
#include "services/core/session_storage.h"
#include "services/core/storage_bucket.h"
#include "utils/heap_release.h"
#include "utils/role_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>

#include <QCoroNetworkReply>

namespace {

std::unique_ptr<BackendClient>& sharedClient()
{
    static std::unique_ptr<BackendClient> client;
    return client;
}

std::chrono::milliseconds g_transferTimeout{30000};  // the UI thread's only

} // namespace

// QJsonDocument holds only an object or an array, so a scalar takes a detour: 5 is written as [5],
// then the first and last byte are cut off, leaving 5. A null becomes the text null, while an
// undefined value gives an empty body.
QByteArray jsonBytes(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return {};
    // a scalar: written inside a list, then unwrapped
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

BackendClient::BackendClient(QString url, QString anonKey, Options options, std::shared_ptr<ISessionStorage> storage,
                             QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_anonKey(std::move(anonKey))
{
    // Request paths begin with a slash, so one left at the end of the url would double it.
    while (m_url.endsWith(QLatin1Char('/')))
        m_url.chop(1);
    // Without persistSession, even a storage passed in is replaced by one in memory. The default
    // preferences storage is used only when sessions persist and the caller gave none.
    if (!options.persistSession)
        storage = std::make_shared<MemorySessionStorage>();
    else if (!storage)
        storage = std::make_shared<PreferencesSessionStorage>();
    // Has to be set before the AuthClient is built, whose constructor reads the stored session at
    // once.
    m_storage = std::move(storage);
    m_auth = std::make_unique<AuthClient>(*this, *m_storage, options.autoRefreshToken);
    // The probe is static and gets a QPointer, as its task is dropped here and may outlive the
    // client.
    m_reachability.setProbe([this] { [[maybe_unused]] auto probing = probe(QPointer<BackendClient>(this)); });
}

// Any answer will do: the probe only asks whether the backend is there.
QCoro::Task<void> BackendClient::probe(QPointer<BackendClient> self)
{
    if (!self)
        co_return;
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/auth/v1/health");
    try {
        co_await self->send(std::move(request));
    } catch (...) {
        // noted by send
    }
}

BackendClient::~BackendClient()
{
    // Set before any member is destroyed: requests cancelled by the teardown look like time-outs
    // to Qt, and send uses this flag to tell them apart.
    m_closing = true;
    // the realtime client listens to the authentication, which goes first otherwise
    m_realtime.reset();
}

RealtimeClient& BackendClient::realtime()
{
    // Built on first use, so a program that never asks for realtime never creates it.
    if (!m_realtime)
        m_realtime = std::make_unique<RealtimeClient>(*this);
    return *m_realtime;
}

BackendClient& BackendClient::initialize(QString url, QString anonKey, Options options,
                                         std::shared_ptr<ISessionStorage> storage)
{
    if (url.trimmed().isEmpty() || anonKey.trimmed().isEmpty())
        throw BackendException(QStringLiteral("Backend URL and anonymous key are required"));
    // A second call replaces the shared client and destroys the earlier one, so references taken
    // from shared() before that no longer hold.
    sharedClient() = std::make_unique<BackendClient>(std::move(url), std::move(anonKey), options, std::move(storage));
    BackendClient* client = sharedClient().get();
    // The lambda keeps a plain pointer to the client and is asked anew for each id, so it follows
    // sign-in and sign-out. An empty user id counts as no user.
    RoleUtils::setSessionUserIdSource([client]() -> std::optional<QString> {
        const std::optional<BackendSession> session = client->auth().currentSession();
        if (!session || session->user.id.isEmpty())
            return std::nullopt;
        return session->user.id;
    });
    return *client;
}

BackendClient& BackendClient::shared()
{
    if (!sharedClient())
        throw BackendException(QStringLiteral("You must initialize the backend client before using it"));
    return *sharedClient();
}

bool BackendClient::isInitialized()
{
    return bool(sharedClient());
}

void BackendClient::resetShared()
{
    // Cleared before the client is destroyed, since the source holds a plain pointer to it.
    RoleUtils::setSessionUserIdSource({});
    sharedClient().reset();
}

// Applies to requests sent from now on; those already running keep the time-out they started with.
void BackendClient::setTransferTimeout(std::chrono::milliseconds timeout) { g_transferTimeout = timeout; }

std::chrono::milliseconds BackendClient::transferTimeout() { return g_transferTimeout; }

// Encodes slashes too: "a/b c" becomes "a%2Fb%20c", so a name stays one segment and cannot change
// which endpoint is called.
QString BackendClient::pathSegment(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// Connects ahead of time so that a first request can find the handshake done. Without a port in
// the url it takes 443 or 80, and other schemes do nothing.
void BackendClient::openConnection()
{
    const QUrl url(m_url);
    if (url.scheme() == QLatin1String("https"))
        m_network.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else if (url.scheme() == QLatin1String("http"))
        m_network.connectToHost(url.host(), quint16(url.port(80)));
}

QueryBuilder BackendClient::from(const QString& table)
{
    return QueryBuilder(*this, table);
}

StorageBucket BackendClient::storage(const QString& bucket)
{
    return StorageBucket(*this, bucket);
}

namespace {
int g_requestsInFlight = 0;  // the UI thread's only

// A JSON body whose first mark opens a map; DecodedBody reads anything else.
bool startsAsJsonMap(const QByteArray& body, const QString& contentType)
{
    // Parameters are cut off before comparing, so "application/json; charset=utf-8" matches as
    // well.
    if (contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower() != QLatin1String("application/json"))
        return false;
    // Looks at the first byte that is not JSON white space and no further, so true does not mean
    // that the body parses. An empty or blank body gives false.
    for (const char c : body)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '{';
    return false;
}

// Counts through its lifetime, so the number also falls when a request ends in an exception. A
// copy would count down twice for one count up, hence no copying.
struct InFlight {
    InFlight() { ++g_requestsInFlight; }
    ~InFlight() { --g_requestsInFlight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};
} // namespace

int BackendClient::requestsInFlight() { return g_requestsInFlight; }

OwnedTask<HttpReply> BackendClient::send(HttpRequest request)
{
    QUrl url(m_url + request.path);
    // The query arrives already percent-encoded; strict mode takes it as it stands instead of
    // repairing it.
    if (!request.query.isEmpty())
        url.setQuery(request.query, QUrl::StrictMode);
    QNetworkRequest networkRequest(url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (!request.hasHeader("apikey"))
        networkRequest.setRawHeader("apikey", m_anonKey.toUtf8());
    if (!request.hasHeader("Authorization")) {
        const std::optional<BackendSession> session = m_auth->currentSession();
        // The user's access token is used only when the request wants it and a session exists;
        // otherwise the anonymous key stands in. An Authorization header set by the caller takes
        // precedence over both.
        const QString token = request.sessionBearer && session ? session->accessToken : m_anonKey;
        networkRequest.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }

    // Kept in a local because the global may change during the await, and the message below must
    // name the time-out this request had.
    const int timeoutMs = int(g_transferTimeout.count());
    networkRequest.setTransferTimeout(timeoutMs);

    emit requestSent(networkRequest, request.method);
    const InFlight inFlight;
    OwnedReply reply(
        m_network.sendCustomRequest(networkRequest, request.method, request.body));
    // The client may be destroyed while the reply is awaited, so members are read only once this
    // pointer proves it is still there. It clears only late in the destruction, and m_closing
    // covers the time before that.
    QPointer<BackendClient> self(this);
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt ends a request that moved nothing for the transfer time-out as a cancel,
    // also one whose head came and whose body stalled; the client calls off its
    // own requests only as it goes
    const bool calledOff = !self || m_closing;
    const bool timedOut = reply->error() == QNetworkReply::TimeoutError ||
                          (reply->error() == QNetworkReply::OperationCanceledError && !calledOff);
    // A valid status alone is not enough: a reply whose head said 200 but whose body stalled has
    // one and still counts as unanswered.
    const bool answered = status.isValid() && !timedOut;
    const QString noAnswer =
        timedOut ? QStringLiteral("No answer within %1 ms").arg(timeoutMs) : reply->errorString();
    if (self) {
        if (!answered) {
            // a request the program itself called off says nothing about the backend
            if (!calledOff)
                m_reachability.noteNoAnswer(noAnswer, timedOut);
        } else if (BackendReachability::isGatewayFailure(status.toInt())) {
            // Only the reachability treats a gateway failure as no answer; the caller still gets
            // the reply with its status.
            m_reachability.noteNoAnswer(QStringLiteral("HTTP %1").arg(status.toInt()));
        } else {
            m_reachability.noteAnswered();
        }
    }
    // Raises only when no complete answer came. Error statuses such as 404 or 500 are returned, so
    // each caller has to check ok().
    if (!answered)
        throw NetworkException(noAnswer, timedOut ? NetworkException::Kind::timedOut : NetworkException::Kind::unreachable);
    HttpReply result;
    result.status = status.toInt();
    result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    result.body = reply->readAll();
    HeapRelease::afterLargeReply(result.body.size());
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers.append({name, value});
    co_return result;
}

OwnedTask<QJsonValue> BackendClient::rpc(QString name, QJsonObject params)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/") + pathSegment(name);
    request.header("Content-Type", "application/json");
    request.body = jsonBytes(params);
    const HttpReply reply = co_await send(std::move(request));
    const DecodedBody body = DecodedBody::decode(reply.body, QStringLiteral("application/json"));
    if (!reply.ok())
        throw postgrestError(reply);
    if (body.kind == DecodedBody::Kind::Json)
        co_return body.json;
    // An empty body becomes null, and text that is not JSON is returned as a string.
    co_return body.text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(body.text);
}

OwnedTask<FunctionResponse> BackendClient::invokeFunction(QString name, QJsonValue body,
                                                            QMap<QString, QString> headers, bool leaveMapUnread)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/functions/v1/") + pathSegment(name);
    // The JSON type is only a default, left out when the caller brings a Content-Type of its own.
    if (!headers.contains(QStringLiteral("Content-Type")))
        request.header("Content-Type", "application/json");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.header(it.key().toUtf8(), it.value().toUtf8());
    request.body = jsonBytes(body);
    const HttpReply reply = co_await send(std::move(request));
    // A reply without a content type counts as plain text, so it is never handed over as an unread
    // map below.
    const QString type = reply.contentType().isEmpty() ? QStringLiteral("text/plain") : reply.contentType();
    // Passes a successful map on as raw bytes, sparing the parse here; the caller has to decode
    // it. Error replies are always decoded, because FunctionException carries the decoded body.
    if (leaveMapUnread && reply.ok() && startsAsJsonMap(reply.body, type))
        co_return FunctionResponse{reply.status, {}, reply.body};
    DecodedBody decoded = DecodedBody::decode(reply.body, type);
    if (!reply.ok())
        throw FunctionException(reply.status, std::move(decoded), reply.reasonPhrase);
    co_return FunctionResponse{reply.status, std::move(decoded)};
}
