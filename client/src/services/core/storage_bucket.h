#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class BackendClient;

// One bucket of the backend's object storage.
class StorageBucket {
public:
    struct UploadOptions {
        QString cacheControl = QStringLiteral("3600"); // seconds
        bool upsert = false;                           // overwrite an existing object
        QString contentType = QStringLiteral("application/octet-stream");
    };

    StorageBucket(BackendClient& client, QString bucket);

    // Stores the bytes under the key; returns the key.
    QCoro::Task<QString> upload(QString key, QByteArray bytes, UploadOptions options);
    QCoro::Task<QString> upload(QString key, QByteArray bytes) { return upload(std::move(key), std::move(bytes), {}); }
    QCoro::Task<QByteArray> download(QString key);
    // An address that lets anyone holding it read the object for the given
    // number of seconds (the storage service's full URL).
    QCoro::Task<QString> createSignedUrl(QString key, qint64 expiresInSeconds);

private:
    QString objectPath(const QString& key) const;

    BackendClient* m_client;
    QString m_bucket;
};
