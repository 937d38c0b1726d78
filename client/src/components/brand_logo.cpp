/*
 * Draws the logo from a pixmap shared through QPixmapCache under its file path. preload() may
 * decode the file on a pool thread beforehand; the first paint or hasImage() then collects that
 * result, or loads the file itself if there is none. An animated logo starts at progress 0 and
 * runs its entrance once, on the first show.
 */
#include "components/brand_logo.h"

#include <QCoreApplication>
#include <QDir>
#include <QEasingCurve>
#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPromise>
#include <QThreadPool>
#include <QVariantAnimation>

#include <memory>

namespace {

QString& brandAssetRoot()
{
    static QString root;
    return root;
}

// The logo being read by preload(), and the file it is read from.
struct PendingLogo {
    QString file;
    QFuture<QImage> image;
};

PendingLogo& pendingLogo()
{
    static PendingLogo pending;
    return pending;
}

// Looks in the cache, then at the preloaded image, then on disk. A failed load is not cached, so
// the next call tries again.
QPixmap brandPixmap()
{
    const QString file = BrandLogo::logoFile();
    QPixmap pixmap;
    if (QPixmapCache::find(file, &pixmap))
        return pixmap;
    PendingLogo& pending = pendingLogo();
    if (pending.image.isValid() && pending.file == file) {
        // result() waits if the pool thread is still decoding. The conversion to QPixmap happens
        // here because pixmaps belong to the UI thread.
        pixmap = QPixmap::fromImage(pending.image.result());
        pending = {};
    } else {
        pixmap.load(file);
    }
    if (!pixmap.isNull())
        QPixmapCache::insert(file, pixmap);
    return pixmap;
}

} // namespace

BrandLogo::BrandLogo(int size, bool animated, QWidget* parent) : QWidget(parent), m_size(size), m_animated(animated)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    if (animated) {
        m_progress = 0.0;
        m_entrance = new QVariantAnimation(this);
        m_entrance->setStartValue(0.0);
        m_entrance->setEndValue(1.0);
        m_entrance->setDuration(800);
        m_entrance->setEasingCurve(QEasingCurve::OutBack);
        connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toReal();
            update();
        });
    }
}

QString BrandLogo::logoFile()
{
    const QString root = brandAssetRoot().isEmpty() ? QCoreApplication::applicationDirPath() : brandAssetRoot();
    return QDir(root).filePath(QString::fromLatin1(assetPath));
}

void BrandLogo::setAssetRoot(const QString& folder) { brandAssetRoot() = folder; }

void BrandLogo::preload()
{
    const QString file = logoFile();
    QPixmap cached;
    PendingLogo& pending = pendingLogo();
    if (QPixmapCache::find(file, &cached) || (pending.image.isValid() && pending.file == file))
        return;
    // QPromise cannot be copied, so the lambda shares ownership of it.
    auto promise = std::make_shared<QPromise<QImage>>();
    pending = {file, promise->future()};
    promise->start();
    QThreadPool::globalInstance()->start([promise, file] {
        promise->addResult(QImage(file));
        promise->finish();
    });
}

bool BrandLogo::hasImage() const { return !brandPixmap().isNull(); }

void BrandLogo::setLogoSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

void BrandLogo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the widget again does not replay the entrance.
    if (m_entrance && !m_started) {
        m_started = true;
        m_entrance->start();
    }
}

void BrandLogo::paintEvent(QPaintEvent*)
{
    const QPixmap pixmap = brandPixmap();
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // OutBack overshoots 1 before settling, so the opacity is clamped while the scale may pass
    // full size. For a 100 pixel logo, progress 0.5 gives opacity 0.5 and a side of 90, drawn 5
    // pixels in from each edge.
    const qreal opacity = qBound(0.0, m_progress, 1.0);
    const qreal scale = 0.8 + 0.2 * m_progress;
    painter.setOpacity(opacity);
    const qreal side = m_size * scale;
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
