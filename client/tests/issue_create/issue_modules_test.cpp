// The issue hub: the entries each role sees, what an entry opens inside the
// desktop frame (routes, the assigned issues excepted) and as a page, and a
// role that changes only when the list is drawn again.
#include "issue_create/issue_create_world.h"

#include "navigation/navigation_stack_manager.h"
#include "screens/issues/issue_modules_screen.h"

using namespace issue_create_test;

namespace {

QStringList hubTitles(const IssueModulesScreen& s)
{
    QStringList titles;
    for (const IssueModulesScreen::EntryText& e : s.shownEntries())
        titles.append(e.title);
    return titles;
}

} // namespace

TEST(IssueModulesScreen, EachRoleSeesItsEntriesInOrder)
{
    struct Case {
        const char* name;
        std::optional<UserRole> role;
        QStringList titles;
    };
    const QList<Case> cases{
        {"technician", UserRole::technician, {"Aktif Arızalar", "Yeni Arıza Kaydı", "Atanmış Arızalar", "Arıza Geçmişi"}},
        {"manager", UserRole::manager, {"Aktif Arızalar", "Yeni Arıza Kaydı", "Onay Bekleyen Arızalar", "Arıza Geçmişi"}},
        {"building manager", UserRole::buildingManager, {"Aktif Arızalar", "Yeni Arıza Kaydı", "Arıza Geçmişi"}},
        {"nobody", std::nullopt, {"Aktif Arızalar", "Yeni Arıza Kaydı", "Arıza Geçmişi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<User> user;
        if (c.role) {
            user = User();
            user->role = *c.role;
        }
        IssueModulesScreen s(ScreenContext::page(), {}, [&] { return user; });
        EXPECT_EQ(hubTitles(s), c.titles);
        EXPECT_EQ(s.entryCards().size(), c.titles.size());
    }
    // the role is read when the list is drawn, not followed
    std::optional<User> user = User();
    user->role = UserRole::technician;
    IssueModulesScreen s(ScreenContext::page(), {}, [&] { return user; });
    user->role = UserRole::manager;
    EXPECT_TRUE(hubTitles(s).contains("Atanmış Arızalar"));
    s.redrawList();
    EXPECT_TRUE(hubTitles(s).contains("Onay Bekleyen Arızalar"));
    EXPECT_FALSE(hubTitles(s).contains("Atanmış Arızalar"));
    EXPECT_EQ(s.entryCards().size(), 4);
}

TEST(IssueModulesScreen, DesktopEntriesMoveTheRoutePageEntriesPushTheirScreens)
{
    CreateWorld w;
    using E = IssueModulesScreen::Entry;
    struct Case {
        E entry;
        QString screenType; // desktop: the route's screen type; empty: a pushed page
        QString page;       // the page pushed (either form)
        QVariantMap args;
    };
    const QVariantMap small{{"isDesktop", false}};
    const QList<Case> cases{
        {E::activeIssues, ScreenTypes::activeIssues, "ActiveIssuesScreen", small},
        {E::createIssue, ScreenTypes::create, "CreateIssueScreen", small},
        {E::assignedIssues, {}, "AssignedIssuesScreen", {}},
        {E::pendingApproval, ScreenTypes::pendingApproval, "PendingApprovalScreen", {{"hideAppBar", false}}},
        {E::issueHistory, ScreenTypes::history, "IssueHistoryScreen", small},
    };
    QStringList pushed;
    QList<QVariantMap> pushedArgs;
    const auto pages = [&](const QString& screen, const QVariantMap& args) -> QWidget* {
        pushed.append(screen);
        pushedArgs.append(args);
        return stubPage(screen);
    };
    auto* desktop = new IssueModulesScreen(ScreenContext::desktopScreen(&w.routes, ManagerRoute::issues, &w.b.registry), pages,
                                           [&] { return w.auth->currentUser(); });
    w.navigator.push(desktop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        pushed.clear();
        pushedArgs.clear();
        w.routes.navigateTo(ManagerRoute::dashboard);
        desktop->openEntry(c.entry);
        if (c.screenType.isEmpty()) {
            EXPECT_EQ(pushed, QStringList{c.page});
            EXPECT_EQ(w.navigator.currentWidget()->objectName(), c.page);
            w.navigator.pop();
            EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::dashboard);
        } else {
            EXPECT_TRUE(pushed.isEmpty());
            EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::issues);
            ASSERT_TRUE(w.routes.stack().currentEntry());
            EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), c.screenType);
            EXPECT_TRUE(w.routes.stack().currentEntry()->screenData().isEmpty());
        }
    }
    w.shot(desktop, "issue_modules_desktop.png");
    w.navigator.pop();

    auto* page = new IssueModulesScreen(ScreenContext::page(&w.b.registry), pages, [&] { return w.auth->currentUser(); });
    w.navigator.push(page);
    w.shot(page, "issue_modules_page.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        pushed.clear();
        pushedArgs.clear();
        page->openEntry(c.entry);
        EXPECT_EQ(pushed, QStringList{c.page});
        ASSERT_EQ(pushedArgs.size(), 1);
        EXPECT_EQ(pushedArgs[0], c.args);
        EXPECT_EQ(w.navigator.currentWidget()->objectName(), c.page);
        w.navigator.pop();
    }
}
