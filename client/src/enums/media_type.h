#pragma once

#include "enums/enum_names.h"

// Kind of a maintenance or issue medium; a photo is stored as "image".
enum class MediaType { photo, video };

template <>
struct EnumNames<MediaType> {
    static constexpr const char* type = "MediaType";
    static constexpr std::array names{"photo", "video"};
};

template <>
struct EnumWires<MediaType> {
    static constexpr std::array wires{"image", "video"};
};

// "video" in any case is a video; anything else a photo.
inline MediaType mediaTypeFromString(const QString& text)
{
    return text.toLower() == QLatin1String("video") ? MediaType::video : MediaType::photo;
}
