/*
 * Turns stored values into the texts shown on screen and folds Turkish letters for searching. Each
 * value is first tested against the marker for a missing value, in the type it arrives in, and
 * only then formatted, so that the marker never gets a unit appended. Real numbers pass through
 * realText, except fees, which have two fixed decimals. The functions keep no state between calls.
 */
#include "utils/display_utils.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
const QString unknownText = QStringLiteral("Bilinmiyor");

bool isUnknownReal(double value)
{
    // Truncation makes every real from 9123 up to, but not including, 9124 count as unknown:
    // 9123.4 becomes 9123. NaN equals nothing and so is not unknown.
    return value == DisplayUtils::unknownValue || std::trunc(value) == DisplayUtils::unknownValue;
}

bool isIntegerType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}
} // namespace

QString DisplayUtils::getDisplayValue(const QString& value)
{
    if (value.isEmpty())
        return {};
    // Compared as it stands, without trimming: " 9123" is returned unchanged here, while
    // isUnknownNumericValue trims its texts.
    if (value == QLatin1String("9123"))
        return unknownText;
    return value;
}

bool DisplayUtils::isUnknownNumericValue(const QVariant& value)
{
    // Nothing stored is different from stored as unknown: the callers show the first as an empty
    // text.
    if (!value.isValid() || value.isNull())
        return false;
    if (isIntegerType(value))
        return value.toLongLong() == unknownValue;
    if (isRealType(value))
        return isUnknownReal(value.toDouble());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // The whole number is tried first; "9123.0" fails there, parses as a real and is still
        // found unknown. A text that is no number at all leaves ok false.
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return whole == unknownValue;
        const double real = text.toDouble(&ok);
        return ok && isUnknownReal(real);
    }
    return false;
}

QString DisplayUtils::realText(double value)
{
    // NaN and the infinities are handled first, since the digits and exponent rules below apply to
    // finite numbers only.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Plain digits between 1e-6 and 1e21 (2000000.0, not "2e+06"); an exponent
    // outside, written without leading zeros ("1e+21", "5e-7").
    const double magnitude = std::fabs(value);
    // Zero is named apart because it lies below 1e-6 and would otherwise be written with an
    // exponent.
    if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        // The shortest digits that still read back as the same double, so 0.1 stays "0.1".
        QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // The look-ahead keeps at least one digit: "5e-07" becomes "5e-7", and "1e+10" is left alone
    // because its zero is not leading.
    static const QRegularExpression exponentZeros(QStringLiteral("e([+-])0+(?=\\d)"));
    text.replace(exponentZeros, QStringLiteral("e\\1"));
    return text;
}

QString DisplayUtils::valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Tested by type and not by value: a double 2 prints "2.0", an int 2 prints "2".
    if (isRealType(value))
        return realText(value.toDouble());
    return value.toString();
}

QString DisplayUtils::getDisplayValueForNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isUnknownNumericValue(value))
        return unknownText;
    const QString text = valueText(value);
    // Catches the marker in a value of a type that isUnknownNumericValue does not examine but
    // whose text is still "9123".
    return text == QLatin1String("9123") ? unknownText : text;
}

QString DisplayUtils::getDisplayValueForSpeed(double metresPerSecond)
{
    if (isUnknownReal(metresPerSecond))
        return unknownText;
    return realText(metresPerSecond) + QStringLiteral(" m/s");
}

QString DisplayUtils::getDisplayValueForStops(int stops)
{
    return stops == unknownValue ? unknownText : QString::number(stops) + QStringLiteral(" kat");
}

QString DisplayUtils::getDisplayValueForCapacity(int kilograms)
{
    return kilograms == unknownValue ? unknownText : QString::number(kilograms) + QStringLiteral(" kg");
}

QString DisplayUtils::formatHasGearForDisplay(std::optional<bool> hasGear)
{
    // No value is a third state beside yes and no, so the optional is tested before it is read.
    if (!hasGear)
        return unknownText;
    return *hasGear ? QStringLiteral("Dişli Var") : QStringLiteral("Dişlisiz");
}

QString DisplayUtils::formatHasMotorForDisplay(std::optional<bool> hasMotor)
{
    if (!hasMotor)
        return unknownText;
    return *hasMotor ? QStringLiteral("Mot Var") : QStringLiteral("Motsuz");
}

QString DisplayUtils::formatMonthlyFee(double lira)
{
    // Only an exact zero is free; 0.001 would show as "₺0.00".
    if (lira == 0)
        return QStringLiteral("Ücretsiz");
    return QStringLiteral("₺") + QString::number(lira, 'f', 2);
}

QString DisplayUtils::formatMonthlyFeeWithVAT(double liraWithoutVat)
{
    if (liraWithoutVat == 0)
        return QStringLiteral("Ücretsiz");
    // Adds 20 percent before rounding to two decimals: 100 gives "₺120.00".
    return QStringLiteral("₺") + QString::number(liraWithoutVat * 1.2, 'f', 2);
}

QString DisplayUtils::formatTaxNumberForDisplay(const std::optional<QString>& taxNumber)
{
    if (!taxNumber || taxNumber->isEmpty())
        return {};
    if (*taxNumber == QLatin1String("9123"))
        return unknownText;
    return *taxNumber;
}

QString StringUtils::normalizeTurkish(const QString& text)
{
    // "İ" lower-cases to "i" + combining dot in Unicode; map the capitals first.
    QString result;
    // Each character yields exactly one, so the result has the length of the input and positions
    // match.
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // All four forms of i fold together, so "IŞIK" and "ışık" both become "isik" and find each
        // other.
        case u'İ': case u'ı': case u'I': result += QLatin1Char('i'); break;
        case u'Ğ': case u'ğ': result += QLatin1Char('g'); break;
        case u'Ü': case u'ü': result += QLatin1Char('u'); break;
        case u'Ş': case u'ş': result += QLatin1Char('s'); break;
        case u'Ö': case u'ö': result += QLatin1Char('o'); break;
        case u'Ç': case u'ç': result += QLatin1Char('c'); break;
        default: result += c.toLower(); break;
        }
    }
    return result;
}

bool StringUtils::containsTurkish(const QString& text, const QString& query)
{
    // Both sides must be folded the same way. An empty query is contained in every text, so an
    // empty search box filters nothing out.
    return normalizeTurkish(text).contains(normalizeTurkish(query));
}

QString DisplayUtils::breakable(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        out.append(c);
        // The break comes after the sign, which therefore stays at the end of the line. The result
        // no longer equals the input, so it is for showing and not for comparing.
        if (c == QLatin1Char('@') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('_'))
            out.append(QChar(0x200B));
    }
    return out;
}
