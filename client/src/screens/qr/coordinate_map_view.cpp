#include "screens/qr/coordinate_map_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {

bool& mapViewReports()
{
    static bool reports = true;
    return reports;
}

constexpr double kMapEarthCircumference = 40075016.686;

} // namespace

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

CoordinateMapView::CoordinateMapView(MapPoint target, double zoom, QWidget* parent)
    : QWidget(parent), m_target(target), m_zoom(zoom)
{
    setObjectName(QStringLiteral("coordinateMap"));
    setMinimumHeight(120);
    setCursor(Qt::CrossCursor);
}

void CoordinateMapView::setMarkers(QList<MapMarker> markers)
{
    m_markers = std::move(markers);
    update();
}

void CoordinateMapView::animateTo(MapPoint target)
{
    m_target = target;
    update();
}

void CoordinateMapView::animateTo(MapPoint target, double zoom)
{
    m_target = target;
    m_zoom = zoom;
    update();
}

double CoordinateMapView::metresPerPixel() const
{
    return kMapEarthCircumference * std::cos(m_target.latitude * M_PI / 180.0) / (256.0 * std::pow(2.0, m_zoom));
}

MapPoint CoordinateMapView::pointAt(const QPointF& position) const
{
    const double mpp = metresPerPixel();
    const double dx = (position.x() - width() / 2.0) * mpp;
    const double dy = (height() / 2.0 - position.y()) * mpp;
    const double lat = m_target.latitude + dy / 111320.0;
    const double lng = m_target.longitude + dx / (111320.0 * std::cos(m_target.latitude * M_PI / 180.0));
    return MapPoint::make(lat, lng);
}

QPointF CoordinateMapView::positionOf(const MapPoint& point) const
{
    const double mpp = metresPerPixel();
    const double dy = (point.latitude - m_target.latitude) * 111320.0 / mpp;
    const double dx = (point.longitude - m_target.longitude) * 111320.0 * std::cos(m_target.latitude * M_PI / 180.0) / mpp;
    return {width() / 2.0 + dx, height() / 2.0 - dy};
}

void CoordinateMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_reported || !mapViewReports())
        return;
    m_reported = true;
    QTimer::singleShot(0, this, [this] { emit created(); });
}

void CoordinateMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit tapped(pointAt(event->position()));
}

void CoordinateMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xE3, 0xE8, 0xD8));
    // a street-like grid every 100 m
    const double step = 100.0 / metresPerPixel();
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), std::max(2.0, step / 12)));
    if (step > 6) {
        const QPointF origin = positionOf(MapPoint::make(std::round(m_target.latitude * 1000) / 1000,
                                                         std::round(m_target.longitude * 1000) / 1000));
        for (double x = std::fmod(origin.x(), step) - step; x < width() + step; x += step)
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        for (double y = std::fmod(origin.y(), step) - step; y < height() + step; y += step)
            p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    for (const MapMarker& m : m_markers) {
        const QPointF tip = positionOf(m.point);
        const QColor color = QColor::fromHsvF(m.hue / 360.0, 0.85, 0.9);
        QPainterPath pin;
        pin.moveTo(tip);
        pin.cubicTo(tip + QPointF(-12, -16), tip + QPointF(-10, -30), tip + QPointF(0, -30));
        pin.cubicTo(tip + QPointF(10, -30), tip + QPointF(12, -16), tip);
        p.setPen(QPen(color.darker(140), 1));
        p.setBrush(color);
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.drawEllipse(tip + QPointF(0, -21), 4, 4);
    }
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
