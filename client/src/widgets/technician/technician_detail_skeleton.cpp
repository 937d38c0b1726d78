/*
 * Paints a still outline of a technician page as grey shapes on white cards, with no child
 * widgets, timer or stored state. Three small helpers draw a line, a circle or a card, and
 * paintEvent stacks the cards downwards by advancing one running y. Widths follow the widget,
 * while heights are fixed numbers, so a card's height and the matching step of y have to change
 * together.
 */
#include "widgets/technician/technician_detail_skeleton.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kSkeletonGrey = QColor::fromRgba(0xFFE0E0E0);

void skeletonLine(QPainter& p, qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), 4, 4);
    p.fillPath(path, kSkeletonGrey);
}

void skeletonCircle(QPainter& p, qreal x, qreal y, qreal d)
{
    p.setBrush(kSkeletonGrey);
    // The painter keeps its pen between calls, and skeletonCard leaves a coloured one set; without
    // this a circle would get that outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(x, y, d, d));
}

void skeletonCard(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 60), 1));
    // An earlier circle leaves the grey brush set, and drawPath would fill the white card with it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

TechnicianDetailSkeleton::TechnicianDetailSkeleton(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("technicianDetailSkeleton"));
    // The last card ends at y 758 (598 + 160), so this height shows all three uncut.
    setMinimumHeight(800);
}

void TechnicianDetailSkeleton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal pad = 16;
    const qreal inner = w - 2 * pad;
    qreal y = 0;
    // Profile card.
    skeletonCard(p, QRectF(0, y, w, 130));
    skeletonCircle(p, pad, y + pad, 40);
    skeletonLine(p, pad + 52, y + pad + 2, w * 0.4, 20);
    skeletonLine(p, pad + 52, y + pad + 28, w * 0.2, 14);
    skeletonLine(p, pad, y + 72, inner, 16);
    skeletonLine(p, pad, y + 98, inner, 16);
    y += 142;
    // Statistics card.
    skeletonCard(p, QRectF(0, y, w, 44 + 2 * 92 + 200 + 16));
    skeletonLine(p, pad, y + pad, w * 0.3, 16);
    // At width 360, inner is 328 and half is 158, which puts the columns at x 16 and 186.
    const qreal half = (inner - 12) / 2;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const QRectF box(pad + col * (half + 12), y + 44 + row * 92, half, 80);
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            p.fillPath(path, QColor::fromRgba(0xFFF5F5F5));
            skeletonCircle(p, box.center().x() - 12, box.top() + 8, 24);
            skeletonLine(p, box.center().x() - 30, box.top() + 38, 60, 18);
            skeletonLine(p, box.center().x() - 40, box.top() + 60, 80, 14);
        }
    y += 44 + 2 * 92;
    skeletonLine(p, pad, y, inner, 200);
    // Covers the block, the card's bottom padding and the gap: the card ends at 586 and the next
    // starts at 598.
    y += 200 + 16 + 12;
    // List card.
    skeletonCard(p, QRectF(0, y, w, 160));
    skeletonLine(p, pad, y + pad, w * 0.4, 16);
    skeletonLine(p, w - pad - w * 0.2, y + pad, w * 0.2, 16);
    for (int i = 0; i < 3; ++i) {
        const qreal top = y + 48 + i * 38;
        skeletonCircle(p, pad, top, 24);
        skeletonLine(p, pad + 34, top - 4, w * 0.3, 16);
        skeletonLine(p, pad + 34, top + 16, w * 0.2, 16);
    }
}
