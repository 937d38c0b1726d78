#include "services/app_update_service.h"

#include "services/core/backend_client.h"
#include "services/core/owned_reply.h"
#include "services/core/query_builder.h"
#include "utils/async_sleep.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

QString& configuredUpdateUrl()
{
    static QString url;
    return url;
}

// Failures of the configuration rows: the release lookup then decides.
class ConfigurationError : public AppException {
public:
    using AppException::AppException;
};

QString requireText(const QJsonObject& value, const char* key)
{
    const QJsonValue field = value.value(QLatin1String(key));
    if (!field.isString())
        throw ConfigurationError(QStringLiteral("%1 must be a text").arg(QLatin1String(key)));
    return field.toString();
}

std::optional<QString> optionalText(const QJsonObject& value, const char* key)
{
    const QJsonValue field = value.value(QLatin1String(key));
    if (field.isUndefined() || field.isNull())
        return std::nullopt;
    if (!field.isString())
        throw ConfigurationError(QStringLiteral("%1 must be a text").arg(QLatin1String(key)));
    return field.toString();
}

bool optionalFlag(const QJsonObject& value, const char* key)
{
    const QJsonValue field = value.value(QLatin1String(key));
    if (field.isUndefined() || field.isNull())
        return false;
    if (!field.isBool())
        throw ConfigurationError(QStringLiteral("%1 must be true or false").arg(QLatin1String(key)));
    return field.toBool();
}

// The text form of any value, as the configuration's build numbers are read.
QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::abs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QList<int> versionNumbers(const QString& version)
{
    QList<int> numbers;
    for (const QString& piece : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const int n = piece.toInt(&ok);
        numbers.append(ok ? n : 0);
    }
    while (numbers.size() < 3)
        numbers.append(0);
    return numbers;
}

std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QString> normalisedDigest(const std::optional<QString>& digest)
{
    if (!digest)
        return std::nullopt;
    QString hex = digest->trimmed().toLower();
    if (hex.startsWith(QLatin1String("sha256:")))
        hex = hex.mid(7);
    return hex;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

constexpr const char* kConnectTimedOut = "qorinConnectTimedOut";

// The connect and send time-outs: a request not sent within the limit (the
// connection is not made, or the request does not leave) is aborted. The
// receive time-out is the manager's transfer time-out.
void limitConnectAndSend(QNetworkReply* reply, std::chrono::milliseconds limitTime)
{
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kConnectTimedOut, true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, limit,
                     [limit, limitTime] { limit->start(limitTime); });
    QObject::connect(reply, &QNetworkReply::requestSent, limit, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, limit, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::finished, limit, &QTimer::stop);
    limit->start(limitTime);
}

bool connectTimedOut(const QNetworkReply* reply) { return reply->property(kConnectTimedOut).toBool(); }

// A request that reached no server (or none that answered), as against one refused on the way (a certificate).
bool reachedNoServer(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

struct ReleaseLookup {
    std::optional<UpdateInfo> update;
    bool failed = false;
    bool unreachable = false;
};

// The release interface gave no answer, or its server could not serve.
class ReleaseUnreachable : public AppException {
public:
    using AppException::AppException;
};

} // namespace

void AppUpdateService::setConfiguredReleaseUrl(const QString& url)
{
    configuredUpdateUrl() = url.trimmed();
}

QString AppUpdateService::configuredReleaseUrl()
{
    return configuredUpdateUrl();
}

AppUpdateService::AppUpdateService(BackendClient& client, Options options)
    : m_client(client), m_options(std::move(options)), m_version(m_options.version ? m_options.version : AppVersion::read()),
      m_folders(m_options.folders ? *m_options.folders : WellKnownFolders::shared()),
      m_installer(m_options.installer ? *m_options.installer : InstallerPlatform::shared()),
      m_urlOpener(m_options.urlOpener ? *m_options.urlOpener : UrlOpener::shared())
{
    if (m_options.releaseUrl.isEmpty())
        m_options.releaseUrl = configuredReleaseUrl();
    m_http.setTransferTimeout(300'000); // the receive time-out; nothing larger than the installer is sent
}

// Comparisons --------------------------------------------------------------------

bool AppUpdateService::isNewerVersion(const QString& current, const QString& other)
{
    const QList<int> mine = versionNumbers(current);
    const QList<int> theirs = versionNumbers(other);
    for (int i = 0; i < 3; ++i)
        if (mine[i] != theirs[i])
            return theirs[i] > mine[i];
    return false;
}

bool AppUpdateService::isVersionBelow(const QString& current, const QString& currentBuild, const QString& minimum,
                                      const QString& minimumBuild)
{
    if (isNewerVersion(current, minimum))
        return true;
    if (current != minimum)
        return false;
    return wholeNumber(currentBuild).value_or(0) < wholeNumber(minimumBuild).value_or(0);
}

bool AppUpdateService::isUpdateAvailable(const QString& current, const QString& currentBuild, const QString& latest,
                                         const QString& latestBuild)
{
    if (isNewerVersion(current, latest))
        return true;
    if (current != latest)
        return false;
    const std::optional<qint64> mine = wholeNumber(currentBuild);
    const std::optional<qint64> theirs = wholeNumber(latestBuild);
    if (!mine || !theirs)
        throw ConfigurationError(QStringLiteral("Build numbers must be whole numbers: %1, %2").arg(currentBuild, latestBuild));
    return *mine < *theirs;
}

// The check --------------------------------------------------------------------

QCoro::Task<std::optional<UpdateInfo>> AppUpdateService::checkForUpdates()
{
    const UpdateCheckResult result = co_await checkForUpdatesReportingFailure();
    co_return result.update;
}

QCoro::Task<UpdateCheckResult> AppUpdateService::checkForUpdatesReportingFailure()
{
    UpdateCheckResult result;
    try {
        if (!m_version)
            throw AppException(QStringLiteral("The program's own version is not known"));
        const QString current = m_version->version;
        const QString build = m_version->buildNumber;
        logInfo(QStringLiteral("Platform: windows, Current version: ") + current + QLatin1Char('+') + build);
        if (std::optional<UpdateInfo> fromDatabase = co_await checkViaDatabase(current, build)) {
            logInfo(QStringLiteral("Update found via database: %1 (Mandatory: %2)")
                        .arg(fromDatabase->version, boolText(fromDatabase->isMandatory)));
            result.update = std::move(fromDatabase);
            co_return result;
        }
        ReleaseLookup lookup;
        if (m_options.releaseUrl.isEmpty()) {
            // a set-up without a release repository decides by its version settings alone
            logInfo(QStringLiteral("No release address configured, the version settings decide"));
        } else {
            try {
                lookup.update = co_await checkViaGitHub(current);
            } catch (const std::exception& e) {
                logError(QStringLiteral("Qorin-Release GitHub check failed"), e);
                lookup.failed = true;
                lookup.unreachable = dynamic_cast<const ReleaseUnreachable*>(&e) != nullptr;
            }
        }
        if (lookup.update) {
            logInfo(QStringLiteral("Update found via Qorin-Release GitHub: ") + lookup.update->version);
            result.update = lookup.update;
            co_return result;
        }
        logInfo(QStringLiteral("No updates available"));
        result.failed = lookup.failed;
        result.unreachable = lookup.unreachable;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Update check failed"), e);
        result.update.reset();
        result.failed = true;
    }
    co_return result;
}

QCoro::Task<std::optional<QJsonObject>> AppUpdateService::readConfiguration(QString key)
{
    const std::optional<QJsonObject> row =
        co_await m_client.from(QStringLiteral("system_configurations")).select(QStringLiteral("value")).eq("key", key).maybeSingle();
    if (!row)
        co_return std::nullopt;
    QJsonValue value = row->value("value");
    if (value.isString())
        value = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    if (!value.isObject())
        throw ConfigurationError(key + QStringLiteral(" does not hold a JSON object"));
    co_return value.toObject();
}

QCoro::Task<std::optional<UpdateInfo>> AppUpdateService::checkViaDatabase(QString current, QString build)
{
    try {
        logInfo(QStringLiteral("🔍 Checking database for key: app_minimum_version_windows"));
        const std::optional<QJsonObject> minimum = co_await readConfiguration(QStringLiteral("app_minimum_version_windows"));
        if (!minimum) {
            logWarning(QStringLiteral("No minimum version configuration found in database"));
        } else {
            const QString minimumVersion = requireText(*minimum, "version");
            const QString minimumBuild = textForm(minimum->value("build"));
            const std::optional<QString> url = optionalText(*minimum, "download_url");
            const std::optional<QString> digest = optionalText(*minimum, "sha256");
            logInfo(QStringLiteral("📊 Minimum version check: Current v%1+%2, Minimum v%3+%4")
                        .arg(current, build, minimumVersion, minimumBuild));
            const bool below = isVersionBelow(current, build, minimumVersion, minimumBuild);
            logInfo(QStringLiteral("Version comparison result: isBelow = ") + boolText(below));
            if (below) {
                if (!url) {
                    logError(QStringLiteral("Download URL not found for minimum version update"));
                    co_return std::nullopt;
                }
                logWarning(QStringLiteral("⚠️ MANDATORY UPDATE REQUIRED: Current version is below minimum"));
                co_return UpdateInfo{minimumVersion, *url, true, QStringLiteral("windows"), normalisedDigest(digest)};
            }
            logInfo(QStringLiteral("✅ Current version meets minimum requirement"));
        }

        const std::optional<QJsonObject> latest = co_await readConfiguration(QStringLiteral("app_latest_version_windows"));
        if (!latest) {
            logWarning(QStringLiteral("No database configuration found for app_latest_version_windows"));
            co_return std::nullopt;
        }
        const QString latestVersion = requireText(*latest, "version");
        const QString latestBuild = textForm(latest->value("build"));
        const std::optional<QString> url = optionalText(*latest, "download_url");
        const bool mandatory = optionalFlag(*latest, "mandatory");
        optionalText(*latest, "release_notes");
        optionalText(*latest, "min_version");
        const std::optional<QString> digest = optionalText(*latest, "sha256");
        logInfo(QStringLiteral("Database check: Current v%1+%2, Latest v%3+%4").arg(current, build, latestVersion, latestBuild));
        if (!isUpdateAvailable(current, build, latestVersion, latestBuild)) {
            logInfo(QStringLiteral("No update needed (database check)"));
            co_return std::nullopt;
        }
        if (!url) {
            logError(QStringLiteral("Download URL not found for latest version update"));
            co_return std::nullopt;
        }
        logInfo(QStringLiteral("Update available from database: v%1+%2").arg(latestVersion, latestBuild));
        co_return UpdateInfo{latestVersion, *url, mandatory, QStringLiteral("windows"), normalisedDigest(digest)};
    } catch (const std::exception& e) {
        logError(QStringLiteral("Database check failed"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<UpdateInfo>> AppUpdateService::checkViaGitHub(QString current)
{
    if (m_options.releaseUrl.isEmpty())
        throw AppException(QStringLiteral("No release address is configured (") + QLatin1String(releaseUrlSetting) +
                           QLatin1Char(')'));
    QNetworkRequest request{QUrl(m_options.releaseUrl)};
    request.setRawHeader("Accept", "application/vnd.github.v3+json");
    request.setRawHeader("User-Agent", "QorinApp-UpdateChecker");
    OwnedReply reply(m_http.get(request));
    limitConnectAndSend(reply.get(), m_options.connectAndSendLimit);
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (connectTimedOut(reply.get()))
        throw ReleaseUnreachable(QStringLiteral("The release interface could not be reached within %1 s")
                                     .arg(double(m_options.connectAndSendLimit.count()) / 1000.0));
    if (status == 0 && reachedNoServer(reply->error()))
        throw ReleaseUnreachable(reply->errorString());
    if (status == 0)
        throw AppException(reply->errorString());
    if (status >= 500)
        throw ReleaseUnreachable(QStringLiteral("The release interface answered with status %1").arg(status));
    if (status < 200 || status > 299)
        throw AppException(QStringLiteral("The release interface answered with status %1").arg(status));
    const QJsonObject release = QJsonDocument::fromJson(reply->readAll()).object();
    if (!release.value("tag_name").isString() || !release.value("assets").isArray())
        throw AppException(QStringLiteral("The release has no tag_name text or no assets list"));

    QString version = release.value("tag_name").toString();
    version.remove(QLatin1Char('v'));
    std::optional<QJsonObject> installer;
    for (const QJsonValue& asset : release.value("assets").toArray()) {
        const QString name = asset.toObject().value("name").toString();
        if (name.contains(QLatin1String("QorinAsansorSetup")) && name.endsWith(QLatin1String(".exe"))) {
            installer = asset.toObject();
            break;
        }
    }
    const QString url = installer ? installer->value("browser_download_url").toString() : QString();
    if (url.isEmpty()) {
        logWarning(QStringLiteral("No Qorin installer found in GitHub release"));
        co_return std::nullopt;
    }
    if (!isNewerVersion(current, version))
        co_return std::nullopt;
    const QJsonValue digest = installer->value("digest");
    co_return UpdateInfo{version, url, true, QStringLiteral("windows"),
                         normalisedDigest(digest.isString() ? std::optional<QString>(digest.toString()) : std::nullopt)};
}

// The download -------------------------------------------------------------------

namespace {

// How a transfer failure counts: the signs of a blocked download (time-outs,
// connections that fail or break, transport errors without a kind) or an
// ordinary failure (an HTTP error status, a certificate, a cancelled request).
std::optional<QString> blockedKind(QNetworkReply::NetworkError error, bool hadStatus, bool connectTimeout)
{
    if (hadStatus)
        return std::nullopt;
    if (connectTimeout)
        return QStringLiteral("connectionTimeout");
    switch (error) {
    case QNetworkReply::TimeoutError:
        return QStringLiteral("connectionTimeout");
    case QNetworkReply::OperationCanceledError: // the transfer time-out ends a reply this way
        return QStringLiteral("receiveTimeout");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("connectionError");
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return std::nullopt;
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace

QCoro::Task<bool> AppUpdateService::downloadAndInstall(UpdateInfo info, Progress onProgress)
{
    logInfo(QStringLiteral("Starting Qorin installer download: ") + info.downloadUrl);
    const std::optional<QString> downloads = m_folders.downloads();
    if (!downloads) {
        logError(QStringLiteral("Could not access downloads directory"));
        co_return false;
    }
    const QString path = *downloads + QLatin1Char('/') + QLatin1String(kInstallerName);
    // without a published digest the installer could never be started: say so before downloading it
    if (!info.sha256 || info.sha256->isEmpty())
        verifyInstaller(path, info);
    try {
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppException(QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()));
        QNetworkRequest request{QUrl(info.downloadUrl)};
        OwnedReply reply(m_http.get(request));
        QNetworkReply* raw = reply.get();
        limitConnectAndSend(raw, m_options.connectAndSendLimit);
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file] { file->write(raw->readAll()); });
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [this, raw, onProgress](qint64 received, qint64 total) {
            // no announced length, no progress (the last report names the received total as one)
            if (total <= 0 || !raw->header(QNetworkRequest::ContentLengthHeader).isValid())
                return;
            const double fraction = double(received) / double(total);
            logInfo(QStringLiteral("Download progress: %1%").arg(int(fraction * 100)));
            if (onProgress)
                onProgress(fraction);
        });
        co_await raw;
        file->write(raw->readAll());
        file->close();

        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (raw->error() != QNetworkReply::NoError) {
            if (const std::optional<QString> kind = blockedKind(raw->error(), status.isValid(), connectTimedOut(raw))) {
                logInfo(QStringLiteral("Download error: %1 - %2").arg(*kind, raw->errorString()));
                logWarning(QStringLiteral("Download may be blocked by Windows Defender/SmartScreen"));
                throw DownloadBlockedException(
                    QStringLiteral("İndirme Windows Defender veya SmartScreen tarafından engellenmiş olabilir."),
                    info.downloadUrl);
            }
            throw AppException(status.isValid() ? QStringLiteral("The download answered with status %1").arg(status.toInt())
                                                : raw->errorString());
        }
        logInfo(QStringLiteral("Qorin installer download completed: ") + path);
        const QFileInfo downloaded(path);
        if (!downloaded.exists()) {
            logError(QStringLiteral("Downloaded file does not exist"));
            throw DownloadBlockedException(
                QStringLiteral("İndirilen dosya bulunamadı. Windows Defender tarafından silinmiş olabilir."), info.downloadUrl);
        }
        if (downloaded.size() == 0) {
            logError(QStringLiteral("Downloaded file is empty"));
            throw DownloadBlockedException(
                QStringLiteral("İndirilen dosya boş. Windows Defender tarafından engellenmiş olabilir."), info.downloadUrl);
        }
        logInfo(QStringLiteral("File verified: %1 bytes").arg(downloaded.size()));
        verifyInstaller(path, info);
        co_await runInstaller(path);
        co_return true;
    } catch (const DownloadBlockedException&) {
        throw;
    } catch (const InstallerVerificationException&) {
        throw;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Download/Install failed"), e);
    }
    co_return false;
}

void AppUpdateService::verifyInstaller(const QString& path, const UpdateInfo& info)
{
    // downloaded code runs only when it is the file the release published
    if (!info.sha256 || info.sha256->isEmpty()) {
        QFile::remove(path);
        logError(QStringLiteral("Installer refused: no SHA-256 was published with version ") + info.version);
        throw InstallerVerificationException(
            QStringLiteral("Kurulum dosyası doğrulanamadı: bu sürüm için yayımlanmış bir SHA-256 özeti yok. "
                           "Kurulum başlatılmadı."));
    }
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    file.close();
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (actual != *info.sha256) {
        QFile::remove(path);
        logError(QStringLiteral("Installer refused: its SHA-256 %1 is not the published %2").arg(actual, *info.sha256));
        throw InstallerVerificationException(
            QStringLiteral("Kurulum dosyası doğrulanamadı: indirilen dosyanın SHA-256 özeti yayımlanan özetle "
                           "eşleşmiyor. Kurulum başlatılmadı."));
    }
    logInfo(QStringLiteral("Installer SHA-256 matches the published digest"));
}

QCoro::Task<bool> AppUpdateService::isApplicationInstalled()
{
    static const QString key = QStringLiteral("Software\\Qorin\\Qorin Asansor Bakim Sistemi");
    for (const char* hive : {"HKCU", "HKLM"}) {
        const CommandResult result =
            co_await m_installer.queryRegistry(QLatin1String(hive) + QLatin1Char('\\') + key, QStringLiteral("InstallPath"));
        if (!result.started) {
            logError(QStringLiteral("Registry check failed"), result.error);
            co_return false;
        }
        if (result.exitCode == 0 && result.output.contains(QLatin1String("InstallPath"))) {
            logInfo(QStringLiteral("Application found in %1 registry").arg(QLatin1String(hive)));
            co_return true;
        }
    }
    logInfo(QStringLiteral("Application not found in registry (first install)"));
    co_return false;
}

QCoro::Task<void> AppUpdateService::runInstaller(QString path)
{
    logInfo(QStringLiteral("Preparing to run Qorin installer: ") + path);
    const bool installed = co_await isApplicationInstalled();
    const QStringList arguments = installed ? QStringList{QStringLiteral("/S")} : QStringList{};
    logInfo(QStringLiteral("Running installer in ") +
            (installed ? QStringLiteral("Silent Update Mode") : QStringLiteral("Normal Install Mode")));
    logInfo(QStringLiteral("Installer path: ") + path);
    logInfo(QStringLiteral("Arguments: ") + (arguments.isEmpty() ? QStringLiteral("(none)") : arguments.join(' ')));
    QString error;
    if (m_installer.startDetached(path, arguments, &error)) {
        logInfo(QStringLiteral("Installer started successfully in detached mode"));
        co_await Async::sleep(std::chrono::milliseconds(m_options.exitDelayMs));
        logInfo(QStringLiteral("Exiting application for installer to complete update"));
        m_installer.exitProgram(0);
        co_return;
    }
    logError(QStringLiteral("Could not run installer automatically"), error);
    if (!m_installer.showInFileManager(path))
        logError(QStringLiteral("Failed to open file location"), QStringLiteral("the file manager could not be started"));
}

QCoro::Task<bool> AppUpdateService::openDownloadUrlInBrowser(QString url)
{
    logInfo(QStringLiteral("Opening download URL in browser: ") + url);
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) {
        logError(QStringLiteral("Failed to open browser"), QStringLiteral("Not an address: ") + url);
        co_return false;
    }
    if (!m_urlOpener.canOpen(address)) {
        logWarning(QStringLiteral("Cannot launch URL: ") + url);
        co_return false;
    }
    if (m_urlOpener.open(address)) {
        logInfo(QStringLiteral("Browser opened successfully"));
        co_return true;
    }
    logError(QStringLiteral("Failed to launch browser URL"));
    co_return false;
}
