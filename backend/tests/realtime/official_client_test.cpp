// The realtime socket as the hosted service's own JavaScript client speaks
// it. The client comes from the npm registry into a folder of the build
// (never into the repository) the first time a test needs it.
#include "support/backend_testing.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

const char* const kClientPackages[] = {"@supabase/supabase-js@2.120.0", "ws@8.23.3"};

QString clientDir() { return QStringLiteral(QORIN_JS_CLIENT_DIR); }

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end while the event loop turns.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QORIN_JS_CLIENT_DIR"), clientDir());
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    ProgramRun run;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "timed out; ";
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err += process.readAllStandardError() + process.errorString().toUtf8();
    return run;
}

// Installs the client once per build folder; other test processes wait on the lock.
QString installClient()
{
    QDir().mkpath(clientDir());
    QLockFile lock(clientDir() + QStringLiteral("/.install.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return QStringLiteral("cannot lock the client folder");
    const QString marker = clientDir() + QStringLiteral("/.installed");
    QStringList wanted;
    for (const char* package : kClientPackages)
        wanted.append(QString::fromLatin1(package));
    QFile done(marker);
    if (done.open(QIODevice::ReadOnly) && QString::fromUtf8(done.readAll()) == wanted.join(' '))
        return {};
    done.close();
    const ProgramRun npm = runProgram(QStringLiteral("npm"),
                               QStringList{QStringLiteral("install"), QStringLiteral("--no-audit"),
                                           QStringLiteral("--no-fund"), QStringLiteral("--loglevel=error"),
                                           QStringLiteral("--prefix"), clientDir()} +
                                   wanted,
                               280000);
    if (npm.exitCode != 0)
        return QStringLiteral("npm install failed: ") + QString::fromUtf8(npm.err);
    if (!done.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + marker;
    done.write(wanted.join(' ').toUtf8());
    return {};
}

} // namespace

TEST(RealtimeOfficialClient, ABroadcastComesBackToItsSenderExactlyWhenItJoinedWithSelf)
{
    const QString installFailure = installClient();
    ASSERT_TRUE(installFailure.isEmpty()) << installFailure.toStdString();
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    const struct {
        const char* vsn;
        bool self;
    } cases[] = {{"1.0.0", true}, {"2.0.0", true}, {"1.0.0", false}, {"2.0.0", false}};
    int n = 0;
    for (const auto& c : cases) {
        const QString label = QStringLiteral("vsn %1, self %2").arg(QLatin1String(c.vsn)).arg(c.self);
        const ProgramRun run = runProgram(
            QStringLiteral("node"),
            {QStringLiteral(QORIN_BACKEND_TEST_DIR "/realtime/official_client_broadcast.mjs"), backend.baseUrl(),
             QString::fromUtf8(backend.anonKey()), QString::fromUtf8(manager.accessToken),
             QStringLiteral("room-%1").arg(++n), QString::fromLatin1(c.vsn),
             c.self ? QStringLiteral("true") : QStringLiteral("false")},
            60000);
        ASSERT_EQ(run.exitCode, 0) << label.toStdString() << ": " << run.out.toStdString() << run.err.toStdString();
        const QJsonObject result = QJsonDocument::fromJson(run.out.trimmed().split('\n').last()).object();
        EXPECT_EQ(result["sendStatus"].toString(), "ok") << label.toStdString();
        EXPECT_TRUE(result["listenerHeard"].toBool()) << label.toStdString();
        EXPECT_EQ(result["senderHeardItself"].toBool(), c.self) << label.toStdString();
        if (c.self) {
            const QJsonObject received = result["received"].toObject();
            EXPECT_EQ(received["event"].toString(), "ping") << label.toStdString();
            EXPECT_EQ(received["payload"].toObject(), (QJsonObject{{"n", 1}, {"place", "Kadıköy"}})) << label.toStdString();
        }
    }
}
