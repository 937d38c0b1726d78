/*
 * Draws a map from square image tiles with markers on top, and lets the user drag, zoom, hover and
 * click. The camera is a geographic centre and a whole zoom level; topLeftWorld turns it into the
 * world pixel at the widget's corner, from which painting, hit tests and tile choice work. A moved
 * camera is clamped before tiles near the view are requested, and arriving tiles go into a cache
 * that paintEvent reads, so painting never waits for the network. Mouse input ends as a camera
 * move (cameraChanged) or a click (markerClicked, tapped).
 */
#include "components/tile_map_view.h"

#include "theme/app_icons.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The tile count above which dropFarTiles starts to evict. It is no hard cap: tiles near the view
// stay even when there are more.
constexpr int kTileCacheLimit = 400;

} // namespace

TileMapView::TileMapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tileMapView"));
    // Without tracking, move events come only while a button is held, and hovering would find no
    // marker.
    setMouseTracking(true);
    setMinimumSize(200, 200);
    // Qt no longer clears the widget before a paint, so paintEvent has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_network = new QNetworkAccessManager(this);
}

TileMapView::~TileMapView() = default;

// minZoom must not exceed maxZoom, as std::clamp needs ordered limits. A camera outside the new
// limits is moved at once.
void TileMapView::setLimits(const GeoBounds& bounds, int minZoom, int maxZoom)
{
    m_bounds = bounds;
    m_minZoom = minZoom;
    m_maxZoom = maxZoom;
    clampCamera();
    update();
}

void TileMapView::moveTo(const GeoPoint& center, double zoom)
{
    m_center = center;
    // Tiles are drawn unscaled and their keys hold a whole zoom, so a fractional zoom would set
    // the markers off from the images.
    m_zoom = std::round(zoom);
    clampCamera();
    requestTiles();
    update();
    emit cameraChanged();
}

// Picks the closest zoom at which the points' box fits inside the padding. The lowest zoom is
// taken untested when nothing closer fits, and a single point, whose box has no size, gets the
// highest.
void TileMapView::fitBounds(const QList<GeoPoint>& points, int padding)
{
    if (points.isEmpty())
        return;
    double south = points.first().latitude, north = south;
    double west = points.first().longitude, east = west;
    for (const GeoPoint& p : points) {
        south = std::min(south, p.latitude);
        north = std::max(north, p.latitude);
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
    }
    // Padding wider than the widget would give a negative room; at least one pixel is kept.
    const double w = std::max(1, width() - 2 * padding);
    const double h = std::max(1, height() - 2 * padding);
    int zoom = m_maxZoom;
    for (; zoom > m_minZoom; --zoom) {
        // World y grows southwards, so north-west is the box's top left corner and both
        // differences below are positive.
        const QPointF a = MapTiles::project({north, west}, zoom);
        const QPointF b = MapTiles::project({south, east}, zoom);
        if (b.x() - a.x() <= w && b.y() - a.y() <= h)
            break;
    }
    const QPointF a = MapTiles::project({north, west}, zoom);
    const QPointF b = MapTiles::project({south, east}, zoom);
    // The middle is taken in projected pixels, not in degrees, so the box is centred as seen on
    // the screen. moveTo may still shift it to keep to the limits.
    moveTo(MapTiles::unproject((a + b) / 2, zoom), zoom);
}

void TileMapView::setMarkers(QList<Marker> markers)
{
    m_markers = std::move(markers);
    // The hovered index belongs to the old list and could point to another marker in the new one.
    m_hovered.reset();
    update();
}

QPointF TileMapView::topLeftWorld() const
{
    // A centre at world pixel (1000, 600) in a widget of 800 by 400 gives (600, 400).
    return MapTiles::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
}

QPointF TileMapView::screenPosition(const GeoPoint& point) const
{
    return MapTiles::project(point, m_zoom) - topLeftWorld();
}

GeoPoint TileMapView::pointAt(const QPointF& position) const
{
    return MapTiles::unproject(topLeftWorld() + position, m_zoom);
}

std::optional<int> TileMapView::markerAt(const QPointF& position) const
{
    // Later markers are painted over earlier ones, so the search runs backwards and the topmost of
    // overlapping markers is hit.
    for (int i = int(m_markers.size()) - 1; i >= 0; --i) {
        QPointF c = screenPosition(m_markers[i].point);
        double r = m_markers[i].diameter / 2.0;
        if (m_markers[i].pin) {
            // the pin's head, above its tip
            c -= QPointF(0, m_markers[i].diameter * 0.7);
            // With a diameter of 40 the circle has its centre 28 above the tip and a radius of 16;
            // the tip itself is no part of it.
            r = m_markers[i].diameter * 0.4;
        }
        if (std::hypot(position.x() - c.x(), position.y() - c.y()) <= r)
            return i;
    }
    return std::nullopt;
}

void TileMapView::clampCamera()
{
    // The zoom comes first, because the projections below are made at it.
    m_zoom = std::clamp(m_zoom, double(m_minZoom), double(m_maxZoom));
    // The centre stays inside the bounds; where the view is wider than the
    // bounds at this zoom, their middle is used on that axis.
    const QPointF sw = MapTiles::project(m_bounds.southWest, m_zoom);
    const QPointF ne = MapTiles::project(m_bounds.northEast, m_zoom);
    QPointF c = MapTiles::project(m_center, m_zoom);
    const double halfW = width() / 2.0, halfH = height() / 2.0;
    // Keeps the view's edges, not just its centre, inside the bounds. With bounds from x 1000 to
    // 3000 and a width of 800 the centre may lie from 1400 to 2600; at a width of 2000 or more it
    // is fixed at 2000. This branch also spares std::clamp a lower limit above the upper one.
    if (ne.x() - sw.x() <= 2 * halfW)
        c.setX((sw.x() + ne.x()) / 2);
    else
        c.setX(std::clamp(c.x(), sw.x() + halfW, ne.x() - halfW));
    if (sw.y() - ne.y() <= 2 * halfH)
        c.setY((sw.y() + ne.y()) / 2);
    else
        c.setY(std::clamp(c.y(), ne.y() + halfH, sw.y() - halfH));
    m_center = MapTiles::unproject(c, m_zoom);
}

QList<MapTiles::TileKey> TileMapView::wantedTiles() const
{
    QList<MapTiles::TileKey> keys;
    const int z = int(m_zoom);
    const QPointF origin = topLeftWorld();
    const int ring = MapTiles::kPreloadRings;
    // floor, not a plain cast, since the origin is negative when the view reaches past the world's
    // edge, and a cast would round towards zero. If tiles were 256 wide, an origin of 600 and a
    // width of 800 would give columns 2 to 5, before the ring is added.
    const int x0 = int(std::floor(origin.x() / MapTiles::kTileSize)) - ring;
    const int y0 = int(std::floor(origin.y() / MapTiles::kTileSize)) - ring;
    const int x1 = int(std::floor((origin.x() + width()) / MapTiles::kTileSize)) + ring;
    const int y1 = int(std::floor((origin.y() + height()) / MapTiles::kTileSize)) + ring;
    // The world has 2^z tiles on each axis; indices outside 0 to n - 1 do not exist and are cut
    // off below.
    const int n = 1 << z;
    for (int y = std::max(0, y0); y <= std::min(n - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(n - 1, x1); ++x)
            if (MapTiles::inTileArea({z, x, y}, m_bounds))
                keys.append({z, x, y});
    return keys;
}

void TileMapView::requestTiles()
{
    // A hidden widget loads nothing; showEvent asks again once it is visible.
    if (MapTiles::tileHost().isEmpty() || !isVisible())
        return;
    for (const MapTiles::TileKey& key : wantedTiles()) {
        // Repeated calls during a drag are cheap: a tile that is loaded, under way or failed is
        // not requested a second time.
        if (m_tiles.contains(key) || m_pending.contains(key) || m_failed.contains(key))
            continue;
        const std::optional<QUrl> url = MapTiles::tileUrl(key);
        if (!url)
            continue;
        QNetworkRequest request(*url);
        request.setHeader(QNetworkRequest::UserAgentHeader, MapTiles::userAgent());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        m_pending.insert(key);
        m_requested.append(*url);
        QNetworkReply* reply = m_network->get(request);
        // The key is captured by value, as the loop's reference is gone when the reply finishes.
        // With this as context, the connection ends with the widget.
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] { tileArrived(reply, key); });
    }
    dropFarTiles();
}

void TileMapView::tileArrived(QNetworkReply* reply, MapTiles::TileKey key)
{
    // The reply is still emitting its signal here, so it may not be deleted directly.
    reply->deleteLater();
    m_pending.remove(key);
    QPixmap image;
    // A reply without a network error still counts as failed when its data is no readable image.
    if (reply->error() != QNetworkReply::NoError || !image.loadFromData(reply->readAll())) {
        // the tile stays empty (the grid shows through); it is not asked again
        m_failed.insert(key);
        return;
    }
    Tile tile{image, {}};
    // paintEvent takes the tile's opacity from this timer.
    tile.loaded.start();
    m_tiles.insert(key, tile);
    update();
    // the fade-in
    QTimer::singleShot(MapTiles::kFadeMs / 2, this, qOverload<>(&QWidget::update));
    // Runs just after the fade's end, so the last repaint shows the tile at full opacity even when
    // nothing else triggers one.
    QTimer::singleShot(MapTiles::kFadeMs + 10, this, qOverload<>(&QWidget::update));
}

void TileMapView::dropFarTiles()
{
    if (m_tiles.size() <= kTileCacheLimit)
        return;
    // keep the tiles of this zoom within the kept rings around the view
    const int z = int(m_zoom);
    const QPointF origin = topLeftWorld();
    // Should not be smaller than kPreloadRings, or tiles just loaded at the edge would be dropped
    // and requested again.
    const int ring = MapTiles::kKeepRings;
    const int x0 = int(std::floor(origin.x() / MapTiles::kTileSize)) - ring;
    const int y0 = int(std::floor(origin.y() / MapTiles::kTileSize)) - ring;
    const int x1 = int(std::floor((origin.x() + width()) / MapTiles::kTileSize)) + ring;
    const int y1 = int(std::floor((origin.y() + height()) / MapTiles::kTileSize)) + ring;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        const MapTiles::TileKey& k = it.key();
        // Tiles of other zoom levels go wherever they lie. A dropped key is no longer in m_tiles,
        // so it can be requested anew.
        if (k.z != z || k.x < x0 || k.x > x1 || k.y < y0 || k.y > y1)
            it = m_tiles.erase(it);
        else
            ++it;
    }
}

void TileMapView::paintGrid(QPainter& p, const QPointF& origin, int z) const
{
    p.setPen(QPen(QColor(0xFFCFCFCF), 1));
    const double t = MapTiles::kTileSize;
    // a finer grid than the tiles, so the map can be read when zoomed in
    const double step = t / 4;
    // Starting at the negative remainder ties the lines to the world, so they move along with a
    // drag: with a step of 64, an origin of 130 puts the first line at -2 and the next at 62.
    for (double x = -std::fmod(origin.x(), step); x < width(); x += step)
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (double y = -std::fmod(origin.y(), step); y < height(); y += step)
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    // the frame of the map's area
    const QPointF sw = MapTiles::project(m_bounds.southWest, z) - origin;
    const QPointF ne = MapTiles::project(m_bounds.northEast, z) - origin;
    p.setPen(QPen(QColor(0xFFB0B0B0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(QPointF(sw.x(), ne.y()), QPointF(ne.x(), sw.y())));
}

void TileMapView::paintMarker(QPainter& p, const Marker& m, bool hovered) const
{
    // Pins have no icon and no hover label.
    if (m.pin) {
        paintPin(p, m);
        return;
    }
    const QPointF c = screenPosition(m.point);
    const double r = m.diameter / 2.0;
    // soft shadow: black at 30 %, offset (0, 2), a few rings for the blur
    p.setPen(Qt::NoPen);
    // Each ring is about 10 % black; where all three overlap they add up to about 27 %, and the
    // edge fades outwards.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 26));
        p.drawEllipse(c + QPointF(0, 2), r + i, r + i);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    QColor fill = m.color;
    p.setBrush(fill);
    // Leaves a white rim 3 pixels wide: a diameter of 40 gives a white radius of 20 and a coloured
    // one of 17.
    p.drawEllipse(c, r - 3, r - 3);
    if (!m.icon.isEmpty()) {
        const QPixmap icon = AppIcons::pixmap(m.icon, Qt::white, m.iconSize);
        p.drawPixmap(QRectF(c.x() - m.iconSize / 2.0, c.y() - m.iconSize / 2.0, m.iconSize, m.iconSize), icon,
                     QRectF(icon.rect()));
    }
    if (hovered && !m.hoverLabel.isEmpty()) {
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const QFontMetrics fm(f);
        // The label has 8 pixels of room on each side of the text and ends 6 pixels above the
        // circle.
        const QRectF box(c.x() - fm.horizontalAdvance(m.hoverLabel) / 2.0 - 8, c.y() - r - 30,
                         fm.horizontalAdvance(m.hoverLabel) + 16, 24);
        p.setBrush(m.labelColor);
        p.drawRoundedRect(box, 6, 6);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, m.hoverLabel);
        p.setPen(Qt::NoPen);
    }
}

void TileMapView::paintPin(QPainter& p, const Marker& m) const
{
    const QPointF tip = screenPosition(m.point);
    const double h = m.diameter;    // tip to top
    const double w = m.diameter * 0.4; // half the head's width
    QPainterPath pin;
    pin.moveTo(tip);
    // The left side runs from the tip up to the top, and the mirrored right side comes back down,
    // so the tip marks the exact point.
    pin.cubicTo(tip + QPointF(-w, -h * 0.53), tip + QPointF(-w * 0.83, -h), tip + QPointF(0, -h));
    pin.cubicTo(tip + QPointF(w * 0.83, -h), tip + QPointF(w, -h * 0.53), tip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(tip, w * 0.5, w * 0.2);
    p.setPen(QPen(m.color.darker(140), 1));
    p.setBrush(m.color);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot sits at the same 0.7 of the height that markerAt uses as the centre of its circle;
    // change both together.
    p.drawEllipse(tip - QPointF(0, h * 0.7), w * 0.33, w * 0.33);
}

void TileMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), m_background);
    const int z = int(m_zoom);
    const QPointF origin = topLeftWorld();
    // The grid lies under the tiles, so it stays visible wherever an image has not arrived or is
    // still fading in.
    paintGrid(p, origin, z);
    for (const MapTiles::TileKey& key : wantedTiles()) {
        const auto it = m_tiles.constFind(key);
        if (it == m_tiles.constEnd())
            continue;
        const double age = it->loaded.isValid() ? double(it->loaded.elapsed()) : MapTiles::kFadeMs;
        p.setOpacity(std::clamp(age / MapTiles::kFadeMs, 0.0, 1.0));
        p.drawPixmap(QPointF(key.x * MapTiles::kTileSize - origin.x(), key.y * MapTiles::kTileSize - origin.y()),
                     it->image);
    }
    // Otherwise the markers would take on the opacity of the last tile drawn.
    p.setOpacity(1.0);
    for (int i = 0; i < m_markers.size(); ++i)
        paintMarker(p, m_markers[i], false);
    // The hovered marker is painted a second time, last, so that its label lies over its
    // neighbours.
    if (m_hovered && *m_hovered < m_markers.size())
        paintMarker(p, m_markers[*m_hovered], true);
}

void TileMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position();
    m_lastDrag = event->position();
    m_dragged = false;
}

void TileMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        const QPointF delta = event->position() - m_lastDrag;
        // Small shakes of the hand still count as a click: a move of (2, 1) is 3 and ignored, (2,
        // 2) is 4 and starts a drag. m_lastDrag is left alone until then, so the first step of the
        // drag includes the ignored pixels.
        if (!m_dragged && (event->position() - *m_pressAt).manhattanLength() < 4)
            return;
        m_dragged = true;
        m_lastDrag = event->position();
        // The map follows the pointer, so the centre moves the opposite way.
        m_center = MapTiles::unproject(MapTiles::project(m_center, m_zoom) - delta, m_zoom);
        clampCamera();
        requestTiles();
        update();
        emit cameraChanged();
        return;
    }
    const std::optional<int> hovered = markerAt(event->position());
    setCursor(hovered ? Qt::PointingHandCursor : Qt::OpenHandCursor);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void TileMapView::mouseReleaseEvent(QMouseEvent* event)
{
    // A double click replaces the second press, so m_pressAt is empty at its release and no second
    // click is reported. The first click has been reported by then.
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    m_pressAt.reset();
    if (m_dragged)
        return;
    if (const std::optional<int> hit = markerAt(event->position()))
        emit markerClicked(m_markers[*hit].key);
    else
        emit tapped(pointAt(event->position()));
}

void TileMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (markerAt(event->position()))
        return;
    zoomAround(event->position(), m_zoom + 1);
}

void TileMapView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units: 240 zooms in two levels, -120 zooms out one, and 60 does
    // nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        zoomAround(event->position(), m_zoom + steps);
    // Accepted even without a zoom, so a scrolling parent does not move along.
    event->accept();
}

void TileMapView::zoomAround(const QPointF& anchor, double newZoom)
{
    newZoom = std::clamp(std::round(newZoom), double(m_minZoom), double(m_maxZoom));
    if (newZoom == m_zoom)
        return;
    // the point under the cursor stays under it
    const GeoPoint under = MapTiles::unproject(topLeftWorld() + anchor, m_zoom);
    const QPointF underNew = MapTiles::project(under, newZoom);
    // The anchor's geographic point had to be read before this, as topLeftWorld depends on m_zoom.
    m_zoom = newZoom;
    // In a widget of 800 by 400 with the anchor at (600, 100), the new centre lies 200 pixels left
    // of and 100 below the held point. Near the bounds the clamp that follows may still shift it.
    m_center = MapTiles::unproject(underNew - anchor + QPointF(width() / 2.0, height() / 2.0), m_zoom);
    clampCamera();
    requestTiles();
    update();
    emit cameraChanged();
}

void TileMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The room the clamp allows depends on the widget's size, and a larger view may need more
    // tiles.
    clampCamera();
    requestTiles();
}

void TileMapView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // No move event comes from outside the widget, so the hover label would otherwise stay.
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void TileMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    clampCamera();
    requestTiles();
}
