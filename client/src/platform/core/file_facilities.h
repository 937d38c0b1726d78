#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The platform's file facilities as the services use them: well-known
// folders, opening URLs and files, the share sheet and the save dialog. Each
// has one shared instance that the desktop layer (platform/ui) replaces;
// tests install their own with setShared (not owned, nullptr restores).

template <typename Interface, typename Standard>
class PlatformSlot {
public:
    static Interface& get()
    {
        if (Interface* chosen = slot())
            return *chosen;
        static Standard standard;
        return standard;
    }
    static void set(Interface* chosen) { slot() = chosen; }

private:
    static Interface*& slot()
    {
        static Interface* chosen = nullptr;
        return chosen;
    }
};

// Documents, temporary and downloads folders; none when the platform has none.
class WellKnownFolders {
public:
    virtual ~WellKnownFolders() = default;
    virtual std::optional<QString> documents() const = 0;
    // The program's own temporary folder (made when missing).
    virtual std::optional<QString> temporary() const = 0;
    virtual std::optional<QString> downloads() const = 0;

    static WellKnownFolders& shared();
    static void setShared(WellKnownFolders* folders);
};

// The user's folders as QStandardPaths names them; the temporary folder is a
// folder of the program inside the system's.
class SystemWellKnownFolders : public WellKnownFolders {
public:
    std::optional<QString> documents() const override;
    std::optional<QString> temporary() const override;
    std::optional<QString> downloads() const override;
};

// Fixed folders (an empty text: the platform has none).
class FixedWellKnownFolders : public WellKnownFolders {
public:
    FixedWellKnownFolders(QString documents, QString temporary, QString downloads);
    std::optional<QString> documents() const override;
    std::optional<QString> temporary() const override;
    std::optional<QString> downloads() const override;

private:
    QString m_documents;
    QString m_temporary;
    QString m_downloads;
};

// Opens addresses and files in other programs (the browser, the file manager).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool canOpen(const QUrl& url) const = 0;
    // Whether the other program was started.
    virtual bool open(const QUrl& url) = 0;

    static UrlOpener& shared();
    static void setShared(UrlOpener* opener);
};

// Without a desktop: nothing can be opened.
class NoUrlOpener : public UrlOpener {
public:
    bool canOpen(const QUrl&) const override { return false; }
    bool open(const QUrl&) override { return false; }
};

// The system share sheet. The stand-in of this build opens the folder that
// holds the files, from where the user passes them on.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<bool> shareFiles(QStringList paths, QString text) = 0;

    static ShareSheet& shared();
    static void setShared(ShareSheet* sheet);
};

class FolderShareSheet : public ShareSheet {
public:
    // opener: the shared one when none
    explicit FolderShareSheet(UrlOpener* opener = nullptr) : m_opener(opener) {}
    QCoro::Task<bool> shareFiles(QStringList paths, QString text) override;

private:
    UrlOpener* m_opener;
};

// The platform's save dialog: the chosen path, or none when cancelled.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString proposedName,
                                                              QStringList extensions) = 0;

    static SaveFileDialog& shared();
    static void setShared(SaveFileDialog* dialog);
};

// Without a desktop: every dialog counts as cancelled.
class NoSaveFileDialog : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString, QStringList) override;
};

// The platform's folder choice: the chosen folder, or none when cancelled.
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title) = 0;

    static FolderDialog& shared();
    static void setShared(FolderDialog* dialog);
};

// Without a desktop: every choice counts as cancelled.
class NoFolderDialog : public FolderDialog {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override;
};

// The platform's open dialog for one file of the given extensions: the chosen
// path, or none when cancelled.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> chooseOpenPath(QString title, QStringList extensions) = 0;

    static OpenFileDialog& shared();
    static void setShared(OpenFileDialog* dialog);
};

// Without a desktop: every dialog counts as cancelled.
class NoOpenFileDialog : public OpenFileDialog {
public:
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString, QStringList) override;
};
