#pragma once

#include "models/qr_location_event.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// What the QR location log shows of its events and filters.
namespace QrLocationLogRules {

inline const QColor kGreen{0x2E, 0x7D, 0x32};
inline const QColor kRed{0xD3, 0x2F, 0x2F};
inline const QColor kBlue{0x19, 0x76, 0xD2};
inline const QColor kOrange{0xEF, 0x6C, 0x00};
inline const QColor kGrey{0x42, 0x42, 0x42};

struct StatusLabel {
    QString text;
    QColor color;
};
// The building's verification from its confirmation and confidence.
StatusLabel buildingStatus(const QRLocationEvent& event);

// "Geçerli" in green or "Geçersiz" in red, with its icon.
QColor validityColor(const QRLocationEvent& event);
QString validityIcon(const QRLocationEvent& event);
QString validityLabel(const QRLocationEvent& event);

// "<building> - <elevator>", each with its stand-in when unknown.
QString eventTitle(const QRLocationEvent& event);
// "05.03.2025 14:07" of the stamp as stored.
QString formatDateTime(const QDateTime& at);
QString formatDate(const QDate& day);
// "350m"
QString distanceText(qint64 metres);
// "2.5": the threshold and percentages with one decimal
QString oneDecimal(double value);
// The desktop range line of the two dates.
QString rangeLine(const std::optional<QDate>& start, const std::optional<QDate>& end);
// A threshold in km from the entered text: above 0 and at most 50.
std::optional<double> parseDistance(const QString& text);

} // namespace QrLocationLogRules
