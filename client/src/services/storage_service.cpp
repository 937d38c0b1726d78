#include "services/storage_service.h"

#include "services/core/backend_client.h"
#include "services/core/storage_bucket.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// "2024-05/a.pdf" gives "a.pdf", a text without a slash comes back whole, and a path that ends in
// a slash gives an empty name.
QString lastPathElement(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

void writeFileOrThrow(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void copyFileOrThrow(const QString& from, const QString& to)
{
    // Without this check, copying a file onto itself would delete it in the next step. The
    // existence test is needed because canonicalFilePath is empty for a missing file, so two
    // missing paths would compare as equal.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to))
        return;
    // QFile::copy does not overwrite, so an existing target has to go first.
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw AppException(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
}

void makeFolderOrThrow(const QString& path)
{
    if (!QDir().mkpath(path))
        throw AppException(QStringLiteral("Cannot create the folder ") + path);
}

// The file has to be a canonical path already, because it is compared as text with the canonical
// folder.
bool isInside(const QString& file, const std::optional<QString>& folder)
{
    if (!folder)
        return false;
    const QString root = QFileInfo(*folder).canonicalFilePath();
    // The added slash keeps "/d/contracts-old/a.pdf" from counting as inside "/d/contracts". The
    // root is empty when the folder does not exist, and then nothing is inside it.
    return !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

} // namespace

StorageService::StorageService(BackendClient& client, Options options, QObject* parent)
    : QObject(parent), m_client(client),
      m_connectivity(options.connectivity ? *options.connectivity : ConnectivityPlatform::shared()),
      m_folders(options.folders ? *options.folders : WellKnownFolders::shared()),
      m_saveDialog(options.saveDialog ? *options.saveDialog : SaveFileDialog::shared()),
      m_shareSheet(options.shareSheet ? *options.shareSheet : ShareSheet::shared()), m_clock(std::move(options.clock))
{
    // every report that names a connection sends what waits
    connect(&m_connectivity, &ConnectivityPlatform::connectivityChanged, this, [this](const QList<ConnectionKind>& kinds) {
        // The first real connection is enough: one report starts one run of the queue, however
        // many connections it lists.
        for (ConnectionKind kind : kinds) {
            if (kind != ConnectionKind::None) {
                [[maybe_unused]] auto sending = processUploadQueue();
                return;
            }
        }
    });
}

StorageService& StorageService::instance()
{
    // Created on first use and never deleted, so its destructor does not run while the process
    // shuts down.
    static auto* service = new StorageService(BackendClient::shared());
    return *service;
}

// Turns Turkish letters into their ASCII base letters and replaces spaces and characters that
// paths or file systems reserve: "Çınar Apt: A/B" becomes "Cinar_Apt__A_B". Dots stay, so an
// extension survives.
QString StorageService::sanitizeFileName(const QString& name)
{
    static const QList<std::pair<QChar, QChar>> letters{
        {QChar(0x00E7), 'c'}, {QChar(0x00C7), 'C'}, {QChar(0x011F), 'g'}, {QChar(0x011E), 'G'},
        {QChar(0x0131), 'i'}, {QChar(0x0130), 'I'}, {QChar(0x00F6), 'o'}, {QChar(0x00D6), 'O'},
        {QChar(0x015F), 's'}, {QChar(0x015E), 'S'}, {QChar(0x00FC), 'u'}, {QChar(0x00DC), 'U'}};
    QString out = name;
    for (const auto& [from, to] : letters)
        out.replace(from, to);
    for (const char c : {' ', '/', '\\', ':', '<', '>', '"', '|', '?', '*'})
        out.replace(QLatin1Char(c), QLatin1Char('_'));
    return out;
}

// Reduces the forms a stored path can take to the key inside the bucket. Both
// "contracts/2024-05/a.pdf" and "/x/contracts/2024-05/a.pdf" give "2024-05/a.pdf"; the 10 is the
// length of "contracts/".
QString StorageService::storageKeyOf(const QString& path)
{
    if (path.startsWith(QLatin1String("contracts/")))
        return path.mid(10);
    if (path.contains(QLatin1String("/contracts/"))) {
        const QStringList pieces = path.split(QStringLiteral("/contracts/"));
        // With more than one "/contracts/" it is unclear where the key begins, so such a path is
        // returned unchanged.
        if (pieces.size() == 2)
            return pieces[1];
    }
    return path;
}

// For callers that cannot go on without the folder; cacheDirectory asks m_folders itself because
// it has other places to turn to.
QString StorageService::documentsFolder() const
{
    const std::optional<QString> documents = m_folders.documents();
    if (!documents)
        throw AppException(QStringLiteral("The documents folder is not available"));
    return *documents;
}

// Local copies -------------------------------------------------------------------

OwnedTask<QString> StorageService::savePdfLocally(QByteArray pdfBytes, QString name, QString kind)
{
    try {
        // The clock is read once, so the month folder and the time in the file name belong to the
        // same moment.
        const QDateTime now = m_clock();
        const QString folder = documentsFolder() + QStringLiteral("/contracts/") + now.toString(QStringLiteral("yyyy-MM"));
        makeFolderOrThrow(folder);
        // Gives a name such as "contracts/2024-05/Name_draft_1715000000000.pdf"; the milliseconds
        // keep repeated saves of the same contract apart.
        const QString path = QStringLiteral("%1/%2_%3_%4.pdf")
                                 .arg(folder, sanitizeFileName(name), sanitizeFileName(kind))
                                 .arg(now.toMSecsSinceEpoch());
        writeFileOrThrow(path, pdfBytes);
        Logger::info(QStringLiteral("PDF saved locally at: ") + path);
        co_return path;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving PDF locally"), e);
        throw;
    }
}

// Uploads ----------------------------------------------------------------------

OwnedTask<std::optional<ContractFileInfo>> StorageService::uploadContractFile(QByteArray pdfBytes, QString buildingName)
{
    try {
        const QString name = QStringLiteral("contract_%1").arg(m_clock().toMSecsSinceEpoch());
        // Saved to disk before the upload, because the upload and the queue work from a file path
        // and the PDF stays available when the upload fails.
        const QString local = co_await savePdfLocally(std::move(pdfBytes), name, QStringLiteral("draft"));
        const QString stored = co_await uploadPdfToSupabase(local, buildingName);
        co_return ContractFileInfo{stored};
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error uploading contract file"), e);
    }
    co_return std::nullopt;
}

OwnedTask<std::optional<QString>> StorageService::uploadContractPdf(QByteArray pdfBytes, QString fileName)
{
    Logger::info(QStringLiteral("StorageService - Uploading contract PDF: ") + fileName);
    try {
        const std::optional<QString> temporary = m_folders.temporary();
        if (!temporary)
            throw AppException(QStringLiteral("The temporary folder is not available"));
        const QString local = *temporary + QLatin1Char('/') + fileName;
        writeFileOrThrow(local, pdfBytes);
        // No building name is passed, so the object keeps the file's own name.
        const QString stored = co_await uploadPdfToSupabase(local, std::nullopt);
        co_return stored;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("StorageService - Error uploading contract PDF"), e);
    }
    co_return std::nullopt;
}

// The direct way: no local copy, no queue and no second route, so a failed upload reaches the
// caller as an exception.
OwnedTask<QString> StorageService::storeContractPdf(QByteArray pdfBytes, QString fileName)
{
    if (pdfBytes.isEmpty())
        throw AppException(QStringLiteral("The PDF is empty"));
    const QString key = m_clock().toString(QStringLiteral("yyyy-MM")) + QLatin1Char('/') + sanitizeFileName(fileName);
    StorageBucket::UploadOptions options;
    options.cacheControl = QStringLiteral("3600");
    options.contentType = QStringLiteral("application/pdf");
    const QString stored = co_await m_client.storage(QString::fromLatin1(kBucket)).upload(key, pdfBytes, options);
    co_return stored;
}

OwnedTask<QString> StorageService::uploadPdfToSupabase(QString localPath, std::optional<QString> buildingName)
{
    // a failure of the connectivity query is the only one passed on
    const QList<ConnectionKind> kinds = co_await m_connectivity.checkConnectivity();
    // Online as soon as one entry is a real connection. An empty list counts as offline.
    bool online = false;
    for (ConnectionKind kind : kinds)
        online = online || kind != ConnectionKind::None;
    if (!online) {
        Logger::warning(QStringLiteral("Device is offline, queuing upload: ") + localPath);
        co_return queue(localPath);
    }
    try {
        const QString stored = co_await uploadToSupabase(localPath, std::move(buildingName), std::nullopt);
        co_return stored;
    } catch (const std::exception&) {
        // logged where it failed
    }
    co_return queue(localPath);
}

QString StorageService::queue(const QString& localPath)
{
    // The path is fixed now because the caller gets it before the upload happens.
    // processUploadQueue passes it back as the key, so a file queued in May under "2024-05/" keeps
    // that folder when it is sent in June.
    const QString remotePath =
        FirmTime::format(m_clock(), QStringLiteral("yyyy-MM")) + QLatin1Char('/') + lastPathElement(localPath);
    m_queue.append(UploadQueueEntry{localPath, remotePath});
    Logger::info(QStringLiteral("Added to upload queue: ") + remotePath);
    return remotePath;
}

OwnedTask<QString> StorageService::uploadToSupabase(QString localPath, std::optional<QString> buildingName,
                                                      std::optional<QString> key)
{
    try {
        QFile file(localPath);
        if (!file.exists())
            throw AppException(QStringLiteral("File not found: ") + localPath);
        const QDateTime now = m_clock();
        QString fileName = lastPathElement(localPath);
        // "Çınar Apt" on 5 May 2024 gives "Cinar_Apt_-_5-5-2024.pdf", without leading zeros. A
        // second contract for the same building on the same day gets the same name.
        if (buildingName && !buildingName->isEmpty())
            fileName = sanitizeFileName(*buildingName) + QStringLiteral("_-_") + now.toString(QStringLiteral("d-M-yyyy")) +
                       QStringLiteral(".pdf");
        // a queued file goes under the key its caller was given
        const QString objectKey = key.value_or(now.toString(QStringLiteral("yyyy-MM")) + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Cannot read %1: %2").arg(localPath, file.errorString()));
        const QByteArray bytes = file.readAll();

        try {
            // JSON cannot carry raw bytes, so the file travels as base64, 4 characters for every 3
            // bytes.
            const QJsonObject body{{"filename", objectKey},
                                   {"fileBase64", QString::fromLatin1(bytes.toBase64())},
                                   {"bucket", QString::fromLatin1(kBucket)}};
            QMap<QString, QString> headers;
            headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
            const FunctionResponse reply = co_await m_client.invokeFunction(QStringLiteral("upload-contract-file"), body, headers);
            // Only a 200 with a text path ends the upload here; every other outcome is logged and
            // goes on to the direct upload.
            if (reply.status == 200) {
                // toObject gives an empty object for any other kind of value, so the path can be
                // read before the check in the next line.
                const QJsonValue path = reply.data.json.toObject().value("path");
                if (reply.data.isJsonObject() && path.isString())
                    co_return path.toString();
                Logger::error(QStringLiteral("Edge function upload error"),
                              QStringLiteral("The reply holds no path: ") + reply.data.textForm());
            } else {
                Logger::error(QStringLiteral("Edge function upload failed: Status: %1").arg(reply.status));
            }
        } catch (const std::exception& e) {
            // Not passed on, so that the second route still gets its turn.
            Logger::error(QStringLiteral("Edge function upload error"), e);
        }

        try {
            StorageBucket::UploadOptions options;
            options.cacheControl = QStringLiteral("3600");
            // Lets this upload replace an object that already has the key, for example one left by
            // an earlier try of the same file.
            options.upsert = true;
            options.contentType = QStringLiteral("application/pdf");
            const QString stored = co_await m_client.storage(QString::fromLatin1(kBucket)).upload(objectKey, bytes, options);
            co_return stored;
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Standard authenticated upload failed"), e);
        }
        Logger::error(QStringLiteral("All remote upload methods failed for: ") + objectKey);
        Logger::warning(QStringLiteral("Saving contract only locally due to upload failures"));
        co_return QStringLiteral("local://") + localPath;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Unhandled error in _uploadToSupabase"), e);
        throw AppException(QStringLiteral("Failed to upload PDF: ") + Logger::errorText(e));
    }
}

OwnedTask<void> StorageService::processUploadQueue()
{
    if (m_queue.isEmpty())
        co_return;
    Logger::info(QStringLiteral("Processing upload queue with %1 files").arg(m_queue.size()));
    // emptied first: every entry is sent by one sending only
    const QList<UploadQueueEntry> sending = m_queue;
    m_queue.clear();
    // The service may be destroyed while an upload is awaited. The pointer then turns null, and
    // the loop ends before it touches a member again.
    QPointer<StorageService> self(this);
    for (const UploadQueueEntry& entry : sending) {
        std::optional<QString> stored;
        // Any exception is kept here so that one failed entry does not stop the others.
        std::exception_ptr failure;
        try {
            stored = co_await uploadToSupabase(entry.localPath, std::nullopt, entry.remotePath);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (stored && !stored->startsWith(QLatin1String("local://"))) {
            Logger::info(QStringLiteral("Successfully uploaded queued file: ") + entry.remotePath);
            continue;
        }
        // Added to m_queue and not to the list being walked, so this run still ends and the entry
        // waits for the next one. It keeps its remote path.
        m_queue.append(entry);
        Logger::error(QStringLiteral("Failed to upload queued file"), failure);
    }
}

// Fetching, saving, sharing -------------------------------------------------------

bool StorageService::isOwnFile(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Symbolic links and ".." are resolved first, so a path such as
    // "<documents>/contracts/../../x.pdf" is judged by where it really leads.
    const QString file = info.canonicalFilePath();
    const std::optional<QString> documents = m_folders.documents();
    // Only these two subfolders of the documents folder count; a file elsewhere in it is not
    // opened directly by getPdf.
    if (documents && (isInside(file, *documents + QStringLiteral("/contracts")) ||
                      isInside(file, *documents + QStringLiteral("/cache"))))
        return true;
    return isInside(file, m_folders.temporary());
}

OwnedTask<QString> StorageService::getPdf(QString path)
{
    try {
        // paths come from backend rows: only the program's own files are opened as they stand
        if (isOwnFile(path))
            co_return path;
        // Everything that is not an own file is taken as a path in the bucket, even when a file of
        // that name exists on this device.
        const QString local = co_await downloadFromSupabase(path);
        co_return local;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting PDF"), e);
        throw;
    }
}

// Goes from the documents folder to the temporary folder and at last to a newly made one, so a
// missing well-known folder alone does not stop a download.
QString StorageService::cacheDirectory() const
{
    QString folder;
    const std::optional<QString> documents = m_folders.documents();
    if (documents) {
        folder = *documents + QStringLiteral("/cache");
    } else {
        Logger::warning(QStringLiteral("Documents folder not available for the PDF cache, using the temporary folder"));
        const std::optional<QString> temporary = m_folders.temporary();
        if (temporary) {
            folder = *temporary + QStringLiteral("/cache");
        } else {
            Logger::error(QStringLiteral("Temporary folder not available for the PDF cache"));
            QTemporaryDir made(QDir::temp().filePath(QStringLiteral("cacheXXXXXX")));
            // The object ends with this block and would delete its folder with it, before the
            // caller could use the path.
            made.setAutoRemove(false);
            folder = made.path();
        }
    }
    makeFolderOrThrow(folder);
    return folder;
}

OwnedTask<QString> StorageService::downloadFromSupabase(QString path)
{
    try {
        const QString folder = cacheDirectory();
        // Only the last element becomes the local name, which keeps the written file directly
        // inside the cache folder. Names that stand for no file are refused before anything is
        // downloaded.
        const QString name = lastPathElement(path);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            throw AppException(QStringLiteral("Not a file path: ") + path);
        // Downloaded on each call; an earlier copy of that name in the cache is not looked at but
        // replaced.
        const QByteArray bytes = co_await m_client.storage(QString::fromLatin1(kBucket)).download(storageKeyOf(path));
        const QString local = folder + QLatin1Char('/') + name;
        writeFileOrThrow(local, bytes);
        Logger::info(QStringLiteral("Downloaded PDF from Supabase to: ") + local);
        co_return local;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error downloading PDF from Supabase"), e);
        throw;
    }
}

// Tries three places in turn: the one chosen in the dialog, a Downloads folder inside the
// documents folder, and the temporary folder. Returns the path that was really written, which may
// differ from the chosen one.
OwnedTask<QString> StorageService::savePdfToCustomLocation(std::optional<QString> path)
{
    if (!path) {
        Logger::error(QStringLiteral("Cannot save PDF to custom location: filePath is null"));
        throw AppException(QStringLiteral("PDF path is null"));
    }
    try {
        const QString file = co_await getPdf(*path);
        const QString name = lastPathElement(file);
        try {
            const QStringList extensions{QStringLiteral("pdf")};
            const std::optional<QString> chosen =
                co_await m_saveDialog.chooseSavePath(QStringLiteral("PDF'yi kaydet"), name, extensions);
            // An empty choice means the user cancelled. The PDF is then still saved to the places
            // below, as it is after a failed copy to the chosen path.
            if (chosen) {
                copyFileOrThrow(file, *chosen);
                Logger::info(QStringLiteral("PDF saved through the save dialog: ") + *chosen);
                co_return *chosen;
            }
            Logger::info(QStringLiteral("PDF save cancelled by user, falling back to defaults"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error saving PDF through the save dialog"), e);
        }
        try {
            const QString folder = documentsFolder() + QStringLiteral("/Downloads");
            makeFolderOrThrow(folder);
            const QString target = folder + QLatin1Char('/') + name;
            copyFileOrThrow(file, target);
            Logger::info(QStringLiteral("PDF saved to documents directory: ") + target);
            co_return target;
        } catch (const std::exception& e) {
            // Only logged, because the temporary folder is still left to try.
            Logger::error(QStringLiteral("Error saving to documents directory"), e);
        }
        // The last place: a failure from here on reaches the caller through the outer catch.
        const std::optional<QString> temporary = m_folders.temporary();
        if (!temporary)
            throw AppException(QStringLiteral("The temporary folder is not available"));
        const QString target = *temporary + QLatin1Char('/') + name;
        copyFileOrThrow(file, target);
        Logger::info(QStringLiteral("PDF saved to temporary directory: ") + target);
        co_return target;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving PDF to any location"), e);
        throw;
    }
}

OwnedTask<void> StorageService::sharePdf(std::optional<QString> path)
{
    if (!path) {
        Logger::error(QStringLiteral("Cannot share PDF: filePath is null"));
        throw AppException(QStringLiteral("PDF path is null"));
    }
    try {
        // The share sheet is given a file on this device, so a stored PDF is downloaded first.
        const QString file = co_await getPdf(*path);
        const QStringList files{file};
        co_await m_shareSheet.shareFiles(files, QStringLiteral("Contract Document"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error sharing PDF"), e);
        // Nothing is returned on success, so the exception is the caller's only sign that sharing
        // failed.
        throw;
    }
}
