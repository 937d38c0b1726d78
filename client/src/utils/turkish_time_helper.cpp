/*
 * Converts between moments and Turkish time stamps by adding or subtracting a fixed 10800 seconds:
 * 21:30 UTC is written as 00:30 of the next day. Text that cannot be parsed gives a default
 * QDateTime, which is invalid.
 */
#include "utils/turkish_time_helper.h"

#include "utils/date_time_utils.h"

QString TurkishTimeHelper::toTurkishTimeString(const QDateTime& moment)
{
    return DateTimeUtils::toIso(moment.toUTC().addSecs(offsetSeconds));
}

QString TurkishTimeHelper::nowTurkishTimeString()
{
    return toTurkishTimeString(QDateTime::currentDateTimeUtc());
}

QDateTime TurkishTimeHelper::parseTurkishTimeToLocal(const QString& stamp)
{
    const auto parsed = DateTimeUtils::parseIso(stamp);
    if (!parsed)
        return {};
    return parsed->addSecs(-offsetSeconds).toLocalTime();
}

QDateTime TurkishTimeHelper::parseUtcToTurkishTime(const QString& utcText)
{
    const auto parsed = DateTimeUtils::parseIso(utcText);
    if (!parsed)
        return {};
    return parsed->addSecs(offsetSeconds);
}
