#pragma once

#include "platform/core/app_version.h"
#include "platform/core/file_facilities.h"
#include "platform/core/installer_platform.h"
#include "services/core/base_service.h"
#include "utils/app_exception.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class BackendClient;

// An update on offer: the version, the installer's address, whether it may
// be declined, the platform ("windows") and the SHA-256 published with it.
struct UpdateInfo {
    QString version;
    QString downloadUrl;
    bool isMandatory = false;
    QString platform = QStringLiteral("windows");
    std::optional<QString> sha256; // lower-case hex
};

// A download that looks stopped by the system's malware protection. Its text
// form is the message alone.
class DownloadBlockedException : public AppException {
public:
    DownloadBlockedException(QString message, QString url) : AppException(std::move(message)), m_url(std::move(url)) {}
    const QString& url() const { return m_url; }
    QString toString() const override { return message(); }

private:
    QString m_url;
};

// A downloaded installer whose SHA-256 does not match the one published with
// the release (or none was published): it is deleted and never started.
class InstallerVerificationException : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return message(); }
};

// The outcome of a check: the update, or none; failed tells a check that
// could not ask the release interface from one that found nothing, and
// unreachable a failed one whose server gave no answer (or could not serve).
struct UpdateCheckResult {
    std::optional<UpdateInfo> update;
    bool failed = false;
    bool unreachable = false;
};

struct AppUpdateServiceOptions {
    QString releaseUrl;                      // the configured one when empty
    std::optional<AppVersionInfo> version;   // the running build's when none
    WellKnownFolders* folders = nullptr;     // the shared facilities when none
    InstallerPlatform* installer = nullptr;
    UrlOpener* urlOpener = nullptr;
    int exitDelayMs = 500;                   // after the installer started
    // A request not connected and sent within this time is given up.
    std::chrono::milliseconds connectAndSendLimit{30'000};
};

// Whether a newer build of the Windows program exists (configuration rows of
// system_configurations, then the latest release of the release
// repository), its download with progress into the downloads folder, the
// check of its SHA-256, and the start of the installer (silently when the
// program is installed), after which the program ends.
class AppUpdateService : public BaseService {
public:
    using Options = AppUpdateServiceOptions;
    using Progress = std::function<void(double fraction)>;

    static constexpr const char* releaseUrlSetting = "UPDATE_RELEASE_URL";
    static constexpr const char* kInstallerName = "QorinAsansorSetup_Update.exe";
    static void setConfiguredReleaseUrl(const QString& url);
    static QString configuredReleaseUrl();

    explicit AppUpdateService(BackendClient& client, Options options = {});

    // Never fails: every failure is no update.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdates();
    // The same check, telling a failed release lookup apart.
    QCoro::Task<UpdateCheckResult> checkForUpdatesReportingFailure();

    // true: downloaded and started (or shown in the file manager); false: an
    // ordinary failure. Throws DownloadBlockedException and InstallerVerificationException.
    QCoro::Task<bool> downloadAndInstall(UpdateInfo info, Progress onProgress);
    QCoro::Task<bool> openDownloadUrlInBrowser(QString url);

    static bool isNewerVersion(const QString& current, const QString& other);
    static bool isVersionBelow(const QString& current, const QString& currentBuild, const QString& minimum,
                               const QString& minimumBuild);
    // Throws when equal versions come with a build that is not a whole number.
    static bool isUpdateAvailable(const QString& current, const QString& currentBuild, const QString& latest,
                                  const QString& latestBuild);

private:
    QCoro::Task<std::optional<UpdateInfo>> checkViaDatabase(QString current, QString build);
    QCoro::Task<std::optional<UpdateInfo>> checkViaGitHub(QString current);
    QCoro::Task<std::optional<QJsonObject>> readConfiguration(QString key);
    QCoro::Task<void> runInstaller(QString path);
    QCoro::Task<bool> isApplicationInstalled();
    void verifyInstaller(const QString& path, const UpdateInfo& info);

    BackendClient& m_client;
    Options m_options;
    std::optional<AppVersionInfo> m_version;
    WellKnownFolders& m_folders;
    InstallerPlatform& m_installer;
    UrlOpener& m_urlOpener;
    QNetworkAccessManager m_http; // the release lookup and the download
    bool m_lastLookupFailed = false;
};
