/*
 * Lists, adds, captions and retires the photos of an elevator's gallery, and stores single photos
 * for notes and issues. Both uploads take the same path: decode the Base64 text, check the size,
 * read the type from the bytes, then hand the file to the object store under a generated name. The
 * gallery upload then inserts a row holding the file's address, and takes the file back out if
 * that insert fails. Caption changes and removals go through one shared permission check before
 * they write. Outcomes meant for the user are raised with refuse, which must not return, since the
 * code after it relies on the tested condition.
 */
#include "functions/all_functions.h"
#include "functions/function_support.h"
#include "storage/object_store.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace backend::functions {

namespace photo_ops {

// A photo of the gallery with the name of whoever uploaded it.
const QByteArray kPhotoJson = "to_jsonb(ph) || jsonb_build_object('uploaded_by_name', "
                              "(SELECT u.name FROM public.profiles u WHERE u.id = ph.uploaded_by))";

// The aggregate is NULL when no row matches, so coalesce turns an empty gallery into []. An
// unknown elevator gives the same empty list, as its existence isn't checked here. kPhotoJson
// reads from the alias ph, so each query that uses it has to name its photo row ph.
QJsonObject getElevatorPhotos(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    return success({{"photos", jsonAsCaller(call,
                                            "SELECT coalesce(jsonb_agg(" + kPhotoJson +
                                                " ORDER BY ph.photo_order, ph.uploaded_at, ph.id), '[]'::jsonb) "
                                                "FROM public.elevator_photos ph "
                                                "WHERE ph.elevator_id = $1 AND ph.deleted_at IS NULL",
                                            {textParam(elevatorId)})}});
}

// The gallery's limits; the table's guard holds them for every path.
constexpr qint64 kPhotoLimit = 5242880;
// Counts live photos only; a removed one frees its place.
constexpr int kMaxPhotos = 5;
// Measured with QString::size, which counts UTF-16 units, so most emoji use up two of the 200.
constexpr int kMaxDescription = 200;
const QString kBucket = QStringLiteral("elevator-photos");

// contentType goes into the upload options; extension closes the object key and carries its own
// dot.
struct ImageKind {
    QString contentType;
    QString extension;
};

// The image type the bytes themselves carry; none for anything else, whatever
// the file is called.
std::optional<ImageKind> imageKindOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return ImageKind{QStringLiteral("image/jpeg"), QStringLiteral(".jpg")};
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return ImageKind{QStringLiteral("image/png"), QStringLiteral(".png")};
    // A WebP file is a RIFF container: RIFF in bytes 0 to 3, a length in 4 to 7, WEBP in 8 to 11.
    // Hence the minimum of 12 bytes, and the test at offset 8, which keeps out other RIFF files
    // such as WAV.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return ImageKind{QStringLiteral("image/webp"), QStringLiteral(".webp")};
    // HEIC has no fixed first bytes: a box length comes first, then ftyp at offset 4 and the major
    // brand at offset 8. Only that brand is compared, so an AVIF file with the major brand avif
    // falls through to no type.
    if (bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp") {
        const QByteArray brand = bytes.mid(8, 4);
        if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1" || brand == "heif")
            return ImageKind{QStringLiteral("image/heic"), QStringLiteral(".heic")};
    }
    return std::nullopt;
}

// Returns nothing when optionalText finds no description. Exactly 200 units pass and 201 are
// refused.
std::optional<QString> checkedDescription(const QJsonObject& data)
{
    const std::optional<QString> description = optionalText(data, "description");
    if (description && description->size() > kMaxDescription)
        refuse(QStringLiteral("Açıklama en fazla 200 karakter olabilir"));
    return description;
}

// A photo still in the gallery, for a change: managers change any, others
// only the ones they uploaded.
QJsonObject changeablePhoto(FunctionCall& call, const QString& id)
{
    // Read as the service, so that the rule below decides who may change the photo, not what the
    // caller is able to read. Photos already removed count as not found.
    const QJsonValue photo = jsonAsService(
        call, "SELECT to_jsonb(ph) FROM public.elevator_photos ph WHERE ph.id = $1::uuid AND ph.deleted_at IS NULL",
        {textParam(id)});
    if (!photo.isObject())
        refuse(QStringLiteral("Photo not found"));
    // A manager passes whoever uploaded the photo. Anyone else passes only if uploaded_by equals
    // their own user id; a null uploaded_by reads as an empty text and so matches no real id.
    if (!callerHasRole(call, kManagers) && photo.toObject().value("uploaded_by").toString() != call.identity.userId)
        refuse(QStringLiteral("Only managers and the uploader may change this photo"));
    return photo.toObject();
}

QJsonObject updateElevatorPhotoDescription(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "photoId");
    const std::optional<QString> description = checkedDescription(call.data);
    // Called for its refusals alone; the row it returns isn't needed.
    changeablePhoto(call, id);
    const QJsonValue photo = valueAsCaller(call,
                                           "UPDATE public.elevator_photos ph SET description = $2, updated_at = now() "
                                           "WHERE ph.id = $1::uuid RETURNING " +
                                               kPhotoJson,
                                           {textParam(id), textParam(description)});
    return success({{"photo", photo}});
}

QJsonObject uploadElevatorPhoto(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    // Aborting on errors matters: by default Qt skips characters outside the Base64 alphabet and
    // would decode a damaged text into different bytes. Characters outside Latin-1 become question
    // marks in toLatin1 and so fail here too.
    const auto decoded = QByteArray::fromBase64Encoding(requiredText(call.data, "fileBase64").toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        refuse(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    const QByteArray& bytes = decoded.decoded;
    // The limit is 5 * 1024 * 1024 bytes of the decoded file, not of the longer Base64 text; a
    // file of exactly 5242880 bytes passes.
    if (bytes.size() > kPhotoLimit)
        refuse(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum 5MB)"));
    const std::optional<ImageKind> kind = imageKindOf(bytes);
    if (!kind)
        refuse(QStringLiteral("Dosya bir fotoğraf değil (JPEG, PNG, WebP veya HEIC olmalı)"));
    std::optional<QString> description = checkedDescription(call.data);
    // A description of blanks alone is stored as none. Any other keeps its outer spaces, since
    // trimming serves only this test.
    if (description && description->trimmed().isEmpty())
        description.reset();
    if (!jsonAsCaller(call, "SELECT to_jsonb(e) FROM public.elevators e WHERE e.id = $1", {textParam(elevatorId)})
             .isObject())
        refuse(QStringLiteral("Elevator not found"));
    // the id the program made for this photo: sent again after a lost
    // answer, the stored photo is the answer, not a second one beside it
    const std::optional<QString> photoId = optionalUuid(call.data, "photoId");
    // Used twice: before anything is stored, and again after a unique conflict on insert. Matching
    // the elevator as well keeps an id that belongs to another elevator's photo from being
    // answered as this one. Without a photoId it gives a null value, which fails the isObject
    // tests.
    const auto storedPhoto = [&]() -> QJsonValue {
        return photoId ? valueAsCaller(call,
                                       "SELECT " + kPhotoJson + " FROM public.elevator_photos ph "
                                       "WHERE ph.id = $1::uuid AND ph.elevator_id = $2",
                                       {textParam(photoId->toLower()), textParam(elevatorId)})
                       : QJsonValue();
    };
    // Has to come before the count: if the fifth photo was stored but its answer got lost, the
    // repeat finds five listed and would otherwise be refused as over the limit.
    if (const QJsonValue stored = storedPhoto(); stored.isObject())
        return success({{"photo", stored}});
    // Counted as the service, so the limit doesn't depend on which photos the caller can see.
    const qint64 listed =
        jsonAsService(call,
                      "SELECT to_jsonb(count(*)) FROM public.elevator_photos WHERE elevator_id = $1 AND deleted_at IS NULL",
                      {textParam(elevatorId)})
            .toInteger();
    // An early answer that saves a pointless upload, not the final word: two uploads can both
    // count four and go on, and then the insert's own check decides.
    if (listed >= kMaxPhotos)
        refuse(QStringLiteral("Maksimum fotoğraf sayısına ulaşıldı (5). Lütfen önce bir fotoğraf silin."));
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);

    // our own name for the file: the elevator's folder and the type the bytes carry
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(elevatorId)) + QLatin1Char('/') +
                        QUuid::createUuid().toString(QUuid::WithoutBraces) + kind->extension;
    storage::UploadOptions options;
    options.contentType = kind->contentType;
    options.cacheControl = QStringLiteral("3600");
    // The file goes in before its row, so a row isn't written for a file that failed to store. An
    // error here leaves the function with no row to undo.
    call.storage->upload(call.db, call.identity, kBucket, key, bytes, options);
    const QString url = storageBase(call) + storage::ObjectStore::publicPath(kBucket, key);
    QJsonValue photo;
    try {
        // The new photo goes after the highest live photo_order: with 1, 2 and 4 in use it gets 5,
        // and the first in an empty gallery gets 1. The CTE is named ph in the outer SELECT so
        // that kPhotoJson can read the inserted row.
        photo = valueAsCaller(
            call,
            "WITH added AS (INSERT INTO public.elevator_photos AS ph (id, elevator_id, photo_url, description, "
            "  photo_order, file_size, uploaded_by) VALUES (coalesce($6::uuid, gen_random_uuid()), $1, $2, $3, "
            "  (SELECT coalesce(max(photo_order), 0) + 1 FROM public.elevator_photos WHERE elevator_id = $1 "
            "  AND deleted_at IS NULL), $4::bigint, $5::uuid) RETURNING ph.*) "
            "SELECT " + kPhotoJson + " FROM added ph",
            {textParam(elevatorId), textParam(url), textParam(description), QByteArray::number(bytes.size()),
             actorParam(call), photoId ? textParam(photoId->toLower()) : PgParam()});
    } catch (const DbError& e) {
        // the gallery filled meanwhile: the guard's refusal, and the file goes again
        call.db.resetTransaction();
        // The file is removed as the service, so the cleanup doesn't hang on the caller's own
        // right to delete. PostgreSQL rejects further statements in a failed transaction, which is
        // why the reset comes before this and before the lookup below.
        Identity service;
        service.role = Identity::Role::Service;
        try {
            // An ApiError from the removal is dropped so that the insert's error still decides the
            // answer.
            call.storage->remove(call.db, service, kBucket, key);
        } catch (const ApiError&) {
        }
        // 23514 is PostgreSQL's check violation, whose message is passed on to the user; 23505
        // below is its unique violation.
        if (e.error().sqlState == "23514")
            refuse(e.error().message);
        // the same photo stored meanwhile by its first send, which ran while this one waited
        if (e.error().sqlState == "23505" && photoId)
            if (const QJsonValue stored = storedPhoto(); stored.isObject())
                return success({{"photo", stored}});
        // Passes on the insert's error, including a unique conflict where the id isn't found under
        // this elevator.
        throw;
    }
    return success({{"photo", photo}});
}

// Photos leave the gallery but stay on record (who removed them and when).
QJsonObject deleteElevatorPhoto(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "photoId");
    // Also refuses a repeated removal, because changeablePhoto no longer finds the photo. The
    // stored file is left in place.
    changeablePhoto(call, id);
    valueAsCaller(call,
                  "UPDATE public.elevator_photos SET deleted_at = now(), deleted_by = $2::uuid, updated_at = now() "
                  "WHERE id = $1::uuid",
                  {textParam(id), actorParam(call)});
    return success();
}

// A photo of a note (or an issue) on its own: stored under the folder the id
// names, in our own file name; the caller keeps only the address. The name
// and type the program sends are hints; the bytes decide.
QJsonObject uploadIssuePhoto(FunctionCall& call)
{
    const QString folder = requiredText(call.data, "issueId");
    // Accepts note_17, but not note_ without digits. Neither slashes nor dots can match, so the
    // folder goes into the key unescaped without adding a path level, whereas the gallery
    // percent-encodes its elevator id.
    static const QRegularExpression kFolder(QStringLiteral("^(note_[0-9]{1,16}|[0-9a-fA-F-]{36})$"));
    if (!kFolder.match(folder).hasMatch())
        refuse(QStringLiteral("issueId is not a note or issue id"));
    const auto decoded = QByteArray::fromBase64Encoding(requiredText(call.data, "fileBase64").toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        refuse(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    const QByteArray& bytes = decoded.decoded;
    // Twice the gallery's limit: up to and including 10485760 bytes.
    if (bytes.size() > 2 * kPhotoLimit)
        refuse(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum 10MB)"));
    const std::optional<ImageKind> kind = imageKindOf(bytes);
    if (!kind)
        refuse(QStringLiteral("Dosya bir fotoğraf değil (JPEG, PNG, WebP veya HEIC olmalı)"));
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);
    const QString bucket = QStringLiteral("issue-photos");
    const QString key = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + kind->extension;
    storage::UploadOptions options;
    options.contentType = kind->contentType;
    options.cacheControl = QStringLiteral("3600");
    try {
        // as the caller: an issue's folder takes the photos of those who work the issue
        call.storage->upload(call.db, call.identity, bucket, key, bytes, options);
    } catch (const storage::StorageError& e) {
        // Only the store's 403 becomes a refusal with a readable text; other storage errors go on
        // unchanged.
        if (e.status() == 403)
            refuse(QStringLiteral("Bu arızaya fotoğraf ekleme yetkiniz yok"));
        throw;
    }
    return success({{"photoUrl", storageBase(call) + storage::ObjectStore::publicPath(bucket, key)}});
}

} // namespace photo_ops

// Listing photos names no role, while the actions that write ask for kStaff. For captions and
// removals changeablePhoto narrows that further to managers and the uploader.
void registerPhotoOperations(FunctionRegistry& registry)
{
    using namespace photo_ops;
    EdgeFunction function(QStringLiteral("photo-operations"));
    function.action("getElevatorPhotos", makeAction(getElevatorPhotos))
        .action("uploadElevatorPhoto", makeAction(uploadElevatorPhoto, kStaff))
        .action("updateElevatorPhotoDescription", makeAction(updateElevatorPhotoDescription, kStaff))
        .action("deleteElevatorPhoto", makeAction(deleteElevatorPhoto, kStaff))
        .action("uploadIssuePhoto", makeAction(uploadIssuePhoto, kStaff));
    registry.add(std::move(function));
}

} // namespace backend::functions
