#pragma once

// The moments a date range is tried at: the ends of months and years, 28 and
// 29 February, a Sunday and a Monday, and just after the firm's midnight,
// when the UTC day is still the one before.
#include <QDate>
#include <QList>
#include <QTime>

namespace test {

struct RangeDay {
    const char* name;
    QDate day;
    QTime time;  // the firm's wall time
};

inline const QList<RangeDay>& rangeDays()
{
    static const QList<RangeDay> days{
        {"31 December, evening", QDate(2026, 12, 31), QTime(23, 30)},
        {"1 January just after midnight", QDate(2027, 1, 1), QTime(0, 30)},
        {"a Sunday at January's end", QDate(2027, 1, 31), QTime(12, 0)},
        {"a Monday, February's first", QDate(2027, 2, 1), QTime(0, 30)},
        {"1 March after 28 February", QDate(2027, 3, 1), QTime(0, 30)},
        {"29 February of a leap year", QDate(2028, 2, 29), QTime(12, 0)},
        {"1 March after 29 February", QDate(2028, 3, 1), QTime(0, 30)},
    };
    return days;
}

} // namespace test
