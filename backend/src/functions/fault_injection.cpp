/*
 * Keeps a table of injected faults, keyed by function and action, that FunctionRegistry::handle
 * consults just before it runs a handler. A later entry for the same pair replaces the earlier
 * one, whether it fails or only delays. Each public method takes the same mutex, so entries can
 * change while other threads look them up.
 */
#include "functions/fault_injection.h"

namespace backend {

namespace {
QString keyOf(const QString& function, const QString& action) { return function + QLatin1Char('/') + action; }
} // namespace

void FaultInjection::failAction(const QString& function, const QString& action, QString message, int status,
                                std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_faults.insert(keyOf(function, action), Fault{std::move(message), status, delay, true});
}

void FaultInjection::delayAction(const QString& function, const QString& action, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_faults.insert(keyOf(function, action), Fault{QString(), 0, delay, false});
}

void FaultInjection::clear(const QString& function, const QString& action)
{
    std::lock_guard lock(m_mutex);
    // Removes just this entry: with action "*" the faults set for named actions stay.
    m_faults.remove(keyOf(function, action));
}

void FaultInjection::clearAll()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<FaultInjection::Fault> FaultInjection::faultFor(const QString& function, const QString& action) const
{
    std::lock_guard lock(m_mutex);
    if (m_faults.isEmpty())
        return std::nullopt;
    auto it = m_faults.constFind(keyOf(function, action));
    if (it == m_faults.constEnd())
        it = m_faults.constFind(keyOf(function, QStringLiteral("*")));
    if (it == m_faults.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace backend
