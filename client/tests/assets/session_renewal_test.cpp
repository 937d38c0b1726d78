// A change whose call ends in a sign-in to renew (the session is gone and
// cannot be refreshed) fails as a plain failure on the paths that word their
// refusals for the log: it is no refusal of the backend, so nothing that tells
// refusals apart (the facades' words, the queues) takes it for one.
#include "asset_backend.h"

#include "models/contact_info.h"
#include "services/contact_service.h"
#include "services/core/refusal_error.h"
#include "services/elevator_service.h"
#include "services/cache/data_cache_service.h"
#include "services/supabase/supabase_building_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "services/supabase/supabase_system_configuration_service.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct Failure {
    bool refusal = false;
    QString text;
};

template <typename T> std::optional<Failure> failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const RefusalError& e) {
        return Failure{true, Logger::errorText(e)};
    } catch (const std::exception& e) {
        return Failure{false, Logger::errorText(e)};
    }
    return std::nullopt;
}

class SessionRenewalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}});
        elevator = b.addRow("elevators", {{"building_id", building}, {"monthly_maintenance_fee", 1500}});
    }

    // The function answers 401 and the session cannot be refreshed: the
    // client asks for a new sign-in (requiresReauth).
    void endTheSession(const QString& function, const QString& action)
    {
        b.failAction(function, action, QStringLiteral("Function refused the call"), 401);
        b.server.sql("UPDATE auth.refresh_tokens SET revoked = true");
    }

    AssetBackend b;
    SupabaseElevatorService elevators{b.client, b.functions};
    SupabaseBuildingService buildings{b.client, b.functions, elevators};
    SupabaseSystemConfigurationService settings{b.client, b.functions};
    ContactService contact{b.client, b.functions};
    QString building, elevator;
};

} // namespace

TEST_F(SessionRenewalTest, ASignInToRenewIsAPlainFailureOnEveryWrappedPath)
{
    b.signIn("manager");
    const Elevator read = test::waitFor(elevators.getElevator(elevator));
    Elevator changed = read;
    changed.serialNumber = "9999";
    Building stored;
    stored.id = building;
    stored.name = "Çınar Apartmanı";
    const struct {
        const char* function;
        const char* action;
        std::function<QCoro::Task<void>()> change;
    } cases[] = {
        {"elevator-operations", "updateElevator", [&] { return elevators.updateElevator(read); }},
        {"elevator-operations", "updateElevator", [&] { return elevators.updateElevatorChanges(read, changed); }},
        {"elevator-operations", "toggleElevatorMaintenanceClient",
         [&] { return elevators.toggleElevatorMaintenance(elevator, false, "Kış bakımı"); }},
        {"building-operations", "updateBuilding", [&] { return buildings.updateBuilding(stored); }},
        {"system-configuration-operations", "setSystemConfiguration",
         [&] { return settings.setConfigurationValue("sms_sending_enabled", "true"); }},
        {"system-configuration-operations", "updateContactInfo",
         [&] { return contact.updateContactInfo(ContactInfo()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.action);
        // the same path's refusal stays a refusal in the backend's words
        b.signIn("manager");
        b.answerAction(c.function, c.action, {{"success", false}, {"error", "Yetkiniz yok"}});
        const std::optional<Failure> refused = failureOf(c.change());
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->refusal) << refused->text.toStdString();
        b.restoreFunction(c.function);

        endTheSession(c.function, c.action);
        const std::optional<Failure> renew = failureOf(c.change());
        ASSERT_TRUE(renew);
        EXPECT_FALSE(renew->refusal) << renew->text.toStdString();
        EXPECT_TRUE(renew->text.contains("Session expired - re-authentication required")) << renew->text.toStdString();
        b.server.faults().clearAll();
        b.restoreFunction(c.function);
    }
}

// What the screen shows: the facade's sentence alone, not the client's
// English words about the session as if the backend had said them.
TEST_F(SessionRenewalTest, TheScreenShowsTheSentenceWithoutTheSessionsWords)
{
    b.signIn("manager");
    DataCacheService cache{[] { return FirmTime::now(); }};
    ElevatorService facade{cache, elevators};
    const Elevator read = test::waitFor(facade.getElevator(elevator));
    endTheSession("elevator-operations", "updateElevator");
    EXPECT_EQ(failureText(facade.updateElevator(read)), "Asansör güncellenirken bir hata oluştu");
}
