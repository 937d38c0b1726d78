/*
 * Sorts QVariant values from screen data into text, numbers, maps and records, and finds the id of
 * each. Record types are known only through the extractor table, which the header's registerType
 * fills and idOf reads by meta type id.
 */
#include "navigation/navigation_record.h"

namespace NavigationRecords {

QHash<int, detail::Extractor>& detail::extractors()
{
    // Built on the first call, so a registration made during static initialisation already finds
    // the table.
    static QHash<int, Extractor> table;
    return table;
}

bool isPresent(const QVariant& value) { return value.isValid() && !value.isNull(); }

bool isText(const QVariant& value) { return value.metaType().id() == QMetaType::QString; }

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    // A bool is not a number here.
    default:
        return false;
    }
}

bool isMap(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QVariantMap || type == QMetaType::QJsonObject;
}

bool isRecord(const QVariant& value) { return isPresent(value) && !isText(value) && !isMap(value); }

QString idOf(const QVariant& value)
{
    if (!value.isValid())
        return {};
    if (isText(value))
        return value.toString();
    if (value.metaType().id() == QMetaType::QVariantMap)
        return value.toMap().value(QStringLiteral("id")).toString();
    // Going through toVariant keeps numeric ids: 7 becomes "7", where QJsonValue::toString would
    // give an empty text.
    if (value.metaType().id() == QMetaType::QJsonObject)
        return value.toJsonObject().value(QStringLiteral("id")).toVariant().toString();
    // A type that was never registered ends here with an empty id.
    const auto found = detail::extractors().constFind(value.metaType().id());
    return found == detail::extractors().constEnd() ? QString() : (*found)(value);
}

} // namespace NavigationRecords
