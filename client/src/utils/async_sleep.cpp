/*
 * Awaits a single-shot timer held in the coroutine frame, so the thread needs a running event
 * loop.
 */
#include "utils/async_sleep.h"

#include <QCoroTimer>
#include <QTimer>

namespace Async {

QCoro::Task<void> sleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace Async
