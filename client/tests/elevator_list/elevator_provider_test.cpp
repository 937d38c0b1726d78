// The root view's elevator list holder against the real local backend.
#include "home/home_world.h"

#include "providers/elevator_provider.h"
#include "services/interfaces/i_elevator_service.h"

#include <QSignalSpy>

using namespace home_test;

TEST(ElevatorProvider, LoadsTheFirmsElevatorsAndKeepsThemWhenALoadFails)
{
    HomeWorld w;
    w.signIn("manager");
    ElevatorProvider provider(w.b.registry.get<IElevatorService>(), false);
    QSignalSpy notices(&provider, &ElevatorProvider::changed);

    test::waitFor(provider.loadElevators(true));
    EXPECT_EQ(notices.count(), 0); // silent: nobody is told, though the list changed
    const qint64 all = w.count("SELECT count(*) FROM public.elevators");
    ASSERT_GT(all, 0);
    EXPECT_EQ(provider.elevators().size(), all);

    test::waitFor(provider.loadElevators(false));
    EXPECT_EQ(notices.count(), 2); // start and end

    w.b.server.faults().failAction("elevator-operations", "getElevators", "Function down", 500);
    notices.clear();
    test::waitFor(provider.loadElevators(false));
    EXPECT_EQ(notices.count(), 2);
    EXPECT_EQ(provider.elevators().size(), all);
    w.b.server.faults().clearAll();
}
