/*
 * Remembers the id of the navigation entry that was current at construction and directs later
 * reads and writes of view state to it, falling back to the current entry when no id was kept.
 */
#include "layouts/own_entry.h"

#include "layouts/screen.h"
#include "navigation/navigation_stack_manager.h"
#include "providers/route_provider.h"
#include "utils/logger.h"

OwnEntry::OwnEntry(const Screen* screen) : m_screen(screen)
{
    if (screen->isDesktop() && screen->routes())
        m_id = screen->routes()->currentEntryId();
}

std::optional<QVariantMap> OwnEntry::state() const
{
    if (!m_screen || !m_screen->isDesktop() || !m_screen->routes())
        return std::nullopt;
    RouteProvider* routes = m_screen->routes();
    return m_id ? routes->stack().stateOfEntry(*m_id) : routes->getCurrentNavigationState();
}

void OwnEntry::save(const QVariantMap& state, bool orCurrent, const QString& who) const
{
    // Without an id, the state is dropped unless the caller allows the current entry, which may
    // belong to another screen.
    if (!m_screen || !m_screen->isDesktop() || !m_screen->routes() || (!m_id && !orCurrent))
        return;
    try {
        if (m_id)
            m_screen->routes()->updateStateForEntry(*m_id, state);
        else
            m_screen->routes()->updateCurrentState(state);
    } catch (const std::exception& e) {
        Logger::error(who + QStringLiteral(": Error saving state"), e);
    }
}
