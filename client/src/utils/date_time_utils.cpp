/*
 * Reads ISO-8601 texts into instants held in the firm's zone and writes them back through
 * FirmTime. parseIso first tries a reader that works by fixed character positions and turns to the
 * regular expression only when that one does not know the form. Both paths must agree on any text
 * they share, so a change to one rule belongs in both.
 */
#include "utils/date_time_utils.h"

#include "utils/firm_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace DateTimeUtils {

namespace {

// The digits of text[from, from + count) as a number; -1 when one is not a digit.
int digitsAt(const QString& text, qsizetype from, int count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form the database writes ("2025-03-07T17:05:09.123456+00:00", "...Z"),
// read without the pattern: a list of thousands of rows holds several each.
// Any other form: none, and the pattern decides.
std::optional<std::optional<QDateTime>> parseDatabaseForm(const QString& s)
{
    // The outer optional tells whether the form was recognised, the inner one whether it names a
    // real moment.
    const qsizetype n = s.size();
    // 19 characters of date and time plus at least one for the zone, so s[19] below exists.
    if (n < 20 || s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype i = 19;
    int ms = 0;
    if (s[i] == u'.') {
        const qsizetype start = ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            ++i;
        if (i == start)
            return std::nullopt;
        // Takes three digits, padding with zeros and cutting the rest: ".5" gives 500, ".123456"
        // gives 123.
        for (qsizetype k = start; k < start + 3; ++k)
            ms = ms * 10 + (k < i ? s[k].unicode() - u'0' : 0);
    }
    int offset = 0;
    // The zone must end the text. The length is compared before s[i] is read, because i equals n
    // when the text stops after its fraction.
    if (i + 1 == n && (s[i] == u'Z' || s[i] == u'z')) {
        offset = 0;
    } else if (i + 6 == n && (s[i] == u'+' || s[i] == u'-') && s[i + 3] == u':') {
        const int h = digitsAt(s, i + 1, 2), m = digitsAt(s, i + 4, 2);
        if (h < 0 || m < 0)
            return std::nullopt;
        offset = (s[i] == u'-' ? -1 : 1) * (h * 3600 + m * 60);
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    // Right form but no such moment (month 13, hour 25): the outer value is set, so parseIso
    // answers none without trying the pattern.
    if (!date.isValid() || !time.isValid())
        return std::optional<QDateTime>();
    // The offset is subtracted to reach UTC: 17:05+03:00 becomes 14:05Z.
    return std::optional<QDateTime>(FirmTime::at(QDateTime(date, time, QTimeZone::utc()).addSecs(-offset)));
}

} // namespace

std::optional<QDateTime> parseIso(const QString& input)
{
    if (const std::optional<std::optional<QDateTime>> quick = parseDatabaseForm(input))
        return *quick;
    // Static, so the pattern is compiled once. Groups 1-3 are the date, 4-6 the time, 7 the
    // fraction, 8 the zone; a zone is accepted only after a time.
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
    // Padded, then cut to milliseconds: "1" becomes "100", "123456" becomes "123".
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
    // An offset of hours alone, such as "+03", has only two digits left here and counts zero
    // minutes.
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
