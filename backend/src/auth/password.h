#pragma once

#include <QByteArray>

namespace backend::password {

// bcrypt ($2b$) with the given cost (4..31); the salt comes from the OS.
QByteArray hash(const QByteArray& password, int cost);
// True when password matches the stored bcrypt hash. Compares in constant time.
bool verify(const QByteArray& password, const QByteArray& storedHash);

} // namespace backend::password
