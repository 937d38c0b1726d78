/*
 * Supplies the shared instance of each file facility and the standard behaviour behind it. Every
 * shared() and setShared() pair goes through one PlatformSlot, which returns the installed object
 * or else a standard one made at first use. Folders come from Qt or from fixed texts, sharing ends
 * in the UrlOpener, and the standard dialogs answer as if cancelled.
 */
#include "platform/core/file_facilities.h"

#include "utils/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Turns Qt's empty path, its sign for a folder that cannot be determined, into none, so callers
// have one case to test.
std::optional<QString> folderOrNone(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
} // namespace

// Both calls must name the same pair of types: each pair has a slot of its own, and another pair
// would set a pointer that get() does not read.
WellKnownFolders& WellKnownFolders::shared() { return PlatformSlot<WellKnownFolders, SystemWellKnownFolders>::get(); }
void WellKnownFolders::setShared(WellKnownFolders* folders) { PlatformSlot<WellKnownFolders, SystemWellKnownFolders>::set(folders); }

std::optional<QString> SystemWellKnownFolders::documents() const
{
    return folderOrNone(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

std::optional<QString> SystemWellKnownFolders::temporary() const
{
    // Without a name the path would be the system's temporary folder itself, not one of the
    // program's own.
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("qorin-asansor");
    const QString path = QDir(QDir::tempPath()).filePath(name);
    // mkpath() also succeeds when the folder exists, so none means that it could not be made.
    if (!QDir().mkpath(path))
        return std::nullopt;
    return path;
}

std::optional<QString> SystemWellKnownFolders::downloads() const
{
    return folderOrNone(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

FixedWellKnownFolders::FixedWellKnownFolders(QString documents, QString temporary, QString downloads)
    : m_documents(std::move(documents)), m_temporary(std::move(temporary)), m_downloads(std::move(downloads))
{
}

std::optional<QString> FixedWellKnownFolders::documents() const { return folderOrNone(m_documents); }
std::optional<QString> FixedWellKnownFolders::temporary() const { return folderOrNone(m_temporary); }
std::optional<QString> FixedWellKnownFolders::downloads() const { return folderOrNone(m_downloads); }

UrlOpener& UrlOpener::shared() { return PlatformSlot<UrlOpener, NoUrlOpener>::get(); }
void UrlOpener::setShared(UrlOpener* opener) { PlatformSlot<UrlOpener, NoUrlOpener>::set(opener); }

ShareSheet& ShareSheet::shared() { return PlatformSlot<ShareSheet, FolderShareSheet>::get(); }
void ShareSheet::setShared(ShareSheet* sheet) { PlatformSlot<ShareSheet, FolderShareSheet>::set(sheet); }

QCoro::Task<bool> FolderShareSheet::shareFiles(QStringList paths, QString text)
{
    if (paths.isEmpty())
        co_return false;
    // Looked up at each share when no opener was given, so one installed later is still used.
    UrlOpener& opener = m_opener ? *m_opener : UrlOpener::shared();
    // Only the first file decides the folder; files that lie elsewhere are not shown. The result
    // tells whether the folder was opened, not whether anything was passed on.
    const QString folder = QFileInfo(paths.first()).absolutePath();
    Logger::info(QStringLiteral("Sharing \"%1\": opening the folder %2").arg(text, folder));
    co_return opener.open(QUrl::fromLocalFile(folder));
}

SaveFileDialog& SaveFileDialog::shared() { return PlatformSlot<SaveFileDialog, NoSaveFileDialog>::get(); }
void SaveFileDialog::setShared(SaveFileDialog* dialog) { PlatformSlot<SaveFileDialog, NoSaveFileDialog>::set(dialog); }

QCoro::Task<std::optional<QString>> NoSaveFileDialog::chooseSavePath(QString, QString, QStringList)
{
    co_return std::nullopt;
}

FolderDialog& FolderDialog::shared() { return PlatformSlot<FolderDialog, NoFolderDialog>::get(); }
void FolderDialog::setShared(FolderDialog* dialog) { PlatformSlot<FolderDialog, NoFolderDialog>::set(dialog); }

QCoro::Task<std::optional<QString>> NoFolderDialog::chooseFolder(QString)
{
    co_return std::nullopt;
}

OpenFileDialog& OpenFileDialog::shared() { return PlatformSlot<OpenFileDialog, NoOpenFileDialog>::get(); }
void OpenFileDialog::setShared(OpenFileDialog* dialog) { PlatformSlot<OpenFileDialog, NoOpenFileDialog>::set(dialog); }

QCoro::Task<std::optional<QString>> NoOpenFileDialog::chooseOpenPath(QString, QStringList) { co_return std::nullopt; }
