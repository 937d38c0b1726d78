#pragma once

#include "auth/sign_in_guard.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend {

// How long a connection may take, as a hosted server's front cuts them: a
// request's head must be whole within headerMs of its first byte; a
// connection with nothing moving either way for idleMs is closed; a body
// must come at minBodyBytesPerSecond on average once bodyGraceMs have passed.
struct ConnectionTimeouts {
    int headerMs = 30000;
    int idleMs = 60000;
    int bodyGraceMs = 10000;
    int minBodyBytesPerSecond = 240;
};

// The largest body each interface takes (none above ServerConfig::maxBodyBytes).
// The storage takes a file up to its bucket's file_size_limit (the
// storageFile default for a bucket without one) in a body of at most that
// and multipart's framing.
struct BodyLimits {
    qint64 rest = 10LL * 1024 * 1024;       // tables and procedures
    qint64 auth = 1024 * 1024;
    qint64 functions = 20LL * 1024 * 1024;  // an edge function's body
    // Functions that take a file of this bucket as base64 text: its largest
    // file's text and an envelope of fileEnvelope fit as well.
    QHash<QString, QString> fileFunctions{
        {QStringLiteral("media-operations"), QStringLiteral("issue-photos")},
        {QStringLiteral("chat-operations"), QStringLiteral("chat-files")},
        {QStringLiteral("upload-contract-file"), QStringLiteral("contracts")},
    };
    qint64 fileEnvelope = 1024 * 1024;
    qint64 storageFile = 50LL * 1024 * 1024;  // a bucket's without a file_size_limit
    qint64 storageFraming = 64 * 1024;
    qint64 realtimeMessage = (256 + 8) * 1024;  // a broadcast's 256 KiB payload and its envelope
};

struct ServerConfig {
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 54321;               // 0 picks a free port
    QByteArray database;                // libpq connection string or URL
    QString dataDir;                    // secrets live here (required)
    QString envFile;                    // where to write URL and anonymous key (optional)
    QString seedDemoFile;               // seed the demo firm once; its accounts go here (optional)
    int dbWorkers = 0;                  // 0: one per core
    int listeners = 0;                  // 0: two per core
    int workerCount() const;
    int listenerCount() const;
    qint64 maxBodyBytes = 256LL * 1024 * 1024;
    BodyLimits bodyLimits;
    ConnectionTimeouts timeouts;
    // Open connections one client address may hold (realtime sockets
    // included); more are refused at once.
    int connectionsPerAddress = 256;
    int accessTokenSeconds = 3600;
    // A rotated refresh token used again within this many seconds returns the
    // session's current token instead of revoking the session (parallel refreshes).
    int refreshReuseSeconds = 10;
    int bcryptCost = 10;
    // A password changes with a session signed in at most this long ago, else with a nonce.
    int recentSignInSeconds = 600;
    SignInLimits signInLimits;
    // Phone users sign in under "<mobile digits>@" this domain, as the program's
    // PHONE_AUTH_EMAIL_DOMAIN says.
    QString phoneSignInDomain = QStringLiteral("telefon.qorinasansor.app");
    bool applyMigrations = true;
    // A realtime socket that sends nothing for this long is closed.
    int realtimeHeartbeatTimeoutMs = 60000;
    // Connections a change's realtime checks are spread over; 0: from the cores.
    int realtimeCheckConnections = 0;
};

// Parses the program's flags; on a mistake returns nothing and fills error
// (an empty error with no config means --help was asked for).
std::optional<ServerConfig> parseServerFlags(const QStringList& arguments, QString* error, QString* help);

} // namespace backend
