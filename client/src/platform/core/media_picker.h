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
