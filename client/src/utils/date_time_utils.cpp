#include "utils/date_time_utils.h"

#include "utils/firm_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace DateTimeUtils {

std::optional<QDateTime> parseIso(const QString& input)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(input);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (m.captured(4).isEmpty())
        return FirmTime::dayStart(date);

    int ms = 0;
    const QString fraction = m.captured(7);
    if (!fraction.isEmpty())
        ms = (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return FirmTime::wallTime(date, time);
    if (zone.compare(QStringLiteral("Z"), Qt::CaseInsensitive) == 0)
        return FirmTime::at(QDateTime(date, time, QTimeZone::utc()));

    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    const int offset = sign * (hours * 3600 + minutes * 60);
    return FirmTime::at(QDateTime(date, time, QTimeZone::utc()).addSecs(-offset));
}

QDateTime parseIsoOrInvalid(const QString& text)
{
    return parseIso(text).value_or(QDateTime());
}

QString toIso(const QDateTime& value)
{
    return FirmTime::toWire(value);
}

QString toUtcIso(const QDateTime& value)
{
    return FirmTime::toWire(value);
}

QString toIsoDate(const QDate& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace DateTimeUtils
