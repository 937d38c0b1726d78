/*
 * Carries a screen from its first show to its leaving and moves its view state to and from the
 * route provider. Changes are saved into the current entry while the screen is active; leave()
 * makes one last save into the screen's own entry. After that m_left blocks further saves and a
 * first-frame call still waiting.
 */
#include "layouts/screen.h"

#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"

#include <QShowEvent>
#include <QTimer>

Screen::Screen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_routes(context.routes)
{
    setAttribute(Qt::WA_StyledBackground);
}

Screen::~Screen() = default;

PageNavigator* Screen::pages() const { return PageNavigator::of(const_cast<Screen*>(this)); }

StateReader Screen::restoredViewState() const
{
    if (!m_context.desktop || !m_routes)
        return {};
    // An empty current state counts as none, so the route's own state is tried next.
    const auto current = m_routes->getCurrentNavigationState();
    if (current && !current->isEmpty())
        return StateReader(*current);
    if (m_context.route)
        if (const auto own = m_routes->getStateForRoute(*m_context.route))
            return StateReader(*own);
    return {};
}

void Screen::viewStateChanged()
{
    if (!m_context.desktop || !m_routes || m_left)
        return;
    const QVariantMap state = viewState();
    if (!state.isEmpty())
        m_routes->updateCurrentState(state);
}

void Screen::leave()
{
    if (m_left)
        return;
    // Set before onLeave(), so a nested leave() or a viewStateChanged() from there does nothing.
    m_left = true;
    onLeave();
    // By now the current entry may already belong to the screen that replaces
    // this one, often of the same route (a detail's edit form), so the save goes
    // to the screen's own entry; one the stack no longer holds takes nothing.
    if (m_context.desktop && m_routes && m_context.route) {
        // Read after onLeave(), so changes made there are still saved.
        const QVariantMap state = viewState();
        if (state.isEmpty())
            return;
        if (!m_context.entryId.isEmpty())
            m_routes->updateStateForEntry(m_context.entryId, state);
        else
            m_routes->updateStateForRoute(*m_context.route, state);
    }
}

void Screen::showError(const QString& message) { SnackBar::error(this, message); }
void Screen::showSuccess(const QString& message) { SnackBar::success(this, message); }
void Screen::showWarning(const QString& message) { SnackBar::warning(this, message); }
void Screen::showInfo(const QString& message) { SnackBar::info(this, message); }

void Screen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstFrameScheduled)
        return;
    // Set when scheduling, not when run, so hiding and showing again never schedules a second
    // call.
    m_firstFrameScheduled = true;
    // With `this` as context, destroying the screen cancels the call.
    QTimer::singleShot(0, this, [this] {
        if (!m_left)
            onFirstFrame();
    });
}
