#pragma once

#include <QByteArray>
#include <QString>

namespace backend {

// The signing secret and the two API keys. Generated into the data folder on
// first start (owner-only files) and read back afterwards. Never logged.
struct Secrets {
    QByteArray jwtSecret;
    QByteArray anonKey;     // a token with role "anon": public, given to the program
    QByteArray serviceKey;  // a token with role "service_role": full rights

    // Throws std::runtime_error with a message for the operator.
    static Secrets loadOrCreate(const QString& dataDir);
    // For tests that need no data folder.
    static Secrets generate();
};

} // namespace backend
