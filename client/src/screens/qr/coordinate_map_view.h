#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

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

// The embedded map of the coordinate correction: drawn here without tiles
// (a grid around the camera and the markers as pins), so it works offline.
// It reports its creation once shown, taps as points, and moves its camera
// when asked. Tests can hold back the creation report.
class CoordinateMapView : public QWidget {
    Q_OBJECT
public:
    CoordinateMapView(MapPoint target, double zoom, QWidget* parent = nullptr);

    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker>& markers() const { return m_markers; }
    void animateTo(MapPoint target);
    void animateTo(MapPoint target, double zoom);
    MapPoint target() const { return m_target; }
    double zoom() const { return m_zoom; }
    // The point under a position of the widget.
    MapPoint pointAt(const QPointF& position) const;
    QPointF positionOf(const MapPoint& point) const;

    // Whether new views report their creation (tests of the load time-out).
    static void setReportsCreation(bool reports);

signals:
    void created();
    void tapped(MapPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double metresPerPixel() const;

    MapPoint m_target;
    double m_zoom;
    QList<MapMarker> m_markers;
    bool m_reported = false;
};
