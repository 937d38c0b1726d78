#pragma once

#include <QCoroTask>

#include <chrono>

namespace Async {

// Suspends for at least the given time (a precise timer: a coarse one may
// fire up to 5 % early).
QCoro::Task<void> sleep(std::chrono::milliseconds duration);

} // namespace Async
