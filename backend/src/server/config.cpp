/*
 * Turns the command line into a ServerConfig and works out the thread counts that were left open.
 * parseServerFlags() checks the flags one after another and stops at the first mistake, so the
 * caller gets one message at a time. Fields without a flag keep the defaults of the struct.
 */
#include "server/config.h"

#include <QCommandLineParser>

#include <QThread>

namespace backend {

namespace {
// At least 1, so that the counts derived from it cannot be zero or negative.
int cores() { return std::max(1, QThread::idealThreadCount()); }
} // namespace

// With 8 cores and neither flag given, this yields 8 workers and listenerCount() yields 16.
int ServerConfig::workerCount() const { return dbWorkers > 0 ? dbWorkers : cores(); }
// Two per core: a listener waits on the database for part of each request.
int ServerConfig::listenerCount() const { return listeners > 0 ? listeners : 2 * cores(); }

std::optional<ServerConfig> parseServerFlags(const QStringList& arguments, QString* error, QString* help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local backend: table interface, authentication, procedures and functions on PostgreSQL."));
    parser.addHelpOption();
    const QCommandLineOption listen({"l", "listen"}, "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1");
    const QCommandLineOption port({"p", "port"}, "Port to listen on; 0 picks a free one (default 54321).", "port", "54321");
    const QCommandLineOption database({"d", "database"}, "PostgreSQL connection string or URL.", "conninfo");
    const QCommandLineOption dataDir("data-dir", "Folder for the backend's secrets and files (required).", "dir");
    const QCommandLineOption envFile("write-env", "Write the URL and the anonymous key to this file.", "file");
    const QCommandLineOption workers("db-workers", "Worker threads for edge functions, sign-in and storage, one database "
                                                   "connection each (default: one per core).", "n");
    const QCommandLineOption listeners("listeners", "Listener threads sharing the port, and the most database "
                                                    "sessions they keep open (default: two per core).", "n");
    const QCommandLineOption maxBody("max-body-mb", "Largest request body in MiB (default 256).", "mib", "256");
    const QCommandLineOption perAddress("connections-per-address",
                                        "Open connections one client address may hold (default 256).", "n", "256");
    const QCommandLineOption tokenSeconds("jwt-expiry", "Access token lifetime in seconds (default 3600).", "s", "3600");
    const QCommandLineOption noMigrations("no-migrations", "Do not apply migrations at start.");
    const QCommandLineOption seedDemo("seed-demo", "Seed the demo firm unless done before; write its accounts to this file.",
                                      "file");
    parser.addOptions({listen, port, database, dataDir, envFile, workers, listeners, maxBody, perAddress, tokenSeconds,
                       noMigrations, seedDemo});

    // parse() only reports a mistake, where QCommandLineParser::process() would print it and end
    // the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    *help = parser.helpText();
    // Comes before the checks of required flags, so that --help works without --database and
    // --data-dir.
    if (parser.isSet("help")) {
        error->clear();
        return std::nullopt;
    }

    ServerConfig config;
    // Takes numeric IPv4 and IPv6 addresses; a host name is not looked up but refused.
    if (!config.listenAddress.setAddress(parser.value(listen))) {
        *error = QStringLiteral("--listen: not an IP address: %1").arg(parser.value(listen));
        return std::nullopt;
    }
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // The range is checked before the cast to 16 bits, which would silently turn 70000 into 4464.
    if (!ok || portValue > 65535) {
        *error = QStringLiteral("--port: not a port number: %1").arg(parser.value(port));
        return std::nullopt;
    }
    config.port = quint16(portValue);
    if (!parser.isSet(database)) {
        *error = QStringLiteral("--database is required (a PostgreSQL connection string)");
        return std::nullopt;
    }
    config.database = parser.value(database).toUtf8();
    // Unlike --database, an empty value is refused here as well.
    if (!parser.isSet(dataDir) || parser.value(dataDir).isEmpty()) {
        *error = QStringLiteral("--data-dir is required: the backend keeps its signing secret and service key there");
        return std::nullopt;
    }
    config.dataDir = parser.value(dataDir);
    // This flag and --seed-demo have no default, so the field stays empty when the flag is not
    // given.
    config.envFile = parser.value(envFile);
    config.seedDemoFile = parser.value(seedDemo);
    // A flag that is not given leaves its field at 0, which the count methods read as automatic. A
    // typed 0 is outside 1..256 and refused.
    for (const auto& [option, target] : {std::pair{&workers, &config.dbWorkers}, std::pair{&listeners, &config.listeners}}) {
        if (!parser.isSet(*option))
            continue;
        *target = parser.value(*option).toInt(&ok);
        if (!ok || *target < 1 || *target > 256) {
            *error = QStringLiteral("--%1: expected 1..256").arg(option->names().constFirst());
            return std::nullopt;
        }
    }
    const qint64 mib = parser.value(maxBody).toLongLong(&ok);
    if (!ok || mib < 1 || mib > 4096) {
        *error = QStringLiteral("--max-body-mb: expected 1..4096");
        return std::nullopt;
    }
    // The product needs 64 bits: the largest value, 4096 MiB, is 4294967296 bytes.
    config.maxBodyBytes = mib * 1024 * 1024;
    // Stored before it is checked, which does no harm, as config is dropped on an error.
    config.connectionsPerAddress = parser.value(perAddress).toInt(&ok);
    if (!ok || config.connectionsPerAddress < 1) {
        *error = QStringLiteral("--connections-per-address: expected a number of at least 1");
        return std::nullopt;
    }
    config.accessTokenSeconds = parser.value(tokenSeconds).toInt(&ok);
    if (!ok || config.accessTokenSeconds < 60) {
        *error = QStringLiteral("--jwt-expiry: expected at least 60 seconds");
        return std::nullopt;
    }
    // The flag is negative and the field positive: migrations run unless it is given.
    config.applyMigrations = !parser.isSet(noMigrations);
    return config;
}

} // namespace backend
