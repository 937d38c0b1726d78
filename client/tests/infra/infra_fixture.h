#pragma once

// The local backend with the program's backend client, and the platform's
// facilities as the infrastructure services' tests script them: folders in a
// temporary place, connectivity, the save dialog, URL opening and the pickers.

#include "operations/operations_fixture.h"
#include "platform/core/file_facilities.h"
#include "platform/core/media_picker.h"
#include "support/fake_connectivity.h"

#include <QDir>
#include <QTemporaryDir>

#include <deque>

namespace infra_test {

using backend::testing::TestBackend;
using backend::testing::TestUser;
using ops_test::spinFor;
using ops_test::spinUntil;

// Folders of their own for each test; documents, temporary and downloads inside one place.
struct Folders {
    QTemporaryDir root;
    QString documents = root.filePath(QStringLiteral("Belgeler"));
    QString temporary = root.filePath(QStringLiteral("tmp"));
    QString downloads = root.filePath(QStringLiteral("İndirilenler"));
    FixedWellKnownFolders folders{documents, temporary, downloads};

    Folders()
    {
        for (const QString& path : {documents, temporary, downloads})
            QDir().mkpath(path);
    }
    QString elsewhere(const QString& name) const { return root.filePath(name); }
};

class ScriptedSaveDialog : public SaveFileDialog {
public:
    enum class Answer { choose, cancel, fail };
    Answer answer = Answer::cancel;
    QString chosenPath;
    QStringList asked; // "title|name|extensions"

    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString proposedName, QStringList extensions) override
    {
        asked.append(title + QLatin1Char('|') + proposedName + QLatin1Char('|') + extensions.join(QLatin1Char(',')));
        if (answer == Answer::fail)
            throw AppException(QStringLiteral("dialog unavailable"));
        co_return answer == Answer::choose ? std::optional<QString>(chosenPath) : std::nullopt;
    }
};

class RecordingUrlOpener : public UrlOpener {
public:
    bool answer = true;
    QList<QUrl> opened;
    bool canOpen(const QUrl& url) const override { return url.isValid(); }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return answer;
    }
};

// Hands over the files the test queued, in order; none when empty.
class ScriptedPicker : public MediaPicker {
public:
    std::deque<std::optional<PickedMedia>> files;
    QStringList asked; // "image camera", "video gallery 20"

    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool fromCamera) override
    {
        asked.append(QStringLiteral("image ") + (fromCamera ? "camera" : "gallery"));
        co_return next();
    }
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool fromCamera, int maxDurationSeconds) override
    {
        asked.append(QStringLiteral("video %1 %2").arg(fromCamera ? "camera" : "gallery").arg(maxDurationSeconds));
        co_return next();
    }

private:
    std::optional<PickedMedia> next()
    {
        if (files.empty())
            return std::nullopt;
        std::optional<PickedMedia> file = files.front();
        files.pop_front();
        return file;
    }
};

// A file of the given size (sparse: nothing is written but its length).
inline QString makeFile(const QString& path, qint64 size, const QByteArray& head = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(head.left(size));
    file.resize(size);
    return path;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Names of the stored objects of a bucket, sorted.
inline QStringList storedKeys(TestBackend& server, const QString& bucket)
{
    const backend::PgResult r = server.sql(
        "SELECT coalesce(string_agg(name, '|' ORDER BY name), '') FROM storage.objects WHERE bucket_id = $1",
        {bucket.toUtf8()});
    const QString joined = QString::fromUtf8(r.scalar());
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('|'));
}

// The backend client of the program, signed in as a new user of a role.
struct SignedIn {
    explicit SignedIn(TestBackend& server) : server(server) {}
    TestUser as(const QString& role)
    {
        const TestUser user = server.createUser(role);
        test::waitFor(client.auth().signInWithPassword(user.email, user.password));
        return user;
    }
    TestBackend& server;
    BackendClient client{server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, false}};
};

} // namespace infra_test
