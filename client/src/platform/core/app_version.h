#pragma once

#include <QString>

#include <optional>

// The program's own version and build number, as the build stamped them.
struct AppVersionInfo {
    QString version;     // "1.0.0"
    QString buildNumber; // "1"
};

namespace AppVersion {

// None when the build stamped no version.
std::optional<AppVersionInfo> read();

// Tests: the answer of read() from now on (none: as the build stamped it).
void overrideForTesting(std::optional<std::optional<AppVersionInfo>> answer);

} // namespace AppVersion
