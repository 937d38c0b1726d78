#pragma once

#include "auth/sign_in_guard.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend {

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
