/*
 * Builds the backend's running parts around one configuration and routes requests to them. start
 * brings up the database, the schema snapshot, the session and worker pools, the hub thread and
 * then the listeners; the destructor takes them down so that queued work is answered first. handle
 * serves paths under rest on the calling thread with a leased session and passes other requests to
 * the worker pool, and both ways meet in dispatch, which picks the interface by the leading path
 * words. Schema, function registry and bucket limits are shared as snapshots behind m_schemaMutex:
 * a reload swaps pointers while running requests keep theirs.
 */
#include "server/server.h"

#include "db/migrations.h"
#include "functions/release_document.h"
#include "realtime/broadcast_api.h"
#include "realtime/realtime_hub.h"
#include "rest/planner.h"
#include "rest/table_api.h"
#include "rpc/rpc_api.h"
#include "server/http_connection.h"
#include "server/listener.h"
#include "storage/object_keys.h"
#include "storage/storage_api.h"
#include "util/handoff.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <QWebSocket>

#include <optional>

#include <sys/stat.h>

namespace backend {

// Members are set up in the order the class declares them, so m_config and m_secrets come first
// and later ones read these members, not the parameters already moved from. An empty data folder
// stays empty, because appending to it would give a folder at the root of the file system. Pools,
// hub and listeners are made in start.
Server::Server(ServerConfig config, Secrets secrets, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_secrets(std::move(secrets)),
      m_identities(m_secrets.jwtSecret), m_users(m_config.bcryptCost, m_config.phoneSignInDomain),
      m_auth{m_secrets.jwtSecret, m_config.accessTokenSeconds, m_config.refreshReuseSeconds, m_config.recentSignInSeconds},
      m_guard(m_config.signInLimits),
      m_storage(m_config.dataDir.isEmpty() ? QString() : m_config.dataDir + QStringLiteral("/storage"), m_secrets.jwtSecret),
      m_functions(FunctionRegistry::standard())
{
}

// Also has to cope with a server whose start never ran or threw half-way, hence the null tests
// before the pool, the hub and its thread are stopped.
Server::~Server()
{
    // queued work first: its answers go to listeners that still stand
    if (m_pool)
        m_pool->shutdown();
    // Taken out first, so a socket upgraded on a listener meanwhile finds no
    // hub rather than one being destroyed.
    std::unique_ptr<realtime::RealtimeHub> hub;
    {
        std::lock_guard lock(m_hubMutex);
        hub = std::move(m_realtime);
    }
    // The hub lives on m_hubThread, so its delete runs there while that event loop still turns;
    // quit comes afterwards. release gives the pointer away, so the reset below has work only when
    // there is no hub thread.
    if (hub && m_hubThread) {
        realtime::RealtimeHub* raw = hub.release();
        runOnThreadAndWait(raw, [raw] { delete raw; });
    }
    hub.reset();
    if (m_hubThread) {
        m_hubThread->quit();
        m_hubThread->wait();
    }
    // Has to happen before the members are destroyed, as handle on a listener thread uses
    // m_sessions.
    stopListeners();
}

void Server::stopListeners()
{
    // Tells every listener to stop before the first one is destroyed. start uses this too when a
    // listener fails.
    for (auto& listener : m_listeners)
        listener->stop();
    m_listeners.clear();
}

// The order matters: migrations run before the schema is read, and both pools exist before a
// socket is opened, because handle uses them without a null test.
quint16 Server::start()
{
    auto first = std::make_unique<PgConnection>(m_config.database);
    first->ensureConnected();
    if (m_config.applyMigrations)
        applyMigrations(*first, bundledMigrations());
    {
        auto buckets = bucketFileLimits(*first);
        std::lock_guard lock(m_schemaMutex);
        // Loading under the lock holds nobody up here, as no listener exists yet. reloadSchema,
        // with requests running, loads first and locks for the swap alone.
        m_schema = SchemaCache::load(*first);
        m_bucketFileLimits = std::move(buckets);
    }
    // one session per listener at most (each answers one request at a time);
    // the first request finds this one open
    m_sessions = std::make_unique<PgSessionPool>(m_config.database, m_config.listenerCount());
    m_sessions->adopt(std::move(first));
    m_pool = std::make_unique<DbPool>(m_config.database, m_config.workerCount());
    realtime::HubOptions hub;
    hub.heartbeatTimeoutMs = m_config.realtimeHeartbeatTimeoutMs;
    hub.checkConnections = m_config.realtimeCheckConnections;
    // The smaller limit wins: a message limit of 1048576 under a maxBodyBytes of 65536 gives
    // 65536.
    hub.maxMessageBytes = int(std::min<qint64>(m_config.bodyLimits.realtimeMessage, m_config.maxBodyBytes));
    // The hub gets a callback instead of a schema, so after reloadSchema its next call returns the
    // new snapshot.
    auto realtime = std::make_unique<realtime::RealtimeHub>(m_config.database, m_secrets.jwtSecret,
                                                            [this] { return schema(); }, hub);
    m_hubThread = std::make_unique<QThread>();
    m_hubThread->setObjectName(QStringLiteral("realtime hub"));
    // Moved before start runs, because QObjects created in start belong to the thread that creates
    // them.
    realtime->moveToThread(m_hubThread.get());
    m_hubThread->start();
    // An exception must not escape into the other thread's event loop, so it is carried back in an
    // exception_ptr. The lambda may hold references to these locals because the call waits for it
    // to finish.
    std::exception_ptr failure;
    runOnThreadAndWait(realtime.get(), [&realtime, &failure] {
        try {
            realtime->start();
        } catch (...) {
            failure = std::current_exception();
            realtime.reset();  // on its own thread, where its listener lives
        }
    });
    if (failure) {
        // The hub is already destroyed here. Resetting the thread leaves the destructor neither
        // hub nor thread to stop.
        m_hubThread->quit();
        m_hubThread->wait();
        m_hubThread.reset();
        std::rethrow_exception(failure);
    }
    {
        // Published after a successful start, so upgradeToHub and reloadSchema find either no hub
        // or a started one.
        std::lock_guard lock(m_hubMutex);
        m_realtime = std::move(realtime);
    }

    quint16 port = 0;
    const std::vector<int> sockets =
        openSharedListeningSockets(m_config.listenAddress, m_config.port, m_config.listenerCount(), &port);
    for (int fd : sockets)
        m_listeners.push_back(std::make_unique<ListenerThread>(*this, fd));
    for (auto& listener : m_listeners) {
        // One failing listener stops those already running, so a failed start leaves none behind.
        if (!listener->startListening()) {
            stopListeners();
            throw std::runtime_error("cannot listen on " + m_config.listenAddress.toString().toStdString() + ":" +
                                     std::to_string(port));
        }
    }
    m_port = port;
    // Comes after m_port is set, since baseUrl puts that port into the recorded origins.
    recordServerSettings();
    return m_port;
}

// Uses a connection of its own, as the first one belongs to the session pool by now. A DbError is
// logged and start still succeeds.
void Server::recordServerSettings()
{
    // the addresses our storage is reached at, for the checks of stored file addresses
    QStringList origins{baseUrl()};
    if (m_config.listenAddress.isLoopback() || m_config.listenAddress == QHostAddress::Any ||
        m_config.listenAddress == QHostAddress::AnyIPv4)
        origins << QStringLiteral("http://localhost:%1").arg(m_port) << QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    try {
        PgConnection db(m_config.database);
        for (const QString& origin : origins)
            db.exec("INSERT INTO internal.storage_origins (origin) VALUES ($1) "
                    "ON CONFLICT (origin) DO UPDATE SET recorded_at = now()",
                    {origin.toUtf8()});
        // procedures that open accounts make phone sign-in addresses with it
        db.exec("INSERT INTO internal.server_settings (key, value) VALUES ('phone_sign_in_domain', $1) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = now()",
                {m_config.phoneSignInDomain.toUtf8()});
    } catch (const DbError& e) {
        qWarning("cannot record the storage origins and sign-in domain: %s", qPrintable(e.error().message));
    }
}

QString Server::baseUrl() const
{
    // Needs the port from start; until then m_port is 0. A wildcard address is nothing a client
    // can connect to, so it is replaced by the loopback address.
    QString host = m_config.listenAddress.toString();
    if (m_config.listenAddress == QHostAddress::Any || m_config.listenAddress == QHostAddress::AnyIPv4)
        host = QStringLiteral("127.0.0.1");
    // Brackets separate the colons of an IPv6 address from the one before the port: ::1 with port
    // 8000 becomes [::1]:8000.
    if (m_config.listenAddress.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
}

void Server::registerFunction(EdgeFunction function)
{
    // Changes a copy and swaps the pointer, so calls running on the old registry are undisturbed.
    // The lock spans the copying too; otherwise two registrations at once could start from the
    // same registry and one would be lost.
    std::lock_guard lock(m_schemaMutex);
    auto copy = std::make_shared<FunctionRegistry>(*m_functions);
    copy->add(std::move(function));
    m_functions = std::move(copy);
}

std::shared_ptr<const FunctionRegistry> Server::functions() const
{
    std::lock_guard lock(m_schemaMutex);
    return m_functions;
}

// Loads everything before locking, so requests wait for two pointer moves and not for catalogue
// queries. If a load throws, the old snapshots stay in use.
void Server::reloadSchema()
{
    PgConnection connection(m_config.database);
    auto fresh = SchemaCache::load(connection);
    auto buckets = bucketFileLimits(connection);
    // statements prepared against the old tables are prepared again
    PgConnection::forgetPreparedStatements();
    {
        std::lock_guard lock(m_schemaMutex);
        m_schema = std::move(fresh);
        m_bucketFileLimits = std::move(buckets);
    }
    // m_schemaMutex is free again by now. That matters because the hub's callback takes it through
    // schema(), possibly on the hub thread while this one waits.
    std::lock_guard lock(m_hubMutex);
    if (m_realtime) {
        realtime::RealtimeHub* hub = m_realtime.get();
        // A wait for the current thread would never end, so a call made on the hub thread reloads
        // directly.
        if (hub->thread() == QThread::currentThread())
            hub->reloadStreamedTables();
        else
            runOnThreadAndWait(hub, [hub] { hub->reloadStreamedTables(); });
    }
}

std::shared_ptr<const SchemaCache> Server::schema() const
{
    // The caller's pointer keeps this snapshot alive after a reload has replaced it.
    std::lock_guard lock(m_schemaMutex);
    return m_schema;
}

// Decides from the method and path alone. An empty path falls through to the rest limit, because
// value() returns an empty string for an index out of range.
qint64 Server::bodyLimitFor(const HttpRequest& head) const
{
    const BodyLimits& limits = m_config.bodyLimits;
    const QStringList& p = head.path;
    const QString area = p.value(0);
    if (area == QLatin1String("auth"))
        return limits.auth;

    std::shared_ptr<const QHash<QString, qint64>> buckets;
    {
        std::lock_guard lock(m_schemaMutex);
        buckets = m_bucketFileLimits;
    }
    // No value means the bucket is not in the snapshot. A bucket without a limit of its own is in
    // it, with the general file limit.
    const auto fileLimit = [&](const QString& bucket) -> std::optional<qint64> {
        if (buckets && buckets->contains(bucket))
            return buckets->value(bucket);
        return std::nullopt;
    };
    if (area == QLatin1String("functions")) {
        const QString bucket = limits.fileFunctions.value(p.value(2));
        // Allows for the file as base64, four characters for each started group of three bytes: a
        // limit of 10 bytes gives (10 + 2) / 3 * 4 = 16, plus the envelope. max keeps a small
        // bucket from lowering the general functions limit.
        if (const std::optional<qint64> file = bucket.isEmpty() ? std::nullopt : fileLimit(bucket))
            return std::max(limits.functions, (*file + 2) / 3 * 4 + limits.fileEnvelope);
        return limits.functions;
    }
    static const QStringList storageRequests{QStringLiteral("list"), QStringLiteral("sign"), QStringLiteral("move"),
                                             QStringLiteral("copy")};
    // The size test comes first because p[3] is read after it.
    if (area == QLatin1String("storage") && (head.method == "POST" || head.method == "PUT") && p.size() > 4 &&
        !storageRequests.contains(p[3])) {
        // an upload names its bucket after "object" and at most two words
        // of its own ("upload/sign/<bucket>/..."); lists, links and moves are small
        for (qsizetype i = 3; i < std::min<qsizetype>(p.size() - 1, 6); ++i)
            if (const std::optional<qint64> file = fileLimit(p[i]))
                return *file + limits.storageFraming;
        return limits.storageFile + limits.storageFraming;
    }
    return limits.rest;
}

// start and reloadSchema take this snapshot, so a limit changed in storage.buckets counts from the
// next reload.
std::shared_ptr<const QHash<QString, qint64>> Server::bucketFileLimits(PgConnection& db) const
{
    auto limits = std::make_shared<QHash<QString, qint64>>();
    const PgResult r = db.exec("SELECT id, file_size_limit FROM storage.buckets");
    for (int row = 0; row < r.rows(); ++row)
        limits->insert(r.text(row, 0),
                       r.isNull(row, 1) ? m_config.bodyLimits.storageFile : r.text(row, 1).toLongLong());
    return limits;
}

namespace {
// IPv4 clients of a dual-stack socket come as ::ffff:a.b.c.d: one address either way.
QHostAddress plainAddress(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}
} // namespace

bool Server::admitConnection(const QHostAddress& address)
{
    // Test and count share one lock, so two connections arriving together cannot both take the
    // last place. With a limit of 2, two calls return true and a third false until
    // releaseConnection lowers the count.
    std::lock_guard lock(m_addressMutex);
    int& open = m_connectionsByAddress[plainAddress(address)];
    if (open >= m_config.connectionsPerAddress)
        return false;
    ++open;
    return true;
}

void Server::releaseConnection(const QHostAddress& address)
{
    std::lock_guard lock(m_addressMutex);
    const auto it = m_connectionsByAddress.find(plainAddress(address));
    if (it == m_connectionsByAddress.end())
        return;
    // Erasing at zero keeps addresses without open connections from piling up in the table.
    if (--*it <= 0)
        m_connectionsByAddress.erase(it);
}

void Server::setWebSocketHandler(std::function<void(std::unique_ptr<QWebSocket>)> handler)
{
    std::lock_guard lock(m_schemaMutex);
    // An empty function removes the handler. The shared pointer lets a handler that is replaced
    // meanwhile live on until a call already posted by takeWebSocket has run.
    m_webSocketHandler = handler ? std::make_shared<std::function<void(std::unique_ptr<QWebSocket>)>>(std::move(handler))
                                 : nullptr;
}

bool Server::upgradeToHub(QTcpSocket* socket)
{
    {
        std::lock_guard lock(m_schemaMutex);
        if (m_webSocketHandler)
            return false;  // upgraded on the listener, for the handler
    }
    // Held through the upgrade call. The destructor takes the hub out under the same mutex, so it
    // cannot disappear between the test and the call.
    std::lock_guard lock(m_hubMutex);
    if (!m_realtime)
        return false;
    m_realtime->upgrade(socket);
    return true;
}

void Server::takeWebSocket(std::unique_ptr<QWebSocket> socket)
{
    std::shared_ptr<std::function<void(std::unique_ptr<QWebSocket>)>> handler;
    {
        std::lock_guard lock(m_schemaMutex);
        handler = m_webSocketHandler;
    }
    if (handler) {
        // Ownership crosses to the server's thread as a raw pointer, because a lambda holding a
        // unique_ptr could not be copied. It is wrapped again just before the handler gets it.
        QWebSocket* raw = socket.release();
        postTo(this, [handler, raw] { (*handler)(std::unique_ptr<QWebSocket>(raw)); });
        return;
    }
    // Without a handler the client is told to go away. deleteLater leaves the deletion to the
    // socket's event loop, after the current call has returned.
    socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("realtime is not available"));
    socket.release()->deleteLater();
}

// Call after start, as the addresses written contain m_port. QSaveFile fills a temporary file and
// puts it in place on commit, so a failed write leaves the previous file as it was.
void Server::writeEnvFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Set before the first write, so the key is not in the file while wider permissions apply.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("SUPABASE_URL=" + baseUrl().toUtf8() + "\nSUPABASE_ANON_KEY=" + m_secrets.anonKey + "\n");
    // the program's network check looks up this host instead of a public one
    file.write("CONNECTIVITY_CHECK_HOST=" + QUrl(baseUrl()).host().toUtf8() + "\n");
    // the update check asks this backend for the latest release of the installer
    file.write("UPDATE_RELEASE_URL=" + baseUrl().toUtf8() + "/repos/qorin/Qorin-Release/releases/latest\n");
    // commit also fails when an earlier write did, which is why the writes above are not checked
    // one by one.
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

namespace {

HttpReply notFound()
{
    return ApiError(404, QStringLiteral("not_found"), QStringLiteral("Not found")).restReply();
}

bool startsWith(const QStringList& path, const char* area)
{
    return path.size() >= 2 && path[0] == QLatin1String(area) && path[1] == QLatin1String("v1");
}

// A request the database could not serve (down, restarting, not yet up),
// answered as each interface answers it: 503, so the program counts the
// server out of reach until it serves again, not as a failure of the request.
HttpReply databaseUnavailable(const QStringList& path)
{
    const QString message = QStringLiteral("Could not connect to the database");
    if (startsWith(path, "auth"))
        return ApiError(503, QStringLiteral("service_unavailable"), message).authReply();
    if (startsWith(path, "functions"))
        return ApiError(503, QString(), message).functionReply();
    if (startsWith(path, "storage"))
        return storage::StorageError(503, QStringLiteral("DatabaseUnavailable"), message).reply();
    // Paths outside the three areas above end here as well, the realtime broadcast among them.
    return ApiError(503, QStringLiteral("PGRST000"), message).restReply();
}

// Whether the authentication service, and the database behind it, serve.
HttpReply health(PgConnection& db)
{
    // The query is the real check: the 200 below is reached only after the database has answered.
    db.exec("SELECT 1");
    return HttpReply::json(200, R"({"name":"auth","description":"the authentication service and its database serve"})");
}

} // namespace

HttpReply Server::dispatch(const HttpRequest& request, PgConnection& db) const
{
    const QStringList& p = request.path;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (p.size() >= 2 && p[0] == QLatin1String("auth") && p[1] == QLatin1String("v1")) {
        if (p.size() != 3)
            return notFound();
        if (p[2] == QLatin1String("health") && (request.method == "GET" || request.method == "HEAD"))
            return health(db);
        return handleAuth(m_auth, m_identities, m_users, m_guard, request, p[2], db);
    }
    if (p.size() >= 2 && p[0] == QLatin1String("rest") && p[1] == QLatin1String("v1")) {
        Identity identity;
        try {
            identity = m_identities.resolve(request, now);
        } catch (const IdentityError& e) {
            return e.asRestError().restReply();
        }
        // Kept in a local for the whole request: the handlers get a bare reference, and
        // reloadSchema may drop the server's own pointer meanwhile.
        const auto schema = this->schema();
        // rest/v1/rpc/f calls procedure f, rest/v1/t addresses table t, rest/v1/a/b is answered as
        // the unknown table a/b, and rest/v1 alone gets the general 404.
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
    if (p.size() >= 4 && p[0] == QLatin1String("realtime") && p[1] == QLatin1String("v1") &&
        p[2] == QLatin1String("api") && p[3] == QLatin1String("broadcast"))
        return realtime::handleBroadcastApi(m_identities, request, db, now,
                                            [this](QList<realtime::RealtimeHub::ApiBroadcast> messages) {
                                                // The lock keeps the hub in place during the call.
                                                // With no hub, before start or during shutdown, the
                                                // messages are dropped.
                                                std::lock_guard lock(m_hubMutex);
                                                if (m_realtime)
                                                    m_realtime->broadcastFromApi(std::move(messages));
                                            });
    if (functions::isReleaseRequest(request))
        return functions::handleReleaseRequest(request, db);
    if (p.size() >= 2 && p[0] == QLatin1String("functions") && p[1] == QLatin1String("v1")) {
        Identity identity;
        try {
            identity = m_identities.resolve(request, now);
            // A request about to be refused has its identity settled first, so a bad token is
            // answered with the identity error and not with 404 or 405.
            if (p.size() != 3 || request.method != "POST")
                identity = IdentityResolver::current(identity, db);
        } catch (const IdentityError& e) {
            return e.asFunctionError().functionReply();
        }
        if (p.size() != 3 || request.method != "POST") {
            // An unknown name gets 404 whatever the method; 405 is left for a known function
            // called with something other than POST.
            if (p.size() == 3 && !functions()->find(p[2]))
                return HttpReply::json(404, R"({"success":false,"error":"Requested function was not found"})");
            return HttpReply::json(p.size() == 3 ? 405 : 404,
                                   p.size() == 3 ? R"({"success":false,"error":"Functions are called with POST"})"
                                                 : R"({"success":false,"error":"Requested function was not found"})");
        }
        // The temporary shared pointer from functions() lasts to the end of this statement, so the
        // registry outlives the call even if registerFunction swaps it.
        return functions()->handle(p[2], identity, request, db, m_faults, m_users, &m_storage,
                                   &m_guard);
    }
    return notFound();
}

void Server::setRequestObserver(std::function<void(const HttpRequest&)> observer)
{
    // Waits for an observer call in progress. The mutex is not recursive, so an observer must not
    // call this from inside itself.
    std::lock_guard lock(m_observerMutex);
    m_requestObserver = std::move(observer);
}

void Server::handle(HttpConnection& connection, HttpRequest&& request)
{
    {
        std::lock_guard lock(m_observerMutex);
        if (m_requestObserver)
            m_requestObserver(request);
    }
    // Shared by both routes below. An exception becomes a 500, and if the session turns out to be
    // broken that reply is replaced by the 503 of the interface called; a 503 already given stays.
    auto answer = [this](const HttpRequest& r, PgConnection& db) {
        HttpReply reply;
        try {
            reply = dispatch(r, db);
        } catch (const std::exception& e) {
            qWarning("request failed: %s", e.what());
            reply = ApiError(500, QStringLiteral("XX000"), QStringLiteral("Internal server error")).restReply();
        }
        // whichever step met the lost database, the session says so
        if (reply.status >= 500 && reply.status != 503 && db.isBroken())
            reply = databaseUnavailable(r.path);
        return reply;
    };
    // The table interface and procedures: here, on a shared session.
    if (!request.path.isEmpty() && request.path[0] == QLatin1String("rest")) {
        HttpReply reply;
        {
            // The lease ends with this block, so the session is back in the pool before respond
            // runs.
            const PgSessionPool::Lease session = m_sessions->acquire();
            reply = answer(request, *session);
        }
        connection.respond(reply);
        return;
    }
    // The connection can go away while a worker is busy; the QPointer is then null and the answer
    // is dropped. The request moves into the job, so nothing here may read it afterwards.
    QPointer<HttpConnection> to(&connection);
    m_pool->run<HttpReply>(
        &connection, [answer, request = std::move(request)](PgConnection& db) { return answer(request, db); },
        [to](HttpReply reply) {
            if (to)
                to->respond(reply);
        });
}

} // namespace backend
