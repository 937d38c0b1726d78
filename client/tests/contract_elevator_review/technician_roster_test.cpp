// The roster of active technicians the contract steps offer: who is on it,
// and what each way of counting a technician's buildings counts, on the demo
// firm with one of a technician's buildings out of service.
#include "home/home_world.h"

#include "components/technician_chooser.h"
#include "services/edge_function_service.h"

using namespace home_test;

namespace {

// A signed-in manager on the demo firm, with one building altered so that the two ways of counting
// differ. The counts the tests expect come from direct SQL, independent of the service calls under
// test.
struct RosterWorld : HomeWorld {
    QString technicianId;
    RosterWorld()
    {
        signIn(QStringLiteral("manager"));
        // a building still in the firm's books (is_active) but not in service
        technicianId = b.server
                           .sql("UPDATE public.buildings SET status = 'inactive' WHERE id = (SELECT id FROM public.buildings "
                                "WHERE is_active AND status = 'active' AND primary_technician_id IS NOT NULL ORDER BY name "
                                "LIMIT 1) RETURNING primary_technician_id::text")
                           .text(0, 0);
    }
    // A building belongs to a technician if the profile lists it or the building names them as
    // primary. The two are joined by OR in one query, so a building linked both ways is counted
    // once.
    qint64 buildingsOf(const QString& id, bool inServiceOnly)
    {
        return count("SELECT count(*) FROM public.buildings b WHERE b.is_active" +
                     QByteArray(inServiceOnly ? " AND b.status = 'active'" : "") +
                     " AND (b.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = '" + id.toUtf8() +
                     "') OR b.primary_technician_id = '" + id.toUtf8() + "')");
    }
    std::optional<TechnicianRoster> read(BuildingCountRead how)
    {
        return test::waitFor(readTechnicianRoster(&b.registry.get<EdgeFunctionService>(), how));
    }
};

TEST(TechnicianRoster, EachWayCountsItsOwnBuildings)
{
    RosterWorld w;
    ASSERT_FALSE(w.technicianId.isEmpty());
    const QStringList active = w.column("SELECT name FROM public.profiles WHERE role = 'technician' AND status = 'active' "
                                        "ORDER BY name");
    const struct {
        const char* name;
        BuildingCountRead how;
        bool inServiceOnly;
    } cases[] = {
        {"buildings in service, as a manager, strictly",
         {.action = QStringLiteral("getActiveBuildingsByTechnician"), .asManager = true, .strict = true}, true},
        {"every active building", {.action = QStringLiteral("getBuildingsByTechnician")}, false},
    };
    for (const auto& c : cases) {
        const std::optional<TechnicianRoster> roster = w.read(c.how);
        ASSERT_TRUE(roster) << c.name;
        QStringList names;
        for (const Technician& t : roster->technicians) {
            names.append(t.name);
            EXPECT_TRUE(t.isActive) << c.name;
            EXPECT_EQ(roster->buildingCount(t.id), w.buildingsOf(t.id, c.inServiceOnly)) << c.name << " " << t.name.toStdString();
        }
        // The order of the roster is not under test, only who is on it, so the names are sorted
        // before the comparison.
        names.sort();
        EXPECT_EQ(names, active) << c.name;
    }
    // The difference is exactly one because the constructor took one of this technician's
    // buildings out of service. With equal counts both cases above would pass even if they counted
    // the same thing.
    EXPECT_EQ(w.buildingsOf(w.technicianId, false), w.buildingsOf(w.technicianId, true) + 1)
        << "the building out of service tells the two ways apart";
}

TEST(TechnicianRoster, AFailedCountGivesZeroAndAFailedListGivesNone)
{
    RosterWorld w;
    for (const auto& [action, strict] : {std::pair{QStringLiteral("getActiveBuildingsByTechnician"), true},
                                         std::pair{QStringLiteral("getBuildingsByTechnician"), false}}) {
        // Only the counting action fails. The list of technicians comes from another function and
        // still answers, so the roster exists with each count at zero.
        w.b.server.faults().failAction("building-operations", action, "Sayılamadı", 500);
        const std::optional<TechnicianRoster> roster = w.read({.action = action, .strict = strict});
        ASSERT_TRUE(roster) << action.toStdString();
        // Without this an empty roster would skip the loop below and pass unchecked.
        EXPECT_FALSE(roster->technicians.isEmpty()) << action.toStdString();
        for (const Technician& t : roster->technicians)
            EXPECT_EQ(roster->buildingCount(t.id), 0) << action.toStdString();
        // Lifts the fault so that the next round fails only through its own action.
        w.b.server.faults().clearAll();
    }
    w.b.server.faults().failAction("customer-operations", "getUsersByRole", "Liste verilemez", 500);
    // Without the list there is nobody to count for, so the whole result is empty. A caller can
    // tell this from a roster whose counts are merely zero.
    EXPECT_FALSE(w.read({.action = QStringLiteral("getBuildingsByTechnician")}));
    w.b.server.faults().clearAll();
}

} // namespace
