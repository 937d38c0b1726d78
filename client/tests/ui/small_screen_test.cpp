/*
 * Checks the navigation stack, the app bars, the drawer and the choice of form by driving real
 * widgets and reading back their state. Pages go onto a PageNavigator, and results come back
 * through handlers that append to a list local to the test. Taps are sent as synthetic clicks to
 * widgets reached through an accessor or looked up by object name. Where a page is deleted late or
 * slides, the test first has to run the event loop, through settle() or a timed wait, before it
 * looks at the outcome.
 */
#include "layouts/icon_widgets.h"
#include "layouts/app_form.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "layouts/screen.h"
#include "components/app_bars.h"
#include "theme/app_colors.h"
#include "widgets/app_navigation_drawer.h"

#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {


// A page whose answer to a back request the test can switch: while refuseBack is true,
// onBackRequested() returns true, which tells the navigator that the page has dealt with the
// request and must stay.
class GuardedPage : public Screen {
public:
    GuardedPage() : Screen(ScreenContext::page()) {}
    bool refuseBack = false;
    int leaves = 0;

protected:
    bool onBackRequested() override { return refuseBack; }
    void onLeave() override { ++leaves; }
};

// The handler given to push() belongs to that one page and runs when the page leaves the stack.
// Both pages here append to the same list, so its size also shows that no handler ran twice.
TEST(PageNavigator, PushPopAndResults)
{
    PageNavigator pages;
    auto* root = new QLabel("root");
    pages.push(root);
    EXPECT_FALSE(pages.canPop());
    // With a single page on the stack pop() returns false and drops the value 1.
    EXPECT_FALSE(pages.pop(1)); // the root page stays

    QList<QVariant> results;
    auto* form = new GuardedPage;
    pages.push(form, [&](const QVariant& r) { results.append(r); });
    EXPECT_EQ(pages.top(), form);
    EXPECT_EQ(PageNavigator::of(form), &pages);
    EXPECT_EQ(form->pages(), &pages);
    // The value travels from pop() to the handler given with the form, and the root below becomes
    // the top again.
    EXPECT_TRUE(pages.pop(true));
    EXPECT_EQ(pages.top(), root);
    EXPECT_EQ(pages.currentWidget(), root);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], QVariant(true));

    // Back refused by the page, then allowed: popped without a result.
    auto* guarded = new GuardedPage;
    // Set before the push, so the first maybePop() meets a refusal; the same page is then asked
    // again with the flag cleared.
    guarded->refuseBack = true;
    pages.push(guarded, [&](const QVariant& r) { results.append(r); });
    EXPECT_FALSE(pages.maybePop());
    EXPECT_EQ(pages.top(), guarded);
    guarded->refuseBack = false;
    EXPECT_TRUE(pages.maybePop());
    ASSERT_EQ(results.size(), 2);
    // Going back still calls the handler, but with an invalid QVariant, so a caller can tell it
    // from a pop(true).
    EXPECT_FALSE(results[1].isValid());
}

TEST(PageNavigator, ReplaceAndRemoveAll)
{
    PageNavigator pages;
    QList<QVariant> results;
    // QPointer turns null when its object is deleted, which lets the test see that the navigator
    // destroys the pages it drops.
    QPointer<GuardedPage> splash = new GuardedPage;
    pages.push(splash, [&](const QVariant& r) { results.append(r); });
    auto* login = new QLabel("login");
    // The second argument is the result for the page being replaced, delivered to the handler that
    // page was pushed with.
    pages.replace(login, QString("replaced"));
    // Runs the pending deferred deletions; without this the replaced page could still exist at the
    // next check.
    uitest::settle();
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(pages.depth(), 1);
    EXPECT_EQ(pages.top(), login);
    EXPECT_EQ(results, QList<QVariant>{QString("replaced")});

    auto* home = new QLabel("home");
    pages.push(home);
    QPointer<GuardedPage> detail = new GuardedPage;
    pages.push(detail);
    auto* again = new QLabel("login again");
    // The stack holds login, home and detail at this point; all three go and the depth falls from
    // 3 to 1.
    pages.pushAndRemoveAll(again);
    uitest::settle();
    EXPECT_EQ(pages.depth(), 1);
    EXPECT_EQ(pages.top(), again);
    EXPECT_TRUE(detail.isNull());
}

TEST(PageNavigator, AHomeSlidesInFromTheRightEdge)
{
    PageNavigator pages;
    pages.resize(420, 800);
    pages.QWidget::show();
    pages.push(new QLabel("login"));
    auto* home = new QLabel("home");
    pages.replace(home);
    // slideIn() puts the page at x = 420, the navigator's width, at once; the event loop then has
    // to run for it to travel to 0.
    pages.slideIn(home);
    EXPECT_EQ(home->pos(), QPoint(420, 0)) << "it starts beyond the right edge";
    EXPECT_TRUE(QTest::qWaitFor([&] { return home->pos() == QPoint(0, 0); }, test::kPatienceMs));

    // the stack's layout passes during the slide (a page that grows, the
    // window resized) leave the page where the slide has it: it only ever
    // moves left, and reaches its place at the end
    auto* next = new QLabel("next");
    pages.replace(next);
    QList<int> seen;
    // Records the x position at each move of the watched page. The widget already has its new
    // position when the Move event arrives, and returning false lets the event go on to the page.
    struct MoveLog : QObject {
        QList<int>* seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Move)
                seen->append(static_cast<QWidget*>(o)->pos().x());
            return false;
        }
    } log;
    log.seen = &seen;
    next->installEventFilter(&log);
    pages.slideIn(next);
    // both passes before the slide's first step, however busy the machine
    next->setMinimumHeight(300); // the page asks the stack to lay out again
    // Delivers just the layout requests, at once and without running timers, so the slide cannot
    // advance in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    pages.resize(421, 800);
    // The navigator is now 421 wide, yet the page stays at 420: a slide keeps the start it was
    // given.
    EXPECT_EQ(next->pos(), QPoint(420, 0)) << "still where the slide starts";
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->pos() == QPoint(0, 0); }, test::kPatienceMs));
    // At least two recorded moves are needed, or the loop below would compare nothing and pass.
    ASSERT_GE(seen.size(), 2);
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1]) << "move " << i << " of " << seen.size();

    // a page that is not the shown one does not move
    auto* hidden = new QLabel("under");
    pages.push(hidden);
    pages.push(new QLabel("top"));
    // The page lies under "top", so the call must leave it at x = 0 and not place it beyond the
    // right edge.
    pages.slideIn(hidden);
    EXPECT_EQ(hidden->pos().x(), 0);
}

// The expected leading widget is coded in a string: empty means a null pointer, "icon" is checked
// by type because the decorative icon is an IconView, and other values are object names.
TEST(AppBars, LeadingAreaAndMenus)
{
    struct Case {
        const char* name;
        AppBarWithActions::Options options;
        QString leading; // object name, or "" for none, "icon" for the decorative icon
        bool menu;
    };
    const auto menu = AppBarHelper::buildCommonMenuItems({.showRefresh = true});
    const QList<Case> cases{
        {"back wins over drawer", {.title = "A", .showBackButton = true, .showDrawerButton = true}, "appBarBack", false},
        {"drawer", {.title = "A", .showDrawerButton = true}, "appBarDrawer", false},
        {"decorative icon", {.title = "A", .leadingIcon = QString("elevator")}, "icon", false},
        {"nothing", {.title = "A"}, "", false},
        {"empty menu", {.title = "A", .menuItems = {}}, "", false},
        {"menu", {.title = "A", .menuItems = menu}, "", true},
    };
    for (const Case& c : cases) {
        AppBarWithActions bar(c.options);
        QWidget* leading = bar.leading();
        if (c.leading.isEmpty())
            EXPECT_EQ(leading, nullptr) << c.name;
        else if (c.leading == "icon")
            EXPECT_NE(qobject_cast<IconView*>(leading), nullptr) << c.name;
        else
            EXPECT_EQ(leading ? leading->objectName() : QString(), c.leading) << c.name;
        // A menu given with no entries counts as no menu, so the button exists just for the "menu"
        // case.
        EXPECT_EQ(bar.menuButton() != nullptr, c.menu) << c.name;
        EXPECT_EQ(bar.height(), 64);
    }

    // CustomAppBar shows its menu only with both entries and a handler.
    CustomAppBar noHandler({.title = "B", .menuItems = menu});
    EXPECT_EQ(noHandler.menuButton(), nullptr);
    QStringList chosen;
    CustomAppBar withHandler({.title = "B", .menuItems = menu,
                              .onMenuItemSelected = [&](const QString& key) { chosen.append(key); }});
    ASSERT_NE(withHandler.menuButton(), nullptr);
    // Chooses the entry by its key, without opening the menu on screen; the handler gets that same
    // key.
    withHandler.chooseMenuEntry("refresh");
    EXPECT_EQ(chosen, QStringList{"refresh"});
    // This bar has a back button although the options did not ask for one, unlike
    // AppBarWithActions above.
    EXPECT_EQ(withHandler.leading()->objectName(), "appBarBack");
}

// Screens give their bar a name of their own; its colour stays.
TEST(AppBars, KeepTheirColourUnderAnyName)
{
    for (const char* name : {"", "customerBuildingsAppBar"}) {
        CustomAppBar bar({.title = "Binalarım"});
        // The empty case leaves the bar with whatever name it was built with, so both the default
        // and a custom name are covered.
        if (*name)
            bar.setObjectName(QString::fromLatin1(name));
        bar.resize(320, bar.height());
        const QImage picture = bar.grab().toImage();
        EXPECT_EQ(picture.pixelColor(4, 4).rgb(), QColor(AppColors::primary).rgb()) << name;
    }
}

TEST(AppBars, BackClosesThePageAndDrawerButtonOpensTheDrawer)
{
    PageNavigator pages;
    pages.push(new QLabel("root"));
    auto* bar = new StandardAppBar("Arıza Geçmişi");
    auto* page = new PageScaffold(bar, new QLabel("body"));
    pages.push(page);
    // The bar is never told about the navigator; the click must find it through the widgets around
    // the bar, and the depth falls from 2 to 1.
    QTest::mouseClick(qobject_cast<QToolButton*>(bar->leading()), Qt::LeftButton);
    EXPECT_EQ(pages.depth(), 1);

    auto* drawerBar = new AppBarWithActions({.title = "Teknisyen Paneli", .showDrawerButton = true});
    auto* drawer = new AppNavigationDrawer({.appName = "Q&orin", .version = "1.0.0"});
    PageScaffold home(drawerBar, new QLabel("home"), drawer);
    home.resize(412, 880);
    // isVisible() is true only when the ancestors are shown as well, so the drawer check below
    // needs the scaffold on screen.
    home.show();
    QTest::mouseClick(qobject_cast<QToolButton*>(drawerBar->leading()), Qt::LeftButton);
    EXPECT_TRUE(home.isDrawerOpen());
    EXPECT_TRUE(drawer->isVisible());
}

// A tapped entry (or the profile) closes the drawer, so what it opens (a
// pushed page, the scanner's dialog) is not shown under it.
TEST(NavigationDrawer, ATappedEntryClosesTheDrawer)
{
    for (const char* entry : {"QR Tarayıcı", "drawerProfile"}) {
        SCOPED_TRACE(entry);
        // Starts as true, so a handler that never runs fails the test just as one that runs with
        // the drawer still open.
        bool openWhenTapped = true;
        auto* bar = new AppBarWithActions({.title = "Teknisyen Paneli", .showDrawerButton = true});
        // The drawer has to exist before the scaffold that takes it, so its handlers capture this
        // pointer by reference and read it at the tap, after it has been set.
        PageScaffold* home = nullptr;
        auto* drawer = new AppNavigationDrawer(
            {.appName = "Q&orin", .version = "1.0.0",
             .items = {{.title = "QR Tarayıcı", .icon = "qr_code_scanner", .onTap = [&] { openWhenTapped = home->isDrawerOpen(); }}},
             .onProfileTap = [&] { openWhenTapped = home->isDrawerOpen(); }, .userName = QString("Ali")});
        PageScaffold scaffold(bar, new QLabel("home"), drawer);
        home = &scaffold;
        scaffold.resize(412, 880);
        scaffold.show();
        scaffold.openDrawer();
        QTest::mouseClick(drawer->findChild<ClickableFrame*>(entry), Qt::LeftButton);
        // The value was taken inside the handler, which proves the order: the drawer closes first,
        // then the entry acts.
        EXPECT_FALSE(openWhenTapped);
        EXPECT_FALSE(scaffold.isDrawerOpen());
        EXPECT_FALSE(drawer->isVisible());
    }
}

TEST(AppBars, CommonMenuEntries)
{
    EXPECT_TRUE(AppBarHelper::buildCommonMenuItems({}).isEmpty());
    // The six flags are set by position; the keys checked below fix the order in which the entries
    // appear.
    const auto all = AppBarHelper::buildCommonMenuItems({true, true, true, true, true, true});
    QStringList keys, labels;
    for (const auto& entry : all) {
        keys.append(entry.key);
        labels.append(entry.label);
    }
    EXPECT_EQ(keys, (QStringList{"refresh", "reset_filters", "print", "export", "map", "logout"}));
    EXPECT_EQ(labels, (QStringList{"Yenile", "Filtreleri Sıfırla", "Yazdır", "Excel'e Aktar", "Yapı Haritası", "Çıkış Yap"}));
    const auto some = AppBarHelper::buildCommonMenuItems({.showRefresh = true, .showExport = true, .showLogout = true});
    ASSERT_EQ(some.size(), 3);
    // Entries left out close up without changing the order: refresh, export, logout puts export at
    // index 1.
    EXPECT_EQ(some[1].key, "export");
}

TEST(NavigationDrawer, UserBlockDividersAndEntries)
{
    AppNavigationDrawer bare({.appName = "Q&orin", .version = "1.0.0",
                              .items = {{.title = "Dashboard", .icon = "dashboard", .showDividerBefore = true}}});
    // Neither a user name nor a subtitle was given; the drawer below has just a subtitle, and that
    // is enough for the block.
    EXPECT_FALSE(bare.hasUserBlock());
    EXPECT_EQ(bare.dividerCount(), 0); // never above the first entry

    int taps = 0, profile = 0;
    AppNavigationDrawer drawer({.appName = "Q&orin",
                                .version = "1.0.0",
                                .items = {{.title = "Dashboard", .icon = "dashboard", .isSelected = true},
                                          {.title = "Bakım İşlemleri", .icon = "build", .onTap = [&] { ++taps; },
                                           .badge = QString("12"), .showDividerBefore = true,
                                           .sectionTitle = QString("İŞLEMLER")}},
                                .onProfileTap = [&] { ++profile; },
                                .userSubtitle = QString("ali@example.com")});
    EXPECT_TRUE(drawer.hasUserBlock());
    // Without a name there is no initial to show, so a question mark stands in; "ali" further down
    // gives a capital "A".
    EXPECT_EQ(drawer.avatarText(), "?");
    EXPECT_EQ(drawer.dividerCount(), 1);
    QTest::mouseClick(drawer.findChild<ClickableFrame*>("Bakım İşlemleri"), Qt::LeftButton);
    QTest::mouseClick(drawer.findChild<ClickableFrame*>("drawerProfile"), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(profile, 1);
    EXPECT_EQ(drawer.findChild<QLabel*>("drawerBadge")->text(), "12");

    AppNavigationDrawer named({.appName = "Q&orin", .version = "1.0.0", .userName = QString("ali")});
    EXPECT_EQ(named.avatarText(), "A");
}

// The first argument is the program name; with nothing after it the form is the desktop one.
TEST(AppForm, ChosenByTheCommandLine)
{
    EXPECT_EQ(AppForms::fromArguments({"qorin-asansor"}), AppForm::desktop);
    EXPECT_EQ(AppForms::fromArguments({"qorin-asansor", "--small-screen"}), AppForm::smallScreen);
}

} // namespace
