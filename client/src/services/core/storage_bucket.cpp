#include "services/core/storage_bucket.h"

#include "services/core/backend_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

StorageBucket::StorageBucket(BackendClient& client, QString bucket) : m_client(&client), m_bucket(std::move(bucket)) {}

QString StorageBucket::objectPath(const QString& key) const
{
    // each folder of the key is one path segment
    QStringList segments;
    for (const QString& part : key.split(QLatin1Char('/')))
        segments.append(BackendClient::pathSegment(part));
    return QStringLiteral("/storage/v1/object/") + BackendClient::pathSegment(m_bucket) + QLatin1Char('/') +
           segments.join(QLatin1Char('/'));
}

namespace {

QCoro::Task<QString> uploadObject(BackendClient* client, HttpRequest request, QString key)
{
    const HttpReply reply = co_await client->send(std::move(request));
    if (!reply.ok())
        throw storageError(reply);
    co_return key;
}

QCoro::Task<QByteArray> downloadObject(BackendClient* client, HttpRequest request)
{
    const HttpReply reply = co_await client->send(std::move(request));
    if (!reply.ok())
        throw storageError(reply);
    co_return reply.body;
}

QCoro::Task<QString> signObject(BackendClient* client, HttpRequest request)
{
    const HttpReply reply = co_await client->send(std::move(request));
    if (!reply.ok())
        throw storageError(reply);
    const QString signedPath =
        QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("signedURL")).toString();
    if (signedPath.isEmpty())
        throw StorageException(QStringLiteral("The storage service gave no signed address"), reply.status, QStringLiteral("InvalidResponse"));
    // The service answers the key as it is (spaces, Turkish letters); the
    // address carries each of its segments encoded once, as its own client does.
    const qsizetype query = signedPath.lastIndexOf(QLatin1Char('?'));
    QStringList segments;
    for (const QString& segment : signedPath.left(query < 0 ? signedPath.size() : query).split(QLatin1Char('/')))
        segments.append(BackendClient::pathSegment(segment));
    co_return client->url() + QStringLiteral("/storage/v1") + segments.join(QLatin1Char('/')) +
        (query < 0 ? QString() : signedPath.mid(query));
}

} // namespace

QCoro::Task<QString> StorageBucket::upload(QString key, QByteArray bytes, UploadOptions options)
{
    HttpRequest request;
    request.method = "POST";
    request.path = objectPath(key);
    request.header("Content-Type", options.contentType.toUtf8());
    request.header("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.header("x-upsert", options.upsert ? "true" : "false");
    request.body = std::move(bytes);
    return uploadObject(m_client, std::move(request), std::move(key));
}

QCoro::Task<QByteArray> StorageBucket::download(QString key)
{
    HttpRequest request;
    request.path = objectPath(key);
    return downloadObject(m_client, std::move(request));
}

QCoro::Task<QString> StorageBucket::createSignedUrl(QString key, qint64 expiresInSeconds)
{
    QString path = objectPath(key);
    path.replace(QStringLiteral("/storage/v1/object/"), QStringLiteral("/storage/v1/object/sign/"));
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.header("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), double(expiresInSeconds)}}).toJson(QJsonDocument::Compact);
    return signObject(m_client, std::move(request));
}
