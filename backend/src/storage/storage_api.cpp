/*
 * Turns requests under storage/v1 into calls on ObjectStore and its results into HTTP replies.
 * handleStorage is the entry point and hands the request to route, which picks a branch from the
 * path segments and the method, settles whose rights apply, and leaves body decoding and reply
 * building to the helpers. A refusal travels as a thrown StorageError, so a handler that returns
 * normally has succeeded and answers 200. Nothing is kept between requests: store, identities,
 * connection and current time are passed in. The order of the branches in route matters, because
 * fixed words such as "public" or "sign" share a path position with bucket names.
 */
#include "storage/storage_api.h"

#include "storage/multipart.h"

#include <QDateTime>
#include <QSet>
#include <QUrl>
#include <QJsonDocument>
#include <QLocale>

namespace backend::storage {

namespace {

// Only an array or an object can be the top level: any other value passes through toObject() and
// is sent as {}.
HttpReply jsonReply(int status, const QJsonValue& value)
{
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return HttpReply::json(status, doc.toJson(QJsonDocument::Compact));
}

// A blank body counts as {}, so a missing field is reported by whoever needs it (expiresInOf,
// transferRoute) and not as a JSON error. Valid JSON that is not an object, such as [1], is
// refused.
QJsonObject jsonBody(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("Invalid JSON body: expected an object"));
    return doc.object();
}

// A body's list of keys (paths, prefixes).
QStringList keysOf(const QJsonObject& body, const char* field)
{
    const QJsonValue list = body.value(QLatin1String(field));
    QStringList keys;
    for (const QJsonValue& v : list.toArray()) {
        // Stopping at the first entry that is no string leaves keys shorter than the list, which
        // the size check below turns into a refusal: ["a", 7, "b"] yields 1 key against 3 entries.
        if (!v.isString())
            break;
        keys.append(v.toString());
    }
    // isArray() is needed beside the sizes: a missing field reads as an empty array, so 0 would
    // equal 0. A real empty list passes and gives no keys.
    if (!list.isArray() || keys.size() != list.toArray().size())
        throw StorageError(400, QStringLiteral("InvalidRequest"),
                           QStringLiteral("%1 must be a list of keys").arg(QLatin1String(field)));
    return keys;
}

// Resolves the request's identity and passes it through current() with the database. IdentityError
// must be turned into a StorageError here, because handleStorage catches only StorageError and
// DbError.
Identity caller(const IdentityResolver& identities, const HttpRequest& request, PgConnection& db, qint64 now)
{
    try {
        return IdentityResolver::current(identities.resolve(request, now), db);
    } catch (const IdentityError& e) {
        throw StorageError(401, QStringLiteral("Unauthorized"), e.asRestError().message());
    }
}

// An identity with the service role, for lookups that do not run as the requester. Settle access
// before using it, as the public branch of route does by asking requireBucket first.
Identity serverRights()
{
    Identity identity;
    identity.role = Identity::Role::Service;
    return identity;
}

// The key is the rest of the path; a trailing "/" stays, so it is refused.
QString keyFrom(const HttpRequest& request, int first)
{
    // first is the index of the key's first segment, one after the bucket's: with first = 4,
    // storage/v1/object/b/x/y.png gives "x/y.png".
    QString key = request.path.mid(first).join(QLatin1Char('/'));
    if (request.rawPath.endsWith('/'))
        key += QLatin1Char('/');
    return key;
}

// Empty when the text is no ISO date, and objectReply then leaves the header out.
QByteArray httpDate(const QString& iso)
{
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    // HTTP dates use English names whatever the server's locale, hence the C locale. GMT is only
    // quoted text in the pattern, so the conversion to UTC must come first:
    // 2025-06-01T14:00:00+02:00 becomes "Sun, 01 Jun 2025 12:00:00 GMT".
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// Content-Disposition of a read that asked to be a download: "download" with
// no value keeps the object's own name, a value names the saved file.
QByteArray downloadDisposition(const HttpRequest& request)
{
    // Presence and value are asked separately: without the parameter there is no header at all,
    // while a bare ?download still forces a download.
    if (!request.hasQuery(QStringLiteral("download")))
        return {};
    const QString name = request.queryValue(QStringLiteral("download"));
    if (name.isEmpty())
        return "attachment;";
    // as encodeURIComponent writes it: a name of any letters stays one header value
    const QByteArray encoded = QUrl::toPercentEncoding(name, "!'()*");
    // Both forms carry the encoded name, so a semicolon, double quote or line break in it cannot
    // end the value early. "a b.txt" gives filename=a%20b.txt; filename*=UTF-8''a%20b.txt;
    return "attachment; filename=" + encoded + "; filename*=UTF-8''" + encoded + ";";
}

// Builds the reply for an object that is already found; it checks no rights, so the caller must
// have done so. The whole file is held in memory as the reply's body.
HttpReply objectReply(const ObjectStore& store, const StoredObject& object, const HttpRequest& request)
{
    HttpReply reply;
    reply.status = 200;
    reply.body = store.readBytes(object);  // for HEAD too: the connection sends its length, not its bytes
    reply.header("Content-Type", object.mimeType.isEmpty() ? "application/octet-stream" : object.mimeType.toLatin1());
    reply.header("Cache-Control", object.cacheControl.isEmpty() ? "no-cache" : object.cacheControl.toLatin1());
    // The content type was stated at upload, so browsers are told to keep to it and not guess
    // another from the bytes.
    reply.header("X-Content-Type-Options", "nosniff");
    const QString eTag = object.metadata.value("eTag").toString();
    if (!eTag.isEmpty())
        reply.header("ETag", eTag.toLatin1());
    const QByteArray modified = httpDate(object.metadata.value("lastModified").toString());
    if (!modified.isEmpty())
        reply.header("Last-Modified", modified);
    if (const QByteArray disposition = downloadDisposition(request); !disposition.isEmpty())
        reply.header("Content-Disposition", disposition);
    return reply;
}

// The object's details, as the storage service's info answers them.
HttpReply infoReply(const StoredObject& object)
{
    // last_modified is the row's updatedAt, while objectReply takes its Last-Modified header from
    // the metadata, so the two can differ. size goes out as a double, exact up to 2^53 bytes.
    QJsonObject info{{"id", object.id},
                     {"name", object.name},
                     {"version", object.version},
                     {"bucket_id", object.bucket},
                     {"size", double(object.size)},
                     {"content_type", object.mimeType},
                     {"cache_control", object.cacheControl},
                     {"etag", object.metadata.value("eTag")},
                     {"metadata", QJsonValue::Null},
                     {"last_modified", object.updatedAt},
                     {"created_at", object.createdAt}};
    HttpReply reply = jsonReply(200, info);
    // The stored cacheControl is about the object's bytes; it is reported as a field above and
    // does not govern this reply.
    reply.header("Cache-Control", "no-cache");
    return reply;
}

// Returns the error for the caller to throw. It also answers many wrong methods on known paths,
// which therefore get 404 and not 405.
StorageError routeNotFound(const HttpRequest& request)
{
    return StorageError(404, QStringLiteral("Not Found"),
                        QStringLiteral("Route %1:%2 not found")
                            .arg(QString::fromLatin1(request.method), QString::fromUtf8(request.rawPath)));
}

// An upload's bytes and options: the raw body with its headers, or the file
// part of a multipart/form-data body (the client library's form for a File
// or Blob) with its own content type and the form's cacheControl.
struct UploadBody {
    QByteArray bytes;
    // uploadBody leaves upsert at false; its callers set it afterwards from the method, the
    // x-upsert header or the upload grant.
    UploadOptions options;
};

UploadBody uploadBody(const HttpRequest& request)
{
    UploadBody out;
    const QByteArray contentType = request.header("content-type");
    const std::optional<QByteArray> boundary = formBoundary(contentType);
    // Without a form boundary the body is the file itself, even when it is empty. A missing
    // content type stays empty here, which UploadOptions takes as application/octet-stream.
    if (!boundary) {
        out.bytes = request.body;
        out.options.contentType = QString::fromLatin1(contentType);
        out.options.cacheControl = QString::fromLatin1(request.header("cache-control"));
        return out;
    }
    QList<FormPart> parts = parseFormData(request.body, *boundary);
    // Points into parts, so parts must not be changed or go out of scope while file is in use.
    const FormPart* file = nullptr;
    for (const FormPart& part : parts) {
        // The first part with a file name is the upload and later files are ignored. cacheControl
        // may stand before or after the file; if it is repeated, the last one counts.
        if (part.fileName && !file)
            file = &part;
        else if (!part.fileName && part.name == QLatin1String("cacheControl"))
            out.options.cacheControl = QString::fromUtf8(part.data).trimmed();
    }
    if (!file)
        throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("No content provided"));
    out.bytes = file->data;
    out.options.contentType =
        file->contentType.isEmpty() ? QStringLiteral("application/octet-stream") : QString::fromLatin1(file->contentType);
    return out;
}

// Only "true", in any letter case, counts; a missing header or "1" means no.
bool upsertAsked(const HttpRequest& request)
{
    return QString::fromLatin1(request.header("x-upsert")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

qint64 expiresInOf(const QJsonObject& body)
{
    const QJsonValue expiresIn = body.value("expiresIn");
    const double seconds = expiresIn.toDouble(-1);
    // 3600 passes; 0 and 0.5 are below 1, 90.5 differs from its whole part 90, and the string
    // "3600" is not a JSON number.
    if (!expiresIn.isDouble() || seconds < 1 || seconds != qint64(seconds))
        throw StorageError(400, QStringLiteral("InvalidRequest"),
                           QStringLiteral("expiresIn must be a whole number of seconds"));
    // The limit itself is allowed: 365 * 24 * 3600 = 31536000 passes, 31536001 does not.
    if (seconds > double(ObjectStore::kLongestSignedSeconds))
        throw StorageError(400, QStringLiteral("InvalidRequest"),
                           QStringLiteral("expiresIn must be at most %1 seconds").arg(ObjectStore::kLongestSignedSeconds));
    return qint64(seconds);
}

// "/object/sign/<bucket>/<key>?token=...": the key as it is, as the storage
// service writes it; its client encodes the address once before use.
QString rawSignedPath(const QString& route, const QString& bucket, const QString& key, const QByteArray& token)
{
    // One arg() call with all four values fills the places in a single pass. Chained calls would
    // also replace a "%1" that happens to stand in a key.
    return QStringLiteral("/object/%1/%2/%3?token=%4").arg(route, bucket, key, QString::fromLatin1(token));
}

// POST /object/sign/<bucket> {expiresIn, paths}: an address for each path the
// caller may read, an error for each other, in the order asked.
HttpReply signMany(const ObjectStore& store, const Identity& who, const QString& bucket, const QJsonObject& body,
                   PgConnection& db, qint64 now)
{
    // The body is checked in full before the database is asked anything.
    const qint64 seconds = expiresInOf(body);
    const QStringList keys = keysOf(body, "paths");
    // Called for its exception: an unknown bucket fails the whole request with 404, whereas an
    // unreadable key only fails its own entry.
    store.requireBucket(db, bucket);
    // One lookup serves all keys. The loop runs over the asked list and not over this set, which
    // keeps the order and gives a key asked twice two entries.
    const QSet<QString> readable = store.readableKeys(db, who, bucket, keys);
    QJsonArray out;
    for (const QString& key : keys) {
        const bool ok = readable.contains(key);
        out.append(QJsonObject{
            {"error", ok ? QJsonValue::Null
                         : QJsonValue(QStringLiteral("Either the object does not exist or you do not have access to it"))},
            {"path", key},
            {"signedURL", ok ? QJsonValue(rawSignedPath(QStringLiteral("sign"), bucket, key,
                                                        store.signedToken(bucket, key, seconds, now)))
                             : QJsonValue::Null}});
    }
    return jsonReply(200, out);
}

HttpReply bucketRoute(const ObjectStore& store, const Identity& who, const HttpRequest& request, PgConnection& db)
{
    const QStringList& p = request.path;  // storage, v1, bucket, ...
    if (request.method == "GET" && p.size() == 3) {
        QJsonObject options;
        // Options that were not sent stay out of the object, so listBuckets can tell them from
        // empty ones.
        for (const char* name : {"sortColumn", "sortOrder", "search"})
            if (request.hasQuery(QLatin1String(name)))
                options.insert(QLatin1String(name), request.queryValue(QLatin1String(name)));
        for (const char* name : {"limit", "offset"}) {
            if (!request.hasQuery(QLatin1String(name)))
                continue;
            bool ok = false;
            const qint64 n = request.queryValue(QLatin1String(name)).toLongLong(&ok);
            // Only the form is checked: "abc" or an empty value is refused, while -5 is handed on
            // to listBuckets.
            if (!ok)
                throw StorageError(400, QStringLiteral("InvalidRequest"),
                                   QStringLiteral("%1 must be a number").arg(QLatin1String(name)));
            options.insert(QLatin1String(name), n);
        }
        return jsonReply(200, store.listBuckets(db, who, options));
    }
    if (request.method == "GET" && p.size() == 4)
        return jsonReply(200, store.bucket(db, who, p[3]));
    // Buckets are the backend's own, made by its migrations: nobody makes,
    // changes or empties one through the interface.
    const bool write = (request.method == "POST" && (p.size() == 3 || (p.size() == 5 && p[4] == QLatin1String("empty")))) ||
                       ((request.method == "PUT" || request.method == "DELETE") && p.size() == 4);
    // Known write requests get a 403 worded like a row rule's refusal; other shapes, such as HEAD
    // on a bucket, fall through to the 404.
    if (write)
        throw StorageError(403, QStringLiteral("Unauthorized"),
                           QStringLiteral("new row violates row-level security policy"));
    throw routeNotFound(request);
}

// POST /object/move and /object/copy {bucketId, sourceKey, destinationKey, destinationBucket}.
HttpReply transferRoute(const ObjectStore& store, const Identity& who, const HttpRequest& request, PgConnection& db,
                        bool move)
{
    const QJsonObject body = jsonBody(request);
    // Only the type is checked, so an empty string gets past this loop and on to transfer.
    for (const char* field : {"bucketId", "sourceKey", "destinationKey"})
        if (!body.value(QLatin1String(field)).isString())
            throw StorageError(400, QStringLiteral("InvalidRequest"),
                               QStringLiteral("body must have required property '%1'").arg(QLatin1String(field)));
    const QString bucket = body.value("bucketId").toString();
    // The fallback covers a destinationBucket that is missing or no string. An empty string
    // survives it, which is why the uses below test isEmpty() as well.
    const QString toBucket = body.value("destinationBucket").toString(bucket);
    const QString toKey = body.value("destinationKey").toString();
    const StoredObject moved =
        store.transfer(db, who, bucket, body.value("sourceKey").toString(), toBucket.isEmpty() ? bucket : toBucket,
                       toKey, move);
    const QString fullKey = (toBucket.isEmpty() ? bucket : toBucket) + QLatin1Char('/') + toKey;
    // The two answers differ in Key: a move to x.png in bucket b reports "x.png", a copy
    // "b/x.png".
    if (move)
        return jsonReply(200, QJsonObject{{"message", "Successfully moved"}, {"Id", moved.id}, {"Key", toKey}});
    return jsonReply(200, QJsonObject{{"Id", moved.id}, {"Key", fullKey}});
}

// /object/upload/sign/<bucket>/<key>: POST signs an upload address (the
// caller's rights are checked now and again when it is used), PUT uploads
// with its token, as the signer.
HttpReply signedUploadRoute(const ObjectStore& store, const IdentityResolver& identities, const HttpRequest& request,
                            PgConnection& db, qint64 now)
{
    const QStringList& p = request.path;  // storage, v1, object, upload, sign, <bucket>, <key...>
    // Seven segments mean at least one for the key after the bucket at index 5.
    if (p.size() < 7 || p[4] != QLatin1String("sign"))
        throw routeNotFound(request);
    const QString bucket = p[5];
    const QString key = keyFrom(request, 6);
    checkObjectKey(key);
    if (request.method == "POST") {
        const Identity who = caller(identities, request, db, now);
        const bool upsert = upsertAsked(request);
        // Refuses now, before a token exists, what the upload itself would refuse.
        store.checkMayUpload(db, who, bucket, key, upsert);
        const QByteArray token = store.signedUploadToken(who, bucket, key, upsert, now);
        return jsonReply(200, QJsonObject{{"url", rawSignedPath(QStringLiteral("upload/sign"), bucket, key, token)},
                                          {"token", QString::fromLatin1(token)}});
    }
    if (request.method != "PUT")
        throw routeNotFound(request);
    // No caller() here: the token alone decides who uploads, so the request's own credentials play
    // no part.
    const ObjectStore::UploadGrant grant =
        store.checkUploadToken(request.queryValue(QStringLiteral("token")).toUtf8(), bucket, key, now);
    UploadBody upload = uploadBody(request);
    // What was agreed at signing wins; an x-upsert header on the PUT has no effect.
    upload.options.upsert = grant.upsert;
    const StoredObject stored = store.upload(db, grant.signer, bucket, key, upload.bytes, upload.options);
    return jsonReply(200, QJsonObject{{"Key", bucket + QLatin1Char('/') + stored.name}, {"Id", stored.id}});
}

HttpReply route(const ObjectStore& store, const IdentityResolver& identities, const HttpRequest& request,
                PgConnection& db, qint64 now)
{
    const QStringList& p = request.path;  // storage, v1, object, ...
    const QByteArray& method = request.method;
    const bool read = method == "GET" || method == "HEAD";
    // The caller is resolved before bucketRoute runs, so a bad identity is answered with 401 even
    // where the route would be 404.
    if (p.size() >= 3 && p[2] == QLatin1String("bucket"))
        return bucketRoute(store, caller(identities, request, db, now), request, db);
    if (p.size() < 4 || p[2] != QLatin1String("object"))
        throw routeNotFound(request);
    const QString& first = p[3];

    // Stands before any call to caller(), so public objects are served without looking at
    // credentials.
    if (first == QLatin1String("public") || (first == QLatin1String("info") && p.size() > 4 && p[4] == QLatin1String("public"))) {
        // Index of the bucket: 4 in object/public/<bucket>/<key>, 5 in
        // object/info/public/<bucket>/<key>. A key needs at least one segment more, hence at + 2
        // below.
        const int at = first == QLatin1String("public") ? 4 : 5;
        if (p.size() < at + 2 || !read)
            throw routeNotFound(request);
        const QString bucket = p[at];
        const QString key = keyFrom(request, at + 1);
        checkObjectKey(key);
        // requireBucket throws for a missing bucket and returns false for a private one; both end
        // as the same 404, so this address does not tell them apart.
        if (!store.requireBucket(db, bucket))
            throw StorageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
        const StoredObject object = store.find(db, serverRights(), bucket, key);
        return first == QLatin1String("info") ? infoReply(object) : objectReply(store, object, request);
    }

    if (first == QLatin1String("sign")) {
        // Five segments name a bucket without a key: the keys are then in the body. With a key in
        // the path, the single-object code below applies.
        if (p.size() == 5 && method == "POST")
            return signMany(store, caller(identities, request, db, now), p[4], jsonBody(request), db, now);
        if (p.size() < 6)
            throw routeNotFound(request);
        const QString bucket = p[4];
        const QString key = keyFrom(request, 5);
        checkObjectKey(key);
        if (read) {
            store.checkSignedToken(request.queryValue(QStringLiteral("token")).toUtf8(), bucket, key, now);
            return objectReply(store, store.find(db, serverRights(), bucket, key), request);
        }
        if (method != "POST")
            throw StorageError(405, QStringLiteral("InvalidRequest"), QStringLiteral("Method not allowed"));
        const Identity who = caller(identities, request, db, now);
        const qint64 seconds = expiresInOf(jsonBody(request));
        store.find(db, who, bucket, key);  // the caller must be able to read it
        return jsonReply(200, QJsonObject{{"signedURL", rawSignedPath(QStringLiteral("sign"), bucket, key,
                                                                      store.signedToken(bucket, key, seconds, now))}});
    }

    // Must stay above the caller() call below: an upload with a token acts as its signer, and
    // signedUploadRoute resolves the requester only for the POST.
    if (first == QLatin1String("upload"))
        return signedUploadRoute(store, identities, request, db, now);

    // From here on the store is asked as this caller, so his row rules decide each branch below.
    const Identity who = caller(identities, request, db, now);

    // Only this exact shape is a transfer. Anything else falls through and reads the word as a
    // bucket name: GET object/move/x looks for key "x" in bucket "move".
    if ((first == QLatin1String("move") || first == QLatin1String("copy")) && p.size() == 4 && method == "POST")
        return transferRoute(store, who, request, db, first == QLatin1String("move"));

    if (first == QLatin1String("list-v2"))
        throw routeNotFound(request);  // not offered here: not an upload to a bucket of that name
    if (first == QLatin1String("list")) {
        if (p.size() != 5 || method != "POST")
            throw routeNotFound(request);
        const QJsonObject body = jsonBody(request);
        ListOptions options;
        options.prefix = body.value("prefix").toString();
        options.search = body.value("search").toString();
        // toInt falls back to the default for anything but a whole number, so "20" or 2.5 gives
        // 100 here, unlike the bucket list, which refuses a bad limit.
        options.limit = body.value("limit").toInt(100);
        options.offset = body.value("offset").toInt(0);
        const QJsonObject sortBy = body.value("sortBy").toObject();
        options.sortColumn = sortBy.value("column").toString(QStringLiteral("name"));
        // Without sortBy the object is empty and the list is sorted by name, ascending. The
        // direction is accepted in any letter case.
        const QString order = sortBy.value("order").toString(QStringLiteral("asc")).toLower();
        if (order != QLatin1String("asc") && order != QLatin1String("desc"))
            throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("order must be asc or desc"));
        options.descending = order == QLatin1String("desc");
        return jsonReply(200, store.list(db, who, p[4], options));
    }

    // Where the bucket stands: 3 in object/<bucket>, 4 after "authenticated" or "info", 5 after
    // "info/authenticated".
    int bucketIndex = 3;
    bool info = false;
    if (first == QLatin1String("authenticated") || first == QLatin1String("info")) {
        // These prefixes are for reading only, so the upload and delete code below is reached only
        // with the bucket at index 3.
        if (!read)
            throw routeNotFound(request);
        info = first == QLatin1String("info");
        bucketIndex = info && p.size() > 4 && p[4] == QLatin1String("authenticated") ? 5 : 4;
    }
    if (p.size() <= bucketIndex)
        throw routeNotFound(request);
    const QString bucket = p[bucketIndex];

    if (p.size() == bucketIndex + 1) {
        // DELETE /object/<bucket> with {prefixes: [...]} removes several objects
        if (method != "DELETE" || bucketIndex != 3)
            throw StorageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: empty key"));
        return jsonReply(200, store.removeMany(db, who, bucket, keysOf(jsonBody(request), "prefixes")));
    }

    const QString key = keyFrom(request, bucketIndex + 1);
    if (read) {
        const StoredObject object = store.find(db, who, bucket, key);
        return info ? infoReply(object) : objectReply(store, object, request);
    }
    if (method == "POST" || method == "PUT") {
        UploadBody upload = uploadBody(request);
        // PUT replaces an object; POST only when asked to
        upload.options.upsert = method == "PUT" || upsertAsked(request);
        const StoredObject stored = store.upload(db, who, bucket, key, upload.bytes, upload.options);
        return jsonReply(200, QJsonObject{{"Key", bucket + QLatin1Char('/') + stored.name}, {"Id", stored.id}});
    }
    if (method == "DELETE") {
        store.remove(db, who, bucket, key);
        return jsonReply(200, QJsonObject{{"message", QStringLiteral("Successfully deleted")}});
    }
    // Reached by methods such as PATCH on an object's path, after the caller has been resolved.
    throw StorageError(405, QStringLiteral("InvalidRequest"), QStringLiteral("Method not allowed"));
}

} // namespace

// The boundary where exceptions become replies: StorageError brings its own status and DbError
// becomes a 500. Other exception types pass through to whoever called.
HttpReply handleStorage(const ObjectStore& store, const IdentityResolver& identities, const HttpRequest& request,
                        PgConnection& db, qint64 now)
{
    try {
        return route(store, identities, request, db, now);
    } catch (const StorageError& e) {
        // The throw may have come in the middle of a transaction; the reset keeps that from
        // carrying over to the connection's next use.
        db.resetTransaction();
        return e.reply();
    } catch (const DbError& e) {
        db.resetTransaction();
        // The database's own message goes to the log only; the client gets a fixed text.
        qWarning("storage request failed: %s", e.what());
        return StorageError(500, QStringLiteral("InternalError"), QStringLiteral("Internal server error")).reply();
    }
}

} // namespace backend::storage
