/*
 * Checks two services against a test server: the manager's activity feed, and the rules and
 * figures of periodic maintenance. In the feed tests a facade keeps lists and details in a cache
 * above a backend that calls an edge function, whose replies are real, replaced by answerWith or
 * made to fail. In the periodic tests a facade sits on a backend that reads and writes tables and
 * calls a procedure, so rows are laid down by SQL and then asked for as different users. Both
 * halves pin down how failures surface: as an empty list, zeros, a cautious true or an exception,
 * depending on the method.
 */
#include "field_fixture.h"

#include "services/manager_notification_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/supabase/supabase_manager_notification_service.h"
#include "services/supabase/supabase_periodic_maintenance_service.h"
#include "utils/firm_time.h"

using namespace field_test;

namespace {

const QString kFeedOps = QStringLiteral("manager-operations");

// The facade and its backend are both at hand: feed goes through the shared cache, while
// feedBackend can be asked directly when the cache should play no part.
class ActivityFeedTest : public FieldTest {
protected:
    SupabaseManagerNotificationService feedBackend{edge};
    ManagerNotificationService feed{feedBackend, cache};
};

// Entries differ only in their id, which is enough for tests that count what was kept.
QJsonObject feedEntry(const QString& id)
{
    return QJsonObject{{"id", id}, {"title", "Yeni Arıza Bildirimi"}, {"created_at", "2026-03-01T09:00:00Z"},
                       {"user_info", QJsonObject{{"name", "Tolga"}}}};
}

} // namespace

TEST_F(ActivityFeedTest, TheFeedComesFromTheBackendScopedAndCached)
{
    // a change made through the table interface as the technician
    switchTo(technician);
    const QByteArray row = QJsonDocument(QJsonObject{{"elevator_id", "E-A"}, {"title", "Kapı"}}).toJson();
    // The row goes in over the REST interface with the technician's own headers, not through
    // server.sql, so the activity carries that user's name. 201 means created; without the row the
    // rest would prove nothing, hence ASSERT.
    ASSERT_EQ(server.request("POST", "/rest/v1/issues", row,
                             server.headersFor(server.signIn(technician)))
                  .status,
              201);
    switchTo(customerB);
    QList<ManagerActivityItem> items = test::waitFor(feed.getRecentActivities());
    for (const ManagerActivityItem& item : items)
        EXPECT_NE(item.entityName, "Kapı") << "another customer's building";
    // Drops the list that customer B's ask left behind, so that customer A's is read from the
    // backend.
    feed.clearCache();
    switchTo(customerA);
    items = test::waitFor(feed.getRecentActivities());
    // ASSERT and not EXPECT: first() on an empty list is not allowed, and the test uses it from
    // here on.
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().entityName, "Kapı");
    EXPECT_EQ(items.first().userName, "Tolga Teknisyen");

    // within the cache's lifetime no call is made, even when there is news
    calls.clear();
    test::waitFor(feed.getRecentActivities());
    EXPECT_EQ(calls.count("manager-operations"), 0);

    // The record of calls was emptied above and the list came from the cache, so the counts below
    // belong to the details alone: one call for two asks, then a second once this id is cleared.
    const std::optional<NotificationDetail> detail = test::waitFor(feed.getNotificationDetails(items.first().id));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->userInfo->name, "Tolga Teknisyen");
    test::waitFor(feed.getNotificationDetails(items.first().id));
    EXPECT_EQ(calls.count("manager-operations"), 1) << "the detail is cached too";
    feed.clearNotificationCache(items.first().id);
    test::waitFor(feed.getNotificationDetails(items.first().id));
    EXPECT_EQ(calls.count("manager-operations"), 2);
    // An id without a notification gives an empty optional, not an exception.
    EXPECT_FALSE(test::waitFor(feed.getNotificationDetails("6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f")));
}

TEST_F(ActivityFeedTest, RepliesThatSayNoAreFailuresWhateverTheyCarry)
{
    // The order in which a reply is judged: an error text wins even beside a list, success false
    // without a text gets a standard message, and only then is a missing list the complaint.
    const struct {
        const char* name;
        QJsonObject reply;
        QString log;
    } cases[] = {
        {"error and a list", {{"error", "Yetki yok"}, {"activities", QJsonArray{feedEntry("a")}}},
         "Error from Edge Function: Yetki yok"},
        {"success false and a list", {{"success", false}, {"activities", QJsonArray{feedEntry("a")}}},
         "Error from Edge Function: Edge function returned unsuccessful result"},
        {"no list", {{"success", true}}, "Edge Function response does not contain activities data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(kFeedOps, "getRecentActivities", c.reply);
        // The cache is emptied and a new LogCapture made in each round, so that neither a kept
        // list nor a message from the case before can satisfy the checks.
        feed.clearCache();
        LogCapture log;
        EXPECT_TRUE(test::waitFor(feed.getRecentActivities()).isEmpty());
        EXPECT_TRUE(log.contains(c.log)) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(cache.contains(ManagerNotificationService::kRecentKey)) << "a failure stores nothing";
    }
    // a reply without success is read as it is
    answerWith(kFeedOps, "getRecentActivities", {{"activities", QJsonArray{feedEntry("a")}}});
    EXPECT_EQ(test::waitFor(feedBackend.getRecentActivities()).size(), 1);
    // an element that is not a map is left out and logged, the entries stay
    answerWith(kFeedOps, "getRecentActivities", {{"success", true}, {"activities", QJsonArray{feedEntry("a"), 5}}});
    // The earlier ask of the backend went past the cache; this one goes through the facade, so the
    // cache is cleared first. Of the two elements, the number 5 is dropped and the entry is kept.
    feed.clearCache();
    LogCapture log;
    EXPECT_EQ(test::waitFor(feed.getRecentActivities()).size(), 1);
    EXPECT_TRUE(log.contains("ManagerActivityItem - row absent left out: not a map: integer"))
        << log.lines().join('\n').toStdString();
}

TEST_F(ActivityFeedTest, AFilterSendsOnlyTheValuesItHolds)
{
    // Collects the data of the calls to this action as they are made; clearing it in each round
    // leaves exactly one object to look at.
    auto seen = recordData(kFeedOps, "getFilteredActivities");
    const QDateTime start = FirmTime::wallTime(QDate(2026, 3, 1), QTime(0, 0));
    // The expected keys are in alphabetical order because QJsonObject returns its keys sorted,
    // whatever order they were put in. Limit and offset are sent even without a filter, and an
    // empty search term counts as not set.
    const struct {
        const char* name;
        std::optional<ActivityFilter> filter;
        QStringList keys;
    } cases[] = {
        {"no filter", std::nullopt, {"limit", "offset"}},
        {"empty search", ActivityFilter{.searchTerm = QString("")}, {"limit", "offset"}},
        {"dates only", ActivityFilter{.startDate = start, .endDate = start.addDays(7)},
         {"endDate", "limit", "offset", "startDate"}},
        {"all", ActivityFilter{.notificationType = "issueCreated", .entityType = "issue", .searchTerm = "kapı",
                               .technicianId = technician.id},
         {"entityType", "limit", "notificationType", "offset", "searchTerm", "technicianId"}},
    };
    for (const auto& c : cases) {
        seen->clear();
        test::waitFor(feed.getFilteredActivities(20, 40, c.filter));
        ASSERT_EQ(seen->size(), 1) << c.name;
        EXPECT_EQ(seen->first().keys(), c.keys) << c.name;
        EXPECT_EQ(seen->first()["offset"], 40);
    }
    // A failing call gives an empty list here; the caller sees no exception.
    server.faults().failAction(kFeedOps, "getFilteredActivities");
    EXPECT_TRUE(test::waitFor(feed.getFilteredActivities(20, 0)).isEmpty());
}

// Periodic maintenance ------------------------------------------------------------------------

namespace {

class PeriodicTest : public FieldTest {
protected:
    SupabasePeriodicMaintenanceService periodicBackend{*client};
    PeriodicMaintenanceService periodic{periodicBackend};

    // The months are SQL text set into the statement, quotes included, because a test needs both
    // NULL and an array: "NULL" or "'{3,9}'".
    void elevator(const QString& id, const QByteArray& months)
    {
        server.sql("INSERT INTO public.elevators (id, building_id, maintenance_months) VALUES ($1, $2::uuid, " + months +
                       ")",
                   {id.toUtf8(), buildingA.toUtf8()});
    }
    // A missing month or year is stored as NULL, which stands for never completed.
    void config(const QString& elevatorId, bool active, std::optional<int> month, std::optional<int> year)
    {
        server.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id, is_active, last_completed_month, "
                   "last_completed_year) VALUES ($1, $2, $3, $4)",
                   {elevatorId.toUtf8(), active ? "true" : "false",
                    month ? backend::PgParam(QByteArray::number(*month)) : backend::PgParam(),
                    year ? backend::PgParam(QByteArray::number(*year)) : backend::PgParam()});
    }
};

} // namespace

TEST_F(PeriodicTest, TheMonthsOfTheElevatorDecideBeforeItsConfiguration)
{
    // The rows follow the order of the decision. A 0 in the list means never, even with the asked
    // month beside it (0,5 asked for 5). No list, or an empty one, means required, whatever the
    // configuration says. Otherwise the month must be in the list, and only then does the last
    // completion count, with its year: done in 3/2026 is not due in 3/2026, done in 3/2025 is.
    elevator("P-zero", "'{0}'");
    elevator("P-zero5", "'{0,5}'");
    elevator("P-null", "NULL");
    elevator("P-empty", "'{}'");
    elevator("P-39", "'{3,9}'");
    elevator("P-39-prior", "'{3,9}'");
    config("P-null", false, 3, 2026);
    config("P-empty", true, 3, 2026);
    config("P-39", true, 3, 2026);
    config("P-39-prior", true, 3, 2025);
    server.sql("UPDATE public.elevators SET maintenance_months = '{3}' WHERE id = 'E-A'");
    // Asking about E-A has to create its missing configuration, which a technician may do and a
    // building manager may not, as the end of this test shows.
    switchTo(technician);
    const struct {
        const char* elevator;
        int month, year;
        bool required;
    } cases[] = {
        {"P-zero", 3, 2026, false},     {"P-zero5", 5, 2026, false},      {"P-null", 3, 2026, true},
        {"P-empty", 3, 2026, true},     {"P-39", 6, 2026, false},         {"P-39", 3, 2026, false},
        {"P-39-prior", 3, 2026, true}, {"E-A", 3, 2026, true},           {"yok", 3, 2026, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::waitFor(periodic.isPeriodicMaintenanceRequiredForMonth(c.elevator, c.month, c.year)), c.required)
            << c.elevator << " " << c.month << "/" << c.year;
    // an elevator without configuration gets one as a side effect
    EXPECT_EQ(sqlText("SELECT is_active::text FROM public.periodic_maintenance_configs WHERE elevator_id = 'E-A'"), "true");
    EXPECT_FALSE(test::waitFor(periodic.isPeriodicMaintenanceRequiredForMonth(QString(), 3, 2026)));
    // a configuration completed this month: not required
    config("E-B", true, FirmTime::today().month(), FirmTime::today().year());
    server.sql("UPDATE public.elevators SET maintenance_months = $1::integer[] WHERE id = 'E-B'",
               {"{" + QByteArray::number(FirmTime::today().month()) + "}"});
    EXPECT_FALSE(test::waitFor(periodic.isPeriodicMaintenanceRequiredForCurrentMonth("E-B")));
    // a failure answers true: a building manager may not create the missing configuration
    switchTo(customerA);
    elevator("P-new", "NULL");
    // The list must hold the asked month, since NULL would answer true before any configuration is
    // looked for. With 4 listed, the answer depends on a configuration that customer A is refused.
    server.sql("UPDATE public.elevators SET maintenance_months = '{4}' WHERE id = 'P-new'");
    EXPECT_TRUE(test::waitFor(periodic.isPeriodicMaintenanceRequiredForMonth("P-new", 4, 2026)));
}

TEST_F(PeriodicTest, FiguresFromTheProcedureElseCountedElseZero)
{
    for (const QString id : {"P1", "P2", "P3", "P4"})
        elevator(id, "NULL");
    // Four active configurations, three of them completed in 3/2026, make 3 / 4 = 75.0. P4 was
    // last done in February, and E-A was done in March but is inactive, so it enters neither
    // number.
    config("P1", true, 3, 2026);
    config("P2", true, 3, 2026);
    config("P3", true, 3, 2026);
    config("P4", true, 2, 2026);
    config("E-A", false, 3, 2026);
    const QJsonObject expected{{"totalElevators", 4}, {"completedMaintenances", 3}, {"completionRate", 75.0}};
    EXPECT_EQ(test::waitFor(periodicBackend.getPeriodicMaintenanceStats(3, 2026)), expected);
    EXPECT_EQ(test::waitFor(periodicBackend.getActiveConfigurationsCount()), 4);

    // PUBLIC has to be named too: Postgres lets PUBLIC execute new functions by default, so
    // revoking from authenticated alone could leave the call working.
    server.sql("REVOKE EXECUTE ON FUNCTION public.get_periodic_maintenance_stats(integer, integer) FROM PUBLIC, authenticated");
    LogCapture log;
    EXPECT_EQ(test::waitFor(periodicBackend.getPeriodicMaintenanceStats(3, 2026)), expected);
    EXPECT_TRUE(log.contains("RPC failed for periodic maintenance stats, using manual query: "))
        << log.lines().join('\n').toStdString();
    // Without configurations the total is 0, and the rate must come out as 0.0 instead of a
    // division by zero.
    server.sql("DELETE FROM public.periodic_maintenance_configs");
    EXPECT_EQ(test::waitFor(periodicBackend.getPeriodicMaintenanceStats(3, 2026))["completionRate"], 0.0);

    // Signed out, the procedure and the manual query both give nothing, and the answer is a
    // complete object of zeros, not an exception.
    test::waitFor(client->auth().signOut());
    EXPECT_EQ(test::waitFor(periodicBackend.getPeriodicMaintenanceStats(3, 2026)),
              (QJsonObject{{"totalElevators", 0}, {"completedMaintenances", 0}, {"completionRate", 0.0}}));
    EXPECT_EQ(test::waitFor(periodicBackend.getActiveConfigurationsCount()), 0);
}

TEST_F(PeriodicTest, SetupAndTheListOfConfigurations)
{
    test::waitFor(periodic.setupPeriodicMaintenanceForElevator("E-A"));
    // Setup can be repeated: the size of 2 below counts one configuration for E-A and one for E-B.
    test::waitFor(periodic.setupPeriodicMaintenanceForElevator("E-A")); // there already: nothing more
    test::waitFor(periodic.setupPeriodicMaintenanceForElevator("E-B"));
    const QList<PeriodicMaintenanceConfig> configs = test::waitFor(periodic.getConfigurations());
    ASSERT_EQ(configs.size(), 2);
    EXPECT_EQ(configs.first().elevatorId, "E-B") << "newest first";
    EXPECT_TRUE(configs.first().isActive);
    EXPECT_FALSE(configs.first().lastCompletedMonth);

    // Setup reports the refusal to its caller, unlike isPeriodicMaintenanceRequiredForMonth, which
    // turns one into true.
    switchTo(customerA);
    const QString error = errorOf([&] { test::waitFor(periodic.setupPeriodicMaintenanceForElevator("E-B")); });
    // the facade's message repeats the backend's
    EXPECT_TRUE(error.startsWith("Exception: Periyodik bakım konfigürasyonu oluşturulamadı: Exception: Periyodik bakım "
                                 "konfigürasyonu oluşturulamadı: PostgrestException("))
        << error.toStdString();
    // Reading the list throws when signed out, while the counts of the test before answer zero in
    // the same state.
    test::waitFor(client->auth().signOut());
    EXPECT_TRUE(errorOf([&] { test::waitFor(periodic.getConfigurations()); })
                    .startsWith("Exception: Periyodik bakım konfigürasyonları alınamadı: "));
}
