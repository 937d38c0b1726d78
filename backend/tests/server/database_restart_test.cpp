// The backend on a database server that stops and starts under it: the
// cluster comes back on its own port, every interface answers 503 while it is
// down, and the sessions the backend held before are replaced by themselves.
#include "support/backend_testing.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

struct Call {
    const char* name;
    QByteArray method;
    QString path;
    QByteArray body;
    Headers headers;
};

// All at once, as a program's start sends them: each listener and database
// worker then answers with a session of its own.
QList<Response> sendTogether(const TestBackend& backend, const QList<Call>& calls)
{
    QNetworkAccessManager network;
    QList<Response> answers(calls.size());
    int open = int(calls.size());
    QEventLoop loop;
    for (int i = 0; i < calls.size(); ++i) {
        QNetworkRequest request(backend.url(calls[i].path));
        for (const auto& [name, value] : calls[i].headers)
            request.setRawHeader(name, value);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = network.sendCustomRequest(request, calls[i].method, calls[i].body);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
            answers[i].status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answers[i].body = reply->readAll();
            reply->deleteLater();
            if (--open == 0)
                loop.quit();
        });
    }
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
    return answers;
}

class DatabaseRestart : public ::testing::Test {
protected:
    DatabaseRestart() : backend(options()) {}

    TestBackend::Options options()
    {
        TestBackend::Options o;
        o.cluster = &cluster;
        return o;
    }

    // What the program asks at a start: sign-in, table reads, a function, a stored file, the health probe.
    QList<Call> programStart(int copies = 1)
    {
        QList<Call> calls;
        const QByteArray signIn =
            QJsonDocument(QJsonObject{{"email", manager.email}, {"password", manager.password}}).toJson();
        const QByteArray getUser =
            QJsonDocument(QJsonObject{{"action", "getUser"}, {"data", QJsonObject{{"userId", manager.id}}}}).toJson();
        for (int i = 0; i < copies; ++i) {
            calls.append({"sign-in", "POST", "/auth/v1/token?grant_type=password", signIn, backend.anonHeaders()});
            calls.append({"table read", "GET", "/rest/v1/buildings?select=id", {}, backend.headersFor(session)});
            calls.append({"procedure", "POST", "/rest/v1/rpc/generate_elevator_id", "{}", backend.headersFor(session)});
            calls.append({"function", "POST", "/functions/v1/customer-operations", getUser, backend.headersFor(session)});
            calls.append({"stored file", "GET", "/storage/v1/object/contracts/yok.pdf", {}, backend.headersFor(session)});
            calls.append({"health", "GET", "/auth/v1/health", {}, backend.anonHeaders()});
        }
        return calls;
    }

    PrivateCluster cluster;
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    Session session = backend.signIn(manager);
};

int expectedStatus(const Call& call)
{
    return QByteArray(call.name) == "stored file" ? 404 : 200;  // the file is not there, the store is
}

} // namespace

// The fault of a restart: the sessions opened before it were ended by the
// server, and the first request on each answered 500 until the backend was
// restarted (or never, when the cluster came back on another port).
TEST_F(DatabaseRestart, TheClusterKeepsItsPortAndEveryRequestAfterTheRestartIsServed)
{
    const QList<Call> calls = programStart(4);
    QList<Response> answers = sendTogether(backend, calls);
    for (int i = 0; i < calls.size(); ++i)
        ASSERT_EQ(answers[i].status, expectedStatus(calls[i])) << calls[i].name << " " << answers[i].body.toStdString();

    const int port = cluster.port();
    cluster.stop();
    cluster.start();
    EXPECT_EQ(cluster.port(), port);

    answers = sendTogether(backend, calls);
    for (int i = 0; i < calls.size(); ++i)
        EXPECT_EQ(answers[i].status, expectedStatus(calls[i])) << calls[i].name << " " << answers[i].body.toStdString();
}

TEST_F(DatabaseRestart, WhileTheDatabaseIsDownEachInterfaceAnswers503InItsOwnFormThenServesAgain)
{
    sendTogether(backend, programStart(4));
    cluster.stop();

    const struct {
        const char* name;
        QString field;  // of the reply body that says what failed
        QJsonValue value;
    } forms[] = {
        {"sign-in", "error_code", "service_unavailable"},
        {"table read", "code", "PGRST000"},
        {"procedure", "code", "PGRST000"},
        {"function", "success", false},
        {"stored file", "error", "DatabaseUnavailable"},
        {"health", "error_code", "service_unavailable"},
    };
    const QList<Call> calls = programStart(2);
    const QList<Response> answers = sendTogether(backend, calls);
    for (int i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(answers[i].status, 503) << answers[i].body.toStdString();
        for (const auto& form : forms) {
            if (QByteArray(form.name) != calls[i].name)
                continue;
            EXPECT_EQ(answers[i].json().toObject().value(form.field), form.value) << answers[i].body.toStdString();
        }
    }

    cluster.start();
    const QList<Response> after = sendTogether(backend, calls);
    for (int i = 0; i < calls.size(); ++i)
        EXPECT_EQ(after[i].status, expectedStatus(calls[i])) << calls[i].name << " " << after[i].body.toStdString();
    const Session again = backend.signIn(manager);
    EXPECT_EQ(backend.request("GET", "/rest/v1/buildings?select=id", {}, backend.headersFor(again)).status, 200);
}

// Whatever uses the cluster connects to its port: taken by another process
// meanwhile, the start says so rather than moving the cluster under its
// clients; asked to, it moves and keeps the new port from then on.
TEST_F(DatabaseRestart, AKeptPortTakenMeanwhileStopsTheStartOrIsGivenUpWhenAsked)
{
    const int port = cluster.port();
    cluster.stop();
    {
        QTcpServer intruder;
        ASSERT_TRUE(intruder.listen(QHostAddress::LocalHost, quint16(port)));
        const PrivateCluster::ScriptRun refused = cluster.script({"start"});
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.output.contains(QStringLiteral("port %1 of the cluster").arg(port))) << refused.output.toStdString();
        EXPECT_TRUE(refused.output.contains("is taken by another process")) << refused.output.toStdString();
        EXPECT_TRUE(refused.output.contains("--move-if-taken")) << refused.output.toStdString();

        const PrivateCluster::ScriptRun moved = cluster.script({"start", "--move-if-taken"});
        ASSERT_EQ(moved.exitCode, 0) << moved.output.toStdString();
        EXPECT_NE(cluster.port(), port);
    }
    const int moved = cluster.port();
    cluster.stop();
    cluster.start();
    EXPECT_EQ(cluster.port(), moved);
}
