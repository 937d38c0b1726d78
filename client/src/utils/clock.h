#pragma once

#include "utils/firm_time.h"

#include <QDateTime>

#include <functional>

// Where a service reads the time (held in the firm's zone); tests hand in a fake one.
using ClockFn = std::function<QDateTime()>;

inline ClockFn systemClock()
{
    return [] { return FirmTime::now(); };
}
