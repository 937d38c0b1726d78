/*
 * Keeps the visited screens in a list with an index marking the current one. push and replaceFrom
 * add entries, jumpTo and goBack only move the index, and the update methods all go through
 * mergeState, which swaps an entry for a copy with merged state. Entries after the current one
 * survive a step back until the next push cuts them off. Successful changes end by emitting
 * changed(), so slots see the finished list and index.
 */
#include "navigation/navigation_stack_manager.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

NavigationStackManager& NavigationStackManager::instance()
{
    // Allocated once and never deleted, so the reference stays valid until the process ends.
    static NavigationStackManager* shared = new NavigationStackManager;
    return *shared;
}

NavigationStackManager::NavigationStackManager(QObject* parent)
    : QObject(parent)
{
}

// The pointer leads into the list, so use it before the next change to the stack. It is null while
// the stack is empty.
const NavigationEntry* NavigationStackManager::currentEntry() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_entries.size())
        return nullptr;
    return &m_entries[m_currentIndex];
}

void NavigationStackManager::push(ManagerRoute route, const QVariantMap& state, const QVariantMap& screenData,
                                  const QString& screenType)
{
    // Opening a screen after going back discards the way forward: with 4 entries and index 1,
    // entries 2 and 3 go and the new one lands at 2. On an empty stack both sides are -1 and
    // nothing is erased.
    if (m_currentIndex < m_entries.size() - 1)
        m_entries.erase(m_entries.begin() + (m_currentIndex + 1), m_entries.end());

    // Taken after the cut above, so it is also the index the new entry will get.
    const auto lengthBefore = m_entries.size();
    QVariantMap metadata{
        {QStringLiteral("stack_position"), static_cast<int>(lengthBefore)},
        {QStringLiteral("push_time"), DateTimeUtils::toIso(FirmTime::now())},
    };
    m_entries.append(NavigationEntry(route, state, screenType, screenData, std::move(metadata)));
    m_currentIndex = static_cast<int>(lengthBefore);
    // A full stack gives up its oldest entry. With 50 held, the new one is appended at 50, the
    // first is removed and the index moves back to 49, still on the new entry.
    if (lengthBefore >= maxEntries) {
        m_entries.removeFirst();
        --m_currentIndex;
    }
    Logger::debug(QStringLiteral("NavigationStack: pushed %1 (%2), %3 entries")
                      .arg(ManagerRoutes::title(route), screenType)
                      .arg(m_entries.size()));
    emit changed();
}

void NavigationStackManager::replaceFrom(int index, ManagerRoute route, const QVariantMap& state,
                                         const QVariantMap& screenData, const QString& screenType)
{
    // An index outside the list turns the call into a plain append; index equal to the size does
    // the same.
    if (index < 0 || index > m_entries.size())
        index = static_cast<int>(m_entries.size());
    m_entries.erase(m_entries.begin() + index, m_entries.end());
    QVariantMap metadata{
        {QStringLiteral("stack_position"), index},
        {QStringLiteral("push_time"), DateTimeUtils::toIso(QDateTime::currentDateTime())},
    };
    m_entries.append(NavigationEntry(route, state, screenType, screenData, std::move(metadata)));
    m_currentIndex = index;
    Logger::debug(QStringLiteral("NavigationStack: replaced from %1 by %2 (%3)")
                      .arg(index)
                      .arg(ManagerRoutes::title(route), screenType));
    emit changed();
}

// Moves the index only, so later entries stay reachable by another jump. A bad index changes
// nothing and emits nothing.
bool NavigationStackManager::jumpTo(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_currentIndex = index;
    Logger::debug(QStringLiteral("NavigationStack: jumped to %1").arg(index));
    emit changed();
    return true;
}

std::optional<NavigationEntry> NavigationStackManager::goBack()
{
    if (m_currentIndex <= 0) {
        Logger::warning(QStringLiteral("NavigationStack: Cannot go back, already at the beginning"));
        return std::nullopt;
    }
    --m_currentIndex;
    Logger::debug(QStringLiteral("NavigationStack: went back to %1").arg(m_currentIndex));
    emit changed();
    // Returned as a copy, which later changes to the stack do not touch.
    return m_entries[m_currentIndex];
}

// Searches the whole list from the end, entries after the current one included.
std::optional<int> NavigationStackManager::findLastIndexOfScreenType(ManagerRoute route) const
{
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[i].route() == route && m_entries[i].screenType() == ScreenTypes::list)
            return i;
    return std::nullopt;
}

std::optional<int> NavigationStackManager::findLastIndexOfRoute(ManagerRoute route) const
{
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[i].route() == route)
            return i;
    return std::nullopt;
}

// Expects a valid index and emits nothing; the callers check the index first and signal
// afterwards. State {a:1, b:2} merged with {b:3} becomes {a:1, b:3}.
void NavigationStackManager::mergeState(int index, const QVariantMap& state)
{
    const NavigationEntry& entry = m_entries[index];
    QVariantMap merged = entry.state();
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        merged.insert(it.key(), it.value());
    QVariantMap metadata = entry.metadata();
    metadata.insert(QStringLiteral("last_updated"), DateTimeUtils::toIso(FirmTime::now()));
    // The copy keeps id and time stamp, so lookups by id still find the entry.
    m_entries[index] = entry.copyWith(std::move(merged), std::move(metadata));
}

void NavigationStackManager::updateCurrentState(const QVariantMap& state)
{
    if (m_currentIndex < 0 || m_currentIndex >= m_entries.size())
        return;
    mergeState(m_currentIndex, state);
    Logger::debug(QStringLiteral("NavigationStack: updated state of entry %1").arg(m_currentIndex));
    emit changed();
}

// Writes to the newest entry of the route, which need not be the current one.
void NavigationStackManager::updateStateForRoute(ManagerRoute route, const QVariantMap& state)
{
    const auto index = findLastIndexOfRoute(route);
    if (!index) {
        Logger::warning(QStringLiteral("NavigationStack: Route ") + ManagerRoutes::title(route) +
                        QStringLiteral(" not found in stack"));
        return;
    }
    mergeState(*index, state);
    Logger::debug(QStringLiteral("NavigationStack: updated state of %1").arg(ManagerRoutes::title(route)));
    emit changed();
}

// An id still fits after push has dropped the oldest entry and shifted every index down by one, so
// a screen can save its state even when it is no longer current.
bool NavigationStackManager::updateStateForEntry(const QString& entryId, const QVariantMap& state)
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id() == entryId) {
            mergeState(i, state);
            emit changed();
            return true;
        }
    return false;
}

std::optional<QVariantMap> NavigationStackManager::stateOfEntry(const QString& entryId) const
{
    for (const NavigationEntry& entry : m_entries)
        if (entry.id() == entryId)
            return entry.state();
    return std::nullopt;
}

QString NavigationStackManager::getStackSummary() const
{
    if (m_entries.isEmpty())
        return QStringLiteral("Navigation stack is empty");
    QString text = QStringLiteral("Navigation Stack (%1 entries):\n").arg(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        text += (i == m_currentIndex ? QStringLiteral("→ ") : QStringLiteral("  "));
        // Title and summary go in through one arg call, so a percent sign followed by a digit in
        // the title is not taken for a placeholder.
        text += QStringLiteral("[%1] %2 (%3)\n")
                    .arg(i)
                    .arg(ManagerRoutes::title(m_entries[i].route()), m_entries[i].stateSummary());
    }
    return text;
}

void NavigationStackManager::reset(ManagerRoute route, const QVariantMap& state)
{
    m_entries.clear();
    // Must be back at -1 before push, which then puts the new entry at 0. push also sends the
    // single changed() for the whole reset.
    m_currentIndex = -1;
    push(route, state);
}
