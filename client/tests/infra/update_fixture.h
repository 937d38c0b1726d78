#pragma once

// The update check against the local backend: its configuration rows, the
// release document it serves and the installers in its public "releases"
// bucket; the system's registry, process start and program end as a test
// scripts them.

#include "infra/infra_fixture.h"
#include "services/app_update_service.h"

#include <QCryptographicHash>
#include <QHash>

namespace infra_test {

class ScriptedInstaller : public InstallerPlatform {
public:
    QHash<QString, CommandResult> registry; // by hive: "HKCU", "HKLM"; missing: not found
    bool startFails = false;
    // Program and arguments of the successful starts, in order; a start refused through startFails
    // leaves no entry.
    QList<std::pair<QString, QStringList>> started;
    QStringList shown;
    QList<int> exits;

    // Takes its strings by value, since a coroutine's reference parameters could dangle once it is
    // suspended.
    QCoro::Task<CommandResult> queryRegistry(QString key, QString value) override
    {
        const QString hive = key.section(QLatin1Char('\\'), 0, 0);
        CommandResult result = registry.value(hive, CommandResult{true, 1, QString(), QStringLiteral("not found")});
        // A scripted hive answers only for this exact key ending and value name, so a lookup in
        // the wrong place finds nothing.
        if (!key.endsWith(QLatin1String("Software\\Qorin\\Qorin Asansor Bakim Sistemi")) || value != "InstallPath")
            result = CommandResult{true, 1, {}, {}};
        co_return result;
    }
    bool startDetached(const QString& program, const QStringList& arguments, QString* error) override
    {
        if (startFails) {
            *error = QStringLiteral("not allowed");
            return false;
        }
        started.append({program, arguments});
        return true;
    }
    bool showInFileManager(const QString& path) override
    {
        shown.append(path);
        return true;
    }
    void exitProgram(int code) override { exits.append(code); }

    // One line as "reg query" prints it: name, type and data, set apart by four spaces.
    static CommandResult found() { return {true, 0, QStringLiteral("    InstallPath    REG_SZ    C:\\Qorin"), {}}; }
};

inline QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Member order matters: the client needs the server's address, and the service, declared last, is
// destroyed before everything it points to.
struct UpdateFixture {
    TestBackend server;
    BackendClient client{server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, false}};
    Folders folders;
    ScriptedInstaller installer;
    RecordingUrlOpener opener;
    // 22 bytes repeated 4000 times give 88,000 bytes.
    QByteArray installerBytes = QByteArray("MZ installer of 2.0.0 ").repeated(4000);
    std::unique_ptr<AppUpdateService> service;

    explicit UpdateFixture(AppVersionInfo running = {QStringLiteral("1.2.3"), QStringLiteral("12")},
                           bool releaseAddress = true)
    {
        AppUpdateServiceOptions options;
        // Without an address the option stays at its default, and the version settings decide.
        if (releaseAddress)
            options.releaseUrl = server.baseUrl() + QStringLiteral("/repos/qorin/Qorin-Release/releases/latest");
        options.version = running;
        options.folders = &folders.folders;
        options.installer = &installer;
        options.urlOpener = &opener;
        options.exitDelayMs = 10;
        service = std::make_unique<AppUpdateService>(client, options);
    }

    void setting(const QString& key, const QByteArray& valueJson)
    {
        // Replaces an existing row of the same key; the value must be valid JSON for the cast.
        server.sql("INSERT INTO public.system_configurations (key, value) VALUES ($1, $2::jsonb) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                   {key.toUtf8(), valueJson});
    }
    // An installer in the public bucket; its address.
    QString publish(const QString& name, const QByteArray& bytes)
    {
        backend::testing::Headers headers = server.serviceHeaders();
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
        const auto reply = server.request("POST", "/storage/v1/object/releases/" + name, bytes, headers);
        // Stops the test here, so a failed upload is not mistaken for a failed download later.
        if (reply.status != 200)
            throw std::runtime_error("publishing failed: " + reply.body.toStdString());
        return server.baseUrl() + "/storage/v1/object/public/releases/" + name;
    }
    // A release of the repository with its assets.
    void release(const QString& tag, const QJsonArray& assets)
    {
        server.sql("INSERT INTO internal.releases (repository, tag_name, assets) VALUES ('qorin/Qorin-Release', $1, $2::jsonb)",
                   {tag.toUtf8(), QJsonDocument(assets).toJson(QJsonDocument::Compact)});
    }
    QJsonObject asset(const QString& name, const QString& url, const QString& digest = {}) const
    {
        QJsonObject a{{"name", name}, {"browser_download_url", url}};
        // The key is left out entirely when no digest is given, which describes an asset published
        // without one.
        if (!digest.isEmpty())
            a.insert("digest", "sha256:" + digest);
        return a;
    }
    // The usual release: 2.0.0 with its installer and the installer's digest.
    QString publishRelease(const QString& tag = QStringLiteral("v2.0.0"))
    {
        // The file name stays at 2.0.0 whatever tag is passed.
        const QString url = publish("QorinAsansorSetup-2.0.0.exe", installerBytes);
        release(tag, QJsonArray{asset("QorinAsansorSetup-2.0.0.exe", url, sha256Of(installerBytes))});
        return url;
    }
    // The download is expected under this fixed name, not under the published one.
    QString installerPath() const { return folders.downloads + "/QorinAsansorSetup_Update.exe"; }
};

} // namespace infra_test
