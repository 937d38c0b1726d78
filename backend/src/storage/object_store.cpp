/*
 * Keeps an object in two places: a row in storage.objects and a file with the bytes, joined by the
 * row's version, a UUID that names the file. A write puts the new file down first, then runs its
 * statements as the caller, and drops the replaced or moved file only after the commit, so a
 * failed statement leaves the earlier object whole. Row rules in the database decide what a caller
 * may see or change, and their refusals become StorageErrors. Signed tokens grant access to one
 * bucket and key, with separate signing keys for reading and uploading.
 */
#include "storage/object_store.h"

#include "auth/jwt.h"
#include "db/caller_session.h"
#include "storage/content_kinds.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>

namespace backend::storage {

namespace {

// Text that does not parse, or is not a JSON object, gives an empty object and no error.
QJsonObject parseObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Takes a row as to_jsonb writes it. A null column, such as the owner of an object that no user
// uploaded, becomes an empty string. The size passes through a double, which is exact up to 2^53
// bytes.
StoredObject objectFromRow(const QJsonObject& row)
{
    StoredObject o;
    o.id = row.value("id").toString();
    o.bucket = row.value("bucket_id").toString();
    o.name = row.value("name").toString();
    o.owner = row.value("owner").toString();
    o.version = row.value("version").toString();
    o.mimeType = row.value("mime_type").toString();
    o.cacheControl = row.value("cache_control").toString();
    o.size = qint64(row.value("size").toDouble());
    o.metadata = row.value("metadata").toObject();
    o.createdAt = row.value("created_at").toString();
    o.updatedAt = row.value("updated_at").toString();
    return o;
}

StorageError objectNotFound()
{
    return StorageError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
}

// Failures of statements run as the caller, in the storage service's words.
[[noreturn]] void rethrowAsStorage(const DbError& e)
{
    const QByteArray& state = e.error().sqlState;
    // 23505 is a unique violation: the bucket already has an object of that name.
    if (state == "23505")
        throw StorageError(409, QStringLiteral("Duplicate"), QStringLiteral("The resource already exists"));
    // 42501 is insufficient privilege, which Postgres raises for a row that a security policy
    // turns down and for a missing grant alike.
    if (state == "42501")
        throw StorageError(403, QStringLiteral("Unauthorized"),
                           QStringLiteral("new row violates row-level security policy"));
    if (state == "PT401")  // the session of a signed upload's signer has ended
        throw StorageError(401, QStringLiteral("Unauthorized"), e.error().message);
    // Any other database error stays a DbError, so callers of this function must expect both
    // types.
    throw e;
}

// A bare number is read as seconds: 3600 becomes max-age=3600, while a full directive such as
// "public, max-age=60" is kept as given.
QString normalisedCacheControl(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("no-cache");
    bool seconds = false;
    value.toLongLong(&seconds);
    return seconds ? QStringLiteral("max-age=") + value : value;
}

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// Both signing keys are HMAC-SHA256 values of a fixed label under the one secret. Changing a label
// or the secret voids the tokens signed with the key that came from it.
ObjectStore::ObjectStore(QString root, const QByteArray& secret)
    : m_root(std::move(root)),
      m_signingKey(QMessageAuthenticationCode::hash("storage signed addresses", secret, QCryptographicHash::Sha256)),
      // a key of their own, so a read link can never pass for an upload link or the other way
      m_uploadSigningKey(QMessageAuthenticationCode::hash("storage signed uploads", secret, QCryptographicHash::Sha256))
{
}

// File paths are built on this folder, and the name is checked before it is joined, so a bucket
// name with a slash or a dot never becomes part of a path.
QString ObjectStore::bucketFolder(const QString& bucket) const
{
    if (!isBucketName(bucket))
        throw StorageError(400, QStringLiteral("InvalidBucketName"), QStringLiteral("Invalid bucket name"));
    return m_root + QLatin1Char('/') + bucket;
}

// The object's key plays no part in the file name, so its characters and length do not matter to
// the disk. The version is parsed and written out again in one form, so upper case or braces in
// the text still lead to the same file. Text that is no UUID throws instead of forming a path.
QString ObjectStore::versionFile(const QString& bucket, const QString& version) const
{
    const QUuid uuid = QUuid::fromString(version);
    if (uuid.isNull())
        throw std::runtime_error("object version is not a UUID");
    return bucketFolder(bucket) + QLatin1Char('/') + uuid.toString(QUuid::WithoutBraces);
}

// Writers call this before they touch a file, since neither QSaveFile nor QFile::copy creates
// folders. mkpath also makes the root and succeeds when the folder exists. The modes are set on
// each call, so a folder that was there before gets them too.
QString ObjectStore::madeBucketFolder(const QString& bucket) const
{
    if (m_root.isEmpty())
        throw StorageError(503, QStringLiteral("StorageUnavailable"), QStringLiteral("Storage has no data folder"));
    const QString folder = bucketFolder(bucket);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the bucket folder " + folder.toStdString());
    ::chmod(QFile::encodeName(m_root).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failure part way leaves
// nothing under the version's name. The caller stores the row only after this returns.
void ObjectStore::writeVersion(const QString& bucket, const QString& version, const QByteArray& bytes) const
{
    const QString folder = madeBucketFolder(bucket);
    QSaveFile file(versionFile(bucket, version));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write into " + folder.toStdString());
    // Set before the bytes go in, so they are not first written under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write into " + folder.toStdString());
}

// An empty version means there is no file to drop; without the early return versionFile would
// throw on it. A file that is already gone is no error either, so cleaning up twice does no harm.
void ObjectStore::dropVersion(const QString& bucket, const QString& version) const
{
    if (version.isEmpty())
        return;
    QFile::remove(versionFile(bucket, version));
}

// Answers whether the bucket is public and throws a 404 when there is none. The query runs
// directly on the connection and not through runAsCaller, so it is not asked in the caller's name.
// A malformed name gets the same 404 as an unknown one.
bool ObjectStore::requireBucket(PgConnection& db, const QString& bucket) const
{
    if (!isBucketName(bucket))
        throw StorageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
    const PgResult r = db.exec("SELECT public FROM storage.buckets WHERE id = $1", {bucket.toUtf8()});
    if (r.rows() == 0)
        throw StorageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
    // Postgres writes a boolean as t or f in text form.
    return r.value(0, 0) == "t";
}

// Call requireBucket first, because the first row is read without asking whether there is one. A
// null column becomes an empty list, which checkedContentType takes as a bucket that names no
// kinds.
QStringList ObjectStore::bucketKinds(PgConnection& db, const QString& bucket) const
{
    QStringList kinds;
    const PgResult row =
        db.exec("SELECT coalesce(array_to_json(allowed_mime_types), '[]')::text FROM storage.buckets WHERE id = $1",
                {bucket.toUtf8()});
    for (const QJsonValue& kind : QJsonDocument::fromJson(row.value(0, 0)).array())
        kinds.append(kind.toString());
    return kinds;
}

// The order matters: everything that can be refused without the row rules is refused before a file
// exists, the file is written before the row that names it, and the replaced file goes last.
// Moving the write after the statements could commit a row whose bytes were never stored.
StoredObject ObjectStore::upload(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key,
                                 const QByteArray& bytes, const UploadOptions& options) const
{
    checkObjectKey(key);
    requireBucket(db, bucket);
    const PgResult limit = db.exec("SELECT file_size_limit FROM storage.buckets WHERE id = $1", {bucket.toUtf8()});
    // A null limit means no limit. The limit itself still fits: with 1000 set, 1000 bytes pass and
    // 1001 are refused with 413.
    if (limit.rows() > 0 && !limit.isNull(0, 0) && bytes.size() > limit.text(0, 0).toLongLong())
        throw StorageError(413, QStringLiteral("Payload too large"),
                           QStringLiteral("The object exceeded the maximum allowed size"));
    const QString declared =
        options.contentType.isEmpty() ? QStringLiteral("application/octet-stream") : options.contentType;
    // The declared type is judged before the bytes are, so a malformed one gets a 400 even in a
    // bucket that names no kinds.
    if (!isHeaderSafe(declared) || !declared.contains(QLatin1Char('/')))
        throw StorageError(400, QStringLiteral("InvalidMimeType"), QStringLiteral("Invalid content type"));
    // the bucket's kinds, judged by the bytes: what it serves is what it took
    const QString contentType = checkedContentType(bucketKinds(db, bucket), declared, bytes);
    if (!isHeaderSafe(options.cacheControl))
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("Invalid cache-control value"));
    const QString cacheControl = normalisedCacheControl(options.cacheControl);

    // Each upload gets a version of its own, even when it replaces an object. The old file is
    // therefore never overwritten, and the old row stays usable until the new one is committed.
    const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The type recorded here is the checked one, not the declared one. The eTag is the MD5 of the
    // bytes in hex, with the quotes of an HTTP entity tag as part of the value.
    const QJsonObject metadata{
        {"eTag", QStringLiteral("\"%1\"").arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()))},
        {"size", double(bytes.size())},
        {"mimetype", contentType},
        {"cacheControl", cacheControl},
        {"lastModified", nowIso()},
        {"contentLength", double(bytes.size())},
        {"httpStatusCode", 200}};
    const std::vector<PgStatement> statements = uploadStatements(caller, bucket, key, bytes.size(), contentType,
                                                                 cacheControl, metadata, version, options.upsert);

    writeVersion(bucket, version, bytes);
    const std::vector<PgResult> results =
        runDroppingOnFailure(db, caller, "/storage/v1/object", statements, true, bucket, version);
    // With upsert the first result is the locking SELECT, which has no row when the key is new.
    // Its version is the replaced one, and its file may go because the new row is committed by
    // now.
    if (options.upsert && results.front().rows() > 0)
        dropVersion(bucket, results.front().text(0, 0));
    return objectFromRow(parseObject(results.back().scalar()));
}

// Builds the statements for both upload and checkMayUpload, so the rehearsal meets the same row
// rules as the real upload. The INSERT stands last in either case, which lets upload read the
// stored row from the last result; with upsert a locking SELECT comes before it.
std::vector<PgStatement> ObjectStore::uploadStatements(const Identity& caller, const QString& bucket,
                                                       const QString& key, qint64 size, const QString& contentType,
                                                       const QString& cacheControl, const QJsonObject& metadata,
                                                       const QString& version, bool upsert)
{
    // The order here is that of $1 to $8 in the INSERT below. A caller who is not a user gives a
    // null owner.
    const PgParams params{bucket.toUtf8(),
                          key.toUtf8(),
                          caller.isUser() ? PgParam(caller.userId.toUtf8()) : PgParam(),
                          QByteArray::number(size),
                          contentType.toUtf8(),
                          cacheControl.toUtf8(),
                          QJsonDocument(metadata).toJson(QJsonDocument::Compact),
                          version.toUtf8()};
    static const QByteArray insert =
        "INSERT INTO storage.objects AS o (bucket_id, name, owner, size, mime_type, cache_control, metadata, version) "
        "VALUES ($1, $2, $3::uuid, $4::bigint, $5, $6, $7::jsonb, $8::uuid)";
    std::vector<PgStatement> statements;
    if (upsert) {
        // lock the row first so the version this upload replaces is the last one
        statements.push_back({"SELECT version FROM storage.objects WHERE bucket_id = $1 AND name = $2 FOR UPDATE",
                              {bucket.toUtf8(), key.toUtf8()}});
        // The SET list leaves out owner and created_at, so a replaced object keeps its first owner
        // and its creation time.
        statements.push_back({insert + " ON CONFLICT (bucket_id, name) DO UPDATE SET size = EXCLUDED.size, "
                                       "mime_type = EXCLUDED.mime_type, cache_control = EXCLUDED.cache_control, "
                                       "metadata = EXCLUDED.metadata, version = EXCLUDED.version, updated_at = now() "
                                       "RETURNING to_jsonb(o)::text",
                              params});
    } else {
        statements.push_back({insert + " RETURNING to_jsonb(o)::text", params});
    }
    return statements;
}

// For statements that follow a file already written under the given version: whatever they throw,
// that file is dropped before the error goes on. With commit false the transaction is still open
// on return, and the caller must commit it or reset it and drop the file himself.
std::vector<PgResult> ObjectStore::runDroppingOnFailure(PgConnection& db, const Identity& caller, const QByteArray& path,
                                                       const std::vector<PgStatement>& statements, bool commit,
                                                       const QString& bucket, const QString& version) const
{
    try {
        return runAsCaller(db, caller, "POST", path, statements, commit);
    } catch (const DbError& e) {
        dropVersion(bucket, version);
        // This never returns, so no path falls out of the function without a result.
        rethrowAsStorage(e);
    } catch (...) {
        dropVersion(bucket, version);
        throw;
    }
}

// Rehearses an upload before a link for it is signed: an existing key without upsert gives the
// 409, a refusal by the row rules the 403. No file is written, and the size, type and version are
// only fillers for the row. The size limit and the bucket's kinds are not judged, as there are no
// bytes yet.
void ObjectStore::checkMayUpload(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key,
                                 bool upsert) const
{
    checkObjectKey(key);
    requireBucket(db, bucket);
    // the upload's own statements, rolled back: its row rules answer
    const auto statements =
        uploadStatements(caller, bucket, key, 0, QStringLiteral("application/octet-stream"), QStringLiteral("no-cache"),
                         {}, QUuid::createUuid().toString(QUuid::WithoutBraces), upsert);
    try {
        runAsCaller(db, caller, "POST", "/storage/v1/object/upload/sign", statements, false);
    } catch (const DbError& e) {
        rethrowAsStorage(e);
    }
    // The statements ran with commit false, so the trial row is still pending here; the reset
    // discards it and frees the connection for the next work.
    db.resetTransaction();
}

void ObjectStore::copyVersion(const QString& bucket, const QString& version, const QString& toBucket,
                              const QString& toVersion) const
{
    madeBucketFolder(toBucket);
    const QString target = versionFile(toBucket, toVersion);
    // QFile::copy does not overwrite an existing target, which fits because transfer hands in a
    // freshly made version.
    if (!QFile::copy(versionFile(bucket, version), target)) {
        qWarning("storage: the file of a %s object is missing", qPrintable(bucket));
        throw objectNotFound();
    }
    // The copy takes over the permissions of its source, so they are set again to those
    // writeVersion gives.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Copies the file under a new version, adds the target row and, for a move, deletes the source row
// in the same transaction. The commit waits until the row counts have been checked. Up to the
// commit any failure drops only the new file, so the source keeps both its row and its bytes.
StoredObject ObjectStore::transfer(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key,
                                   const QString& toBucket, const QString& toKey, bool move) const
{
    checkObjectKey(key);
    checkObjectKey(toKey);
    requireBucket(db, toBucket);
    const StoredObject source = find(db, caller, bucket, key);  // the caller must be able to read it
    // Without this a move onto itself would insert a second row of the same name before deleting
    // the first, and fail as a duplicate.
    if (bucket == toBucket && key == toKey)
        return source;  // nothing to do, as the storage service answers it
    // into another bucket only what that bucket takes, judged as an upload is
    if (toBucket != bucket)
        checkedContentType(bucketKinds(db, toBucket), source.mimeType, readBytes(source));
    // A move copies the file as well and does not rename it, since the source row must still find
    // its file if the transaction fails.
    const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copyVersion(bucket, source.version, toBucket, version);
    const PgParams insertParams{bucket.toUtf8(),
                                key.toUtf8(),
                                toBucket.toUtf8(),
                                toKey.toUtf8(),
                                move ? "true" : "false",
                                caller.isUser() ? PgParam(caller.userId.toUtf8()) : PgParam(),
                                version.toUtf8(),
                                nowIso().toUtf8()};
    // A move keeps the owner, a copy belongs to the caller, or to nobody when he is not a user.
    // The || replaces only lastModified in the metadata; the eTag stays, as the bytes are the
    // same. The row is selected again here, so a source deleted since find gives no row instead of
    // an error.
    std::vector<PgStatement> statements{
        {"INSERT INTO storage.objects AS n (bucket_id, name, owner, size, mime_type, cache_control, metadata, version) "
         "SELECT $3, $4, CASE WHEN $5::boolean THEN o.owner ELSE $6::uuid END, o.size, o.mime_type, o.cache_control, "
         "o.metadata || jsonb_build_object('lastModified', $8::text), $7::uuid "
         "FROM storage.objects o WHERE o.bucket_id = $1 AND o.name = $2 "
         "RETURNING to_jsonb(n)::text",
         insertParams}};
    if (move)
        statements.push_back({"DELETE FROM storage.objects WHERE bucket_id = $1 AND name = $2 RETURNING version",
                              {bucket.toUtf8(), key.toUtf8()}});
    const std::vector<PgResult> results = runDroppingOnFailure(
        db, caller, move ? "/storage/v1/object/move" : "/storage/v1/object/copy", statements, false, toBucket, version);
    // the source went meanwhile, or its row rules keep the caller from removing it
    const bool sourceGone = results.front().rows() == 0;
    // A DELETE that the row rules filter out raises no error, it just removes nothing, so the
    // count has to be checked. For a move the last result is that DELETE and must have exactly one
    // row; otherwise a move would end as a copy.
    if (sourceGone || (move && results.back().rows() != 1)) {
        db.resetTransaction();
        dropVersion(toBucket, version);
        if (sourceGone)
            throw objectNotFound();
        throw StorageError(403, QStringLiteral("Unauthorized"),
                           QStringLiteral("The source object may not be removed by this user"));
    }
    // The copied file exists already, so a failed commit has to drop it just as a failed statement
    // does.
    try {
        db.exec("COMMIT");
    } catch (...) {
        db.resetTransaction();
        dropVersion(toBucket, version);
        throw;
    }
    // Only now is the source row certainly gone. Dropping its file any earlier could leave a row
    // without bytes.
    if (move)
        dropVersion(bucket, source.version);
    return objectFromRow(parseObject(results.front().scalar()));
}

QJsonArray ObjectStore::listBuckets(PgConnection& db, const Identity& caller, const QJsonObject& options) const
{
    static const QStringList columns{"id", "name", "created_at", "updated_at"};
    const QString column = options.value("sortColumn").toString(QStringLiteral("name"));
    const QString order = options.value("sortOrder").toString(QStringLiteral("asc")).toLower();
    if (!columns.contains(column) || (order != QLatin1String("asc") && order != QLatin1String("desc")))
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("Invalid sort column or order"));
    // The defaults, 1000 and 0, also stand in for a value that is not a whole number.
    const qint64 limit = options.value("limit").toInteger(1000);
    const qint64 offset = options.value("offset").toInteger(0);
    if (limit < 0 || offset < 0)
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("limit and offset must not be negative"));
    // the column and direction come from the fixed lists above
    const QByteArray sql =
        "SELECT coalesce(json_agg(b ORDER BY " + column.toLatin1() + " " + order.toLatin1() + "), '[]')::text FROM ("
        "  SELECT id, name, '' AS owner, public, 'STANDARD' AS type, file_size_limit, allowed_mime_types, "
        "         created_at, updated_at FROM storage.buckets "
        "  WHERE strpos(lower(name), lower($1)) > 0 ORDER BY " + column.toLatin1() + " " + order.toLatin1() +
        "  LIMIT $2 OFFSET $3) b";
    // An empty search finds every bucket, because strpos gives 1 for an empty string. The inner
    // ORDER BY decides which rows fall on the page, the one in json_agg their order in the array.
    // No match gives an empty array, not null.
    const auto results =
        runAsCaller(db, caller, "GET", "/storage/v1/bucket",
                    {{sql, {options.value("search").toString().toUtf8(), QByteArray::number(limit), QByteArray::number(offset)}}});
    return QJsonDocument::fromJson(results.front().scalar()).array();
}

// Unlike requireBucket this reads the row as the caller, so a bucket hidden from him gives the
// same 404 as one that does not exist.
QJsonObject ObjectStore::bucket(PgConnection& db, const Identity& caller, const QString& id) const
{
    if (!isBucketName(id))
        throw StorageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
    const auto results = runAsCaller(
        db, caller, "GET", "/storage/v1/bucket",
        {{"SELECT json_build_object('id', id, 'name', name, 'owner', '', 'public', public, 'type', 'STANDARD', "
          "'file_size_limit', file_size_limit, 'allowed_mime_types', allowed_mime_types, 'created_at', created_at, "
          "'updated_at', updated_at)::text FROM storage.buckets WHERE id = $1",
          {id.toUtf8()}}});
    if (results.front().rows() == 0)
        throw StorageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
    return parseObject(results.front().scalar());
}

// The caller's row rules filter the SELECT, so an object he may not read looks the same as one
// that is not there: both are a 404.
StoredObject ObjectStore::find(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key) const
{
    checkObjectKey(key);
    requireBucket(db, bucket);
    const auto results =
        runAsCaller(db, caller, "GET", "/storage/v1/object",
                    {{"SELECT to_jsonb(o)::text FROM storage.objects o WHERE bucket_id = $1 AND name = $2",
                      {bucket.toUtf8(), key.toUtf8()}}});
    if (results.front().rows() == 0)
        throw objectNotFound();
    return objectFromRow(parseObject(results.front().scalar()));
}

// Gives the subset of the keys that the caller may read and skips the rest without an error. Of
// a.png, ../b and c.png, where c.png is hidden from him, only a.png comes back. An unknown bucket
// gives an empty set, as no requireBucket is asked.
QSet<QString> ObjectStore::readableKeys(PgConnection& db, const Identity& caller, const QString& bucket,
                                       const QStringList& keys) const
{
    QStringList valid;
    for (const QString& key : keys) {
        try {
            checkObjectKey(key);
            valid.append(key);
        } catch (const StorageError&) {
        }
    }
    // The keys travel as one JSON array parameter, so the statement stays the same for any number
    // of them.
    const auto results = runAsCaller(
        db, caller, "POST", "/storage/v1/object/sign",
        {{"SELECT name FROM storage.objects WHERE bucket_id = $1 AND name IN (SELECT jsonb_array_elements_text($2::jsonb))",
          {bucket.toUtf8(), QJsonDocument(QJsonArray::fromStringList(valid)).toJson(QJsonDocument::Compact)}}});
    QSet<QString> out;
    for (int r = 0; r < results.front().rows(); ++r)
        out.insert(results.front().text(r, 0));
    return out;
}

// The DELETE returns the row it removed, so the file dropped is the one that row named, even if
// the object was replaced shortly before. No row means absent or not removable by this caller, and
// both end as a 404.
StoredObject ObjectStore::remove(PgConnection& db, const Identity& caller, const QString& bucket,
                                 const QString& key) const
{
    checkObjectKey(key);
    requireBucket(db, bucket);
    std::vector<PgResult> results;
    try {
        results = runAsCaller(db, caller, "DELETE", "/storage/v1/object",
                              {{"DELETE FROM storage.objects o WHERE bucket_id = $1 AND name = $2 "
                                "RETURNING to_jsonb(o)::text",
                                {bucket.toUtf8(), key.toUtf8()}}});
    } catch (const DbError& e) {
        rethrowAsStorage(e);
    }
    if (results.front().rows() == 0)
        throw objectNotFound();
    const StoredObject removed = objectFromRow(parseObject(results.front().scalar()));
    dropVersion(bucket, removed.version);
    return removed;
}

// One malformed key refuses the whole call before anything is deleted. Well-formed keys that are
// absent or kept back by the row rules are merely left out of the answer, and a key given twice is
// removed once.
QJsonArray ObjectStore::removeMany(PgConnection& db, const Identity& caller, const QString& bucket,
                                   const QStringList& keys) const
{
    for (const QString& key : keys)
        checkObjectKey(key);
    requireBucket(db, bucket);
    std::vector<PgResult> results;
    try {
        results = runAsCaller(
            db, caller, "DELETE", "/storage/v1/object",
            {{"DELETE FROM storage.objects o WHERE bucket_id = $1 "
              "AND name IN (SELECT jsonb_array_elements_text($2::jsonb)) RETURNING to_jsonb(o)::text",
              {bucket.toUtf8(), QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact)}}});
    } catch (const DbError& e) {
        rethrowAsStorage(e);
    }
    QJsonArray removed;
    const PgResult& rows = results.front();
    for (int r = 0; r < rows.rows(); ++r) {
        QJsonObject row = parseObject(rows.value(r, 0));
        dropVersion(bucket, row.value("version").toString());
        // These columns are taken out of the answer only after the version has served to find the
        // file.
        for (const char* internal : {"version", "mime_type", "cache_control", "size"})
            row.remove(QLatin1String(internal));
        removed.append(row);
    }
    return removed;
}

QJsonArray ObjectStore::list(PgConnection& db, const Identity& caller, const QString& bucket,
                             const ListOptions& options) const
{
    checkPrefix(options.prefix);
    requireBucket(db, bucket);
    static const QStringList columns{"name", "created_at", "updated_at", "last_accessed_at"};
    if (!columns.contains(options.sortColumn))
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("Unknown sort column"));
    if (options.limit < 0 || options.offset < 0)
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("limit and offset must not be negative"));
    QString folder = options.prefix;
    // The prefix always means a folder: a becomes a/, so ab.png is not listed under it. An empty
    // prefix stays empty and lists the top of the bucket.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // the column and direction come from the fixed lists above
    const QByteArray order = options.sortColumn.toLatin1() + (options.descending ? " DESC" : " ASC") + " NULLS LAST, name";
    // Lists one level. Under a/, the objects a/x.png, a/b/y.png and a/b/z.png leave the rests
    // x.png, b/y.png and b/z.png, which make a file x.png and a single folder b with a null id.
    // left() compares literally, where LIKE would read % and _ as wildcards. The search matches
    // the start of an entry's name in any case. Folders have null times, so they come last when
    // sorted by time, and the name settles ties.
    const QByteArray sql =
        "WITH o AS (SELECT substr(name, length($2) + 1) AS rest, id, created_at, updated_at, last_accessed_at, metadata "
        "           FROM storage.objects WHERE bucket_id = $1 AND left(name, length($2)) = $2), "
        "entries AS ("
        "  SELECT split_part(rest, '/', 1) AS name, NULL::uuid AS id, NULL::timestamptz AS updated_at, "
        "         NULL::timestamptz AS created_at, NULL::timestamptz AS last_accessed_at, NULL::jsonb AS metadata "
        "  FROM o WHERE strpos(rest, '/') > 0 GROUP BY split_part(rest, '/', 1) "
        "  UNION ALL "
        "  SELECT rest, id, updated_at, created_at, last_accessed_at, metadata FROM o WHERE strpos(rest, '/') = 0) "
        "SELECT coalesce(jsonb_agg(to_jsonb(e) ORDER BY " + order + "), '[]'::jsonb)::text FROM ("
        "  SELECT * FROM entries WHERE left(lower(name), length($3)) = lower($3) "
        "  ORDER BY " + order + " LIMIT $4 OFFSET $5) e";
    const auto results = runAsCaller(db, caller, "POST", "/storage/v1/object/list",
                                     {{sql,
                                       {bucket.toUtf8(), folder.toUtf8(), options.search.toUtf8(),
                                        QByteArray::number(options.limit), QByteArray::number(options.offset)}}});
    return QJsonDocument::fromJson(results.front().scalar()).array();
}

// Asks for no permission itself; transfer passes an object that find has returned for the caller.
// A file that cannot be opened is logged, while the client sees the 404 of an absent object.
QByteArray ObjectStore::readBytes(const StoredObject& object) const
{
    QFile file(versionFile(object.bucket, object.version));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("storage: the file of %s/%s is missing", qPrintable(object.bucket), qPrintable(object.id));
        throw objectNotFound();
    }
    return file.readAll();
}

// Each segment is encoded by itself, because encoding the whole key would turn its slashes into
// %2F. Bucket pics with key a b/c.png gives pics/a%20b/c.png.
QString ObjectStore::encodedPath(const QString& bucket, const QString& key)
{
    QStringList parts{QString::fromLatin1(QUrl::toPercentEncoding(bucket))};
    for (const QString& segment : key.split(QLatin1Char('/')))
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return parts.join(QLatin1Char('/'));
}

QString ObjectStore::publicPath(const QString& bucket, const QString& key)
{
    return QStringLiteral("/object/public/") + encodedPath(bucket, key);
}

// The url claim holds the bucket and the raw key, the same string checkSignedToken builds to
// compare, so the two must change together. With now 1000 and 60 seconds the token ends at 1060; a
// longer wish is cut to kLongestSignedSeconds. An empty signer leaves out sub, and then no account
// is checked later.
QByteArray ObjectStore::signedToken(const QString& bucket, const QString& key, qint64 seconds, qint64 now,
                                    const QString& signer) const
{
    QJsonObject claims{{"url", bucket + QLatin1Char('/') + key},
                       {"iat", double(now)},
                       {"exp", double(now + std::min(seconds, kLongestSignedSeconds))}};
    if (!signer.isEmpty())
        claims.insert("sub", signer);
    return jwt::sign(claims, m_signingKey);
}

// Only the address is percent-encoded; the token inside it carries the key as it is.
QString ObjectStore::signedPath(const QString& bucket, const QString& key, qint64 seconds, qint64 now,
                                const QString& signer) const
{
    return QStringLiteral("/object/sign/") + encodedPath(bucket, key) + QStringLiteral("?token=") +
           QString::fromLatin1(signedToken(bucket, key, seconds, now, signer));
}

// Records who signed, so that the upload can run with his rights: a user by id and session, the
// service by its role, and anyone else by no claim at all. The lifetime is fixed, and upsert is
// settled at signing, not by whoever uses the token.
QByteArray ObjectStore::signedUploadToken(const Identity& signer, const QString& bucket, const QString& key,
                                          bool upsert, qint64 now) const
{
    QJsonObject claims{{"url", bucket + QLatin1Char('/') + key},
                       {"upsert", upsert},
                       {"iat", double(now)},
                       {"exp", double(now + kSignedUploadSeconds)}};
    if (signer.isUser()) {
        claims.insert("owner", signer.userId);
        claims.insert("session_id", signer.sessionId);
    } else if (signer.isService()) {
        claims.insert("role", "service_role");
    }
    return jwt::sign(claims, m_uploadSigningKey);
}

// The counterpart of signedUploadToken. The signature and the expiry come first, and the claims
// are read only after both hold; then the address must match exactly. The grant returned holds the
// signer's identity to run the upload as, and without a role or owner claim the signer stays as
// UploadGrant makes it.
ObjectStore::UploadGrant ObjectStore::checkUploadToken(const QByteArray& token, const QString& bucket,
                                                       const QString& key, qint64 now) const
{
    const jwt::Verified verified = jwt::verify(token, m_uploadSigningKey, now);
    if (verified.status == jwt::Status::Invalid)
        throw StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("invalid signature"));
    if (verified.status == jwt::Status::Expired)
        throw StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("jwt expired"));
    const QJsonObject& claims = verified.claims;
    if (claims.value("url").toString() != bucket + QLatin1Char('/') + key)
        throw StorageError(400, QStringLiteral("InvalidSignature"), QStringLiteral("The url do not match the signature"));
    UploadGrant grant;
    grant.upsert = claims.value("upsert").toBool();
    if (claims.value("role").toString() == QLatin1String("service_role")) {
        grant.signer.role = Identity::Role::Service;
    } else if (claims.contains("owner")) {
        // the signer as his session stands when the upload comes: runAsCaller refuses an ended one
        grant.signer.role = Identity::Role::Authenticated;
        grant.signer.userId = claims.value("owner").toString();
        grant.signer.sessionId = claims.value("session_id").toString();
        grant.signer.claims = QJsonObject{{"sub", grant.signer.userId},
                                          {"role", "authenticated"},
                                          {"session_id", grant.signer.sessionId}};
        // The text form is made from the claims just built, so the two agree.
        grant.signer.claimsJson = QJsonDocument(grant.signer.claims).toJson(QJsonDocument::Compact);
    }
    return grant;
}

// Returns quietly when the link may be used and throws a 400 otherwise. The account query comes
// last, so a token that fails on its own claims costs no query.
void ObjectStore::checkSignedToken(PgConnection& db, const QByteArray& token, const QString& bucket,
                                   const QString& key, qint64 now) const
{
    const jwt::Verified verified = jwt::verify(token, m_signingKey, now);
    if (verified.status == jwt::Status::Invalid)
        throw StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("invalid signature"));
    if (verified.status == jwt::Status::Expired)
        throw StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("jwt expired"));
    if (verified.claims.value("url").toString() != bucket + QLatin1Char('/') + key)
        throw StorageError(400, QStringLiteral("InvalidSignature"), QStringLiteral("The url do not match the signature"));
    // an address signed for longer than an address may live (made before that was the rule)
    if (verified.claims.value("exp").toDouble() - verified.claims.value("iat").toDouble() >
        double(kLongestSignedSeconds))
        throw StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("jwt expired"));
    // a link dies with the account that signed it (banned, its profile gone or inactive)
    const QString signer = verified.claims.value("sub").toString();
    // A token without sub names no account and skips this question.
    if (!signer.isEmpty() &&
        db.exec("SELECT internal.account_stands($1::uuid)", {signer.toUtf8()}).scalar() != "t")
        throw StorageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("jwt expired"));
}

} // namespace backend::storage
