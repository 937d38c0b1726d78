#include "components/network_image.h"

#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

NetworkImageLoader& NetworkImageLoader::instance()
{
    static NetworkImageLoader* shared = new NetworkImageLoader;
    return *shared;
}

NetworkImageLoader::NetworkImageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_memory(64 * 1024) // KiB of decoded images
{
    auto* disk = new QNetworkDiskCache(this);
    disk->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
    disk->setMaximumCacheSize(256LL * 1024 * 1024);
    m_network->setCache(disk);
}

std::optional<QImage> NetworkImageLoader::cached(const QUrl& url) const
{
    if (const QImage* image = m_memory.object(url.toString()))
        return *image;
    return std::nullopt;
}

void NetworkImageLoader::clearMemory() { m_memory.clear(); }

ImageRequest* NetworkImageLoader::load(const QUrl& url)
{
    const QString key = url.toString();
    if (auto running = m_running.value(key))
        return running;
    auto* request = new ImageRequest(this);
    m_running.insert(key, request);
    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(networkRequest);
    connect(reply, &QNetworkReply::downloadProgress, request, &ImageRequest::progress);
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, key] {
        reply->deleteLater();
        m_running.remove(key);
        if (reply->error() != QNetworkReply::NoError) {
            emit request->failed(reply->errorString());
        } else {
            const QByteArray bytes = reply->readAll();
            QImage image;
            if (!image.loadFromData(bytes)) {
                emit request->failed(QStringLiteral("not an image (%1 bytes)").arg(bytes.size()));
            } else {
                m_memory.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
                emit request->loaded(image);
            }
        }
        request->deleteLater();
    });
    return request;
}

NetworkImage::NetworkImage(const QUrl& url, Options options, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_options(std::move(options))
    , m_spinner(new CircularProgress(28, m_options.dark ? AppColors::white : AppColors::primary, this))
{
    setMinimumSize(48, 48);
    if (const auto cached = NetworkImageLoader::instance().cached(url)) {
        m_image = *cached;
        m_status = Status::ready;
        m_spinner->hide();
        return;
    }
    ImageRequest* request = NetworkImageLoader::instance().load(url);
    connect(request, &ImageRequest::progress, this, [this](qint64 received, qint64 total) {
        m_progress = total > 0 ? qreal(received) / qreal(total) : -1;
        update();
    });
    connect(request, &ImageRequest::loaded, this, [this](const QImage& image) {
        m_image = image;
        setStatus(Status::ready);
    });
    connect(request, &ImageRequest::failed, this, [this](const QString& error) {
        Logger::error(m_options.logPrefix + m_url.toString(), error);
        setStatus(Status::failed);
    });
}

void NetworkImage::setStatus(Status status)
{
    m_status = status;
    m_spinner->setVisible(status == Status::loading && m_progress < 0);
    update();
    emit statusChanged(status);
}

void NetworkImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_options.radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_options.radius, m_options.radius);
        painter.setClipPath(clip);
    }
    const QColor placeholder = m_options.dark ? AppColors::black : QColor::fromRgba(0xFFEEEEEE);
    switch (m_status) {
    case Status::ready: {
        if (m_options.dark)
            painter.fillRect(rect(), AppColors::black);
        QSize size = m_image.size();
        size.scale(this->size(), m_options.fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, m_image);
        break;
    }
    case Status::loading:
        painter.fillRect(rect(), placeholder);
        m_spinner->setVisible(m_progress < 0);
        if (m_progress >= 0) {
            const QRectF ring(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
            painter.setPen(QPen(AppColors::withOpacity(m_options.dark ? AppColors::white : AppColors::primary, 20), 3));
            painter.drawEllipse(ring);
            painter.setPen(QPen(m_options.dark ? AppColors::white : AppColors::primary, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(ring, 90 * 16, -qRound(360 * 16 * m_progress));
        }
        break;
    case Status::failed: {
        painter.fillRect(rect(), placeholder);
        const bool large = m_options.dark;
        const int iconSize = large ? 64 : 28;
        const QColor tone = m_options.errorColor.isValid() ? m_options.errorColor
                            : large                         ? QColor::fromRgba(0xFFBDBDBD)
                                                            : AppColors::textSecondary;
        const QFont font = AppTypography::labelSmall().withSize(large ? 14 : 10).font();
        const int textHeight = m_options.errorText.isEmpty() ? 0 : QFontMetrics(font).height() + 6;
        const int top = (height() - iconSize - textHeight) / 2;
        painter.drawPixmap((width() - iconSize) / 2, top, AppIcons::pixmap(QStringLiteral("broken_image"), tone, iconSize));
        if (textHeight) {
            painter.setFont(font);
            painter.setPen(tone);
            painter.drawText(QRect(4, top + iconSize + 6, width() - 8, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                             QFontMetrics(font).elidedText(m_options.errorText, Qt::ElideRight, width() - 8));
        }
        break;
    }
    }
}
