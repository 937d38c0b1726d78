/*
 * Turns events, dates and distances into the words, colours and icon names that the log shows, and
 * reads a typed threshold back into a number. The functions keep no state and depend only on their
 * arguments.
 */
#include "screens/qr/qr_location_log_rules.h"

#include "utils/turkish_number.h"

#include <cmath>

namespace QrLocationLogRules {

StatusLabel buildingStatus(const QRLocationEvent& e)
{
    const double confidence = e.geocodingConfidence.value_or(0);
    if (e.isConfirmed.value_or(false))
        return {QStringLiteral("Doğrulandı"), kGreen};
    if (confidence >= 0.8)
        return {QStringLiteral("Yüksek Güven"), kBlue};
    if (confidence >= 0.5)
        return {QStringLiteral("%") + QString::number(std::lround(confidence * 100)), kOrange};
    return {QStringLiteral("Düşük"), kRed};
}

QColor validityColor(const QRLocationEvent& e) { return e.isValid ? kGreen : kRed; }

QString validityIcon(const QRLocationEvent& e)
{
    return e.isValid ? QStringLiteral("check_circle") : QStringLiteral("error");
}

QString validityLabel(const QRLocationEvent& e)
{
    return e.isValid ? QStringLiteral("Geçerli") : QStringLiteral("Geçersiz");
}

QString eventTitle(const QRLocationEvent& e)
{
    return e.buildingName.value_or(QStringLiteral("Bilinmeyen Bina")) + QStringLiteral(" - ") +
           e.elevatorLabel.value_or(QStringLiteral("Bilinmeyen Asansör"));
}

QString formatDateTime(const QDateTime& at) { return at.toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

QString formatDate(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

QString distanceText(qint64 metres) { return QString::number(metres) + QStringLiteral("m"); }

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

QString rangeLine(const std::optional<QDate>& start, const std::optional<QDate>& end)
{
    if (start && end)
        return formatDate(*start) + QStringLiteral(" - ") + formatDate(*end);
    if (start)
        return formatDate(*start) + QStringLiteral(" - ...");
    if (end)
        return QStringLiteral("... - ") + formatDate(*end);
    return QStringLiteral("Tarih aralığı seçin");
}

// Takes up to three decimals, without grouping or a minus sign. Zero, anything above 50 and
// unreadable text give no value, while 50 itself passes.
std::optional<double> parseDistance(const QString& text)
{
    const std::optional<double> value =
        TurkishNumber::parse(text, TurkishNumber::Rule{.maxDecimals = 3, .grouping = false, .negative = false});
    if (!value || !(*value > 0 && *value <= 50))
        return std::nullopt;
    return value;
}

} // namespace QrLocationLogRules
