/*
 * Reads record fields in two manners. The optional readers report a value of the wrong kind
 * through Json::wrongKind, which throws unless a Tolerance is alive, and then go on with the best
 * conversion. The loose readers report nothing themselves and fall back to zero or none.
 */
#include "utils/json_read.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QJsonArray>

namespace JsonRead {

// Returns one of the caller's own pointers, not a copy, so it lives as long as the key it was
// given.
const char* firstKey(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (Json::given(row, key))
            return key;
    return keys.size() ? *keys.begin() : "";
}

std::optional<double> optionalNumber(const QJsonObject& row, const char* key)
{
    if (!Json::given(row, key))
        return std::nullopt;
    const QJsonValue v = row.value(QLatin1StringView(key));
    if (v.isDouble())
        return v.toDouble();
    Json::wrongKind(key, "a number", v);
    // Reached only under a Tolerance; the fault is noted by then and the value is converted if it
    // can be.
    return Json::real(v);
}

std::optional<QStringList> optionalTextList(const QJsonObject& row, const char* key)
{
    const auto list = Json::optionalArray(row, key);
    if (!list)
        return std::nullopt;
    QStringList result;
    result.reserve(list->size());
    for (const QJsonValue& item : *list) {
        if (item.isString()) {
            result.append(item.toString());
            continue;
        }
        Json::wrongKind(key, "a list of texts", item);
        // Under a Tolerance, nulls and elements without a text form are dropped, so the result can
        // be shorter than the list and positions may shift.
        if (const auto text = Json::text(item); text && !item.isNull())
            result.append(*text);
    }
    return result;
}

std::optional<QList<int>> optionalIntList(const QJsonObject& row, const char* key)
{
    const auto list = Json::optionalArray(row, key);
    if (!list)
        return std::nullopt;
    QList<int> result;
    result.reserve(list->size());
    for (const QJsonValue& item : *list) {
        if (Json::isInteger(item)) {
            result.append(int(item.toInteger()));
            continue;
        }
        Json::wrongKind(key, "a list of integers", item);
        if (const auto n = Json::integer(item))
            result.append(int(*n));
    }
    return result;
}

qint64 looseInt(const QJsonValue& value)
{
    return Json::integer(value).value_or(0);
}

double looseReal(const QJsonValue& value)
{
    return Json::real(value).value_or(0.0);
}

std::optional<QDateTime> looseDate(const QJsonValue& value)
{
    if (value.isString())
        return DateTimeUtils::parseIso(value.toString());
    if (Json::isInteger(value)) {
        const qint64 n = value.toInteger();
        // Tells the two units apart by size: 1,700,000,000,000 is read as milliseconds and
        // 1,700,000,000 as seconds, and both give the same moment.
        constexpr qint64 millisecondsAbove = 1'000'000'000'000;
        return FirmTime::at(n > millisecondsAbove ? QDateTime::fromMSecsSinceEpoch(n) : QDateTime::fromSecsSinceEpoch(n));
    }
    return std::nullopt;
}

} // namespace JsonRead
