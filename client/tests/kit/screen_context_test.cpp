// What the frame hands the screens it builds: the registry, the arguments
// (a mistyped record is a clear error), the per-build issue facade and the
// contract form state.
#include "home/home_world.h"

#include "layouts/master_desktop_layout.h"
#include "layouts/screen_builders.h"
#include "screens/home/home_pages.h"
#include "services/issue_service.h"
#include "services/manager_notification_service.h"

using namespace home_test;

namespace {

// This record and the next have the same single field, so only their C++ type tells them apart and
// a mix-up cannot show in the content.
struct KitBuilding {
    QString id;
};
struct KitElevator {
    QString id;
};

} // namespace

TEST(ScreenContext, ArgumentsOfTheWrongTypeAreAClearError)
{
    const StateReader args({{"building", NavigationRecords::wrap(KitBuilding{"b1"})}, {"name", QString("Gül")}});
    EXPECT_EQ(args.requireRecord<KitBuilding>("building").id, "b1");
    // Three ways to fail, each with the text its message must contain besides the key: a record of
    // another type names the type asked for, a value that is no record names its own type, and an
    // absent key says "yok".
    const struct {
        const char* key;
        const char* part;
    } cases[] = {{"building", "KitElevator"}, {"name", "QString"}, {"missing", "yok"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        try {
            // The result is dropped because the call has to throw; reaching the next line is the
            // failure.
            args.requireRecord<KitElevator>(c.key);
            ADD_FAILURE() << "no error";
        } catch (const ScreenArgumentError& e) {
            EXPECT_TRUE(e.message().contains(c.key)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.part)) << e.message().toStdString();
        }
    }
    EXPECT_THROW(ScreenContext::page().service<ManagerNotificationService>(), ServiceNotRegistered);
}

TEST(ScreenContext, TheFrameHandsOnTheRegistryTheFacadeAndTheFormState)
{
    HomeWorld w;
    w.signIn("manager");
    auto builders = std::make_shared<ScreenBuilders>();
    builders->setServices(&w.b.registry);
    // Weak, so that the test watches the facade without keeping it alive; a shared_ptr here would
    // stop expired() from ever becoming true.
    std::weak_ptr<IssueService> lastIssues;
    int facades = 0;
    // A QPointer turns null when its object is deleted, which is how the end of the form state is
    // seen below.
    QPointer<QObject> lastForm;
    builders->add("ActiveIssuesScreen", [&](const ScreenBuild& b) -> QWidget* {
        EXPECT_EQ(b.context.services, &w.b.registry);
        EXPECT_TRUE(b.issues);
        // EXPECT_TRUE does not stop the builder, so only builds that really got a facade are
        // counted; without one the wait for facades == 1 runs out.
        if (b.issues)
            ++facades;
        lastIssues = b.issues;
        return new QLabel("active issues");
    });
    builders->add("ContractImportStepperScreen", [&](const ScreenBuild& b) -> QWidget* {
        EXPECT_TRUE(b.contractForm);
        lastForm = b.contractForm.get();
        return new QLabel("stepper");
    });
    builders->add("ElevatorDetailScreen", [](const ScreenBuild& b) -> QWidget* {
        return new QLabel(b.args.requireRecord<KitElevator>("elevator").id);
    });
    MasterDesktopLayout::Options options;
    // The frame gets a raw pointer, so the table must outlive it. Being declared earlier, builders
    // is destroyed after the frame.
    options.builders = builders.get();
    options.makeContractForm = [] { return new QObject; };
    MasterDesktopLayout frame(&w.routes, new QLabel("dashboard"), std::move(options));
    frame.resize(1400, 900);
    frame.show();

    w.routes.navigateTo(ManagerRoute::issues, ScreenTypes::activeIssues);
    ASSERT_TRUE(waitUntil([&] { return facades == 1; }));
    EXPECT_FALSE(lastIssues.expired()) << "the facade lives as long as its screen";
    w.routes.navigateTo(ManagerRoute::contractImport, ScreenTypes::stepper);
    ASSERT_TRUE(waitUntil([&] { return lastForm != nullptr; }));
    // Queued events run first, so a form dropped shortly after the build would be noticed by the
    // next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(lastForm) << "the form state lives as long as its screen";
    ASSERT_TRUE(waitUntil([&] { return lastIssues.expired(); })) << "and goes with it";

    // A record of another type: the frame shows why, instead of a broken screen.
    w.routes.navigateTo(ManagerRoute::elevators, ScreenTypes::detail,
                        {{"selectedElevator", NavigationRecords::wrap(KitBuilding{"b7"})}});
    // The body is waited for because the frame replaces it some time after the navigation.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PendingScreen*>(frame.body()) != nullptr; }));
    auto* pending = qobject_cast<PendingScreen*>(frame.body());
    // The route carries the key selectedElevator while the builder asks for elevator. The search
    // is case-sensitive, so the route's key alone would not satisfy it.
    EXPECT_TRUE(pending->error().contains("elevator")) << pending->error().toStdString();
    EXPECT_TRUE(waitUntil([&] { return lastForm == nullptr; }));

    // The program's own table, bound to a registry, builds the feed from it.
    std::shared_ptr<ScreenBuilders> program = homeDesktopScreens(w.b.registry);
    EXPECT_EQ(program->services(), &w.b.registry);
    EXPECT_TRUE(program->has("RecentActivitiesScreen"));
    EXPECT_TRUE(ScreenBuilders::desktop().has("RecentActivitiesScreen")) << "one table: the homes register there too";
}
