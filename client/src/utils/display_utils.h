#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Display forms of stored values. 9123 marks a missing value and shows as
// "Bilinmiyor".
class DisplayUtils {
public:
    static constexpr int unknownValue = 9123;

    static QString getDisplayValue(const QString& value);
    // The text with break chances after "@", ".", "/" and "_" (a zero-width
    // space), so that an address or e-mail wraps in a narrow label.
    static QString breakable(const QString& text);
    // Any value: an invalid/null QVariant is "none".
    static QString getDisplayValueForNumber(const QVariant& value);
    static QString getDisplayValueForSpeed(double metresPerSecond);
    static QString getDisplayValueForStops(int stops);
    static QString getDisplayValueForCapacity(int kilograms);
    static QString formatHasGearForDisplay(std::optional<bool> hasGear);
    static QString formatHasMotorForDisplay(std::optional<bool> hasMotor);
    static QString formatMonthlyFee(double lira);
    static QString formatMonthlyFeeWithVAT(double liraWithoutVat);
    static QString formatTaxNumberForDisplay(const std::optional<QString>& taxNumber);

    // Shortest text form of a real number; a whole number keeps ".0" (1 -> "1.0").
    static QString realText(double value);
    // Text form of a value as the stored rows print it (numbers as above,
    // whole numbers without ".0", texts unchanged, null as empty).
    static QString valueText(const QVariant& value);

    static bool isUnknownNumericValue(const QVariant& value);
};

// Texts compared regardless of Turkish letters, for search boxes.
class StringUtils {
public:
    static QString normalizeTurkish(const QString& text);
    static bool containsTurkish(const QString& text, const QString& query);
};
