/*
 * Stores, lists and removes the photos and videos of issues and maintenances, keeping the file in
 * an object store bucket and a describing row in a database table. One set of functions serves
 * both kinds of record, with an Owner value supplying the table, column and folder names. The row
 * work runs as the caller, so the database's row rules decide who may do what, while clean-up of
 * files runs under the service role. The folder layout chosen on upload is relied on again on
 * removal. Photos of a fault that has no issue yet take a separate path that stores a file but no
 * row.
 */
#include "functions/all_functions.h"
#include "functions/contract_import_actions.h"
#include "functions/function_support.h"
#include "storage/object_store.h"

#include <QRegularExpression>
#include <QUrl>

namespace backend::functions {

namespace media_ops {

// Both kinds of record share this bucket. The name also serves as the marker by which removeMedia
// finds the key in a stored address, so media saved under another name would lose their row but
// keep their file.
const QString kBucket = QStringLiteral("issue-photos");
// The limits count decoded bytes, not Base64 text: 15 * 1024 * 1024 = 15728640. The refusal texts
// spell out 15 and 100 by hand, so a change here has to be made there too.
constexpr qint64 kPhotoLimit = 15LL * 1024 * 1024;
constexpr qint64 kVideoLimit = 100LL * 1024 * 1024;

// The media of issues and of maintenances: the same columns, each in its table.
struct Owner {
    const char* idKey;     // of data: issueId, maintenanceId
    // Table and column names cannot be statement parameters, so these are spliced into the SQL
    // text. They must stay constants of the program and not come from call.data.
    QByteArray table;      // issue_photos, maintenance_photos
    QByteArray column;     // issue_id, maintenance_id
    QByteArray ownerTable; // issues, maintenances
    // Used to build the key in uploadMedia and to check it in removeMedia. If it changed, files
    // stored under the old folder would no longer be removed with their rows.
    QString folder;        // inside the bucket
    const char* notFound;
};

const Owner kIssue{"issueId", "public.issue_photos", "issue_id", "public.issues", QStringLiteral("issues"),
                   "Issue not found"};
const Owner kMaintenance{"maintenanceId", "public.maintenance_photos", "maintenance_id", "public.maintenances",
                         QStringLiteral("maintenances"), "Maintenance not found"};

// Checks the input first, then the owner, then whether the medium is already stored, and then
// writes the file before the row. If the upload fails no row is written, and if the row is refused
// the file is taken back.
QJsonObject uploadMedia(FunctionCall& call, const Owner& owner)
{
    const QString ownerId = requiredUuid(call.data, owner.idKey);
    const QString fileName = requiredText(call.data, "fileName");
    // The name becomes the last segment of the storage key. A slash is not in the set, so it
    // cannot add a folder level, and a leading dot is refused, which rules out "..".
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,199}$"));
    if (!safeName.match(fileName).hasMatch())
        refuse(QStringLiteral("fileName must be a plain file name"));
    const QString contentType = requiredText(call.data, "contentType");
    // application/octet-stream is let through for files sent without a specific type. It does not
    // start with "video/", so such a file gets the photo limit and is recorded as "image".
    static const QRegularExpression mediaType(QStringLiteral("^((image|video)/[a-z0-9.+-]+|application/octet-stream)$"));
    if (!mediaType.match(contentType).hasMatch())
        refuse(QStringLiteral("contentType must be an image or video type"));
    const auto decoded =
        QByteArray::fromBase64Encoding(requiredText(call.data, "fileBase64").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        refuse(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    const bool video = contentType.startsWith(QLatin1String("video/"));
    const qint64 size = decoded.decoded.size();
    // A file of exactly the limit passes: a photo of 15728640 bytes is taken, one of 15728641 is
    // refused.
    if (size > (video ? kVideoLimit : kPhotoLimit))
        refuse(QStringLiteral("%1 boyutu çok büyük (maksimum %2MB)")
                   .arg(video ? QStringLiteral("Video") : QStringLiteral("Fotoğraf"))
                   .arg(video ? 100 : 15));
    const std::optional<QString> description = optionalText(call.data, "description");
    const std::optional<QString> componentType = optionalText(call.data, "componentType");
    const std::optional<QString> checklistItemId = optionalText(call.data, "checklistItemId");
    // Read as the caller, so a record hidden by the row rules gets the same "not found" answer as
    // one that does not exist.
    if (valueAsCaller(call, "SELECT to_jsonb(id) FROM " + owner.ownerTable + " WHERE id = $1::uuid", {textParam(ownerId)})
            .isNull())
        refuse(QString::fromLatin1(owner.notFound));
    // the id the program made for this file: sent again after a lost answer,
    // the medium stored under it is the answer, not a second one beside it
    const std::optional<QString> mediaId = optionalUuid(call.data, "mediaId");
    // Used twice: before the upload, and again after a conflict in the store. The answer is built
    // from the stored row, so its size and address are those of the first send, and the newly sent
    // bytes are not compared with it.
    const auto storedMedium = [&]() -> std::optional<QJsonObject> {
        if (!mediaId)
            return std::nullopt;
        // The owner must match as well as the id, so an id already used under another issue or
        // maintenance is not returned as this one's medium.
        const QJsonValue row = valueAsCaller(call,
                                             "SELECT to_jsonb(m) FROM " + owner.table + " m WHERE m.id = $1::uuid AND m." +
                                                 owner.column + " = $2::uuid",
                                             {textParam(mediaId->toLower()), textParam(ownerId)});
        if (!row.isObject())
            return std::nullopt;
        const QJsonObject medium = row.toObject();
        return success({{"media", medium},
                        {"mediaUrl", medium.value("photo_url")},
                        {"mediaType", medium.value("media_type")},
                        {"fileSize", medium.value("file_size")},
                        {"duration", QJsonValue::Null}});
    };
    // Comes before the storage check, so a repeated send is answered even while storage is
    // unavailable.
    if (const std::optional<QJsonObject> stored = storedMedium())
        return *stored;
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);

    // For an issue and the name front.jpg the key is "issues/<issue id>/front.jpg". removeMedia
    // expects this same layout.
    const QString key = owner.folder + QLatin1Char('/') + ownerId + QLatin1Char('/') + fileName;
    storage::UploadOptions options;
    options.contentType = contentType;
    options.cacheControl = QStringLiteral("3600");
    try {
        // as the caller: the folder is the issue's or the visit's, and its rules are theirs
        call.storage->upload(call.db, call.identity, kBucket, key, decoded.decoded, options);
    } catch (const storage::StorageError& e) {
        // the same file stored meanwhile by its first send, which ran while this one waited
        if (e.status() == 409 && mediaId) {
            // PostgreSQL refuses further statements in a transaction once one has failed, so the
            // reset has to come before the second look. If no matching row turns up, the conflict
            // is thrown on to the caller.
            call.db.resetTransaction();
            if (const std::optional<QJsonObject> stored = storedMedium())
                return *stored;
        }
        if (e.status() == 403)
            refuse(QStringLiteral("Yalnızca kendi işinize medya ekleyebilirsiniz"));
        throw;
    }
    const QString url = storageBase(call) + storage::ObjectStore::publicPath(kBucket, key);
    const QString kind = video ? QStringLiteral("video") : QStringLiteral("image");
    // as the caller: the media rules take a technician's media only for his own field work
    QJsonValue row;
    try {
        // The id is the last parameter: with a mediaId the row takes it, which is what lets
        // storedMedium find it on a repeated send; without one, coalesce falls through to a
        // generated id.
        row = valueAsCaller(
            call,
            "INSERT INTO " + owner.table + " AS m (" + owner.column +
                ", checklist_item_id, photo_url, media_type, file_size, uploaded_by, description, component_type, id) "
                "VALUES ($1::uuid, $2, $3, $4, $5::bigint, $6::uuid, $7, $8, coalesce($9::uuid, gen_random_uuid())) "
                "RETURNING to_jsonb(m)",
            {textParam(ownerId), textParam(checklistItemId), textParam(url), textParam(kind), QByteArray::number(size),
             actorParam(call), textParam(description), textParam(componentType),
             mediaId ? textParam(mediaId->toLower()) : PgParam()});
    } catch (const DbError& e) {
        // refused: the file just stored goes again
        Identity service;
        // The clean-up does not depend on the caller's own right to delete files. A failure of it
        // is swallowed so that the database's refusal, not the clean-up's, reaches the caller.
        service.role = Identity::Role::Service;
        try {
            call.storage->remove(call.db, service, kBucket, key);
        } catch (const ApiError&) {
        }
        // 42501 is PostgreSQL's insufficient_privilege, also raised when a new row violates a
        // row-level security policy. Other database errors pass on unchanged.
        if (e.error().sqlState == "42501")
            refuse(QStringLiteral("Yalnızca kendi işinize medya ekleyebilirsiniz"));
        throw;
    }
    return success({{"media", row},
                    {"mediaUrl", url},
                    {"mediaType", kind},
                    {"fileSize", double(size)},
                    {"duration", QJsonValue::Null}});
}

QJsonObject listMedia(FunctionCall& call, const Owner& owner)
{
    const QString ownerId = requiredUuid(call.data, owner.idKey);
    // jsonb_agg over no rows gives null, hence the coalesce to an empty array. An unknown or
    // hidden owner therefore gets an empty list, not a refusal. The id breaks ties between media
    // uploaded at the same moment.
    return success({{"media", jsonAsCaller(call,
                                           "SELECT coalesce(jsonb_agg(to_jsonb(m) ORDER BY m.uploaded_at, m.id), '[]'::jsonb) "
                                           "FROM " + owner.table + " m WHERE m." + owner.column + " = $1::uuid",
                                           {textParam(ownerId)})}});
}

// Managers remove any medium, the others those they uploaded themselves
// (the media rules decide; the row goes as the caller, then its file).
QJsonObject removeMedia(FunctionCall& call, const Owner& owner)
{
    const QString mediaId = requiredUuid(call.data, "mediaId");
    // The row is read before it is deleted because its address and owner id are needed afterwards
    // to find the file.
    const QJsonValue found =
        valueAsCaller(call, "SELECT to_jsonb(m) FROM " + owner.table + " m WHERE m.id = $1::uuid", {textParam(mediaId)});
    if (!found.isObject())
        refuse(QStringLiteral("Media not found"));
    const QJsonObject medium = found.toObject();
    // Row-level security makes a DELETE skip rows the caller may not remove instead of raising an
    // error. Counting the deleted rows turns that silence into a refusal, and the file is not
    // touched in that case.
    if (valueAsCaller(call, "WITH gone AS (DELETE FROM " + owner.table + " WHERE id = $1::uuid RETURNING 1) "
                            "SELECT to_jsonb(count(*) > 0) FROM gone",
                      {textParam(mediaId)}) != QJsonValue(true))
        refuse(QStringLiteral("Only managers and the uploader may remove this medium"));

    // the stored file, when the address is one of ours
    const QString marker = QStringLiteral("/object/public/") + kBucket + QLatin1Char('/');
    // Taking the path drops the host and the query. From
    // ".../object/public/issue-photos/issues/<id>/a.jpg" the key left after the marker is
    // "issues/<id>/a.jpg".
    const QString path = QUrl(medium.value("photo_url").toString()).path();
    const qsizetype at = path.indexOf(marker);
    if (call.storage && at >= 0) {
        const QString key = QUrl::fromPercentEncoding(path.mid(at + marker.size()).toUtf8());
        // only a file of this medium's own record (its folder of issues/ or maintenances/)
        const QString folder = owner.folder + QLatin1Char('/') +
                               medium.value(QString::fromLatin1(owner.column)).toString() + QLatin1Char('/');
        // The address is data from the row and may name another record's file: a medium of issue A
        // pointing at "issues/B/x.jpg" loses its row, while B's file stays. An empty owner id
        // would give no real folder to compare with, so it is ruled out first.
        if (!medium.value(QString::fromLatin1(owner.column)).toString().isEmpty() && key.startsWith(folder)) {
            Identity service;
            service.role = Identity::Role::Service;
            try {
                call.storage->remove(call.db, service, kBucket, key);
            } catch (const ApiError&) {
                // the row is gone; a file already missing changes nothing
            }
        }
    }
    return success();
}

// A photo of a fault found during a maintenance, before the issue exists:
// "issue-photos/<maintenance id>/<name>" in the public bucket. Callers reach
// that folder only through here (a row rule keeps it from direct writes), so
// every photo in it passed the type and size checks.
QJsonObject uploadMaintenanceIssuePhoto(FunctionCall& call)
{
    const QString maintenanceId = requiredUuid(call.data, "maintenanceId");
    const QString fileName = requiredText(call.data, "fileName");
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,199}$"));
    if (!safeName.match(fileName).hasMatch())
        refuse(QStringLiteral("fileName must be a plain file name"));
    const QString contentType = requiredText(call.data, "contentType");
    // Narrower than in uploadMedia: no videos, no octet-stream and no other image types.
    static const QRegularExpression photoType(QStringLiteral("^image/(jpeg|png|gif)$"));
    if (!photoType.match(contentType).hasMatch())
        refuse(QStringLiteral("contentType must be image/jpeg, image/png or image/gif"));
    const auto decoded =
        QByteArray::fromBase64Encoding(requiredText(call.data, "fileBase64").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        refuse(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    if (decoded.decoded.size() > kPhotoLimit)
        refuse(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum 15MB)"));
    // Read as the service, so the caller's row rules play no part and the permission check below
    // must do that work. Wrapping the column in an object tells a maintenance without a technician
    // (an object holding null) from a missing one (no object).
    const QJsonValue owner = jsonAsService(call, "SELECT jsonb_build_object('technician_id', technician_id) "
                                                 "FROM public.maintenances WHERE id = $1::uuid",
                                           {textParam(maintenanceId)});
    if (!owner.isObject())
        refuse(QStringLiteral("Maintenance not found"));
    // a technician reports only from his own maintenance
    if (!callerHasRole(call, kManagers) && owner.toObject().value("technician_id").toString() != call.identity.userId)
        refuse(QStringLiteral("Only the maintenance's technician and managers may add its photos"));
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);
    const QString key = kBucket + QLatin1Char('/') + maintenanceId + QLatin1Char('/') + fileName;
    storage::UploadOptions options;
    options.contentType = contentType;
    options.cacheControl = QStringLiteral("3600");
    // A name already taken in the folder is not to be overwritten by a later photo.
    options.upsert = false;
    Identity service;
    service.role = Identity::Role::Service;
    call.storage->upload(call.db, service, kBucket, key, decoded.decoded, options);
    const QString url = storageBase(call) + storage::ObjectStore::publicPath(kBucket, key);
    // No table row records this photo, so the caller has to keep the url or path from this answer.
    return success({{"url", url}, {"path", key}, {"fileSize", double(decoded.decoded.size())}});
}

// An action takes just the call, so these wrappers fix which Owner the shared functions work on.
QJsonObject uploadIssueMedia(FunctionCall& call) { return uploadMedia(call, kIssue); }
QJsonObject uploadMaintenanceMedia(FunctionCall& call) { return uploadMedia(call, kMaintenance); }
QJsonObject getIssueMedia(FunctionCall& call) { return listMedia(call, kIssue); }
QJsonObject getMaintenanceMedia(FunctionCall& call) { return listMedia(call, kMaintenance); }
QJsonObject deleteIssueMedia(FunctionCall& call) { return removeMedia(call, kIssue); }
QJsonObject deleteMaintenanceMedia(FunctionCall& call) { return removeMedia(call, kMaintenance); }

} // namespace media_ops

void registerMediaOperations(FunctionRegistry& registry)
{
    using namespace media_ops;
    EdgeFunction function(QStringLiteral("media-operations"));
    function.action("uploadIssueMedia", makeAction(uploadIssueMedia, kStaff))
        .action("uploadMaintenanceMedia", makeAction(uploadMaintenanceMedia, kStaff))
        .action("getIssueMedia", makeAction(getIssueMedia))
        .action("getMaintenanceMedia", makeAction(getMaintenanceMedia))
        .action("deleteIssueMedia", makeAction(deleteIssueMedia, kStaff))
        .action("deleteMaintenanceMedia", makeAction(deleteMaintenanceMedia, kStaff))
        .action("uploadMaintenanceIssuePhoto", makeAction(uploadMaintenanceIssuePhoto, kStaff));
    // The import actions join the same function, so they must be added before it is moved into the
    // registry; after the move the local object must not be used.
    addImportMediaActions(function);
    registry.add(std::move(function));
}

} // namespace backend::functions
