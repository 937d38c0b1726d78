#pragma once

// Test support for everything that talks to the local backend: each
// TestBackend is a fresh database cloned from the migrated template of the
// test cluster (started once per ctest run by the qorin_pg fixture) and a
// server on 127.0.0.1, port 0, in this process and thread. Keep the event
// loop running (test::waitFor, QSignalSpy::wait, TestBackend::request) while
// the code under test waits for replies.
//
//   backend::testing::TestBackend backend;
//   auto manager = backend.createUser("manager");
//   auto session = backend.signIn(manager);           // access and refresh token
//   auto reply = backend.request("GET", "/rest/v1/buildings", {}, backend.headersFor(session));
//   backend.sql("SELECT count(*) FROM public.buildings").scalar();
//
// The cluster is found through QORIN_TEST_PG_DIR (set by ctest), else the
// build tree's test-pg folder; its cluster.env names host, port and user.

#include "db/pg.h"
#include "server/server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

class QTemporaryDir;

namespace backend::testing {

// How long a test waits for something that must happen: long enough for a
// very busy machine, as only a failing test waits it out.
inline constexpr int kPatienceMs = 30000;

struct TestUser {
    QString id;
    QString email;
    QString password;
    QString role;  // technician, manager, buildingManager
    QString name;
};

struct Session {
    QByteArray accessToken;
    QByteArray refreshToken;
    QString userId;
    QJsonObject reply;  // the whole token reply
    QString sessionId;  // the session_id claim of the access token
};

struct Response {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // names lower case

    QJsonValue json() const;  // body parsed (an object, a list, or null)
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QStringList path;                       // decoded segments: {"rest", "v1", "buildings"}
    QList<QPair<QString, QString>> query;   // decoded
    QByteArray body;

    QJsonObject json() const;               // the body as an object (empty when it is none)
    QString queryValue(const QString& key) const;
};

// A PostgreSQL cluster of the test's own, made with scripts/pg in a
// temporary folder and given the migrated template, for tests that stop and
// start the database server itself: the run's shared cluster must never see
// that. It stops, and its folder goes, with it.
class PrivateCluster {
public:
    PrivateCluster();  // throws when the cluster cannot be made
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    struct ScriptRun {
        int exitCode = -1;
        QString output;  // what it wrote, both streams
    };
    // scripts/pg with these arguments before the folder ("start", "--move-if-taken").
    ScriptRun script(const QStringList& arguments) const;
    // scripts/pg stop and start; both fail the test (throw) unless the script succeeds.
    void stop();
    void start();
    // The database server and all its processes stopped (SIGSTOP) where they
    // are: connections stay open and nothing answers. goOn continues them.
    void hang();
    void goOn();

    QString dir() const;  // the cluster's folder
    // From cluster.env as the last start wrote it.
    int port() const;
    QByteArray conninfo() const;  // without dbname

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

class TestBackend {
public:
    struct Options {
        QByteArray setupSql;             // run (as owner) before the server reads the schema
        const PrivateCluster* cluster = nullptr;  // where the database is made; the run's shared cluster when none
        int accessTokenSeconds = 3600;
        int refreshReuseSeconds = 10;
        qint64 maxBodyBytes = 256LL * 1024 * 1024;
        BodyLimits bodyLimits;
        ConnectionTimeouts timeouts;
        int connectionsPerAddress = 256;
        int realtimeHeartbeatTimeoutMs = 60000;
        int realtimeCheckConnections = 0;  // 0: the server's own choice
        int dbWorkers = 4;                 // threads (and sessions) of the edge actions and storage
        int listeners = 4;                 // threads (and sessions) of the table interface
    };

    TestBackend();
    explicit TestBackend(const Options& options);
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    QString baseUrl() const;              // http://127.0.0.1:<port>
    QUrl url(const QString& pathAndQuery) const;
    QByteArray anonKey() const;
    QByteArray serviceKey() const;

    // A user through the internal user operation (sign-in data and profile).
    // Empty e-mail or password are generated.
    TestUser createUser(const QString& role, QString email = {}, QString password = {}, const QString& name = {},
                        const QJsonObject& profile = {});
    // Password sign-in over HTTP; fails the test (throws) unless it succeeds.
    Session signIn(const TestUser& user);
    // A token signed with the server's secret, with any claims (expired ones included).
    QByteArray signToken(const QJsonObject& claims) const;

    // apikey + Authorization for a session, the anonymous key or the service key.
    Headers headersFor(const Session& session) const;
    Headers anonHeaders() const;
    Headers serviceHeaders() const;

    // A blocking HTTP request (runs the event loop meanwhile).
    Response request(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                     const Headers& headers = {}, int timeoutMs = 30000);

    // Every request the server has received, in order (what a program under
    // test asked for: which function and action, which table, how often).
    // A copy: the listener threads record while the test reads.
    QList<RecordedRequest> requests() const;
    void clearRequests();
    // The bodies of the calls of an edge function, of one action when given.
    QList<QJsonObject> functionCalls(const QString& function, const QString& action = {}) const;
    // The requests of the table interface on a table with that method.
    QList<RecordedRequest> tableRequests(const QString& table, const QByteArray& method = "GET") const;
    // Makes one action of a function answer with the given reply (the gateway
    // adds success true when the reply has no success key); its other actions
    // keep working. An action asked without a user stays so; role rules are dropped.
    void answerAction(const QString& function, const QString& action, const QJsonObject& reply);
    // The same with a handler of the test's own (it runs on a database thread).
    void handleAction(const QString& function, const QString& action,
                      std::function<QJsonObject(FunctionCall&)> handler);
    // Gives a function back all its standard actions.
    void restoreFunction(const QString& function);

    // SQL as the database owner (no row rules), for setting up and checking.
    PgResult sql(const QByteArray& statement, const PgParams& params = {});
    void reloadSchema();
    FaultInjection& faults();
    Server& server();
    // Takes the server down as a lost backend goes: the port closes and open
    // connections and sockets drop (the database stays). restart() brings it
    // back on the same port with the same keys, data and answered actions;
    // injected faults do not survive it.
    void stop();
    void restart();
    bool isRunning() const { return m_server != nullptr; }
    // The test's database goes away as it does when the database server
    // restarts, the shared cluster untouched: its sessions are ended at once
    // and new ones refused until reopenDatabase().
    void closeDatabase();
    void reopenDatabase();
    const QString& databaseName() const { return m_database; }
    // The server's data folder (a fresh temporary folder): stored objects live under storage/.
    QString dataDir() const;
    // The server's keys as its program reads them from a data folder (a
    // second server on the same keys: BackendProcess).
    void writeSecrets(const QString& dir) const;

private:
    void start(const Options& options);
    void serve();

    QString m_database;
    QByteArray m_clusterInfo;  // conninfo without dbname
    std::unique_ptr<PgConnection> m_sql;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<ServerConfig> m_config;  // port fixed once the server first listened
    std::unique_ptr<Secrets> m_secrets;
    QString m_baseUrl;
    int m_userCounter = 0;
    mutable std::mutex m_requestsMutex;
    QList<RecordedRequest> m_requests;
    QHash<QString, EdgeFunction> m_answered;  // functions with actions answered by answerAction
};

// The payload of a token, unverified (for looking at claims in tests).
QJsonObject tokenClaims(const QByteArray& token);

// The clock of a server's sign-in guard, set to a fixed instant and moved on
// by the test instead of waiting out a window.
class GuardClock {
public:
    explicit GuardClock(TestBackend& backend);
    void advance(qint64 seconds) { *m_now += seconds * 1000; }

private:
    std::shared_ptr<std::atomic<qint64>> m_now = std::make_shared<std::atomic<qint64>>(1'800'000'000'000);
};

// Connection string (without dbname) of the test cluster; throws when it is not running.
QByteArray testClusterConninfo();
// The same for the cluster whose cluster.env is in that folder.
QByteArray clusterConninfo(const QString& dir);
// Makes the template database "qorin_template" in a running cluster: the migrations, then closed to connections.
void createMigratedTemplate(const QByteArray& clusterInfo);

} // namespace backend::testing
