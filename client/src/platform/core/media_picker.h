#pragma once

#include "enums/media_source.h"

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

// The platform's image and video pickers and the choice of a source. The
// desktop layer (platform/ui) asks with dialogs; tests hand in their own.
class MediaPicker {
public:
    virtual ~MediaPicker() = default;
    // The source the user chose over context (a view), or none when dismissed.
    virtual QCoro::Task<std::optional<MediaSource>> chooseSource(QObject* context) = 0;
    virtual QCoro::Task<std::optional<PickedMedia>> pickImage(bool fromCamera) = 0;
    virtual QCoro::Task<std::optional<PickedMedia>> pickVideo(bool fromCamera, int maxDurationSeconds) = 0;
    // Several images at once, in the order chosen (empty when dismissed).
    // Without a picker of its own, one image through pickImage.
    virtual QCoro::Task<QList<PickedMedia>> pickMultipleImages();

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
};

// Without a desktop: nothing is ever picked.
class NoMediaPicker : public MediaPicker {
public:
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override;
    QCoro::Task<std::optional<PickedMedia>> pickImage(bool) override;
    QCoro::Task<std::optional<PickedMedia>> pickVideo(bool, int) override;
};
