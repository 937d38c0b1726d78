/*
 * Keeps one file per audio URL on disk and finds it again by name alone: the name is a hash of the
 * URL plus an extension taken from it, so no index is stored. Lookup and write both go through
 * entryPath, which creates the folder on first use. The lookup turns a failure into a miss, while
 * the write throws it to its caller.
 */
#include "services/chat/audio_cache_service.h"

#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

AudioCacheService& AudioCacheService::instance()
{
    static AudioCacheService cache;
    return cache;
}

QString AudioCacheService::cacheKey(const QString& url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString AudioCacheService::fileExtension(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        Logger::error(QStringLiteral("Error parsing URL for extension: ") + url);
        return QStringLiteral(".m4a");
    }
    // path() leaves the query out, so `/a/voice.ogg?t=1.5` gives `voice.ogg` and then `.ogg`.
    const QString segment = parsed.path().section(QLatin1Char('/'), -1);
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    // Zero counts as no extension as well: a segment `.ogg` has no name before its dot.
    if (dot <= 0)
        return QStringLiteral(".m4a");
    const QString extension = segment.mid(dot);
    // Only a plain extension names a file in the cache folder.
    for (const QChar c : extension.mid(1))
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return QStringLiteral(".m4a");
    return extension;
}

QString AudioCacheService::cacheDirectory()
{
    // Set once the folder has been made, or by setFolderForTesting, in which case nothing is
    // created here.
    if (!m_folder.isEmpty())
        return m_folder;
    const std::optional<QString> temporary = WellKnownFolders::shared().temporary();
    if (!temporary) {
        Logger::error(QStringLiteral("Error getting audio cache directory"));
        throw AppException(QStringLiteral("Geçici klasör yok"));
    }
    const QString folder = QDir(*temporary).filePath(QStringLiteral("audio_cache"));
    if (!QDir().mkpath(folder)) {
        Logger::error(QStringLiteral("Error getting audio cache directory"));
        throw AppException(QStringLiteral("Ses önbelleği klasörü oluşturulamadı"));
    }
    m_folder = folder;
    return m_folder;
}

QString AudioCacheService::entryPath(const QString& url)
{
    return QDir(cacheDirectory()).filePath(cacheKey(url) + fileExtension(url));
}

std::optional<QString> AudioCacheService::getCachedFile(const QString& url)
{
    try {
        const QString path = entryPath(url);
        const QFileInfo info(path);
        if (!info.exists())
            return std::nullopt;
        // The age counts from the file's last write: at 2,591,999 seconds it is still fresh, at
        // 2,592,000 it is removed and reported as a miss.
        if (info.lastModified().secsTo(m_now()) < kFreshSeconds)
            return path;
        QFile::remove(path);
        return std::nullopt;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting cached audio file: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QString AudioCacheService::cacheAudioFile(const QString& url, const QByteArray& bytes)
{
    const QString path = entryPath(url);
    QSaveFile file(path);
    // QSaveFile writes beside the target and commit() puts the result in its place, so a lookup
    // does not meet a half-written entry and a failed write leaves an earlier one as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Logger::error(QStringLiteral("Error caching audio file: ") + file.errorString());
        throw AppException(QStringLiteral("Ses dosyası kaydedilemedi: ") + file.errorString());
    }
    return path;
}
