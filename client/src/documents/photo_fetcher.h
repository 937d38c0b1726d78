#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class BackendClient;

// Photos for documents, fetched by plain HTTP GET from the backend's own
// storage addresses only: a stored address on another host is refused and
// never asked for. A body larger than the photo limit is given up while it
// arrives; redirects are not followed.
class PhotoFetcher {
public:
    static constexpr qint64 kPhotoLimitBytes = 15LL * 1024 * 1024;

    struct Result {
        enum class Kind {
            Image,     // status 200 with a readable image
            NotOk,     // an answer with another status
            Refused,   // not an address of the backend's storage
            TooLarge,  // over the photo limit
            Failed,    // unreadable address, network failure, no image in the body
        };
        Kind kind = Kind::Failed;
        QImage image;
        QString reason;
        bool ok() const { return kind == Kind::Image; }
    };

    PhotoFetcher(QNetworkAccessManager& network, QUrl backendUrl, qint64 limitBytes = kPhotoLimitBytes);
    // Over the shared backend client.
    explicit PhotoFetcher(BackendClient& client);

    bool isOwnStorageAddress(const QUrl& address) const;
    QCoro::Task<Result> fetch(QString address);

private:
    QNetworkAccessManager* m_network;
    QUrl m_backend;
    qint64 m_limit;
};
