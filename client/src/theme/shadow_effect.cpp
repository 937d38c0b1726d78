#include "theme/shadow_effect.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur pass of the alpha channel along rows (horizontal) or columns.
void shadowBoxBlur(std::vector<float>& alpha, int width, int height, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    std::vector<float> line(static_cast<size_t>(length), 0.0f);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return horizontal ? alpha[size_t(l) * size_t(width) + size_t(i)] : alpha[size_t(i) * size_t(width) + size_t(l)];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0.0f;
        for (int i = 0; i < length; ++i) {
            at(i) = sum * scale;
            const int out = i - radius, in = i + radius + 1;
            sum += (in < length ? line[size_t(in)] : 0.0f) - (out >= 0 ? line[size_t(out)] : 0.0f);
        }
    }
}

} // namespace

ShadowEffect::ShadowEffect(QObject* parent) : QGraphicsDropShadowEffect(parent)
{
    auto forget = [this] { m_forSize = QSize(); };
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, forget);
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, forget);
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, forget);
}

void ShadowEffect::sourceChanged(ChangeFlags flags)
{
    QGraphicsDropShadowEffect::sourceChanged(flags);
    // a repaint of the contents keeps the outline; another widget does not
    if (flags & (SourceAttached | SourceDetached))
        m_forSize = QSize();
}

void ShadowEffect::renderShadow(const QPixmap& source, const QPoint& at)
{
    const qreal ratio = source.devicePixelRatio();
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    // the source moved by the offset, as the plain effect places its shadow
    const QPointF shift = offset() * ratio;
    std::vector<float> alpha(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < height; ++y) {
        const int from = y - qRound(shift.y());
        if (from < 0 || from >= height)
            continue;
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(from));
        for (int x = 0; x < width; ++x) {
            const int fromX = x - qRound(shift.x());
            if (fromX >= 0 && fromX < width)
                alpha[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(row[fromX]));
        }
    }
    // three box passes come close to the gaussian of that radius
    const double sigma = std::max(0.0, blurRadius() * ratio / 2.0);
    const int box = int(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0 - 0.5));
    for (int pass = 0; pass < 3; ++pass) {
        shadowBoxBlur(alpha, width, height, box, true);
        shadowBoxBlur(alpha, width, height, box, false);
    }
    const QColor tint = color();
    m_shadow = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = std::clamp(int(alpha[size_t(y) * size_t(width) + size_t(x)] * float(tint.alpha()) / 255.0f + 0.5f), 0, 255);
            row[x] = qPremultiply(qRgba(tint.red(), tint.green(), tint.blue(), a));
        }
    }
    m_shadow.setDevicePixelRatio(ratio);
    m_shadowAt = at;
}

void ShadowEffect::draw(QPainter* painter)
{
    if (blurRadius() <= 0 && offset().isNull()) {
        drawSource(painter);
        return;
    }
    const QRect device = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (m_forSize != device.size() || m_forRatio != ratio || m_shadow.isNull()) {
        QPoint at;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
        if (source.isNull())
            return;
        renderShadow(source, at - device.topLeft());
        m_forSize = device.size();
        m_forRatio = ratio;
    }
    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(device.topLeft() + m_shadowAt, m_shadow);
    painter->setWorldTransform(restore);
    drawSource(painter);
}
