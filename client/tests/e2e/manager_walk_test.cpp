#include "e2e/e2e_steps.h"

#include <QSet>

namespace {

using namespace e2e;

// Sidebar entries whose screens are not built yet: they open the empty page
// with their title. The walk fails on an empty page outside this list, and on
// an entry of the list that now opens a screen (the list shrinks as screens come).
const QSet<QString> kUnbuiltSidebarEntries = {};

TEST(ManagerWalk, EverySidebarEntryOpensItsScreen)
{
    E2eWorld world;
    // tall enough for the whole sidebar with its sections open
    auto run = world.start(QStringLiteral("manager"), {QStringLiteral("-geometry"), QStringLiteral("1600x1360+0+0")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("manager"))));
    auto sidebar = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
    ASSERT_TRUE(sidebar) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("dashboard"));

    WalkResult result;
    walkSidebar(*run, *sidebar, result);
    ASSERT_GE(result.walked(), 10) << result.built.join(", ").toStdString();
    result.check(kUnbuiltSidebarEntries, "manager sidebar");
}

} // namespace
