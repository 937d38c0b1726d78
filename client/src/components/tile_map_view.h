#pragma once

#include "services/maps/map_tile_settings.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// A slippy map of our own: raster tiles from the tile server of the
// settings (MapTiles), round markers above them, drag to pan, wheel and
// double click to zoom. Without a tile server, or where a tile does not
// load, a plain grid stands in and the markers stay placed and clickable.
class TileMapView : public QWidget {
    Q_OBJECT
public:
    struct Marker {
        QString key;       // handed back by markerClicked
        GeoPoint point;
        int diameter = 40;
        QColor color;
        QString icon;      // a Material icon name, drawn white
        int iconSize = 24;
        QString hoverLabel; // empty: none
        QColor labelColor = QColor(0xFF333333);
        // A map pin in `color` whose tip stands on the point, instead of the
        // round marker centred on it.
        bool pin = false;
    };

    explicit TileMapView(QWidget* parent = nullptr);
    ~TileMapView() override;

    // The camera stays inside the bounds and the zoom inside the limits.
    void setLimits(const GeoBounds& bounds, int minZoom, int maxZoom);
    void setBackground(const QColor& color) { m_background = color; update(); }
    void moveTo(const GeoPoint& center, double zoom);
    // The camera fitted to the points with a padding in pixels; one point
    // gives bounds of zero size there and the zoom limits bound the result.
    void fitBounds(const QList<GeoPoint>& points, int padding);
    GeoPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }

    // Markers are drawn in list order (later ones above).
    void setMarkers(QList<Marker> markers);
    const QList<Marker>& markers() const { return m_markers; }
    // Where the marker stands in the widget (tests and hit tests).
    QPointF screenPosition(const GeoPoint& point) const;
    // The topmost marker under a widget position, or none.
    std::optional<int> markerAt(const QPointF& position) const;
    // The point of the map under a widget position.
    GeoPoint pointAt(const QPointF& position) const;

    // The tiles the current view wants (the visible ones and one ring more),
    // inside the tile area only.
    QList<MapTiles::TileKey> wantedTiles() const;
    int loadedTileCount() const { return int(m_tiles.size()); }
    // The requests sent so far (tests).
    const QList<QUrl>& requestedUrls() const { return m_requested; }

signals:
    void markerClicked(const QString& key);
    // A click on the map that is neither a drag nor on a marker.
    void tapped(const GeoPoint& point);
    void cameraChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Tile {
        QPixmap image;
        QElapsedTimer loaded;
    };
    void clampCamera();
    void requestTiles();
    void tileArrived(QNetworkReply* reply, MapTiles::TileKey key);
    void dropFarTiles();
    void zoomAround(const QPointF& anchor, double newZoom);
    QPointF topLeftWorld() const;
    void paintGrid(class QPainter& p, const QPointF& origin, int z) const;
    void paintMarker(QPainter& p, const Marker& m, bool hovered) const;
    void paintPin(QPainter& p, const Marker& m) const;

    GeoBounds m_bounds = BuildingMapRules::kTurkeyBounds;
    int m_minZoom = 0;
    int m_maxZoom = 19;
    GeoPoint m_center = BuildingMapRules::turkeyCenter();
    double m_zoom = 6;
    QColor m_background = QColor(0xFFE0E0E0);
    QList<Marker> m_markers;
    std::optional<int> m_hovered;

    QNetworkAccessManager* m_network = nullptr;
    QHash<MapTiles::TileKey, Tile> m_tiles;
    QSet<MapTiles::TileKey> m_pending;
    QSet<MapTiles::TileKey> m_failed;
    QList<QUrl> m_requested;

    std::optional<QPointF> m_pressAt;
    QPointF m_lastDrag;
    bool m_dragged = false;
};
