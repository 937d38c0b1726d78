// Pictures of every list screen on the list firm, into the build folder's
// "screenshots/lists": the desktop's table, card grid and grouped table, the
// small screen's list and its filter dialog. Each picture must show
// something and the list's count; the pictures are there to be looked at
// (and compared with an earlier build's).
#include "list_firm_world.h"

#include "components/app_dialog.h"
#include "support/picture_checks.h"

#include <QApplication>
#include <QToolButton>

using namespace list_paging_test;

namespace {

// The folder is made on each call because QImage::save creates no missing directories, and mkpath
// succeeds when the folder is already there. The name goes in without its ending:
// "desktop_ElevatorListScreen_table" becomes
// ".../screenshots/lists/desktop_ElevatorListScreen_table.png".
QString picturePath(const QString& name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + QStringLiteral("/screenshots/lists");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Lets the views lay out and paint what they hold.
void settleViews()
{
    // One pass is not enough: delivering a layout event can post further ones. Six passes of 30 ms
    // run the event loop for about 180 ms.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents();
        QTest::qWait(30);
    }
}

// The checks are EXPECTs, so a blank picture or a missing text is reported and the picture is
// still saved for a look. An empty mustShow skips the text check, as the small screen's pictures
// do.
void take(QWidget* widget, const QString& name, const QStringList& mustShow = {})
{
    settleViews();
    // grab() renders the widget itself and does not copy the screen, so a dialog gives a picture
    // of the dialog alone.
    const QImage picture = widget->grab().toImage();
    EXPECT_TRUE(picture::notBlank(picture)) << name.toStdString();
    if (!mustShow.isEmpty()) {
        EXPECT_TRUE(picture::shows(widget, mustShow)) << name.toStdString();
    }
    EXPECT_TRUE(picture.save(picturePath(name))) << name.toStdString();
}

// The order of names is a preference: the first name that has a visible button wins, even if later
// names have one too. nullptr means the screen offers no such tool, and the callers then skip that
// picture.
QToolButton* visibleTool(QWidget* root, const QStringList& names)
{
    for (const QString& name : names)
        for (QToolButton* b : root->findChildren<QToolButton*>(name))
            if (b->isVisible())
                return b;
    return nullptr;
}

// Looks through the top-level windows until a visible dialog turns up. If the wait runs out the
// result is nullptr, which the caller must check before using it.
AppDialog* shownDialog()
{
    AppDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// The screen's name only labels the failures and the files; it is open that decides which list is
// shown.
struct Shot {
    const char* screen;
    std::function<void(ListFirmWorld&)> open;
};

} // namespace

TEST(ListPictures, DesktopViewsOfEveryList)
{
    const QList<Shot> shots{
        {"ElevatorListScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::elevators); }},
        {"ActiveBuildingsScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::buildings); }},
        {"CustomerListScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::customers); }},
        {"TechnicianListScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::technicians); }},
        {"ContractsListScreen",
         [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::reports, ScreenTypes::contracts); }},
        {"PendingApprovalScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToPendingApproval(); }},
        {"MaintenanceHistoryScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToMaintenanceHistory(); }},
        {"BuildingMaintenanceHistoryScreen",
         [](ListFirmWorld& w) { w.app->routeProvider().navigateToBuildingMaintenanceHistory(w.building(w.listSite())); }},
        {"PendingMaintenanceScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToPendingMaintenance(); }},
        {"ActiveIssuesScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToActiveIssues(); }},
        {"IssueHistoryScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToIssueHistory(); }},
        {"BuildingIssueHistoryScreen",
         [](ListFirmWorld& w) { w.app->routeProvider().navigateToBuildingIssueHistory(w.building(w.listSite())); }},
    };
    // One world serves the whole loop, so each list is opened from wherever the list before it was
    // left.
    ListFirmWorld w(AppForm::desktop, "manager");
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.screen);
        const QString name = QString::fromLatin1(s.screen);
        s.open(w);
        ListScreenView* list = w.desktopList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(settled(list));
        // The count is read only after the list has settled, then required in each view's picture:
        // changing the view must not change the count.
        const QString badge = list->countBadge()->text();
        // A list may open as a grid, so it is moved off the grid before its first picture. The
        // list button can be absent, hence the null check.
        if (list->listButton())
            list->listButton()->click();
        waitUntil([&] { return list->state().mode != ListScreenView::Mode::grid; });
        take(w.app.get(), QStringLiteral("desktop_%1_table").arg(name), {badge});
        // The button can exist and still be hidden on a screen without cards. After the grid
        // picture the list goes back, so that grouping starts from the rows again.
        if (list->gridButton() && list->gridButton()->isVisible()) {
            list->gridButton()->click();
            ASSERT_TRUE(waitUntil([&] { return list->state().mode == ListScreenView::Mode::grid; }));
            take(w.app.get(), QStringLiteral("desktop_%1_grid").arg(name), {badge});
            list->listButton()->click();
            waitUntil([&] { return list->state().mode != ListScreenView::Mode::grid; });
        }
        // Only the first visible grouping is pictured. The tool is a toggle: the second click ends
        // the grouping.
        if (QToolButton* tool = visibleTool(list, {"groupByBuilding", "groupByDistrict", "groupByStatus"})) {
            tool->click();
            ASSERT_TRUE(waitUntil([&] { return list->state().mode == ListScreenView::Mode::grouped; }));
            take(w.app.get(), QStringLiteral("desktop_%1_grouped").arg(name), {badge});
            tool->click();
            waitUntil([&] { return list->state().mode == ListScreenView::Mode::table; });
        }
    }
}

TEST(ListPictures, SmallScreenListsAndTheirFilters)
{
    // Cases of the same role stand next to each other because the world is rebuilt when the role
    // changes: this order needs three worlds, for tech1, ayse and manager.
    const struct {
        const char* screen;
        const char* role;
        QVariantMap args;
    } cases[] = {
        {"BuildingMaintenanceHistoryScreen", "tech1", {}},
        {"BuildingIssueHistoryScreen", "tech1", {}},
        {"ContractsListScreen", "tech1", {{"isDesktop", false}}},
        {"ElevatorListScreen", "ayse", {{"isDesktop", false}}},
        {"ActiveBuildingsScreen", "manager", {{"isDesktop", false}}},
        {"CustomerListScreen", "manager", {}},
        {"TechnicianListScreen", "manager", {}},
        {"PendingApprovalScreen", "manager", {{"hideAppBar", false}}},
        {"MaintenanceHistoryScreen", "manager", {{"isDesktop", false}}},
        {"PendingMaintenanceScreen", "manager", {{"isDesktop", false}}},
        {"ActiveIssuesScreen", "manager", {{"isDesktop", false}}},
        {"IssueHistoryScreen", "manager", {{"isDesktop", false}}},
    };
    std::unique_ptr<ListFirmWorld> w;
    QString role;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const QString name = QString::fromLatin1(c.screen);
        if (role != QLatin1String(c.role)) {
            // The old world is destroyed first. A plain assignment would build the new one while
            // the old one was still alive.
            w.reset();
            w = std::make_unique<ListFirmWorld>(AppForm::smallScreen, QString::fromLatin1(c.role));
            role = QString::fromLatin1(c.role);
        }
        QVariantMap args = c.args;
        // Matches the two building histories but not ActiveBuildingsScreen, whose name only
        // contains the word.
        if (name.startsWith(QLatin1String("Building")))
            args.insert("buildingId", w->listSite());
        if (name == QLatin1String("ElevatorListScreen"))
            args.insert("customerId", w->accountId("ayse"));
        ListScreenView* list = w->openPage(name, args);
        if (list) {
            ASSERT_TRUE(settled(list));
        } else {
            // The condition is never true, so this is a plain pause of 1500 ms.
            waitUntil([] { return false; }, 1500); // the contract cards load on their own
        }
        take(w->app.get(), QStringLiteral("small_%1_list").arg(name));
        QWidget* page = w->app->navigator()->top();
        if (QToolButton* view = visibleTool(page, {"viewMode", "viewToggle"})) {
            view->click();
            take(w->app.get(), QStringLiteral("small_%1_cards").arg(name));
            view->click();
            settleViews();
        }
        QToolButton* filter = visibleTool(page, {"filterButton", "filterToggle", "mobileFilterButton"});
        // Without a known object name the button is found by its tooltip; the match is
        // case-sensitive, and the last visible match wins.
        if (!filter)
            for (QToolButton* b : page->findChildren<QToolButton*>())
                if (b->isVisible() && b->toolTip().contains(QStringLiteral("Filtre")))
                    filter = b;
        if (!filter)
            continue;
        filter->click();
        AppDialog* dialog = shownDialog();
        ASSERT_TRUE(dialog) << "the filter dialog";
        take(dialog, QStringLiteral("small_%1_filters").arg(name));
        dialog->reject();
        // Carries out pending deleteLater calls now, so that a closed dialog waiting for deletion
        // is gone before the next case looks for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
