#include "platform/core/media_picker.h"

#include <QFile>
#include <limits>

#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUuid>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

QString boundCopyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/qorin-picked-photos");
}

} // namespace

MediaPicker& MediaPicker::shared() { return PlatformSlot<MediaPicker, NoMediaPicker>::get(); }
void MediaPicker::setShared(MediaPicker* picker) { PlatformSlot<MediaPicker, NoMediaPicker>::set(picker); }

QCoro::Task<std::optional<MediaSource>> NoMediaPicker::chooseSource(QObject*) { co_return std::nullopt; }
QCoro::Task<std::optional<PickedMedia>> NoMediaPicker::pickImage(bool) { co_return std::nullopt; }
QCoro::Task<std::optional<PickedMedia>> NoMediaPicker::pickVideo(bool, int) { co_return std::nullopt; }

QCoro::Task<QList<PickedMedia>> MediaPicker::pickMultipleImages()
{
    const std::optional<PickedMedia> one = co_await pickImage(false);
    co_return one ? QList<PickedMedia>{*one} : QList<PickedMedia>{};
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickImageWithin(bool fromCamera, ImageLimits limits)
{
    const std::optional<PickedMedia> picked = co_await pickImage(fromCamera);
    co_return picked ? std::optional<PickedMedia>(boundImage(*picked, limits)) : std::nullopt;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickVideoWithin(bool fromCamera, int maxDurationSeconds)
{
    const std::optional<PickedMedia> picked = co_await pickVideo(fromCamera, maxDurationSeconds);
    if (!picked || maxDurationSeconds <= 0)
        co_return picked;
    const std::optional<double> seconds = videoDurationSeconds(picked->path);
    // a length that cannot be read is left to the upload's own size limit
    if (seconds && *seconds > maxDurationSeconds + 0.5) {
        if (picked->temporaryCopy)
            QFile::remove(picked->path);
        throw AppException(QStringLiteral("Video en fazla %1 saniye olabilir (seçilen: %2 saniye)")
                               .arg(maxDurationSeconds)
                               .arg(qRound(*seconds)));
    }
    co_return picked;
}

PickedMedia MediaPicker::boundImage(const PickedMedia& picked, const ImageLimits& limits)
{
    if (limits.maxWidth <= 0 && limits.maxHeight <= 0)
        return picked;
    const int maxWidth = limits.maxWidth > 0 ? limits.maxWidth : std::numeric_limits<int>::max();
    const int maxHeight = limits.maxHeight > 0 ? limits.maxHeight : std::numeric_limits<int>::max();
    QImageReader reader(picked.path);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (!reader.canRead() || !QImageWriter::supportedImageFormats().contains(format))
        return picked;
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= maxWidth && size.height() <= maxHeight)
        return picked;
    const QImage image = reader.read();
    if (image.isNull() || (image.width() <= maxWidth && image.height() <= maxHeight))
        return picked;
    const QImage scaled = image.scaled(std::min(maxWidth, image.width()), std::min(maxHeight, image.height()),
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString folder = boundCopyFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder))
        return picked;
    const QString copy = folder + QLatin1Char('/') + QFileInfo(picked.path).fileName();
    QImageWriter writer(copy, format);
    if (limits.quality >= 0)
        writer.setQuality(limits.quality);
    if (!writer.write(scaled)) {
        QDir(folder).removeRecursively();
        return picked;
    }
    if (picked.temporaryCopy)
        QFile::remove(picked.path);
    return PickedMedia{copy, true};
}

bool MediaPicker::isBoundCopy(const QString& path) { return path.startsWith(boundCopyFolder() + QLatin1Char('/')); }

void MediaPicker::removeBoundCopy(const QString& path)
{
    if (isBoundCopy(path))
        QFileInfo(path).dir().removeRecursively();
}

std::optional<double> MediaPicker::videoDurationSeconds(const QString& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> seconds;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE && context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    avformat_close_input(&context);
    return seconds;
}
