#pragma once

#include "services/maps/building_map_rules.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The fixed tile configuration both building maps give their tile layer, and
// the slippy-map arithmetic (Web Mercator, 256-pixel tiles) it stands on.
namespace MapTiles {

inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 0;
inline constexpr int kMaxZoom = 19;
inline constexpr int kFadeMs = 100;
inline constexpr int kKeepRings = 2;
inline constexpr int kPreloadRings = 1;
inline constexpr const char* hostSetting = "MAP_TILE_HOST";
inline constexpr const char* kAppIdentifier = "zir.edozedod.oru";
// The public OpenStreetMap-style server the program ships with.
inline constexpr const char* kDefaultTileHost = "tile.openstreetmap.org";

// The tile server (environment setting MAP_TILE_HOST, else the default
// host): a host name reached over HTTPS, or a whole address with its scheme
// for a server of one's own ("http://127.0.0.1:8080"); empty: none, the
// maps draw their plain grid.
void setTileHost(const QString& host);
QString tileHost();
// The setting's value from the environment file: the default when absent or blank.
QString tileHostFromEnvironment(const QString& value);
QByteArray userAgent();

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};
inline size_t qHash(const TileKey& k, size_t seed = 0) { return ::qHash(quint64(k.z) << 48 ^ quint64(k.x) << 24 ^ quint64(k.y), seed); }

// "https://<host>/{z}/{x}/{y}.png"; none without a host or outside the zoom range.
std::optional<QUrl> tileUrl(const TileKey& key);

// World pixel position at a zoom (x right, y down), and back.
QPointF project(const GeoPoint& point, double zoom);
GeoPoint unproject(const QPointF& pixel, double zoom);

// Whether a tile overlaps the tile area (the bounds of Turkey).
bool inTileArea(const TileKey& key, const GeoBounds& area = BuildingMapRules::kTurkeyBounds);

} // namespace MapTiles
