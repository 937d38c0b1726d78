/*
 * Builds tile addresses and converts between geographic points and world pixels. The host is one
 * static text for the whole program; tileUrl() reads it on each call, so a new host takes effect
 * from the next address. project() and unproject() are inverses at the same zoom, and inTileArea()
 * compares in the pixel space of the tile's own zoom.
 */
#include "services/maps/map_tile_settings.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace MapTiles {

namespace {

QString& tileHostSetting()
{
    static QString host = QString::fromLatin1(kDefaultTileHost);
    return host;
}

double tileWorldSize(double zoom) { return kTileSize * std::pow(2.0, zoom); }

} // namespace

void setTileHost(const QString& host) { tileHostSetting() = host.trimmed(); }
QString tileHost() { return tileHostSetting(); }

QString tileHostFromEnvironment(const QString& value)
{
    const QString host = value.trimmed();
    return host.isEmpty() ? QString::fromLatin1(kDefaultTileHost) : host;
}

QByteArray userAgent() { return QByteArrayLiteral("QorinTileMap (") + kAppIdentifier + ")"; }

std::optional<QUrl> tileUrl(const TileKey& key)
{
    if (tileHost().isEmpty() || key.z < kMinZoom || key.z > kMaxZoom)
        return std::nullopt;
    // Zoom 3 has 8 columns and 8 rows, so x and y run from 0 to 7.
    const int n = 1 << key.z;
    if (key.x < 0 || key.y < 0 || key.x >= n || key.y >= n)
        return std::nullopt;
    QString base = tileHost();
    if (!base.contains(QLatin1String("://")))
        base = QStringLiteral("https://") + base;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(QStringLiteral("%1/%2/%3/%4.png").arg(base).arg(key.z).arg(key.x).arg(key.y));
}

QPointF project(const GeoPoint& p, double zoom)
{
    const double size = tileWorldSize(zoom);
    // The square Mercator world ends at this latitude; at a pole s would be 1 or -1 and the
    // logarithm below infinite.
    const double lat = std::clamp(p.latitude, -85.05112878, 85.05112878);
    const double s = std::sin(qDegreesToRadians(lat));
    const double x = (p.longitude + 180.0) / 360.0 * size;
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * size;
    return {x, y};
}

GeoPoint unproject(const QPointF& pixel, double zoom)
{
    const double size = tileWorldSize(zoom);
    const double lng = pixel.x() / size * 360.0 - 180.0;
    const double n = M_PI - 2.0 * M_PI * pixel.y() / size;
    const double lat = qRadiansToDegrees(std::atan(std::sinh(n)));
    return {lat, lng};
}

bool inTileArea(const TileKey& key, const GeoBounds& area)
{
    const QPointF sw = project(area.southWest, key.z);
    const QPointF ne = project(area.northEast, key.z);
    const double left = key.x * double(kTileSize);
    const double top = key.y * double(kTileSize);
    // y grows southwards, so the south-west corner has the larger y. The comparisons are strict: a
    // tile that just touches the border is outside.
    return left < ne.x() && left + kTileSize > sw.x() && top < sw.y() && top + kTileSize > ne.y();
}

} // namespace MapTiles
