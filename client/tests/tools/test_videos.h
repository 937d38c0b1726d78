#pragma once

#include <QString>

namespace test {

// A QuickTime video of a few small frames whose last one stands at the given
// second, so the file lasts that long (written with the system's libavformat;
// the frames are one small JPEG, nothing is encoded). False when it could not be written.
bool writeVideo(const QString& path, double seconds);

} // namespace test
