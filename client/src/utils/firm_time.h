#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The firm keeps its days in Istanbul: "today", a day's and a month's bounds and
// every time shown are Istanbul's, whatever zone the machine runs in. Instants
// leave the program with their offset, so no reader can take them for UTC.
namespace FirmTime {

// Europe/Istanbul (a fixed +03:00 where the machine has no zone data).
const QTimeZone& zone();

// The current instant, held in the firm's zone.
QDateTime now();
// Tests fix the current instant for as long as one of these lives.
class FixedNow {
public:
    explicit FixedNow(const QDateTime& instant);
    ~FixedNow();
    FixedNow(const FixedNow&) = delete;
    FixedNow& operator=(const FixedNow&) = delete;

private:
    QDateTime m_previous;
};

// The same instant held in the firm's zone; an invalid value stays invalid.
QDateTime at(const QDateTime& instant);

QDate today();
// The firm's day of an instant.
QDate dateOf(const QDateTime& instant);
// That wall time on that day in Istanbul.
QDateTime wallTime(QDate day, QTime time);

// 00:00 of the day in Istanbul, and the last millisecond of it (the end of a
// filter that includes its end day).
QDateTime dayStart(QDate day);
QDateTime dayEnd(QDate day);
QDateTime nextDayStart(QDate day);
// The first instant of a month and of the month after it.
QDateTime monthStart(int year, int month);
QDateTime nextMonthStart(int year, int month);

// The instant on the wire: ISO-8601 in UTC with milliseconds and its "Z"
// ("2026-12-17T02:00:00.000Z"), however it is held.
QString toWire(const QDateTime& instant);
// The instant shown in the firm's zone with a QDateTime pattern ("dd.MM.yyyy HH:mm").
QString format(const QDateTime& instant, const QString& pattern);

} // namespace FirmTime
