#pragma once

#include <QByteArray>
#include <QString>

namespace backend::password {

// bcrypt ($2b$) with the given cost (4..31); the salt comes from the OS.
QByteArray hash(const QByteArray& password, int cost);
// True when password matches the stored bcrypt hash. Compares in constant time.
bool verify(const QByteArray& password, const QByteArray& storedHash);
// A new password of letters and digits without look-alikes (no 0/O, 1/l/I),
// for people who read it off an SMS or a file and type it in.
QString readable(int length);

} // namespace backend::password
