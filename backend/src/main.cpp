#include "server/config.h"
#include "server/secrets.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

namespace {
void stopOnSignal(int) { QCoreApplication::quit(); }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorin-backend"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error, help;
    const auto config = backend::parseServerFlags(QCoreApplication::arguments(), &error, &help);
    if (!config) {
        if (error.isEmpty()) {
            out << help;
            return 0;
        }
        err << "qorin-backend: " << error << "\n";
        return 2;
    }

    try {
        backend::Secrets secrets = backend::Secrets::loadOrCreate(config->dataDir);
        backend::Server server(*config, std::move(secrets));
        const quint16 port = server.start();
        if (!config->envFile.isEmpty())
            server.writeEnvFile(config->envFile);
        out << "qorin-backend listening on " << server.baseUrl() << " (port " << port << ")\n";
        out.flush();
        std::signal(SIGINT, stopOnSignal);
        std::signal(SIGTERM, stopOnSignal);
        return app.exec();
    } catch (const std::exception& e) {
        err << "qorin-backend: " << e.what() << "\n";
        return 1;
    }
}
