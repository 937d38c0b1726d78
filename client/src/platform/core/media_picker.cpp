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
#include <QLibrary>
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

namespace {

// libavformat is opened at the first video picked, not with the program (it
// brings over a hundred libraries); without it no length is read.
struct AvFormat {
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
};

const AvFormat* avformat()
{
    static const std::optional<AvFormat> loaded = []() -> std::optional<AvFormat> {
        static QLibrary library(QStringLiteral("avformat"), QORIN_AVFORMAT_SOVERSION);
        if (!library.load())
            return std::nullopt;
        AvFormat f;
        f.openInput = reinterpret_cast<decltype(f.openInput)>(library.resolve("avformat_open_input"));
        f.findStreamInfo = reinterpret_cast<decltype(f.findStreamInfo)>(library.resolve("avformat_find_stream_info"));
        f.closeInput = reinterpret_cast<decltype(f.closeInput)>(library.resolve("avformat_close_input"));
        if (!f.openInput || !f.findStreamInfo || !f.closeInput)
            return std::nullopt;
        return f;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace

std::optional<double> MediaPicker::videoDurationSeconds(const QString& path)
{
    const AvFormat* av = avformat();
    if (!av)
        return std::nullopt;
    AVFormatContext* context = nullptr;
    if (av->openInput(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> seconds;
    if (av->findStreamInfo(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE && context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    av->closeInput(&context);
    return seconds;
}
