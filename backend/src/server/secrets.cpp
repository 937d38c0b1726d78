/*
 * Makes the signing secret and the two keys signed with it, either in memory only or kept as files
 * in a data folder. generate() stores nothing, so its values are new on each call. loadOrCreate()
 * reads the files that exist, creates those that don't, and throws unless both keys verify against
 * the secret. The secret always comes first, since the keys are derived from it.
 */
#include "server/secrets.h"

#include "auth/jwt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace backend {

namespace {
QByteArray randomSecret()
{
    // 48 bytes are filled as 12 32-bit words and become 64 Base64 characters. The size must stay a
    // multiple of 4, or the last bytes would be left uninitialized.
    QByteArray bytes(48, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray keyFor(const QByteArray& role, const QByteArray& secret)
{
    // The key expires 3650 days after it is made, leap days not counted.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return jwt::sign(QJsonObject{{"iss", "qorin-backend"},
                                 {"role", QString::fromLatin1(role)},
                                 {"iat", double(now)},
                                 {"exp", double(now + 10LL * 365 * 24 * 3600)}},
                     secret);
}

// Creates path with mode 0600 and content; fails if it exists.
void writeOwnerOnly(const QString& path, const QByteArray& content)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes an existing path an error, so no secret is ever overwritten, and the mode
    // applies from creation on, so the file is at no point open to others.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.toStdString());
    qsizetype written = 0;
    // write() may take only part of the data, so the loop goes on from where it stopped.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path.toStdString());
        }
        written += n;
    }
    ::fsync(fd);
    ::close(fd);
}

QByteArray readOwnerOnly(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    // Any group or other bit triggers this: 0640 leaves 040 and is tightened, 0600 leaves 0 and is
    // not touched.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        ::chmod(native.constData(), 0600);  // tighten a file someone loosened
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    // Trimming drops the newline that loadOrWrite() appends, so a value read back equals the one
    // first returned.
    return file.readAll().trimmed();
}

// make runs only when the file is missing. What an existing file holds is not judged here;
// loadOrCreate() does that.
QByteArray loadOrWrite(const QString& path, const std::function<QByteArray()>& make)
{
    if (QFileInfo::exists(path))
        return readOwnerOnly(path);
    const QByteArray value = make();
    writeOwnerOnly(path, value + '\n');
    return value;
}
} // namespace

Secrets Secrets::generate()
{
    Secrets s;
    s.jwtSecret = randomSecret();
    s.anonKey = keyFor("anon", s.jwtSecret);
    s.serviceKey = keyFor("service_role", s.jwtSecret);
    return s;
}

Secrets Secrets::loadOrCreate(const QString& dataDir)
{
    QDir dir(dataDir);
    // Only a folder created here is set to 0700; one that already exists keeps its mode.
    if (!dir.exists()) {
        if (!QDir().mkpath(dataDir))
            throw std::runtime_error("cannot create the data folder " + dataDir.toStdString());
        ::chmod(QFile::encodeName(dataDir).constData(), 0700);
    }
    Secrets s;
    s.jwtSecret = loadOrWrite(dir.filePath("jwt_secret"), randomSecret);
    // A generated secret has 64 characters, so this catches an empty, cut or hand-written file,
    // before any key is signed with it.
    if (s.jwtSecret.size() < 32)
        throw std::runtime_error("the signing secret in " + dir.filePath("jwt_secret").toStdString() + " is too short");
    s.anonKey = loadOrWrite(dir.filePath("anon_key"), [&] { return keyFor("anon", s.jwtSecret); });
    s.serviceKey = loadOrWrite(dir.filePath("service_key"), [&] { return keyFor("service_role", s.jwtSecret); });
    // Keys made with an older secret are useless: refuse them loudly.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // If jwt_secret alone was deleted, a new one has just been written while the old keys were
    // read back, and they fail here. A deleted key file is simply made again with the current
    // secret.
    if (jwt::verify(s.anonKey, s.jwtSecret, now).status != jwt::Status::Valid ||
        jwt::verify(s.serviceKey, s.jwtSecret, now).status != jwt::Status::Valid)
        throw std::runtime_error("the keys in " + dataDir.toStdString() +
                                 " do not match its signing secret (or have expired); remove anon_key and service_key");
    return s;
}

} // namespace backend
