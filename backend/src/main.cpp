#include "schedule/contract_expiry_schedule.h"
#include "seed/demo_seed.h"
#include "server/config.h"
#include "server/secrets.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <malloc.h>

namespace {
void stopOnSignal(int) { QCoreApplication::quit(); }
} // namespace

int main(int argc, char** argv)
{
    // Replies of tens of kilobytes are made and freed on every listener
    // thread; with glibc's defaults each one maps and unmaps memory or trims
    // an arena, and every unmap stops all threads for a TLB flush.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Qt's own event loop rather than GLib's: GLib wakes its loop through an
    // eventfd each time a socket's write notice is turned on or off, three
    // system calls more for every reply.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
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
        if (!config->seedDemoFile.isEmpty()) {
            backend::PgConnection db(config->database);
            const auto accounts = backend::seed::seedDemoFirm(db, server.users(), &server.storage());
            // contracts seeded before their files were: they get them now
            backend::seed::storeDemoContractFiles(db, server.storage());
            if (accounts) {
                backend::seed::writeAccountsFile(config->seedDemoFile, *accounts);
                out << "demo data seeded; its " << accounts->size() << " accounts are in " << config->seedDemoFile << "\n";
            } else if (QFileInfo::exists(config->seedDemoFile)) {
                out << "demo data in place (seeded before); its accounts are in " << config->seedDemoFile << "\n";
            } else {
                err << "qorin-backend: the demo data is in place but " << config->seedDemoFile
                    << " is gone; reset the demo data for accounts with known passwords\n";
            }
        }
        if (!config->envFile.isEmpty())
            server.writeEnvFile(config->envFile);
        // contracts expire and are announced even when no program is open
        backend::ContractExpirySchedule contractExpiry(config->database);
        contractExpiry.start();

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
