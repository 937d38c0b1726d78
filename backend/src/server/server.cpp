#include "server/server.h"

#include "db/migrations.h"
#include "functions/release_document.h"
#include "realtime/realtime_hub.h"
#include "rest/planner.h"
#include "rest/table_api.h"
#include "rpc/rpc_api.h"
#include "storage/storage_api.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <sys/stat.h>

namespace backend {

Server::Server(ServerConfig config, Secrets secrets, QObject* parent)
    : QAbstractHttpServer(parent), m_config(std::move(config)), m_secrets(std::move(secrets)),
      m_identities(m_secrets.jwtSecret), m_users(m_config.bcryptCost, m_config.phoneSignInDomain),
      m_auth{m_secrets.jwtSecret, m_config.accessTokenSeconds, m_config.refreshReuseSeconds},
      m_storage(m_config.dataDir.isEmpty() ? QString() : m_config.dataDir + QStringLiteral("/storage"), m_secrets.jwtSecret),
      m_functions(FunctionRegistry::standard())
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
            if (!socket)
                break;
            if (m_webSocketHandler) {
                m_webSocketHandler(std::move(socket));
            } else if (m_realtime) {
                m_realtime->accept(std::move(socket));
            } else {
                socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("realtime is not available"));
                socket.release()->deleteLater();
            }
        }
    });
}

Server::~Server()
{
    m_realtime.reset();  // closes the sockets while the server still stands
    if (m_pool)
        m_pool->shutdown();
}

quint16 Server::start()
{
    {
        PgConnection connection(m_config.database);
        connection.ensureConnected();
        if (m_config.applyMigrations)
            applyMigrations(connection, bundledMigrations());
        std::lock_guard lock(m_schemaMutex);
        m_schema = SchemaCache::load(connection);
    }
    m_pool = std::make_unique<DbPool>(m_config.database, m_config.dbWorkers);
    realtime::HubOptions hub;
    hub.heartbeatTimeoutMs = m_config.realtimeHeartbeatTimeoutMs;
    m_realtime = std::make_unique<realtime::RealtimeHub>(m_config.database, m_secrets.jwtSecret,
                                                         [this] { return schema(); }, hub);
    m_realtime->start();
    m_port = listen(m_config.listenAddress, m_config.port);
    if (m_port == 0)
        throw std::runtime_error("cannot listen on " + m_config.listenAddress.toString().toStdString() + ":" +
                                 std::to_string(m_config.port));
    return m_port;
}

QString Server::baseUrl() const
{
    QString host = m_config.listenAddress.toString();
    if (m_config.listenAddress == QHostAddress::Any || m_config.listenAddress == QHostAddress::AnyIPv4)
        host = QStringLiteral("127.0.0.1");
    if (m_config.listenAddress.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
}

void Server::registerFunction(EdgeFunction function)
{
    auto copy = std::make_shared<FunctionRegistry>(*m_functions);
    copy->add(std::move(function));
    m_functions = std::move(copy);
}

void Server::reloadSchema()
{
    PgConnection connection(m_config.database);
    auto fresh = SchemaCache::load(connection);
    {
        std::lock_guard lock(m_schemaMutex);
        m_schema = std::move(fresh);
    }
    if (m_realtime)
        m_realtime->reloadStreamedTables();
}

std::shared_ptr<const SchemaCache> Server::schema() const
{
    std::lock_guard lock(m_schemaMutex);
    return m_schema;
}

void Server::setWebSocketHandler(std::function<void(std::unique_ptr<QWebSocket>)> handler)
{
    m_webSocketHandler = std::move(handler);
}

void Server::writeEnvFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("SUPABASE_URL=" + baseUrl().toUtf8() + "\nSUPABASE_ANON_KEY=" + m_secrets.anonKey + "\n");
    // the program's network check looks up this host instead of a public one
    file.write("CONNECTIVITY_CHECK_HOST=" + QUrl(baseUrl()).host().toUtf8() + "\n");
    // the update check asks this backend for the latest release of the installer
    file.write("UPDATE_RELEASE_URL=" + baseUrl().toUtf8() + "/repos/qorin/Qorin-Release/releases/latest\n");
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

HttpRequest copyRequest(const QHttpServerRequest& request)
{
    HttpRequest out;
    out.method = methodName(request.method());
    out.rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    out.path = parsePath(out.rawPath);
    out.query = parseQueryString(request.url().query(QUrl::FullyEncoded).toUtf8());
    for (const auto& [name, value] : request.headers()) {
        const QByteArray key = name.toLower();
        auto it = out.headers.find(key);
        if (it == out.headers.end())
            out.headers.insert(key, value);
        else
            *it += ", " + value;  // repeated headers (Prefer) read as one list
    }
    out.body = request.body();
    out.remoteAddress = request.remoteAddress();
    return out;
}

HttpReply notFound()
{
    return ApiError(404, QStringLiteral("not_found"), QStringLiteral("Not found")).restReply();
}

} // namespace

HttpReply Server::dispatch(const HttpRequest& request, PgConnection& db) const
{
    const QStringList& p = request.path;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (p.size() >= 2 && p[0] == QLatin1String("auth") && p[1] == QLatin1String("v1")) {
        if (p.size() != 3)
            return notFound();
        return handleAuth(m_auth, m_identities, m_users, request, p[2], db);
    }
    if (p.size() >= 2 && p[0] == QLatin1String("rest") && p[1] == QLatin1String("v1")) {
        Identity identity;
        try {
            identity = m_identities.resolve(request, now);
        } catch (const IdentityError& e) {
            return e.asRestError().restReply();
        }
        const auto schema = this->schema();
        if (p.size() == 4 && p[2] == QLatin1String("rpc"))
            return rest::handleRpc(*schema, identity, request, p[3], db);
        if (p.size() == 3)
            return rest::handleTable(*schema, identity, request, p[2], db);
        if (p.size() > 3)
            return rest::unknownTable(p.mid(2).join(QLatin1Char('/'))).restReply();
        return notFound();
    }
    if (p.size() >= 2 && p[0] == QLatin1String("storage") && p[1] == QLatin1String("v1"))
        return storage::handleStorage(m_storage, m_identities, request, db, now);
    if (functions::isReleaseRequest(request))
        return functions::handleReleaseRequest(request, db);
    if (p.size() >= 2 && p[0] == QLatin1String("functions") && p[1] == QLatin1String("v1")) {
        Identity identity;
        try {
            identity = m_identities.resolve(request, now);
        } catch (const IdentityError& e) {
            return e.asFunctionError().functionReply();
        }
        if (p.size() != 3 || request.method != "POST") {
            if (p.size() == 3 && !m_functions->find(p[2]))
                return HttpReply::json(404, R"({"success":false,"error":"Requested function was not found"})");
            return HttpReply::json(p.size() == 3 ? 405 : 404,
                                   p.size() == 3 ? R"({"success":false,"error":"Functions are called with POST"})"
                                                 : R"({"success":false,"error":"Requested function was not found"})");
        }
        return m_functions->handle(p[2], identity, request, db, m_faults, m_users, &m_storage);
    }
    return notFound();
}

void Server::setRequestObserver(std::function<void(const HttpRequest&)> observer)
{
    m_requestObserver = std::move(observer);
}

bool Server::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    if (path == QLatin1String("/realtime/v1/websocket") &&
        request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;  // stay silent: the socket is upgraded and handed to newWebSocketConnection

    if (request.body().size() > m_config.maxBodyBytes) {
        respond(request, socket,
                HttpReply::json(413, R"({"success":false,"error":"Request body too large","code":"PGRST413","message":"Request body too large"})"));
        return true;
    }
    // Replies go out in one piece; without this, Nagle's algorithm holds the
    // tail of a large reply until the client's delayed acknowledgement.
    if (!socket->property("qorin_nodelay").toBool()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setProperty("qorin_nodelay", true);
    }
    HttpRequest copy = copyRequest(request);
    if (m_requestObserver)
        m_requestObserver(copy);
    QPointer<QTcpSocket> guard(socket);
    const QHttpServerRequest* original = &request;  // lives as long as the socket
    m_pool->run<HttpReply>(
        this,
        [this, copy = std::move(copy)](PgConnection& db) {
            try {
                return dispatch(copy, db);
            } catch (const std::exception& e) {
                qWarning("request failed: %s", e.what());
                return ApiError(500, QStringLiteral("XX000"), QStringLiteral("Internal server error")).restReply();
            }
        },
        [this, guard, original](HttpReply reply) {
            if (guard)
                respond(*original, guard.data(), reply);
        });
    return true;
}

void Server::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    respond(request, socket, notFound());
}

void Server::respond(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

} // namespace backend
