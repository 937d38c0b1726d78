#pragma once

#include "components/tile_map_view.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

// A point of the map: latitude clamped into [-90, 90], longitude wrapped
// into [-180, 180).
struct MapPoint {
    double latitude = 0;
    double longitude = 0;
    static MapPoint make(double latitude, double longitude);
    bool operator==(const MapPoint& other) const = default;
};

struct MapMarker {
    QString id;
    MapPoint point;
    double hue = 0; // 0 red, 120 green, 240 blue
    QString title;
    QString snippet;
};

// The street map of the coordinate correction: the shared tile map (the
// tile server of the map settings, the grid without network) with the three
// points as pins. It reports its creation once shown, taps as points, and
// moves its camera when asked. Tests can hold back the creation report.
class CoordinateMapView : public TileMapView {
    Q_OBJECT
public:
    CoordinateMapView(MapPoint target, double zoom, QWidget* parent = nullptr);

    void setPins(QList<MapMarker> markers);
    const QList<MapMarker>& pins() const { return m_pins; }
    void animateTo(MapPoint target);
    void animateTo(MapPoint target, double zoom);
    MapPoint target() const;
    // The point under a position of the widget, and back.
    MapPoint pointAtPosition(const QPointF& position) const;
    QPointF positionOf(const MapPoint& point) const;

    // Whether new views report their creation (tests of the load time-out).
    static void setReportsCreation(bool reports);

signals:
    void created();
    void pointTapped(MapPoint point);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<MapMarker> m_pins;
    bool m_reported = false;
};
