/*
 * Checks and trims what a platform picker returns before the program uses it. The choose functions
 * only ask the user; the pick functions call them and throw PickedFileRefused for a missing, empty
 * or broken file, and the Within variants also apply size or length limits. Temporary copies are
 * tracked by a flag on PickedMedia and are deleted when refused or replaced. Photos are judged by
 * decoding them, videos by the duration libavformat reads.
 */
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
#include <QThread>

#include <cstdio>
#include <QStandardPaths>
#include <QUuid>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// isBoundCopy() recognises copies by this path alone, so whatever is written below it counts as
// the program's to delete.
QString boundCopyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/qorin-picked-photos");
}

} // namespace

MediaPicker& MediaPicker::shared() { return PlatformSlot<MediaPicker, NoMediaPicker>::get(); }
void MediaPicker::setShared(MediaPicker* picker) { PlatformSlot<MediaPicker, NoMediaPicker>::set(picker); }

QCoro::Task<std::optional<MediaSource>> NoMediaPicker::chooseSource(QObject*) { co_return std::nullopt; }
QCoro::Task<std::optional<PickedMedia>> NoMediaPicker::chooseImage(bool) { co_return std::nullopt; }
QCoro::Task<std::optional<PickedMedia>> NoMediaPicker::chooseVideo(bool, int) { co_return std::nullopt; }

// For pickers without a choice of several: one image at most, and an empty list when cancelled.
QCoro::Task<QList<PickedMedia>> MediaPicker::chooseImages()
{
    const std::optional<PickedMedia> one = co_await chooseImage(false);
    co_return one ? QList<PickedMedia>{*one} : QList<PickedMedia>{};
}

namespace {

// Only files marked as temporary are removed; the user's own original stays.
void dropCopy(const PickedMedia& picked)
{
    if (picked.temporaryCopy)
        QFile::remove(picked.path);
}

// The photo as the platform gave it, or the reason it is refused.
void requirePhoto(const PickedMedia& picked, const QString& namePrefix = {})
{
    if (const std::optional<QString> problem = photoProblem(picked.path)) {
        dropCopy(picked);
        throw PickedFileRefused(namePrefix + *problem);
    }
}

} // namespace

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickImage(bool fromCamera)
{
    // None means cancelled; it passes through without a check and is no error.
    const std::optional<PickedMedia> picked = co_await chooseImage(fromCamera);
    if (picked)
        requirePhoto(*picked);
    co_return picked;
}

QCoro::Task<QList<PickedMedia>> MediaPicker::pickMultipleImages()
{
    const QList<PickedMedia> picked = co_await chooseImages();
    // one broken file among several is named, and nothing of the choice is taken
    for (const PickedMedia& file : picked)
        if (const std::optional<QString> problem = photoProblem(file.path)) {
            // The copies of the intact files go too: after the throw the caller has no list from
            // which to remove them.
            for (const PickedMedia& other : picked)
                dropCopy(other);
            throw PickedFileRefused(QFileInfo(file.path).fileName() + QStringLiteral(": ") + *problem);
        }
    co_return picked;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickVideo(bool fromCamera, int maxDurationSeconds)
{
    const std::optional<PickedMedia> picked = co_await chooseVideo(fromCamera, maxDurationSeconds);
    if (picked) {
        const QFileInfo info(picked->path);
        if (!info.isFile()) {
            throw PickedFileRefused(QStringLiteral("Seçilen dosya bulunamadı."));
        }
        if (info.size() == 0) {
            dropCopy(*picked);
            throw PickedFileRefused(QStringLiteral("Seçilen dosya boş."));
        }
    }
    co_return picked;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickImageWithin(bool fromCamera, ImageLimits limits)
{
    // The photo is checked before it is scaled, so a broken one is refused and never reaches
    // boundImage().
    const std::optional<PickedMedia> picked = co_await pickImage(fromCamera);
    co_return picked ? std::optional<PickedMedia>(boundImage(*picked, limits)) : std::nullopt;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickVideoWithin(bool fromCamera, int maxDurationSeconds)
{
    const std::optional<PickedMedia> picked = co_await pickVideo(fromCamera, maxDurationSeconds);
    // A limit of 0 or less means none, and libavformat is then not needed.
    if (!picked || maxDurationSeconds <= 0)
        co_return picked;
    // Half a second is tolerated: with a limit of 30, a video of 30.4 s passes, while 30.6 s is
    // refused and reported as 31.
    const std::optional<double> seconds = videoDurationSeconds(picked->path);
    // a length that cannot be read is left to the upload's own size limit
    if (seconds && *seconds > maxDurationSeconds + 0.5) {
        dropCopy(*picked);
        throw PickedFileRefused(QStringLiteral("Video en fazla %1 saniye olabilir (seçilen: %2 saniye)")
                                    .arg(maxDurationSeconds)
                                    .arg(qRound(*seconds)));
    }
    co_return picked;
}

// Returns the picked file itself when no limit is set, when it already fits, or when any step
// fails. Only a written copy replaces it, so callers get a usable entry in each case.
PickedMedia MediaPicker::boundImage(const PickedMedia& picked, const ImageLimits& limits)
{
    if (limits.maxWidth <= 0 && limits.maxHeight <= 0)
        return picked;
    // An open side becomes the largest int, so the comparisons below need no special case.
    const int maxWidth = limits.maxWidth > 0 ? limits.maxWidth : std::numeric_limits<int>::max();
    const int maxHeight = limits.maxHeight > 0 ? limits.maxHeight : std::numeric_limits<int>::max();
    QImageReader reader(picked.path);
    // Applies the orientation stored by the camera, so the copy holds upright pixels. The turn can
    // swap width and height, which is why the size is compared again after reading.
    reader.setAutoTransform(true);
    // Asked before read(), as the reader may no longer name the format afterwards. The copy keeps
    // the file name and so must keep the format; one Qt cannot write is left as it is.
    const QByteArray format = reader.format();
    if (!reader.canRead() || !QImageWriter::supportedImageFormats().contains(format))
        return picked;
    // The size usually comes from the header, which spares decoding a photo that fits.
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= maxWidth && size.height() <= maxHeight)
        return picked;
    const QImage image = reader.read();
    if (image.isNull() || (image.width() <= maxWidth && image.height() <= maxHeight))
        return picked;
    // The box is never larger than the image, so nothing is enlarged. A 4000x3000 photo with only
    // a width limit of 1600 gets the box 1600x3000 and becomes 1600x1200.
    const QImage scaled = image.scaled(std::min(maxWidth, image.width()), std::min(maxHeight, image.height()),
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A folder of its own for each copy lets it keep the original file name without clashes, and
    // lets removeBoundCopy() delete the folder whole.
    const QString folder = boundCopyFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder))
        return picked;
    const QString copy = folder + QLatin1Char('/') + QFileInfo(picked.path).fileName();
    QImageWriter writer(copy, format);
    // A negative quality leaves the writer's default.
    if (limits.quality >= 0)
        writer.setQuality(limits.quality);
    if (!writer.write(scaled)) {
        // Clears away a partly written file before falling back to the original.
        QDir(folder).removeRecursively();
        return picked;
    }
    // Only now, with the new copy written, may the old temporary one go; before this point it is
    // still the result on failure.
    if (picked.temporaryCopy)
        QFile::remove(picked.path);
    return PickedMedia{copy, true};
}

namespace {

// The warnings an image plugin gives for data it decodes only in part (a
// truncated or damaged JPEG, a PNG stream error): such a photo shows grey
// or torn, so it counts as broken. Caught on this thread while one decode
// runs; everything else goes on to the handler before.
class DecodeWarnings {
public:
    // Qt's message handler is a plain function for the whole process, so handle() finds its object
    // through s_current. That holds one object: a second must not be created while one is alive.
    DecodeWarnings() : m_previous(qInstallMessageHandler(&DecodeWarnings::handle)) { s_current = this; }
    ~DecodeWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool damaged() const { return m_damaged; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        DecodeWarnings* self = s_current;
        // Messages of other threads do not count against this photo. A matching one is swallowed,
        // since the caller reports the damage itself.
        if (self && QThread::currentThread() == self->m_thread &&
            (message.contains(QLatin1String("Corrupt JPEG")) || message.contains(QLatin1String("Premature end of JPEG")) ||
             message.startsWith(QLatin1String("libpng error")))) {
            self->m_damaged = true;
            return;
        }
        // With no handler to pass on to, the message is printed so that it is not lost.
        const QtMessageHandler previous = self ? self->m_previous : nullptr;
        if (previous)
            previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline DecodeWarnings* s_current = nullptr;
    QtMessageHandler m_previous;
    // Taken at construction, so the object must be created on the thread that decodes.
    QThread* m_thread = QThread::currentThread();
    bool m_damaged = false;
};

// A JPEG ends with its end marker (a camera may pad zeros after it); one cut
// short by a broken transfer does not. A tail of nothing but zeros says
// nothing either way.
bool jpegEndsWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4)
        return false;
    // Reads the last 65,536 bytes at most, whatever the size of the photo.
    file.seek(std::max<qint64>(0, file.size() - 65536));
    const QByteArray tail = file.readAll();
    qsizetype end = tail.size();
    // Steps back over the padding: for FF D9 00 00, end goes from 4 to 2 and the marker is found
    // just before it.
    while (end > 0 && tail.at(end - 1) == '\0')
        --end;
    if (end == 0)
        return true;
    return end >= 2 && tail.at(end - 2) == char(0xFF) && tail.at(end - 1) == char(0xD9);
}

} // namespace

// Returns the message to show the user, or none for a photo that decodes whole. The cheap checks
// come first, so the decoder only meets a file that exists and has content.
std::optional<QString> photoProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("Seçilen dosya bulunamadı.");
    if (info.size() == 0)
        return QStringLiteral("Seçilen dosya boş.");
    QImageReader reader(path);
    // The content decides, not the suffix: a PNG named .jpg is still read as a PNG.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        // a photo kind this build cannot open is not called "no photo"
        const QByteArray suffix = info.suffix().toLower().toLatin1();
        static const QList<QByteArray> photoSuffixes{"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp"};
        // Qt lists the format as "jpeg", so "jpg" is translated before the lookup. A .heic file
        // without a plugin is reported as a format that cannot be opened; a text file named .png
        // is reported as no photo.
        if (photoSuffixes.contains(suffix) && !QImageReader::supportedImageFormats().contains(suffix == "jpg" ? "jpeg" : suffix))
            return QStringLiteral("Bu fotoğraf biçimi (%1) açılamıyor.").arg(info.suffix().toUpper());
        return QStringLiteral("Seçilen dosya bir fotoğraf değil.");
    }
    const QByteArray format = reader.format();
    // the whole file is decoded, at a small size where the format allows it
    const QSize size = reader.size();
    // A 4000x3000 photo is decoded at 512x384. Smaller ones keep their size, as scaling up would
    // only cost time.
    if (size.isValid() && (size.width() > 512 || size.height() > 512))
        reader.setScaledSize(size.scaled(512, 512, Qt::KeepAspectRatio));
    bool damaged = false;
    QImage image;
    {
        // The block ends the capture right after the decode, so the former handler is back before
        // anything else runs; the result is copied out first.
        DecodeWarnings warnings;
        image = reader.read();
        damaged = warnings.damaged();
    }
    // A decoder may return an image for a cut file without any warning, so the end marker is
    // tested as well, for JPEG only.
    if (image.isNull() || damaged || (format == "jpeg" && !jpegEndsWhole(path)))
        return QStringLiteral("Seçilen fotoğraf bozuk, açılamıyor.");
    return std::nullopt;
}

// The added slash keeps out a sibling folder whose name merely begins the same way.
bool MediaPicker::isBoundCopy(const QString& path) { return path.startsWith(boundCopyFolder() + QLatin1Char('/')); }

void MediaPicker::removeBoundCopy(const QString& path)
{
    // Removes the copy together with its own folder. For any other path nothing happens, so it may
    // be called for originals too.
    if (isBoundCopy(path))
        QFileInfo(path).dir().removeRecursively();
}

namespace {

// libavformat is opened at the first video picked, not with the program (it
// brings over a hundred libraries); without it no length is read.
struct AvFormat {
    // The types are taken from the library's header, so a call with wrong arguments does not
    // compile although the functions are found at run time.
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
};

const AvFormat* avformat()
{
    // Runs once, at the first call. A failure is remembered as well, so a system without the
    // library is not searched again for each video.
    static const std::optional<AvFormat> loaded = []() -> std::optional<AvFormat> {
        static QLibrary library(QStringLiteral("avformat"), QORIN_AVFORMAT_SOVERSION);
        if (!library.load())
            return std::nullopt;
        AvFormat f;
        f.openInput = reinterpret_cast<decltype(f.openInput)>(library.resolve("avformat_open_input"));
        f.findStreamInfo = reinterpret_cast<decltype(f.findStreamInfo)>(library.resolve("avformat_find_stream_info"));
        f.closeInput = reinterpret_cast<decltype(f.closeInput)>(library.resolve("avformat_close_input"));
        // All three or none: a file that could be opened but not closed would leak its context.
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
    // Must be null so that the library allocates it; after a failed open there is nothing to
    // close.
    AVFormatContext* context = nullptr;
    if (av->openInput(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> seconds;
    // The duration counts in units of 1/AV_TIME_BASE, which is a millionth of a second: 12,500,000
    // gives 12.5. An unknown or zero length stays none, and pickVideoWithin() then lets the video
    // pass.
    if (av->findStreamInfo(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE && context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    // Runs whether or not a length was found, since the open succeeded.
    av->closeInput(&context);
    return seconds;
}
