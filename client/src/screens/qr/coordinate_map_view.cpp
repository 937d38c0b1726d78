/*
 * Turns the correction's markers and points into the shared tile map's own types, and turns taps
 * and camera positions back into normalised points. Points read from the map go through
 * MapPoint::make, so callers receive one range. The first show queues a single creation report,
 * which a static switch can hold back for the views of the whole process.
 */
#include "screens/qr/coordinate_map_view.h"

#include <QTimer>

#include <cmath>

namespace {

bool& mapViewReports()
{
    static bool reports = true;
    return reports;
}

GeoPoint geoOf(const MapPoint& p) { return {p.latitude, p.longitude}; }

} // namespace

// The wrap shifts by 180, takes the remainder and shifts back: 190 gives 370, then 10, then -170.
// fmod keeps the sign, so -190 gives -10, which needs the extra 360 to end at 170. Exactly 180
// becomes -180.
MapPoint MapPoint::make(double latitude, double longitude)
{
    MapPoint p;
    p.latitude = std::clamp(latitude, -90.0, 90.0);
    double lng = std::fmod(longitude + 180.0, 360.0);
    if (lng < 0)
        lng += 360.0;
    p.longitude = lng - 180.0;
    return p;
}

void CoordinateMapView::setReportsCreation(bool reports) { mapViewReports() = reports; }

CoordinateMapView::CoordinateMapView(MapPoint target, double zoom, QWidget* parent) : TileMapView(parent)
{
    setObjectName(QStringLiteral("coordinateMap"));
    setMinimumSize(120, 120);
    setLimits(BuildingMapRules::kTurkeyBounds, MapTiles::kMinZoom, MapTiles::kMaxZoom);
    moveTo(geoOf(target), zoom);
    connect(this, &TileMapView::tapped, this,
            [this](const GeoPoint& p) { emit pointTapped(MapPoint::make(p.latitude, p.longitude)); });
}

void CoordinateMapView::setPins(QList<MapMarker> markers)
{
    m_pins = std::move(markers);
    QList<Marker> drawn;
    for (const MapMarker& m : m_pins) {
        Marker marker;
        marker.key = m.id;
        marker.point = geoOf(m.point);
        marker.diameter = 34;
        marker.color = QColor::fromHsvF(std::fmod(m.hue, 360.0) / 360.0, 0.85, 0.9);
        marker.hoverLabel = m.title;
        marker.pin = true;
        drawn.append(marker);
    }
    setMarkers(drawn);
}

void CoordinateMapView::animateTo(MapPoint target) { moveTo(geoOf(target), zoom()); }

void CoordinateMapView::animateTo(MapPoint target, double zoom) { moveTo(geoOf(target), zoom); }

MapPoint CoordinateMapView::target() const { return MapPoint::make(center().latitude, center().longitude); }

MapPoint CoordinateMapView::pointAtPosition(const QPointF& position) const
{
    const GeoPoint p = pointAt(position);
    return MapPoint::make(p.latitude, p.longitude);
}

QPointF CoordinateMapView::positionOf(const MapPoint& point) const { return screenPosition(geoOf(point)); }

void CoordinateMapView::showEvent(QShowEvent* event)
{
    TileMapView::showEvent(event);
    if (m_reported || !mapViewReports())
        return;
    // Set before the timer runs, so a hide and second show cannot queue another report. The zero
    // delay emits from the event loop, after this handler has returned.
    m_reported = true;
    QTimer::singleShot(0, this, [this] { emit created(); });
}
