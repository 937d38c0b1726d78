/*
 * Downloads one photo under a size limit and decodes it. fetch checks the address before asking
 * for it, and two signal handlers share one flag to abort an oversized transfer. After the wait,
 * the flag, the HTTP status and the body are judged in that order. These outcomes come back as a
 * Result, whose kind starts as Failed, so an early return that sets only the reason reports a
 * failure.
 */
#include "documents/photo_fetcher.h"

#include "services/core/backend_client.h"
#include "services/core/owned_reply.h"
#include "services/core/storage_address.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

PhotoFetcher::PhotoFetcher(QNetworkAccessManager& network, QUrl backendUrl, qint64 limitBytes)
    : m_network(&network), m_backend(std::move(backendUrl)), m_limit(limitBytes)
{
}

PhotoFetcher::PhotoFetcher(BackendClient& client) : PhotoFetcher(client.network(), QUrl(client.url())) {}

bool PhotoFetcher::isOwnStorageAddress(const QUrl& address) const
{
    return StorageAddress::isOwn(address, m_backend);
}

QCoro::Task<PhotoFetcher::Result> PhotoFetcher::fetch(QString address)
{
    Result result;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        result.reason = QStringLiteral("unreadable address");
        co_return result;
    }
    if (!isOwnStorageAddress(url)) {
        result.kind = Result::Kind::Refused;
        result.reason = QStringLiteral("not an address of the backend's storage");
        co_return result;
    }
    QNetworkRequest request(url);
    // A redirect could lead to a host that the check above never saw; unfollowed, it ends below as
    // NotOk with its 3xx status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30000);
    OwnedReply reply(m_network->get(request));
    bool tooLarge = false;
    QNetworkReply* raw = reply.get();
    const qint64 limit = m_limit;
    // A declared length over the limit ends the transfer early: with 15728640 allowed, 15728641 is
    // aborted. An absent length passes on to the byte count below.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, limit, &tooLarge] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, limit, &tooLarge](qint64 received, qint64) {
        if (received > limit && !tooLarge) {
            tooLarge = true;
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();
    // Tested before the status, because an aborted reply may already carry status 200.
    if (tooLarge) {
        result.kind = Result::Kind::TooLarge;
        result.reason = QStringLiteral("larger than %1 bytes").arg(m_limit);
        co_return result;
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the attribute is unset and converts to 0.
    if (status == 0) {
        result.reason = raw->errorString();
        co_return result;
    }
    if (status != 200) {
        result.kind = Result::Kind::NotOk;
        result.reason = QStringLiteral("status %1").arg(status);
        co_return result;
    }
    QByteArray body = raw->readAll();
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the photo's metadata.
    reader.setAutoTransform(true);
    result.image = reader.read();
    if (result.image.isNull()) {
        result.reason = QStringLiteral("no readable image: ") + reader.errorString();
        co_return result;
    }
    result.kind = Result::Kind::Image;
    co_return result;
}
