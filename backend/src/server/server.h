#pragma once

#include "auth/auth_api.h"
#include "auth/identity.h"
#include "auth/user_admin.h"
#include "db/db_pool.h"
#include "functions/fault_injection.h"
#include "functions/function_registry.h"
#include "rest/schema_cache.h"
#include "server/config.h"
#include "server/secrets.h"
#include "storage/object_store.h"

#include <QAbstractHttpServer>

#include <functional>
#include <memory>
#include <mutex>

class QWebSocket;

namespace backend {

namespace realtime {
class RealtimeHub;
}

// The local backend: the table interface, procedures, authentication and the
// edge-function gateway over HTTP, and WebSocket upgrades, on one port.
// Requests are parsed on the server thread and answered from database threads.
class Server : public QAbstractHttpServer {
    Q_OBJECT

public:
    Server(ServerConfig config, Secrets secrets, QObject* parent = nullptr);
    ~Server() override;

    // Applies migrations (unless turned off), reads the schema and listens.
    // Returns the port. Throws std::runtime_error or DbError.
    quint16 start();
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    const Secrets& secrets() const { return m_secrets; }
    const ServerConfig& config() const { return m_config; }
    const UserAdmin& users() const { return m_users; }
    FaultInjection& faults() { return m_faults; }
    DbPool& pool() { return *m_pool; }
    const storage::ObjectStore& storage() const { return m_storage; }

    // Adds (or replaces) an edge function; for set-up before requests arrive.
    void registerFunction(EdgeFunction function);

    // Sees every HTTP request on the server thread before it is answered (tests record them).
    void setRequestObserver(std::function<void(const HttpRequest&)> observer);

    // Reads the catalogue again (after tables or procedures changed).
    void reloadSchema();
    std::shared_ptr<const SchemaCache> schema() const;

    // Receives each WebSocket connection on /realtime/v1/websocket in place
    // of the realtime service (for tests of the upgrade itself).
    void setWebSocketHandler(std::function<void(std::unique_ptr<QWebSocket>)> handler);

    // Writes SUPABASE_URL and SUPABASE_ANON_KEY for the program (owner-only file).
    void writeEnvFile(const QString& path) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    HttpReply dispatch(const HttpRequest& request, PgConnection& db) const;
    void respond(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply);

    ServerConfig m_config;
    Secrets m_secrets;
    IdentityResolver m_identities;
    UserAdmin m_users;
    AuthSettings m_auth;
    FaultInjection m_faults;
    storage::ObjectStore m_storage;
    std::shared_ptr<const FunctionRegistry> m_functions;
    std::unique_ptr<DbPool> m_pool;
    mutable std::mutex m_schemaMutex;
    std::shared_ptr<const SchemaCache> m_schema;
    std::function<void(std::unique_ptr<QWebSocket>)> m_webSocketHandler;
    std::function<void(const HttpRequest&)> m_requestObserver;
    std::unique_ptr<realtime::RealtimeHub> m_realtime;
    quint16 m_port = 0;
};

} // namespace backend
