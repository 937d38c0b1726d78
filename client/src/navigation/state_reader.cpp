/*
 * Reads values out of a loosely typed map and returns them only when the stored type fits, so
 * callers handle one "nothing" case instead of checking types. Each getter looks up its key, tests
 * the type of the QVariant and converts last, because QVariant's own conversions would turn a
 * mismatch into a default such as 0 or false.
 */
#include "navigation/state_reader.h"

#include "utils/date_time_utils.h"

#include <cmath>

using NavigationRecords::isNumber;

std::optional<QString> StateReader::text(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (!NavigationRecords::isText(value))
        return std::nullopt;
    return value.toString();
}

std::optional<bool> StateReader::flag(const QString& key) const
{
    const QVariant value = m_values.value(key);
    // The type must be exactly bool: a stored 1 or "true" gives nothing.
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<int> StateReader::integer(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes and gives 3, while 3.5 has the floor 3 and is refused instead of being cut off.
    // NaN is refused too, since it never equals itself.
    if (std::floor(number) != number)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<double> StateReader::real(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QStringList> StateReader::textList(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& item : value.toList()) {
        // One item that is not text rejects the whole list, so a caller never gets a shortened
        // one. An empty list still counts as a list.
        if (!NavigationRecords::isText(item))
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

std::optional<QVariantMap> StateReader::map(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QDateTime> StateReader::dateTime(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (NavigationRecords::isText(value))
        return DateTimeUtils::parseIso(value.toString());
    return std::nullopt;
}
