/*
 * Builds the test environment in layers: a running PostgreSQL cluster with a migrated template, a
 * database cloned from it for each TestBackend, and an HTTP server on that database inside the
 * test process. The server object can be dropped and made again, while configuration, keys, data
 * folder, recorded requests and replaced actions stay in TestBackend and carry over. An observer
 * records requests under a mutex, and the query methods filter copies of that list. Private
 * clusters are run through scripts/pg, and a cluster's address comes from the cluster.env in its
 * folder.
 */
#include "support/backend_testing.h"

#include "auth/jwt.h"
#include "db/migrations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <libpq-fe.h>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

#ifndef QORIN_DEFAULT_TEST_PG_DIR
#define QORIN_DEFAULT_TEST_PG_DIR ""
#endif

namespace backend::testing {

// An empty or malformed body gives null as well, so null does not show that the server sent valid
// JSON.
QJsonValue Response::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue::Null;
}

namespace {
// Quotes a value for a libpq connection string. Backslashes are doubled first; in the other order
// the ones put before quotes would be doubled too. For example it's becomes 'it\'s'.
QByteArray conninfoValue(const QString& value)
{
    QByteArray v = value.toUtf8();
    v.replace('\\', "\\\\");
    v.replace('\'', "\\'");
    return "'" + v + "'";
}
} // namespace

QByteArray testClusterConninfo()
{
    QString dir = qEnvironmentVariable("QORIN_TEST_PG_DIR");
    // An unset variable and an empty one both lead to the folder fixed at build time.
    if (dir.isEmpty())
        dir = QStringLiteral(QORIN_DEFAULT_TEST_PG_DIR);
    return clusterConninfo(dir);
}

namespace {
// Reads the file anew on each call, so a port that changed with a restart of the cluster is picked
// up. A missing file is taken to mean that the cluster is not running.
QHash<QString, QString> clusterEnv(const QString& dir)
{
    QFile file(dir + QStringLiteral("/cluster.env"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test cluster is not running (no " + file.fileName().toStdString() +
                                 "); run the tests through ctest, or: scripts/pg start " + dir.toStdString());
    QHash<QString, QString> env;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Splits at the first '=' only, so A=b=c gives the value b=c. Blank lines and lines
        // without a name fail the test eq > 0 and are skipped.
        const int eq = line.indexOf('=');
        if (eq > 0)
            env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return env;
}
} // namespace

QByteArray clusterConninfo(const QString& dir)
{
    const QHash<QString, QString> env = clusterEnv(dir);
    QByteArray info = "host=" + conninfoValue(env.value("PGHOST")) + " port=" + conninfoValue(env.value("PGPORT")) +
                      " user=" + conninfoValue(env.value("PGUSER", "postgres"));
    // Without a password key libpq turns to its own sources, such as the environment or a password
    // file.
    if (env.contains("PGPASSWORD"))
        info += " password=" + conninfoValue(env.value("PGPASSWORD"));
    return info;
}

void createMigratedTemplate(const QByteArray& clusterInfo)
{
    PgConnection admin(clusterInfo + " dbname=postgres");
    admin.exec("CREATE DATABASE qorin_template");
    {
        // The inner scope ends this connection before the database is used as a template:
        // PostgreSQL refuses to clone a database that has other sessions.
        PgConnection db(clusterInfo + " dbname=qorin_template");
        applyMigrations(db, bundledMigrations());
    }
    // With connections refused, no stray session can get into the template and make a later clone
    // fail.
    admin.exec("ALTER DATABASE qorin_template WITH IS_TEMPLATE true ALLOW_CONNECTIONS false");
}

// PrivateCluster -------------------------------------------------------------

PrivateCluster::PrivateCluster() : m_folder(std::make_unique<QTemporaryDir>())
{
    if (!m_folder->isValid())
        throw std::runtime_error("cannot make a folder for a private cluster");
    // the database server's own user walks through it
    QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // The order matters: conninfo() reads cluster.env, which is there only after the start.
    start();
    createMigratedTemplate(conninfo());
}

PrivateCluster::~PrivateCluster()
{
    // Stopped processes could not react to the stop script, so they are continued first.
    goOn();
    // Calls script() and ignores the result, because stop() throws on failure and an exception
    // leaving a destructor would end the test program.
    script({QStringLiteral("stop")});
}

// Runs scripts/pg with the cluster's folder as the last argument and blocks until it ends. It
// reports failure through exitCode instead of throwing; a run cut off after two minutes keeps the
// initial -1.
PrivateCluster::ScriptRun PrivateCluster::script(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QORIN_SOURCE_DIR "/scripts/pg"), QStringList(arguments) << dir());
    ScriptRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("scripts/pg did not finish within two minutes");
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    // exitCode() means something only after a normal exit, so a script ended by a signal is
    // reported as -1 and cannot pass for success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

void PrivateCluster::stop()
{
    const ScriptRun run = script({QStringLiteral("stop")});
    if (run.exitCode != 0)
        throw std::runtime_error("scripts/pg stop failed: " + run.output.toStdString());
}

// Does not make the template database; the constructor does that once, after its own start.
void PrivateCluster::start()
{
    const ScriptRun run = script({QStringLiteral("start")});
    if (run.exitCode != 0)
        throw std::runtime_error("scripts/pg start failed: " + run.output.toStdString());
}

namespace {

// The server's process (postmaster.pid's first line) and its children.
QList<pid_t> clusterProcesses(const QString& dataDir)
{
    QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const pid_t server = pid_t(pidFile.readLine().trimmed().toInt());
    // toInt() gives 0 for an unreadable line, and kill() with 0 or a negative number would signal
    // a whole process group.
    if (server <= 0)
        return {};
    // The server comes first, so hang() stops the process that forks new sessions before it stops
    // the sessions.
    QList<pid_t> all{server};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        // /proc also holds folders that are no processes, such as sys and net.
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this open; it is then simply left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the last ')' ends it
        const QByteArray line = stat.readAll();
        // Skipping the last ')' and the space after it turns "12 (a b) S 7 ..." into "S 7 ...", so
        // fields[0] is the state and fields[1] the parent's pid, here 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && pid_t(fields[1].toInt()) == server)
            all.append(pid);
    }
    return all;
}

} // namespace

void PrivateCluster::hang()
{
    for (const pid_t pid : clusterProcesses(dir() + QStringLiteral("/data")))
        ::kill(pid, SIGSTOP);
}

// SIGCONT does nothing to a process that is not stopped, so this may be called without a hang()
// before it, as the destructor does.
void PrivateCluster::goOn()
{
    for (const pid_t pid : clusterProcesses(dir() + QStringLiteral("/data")))
        ::kill(pid, SIGCONT);
}

QString PrivateCluster::dir() const { return m_folder->path() + QStringLiteral("/pg"); }

// Throws through clusterEnv() when there is no cluster.env; a file without a usable PGPORT gives
// 0.
int PrivateCluster::port() const { return clusterEnv(dir()).value(QStringLiteral("PGPORT")).toInt(); }

QByteArray PrivateCluster::conninfo() const { return clusterConninfo(dir()); }

// A signed token is header.payload.signature, and the payload is JSON in the URL-safe base64
// alphabet. Other than three parts, or a payload that is no JSON object, gives an empty object.
QJsonObject tokenClaims(const QByteArray& token)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
}

// Hands the DROP to the server and leaves: the server finishes a statement
// it has read even when its client is gone, and the test process need not
// wait for the files to go (the cluster goes away at the end of the run anyway).
static void dropDatabaseWithoutWaiting(const QByteArray& clusterInfo, const QString& database)
{
    PGconn* conn = PQconnectdb((clusterInfo + " dbname=postgres").constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        // FORCE ends sessions still open on the database, which would otherwise make the DROP
        // fail.
        const QByteArray sql = "DROP DATABASE IF EXISTS " + quoteIdentifier(database) + " WITH (FORCE)";
        if (PQsendQuery(conn, sql.constData()) == 1) {
            // PQflush() returns 1 while part of the statement is still in the client's buffer, 0
            // once it is sent and -1 on an error, so the loop ends in both of the latter cases.
            while (PQflush(conn) == 1) {
            }
        }
    }
    // Needed after a failed connection too, as libpq allocates the object either way.
    PQfinish(conn);
}

TestBackend::TestBackend() : TestBackend(Options{}) {}

TestBackend::TestBackend(const Options& options)
{
    m_clusterInfo = options.cluster ? options.cluster->conninfo() : testClusterConninfo();
    // The process id and 40 random bits keep test processes that share a cluster apart. The mask
    // limits the number to ten hex digits and the padding fills shorter ones, so a name looks like
    // t_4711_00a3f29c1e.
    m_database = QStringLiteral("t_%1_%2")
                     .arg(::getpid())
                     .arg(QRandomGenerator::system()->generate64() & 0xffffffffffULL, 10, 16, QLatin1Char('0'));
    {
        PgConnection admin(m_clusterInfo + " dbname=postgres");
        admin.exec("CREATE DATABASE " + quoteIdentifier(m_database) + " TEMPLATE qorin_template");
    }
    // This session belongs to the test and not to the server, so sql() keeps working while the
    // server is stopped.
    m_sql = std::make_unique<PgConnection>(m_clusterInfo + " dbname=" + conninfoValue(m_database));
    if (!options.setupSql.isEmpty())
        m_sql->execScript(options.setupSql);
    start(options);
}

void TestBackend::start(const Options& options)
{
    m_config = std::make_unique<ServerConfig>();
    ServerConfig& config = *m_config;
    // Port 0 asks the system for a free port; the real one replaces it below.
    config.port = 0;
    config.database = m_clusterInfo + " dbname=" + conninfoValue(m_database);
    config.dbWorkers = options.dbWorkers;
    config.listeners = options.listeners;  // a test sends a few requests at a time; each listener is a thread and a session
    config.bcryptCost = 4;  // fast; the algorithm is the same
    config.accessTokenSeconds = options.accessTokenSeconds;
    config.refreshReuseSeconds = options.refreshReuseSeconds;
    config.maxBodyBytes = options.maxBodyBytes;
    config.bodyLimits = options.bodyLimits;
    config.timeouts = options.timeouts;
    config.connectionsPerAddress = options.connectionsPerAddress;
    config.realtimeHeartbeatTimeoutMs = options.realtimeHeartbeatTimeoutMs;
    config.realtimeCheckConnections = options.realtimeCheckConnections;
    // The folder belongs to TestBackend and not to the server, so stored files outlast a restart.
    m_dataDir = std::make_unique<QTemporaryDir>();
    if (!m_dataDir->isValid())
        throw std::runtime_error("cannot make a temporary data folder");
    config.dataDir = m_dataDir->path();
    // Made once per TestBackend, so that tokens signed before a restart still verify after it.
    m_secrets = std::make_unique<Secrets>(Secrets::generate());
    serve();
    // Fixes the port the system picked, so that a later serve() listens there again and m_baseUrl
    // stays right.
    config.port = m_server->port();
    m_baseUrl = m_server->baseUrl();
}

// Used for the first start and for each restart; it reads m_config and m_secrets, which must be
// filled by then.
void TestBackend::serve()
{
    m_server = std::make_unique<Server>(*m_config, *m_secrets);
    m_server->setRequestObserver([this](const HttpRequest& request) {
        const std::lock_guard lock(m_requestsMutex);
        m_requests.append(RecordedRequest{request.method, request.path, request.query, request.body});
    });
    m_server->start();
    // A new Server does not know the replaced actions, so they are registered again each time.
    // as_const keeps the loop from detaching the hash.
    for (const EdgeFunction& function : std::as_const(m_answered))
        m_server->registerFunction(function);
}

// Until restart(), do not call createUser(), reloadSchema(), faults() or server(): they
// dereference m_server.
void TestBackend::stop()
{
    m_server.reset();
}

void TestBackend::restart()
{
    if (!m_server)
        serve();
}

void TestBackend::closeDatabase()
{
    PgConnection admin(m_clusterInfo + " dbname=postgres");
    // New sessions are refused before the present ones are ended; the other way round a client
    // could reconnect in between.
    admin.exec("ALTER DATABASE " + quoteIdentifier(m_database) + " ALLOW_CONNECTIONS false");
    // ended as a shutdown ends them: the server tells each session and closes it
    const QByteArray others = "SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid()";
    // The session behind sql() is on this database too and is ended with the rest. The admin
    // connection is on postgres and stays.
    admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", {m_database.toUtf8()});
    QDeadlineTimer deadline(kPatienceMs);
    // pg_terminate_backend() only sends a signal, so the sessions are counted until none is left.
    while (admin.exec(others, {m_database.toUtf8()}).scalar() != "0") {
        if (deadline.hasExpired())
            throw std::runtime_error("the sessions of the closed database did not end");
        QThread::msleep(20);
    }
}

// Only lets new sessions in; the ones closeDatabase() ended do not come back by themselves.
void TestBackend::reopenDatabase()
{
    PgConnection admin(m_clusterInfo + " dbname=postgres");
    admin.exec("ALTER DATABASE " + quoteIdentifier(m_database) + " ALLOW_CONNECTIONS true");
}

QList<RecordedRequest> TestBackend::requests() const
{
    const std::lock_guard lock(m_requestsMutex);
    return m_requests;
}

void TestBackend::clearRequests()
{
    const std::lock_guard lock(m_requestsMutex);
    m_requests.clear();
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// With a repeated key the first value wins. A missing key gives a null string, which compares
// equal to an empty value.
QString RecordedRequest::queryValue(const QString& key) const
{
    for (const auto& [name, value] : query)
        if (name == key)
            return value;
    return {};
}

QList<QJsonObject> TestBackend::functionCalls(const QString& function, const QString& action) const
{
    QList<QJsonObject> calls;
    for (const RecordedRequest& r : requests()) {
        // A call to /functions/v1/name has the segments functions, v1 and name; the middle one is
        // not compared.
        if (r.path.size() != 3 || r.path[0] != QLatin1String("functions") || r.path[2] != function)
            continue;
        const QJsonObject body = r.json();
        // A body without an action is listed only when the caller asks for no particular action.
        if (action.isEmpty() || body.value("action").toString() == action)
            calls.append(body);
    }
    return calls;
}

QList<RecordedRequest> TestBackend::tableRequests(const QString& table, const QByteArray& method) const
{
    QList<RecordedRequest> found;
    // The method is compared exactly, so it has to be given in capitals, as in GET.
    for (const RecordedRequest& r : requests())
        if (r.method == method && r.path.size() == 3 && r.path[0] == QLatin1String("rest") && r.path[2] == table)
            found.append(r);
    return found;
}

void TestBackend::answerAction(const QString& function, const QString& action, const QJsonObject& reply)
{
    // The handler holds its own copy of the reply, since it runs long after this call has
    // returned.
    handleAction(function, action, [reply](FunctionCall&) { return reply; });
}

void TestBackend::handleAction(const QString& function, const QString& action,
                               std::function<QJsonObject(FunctionCall&)> handler)
{
    // start from the function as earlier answers left it
    auto it = m_answered.find(function);
    // The first change to a function begins with a copy of the standard one. The name must be
    // known to the standard registry, as the result of find() is dereferenced.
    if (it == m_answered.end())
        it = m_answered.insert(function, *FunctionRegistry::standard()->find(function));
    // A reference into m_answered, so the change is remembered for the next serve().
    EdgeFunction& replaced = it.value();
    Action fixed;
    fixed.handler = std::move(handler);
    // an action asked without a user (the password reset) stays so
    if (const Action* original = replaced.find(action))
        fixed.requiresUser = original->requiresUser;
    replaced.action(action, fixed);
    // With the server stopped nothing more is needed here: restart() registers what m_answered
    // holds.
    if (m_server)
        m_server->registerFunction(replaced);
}

void TestBackend::restoreFunction(const QString& function)
{
    // Forgetting the entry matters as much as the registration below, or the next restart would
    // bring the replaced actions back.
    m_answered.remove(function);
    if (m_server)
        m_server->registerFunction(*FunctionRegistry::standard()->find(function));
}

TestBackend::~TestBackend()
{
    // The server goes first because its observer writes to m_requests under m_requestsMutex. Both
    // are declared after m_server, so by default they would be destroyed while the server still
    // existed.
    m_server.reset();
    m_sql.reset();
    dropDatabaseWithoutWaiting(m_clusterInfo, m_database);
}

QString TestBackend::dataDir() const { return m_dataDir->path(); }

void TestBackend::writeSecrets(const QString& dir) const
{
    const QList<QPair<QString, QByteArray>> files{{QStringLiteral("jwt_secret"), m_secrets->jwtSecret},
                                                 {QStringLiteral("anon_key"), m_secrets->anonKey},
                                                 {QStringLiteral("service_key"), m_secrets->serviceKey}};
    for (const auto& [name, value] : files) {
        QFile file(dir + QLatin1Char('/') + name);
        // Permissions are narrowed before the key is written, so the key does not sit in a file
        // open to other users. The extra byte in the size check is the newline.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(value + '\n') != value.size() + 1)
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
}
QString TestBackend::baseUrl() const { return m_baseUrl; }
QUrl TestBackend::url(const QString& pathAndQuery) const { return QUrl(baseUrl() + pathAndQuery); }
QByteArray TestBackend::anonKey() const { return m_secrets->anonKey; }
QByteArray TestBackend::serviceKey() const { return m_secrets->serviceKey; }

TestUser TestBackend::createUser(const QString& role, QString email, QString password, const QString& name,
                                 const QJsonObject& profile)
{
    // Counts users with a given e-mail as well, so generated names can skip numbers: if the first
    // user brings its own address, the second still gets number 2.
    ++m_userCounter;
    if (email.isEmpty())
        email = QStringLiteral("%1.%2@test.local").arg(role.toLower()).arg(m_userCounter);
    if (password.isEmpty())
        password = QStringLiteral("pw-%1-%2").arg(m_userCounter).arg(QRandomGenerator::global()->generate(), 0, 16);
    const QString displayName = name.isEmpty() ? QStringLiteral("%1 %2").arg(role).arg(m_userCounter) : name;
    UserAdmin::NewUser user{email, password, role, displayName, QString(), profile};
    // Calls the server's user operation directly on the test's own connection, so no HTTP request
    // is made and nothing shows up in requests().
    const QString id = m_server->users().createUser(*m_sql, user);
    return TestUser{id, email.toLower(), password, role, displayName};
}

Session TestBackend::signIn(const TestUser& user)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"email", user.email}, {"password", user.password}}).toJson(QJsonDocument::Compact);
    // This one does go over HTTP and is recorded; a test that counts requests may want
    // clearRequests() after signing in.
    const Response r = request("POST", "/auth/v1/token?grant_type=password", body, anonHeaders());
    if (r.status != 200)
        throw std::runtime_error("sign-in failed: " + std::to_string(r.status) + " " + r.body.toStdString());
    const QJsonObject reply = r.json().toObject();
    const QByteArray access = reply.value("access_token").toString().toUtf8();
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(access.split('.').value(1), QByteArray::Base64UrlEncoding))
            .object();
    return Session{access, reply.value("refresh_token").toString().toUtf8(),
                   reply.value("user").toObject().value("id").toString(), reply,
                   claims.value("session_id").toString()};
}

GuardClock::GuardClock(TestBackend& backend)
{
    // The lambda shares ownership of the counter, so the server can still read the time after the
    // GuardClock is gone. The counter is atomic and in milliseconds: advance(60) adds 60000.
    // serve() does not set this clock again after a restart.
    backend.server().signInGuard().setClock([now = m_now] { return now->load(); });
}

QByteArray TestBackend::signToken(const QJsonObject& claims) const
{
    return jwt::sign(claims, m_secrets->jwtSecret);
}

Headers TestBackend::headersFor(const Session& session) const
{
    return {{"apikey", anonKey()}, {"Authorization", "Bearer " + session.accessToken}};
}

// The key goes in both headers: as the apikey and, with no user signed in, as the bearer token.
Headers TestBackend::anonHeaders() const { return {{"apikey", anonKey()}, {"Authorization", "Bearer " + anonKey()}}; }

Headers TestBackend::serviceHeaders() const
{
    return {{"apikey", serviceKey()}, {"Authorization", "Bearer " + serviceKey()}};
}

Response TestBackend::request(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                              const Headers& headers, int timeoutMs)
{
    // A manager for this call alone, so no connection or cookie carries over from one request to
    // the next.
    QNetworkAccessManager manager;
    // The path and query are taken as already percent-encoded; the caller has to encode special
    // characters.
    QNetworkRequest req(QUrl::fromEncoded(baseUrl().toUtf8() + pathAndQuery.toUtf8()));
    bool typed = false;
    for (const auto& [name, value] : headers) {
        req.setRawHeader(name, value);
        if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            typed = true;
    }
    // A body without a content type is sent as JSON; a type among the given headers wins, however
    // its name is capitalised.
    if (!typed && !body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = manager.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished would not emit the signal again, and the loop would run
    // until the timer fires.
    if (!reply->isFinished())
        loop.exec();
    Response out;
    // Still unfinished here means that the timer ended the loop.
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        throw std::runtime_error("request timed out: " + method.toStdString() + " " + pathAndQuery.toStdString());
    }
    // A refused or dropped connection does not throw: the reply then has no status attribute and
    // the status is 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    // Lower-case names are what Response::header() looks up.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        out.headers.insert(name.toLower(), value);
    reply->deleteLater();
    return out;
}

PgResult TestBackend::sql(const QByteArray& statement, const PgParams& params) { return m_sql->exec(statement, params); }
void TestBackend::reloadSchema() { m_server->reloadSchema(); }
FaultInjection& TestBackend::faults() { return m_server->faults(); }
Server& TestBackend::server() { return *m_server; }

} // namespace backend::testing
