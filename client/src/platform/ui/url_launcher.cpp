#include "platform/ui/url_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

std::shared_ptr<UrlLauncher>& urlLauncherSlot()
{
    static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
    return launcher;
}

// Whether the desktop has a program for the scheme (xdg-mime on Linux).
bool hasSchemeHandler(const QString& scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(2000))
        return false;
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

UrlLauncher& UrlLauncher::instance() { return *urlLauncherSlot(); }

void UrlLauncher::setInstance(std::shared_ptr<UrlLauncher> launcher)
{
    urlLauncherSlot() = launcher ? std::move(launcher) : std::make_shared<DesktopUrlLauncher>();
}

bool DesktopUrlLauncher::canOpen(const QUrl& url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return hasSchemeHandler(scheme);
}

bool DesktopUrlLauncher::open(const QUrl& url) { return QDesktopServices::openUrl(url); }
