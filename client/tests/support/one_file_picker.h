#pragma once

#include "platform/core/media_picker.h"

namespace test {

// The platform picker of a desktop: hands over the chosen image (or video)
// as it is (never a temporary copy); it chooses no source, and no video unless
// one is given. Installed as the shared picker for its lifetime.
class OneFilePicker : public MediaPicker {
public:
    QString path;
    QString videoPath;
    OneFilePicker() { MediaPicker::setShared(this); }
    ~OneFilePicker() override { MediaPicker::setShared(nullptr); }
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool) override { co_return PickedMedia{path, false}; }
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool, int) override
    {
        if (videoPath.isEmpty())
            co_return std::nullopt;
        co_return PickedMedia{videoPath, false};
    }
};

} // namespace test
