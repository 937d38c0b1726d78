#pragma once

#include "enums/enum_names.h"

// Where a medium is picked from; its text form is "MediaSource.<name>".
enum class MediaSource { cameraPhoto, cameraVideo, galleryPhoto, galleryVideo };

template <>
struct EnumNames<MediaSource> {
    static constexpr const char* type = "MediaSource";
    static constexpr std::array names{"cameraPhoto", "cameraVideo", "galleryPhoto", "galleryVideo"};
};
