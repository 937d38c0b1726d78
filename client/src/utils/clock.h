#pragma once

#include <QDateTime>

#include <functional>

// Where a service reads the local time; tests hand in a fake one.
using ClockFn = std::function<QDateTime()>;

inline ClockFn systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
