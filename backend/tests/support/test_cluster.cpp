// qorin-test-cluster setup|cleanup DIR PG_SCRIPT
// The ctest fixture around every test: one private cluster per run, with the
// migrated template database "qorin_template" that tests clone.
#include "db/migrations.h"
#include "db/pg.h"
#include "support/backend_testing.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>

namespace {
int runScript(const QString& script, const QString& command, const QString& dir)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(script, {command, dir});
    if (!process.waitForFinished(120000))
        return 1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 || (args[1] != QLatin1String("setup") && args[1] != QLatin1String("cleanup"))) {
        std::fprintf(stderr, "usage: qorin-test-cluster setup|cleanup DIR PG_SCRIPT\n");
        return 2;
    }
    const QString dir = args[2];
    const QString script = args[3];
    if (args[1] == QLatin1String("cleanup"))
        return runScript(script, QStringLiteral("stop"), dir);

    // a fresh cluster each run, so the template always matches the migrations
    runScript(script, QStringLiteral("stop"), dir);
    QDir(dir + QStringLiteral("/data")).removeRecursively();
    if (runScript(script, QStringLiteral("start"), dir) != 0)
        return 1;
    qputenv("QORIN_TEST_PG_DIR", dir.toUtf8());
    try {
        backend::testing::createMigratedTemplate(backend::testing::testClusterConninfo());
        std::printf("qorin_template: %lld migrations applied\n",
                    static_cast<long long>(backend::bundledMigrations().size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qorin-test-cluster: %s\n", e.what());
        return 1;
    }
    return 0;
}
