#pragma once

#include "auth/auth_api.h"
#include "auth/sign_in_guard.h"
#include "auth/identity.h"
#include "auth/user_admin.h"
#include "db/db_pool.h"
#include "db/session_pool.h"
#include "functions/fault_injection.h"
#include "functions/function_registry.h"
#include "rest/schema_cache.h"
#include "server/config.h"
#include "server/secrets.h"
#include "storage/object_store.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTcpSocket;
class QWebSocket;

namespace backend {

namespace realtime {
class RealtimeHub;
}

class HttpConnection;
class Listener;
class ListenerThread;

// The local backend: the table interface, procedures, authentication and the
// edge-function gateway over HTTP, and WebSocket upgrades, on one port.
// Several listener threads share the port (SO_REUSEPORT), each with its own
// HTTP server and event loop: table reads and writes and procedures are
// answered on the listener's thread, on a session of the shared pool; edge functions,
// sign-in and storage (slow, or waiting on purpose) go to the worker pool so
// they hold up no other request. The realtime hub has a thread of its own,
// and its sockets threads of theirs (see RealtimeHub).
class Server : public QObject {
    Q_OBJECT

public:
    Server(ServerConfig config, Secrets secrets, QObject* parent = nullptr);
    ~Server() override;

    // Applies migrations (unless turned off), reads the schema and listens.
    // Returns the port. Throws std::runtime_error or DbError.
    quint16 start();
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    int listenerCount() const { return int(m_listeners.size()); }

    const Secrets& secrets() const { return m_secrets; }
    const ServerConfig& config() const { return m_config; }
    const UserAdmin& users() const { return m_users; }
    FaultInjection& faults() { return m_faults; }
    // Throttling of sign-in, password resets and re-authentication (tests set its clock).
    SignInGuard& signInGuard() { return m_guard; }
    DbPool& pool() { return *m_pool; }
    // The sessions the table interface and procedures are answered on.
    PgSessionPool& sessions() { return *m_sessions; }
    const storage::ObjectStore& storage() const { return m_storage; }

    // Adds (or replaces) an edge function; for set-up before requests arrive.
    void registerFunction(EdgeFunction function);

    // Sees every HTTP request before it is answered (tests record them); called
    // on the listener threads, one call at a time.
    void setRequestObserver(std::function<void(const HttpRequest&)> observer);

    // Reads the catalogue again (after tables or procedures changed).
    void reloadSchema();
    std::shared_ptr<const SchemaCache> schema() const;

    // Receives each WebSocket connection on /realtime/v1/websocket in place
    // of the realtime service (for tests of the upgrade itself), on the
    // server's thread; the socket stays on its listener's thread.
    void setWebSocketHandler(std::function<void(std::unique_ptr<QWebSocket>)> handler);

    // Writes SUPABASE_URL and SUPABASE_ANON_KEY for the program (owner-only file).
    void writeEnvFile(const QString& path) const;

    // The largest body the interface of a request with this head takes
    // (ServerConfig::bodyLimits); on the listener threads.
    qint64 bodyLimitFor(const HttpRequest& head) const;
    // A connection from this address may stay open (false: that address has
    // its ServerConfig::connectionsPerAddress already); each true is given
    // back with releaseConnection when the connection ends. Any thread.
    bool admitConnection(const QHostAddress& address);
    void releaseConnection(const QHostAddress& address);

private:
    friend class Listener;
    HttpReply dispatch(const HttpRequest& request, PgConnection& db) const;
    // On a listener thread: answers the request there or through the pool.
    void handle(HttpConnection& connection, HttpRequest&& request);
    // On a listener thread: a connection whose WebSocket handshake is still
    // unread; true when the realtime hub took it.
    bool upgradeToHub(QTcpSocket* socket);
    // On a listener thread: a socket upgraded there (none go to the hub so).
    void takeWebSocket(std::unique_ptr<QWebSocket> socket);
    std::shared_ptr<const FunctionRegistry> functions() const;
    std::shared_ptr<const QHash<QString, qint64>> bucketFileLimits(PgConnection& db) const;
    void stopListeners();
    void recordServerSettings();

    ServerConfig m_config;
    Secrets m_secrets;
    IdentityResolver m_identities;
    UserAdmin m_users;
    AuthSettings m_auth;
    mutable SignInGuard m_guard;  // counts attempts while requests are answered
    FaultInjection m_faults;
    storage::ObjectStore m_storage;
    std::unique_ptr<DbPool> m_pool;
    std::unique_ptr<PgSessionPool> m_sessions;
    mutable std::mutex m_schemaMutex;  // guards the schema and the hooks below
    std::shared_ptr<const SchemaCache> m_schema;
    std::shared_ptr<const FunctionRegistry> m_functions;
    std::shared_ptr<const QHash<QString, qint64>> m_bucketFileLimits;  // id -> file_size_limit, where set
    std::mutex m_addressMutex;
    QHash<QHostAddress, int> m_connectionsByAddress;
    std::shared_ptr<std::function<void(std::unique_ptr<QWebSocket>)>> m_webSocketHandler;
    std::mutex m_observerMutex;  // held while the observer runs
    std::function<void(const HttpRequest&)> m_requestObserver;
    mutable std::mutex m_hubMutex;  // listeners hand sockets to the hub while the server goes down
    std::unique_ptr<realtime::RealtimeHub> m_realtime;
    // The hub's own event loop: its change listener and timers run whatever
    // the thread that started the server does (a test blocked in a wait would
    // otherwise stall every delivery, and the database session that sends the
    // changes with it).
    std::unique_ptr<QThread> m_hubThread;
    std::vector<std::unique_ptr<ListenerThread>> m_listeners;
    quint16 m_port = 0;
};

} // namespace backend
