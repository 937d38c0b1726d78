/*
 * Checks the navigation history: NavigationStackManager keeps a list of NavigationEntry objects
 * and an index to the current one, and signals changed when either moves. Pushing cuts off entries
 * ahead of the index and, at 50 entries, drops the oldest; going back or jumping moves the index
 * and leaves the list alone. State updates merge into an existing entry, which keeps its id. The
 * later tests cover the entry itself, whose equality and hash rest on that id, and its text and
 * JSON forms.
 */
#include "navigation/navigation_stack_manager.h"
#include "navigation/screen_state_registry.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Each entry stores its push number under n, counted from 0, so a test can tell which entries were
// dropped.
void pushRoutes(NavigationStackManager& stack, int count, ManagerRoute route = ManagerRoute::elevators)
{
    for (int i = 0; i < count; ++i)
        stack.push(route, {{QStringLiteral("n"), i}});
}

int stackPosition(const NavigationEntry& entry) { return entry.metadata().value("stack_position").toInt(); }

TEST(NavigationStack, PushOntoFullStackDropsOldestWithoutRenumbering)
{
    NavigationStackManager stack;
    pushRoutes(stack, 50);
    ASSERT_EQ(stack.entries().size(), 50);
    EXPECT_EQ(stack.currentIndex(), 49);

    // The 51st push removes the entry with n = 0. The stored positions are those given at push
    // time, so the first kept entry says 1 at index 0, and the new one says 50 at index 49.
    stack.push(ManagerRoute::customers, {});
    EXPECT_EQ(stack.entries().size(), 50);
    EXPECT_EQ(stack.currentIndex(), 49);
    EXPECT_EQ(stack.currentEntry()->route(), ManagerRoute::customers);
    // The first kept entry was pushed second: its position stays 1.
    EXPECT_EQ(stack.entries().first().state().value("n").toInt(), 1);
    EXPECT_EQ(stackPosition(stack.entries().first()), 1);
    EXPECT_EQ(stackPosition(stack.entries().last()), 50);
}

TEST(NavigationStack, PushAfterGoingBackDropsForwardEntries)
{
    NavigationStackManager stack;
    pushRoutes(stack, 6);
    ASSERT_TRUE(stack.goBack());
    ASSERT_TRUE(stack.goBack());
    ASSERT_EQ(stack.currentIndex(), 3);
    EXPECT_EQ(stack.entries().size(), 6); // back never removes entries

    // Six pushes and two steps back leave the index at 3. The push drops entries 4 and 5, keeps 0
    // to 3 and adds its own, which gives five entries with the new one at index 4.
    stack.push(ManagerRoute::issues, {});
    EXPECT_EQ(stack.entries().size(), 5);
    EXPECT_EQ(stack.currentIndex(), 4);
    EXPECT_EQ(stackPosition(*stack.currentEntry()), 4);
    EXPECT_EQ(stack.currentEntry()->route(), ManagerRoute::issues);
}

TEST(NavigationStack, JumpAndBackNotifyOnlyOnSuccess)
{
    NavigationStackManager stack;
    pushRoutes(stack, 3);
    // Attached after the pushes, so their signals aren't counted.
    QSignalSpy spy(&stack, &NavigationStackManager::changed);

    struct Case {
        int index;
        bool moved;
    };
    // With three entries, -1 and 3 lie just outside the valid range of 0 to 2. A refused jump must
    // leave the index as it was and send no signal.
    for (const Case& c : {Case{-1, false}, Case{3, false}, Case{0, true}, Case{2, true}}) {
        spy.clear();
        const int before = stack.currentIndex();
        EXPECT_EQ(stack.jumpTo(c.index), c.moved) << c.index;
        EXPECT_EQ(spy.count(), c.moved ? 1 : 0) << c.index;
        EXPECT_EQ(stack.currentIndex(), c.moved ? c.index : before) << c.index;
    }

    stack.jumpTo(0);
    // The jump to the start sends a signal of its own, which must not count against the refused
    // goBack.
    spy.clear();
    LogCapture log;
    EXPECT_FALSE(stack.goBack());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(stack.currentIndex(), 0);
    EXPECT_TRUE(log.contains("[WARNING] NavigationStack: Cannot go back, already at the beginning"));
}

TEST(NavigationStack, ListenersSeeTheNewStateDuringNotification)
{
    NavigationStackManager stack;
    // The stack doesn't report -2 here, so a listener that is never called fails the first check.
    int seenIndex = -2;
    QObject::connect(&stack, &NavigationStackManager::changed, [&] { seenIndex = stack.currentIndex(); });
    stack.push(ManagerRoute::dashboard, {});
    EXPECT_EQ(seenIndex, 0);
    stack.push(ManagerRoute::chat, {});
    EXPECT_EQ(seenIndex, 1);
    stack.goBack();
    EXPECT_EQ(seenIndex, 0);
}

TEST(NavigationStack, UpdateCurrentStateMergesAndKeepsIdentity)
{
    NavigationStackManager stack;
    stack.push(ManagerRoute::elevators, {{"a", 0}, {"b", 2}});
    const QString id = stack.currentEntry()->id();
    EXPECT_FALSE(stack.currentEntry()->metadata().contains("last_updated"));

    // The given keys overwrite and the others stay: a goes from 0 to 1 while b remains 2.
    stack.updateCurrentState({{"a", 1}});
    const NavigationEntry& entry = *stack.currentEntry();
    EXPECT_EQ(entry.state(), (QVariantMap{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(entry.id(), id);
    // last_updated appears with the first update, and push_time from the original push survives
    // next to it.
    EXPECT_TRUE(entry.metadata().contains("last_updated"));
    EXPECT_TRUE(entry.metadata().contains("push_time"));
}

TEST(NavigationStack, UpdateStateForRouteWritesTheNewestEntryOfThatRoute)
{
    NavigationStackManager stack;
    stack.push(ManagerRoute::elevators, {});
    stack.push(ManagerRoute::elevators, {}, {}, "detail");
    stack.push(ManagerRoute::dashboard, {});

    // Entries 0 and 1 both show elevators, and dashboard is current. The search runs from the
    // newest entry and ignores the screen type, so the detail entry at index 1 gets the state.
    stack.updateStateForRoute(ManagerRoute::elevators, {{"scrollOffset", 12.5}});
    EXPECT_TRUE(stack.entries()[0].state().isEmpty());
    EXPECT_EQ(stack.entries()[1].state().value("scrollOffset").toDouble(), 12.5);

    QSignalSpy spy(&stack, &NavigationStackManager::changed);
    LogCapture log;
    // An unknown route changes nothing and sends no signal. The warning names the route by its
    // title, not its path.
    stack.updateStateForRoute(ManagerRoute::customers, {{"x", 1}});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(log.contains("[WARNING] NavigationStack: Route Müşteri Yönetimi not found in stack"));
}

TEST(NavigationStack, UpdateWithoutCurrentEntryDoesNothing)
{
    NavigationStackManager stack;
    QSignalSpy spy(&stack, &NavigationStackManager::changed);
    LogCapture log;
    // With no current entry the update is dropped silently, unlike the warning for a route that
    // isn't found.
    stack.updateCurrentState({{"a", 1}});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(stack.currentEntry(), nullptr);
}

TEST(NavigationStack, FindLastListEntryIgnoresOtherScreenTypes)
{
    NavigationStackManager stack;
    stack.push(ManagerRoute::elevators, {});
    stack.push(ManagerRoute::elevators, {}, {}, "detail");
    stack.push(ManagerRoute::customers, {});
    // Without a screen type the search looks for the plain list entry and passes over the detail
    // entry above it. The search by route alone stops at that detail entry, hence 0 against 1.
    EXPECT_EQ(stack.findLastIndexOfScreenType(ManagerRoute::elevators), 0);
    EXPECT_EQ(stack.findLastIndexOfRoute(ManagerRoute::elevators), 1);
    EXPECT_FALSE(stack.findLastIndexOfScreenType(ManagerRoute::issues).has_value());
}

TEST(NavigationEntry, EqualityGoesByIdOnly)
{
    const NavigationEntry entry(ManagerRoute::elevators, {{"a", 1}});
    // copyWith replaces the state instead of merging it, so the key a is gone from the copy, while
    // id, route and timestamp carry over.
    const NavigationEntry copy = entry.copyWith({{"b", 2}}, {{"m", 3}});
    EXPECT_EQ(entry, copy);
    // Equal entries must have equal hashes, or QSet and QHash could hold the same entry twice.
    EXPECT_EQ(qHash(entry), qHash(copy));
    EXPECT_EQ(copy.route(), ManagerRoute::elevators);
    EXPECT_EQ(copy.timestamp(), entry.timestamp());
    EXPECT_EQ(copy.state(), (QVariantMap{{"b", 2}}));
}

TEST(NavigationEntry, EntriesMadeInOneMillisecondStayDistinct)
{
    // A loop this short can create many entries within one millisecond, so ids taken from the
    // clock alone would repeat. They must also stay readable as numbers.
    QList<NavigationEntry> entries;
    for (int i = 0; i < 200; ++i)
        entries.append(NavigationEntry(ManagerRoute::dashboard, {}));
    QSet<QString> ids;
    for (const auto& entry : entries) {
        bool numeric = false;
        entry.id().toLongLong(&numeric);
        EXPECT_TRUE(numeric) << entry.id().toStdString();
        ids.insert(entry.id());
    }
    EXPECT_EQ(ids.size(), entries.size());
    EXPECT_NE(entries[0], entries[1]);
}

TEST(NavigationEntry, StateSummary)
{
    struct Case {
        QStringList keys;
        QString summary;
    };
    // Up to five keys are listed in full. With seven, the first five appear and the other two are
    // counted as "+2 more".
    const QList<Case> cases{
        {{}, "No state"},
        {{"a", "b", "c", "d", "e"}, "a, b, c, d, e"},
        {{"a", "b", "c", "d", "e", "f", "g"}, "a, b, c, d, e... (+2 more)"},
    };
    for (const Case& c : cases) {
        // QVariantMap keeps its keys sorted, so the summary doesn't depend on the order of
        // insertion.
        QVariantMap state;
        for (const auto& key : c.keys)
            state.insert(key, 1);
        EXPECT_EQ(NavigationEntry(ManagerRoute::chat, state).stateSummary(), c.summary) << c.summary.toStdString();
    }
}

TEST(NavigationEntry, JsonAndTextForms)
{
    // The constructor takes the screen type as its third argument, whereas push takes it as the
    // fourth. The JSON form names the route by path, and the text form by title.
    const NavigationEntry entry(ManagerRoute::buildings, {{"a", 1}}, "detail", {{"buildingId", "b1"}});
    const QVariantMap json = entry.toJson();
    EXPECT_EQ(json.value("route").toString(), "/active_buildings");
    EXPECT_EQ(json.value("screenType").toString(), "detail");
    EXPECT_EQ(json.value("id").toString(), entry.id());
    EXPECT_TRUE(json.value("timestamp").toString().endsWith('Z')) << "an instant goes out with its offset";
    EXPECT_TRUE(entry.toString().startsWith("NavigationEntry(route: Yapı Yönetimi, screenType: detail, id: " +
                                            entry.id() + ", timestamp: "));
}

TEST(NavigationStack, SummaryMarksTheCurrentEntry)
{
    NavigationStackManager stack;
    EXPECT_EQ(stack.getStackSummary(), "Navigation stack is empty");
    stack.push(ManagerRoute::dashboard, {});
    stack.push(ManagerRoute::elevators, {{"searchQuery", "a"}});
    // Going back moves the arrow to entry 0, and entry 1 is still listed because the list isn't
    // shortened.
    stack.goBack();
    EXPECT_EQ(stack.getStackSummary(), "Navigation Stack (2 entries):\n"
                                       "→ [0] Dashboard (No state)\n"
                                       "  [1] Asansör Yönetimi (searchQuery)\n");
}

} // namespace
