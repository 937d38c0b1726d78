#pragma once

#include "platform/core/file_facilities.h"
#include "platform/core/media_picker.h"

// The desktop's facilities behind the platform interfaces: URLs and folders
// open in the user's programs, the save dialog and the pickers are file
// dialogs, the lifecycle follows the application's state.
class DesktopUrlOpener : public UrlOpener {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};

class DesktopSaveFileDialog : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString proposedName,
                                                      QStringList extensions) override;
};

class DesktopOpenFileDialog : public OpenFileDialog {
public:
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString title, QStringList extensions) override;
};

// A desktop has no camera capture here: both sources pick a file, which stays
// the user's own (never removed after an upload).
class DesktopFolderDialog : public FolderDialog {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;
};

class DesktopMediaPicker : public MediaPicker {
public:
    // The source is asked with `sources` (the kit's dialog).
    explicit DesktopMediaPicker(MediaSourceQuestion& sources) : m_sources(sources) {}

    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject* context) override;

protected:
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool fromCamera) override;
    QCoro::Task<QList<PickedMedia>> chooseImages() override;
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool fromCamera, int maxDurationSeconds) override;

private:
    MediaSourceQuestion& m_sources;
};

// Installs the above as the shared instances, the picker asking its sources
// with `sources`; once, after the application object exists.
void installDesktopPlatform(MediaSourceQuestion& sources);
