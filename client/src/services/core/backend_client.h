#pragma once

#include "services/core/backend_errors.h"
#include "services/core/backend_http.h"
#include "services/core/backend_reachability.h"
#include "services/core/backend_session.h"
#include "services/core/http_body.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class AuthClient;
class ISessionStorage;
class QueryBuilder;
class RealtimeClient;
class StorageBucket;

// The reply of an edge function with a status from 200 to 299.
struct FunctionResponse {
    int status = 0;
    DecodedBody data;
    // A JSON map's text left unread, when asked for (data is then empty).
    QByteArray unread;
};

struct BackendClientOptions {
    bool autoRefreshToken = true;
    // false keeps the session for this run only
    bool persistSession = true;
};

// The one client of the backend: the table interface, remote procedures,
// authentication, edge functions, storage and the realtime service, all under
// the backend URL with the anonymous key. It is the only code that knows URLs
// and headers. Every HTTP operation is built on send(); a new endpoint is one
// more small method.
class BackendClient : public QObject {
    Q_OBJECT
public:
    using Options = BackendClientOptions;

    // storage: where the session is kept between runs (default: the device
    // preferences; ignored without persistSession).
    BackendClient(QString url, QString anonKey, Options options = {}, std::shared_ptr<ISessionStorage> storage = {},
                  QObject* parent = nullptr);
    ~BackendClient() override;

    // The shared client: initialize() once at start-up, then shared(). shared()
    // throws a BackendException before a successful initialize().
    static BackendClient& initialize(QString url, QString anonKey, Options options = {},
                                     std::shared_ptr<ISessionStorage> storage = {});
    static BackendClient& shared();
    static bool isInitialized();
    // Requests of every client of the process that are waiting for their answer.
    static int requestsInFlight();
    // Forgets the shared client (tests).
    static void resetShared();
    // How long a request may move no bytes before it counts as unanswered
    // (30 s; shorter in tests). A slow upload that progresses is not cut.
    static void setTransferTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds transferTimeout();

    const QString& url() const { return m_url; }
    const QString& anonKey() const { return m_anonKey; }
    QNetworkAccessManager& network() { return m_network; }

    AuthClient& auth() { return *m_auth; }
    // Whether the backend answers this client's requests.
    BackendReachability& reachability() { return m_reachability; }

    // Table interface
    QueryBuilder from(const QString& table);
    // Remote procedure with named parameters; its JSON result (null when it returns none).
    OwnedTask<QJsonValue> rpc(QString name, QJsonObject params = {});
    // Edge function; statuses outside 200-299 throw FunctionException. With
    // leaveMapUnread, a success whose body is a JSON map keeps it as text in
    // `unread`, for a caller that reads a long reply off the UI thread.
    OwnedTask<FunctionResponse> invokeFunction(QString name, QJsonValue body = {},
                                                 QMap<QString, QString> headers = {}, bool leaveMapUnread = false);
    // Storage bucket
    StorageBucket storage(const QString& bucket);
    // The realtime service (channels, table streams), made on first use.
    RealtimeClient& realtime();

    // Opens a connection to the backend ahead of the requests that will use it.
    void openConnection();

    // One request; throws NetworkException when no HTTP answer came.
    OwnedTask<HttpReply> send(HttpRequest request);

    // Path segment of a table, procedure, function or bucket name.
    static QString pathSegment(const QString& name);

signals:
    // Each request as it leaves, headers included (for diagnostics and tests).
    void requestSent(const QNetworkRequest& request, const QByteArray& method);

private:
    static QCoro::Task<void> probe(QPointer<BackendClient> self);

    // first: it outlives the requests that the other members end when they go
    BackendReachability m_reachability;
    // set as the client goes: the cancels of its requests are its own, not time-outs
    bool m_closing = false;
    QString m_url;
    QString m_anonKey;
    QNetworkAccessManager m_network;
    std::shared_ptr<ISessionStorage> m_storage;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<RealtimeClient> m_realtime;
};

// A JSON value as a request body.
QByteArray jsonBytes(const QJsonValue& value);
