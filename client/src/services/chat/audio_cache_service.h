#pragma once

#include "utils/firm_time.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Downloaded voice messages on the device: one file per URL in "audio_cache"
// inside the temporary folder, fresh for 30 days from its write; a stale
// entry is removed when it is next looked up.
class AudioCacheService {
public:
    static constexpr qint64 kFreshSeconds = 2'592'000;

    static AudioCacheService& instance();

    // The fresh cached file's path, or none (also on any failure).
    std::optional<QString> getCachedFile(const QString& url);
    // Writes the bytes and answers the file's path; raises AppException on failure.
    QString cacheAudioFile(const QString& url, const QByteArray& bytes);

    static QString cacheKey(const QString& url);
    static QString fileExtension(const QString& url);
    QString entryPath(const QString& url);

    // Tests: another folder and clock.
    void setFolderForTesting(const QString& folder) { m_folder = folder; }
    void setClockForTesting(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    QString cacheDirectory();

    QString m_folder;
    std::function<QDateTime()> m_now = [] { return FirmTime::now(); };
};
