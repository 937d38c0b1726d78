/*
 * Takes a photo or video from the picker to the "media-operations" edge function, and lists and
 * deletes media through the same function. pickMediaAndUpload() picks and hands the file to
 * uploadFile(), which checks, reads, sends and turns the reply into a MaintenanceMedia.
 * m_unsettled remembers the id of an upload whose reply has not come, so that a repeated upload
 * carries the same id. Upload errors are thrown with a text for the user, while listing and
 * deleting log an exception and return an empty list or false.
 */
#include "services/media_upload_service.h"

#include "services/create_check.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

// The last suffix in lower case with its dot: "Tatil.Film.MP4" gives ".mp4". A name without a
// suffix gives an empty text, so that no lone dot ends up in the uploaded file's name.
QString lowerSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

} // namespace

MediaUploadService::MediaUploadService(EdgeFunctionService& functions, MediaPicker* picker)
    : m_functions(functions), m_picker(picker ? *picker : MediaPicker::shared())
{
}

// Judged by the name's ending alone; the content is not read. What is not listed counts as a photo
// in uploadFile(), with the photo size limit and the photo wording.
bool MediaUploadService::isVideoFile(const QString& path)
{
    static const QStringList videos{".mp4", ".avi", ".mov", ".wmv", ".flv", ".webm", ".m4v", ".3gp"};
    return videos.contains(lowerSuffix(path));
}

QString MediaUploadService::contentTypeFor(const QString& path)
{
    static const QList<std::pair<const char*, const char*>> types{
        {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},      {".png", "image/png"},      {".gif", "image/gif"},
        {".webp", "image/webp"}, {".mp4", "video/mp4"},        {".m4v", "video/mp4"},      {".avi", "video/avi"},
        {".mov", "video/quicktime"}, {".wmv", "video/x-ms-wmv"}, {".flv", "video/x-flv"}, {".webm", "video/webm"},
        {".3gp", "video/3gpp"}};
    const QString suffix = lowerSuffix(path);
    for (const auto& [extension, type] : types)
        if (suffix == QLatin1String(extension))
            return QString::fromLatin1(type);
    // An unlisted ending is still uploaded under this general type: a ".heic" file goes as a photo
    // with "application/octet-stream".
    return QStringLiteral("application/octet-stream");
}

QCoro::Task<std::optional<MediaSource>> MediaUploadService::showMediaPickerDialog(QObject* context)
{
    return m_picker.chooseSource(context);
}

// Picks and uploads in one go. A cancelled choice returns nothing and is no error; an upload with
// an unknown outcome keeps its exception type, and other standard exceptions become a
// MessageError.
QCoro::Task<std::optional<MaintenanceMedia>> MediaUploadService::pickMediaAndUpload(QString description, QString ownerId,
                                                                                    bool isIssue, MediaSource source,
                                                                                    QString uploaderId,
                                                                                    std::function<void()> onChecking)
{
    logInfo(QStringLiteral("Picking media from source: ") + enumTextForm(source) + QStringLiteral(" for entity: ") + ownerId);
    QString failure;
    try {
        std::optional<PickedMedia> picked;
        // The flag is true for the camera and false for the gallery. The length limit applies to
        // videos from both.
        switch (source) {
        case MediaSource::cameraPhoto:
            picked = co_await m_picker.pickImage(true);
            break;
        case MediaSource::cameraVideo:
            picked = co_await m_picker.pickVideoWithin(true, kMaxVideoSeconds);
            break;
        case MediaSource::galleryPhoto:
            picked = co_await m_picker.pickImage(false);
            break;
        case MediaSource::galleryVideo:
            picked = co_await m_picker.pickVideoWithin(false, kMaxVideoSeconds);
            break;
        }
        if (!picked) {
            logWarning(QStringLiteral("No media selected or user cancelled"));
            co_return std::nullopt;
        }
        const MaintenanceMedia media =
            co_await uploadFile(*picked, ownerId, isIssue, description, uploaderId, std::move(onChecking));
        co_return media;
    } catch (const CreateCheck::UnknownOutcome&) {
        // Passed on with its type, so the caller can tell an upload that may have arrived from one
        // that failed.
        throw;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error picking and uploading media"), e);
        failure = userTextOf(e);
    }
    // the reason goes on to the page (a file refused, a server that did not answer)
    throw MessageError(failure.isEmpty() ? QStringLiteral("Medya seçilirken ve yüklenirken bir hata oluştu") : failure);
}

QCoro::Task<MaintenanceMedia> MediaUploadService::uploadFile(PickedMedia file, QString ownerId, bool isIssue,
                                                             QString description, QString uploaderId,
                                                             std::function<void()> onChecking)
{
    const bool video = isVideoFile(file.path);
    const QString kind = video ? QStringLiteral("Video") : QStringLiteral("Fotoğraf");
    // Only a copy made for the picking is deleted, not the user's own file. It has to be called on
    // success and in each handler below, since nothing removes the copy by itself.
    const auto removeCopy = [&file] {
        if (file.temporaryCopy)
            QFile::remove(file.path); // a failure to remove changes nothing
    };
    try {
        // A file of exactly the limit passes. The refusal text divides by 1024 * 1024 in whole
        // numbers, so a limit of 10485760 bytes would read as 10MB.
        const qint64 limit = video ? kMaxVideoBytes : kMaxPhotoBytes;
        const QFileInfo info(file.path);
        // False for a missing path and also for a folder.
        if (!info.isFile())
            throw PickedFileRefused(QStringLiteral("Seçilen dosya bulunamadı."));
        if (info.size() == 0)
            throw PickedFileRefused(QStringLiteral("Seçilen dosya boş."));
        // the size is checked before anything is read
        if (info.size() > limit)
            throw PickedFileRefused(kind + QStringLiteral(" boyutu çok büyük (maksimum %1MB)").arg(limit / (1024 * 1024)));
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Cannot read %1: %2").arg(file.path, source.errorString()));
        // The whole file is held in memory, and its Base64 text besides, with 4 characters for
        // each 3 bytes: 30 MB become 40 MB. This is why the size check has to come first.
        const QByteArray bytes = source.readAll();
        source.close();
        const QString base64 = QString::fromLatin1(bytes.toBase64());
        // The key is made of the kind, the owner and the content's hash, not the path. The same
        // photo picked again from a new temporary copy finds its earlier attempt; for another
        // owner it is a new upload.
        const QString unsettled = (isIssue ? QStringLiteral("issue/") : QStringLiteral("maintenance/")) + ownerId +
                                  QLatin1Char('/') +
                                  QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // Takes the id of an unsettled attempt or makes a new one, and stores it before sending.
        // If the first send throws, the entry stays, and the second try for the same content sends
        // the same mediaId instead of creating a second medium's id.
        const QString mediaId = m_unsettled.value(unsettled, Uuid::v4());
        m_unsettled.insert(unsettled, mediaId);
        // the file is named by its medium: sent again, it is the same file
        const QString fileName = mediaId + lowerSuffix(file.path);

        QJsonObject data{{"mediaId", mediaId},
                         {"fileName", fileName},
                         {"fileBase64", base64},
                         {"contentType", contentTypeFor(file.path)},
                         {"description", description},
                         {"componentType", QJsonValue::Null},
                         {"checklistItemId", QJsonValue::Null}};
        // The owner's key must match the action chosen below: issueId for uploadIssueMedia,
        // maintenanceId for uploadMaintenanceMedia.
        data.insert(isIssue ? QStringLiteral("issueId") : QStringLiteral("maintenanceId"), ownerId);
        const QString action = isIssue ? QStringLiteral("uploadIssueMedia") : QStringLiteral("uploadMaintenanceMedia");
        const QJsonObject body = EdgeReply::body(action, data);
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<QCoro::Task<QJsonObject>()> send = [functions = &m_functions, body] {
            return functions->callFunction(QStringLiteral("media-operations"), body);
        };
        const QJsonObject reply = co_await CreateCheck::sendAction(send, onChecking);
        // Any reply settles the attempt, a refusal too, so the entry goes before the reply is
        // judged. An exception from the wait skips this line and keeps the id for the next try.
        m_unsettled.remove(unsettled);
        if (!EdgeReply::succeeded(reply))
            throw MessageError(EdgeReply::errorText(reply, kind + QStringLiteral(" yüklenemedi")));

        // The server's id is taken when it is a text; otherwise a new one is made here.
        const QJsonValue id = reply.value("media").toObject().value("id");
        MaintenanceMedia media;
        media.id = id.isString() ? id.toString() : Uuid::v4();
        media.entityId = ownerId;
        media.isForIssue = isIssue;
        // The reply decides the type, not the file's ending: anything but "video", a missing field
        // included, gives a photo.
        media.mediaType = reply.value("mediaType").toString() == QLatin1String("video") ? MediaType::video : MediaType::photo;
        media.photoUrl = reply.value("mediaUrl").toString();
        // Size and duration are set only from JSON numbers; otherwise the fields keep their
        // defaults.
        if (reply.value("fileSize").isDouble())
            media.fileSize = qint64(reply.value("fileSize").toDouble());
        if (reply.value("duration").isDouble())
            media.durationSeconds = qint64(reply.value("duration").toDouble());
        // Description, uploader and time come from this side, not from the reply.
        media.description = description;
        media.uploadedBy = uploaderId;
        media.uploadedAt = FirmTime::now();
        removeCopy();
        logInfo(QStringLiteral("Successfully uploaded %1: %2")
                    .arg(media.mediaType == MediaType::video ? QStringLiteral("video") : QStringLiteral("photo"), media.id));
        co_return media;
    } catch (const PickedFileRefused& e) {
        // Rethrown as it is, so the user reads the refusal itself without the general upload
        // sentence in front.
        logError(QStringLiteral("Error uploading media file"), e);
        removeCopy();
        throw;
    } catch (const CreateCheck::UnknownOutcome& e) {
        // The temporary copy goes but the m_unsettled entry stays. Trying again means picking the
        // file again, and its equal content leads back to the same id.
        logError(QStringLiteral("Uploading media file: the outcome is not known"), e);
        removeCopy();
        throw;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error uploading media file"), e);
        removeCopy();
        const QString reason = userTextOf(e);
        // The reason follows a colon if there is one: "Video yüklenirken bir hata oluştu: " and
        // the text. Without one the sentence stands alone, with no dangling colon.
        throw MessageError(kind + QStringLiteral(" yüklenirken bir hata oluştu") +
                           (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
}

// The common read behind both lists. A refused reply, a reply without a media array and an
// exception all give an empty list, so a caller cannot tell them from an owner without media; the
// exception alone is logged.
QCoro::Task<QList<MaintenanceMedia>> MediaUploadService::listMedia(QString action, QString idKey, QString ownerId,
                                                                   QString logText)
{
    QList<MaintenanceMedia> media;
    try {
        const QJsonObject body = EdgeReply::body(action, QJsonObject{{idKey, ownerId}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("media-operations"), body);
        if (EdgeReply::succeeded(reply) && reply.value("media").isArray())
            for (const QJsonValue& row : reply.value("media").toArray())
                media.append(MaintenanceMedia::fromJson(row.toObject()));
    } catch (const std::exception& e) {
        logError(logText, e);
        // Drops rows already taken when a later one throws, so no partial list is returned.
        media.clear();
    }
    co_return media;
}

QCoro::Task<QList<MaintenanceMedia>> MediaUploadService::getIssueMedia(QString issueId)
{
    // Not a coroutine itself: it returns listMedia()'s task, whose own parameters hold the texts
    // during the wait.
    return listMedia(QStringLiteral("getIssueMedia"), QStringLiteral("issueId"), std::move(issueId),
                     QStringLiteral("Error getting issue media"));
}

QCoro::Task<QList<MaintenanceMedia>> MediaUploadService::getMaintenanceMedia(QString maintenanceId)
{
    return listMedia(QStringLiteral("getMaintenanceMedia"), QStringLiteral("maintenanceId"), std::move(maintenanceId),
                     QStringLiteral("Error getting maintenance media"));
}

// True only when the server confirms. A refusal and an exception both give false, and just the
// exception is logged.
QCoro::Task<bool> MediaUploadService::deleteMedia(QString mediaId, bool isIssue)
{
    try {
        const QString action = isIssue ? QStringLiteral("deleteIssueMedia") : QStringLiteral("deleteMaintenanceMedia");
        const QJsonObject body = EdgeReply::body(action, QJsonObject{{"mediaId", mediaId}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("media-operations"), body);
        co_return EdgeReply::succeeded(reply);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error deleting media"), e);
    }
    co_return false;
}
