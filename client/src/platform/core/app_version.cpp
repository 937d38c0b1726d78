/*
 * Answers the version from macros set at build time, unless a test override is in place.
 */
#include "platform/core/app_version.h"

#ifndef QORIN_APP_VERSION
#define QORIN_APP_VERSION ""
#endif
#ifndef QORIN_BUILD_NUMBER
#define QORIN_BUILD_NUMBER ""
#endif

namespace {
// The outer optional says whether an override exists, the inner one what it answers; an override
// can thus pretend that no version was stamped.
std::optional<std::optional<AppVersionInfo>>& appVersionOverride()
{
    static std::optional<std::optional<AppVersionInfo>> answer;
    return answer;
}
} // namespace

std::optional<AppVersionInfo> AppVersion::read()
{
    if (appVersionOverride())
        return *appVersionOverride();
    const QString version = QStringLiteral(QORIN_APP_VERSION);
    if (version.isEmpty())
        return std::nullopt;
    // A version without a build number is still reported, with "0" as its build.
    QString build = QStringLiteral(QORIN_BUILD_NUMBER);
    if (build.isEmpty())
        build = QStringLiteral("0");
    return AppVersionInfo{version, build};
}

void AppVersion::overrideForTesting(std::optional<std::optional<AppVersionInfo>> answer)
{
    appVersionOverride() = std::move(answer);
}
