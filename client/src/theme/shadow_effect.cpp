#include "theme/shadow_effect.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur pass of the alpha channel along rows. Each sum keeps the
// order of additions of a single sliding window, so both passes give the
// same values whichever way they walk the image.
void shadowBlurRows(std::vector<float>& alpha, int width, int height, int radius)
{
    if (radius <= 0)
        return;
    std::vector<float> line(static_cast<size_t>(width), 0.0f);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        float* row = alpha.data() + size_t(y) * size_t(width);
        // a card's rows between its ends are alike: a row like the one
        // before it (still in line) blurs as that one did
        if (y > 0 && std::equal(row, row + width, line.begin())) {
            std::copy(row - width, row, row);
            continue;
        }
        std::copy(row, row + width, line.begin());
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < width) ? line[size_t(i)] : 0.0f;
        for (int i = 0; i < width; ++i) {
            row[i] = sum * scale;
            const int out = i - radius, in = i + radius + 1;
            sum += (in < width ? line[size_t(in)] : 0.0f) - (out >= 0 ? line[size_t(out)] : 0.0f);
        }
    }
}

// The same along columns, all columns at once row by row: walking a column
// alone reads one value per cache line.
void shadowBlurColumns(std::vector<float>& alpha, int width, int height, int radius)
{
    if (radius <= 0)
        return;
    const std::vector<float> source = alpha;
    const float scale = 1.0f / float(2 * radius + 1);
    // rows outside the image count as empty
    const std::vector<float> empty(static_cast<size_t>(width), 0.0f);
    const auto row = [&](int y) {
        return y >= 0 && y < height ? source.data() + size_t(y) * size_t(width) : empty.data();
    };
    std::vector<float> sums(static_cast<size_t>(width), 0.0f);
    for (int i = -radius; i <= radius; ++i) {
        const float* in = row(i);
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += in[x];
    }
    // the sums stay as they are while the row that enters the window is like
    // the one that leaves it, and so does the row they give
    bool changed = true;
    for (int y = 0; y < height; ++y) {
        float* target = alpha.data() + size_t(y) * size_t(width);
        const float* added = row(y + radius + 1);
        const float* dropped = row(y - radius);
        if (!changed)
            std::copy(target - width, target, target);
        else
            for (int x = 0; x < width; ++x)
                target[x] = sums[size_t(x)] * scale;
        changed = !std::equal(added, added + width, dropped);
        if (changed)
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += added[x] - dropped[x];
    }
}

// A clear image of a size in device pixels at a pixel ratio, to render into.
QImage clearImage(const QSizeF& size, qreal ratio)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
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

void ShadowEffect::renderShadow(const QImage& outline, const QPoint& at)
{
    const qreal ratio = outline.devicePixelRatio();
    const int width = outline.width(), height = outline.height();
    // the source moved by the offset, as the plain effect places its shadow
    const QPointF shift = offset() * ratio;
    std::vector<float> alpha(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < height; ++y) {
        const int from = y - qRound(shift.y());
        if (from < 0 || from >= height)
            continue;
        const QRgb* row = reinterpret_cast<const QRgb*>(outline.constScanLine(from));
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
        shadowBlurRows(alpha, width, height, box);
        shadowBlurColumns(alpha, width, height, box);
    }
    const QColor tint = color();
    const int red = tint.red(), green = tint.green(), blue = tint.blue();
    const float tintAlpha = float(tint.alpha());
    m_shadow = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_shadow.scanLine(y));
        const float* shade = alpha.data() + size_t(y) * size_t(width);
        if (y > 0 && std::equal(shade, shade + width, shade - width)) {
            const QRgb* above = reinterpret_cast<const QRgb*>(m_shadow.constScanLine(y - 1));
            std::copy(above, above + width, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int a = std::clamp(int(shade[x] * tintAlpha / 255.0f + 0.5f), 0, 255);
            row[x] = qPremultiply(qRgba(red, green, blue, a));
        }
    }
    m_shadow.setDevicePixelRatio(ratio);
    m_shadowAt = at;
}

void ShadowEffect::paintWidget(QWidget* widget, QPainter* painter)
{
    // Through render rather than drawSource: the source would paint a copy it
    // kept of an earlier frame (at that frame's place), and on a window's own
    // paint it has its children open a second painter on the window's
    // buffer, which fails for every child with an effect of its own. Render
    // shares this painter with them. Only what the window repaints is asked.
    QRect asked = widget->rect();
    const QTransform toDevice = painter->worldTransform();
    const QPaintEngine* engine = painter->paintEngine();
    if (const QRect clip = engine ? engine->systemClip().boundingRect() : QRect(); clip.isValid() && toDevice.isInvertible()) {
        // the clip is in the device's own pixels
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QRectF logical(QPointF(clip.topLeft()) / ratio, QSizeF(clip.size()) / ratio);
        asked &= toDevice.inverted().mapRect(logical).toAlignedRect();
        if (asked.isEmpty())
            return;
    }
    widget->render(painter, asked.topLeft(), QRegion(asked), QWidget::DrawChildren);
}

void ShadowEffect::draw(QPainter* painter)
{
    auto* widget = qobject_cast<QWidget*>(parent());
    if (!widget || widget->graphicsEffect() != this) {
        drawSource(painter);
        return;
    }
    if (blurRadius() <= 0 && offset().isNull()) {
        paintWidget(widget, painter);
        return;
    }
    const QTransform toDevice = painter->worldTransform();
    const QRect device = toDevice.mapRect(QRectF(widget->rect())).toAlignedRect();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QImage outline;
    const QRect padded = boundingRectFor(QRectF(device)).toAlignedRect();
    if (m_forSize != device.size() || m_forRatio != ratio || m_shadow.isNull()) {
        m_band = 0;
        // a card that grows with its rows would be copied and blurred whole
        // at every new height: its two ends stand for it when its sides run
        // straight between them
        if (!(device.height() > kTallCard && device.size() == widget->size() &&
              renderTallShadow(widget, device, padded, ratio))) {
            // the outline in device pixels, padded to the blur's reach
            outline = clearImage(QSizeF(padded.size()), ratio);
            if (outline.isNull())
                return;
            widget->render(&outline, device.topLeft() - padded.topLeft(), QRegion(), QWidget::DrawChildren);
            renderShadow(outline, padded.topLeft() - device.topLeft());
        }
        m_forSize = device.size();
        m_forRatio = ratio;
    }
    painter->setWorldTransform(QTransform());
    if (m_band > 0) {
        // the upper end, the row where the ends meet drawn down the length,
        // the lower end
        const QPoint at = device.topLeft() + m_shadowAt;
        const int head = (device.top() - padded.top()) + m_band;
        const int middle = device.height() - 2 * m_band;
        const int tail = padded.height() - head - middle;
        const qreal width = padded.width();
        const qreal pixels = m_shadow.width();
        painter->drawImage(QRectF(at.x(), at.y(), width, head), m_shadow, QRectF(0, 0, pixels, head * ratio));
        painter->drawImage(QRectF(at.x(), at.y() + head, width, middle), m_shadow,
                           QRectF(0, head * ratio, pixels, 1));
        painter->drawImage(QRectF(at.x(), at.y() + head + middle, width, tail), m_shadow,
                           QRectF(0, head * ratio, pixels, tail * ratio));
    } else {
        painter->drawImage(device.topLeft() + m_shadowAt, m_shadow);
    }
    // the outline was drawn in this frame: it is the widget as it is now
    if (!outline.isNull())
        painter->drawImage(padded.topLeft(), outline);
    painter->setWorldTransform(toDevice);
    if (outline.isNull())
        paintWidget(widget, painter);
}

bool ShadowEffect::renderTallShadow(QWidget* widget, const QRect& device, const QRect& padded, qreal ratio)
{
    const int above = device.top() - padded.top(), below = padded.bottom() - device.bottom();
    const int left = device.left() - padded.left();
    const int width = widget->width(), height = widget->height();
    const auto alphaRow = [&](int y) {
        QImage line = clearImage(QSizeF(width, 1), ratio);
        if (line.isNull())
            return QByteArray();
        widget->render(&line, QPoint(), QRegion(0, y, width, 1), QWidget::DrawChildren);
        QByteArray alpha(line.width(), '\0');
        const QRgb* pixels = reinterpret_cast<const QRgb*>(line.constScanLine(line.height() - 1));
        for (int x = 0; x < line.width(); ++x)
            alpha[x] = char(qAlpha(pixels[x]));
        return alpha;
    };
    // the rows where the ends meet, and a few between, have one outline
    const QByteArray side = alphaRow(kCardEnd - 1);
    for (const int y : {kCardEnd, height / 3, height / 2, 2 * height / 3, height - kCardEnd - 1, height - kCardEnd})
        if (alphaRow(y) != side)
            return false;
    QImage ends = clearImage(QSizeF(padded.width(), above + 2 * kCardEnd + below), ratio);
    if (ends.isNull())
        return false;
    widget->render(&ends, QPoint(left, above), QRegion(0, 0, width, kCardEnd), QWidget::DrawChildren);
    widget->render(&ends, QPoint(left, above + kCardEnd), QRegion(0, height - kCardEnd, width, kCardEnd),
                   QWidget::DrawChildren);
    renderShadow(ends, padded.topLeft() - device.topLeft());
    m_band = kCardEnd;
    return true;
}
