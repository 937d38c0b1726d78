#pragma once

#include "models/qr_location_event.h"

#include <QColor>
#include <QDate>
#include <QRect>
#include <QString>

#include <optional>

class ClickableFrame;
class QFrame;
class QToolButton;
class QLabel;
class QLineEdit;
class QPainter;
class QWidget;

// The QR location log's painted event cards and the small pieces its
// bodies and dialogs are built of.
namespace QrLocationLogCards {

constexpr int kDesktopCardHeight = 92;
constexpr int kMobileCardHeight = 112;

// An event's card over the kit's card: its validity icon, border and pill,
// the title, technician, distance, the building's verification and the time.
void paintEvent(QPainter* p, const QRect& card, const QRLocationEvent& event, bool mobile);

// A statistics tile (icon, value, caption) tinted in its colour; its value label in `value`.
QWidget* statTile(const QString& label, const QString& icon, const QColor& color, QLabel** value);
// The threshold's km field.
QLineEdit* distanceEdit(const QString& text);
// A filter's bold caption.
QLabel* fieldLabel(const QString& text);
// Under the list while it holds fewer than the period's scans: "50 / 1340
// kayıt yüklendi", with its ring while the next range comes.
QWidget* moreRow(QWidget** ring, QLabel** line);
// "Başlangıç Tarihi" / "Bitiş Tarihi" row of the date dialogs.
ClickableFrame* dateRow(const QString& label, const std::optional<QDate>& day);
// The desktop filters' three boxes: in one row while wider than 800, else
// the technician and the distance over the date range.
QWidget* filterBoxes(QWidget* technician, QWidget* dates, QWidget* distance);
// The desktop list's "QR Tarama Kaydı Bulunamadı".
QWidget* emptyEvents();
// A small-screen chip of a filter that holds ("qrChip_<key>"); its cross in `clear`.
QFrame* filterChip(const QString& key, const QString& text, QToolButton** clear);

} // namespace QrLocationLogCards
