/*
 * Converts between instants and the firm's calendar. Wall times are built with the zone's rules,
 * and at() then picks how the instant is held, so values from the other functions share one form.
 * The current time comes through now(), which a living FixedNow overrides for the whole process by
 * way of one shared variable.
 */
#include "utils/firm_time.h"

namespace FirmTime {

const QTimeZone& zone()
{
    static const QTimeZone firm = [] {
        QTimeZone istanbul(QByteArrayLiteral("Europe/Istanbul"));
        // Turkey has kept +03:00 all year since 2016
        return istanbul.isValid() ? istanbul : QTimeZone(3 * 3600);
    }();
    return firm;
}

namespace {
QDateTime& fixedNow()
{
    // Invalid until a FixedNow sets it, and invalid means the system clock.
    static QDateTime fixed;
    return fixed;
}
} // namespace

QDateTime now() { return at(fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTimeUtc()); }

// Keeps the value it replaces, so these objects can be nested; they must end in reverse order for
// the right one to return.
FixedNow::FixedNow(const QDateTime& instant) : m_previous(fixedNow()) { fixedNow() = instant; }

FixedNow::~FixedNow() { fixedNow() = m_previous; }

namespace {
// Turkey has kept +03:00 all year since 7 September 2016: instants from then on
// are held at that fixed offset, which costs no look-up in the zone's rules.
constexpr qint64 kFixedOffsetFromMs = 1473195600000; // 2016-09-06T21:00:00Z
constexpr int kFixedOffset = 3 * 3600;

const QTimeZone& fixedZone()
{
    static const QTimeZone fixed(kFixedOffset);
    return fixed;
}
} // namespace

QDateTime at(const QDateTime& instant)
{
    if (!instant.isValid())
        return instant;
    return instant.toTimeZone(instant.toMSecsSinceEpoch() >= kFixedOffsetFromMs ? fixedZone() : zone());
}

QDate today() { return now().date(); }

QDate dateOf(const QDateTime& instant) { return at(instant).date(); }

QDateTime wallTime(QDate day, QTime time)
{
    // The zone's own rules are needed here, since older days had other offsets; at() then changes
    // only how the instant is held.
    const QDateTime wall(day, time, zone());
    return wall.isValid() ? at(wall) : wall;
}

QDateTime dayStart(QDate day) { return wallTime(day, QTime(0, 0)); }

// Counted back from the next midnight, which holds even for a day that is not 24 hours long.
QDateTime dayEnd(QDate day) { return nextDayStart(day).addMSecs(-1); }

QDateTime nextDayStart(QDate day) { return dayStart(day.addDays(1)); }

QDateTime monthStart(int year, int month) { return dayStart(QDate(year, month, 1)); }

// Adding a month to the first rolls the year over: December 2025 gives 1 January 2026.
QDateTime nextMonthStart(int year, int month) { return dayStart(QDate(year, month, 1).addMonths(1)); }

QString toWire(const QDateTime& instant)
{
    if (!instant.isValid())
        return {};
    // The digits must be converted to UTC before the "Z" is added, or they would name another
    // moment.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString format(const QDateTime& instant, const QString& pattern)
{
    if (!instant.isValid())
        return {};
    return at(instant).toString(pattern);
}

} // namespace FirmTime
