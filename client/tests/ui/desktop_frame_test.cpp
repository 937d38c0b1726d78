/*
 * Tests the desktop frame as a whole: a navigation call changes the stack, the layout resolves the
 * new entry, and the body, header and sidebar follow. A fixture wires the real stack, registry,
 * route provider and layout together, with probe screens in place of the real ones where a test
 * names them and a pending screen otherwise. Body changes are seen at once, but old screens are
 * deleted and fallback navigation happens later, so several tests let the event loop settle first.
 * The sidebar is also tested on its own, built directly from a path.
 */
#include "layouts/icon_widgets.h"
#include "layouts/desktop_page_header.h"
#include "layouts/desktop_sidebar.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/screen.h"
#include "providers/route_provider.h"

#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// The two record types are alike but separate, because a record is read back from the arguments by
// its exact type.
struct FrameElevator {
    QString id;
};
struct FrameBuilding {
    QString id;
};

// A screen as later screens are written: saves and restores "searchQuery".
class ProbeScreen : public Screen {
public:
    ProbeScreen(QString kind, QVariantMap args, const ScreenContext& context)
        : Screen(context)
        , kind(std::move(kind))
        , args(std::move(args))
    {
        // The saved state is read in the constructor, so it has to be in the context before the
        // screen is built. The member stays empty if nothing was saved under that key, which
        // differs from a saved empty text.
        restored = restoredViewState().text("searchQuery");
    }
    void search(const QString& text)
    {
        // The query is stored first because viewState() reads it when the state is collected.
        query = text;
        viewStateChanged();
    }
    QString kind;
    QVariantMap args;
    QString query;
    std::optional<QString> restored;
    // These counters let tests tell a kept screen from a rebuilt one, and check that each
    // life-cycle call comes just once.
    int argumentUpdates = 0;
    int firstFrames = 0;
    int leaves = 0;

protected:
    QVariantMap viewState() const override
    {
        // Without a query there is nothing to save, so the key is left out instead of being stored
        // empty.
        return query.isEmpty() ? QVariantMap() : QVariantMap{{"searchQuery", query}};
    }
    // Reached when the layout keeps this screen and only its arguments are handed over again; a
    // rebuilt screen gets them through its constructor.
    void onArgumentsChanged(const QVariantMap& newArgs) override
    {
        args = newArgs;
        ++argumentUpdates;
    }
    void onFirstFrame() override { ++firstFrames; }
    void onLeave() override { ++leaves; }
};

// The order of the members matters. The route provider refers to the stack and the registry above
// it, and the layout comes last so that it is destroyed first, while the builders, the provider
// and the counters it refers to still exist.
struct FrameFixture {
    NavigationStackManager stack;
    ScreenStateRegistry registry;
    RouteProvider routes{stack, registry};
    ScreenBuilders builders;
    // Guarded pointers turn null when a screen is deleted, so the list counts every build without
    // keeping any screen alive.
    QList<QPointer<ProbeScreen>> built;
    QWidget* dashboard = new QLabel("dashboard content");
    int refreshes = 0;
    int logouts = 0;
    std::unique_ptr<MasterDesktopLayout> layout;

    // Only the screens named here get a builder. Any other name ends in a PendingScreen, which is
    // enough for tests that check the name alone.
    explicit FrameFixture(const QStringList& screens = {})
    {
        // The registry is filled before the layout exists, because the layout shows the current
        // entry right away.
        registry.initializeDefaultFactories();
        for (const QString& name : screens)
            builders.add(name, [this, name](const ScreenBuild& b) -> QWidget* {
                auto* screen = new ProbeScreen(name, b.args.values(), b.context);
                built.append(screen);
                return screen;
            });
        MasterDesktopLayout::Options options;
        options.userName = QString("Ayşe Yılmaz");
        options.userEmail = QString("ayse@example.com");
        options.logout = [this] { ++logouts; };
        options.refresh = [this] { ++refreshes; };
        options.bodyInputs.signedInUserId = [] { return QString("manager-1"); };
        // Only a pointer is passed, so builders added to the fixture have to outlive the layout.
        options.builders = &builders;
        layout = std::make_unique<MasterDesktopLayout>(&routes, dashboard, options);
        layout->resize(1600, 900);
        layout->show();
    }
    DesktopPageHeader* header() const { return layout->header(); }
    // Null whenever the body is something else. ProbeScreen doesn't declare Q_OBJECT, so it needs
    // dynamic_cast, while the pending screen can use qobject_cast.
    ProbeScreen* screen() const { return dynamic_cast<ProbeScreen*>(layout->body()); }
    PendingScreen* pending() const { return qobject_cast<PendingScreen*>(layout->body()); }
    // Header actions are recognised by their tooltips, in the order in which they are shown.
    QStringList actionTips() const
    {
        QStringList tips;
        for (QWidget* action : header()->actions())
            tips.append(action->toolTip());
        return tips;
    }
};


TEST(DesktopFrame, DashboardEntryShowsContentAndRefreshWithoutBack)
{
    FrameFixture f;
    EXPECT_EQ(f.layout->body(), f.dashboard);
    EXPECT_EQ(f.header()->title(), "Dashboard");
    EXPECT_EQ(f.header()->iconName(), "dashboard_rounded");
    EXPECT_TRUE(f.header()->refreshVisible());
    EXPECT_FALSE(f.header()->backVisible());
    // Clicks the real button, so the path from the header through the layout to the owner's
    // callback is covered.
    QTest::mouseClick(f.header()->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_TRUE(f.layout->sidebar()->isHighlighted("Dashboard"));
}

TEST(DesktopFrame, DetailEntryShowsBackAndGoesBackToTheList)
{
    FrameFixture f;
    f.routes.navigateTo(ManagerRoute::elevators);
    ASSERT_NE(f.pending(), nullptr);
    EXPECT_EQ(f.pending()->screenName(), "ElevatorListScreen");
    // Until the screen exists: the route's title over an empty body.
    EXPECT_EQ(f.pending()->findChild<QLabel*>("pendingScreenTitle")->text(), "Asansör Yönetimi");
    EXPECT_FALSE(f.header()->refreshVisible());

    f.routes.navigateToElevatorDetail(FrameElevator{"e1"});
    EXPECT_EQ(f.pending()->screenName(), "ElevatorDetailScreen");
    EXPECT_TRUE(f.header()->backVisible());
    EXPECT_EQ(f.header()->title(), "Asansör Yönetimi");
    EXPECT_TRUE(f.actionTips().isEmpty()); // no PDF button on an elevator detail

    QTest::mouseClick(f.header()->backButton(), Qt::LeftButton);
    // The stack holds the dashboard at 0, the list at 1 and the detail at 2, so going back has to
    // land on 1.
    EXPECT_EQ(f.stack.currentIndex(), 1);
    EXPECT_EQ(f.pending()->screenName(), "ElevatorListScreen");
    EXPECT_TRUE(f.layout->sidebar()->isHighlighted("Asansörler"));
}

TEST(DesktopFrame, DetailsOfDifferentRecordsAreFreshScreens)
{
    FrameFixture f({"ElevatorDetailScreen", "ElevatorListScreen"});
    f.routes.navigateToElevatorDetail(FrameElevator{"e1"});
    // Guarded because the test later checks that this very screen has been deleted.
    QPointer<ProbeScreen> first = f.screen();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->args.value("elevator").value<FrameElevator>().id, "e1");
    EXPECT_TRUE(first->isDesktop());
    EXPECT_EQ(first->ownRoute(), ManagerRoute::elevators);

    // A notification for the same entry keeps the screen.
    f.routes.setIssuePdfExportCallback([] {});
    EXPECT_EQ(f.screen(), first.data());
    EXPECT_EQ(first->argumentUpdates, 1);

    f.routes.navigateToElevatorDetail(FrameElevator{"e2"});
    uitest::settle(); // the old screen is deleted later
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(f.screen(), nullptr);
    EXPECT_EQ(f.screen()->args.value("elevator").value<FrameElevator>().id, "e2");
    // One build for each record. The notification in between built nothing.
    EXPECT_EQ(f.built.size(), 2);
}

TEST(DesktopFrame, ScreensWithoutIdentityAreKeptOnlyForTheSameArguments)
{
    // A conversation has no identity, so the layout has to compare the arguments to decide: equal
    // ones keep the screen, another conversation id replaces it.
    FrameFixture f({"ModernChatScreen"});
    const auto open = [&](const QString& id) {
        f.routes.navigateTo(ManagerRoute::chat, "conversation",
                            {{"selectedConversationId", id}, {"conversationTitle", "Ali"}, {"isGroup", false}});
    };
    open("c1");
    ProbeScreen* first = f.screen();
    EXPECT_EQ(first->args.value("conversationTitle").toString(), "Ali");
    f.routes.setChatPhoneCallCallback([] {});
    EXPECT_EQ(f.screen(), first);
    open("c2");
    // Only the addresses are compared. The event loop hasn't settled since the change, so the
    // first screen isn't used through its old pointer here.
    EXPECT_NE(f.screen(), first);
    EXPECT_EQ(f.screen()->args.value("conversationId").toString(), "c2");
}

TEST(DesktopFrame, RecordBoundRoutesWithoutRecordFallBackAfterTheFrame)
{
    struct Case {
        ManagerRoute route;
        ManagerRoute fallback;
        QString listScreen;
    };
    const QList<Case> cases{
        {ManagerRoute::qrPrint, ManagerRoute::elevators, "ElevatorListScreen"},
        {ManagerRoute::reassignBuildingManager, ManagerRoute::buildings, "ActiveBuildingsScreen"},
        {ManagerRoute::addOutsideElevator, ManagerRoute::buildings, "ActiveBuildingsScreen"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that every route is entered from the dashboard with no
        // data left over.
        FrameFixture f;
        f.routes.navigateTo(c.route);
        // No navigation while the frame is being built: the indicator first.
        EXPECT_EQ(f.routes.currentRoute(), c.route);
        EXPECT_EQ(f.layout->body()->objectName(), "fallbackProgress");
        // The change of route waits for the event loop. Before this call the old route and the
        // progress indicator are still in place; after it the fallback's list is shown.
        uitest::settle();
        EXPECT_EQ(f.routes.currentRoute(), c.fallback);
        ASSERT_NE(f.pending(), nullptr);
        EXPECT_EQ(f.pending()->screenName(), c.listScreen);
    }
}

TEST(DesktopFrame, BuildingDetailFromAssignmentShowsTheBuildingList)
{
    FrameFixture f;
    // This way in carries only an id, and a building detail needs the record. The same building
    // given as a record opens the detail below.
    f.routes.navigateToBuildingDetailFromAssignment("b1");
    EXPECT_EQ(f.pending()->screenName(), "ActiveBuildingsScreen");
    f.routes.navigateToBuildingDetail(FrameBuilding{"b1"});
    EXPECT_EQ(f.pending()->screenName(), "BuildingDetailScreen");
}

TEST(DesktopFrame, HeaderActionsFollowTheEntry)
{
    FrameFixture f;
    f.routes.navigateToIssueDetail("i1");
    EXPECT_TRUE(f.actionTips().isEmpty()); // until the detail registers its export
    int exports = 0;
    // Registering the export after the screen is open has to bring the button into the header
    // without a new navigation.
    f.routes.setIssuePdfExportCallback([&] { ++exports; });
    ASSERT_EQ(f.actionTips(), QStringList{"PDF Olarak İndir"});
    QTest::mouseClick(qobject_cast<QToolButton*>(f.header()->actions().first()), Qt::LeftButton);
    EXPECT_EQ(exports, 1);

    struct Case {
        QVariantMap data;
        QString title;
        QString icon;
        QStringList actions;
    };
    // A group shows its own icon and no call button. A missing "isGroup" counts as a single
    // person, and an empty title falls back to the route's title and icon but keeps the call
    // button.
    const QList<Case> cases{
        {{{"selectedConversationId", "g"}, {"conversationTitle", "Saha Ekibi"}, {"isGroup", true}}, "Saha Ekibi",
         "group", {}},
        {{{"selectedConversationId", "d"}, {"conversationTitle", "Ali"}}, "Ali", "person", {"Ara"}},
        {{{"selectedConversationId", "d"}, {"conversationTitle", ""}}, "Mesajlar", "chat", {"Ara"}},
    };
    // All cases run in one fixture, so each one also checks that the title, icon and actions of
    // the one before are replaced.
    for (const Case& c : cases) {
        f.routes.navigateTo(ManagerRoute::chat, "conversation", c.data);
        EXPECT_EQ(f.header()->title(), c.title);
        EXPECT_EQ(f.header()->iconName(), c.icon);
        EXPECT_EQ(f.actionTips(), c.actions);
    }
}

TEST(DesktopFrame, CustomerDetailNeedsTheTechnicianText)
{
    FrameFixture f;
    // An empty technician text is enough. What counts is that the key is there: the second call
    // passes the same customer without it and gets the list.
    f.routes.navigateToCustomerDetail(FrameBuilding{"c1"}, "");
    EXPECT_EQ(f.pending()->screenName(), "CustomerDetailScreen");
    f.routes.navigateTo(ManagerRoute::customers, "detail", {{"selectedCustomer", NavigationRecords::wrap(FrameBuilding{"c1"})}});
    EXPECT_EQ(f.pending()->screenName(), "CustomerListScreen");
}

TEST(DesktopFrame, ViewStateSurvivesARouteChangeAndBack)
{
    FrameFixture f({"ElevatorListScreen", "ElevatorDetailScreen"});
    f.routes.navigateTo(ManagerRoute::elevators);
    f.screen()->search("ab");
    // The query is in the entry as soon as the screen reports the change, before anything is left.
    EXPECT_EQ(f.stack.currentEntry()->state().value("searchQuery").toString(), "ab");

    // Through the sidebar to the dashboard and back: the list entry is reused.
    QTest::mouseClick(f.layout->sidebar()->entry("Dashboard"), Qt::LeftButton);
    EXPECT_EQ(f.layout->body(), f.dashboard);
    // The sidebar click builds a new list screen, and its state comes from the entry that was
    // kept. Without that reuse the restored text would be missing.
    QTest::mouseClick(f.layout->sidebar()->entry("Asansörler"), Qt::LeftButton);
    ASSERT_NE(f.screen(), nullptr);
    EXPECT_EQ(f.screen()->restored, QString("ab"));

    // To a detail of the same route: the leaving list saves into its own entry,
    // not into the detail's, which keeps a state of its own; back on the list
    // it reads its own entry.
    f.screen()->search("abc");
    // The id is noted now because the current entry is a different one after the next call.
    const QString listEntry = f.stack.currentEntry()->id();
    f.routes.navigateToElevatorDetail(FrameElevator{"e1"});
    EXPECT_NE(f.stack.currentEntry()->state().value("searchQuery").toString(), "abc");
    // stateOfEntry() gives nothing for an unknown id; the empty map then makes the comparison fail
    // instead of reading a missing value.
    EXPECT_EQ(f.stack.stateOfEntry(listEntry).value_or(QVariantMap()).value("searchQuery").toString(), "abc");
    EXPECT_NE(f.screen()->restored.value_or(QString()), "abc") << "the detail reads its own entry";
    f.routes.navigateBack();
    EXPECT_EQ(f.screen()->restored, QString("abc"));
}

TEST(DesktopFrame, ScreensGetFirstFrameAndLeaveOnce)
{
    FrameFixture f({"TechnicianReportScreen"});
    f.routes.navigateToTechnicianReport();
    QPointer<ProbeScreen> screen = f.screen();
    // The first frame is reported from the event loop, so the count is read only after it has
    // settled.
    uitest::settle();
    EXPECT_EQ(screen->firstFrames, 1);
    f.routes.navigateTo(ManagerRoute::dashboard);
    // Leaving is reported during the change of route itself. The old screen isn't deleted until
    // later, so it can still be asked here.
    EXPECT_EQ(screen->leaves, 1);
    EXPECT_TRUE(screen->hasLeft());
}

TEST(DesktopSidebar, HighlightingByPath)
{
    struct Case {
        ManagerRoute route;
        QStringList highlighted;
    };
    // All labels are checked in each case, not just the expected one, so a second entry lit by
    // mistake fails as well.
    const QStringList labels{"Dashboard", "Mesajlar",     "Müşteriler", "Teknisyenler", "Asansörler", "Yapılar",
                             "Yapı Haritası", "Bakımlar", "Arızalar",   "Raporlar",     "Son İşlemler", "Tüm Modüller"};
    // An empty list means that nothing is lit. That holds for the technician report too, although
    // it is reached through a child of "Raporlar".
    const QList<Case> cases{
        {ManagerRoute::buildings, {"Yapılar"}},
        {ManagerRoute::technicianReport, {}},
        {ManagerRoute::reports, {"Raporlar"}},
        {ManagerRoute::maintenance, {"Bakımlar"}},
        {ManagerRoute::managerProfile, {}},
        {ManagerRoute::addCustomer, {}},
        {ManagerRoute::noteModules, {}},
        {ManagerRoute::elevatorMap, {"Yapı Haritası"}},
    };
    for (const Case& c : cases) {
        DesktopSidebar sidebar(ManagerRoutes::path(c.route), std::nullopt, std::nullopt, {}, {}, nullptr);
        for (const QString& label : labels)
            EXPECT_EQ(sidebar.isHighlighted(label), c.highlighted.contains(label))
                << ManagerRoutes::name(c.route).toStdString() << " " << label.toStdString();
    }
}

// The entries' texts keep their colours when the sidebar comes to its place:
// built on its own and then put into a window (its styles made again there),
// the highlighted entry's text is drawn in the primary colour and the others
// in black, as after a change of route (rows built apart and put in the list
// afterwards had both drawn in the first colours they were styled with).
TEST(DesktopSidebar, EntryTextsKeepTheirColoursWhenTheSidebarIsPutInPlace)
{
    const auto inkOf = [](QLabel* text) {
        // the darkest pixel of the drawn text
        const QImage image = text->grab().toImage();
        // Starts from white, so any drawn pixel is darker. Smoothed letter edges mix with the
        // background, which leaves the darkest pixel as the closest to the real text colour.
        QColor ink = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.lightness() < ink.lightness())
                    ink = c;
        return ink;
    };
    const auto textOf = [](DesktopSidebar& sidebar, const QString& label) {
        // An entry can hold more than one label, so the right one is found by its text.
        for (QLabel* text : sidebar.entry(label)->findChildren<QLabel*>())
            if (text->text() == label)
                return text;
        return static_cast<QLabel*>(nullptr);
    };
    // Built without a parent on purpose: adding it to the layout gives it one, and that move is
    // the situation under test.
    auto* sidebar = new DesktopSidebar(ManagerRoutes::path(ManagerRoute::buildings), std::nullopt, std::nullopt, {}, {},
                                       nullptr);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(sidebar);
    window.resize(400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first round checks the colours as placed. The path changes at its end then lead into the
    // second round, which expects the same colours after going to another route and back.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "put in place" : "after a change of route and back");
        const QColor highlighted = inkOf(textOf(*sidebar, "Yapılar"));
        const QColor plain = inkOf(textOf(*sidebar, "Müşteriler"));
        // Tests the hue instead of an exact value, since smoothing shifts it a little: red has to
        // be more than twice green, as 200 against 60 would be.
        EXPECT_GT(highlighted.red(), 2 * highlighted.green()) << highlighted.name().toStdString();
        EXPECT_LT(plain.lightness(), 40) << plain.name().toStdString();
        // Dark alone isn't enough: red and green also have to be close to each other, so a dark
        // shade of the primary colour doesn't pass as black.
        EXPECT_LT(std::abs(plain.red() - plain.green()), 16) << plain.name().toStdString();
        sidebar->setCurrentPath(ManagerRoutes::path(ManagerRoute::customers));
        sidebar->setCurrentPath(ManagerRoutes::path(ManagerRoute::buildings));
    }
}

TEST(DesktopSidebar, GroupsExpandFromTheFirstPathOnlyAndChildrenNavigate)
{
    FrameFixture f;
    DesktopSidebar* sidebar = f.layout->sidebar();
    EXPECT_FALSE(sidebar->isExpanded("Bakımlar"));
    EXPECT_FALSE(sidebar->isExpanded("Raporlar"));

    // The label navigates to the group's modules and keeps the expansion.
    QTest::mouseClick(sidebar->entry("Bakımlar"), Qt::LeftButton);
    EXPECT_EQ(f.stack.currentEntry()->screenType(), "modules");
    EXPECT_EQ(f.routes.currentRoute(), ManagerRoute::maintenance);
    EXPECT_FALSE(sidebar->isExpanded("Bakımlar"));

    // The arrow is a frame of its own, named after the group's label, so that opening a group and
    // navigating to it stay apart.
    QTest::mouseClick(sidebar->findChild<ClickableFrame*>("Bakımlar_chevron"), Qt::LeftButton);
    EXPECT_TRUE(sidebar->isExpanded("Bakımlar"));
    // The two entries are the dashboard and the modules screen opened by the label.
    EXPECT_EQ(f.stack.entries().size(), 2); // the chevron does not navigate

    struct Case {
        const char* child;
        const char* group;
        ManagerRoute route;
        QString screenType;
    };
    // Most children differ only by screen type within their group's route. The technician report
    // is the exception, with a route of its own and the type "list".
    const QList<Case> cases{
        {"Bekleyen Bakımlar", "Bakımlar", ManagerRoute::maintenance, "pendingMaintenance"},
        {"Bakım Oluştur", "Bakımlar", ManagerRoute::maintenance, "create"},
        {"Bakım Geçmişi", "Bakımlar", ManagerRoute::maintenance, "history"},
        {"Aktif Arızalar", "Arızalar", ManagerRoute::issues, "activeIssues"},
        {"Yeni Arıza Kaydı", "Arızalar", ManagerRoute::issues, "create"},
        {"Onay Bekleyen Arızalar", "Arızalar", ManagerRoute::issues, "pendingApproval"},
        {"Arıza Geçmişi", "Arızalar", ManagerRoute::issues, "history"},
        {"Teknisyen Raporu", "Raporlar", ManagerRoute::technicianReport, "list"},
        {"Belge Yönetimi", "Raporlar", ManagerRoute::reports, "contracts"},
        {"Durum Değişiklikleri", "Raporlar", ManagerRoute::reports, "statusChanges"},
    };
    for (const Case& c : cases) {
        // Asks first because toggleGroup() would close a group that is already open, such as
        // "Bakımlar" from the chevron click above.
        if (!sidebar->isExpanded(c.group))
            sidebar->toggleGroup(c.group);
        QTest::mouseClick(sidebar->entry(c.child), Qt::LeftButton);
        EXPECT_EQ(f.routes.currentRoute(), c.route) << c.child;
        EXPECT_EQ(f.stack.currentEntry()->screenType(), c.screenType) << c.child;
    }

    QTest::mouseClick(sidebar->entry("Ayarlar"), Qt::LeftButton);
    EXPECT_EQ(f.routes.currentRoute(), ManagerRoute::managerProfile);
    QTest::mouseClick(sidebar->findChild<IconButton*>("sidebarLogout"), Qt::LeftButton);
    EXPECT_EQ(f.logouts, 1);
}

TEST(DesktopSidebar, UserSection)
{
    DesktopSidebar anonymous("/manager_home", std::nullopt, std::nullopt, {}, {}, nullptr);
    EXPECT_EQ(anonymous.findChild<QLabel*>("sidebarUserName")->text(), "Yönetici");
    // isHidden() is used because this sidebar is never shown: isVisible() would be false for every
    // label and prove nothing.
    EXPECT_TRUE(anonymous.findChild<QLabel*>("sidebarUserEmail")->isHidden()) << "no second line without an e-mail";
    DesktopSidebar named("/manager_home", QString("Ayşe"), QString("ayse@example.com"), {}, {}, nullptr);
    EXPECT_EQ(named.findChild<QLabel*>("sidebarUserName")->text(), "Ayşe");
    EXPECT_EQ(named.findChild<QLabel*>("sidebarUserEmail")->text(), "ayse@example.com");
    EXPECT_FALSE(named.findChild<QLabel*>("sidebarUserEmail")->isHidden());

    // a changed profile shows at once; an e-mail taken away takes its line along
    named.setUser(QString("Ayşe Kaya"), QString("ayse.kaya@example.com"));
    EXPECT_EQ(named.findChild<QLabel*>("sidebarUserName")->text(), "Ayşe Kaya");
    EXPECT_EQ(named.findChild<QLabel*>("sidebarUserEmail")->text(), "ayse.kaya@example.com");
    // A null name counts as no name and brings back the default text, as in the anonymous sidebar
    // above.
    named.setUser(QString(), std::nullopt);
    EXPECT_EQ(named.findChild<QLabel*>("sidebarUserName")->text(), "Yönetici");
    EXPECT_TRUE(named.findChild<QLabel*>("sidebarUserEmail")->isHidden());
}

} // namespace
