/*
 * Reads, writes and removes one key text, either in the system's secret store or in an owner-only
 * file, and chains the two so that the file serves when the secret store fails. The keychain
 * methods build a job, run it under a time limit and turn its error code into an exception; the
 * file methods use POSIX calls, so the access rights are set as the file is created. In the chain
 * a secret store failure is logged and goes no further, while a key file failure reaches the
 * caller. A missing key is an empty result, not an error.
 */
#include "services/security/key_store.h"

#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <qt6keychain/keychain.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno at the moment of the call, so it has to run before another system call can change
// it.
QString keyStoreErrno(const QString& what, const QString& path)
{
    // The arg call with three texts fills all places in one pass, so a "%1" inside the path is not
    // taken for a place to fill.
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Runs one keychain job to its end; the job deletes itself afterwards.
QCoro::Task<void> keyStoreRunJob(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    // Callers must read the job's error and text directly after this returns, before they suspend
    // again, because the finished job is due for deletion.
    job->setAutoDelete(true);
    job->start();
    // The awaited value is empty when the time runs out before the signal, so a secret store that
    // never answers ends in an exception and not in an endless wait.
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!finished)
        throw AppException(QStringLiteral("the secret store did not answer"));
}

} // namespace

KeychainKeyStore::KeychainKeyStore(QString service, QString account, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_account(std::move(account)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainKeyStore::read()
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_account);
    // Never the plain-text settings file that QtKeychain can fall back to.
    job->setInsecureFallback(false);
    co_await keyStoreRunJob(job, m_timeout);
    // A missing entry is a normal answer: FallbackKeyStore::read then goes on to the key file
    // without a warning.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw AppException(QStringLiteral("secret store: ") + job->errorString());
    co_return job->textData();
}

QCoro::Task<void> KeychainKeyStore::write(QString keyText)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_account);
    // With the plain-text fallback off, a missing secret store shows up as an error, which is what
    // makes FallbackKeyStore::write turn to the key file.
    job->setInsecureFallback(false);
    job->setTextData(keyText);
    co_await keyStoreRunJob(job, m_timeout);
    if (job->error() != QKeychain::NoError)
        throw AppException(QStringLiteral("secret store: ") + job->errorString());
}

QCoro::Task<void> KeychainKeyStore::remove()
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_account);
    job->setInsecureFallback(false);
    co_await keyStoreRunJob(job, m_timeout);
    // A missing entry counts as removed, so removing twice is no error.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw AppException(QStringLiteral("secret store: ") + job->errorString());
}

KeyFileStore::KeyFileStore(QString filePath) : m_path(std::move(filePath)) {}

QString KeyFileStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/encryption.key");
}

QCoro::Task<std::optional<QString>> KeyFileStore::read()
{
    const QByteArray path = QFile::encodeName(m_path);
    // O_NOFOLLOW makes the call fail when the file itself is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a missing file means that no key is stored. Anything else, such as missing rights,
        // throws, so the caller can tell an unreadable key from an absent one.
        if (errno == ENOENT)
            co_return std::nullopt;
        throw AppException(keyStoreErrno(QStringLiteral("cannot open"), m_path));
    }
    struct stat info {};
    // The mask 077 covers the group and other bits: 0644 leaves 044 and is narrowed to 0600, while
    // 0600 leaves 0 and passes.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) {
        // A copy restored with wider rights is narrowed again.
        Logger::warning(QStringLiteral("EncryptionService - Key file was readable by others, restricting it to its owner"));
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    QByteArray content;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is built before the descriptor is closed, since close may change errno.
            const QString message = keyStoreErrno(QStringLiteral("cannot read"), m_path);
            ::close(fd);
            throw AppException(message);
        }
        if (n == 0)
            break;
        content.append(buffer, n);
    }
    ::close(fd);
    // Drops the line end that write adds. A file with nothing but white space counts as holding no
    // key.
    const QString text = QString::fromLatin1(content).trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> KeyFileStore::write(QString keyText)
{
    const QFileInfo info(m_path);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(QStringLiteral(".")))
            throw AppException(QStringLiteral("cannot create the folder ") + folder.path());
        // Only a folder made here is limited to its owner; one that already existed keeps its
        // rights.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Written beside the file with owner-only rights from the start, then
    // moved over it, so no reader ever sees a partial or open key.
    const QString temporary = m_path + QStringLiteral(".new");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    ::unlink(temporaryName.constData());
    // O_EXCL refuses an existing name, which is why a leftover of an interrupted write is unlinked
    // first.
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw AppException(keyStoreErrno(QStringLiteral("cannot create"), temporary));
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray bytes = keyText.toLatin1() + '\n';
    qsizetype written = 0;
    // A single write may take only part of the bytes, so the loop goes on from the count already
    // written.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString message = keyStoreErrno(QStringLiteral("cannot write"), temporary);
            ::close(fd);
            ::unlink(temporaryName.constData());
            throw AppException(message);
        }
        written += n;
    }
    // The bytes must reach the disk before the rename; otherwise a crash could leave an incomplete
    // file where the old key was.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // When the sync failed the rename is not tried, so the earlier key file stays as it was.
    if (!synced || ::rename(temporaryName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const QString message = keyStoreErrno(QStringLiteral("cannot store"), m_path);
        ::unlink(temporaryName.constData());
        throw AppException(message);
    }
    co_return;
}

QCoro::Task<void> KeyFileStore::remove()
{
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        throw AppException(keyStoreErrno(QStringLiteral("cannot remove"), m_path));
    co_return;
}

FallbackKeyStore::FallbackKeyStore(std::unique_ptr<KeyStore> secretStore, std::unique_ptr<KeyStore> keyFile)
    : m_secretStore(std::move(secretStore)), m_keyFile(std::move(keyFile))
{
}

std::unique_ptr<KeyStore> FallbackKeyStore::systemDefault()
{
    return std::make_unique<FallbackKeyStore>(
        std::make_unique<KeychainKeyStore>(QStringLiteral("Qorin Asansor Bakim Sistemi"),
                                           QStringLiteral("encryption_master_key")),
        std::make_unique<KeyFileStore>(KeyFileStore::defaultPath()));
}

QCoro::Task<std::optional<QString>> FallbackKeyStore::read()
{
    // An empty answer and a failure both lead to the key file, so a key written there while the
    // secret store was down is still found once the store answers again.
    try {
        const std::optional<QString> stored = co_await m_secretStore->read();
        if (stored)
            co_return stored;
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("EncryptionService - Secret store unavailable, using the key file: ") +
                        Logger::errorText(e));
    }
    co_return co_await m_keyFile->read();
}

QCoro::Task<void> FallbackKeyStore::write(QString keyText)
{
    // The outcome is carried out of the try block in a flag, because co_await is not allowed
    // inside a catch handler.
    bool inSecretStore = false;
    try {
        co_await m_secretStore->write(keyText);
        inSecretStore = true;
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("EncryptionService - Secret store unavailable, keeping the key in the key file: ") +
                        Logger::errorText(e));
    }
    // The file copy is removed only after the secret store has taken the key, so the key is never
    // missing from both places in between.
    if (inSecretStore)
        co_await m_keyFile->remove();
    else
        co_await m_keyFile->write(keyText);
}

QCoro::Task<void> FallbackKeyStore::remove()
{
    // A failing secret store does not keep the key file from being removed.
    try {
        co_await m_secretStore->remove();
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("EncryptionService - Secret store unavailable: ") + Logger::errorText(e));
    }
    co_await m_keyFile->remove();
}
