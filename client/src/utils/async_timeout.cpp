/*
 * Builds the failure for an expired wait and its text form.
 */
#include "utils/async_timeout.h"

namespace Async {

TimeoutException::TimeoutException(QString message, std::chrono::milliseconds duration)
    : AppException(std::move(message)), m_duration(duration)
{
}

QString TimeoutException::toString() const
{
    const qint64 ms = m_duration.count();
    // 90500 ms reads "0:01:30.500000". The message is filled in last, so a "%1" inside it is left
    // alone.
    return QStringLiteral("TimeoutException after %1:%2:%3.%4: %5")
        .arg(ms / 3'600'000)
        .arg((ms / 60'000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms % 1000) * 1000, 6, 10, QLatin1Char('0'))
        .arg(message());
}

} // namespace Async
