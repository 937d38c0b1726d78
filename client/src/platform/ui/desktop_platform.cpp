/*
 * Implements the platform interfaces with Qt's file dialogs, the desktop's URL handlers and the
 * print dialog, and installs them as the shared instances. The file dialogs block in their own
 * event loop, so those coroutines finish without suspending; only the choice of a media source
 * awaits another task. A dismissed dialog becomes an empty result throughout. The media picker
 * returns raw choices, which its base class checks.
 */
#include "platform/ui/desktop_platform.h"

#include "platform/ui/application_lifecycle.h"
#include "platform/ui/desktop_print_dialog.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Whether the desktop has a program for the scheme ("tel", "mailto").
bool desktopHasSchemeHandler(const QString& scheme)
{
    // The answer comes from the xdg-mime tool; where it is not installed, no handler is assumed.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    // Blocks the calling thread for at most two seconds; a query that fails to start or takes
    // longer counts as no handler.
    if (!query.waitForFinished(2000))
        return false;
    // The tool can succeed and still print nothing when no default program is set, so the output
    // must hold a name as well.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

bool DesktopUrlOpener::canOpen(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    // Only these two schemes cost a process: "https" is accepted above without one, "tel" asks for
    // x-scheme-handler/tel, and "ftp" is refused without asking.
    return (scheme == QLatin1String("tel") || scheme == QLatin1String("mailto")) && desktopHasSchemeHandler(scheme);
}

bool DesktopUrlOpener::open(const QUrl& url)
{
    // Applies the same scheme rules as canOpen, so a caller need not ask first; false means either
    // a refused URL or a failed launch.
    return canOpen(url) && QDesktopServices::openUrl(url);
}

QCoro::Task<std::optional<QString>> DesktopSaveFileDialog::chooseSavePath(QString title, QString proposedName,
                                                                         QStringList extensions)
{
    // The extensions come without a dot: pdf and csv give the filter "PDF/CSV (*.pdf *.csv)".
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    const QString filter = QStringLiteral("%1 (%2)").arg(extensions.join(QLatin1Char('/')).toUpper(), patterns.join(' '));
    // The proposed name goes in as the starting path, which preselects it in the dialog; an empty
    // answer means the user cancelled.
    const QString chosen = QFileDialog::getSaveFileName(nullptr, title, proposedName, filter);
    co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

QCoro::Task<std::optional<QString>> DesktopOpenFileDialog::chooseOpenPath(QString title, QStringList extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    const QString filter = QStringLiteral("%1 (%2)").arg(extensions.join(QLatin1Char('/')).toUpper(), patterns.join(' '));
    const QString chosen = QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
    co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

QCoro::Task<std::optional<QString>> DesktopFolderDialog::chooseFolder(QString title)
{
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, title);
    co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

QCoro::Task<std::optional<MediaSource>> DesktopMediaPicker::chooseSource(QObject* context)
{
    co_return co_await m_sources.ask(context);
}

namespace {
std::optional<PickedMedia> pickFile(const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    // The false marks the file as the user's own, which keeps it from being deleted after its
    // upload.
    return PickedMedia{path, false};
}
} // namespace

QCoro::Task<std::optional<PickedMedia>> DesktopMediaPicker::chooseImage(bool)
{
    // The camera flag is ignored, so either source leads to the same file dialog.
    co_return pickFile(QStringLiteral("Fotoğraf Seçin"),
                       QStringLiteral("Fotoğraflar (*.jpg *.jpeg *.png *.gif *.webp *.heic)"));
}

QCoro::Task<QList<PickedMedia>> DesktopMediaPicker::chooseImages()
{
    // Cancelling yields no paths, so the loop does not run and the list stays empty.
    QList<PickedMedia> picked;
    for (const QString& path : QFileDialog::getOpenFileNames(
             nullptr, QStringLiteral("Fotoğraf dosyalarını seç"),
             QString(), QStringLiteral("Fotoğraflar (*.jpg *.jpeg *.png *.gif *.webp *.heic *.bmp)")))
        picked.append(PickedMedia{path, false});
    co_return picked;
}

// A file has no recording limit: MediaPicker::pickVideoWithin checks the chosen video's length.
QCoro::Task<std::optional<PickedMedia>> DesktopMediaPicker::chooseVideo(bool, int)
{
    co_return pickFile(QStringLiteral("Video Seçin"),
                       QStringLiteral("Videolar (*.mp4 *.avi *.mov *.wmv *.flv *.webm *.m4v *.3gp)"));
}

void installDesktopPlatform(MediaSourceQuestion& sources)
{
    // The shared slots do not own what they are given, so these objects are static and live until
    // the program ends.
    static DesktopUrlOpener opener;
    static DesktopSaveFileDialog saveDialog;
    // Built on the first call only and keeps a reference, so `sources` must outlive every use of
    // the picker; a later call with another question would not replace it.
    static DesktopMediaPicker picker(sources);
    static DesktopFolderDialog folderDialog;
    static DesktopOpenFileDialog openDialog;
    OpenFileDialog::setShared(&openDialog);
    FolderDialog::setShared(&folderDialog);
    static DesktopPrintDialog printDialog;
    UrlOpener::setShared(&opener);
    PrintDialogPlatform::setShared(&printDialog);
    SaveFileDialog::setShared(&saveDialog);
    MediaPicker::setShared(&picker);
    // Adds new connections on each call, so a second installation would report each state change
    // twice.
    followApplicationLifecycle();
}
