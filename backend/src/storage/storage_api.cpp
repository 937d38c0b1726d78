#include "storage/storage_api.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

namespace backend::storage {

namespace {

HttpReply jsonReply(int status, const QJsonValue& value)
{
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return HttpReply::json(status, doc.toJson(QJsonDocument::Compact));
}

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

Identity caller(const IdentityResolver& identities, const HttpRequest& request, PgConnection& db, qint64 now)
{
    try {
        return IdentityResolver::current(identities.resolve(request, now), db);
    } catch (const IdentityError& e) {
        throw StorageError(401, QStringLiteral("Unauthorized"), e.asRestError().message());
    }
}

Identity serverRights()
{
    Identity identity;
    identity.role = Identity::Role::Service;
    return identity;
}

// The key is the rest of the path; a trailing "/" stays, so it is refused.
QString keyFrom(const HttpRequest& request, int first)
{
    QString key = request.path.mid(first).join(QLatin1Char('/'));
    if (request.rawPath.endsWith('/'))
        key += QLatin1Char('/');
    return key;
}

QByteArray httpDate(const QString& iso)
{
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

HttpReply objectReply(const ObjectStore& store, const StoredObject& object)
{
    HttpReply reply;
    reply.status = 200;
    reply.body = store.readBytes(object);
    reply.header("Content-Type", object.mimeType.isEmpty() ? "application/octet-stream" : object.mimeType.toLatin1());
    reply.header("Cache-Control", object.cacheControl.isEmpty() ? "no-cache" : object.cacheControl.toLatin1());
    reply.header("X-Content-Type-Options", "nosniff");
    const QString eTag = object.metadata.value("eTag").toString();
    if (!eTag.isEmpty())
        reply.header("ETag", eTag.toLatin1());
    const QByteArray modified = httpDate(object.metadata.value("lastModified").toString());
    if (!modified.isEmpty())
        reply.header("Last-Modified", modified);
    return reply;
}

HttpReply route(const ObjectStore& store, const IdentityResolver& identities, const HttpRequest& request,
                PgConnection& db, qint64 now)
{
    const QStringList& p = request.path;  // storage, v1, object, ...
    const QByteArray& method = request.method;
    if (p.size() < 4 || p[2] != QLatin1String("object"))
        throw StorageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    const QString& first = p[3];

    if (first == QLatin1String("public")) {
        if (p.size() < 6 || method != "GET")
            throw StorageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        const QString bucket = p[4];
        const QString key = keyFrom(request, 5);
        checkObjectKey(key);
        if (!store.requireBucket(db, bucket))
            throw StorageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
        return objectReply(store, store.find(db, serverRights(), bucket, key));
    }

    if (first == QLatin1String("sign")) {
        if (p.size() < 6)
            throw StorageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        const QString bucket = p[4];
        const QString key = keyFrom(request, 5);
        checkObjectKey(key);
        if (method == "GET") {
            store.checkSignedToken(db, request.queryValue(QStringLiteral("token")).toUtf8(), bucket, key, now);
            return objectReply(store, store.find(db, serverRights(), bucket, key));
        }
        if (method != "POST")
            throw StorageError(405, QStringLiteral("InvalidRequest"), QStringLiteral("Method not allowed"));
        const Identity who = caller(identities, request, db, now);
        const QJsonValue expiresIn = jsonBody(request).value("expiresIn");
        const double seconds = expiresIn.toDouble(-1);
        if (!expiresIn.isDouble() || seconds < 1 || seconds != qint64(seconds))
            throw StorageError(400, QStringLiteral("InvalidRequest"),
                               QStringLiteral("expiresIn must be a whole number of seconds"));
        if (seconds > double(ObjectStore::kLongestSignedSeconds))
            throw StorageError(400, QStringLiteral("InvalidRequest"),
                               QStringLiteral("expiresIn must be at most %1 seconds").arg(ObjectStore::kLongestSignedSeconds));
        store.find(db, who, bucket, key);  // the caller must be able to read it
        return jsonReply(200, QJsonObject{{"signedURL", store.signedPath(bucket, key, qint64(seconds), now, who.userId)}});
    }

    const Identity who = caller(identities, request, db, now);

    if (first == QLatin1String("list")) {
        if (p.size() != 5 || method != "POST")
            throw StorageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        const QJsonObject body = jsonBody(request);
        ListOptions options;
        options.prefix = body.value("prefix").toString();
        options.search = body.value("search").toString();
        options.limit = body.value("limit").toInt(100);
        options.offset = body.value("offset").toInt(0);
        const QJsonObject sortBy = body.value("sortBy").toObject();
        options.sortColumn = sortBy.value("column").toString(QStringLiteral("name"));
        const QString order = sortBy.value("order").toString(QStringLiteral("asc")).toLower();
        if (order != QLatin1String("asc") && order != QLatin1String("desc"))
            throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("order must be asc or desc"));
        options.descending = order == QLatin1String("desc");
        return jsonReply(200, store.list(db, who, p[4], options));
    }

    int bucketIndex = 3;
    if (first == QLatin1String("authenticated")) {
        if (method != "GET")
            throw StorageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        bucketIndex = 4;
    }
    if (p.size() <= bucketIndex)
        throw StorageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    const QString bucket = p[bucketIndex];

    if (p.size() == bucketIndex + 1) {
        // DELETE /object/<bucket> with {prefixes: [...]} removes several objects
        if (method != "DELETE")
            throw StorageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: empty key"));
        const QJsonValue prefixes = jsonBody(request).value("prefixes");
        if (!prefixes.isArray())
            throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("prefixes must be a list of keys"));
        QStringList keys;
        for (const QJsonValue& v : prefixes.toArray()) {
            if (!v.isString())
                throw StorageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("prefixes must be a list of keys"));
            keys.append(v.toString());
        }
        return jsonReply(200, store.removeMany(db, who, bucket, keys));
    }

    const QString key = keyFrom(request, bucketIndex + 1);
    if (method == "GET")
        return objectReply(store, store.find(db, who, bucket, key));
    if (method == "POST" || method == "PUT") {
        UploadOptions options;
        options.contentType = QString::fromLatin1(request.header("content-type"));
        options.cacheControl = QString::fromLatin1(request.header("cache-control"));
        // PUT replaces an object; POST only when asked to
        options.upsert = method == "PUT" || QString::fromLatin1(request.header("x-upsert"))
                                                    .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        const StoredObject stored = store.upload(db, who, bucket, key, request.body, options);
        return jsonReply(200, QJsonObject{{"Key", bucket + QLatin1Char('/') + stored.name}, {"Id", stored.id}});
    }
    if (method == "DELETE") {
        store.remove(db, who, bucket, key);
        return jsonReply(200, QJsonObject{{"message", QStringLiteral("Successfully deleted")}});
    }
    throw StorageError(405, QStringLiteral("InvalidRequest"), QStringLiteral("Method not allowed"));
}

} // namespace

HttpReply handleStorage(const ObjectStore& store, const IdentityResolver& identities, const HttpRequest& request,
                        PgConnection& db, qint64 now)
{
    try {
        return route(store, identities, request, db, now);
    } catch (const StorageError& e) {
        db.resetTransaction();
        return e.reply();
    } catch (const DbError& e) {
        db.resetTransaction();
        qWarning("storage request failed: %s", e.what());
        return StorageError(500, QStringLiteral("InternalError"), QStringLiteral("Internal server error")).reply();
    }
}

} // namespace backend::storage
