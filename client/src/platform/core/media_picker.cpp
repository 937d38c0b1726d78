#include "platform/core/media_picker.h"

#include "platform/core/file_facilities.h"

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
