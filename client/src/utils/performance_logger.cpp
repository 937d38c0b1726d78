/*
 * Logs a named session as it runs: the start and each completed step at debug level, then the kept
 * step lines and the total at info level. The clock starts in the constructor, so time spent
 * between steps counts in the total but in no step line.
 */
#include "utils/performance_logger.h"

PerformanceSession::PerformanceSession(QString name) : m_name(std::move(name))
{
    m_timer.start();
    Logger::debug(QStringLiteral("🎬 Performance session started: ") + m_name);
}

void PerformanceSession::stepDone(const QString& stepName, qint64 ms)
{
    m_steps.append(QStringLiteral("  ├─ %1: %2ms").arg(stepName).arg(ms));
    Logger::debug(QStringLiteral("%1: %2ms").arg(stepName).arg(ms));
}

void PerformanceSession::end()
{
    // The stopwatch stops at the first end; a second end repeats the same total.
    if (m_totalMs < 0)
        m_totalMs = m_timer.elapsed();
    Logger::info(QStringLiteral("🏁 Performance session complete: ") + m_name);
    for (const QString& step : m_steps)
        Logger::info(step);
    Logger::info(QStringLiteral("  └─ TOTAL: %1ms").arg(m_totalMs));
}
