#pragma once

#include "enums/media_source.h"
#include "utils/app_exception.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// A file the picker handed over; a temporary copy is the picker's own and is
// removed after its upload, the user's own file never is.
struct PickedMedia {
    QString path;
    bool temporaryCopy = false;
};

// The largest size and the compression an image is picked at (a phone's
// picker scales and compresses itself; 0 or -1: no limit).
struct ImageLimits {
    int maxWidth = 0;
    int maxHeight = 0;
    int quality = -1;
};

// A picked file that is refused before anything is done with it; its
// message is the reason the user reads ("Seçilen dosya boş.").
class PickedFileRefused : public MessageError {
public:
    using MessageError::MessageError;
};

// Why the file is no photo that can be shown to anyone, in the user's words
// (missing, empty, not an image, an image format this program cannot open,
// or broken data); none for a photo that decodes whole. Every picker of
// photos asks it before a file is taken.
std::optional<QString> photoProblem(const QString& path);

// The question which source a medium comes from, asked over context (a
// view); none when dismissed. The screen kit asks it with its dialog
// (MediaSourceDialog::question), so the platform layer knows no dialog.
class MediaSourceQuestion {
public:
    virtual ~MediaSourceQuestion() = default;
    virtual QCoro::Task<std::optional<MediaSource>> ask(QObject* context) = 0;
};

// The platform's image and video pickers and the choice of a source. The
// desktop layer (platform/ui) asks with dialogs; tests hand in their own.
// What the platform hands over is checked here for every caller: a photo
// must decode (photoProblem), a video must not be empty; a refused file
// throws PickedFileRefused.
class MediaPicker {
public:
    virtual ~MediaPicker() = default;
    // The source the user chose over context (a view), or none when dismissed.
    virtual QCoro::Task<std::optional<MediaSource>> chooseSource(QObject* context) = 0;

    QCoro::Task<std::optional<PickedMedia>> pickImage(bool fromCamera);
    QCoro::Task<std::optional<PickedMedia>> pickVideo(bool fromCamera, int maxDurationSeconds);
    // Several images at once, in the order chosen (empty when dismissed).
    QCoro::Task<QList<PickedMedia>> pickMultipleImages();

    // One image within the limits: a picked file larger than them is scaled
    // down into a temporary copy of the same name (its own format, at the
    // quality asked), as a phone's picker hands it over.
    QCoro::Task<std::optional<PickedMedia>> pickImageWithin(bool fromCamera, ImageLimits limits);
    // One video no longer than the limit: a longer one is refused (an
    // AppException saying so), whatever the platform's picker let through.
    QCoro::Task<std::optional<PickedMedia>> pickVideoWithin(bool fromCamera, int maxDurationSeconds);

    // The image within the limits (itself when it fits or is no image Qt reads).
    static PickedMedia boundImage(const PickedMedia& picked, const ImageLimits& limits);
    // Whether the path is such a scaled copy, and its removal (with its folder).
    static bool isBoundCopy(const QString& path);
    static void removeBoundCopy(const QString& path);
    // The length of a video file in seconds; none when it cannot be read.
    static std::optional<double> videoDurationSeconds(const QString& path);

    static MediaPicker& shared();
    static void setShared(MediaPicker* picker); // not owned; nullptr restores

protected:
    // What the platform's pickers hand over, unchecked.
    virtual QCoro::Task<std::optional<PickedMedia>> chooseImage(bool fromCamera) = 0;
    virtual QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool fromCamera, int maxDurationSeconds) = 0;
    // Without a picker of its own, one image through chooseImage.
    virtual QCoro::Task<QList<PickedMedia>> chooseImages();
};

// Without a desktop: nothing is ever picked.
class NoMediaPicker : public MediaPicker {
public:
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override;

protected:
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool) override;
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool, int) override;
};
