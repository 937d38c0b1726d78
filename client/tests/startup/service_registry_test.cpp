/*
 * Exercises the service registry on its own, then the set-up that fills it. Small probe types and
 * throwing factories show when an entry is built, retried, refused or destroyed, and failures are
 * compared as text rather than as exception types. The set-up tests run through a StartupBackend,
 * whose registry already holds some entries when setup() is called. Log lines serve as evidence of
 * order and of laziness, so a LogCapture has to be opened before the step it watches and after any
 * step whose lines would disturb an exact comparison. The last test also touches the process-wide
 * backend client, which it resets around its cases.
 */
#include "startup_fixture.h"

#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_block_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_entity_status_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/background_dashboard_service.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/contact_service.h"
#include "services/contract_change_service.h"
#include "services/contract_expiry_service.h"
#include "services/contract_service.h"
#include "services/elevator_photo_service.h"
#include "services/maintenance_history_service.h"
#include "services/maintenance_service.h"
#include "services/photo_upload_service.h"
#include "services/sms_services.h"
#include "services/edge_function_service.h"
#include "services/manager_service.h"
#include "services/user_service.h"
#include "services/user_settings_service.h"
#include "services/supabase/supabase_issue_service.h"
#include "utils/app_exception.h"

#include <gtest/gtest.h>

using startup_test::StartupBackend;

namespace {

// Writes its name to a list on destruction, which turns the order of destruction into something a
// test can compare. The list is borrowed through a plain pointer, so it must still be alive when
// the probe dies.
struct RegistryProbe {
    explicit RegistryProbe(QStringList* log, QString name) : m_log(log), m_name(std::move(name)) {}
    ~RegistryProbe() { m_log->append(m_name); }
    QStringList* m_log;
    QString m_name;
};
// Entries are looked up by type, so two probes in one registry need two distinct types, even
// though they behave the same.
struct RegistryProbeA : RegistryProbe { using RegistryProbe::RegistryProbe; };
struct RegistryProbeB : RegistryProbe { using RegistryProbe::RegistryProbe; };

// Turns the outcome of a call into text, so one comparison covers both whether it failed and why.
// Only exceptions derived from std::exception are caught; anything else passes through to the test
// framework.
QString registryFailureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        // The text carries a prefix: an AppException made with "first try fails" comes back as
        // "Exception: first try fails".
        return Logger::errorText(e);
    }
    // A call that unexpectedly succeeds yields this marker, which matches none of the expected
    // failure texts and reads clearly in a test report.
    return QStringLiteral("(no failure)");
}

// Lazy entries whose creation would fail: registered, never resolved.
template <typename T>
void registryUnbuildable(ServiceLocator& r)
{
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void, which is no factory for a shared_ptr<T>.
    r.registerLazySingleton<T>([]() -> std::shared_ptr<T> { throw AppException(QStringLiteral("not built here")); });
}

} // namespace

// Follows entries through their whole life: registration, first request, failed creation, name
// lookup, refused duplicate, self-dependency and teardown.
TEST(ServiceRegistry, LazyEntriesAreMadeOnceAndAFailedCreationIsTriedAgain)
{
    ServiceLocator registry;
    QStringList destroyed;
    int made = 0;
    int attempts = 0;
    registry.registerLazySingleton<RegistryProbeA>([&] {
        ++made;
        return std::make_shared<RegistryProbeA>(&destroyed, "A");
    });
    registry.registerLazySingleton<RegistryProbeB>([&]() -> std::shared_ptr<RegistryProbeB> {
        // The counter rises before the throw, so a failed attempt counts too. The throw also comes
        // before A is requested, leaving the first attempt without side effects.
        if (++attempts == 1)
            throw AppException(QStringLiteral("first try fails"));
        registry.get<RegistryProbeA>(); // B is built from A
        return std::make_shared<RegistryProbeB>(&destroyed, "B");
    });

    // Registration alone must not run the factory.
    EXPECT_FALSE(registry.isCreated<RegistryProbeA>());
    // Two requests in one expression must give the same address, and the count below confirms that
    // the factory ran once for both.
    EXPECT_EQ(&registry.get<RegistryProbeA>(), &registry.get<RegistryProbeA>());
    EXPECT_EQ(made, 1);

    EXPECT_EQ(registryFailureOf([&] { registry.get<RegistryProbeB>(); }), "Exception: first try fails");
    // A failed creation keeps the entry but stores no instance, which is what lets the next
    // request run the factory again: attempt 1 throws, attempt 2 builds B.
    EXPECT_TRUE(registry.isRegistered<RegistryProbeB>());
    EXPECT_FALSE(registry.isCreated<RegistryProbeB>());
    EXPECT_NO_THROW(registry.get<RegistryProbeB>());
    EXPECT_EQ(attempts, 2);

    // An entry's key is its type plus an optional name, and the message gives both. Where get()
    // throws for an unknown key, tryGet() answers with a null pointer.
    EXPECT_EQ(registryFailureOf([&] { registry.get<QString>(QStringLiteral("nothing")); }),
              "Exception: Service not registered: QString nothing");
    EXPECT_EQ(registry.tryGet<QString>(), nullptr);
    // A duplicate is refused at registration, not at the next request. The "A2" factory therefore
    // builds nothing, and the list of destroyed probes below has no such name.
    EXPECT_TRUE(registryFailureOf([&] {
                    registry.registerLazySingleton<RegistryProbeA>(
                        [&] { return std::make_shared<RegistryProbeA>(&destroyed, "A2"); });
                }).startsWith("Exception: Service already registered: "));

    // A creation that needs itself fails instead of recursing.
    struct RegistryLoop {};
    registry.registerLazySingleton<RegistryLoop>([&]() -> std::shared_ptr<RegistryLoop> {
        // The inner request throws, so the return below it is not reached and no RegistryLoop is
        // ever stored.
        registry.get<RegistryLoop>();
        return std::make_shared<RegistryLoop>();
    });
    EXPECT_TRUE(registryFailureOf([&] { registry.get<RegistryLoop>(); }).contains("Service needs itself to be created"));

    // B was built from A, so B goes first.
    registry.reset();
    // A was created by the first request and B only later on its second attempt, so teardown runs
    // against the order of creation. Destroying A first would leave a dependent service holding
    // something already gone.
    EXPECT_EQ(destroyed, QStringList({"B", "A"}));
    // reset() drops the registrations as well as the instances.
    EXPECT_FALSE(registry.isRegistered<RegistryProbeA>());
}

// Leaves chosen services out of an otherwise complete registry and expects the check to name
// exactly one of them, the first in its own order.
TEST(ServiceRegistry, CriticalCheckNamesTheFirstMissingService)
{
    using Register = std::function<void(ServiceLocator&)>;
    // Pairs the name the check reports with the registration of the matching type; the two can
    // differ, as with "SupabaseClient" for BackendClient. Because the factories all throw,
    // presence has to be judged without building anything.
    const std::vector<std::pair<const char*, Register>> critical{
        {"SupabaseClient", registryUnbuildable<BackendClient>},
        {"IAuthService", registryUnbuildable<IAuthService>},
        {"IUserService", registryUnbuildable<IUserService>},
        {"IBuildingService", registryUnbuildable<IBuildingService>},
        {"IElevatorService", registryUnbuildable<IElevatorService>},
        {"IIssueService", registryUnbuildable<IIssueService>},
        {"IBlockService", registryUnbuildable<IBlockService>},
        {"IEntityStatusService", registryUnbuildable<IEntityStatusService>},
        {"ISystemConfigurationService", registryUnbuildable<ISystemConfigurationService>},
        {"PeriodicControlService", registryUnbuildable<PeriodicControlService>},
    };
    struct Case {
        const char* name;
        // Names to leave out. They must match the strings in the table above exactly, since an
        // unmatched name would leave its service registered.
        QStringList missing;
        QString named;
    };
    const Case cases[] = {
        {"empty registry", {"SupabaseClient", "IAuthService", "IUserService"}, "SupabaseClient"},
        {"user service missing, although it is not resolved", {"IUserService"}, "IUserService"},
        {"two missing: the earlier in the order", {"IBlockService", "IIssueService"}, "IIssueService"},
        {"the last one", {"PeriodicControlService"}, "PeriodicControlService"},
    };
    // In the first case three of the ten entries are left out, yet only SupabaseClient is named.
    // In the third, IBlockService is listed first but IIssueService is reported, so the order of
    // the check decides, not that of the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceLocator registry;
        for (const auto& [name, registerIt] : critical)
            if (!c.missing.contains(QLatin1String(name)))
                registerIt(registry);
        LogCapture log;
        EXPECT_EQ(registryFailureOf([&] { verifyServiceRegistration(registry); }),
                  "Exception: One or more critical services failed to register: " + c.named);
        // Comparing the whole list also proves that the check stops at the first gap: a second
        // missing service would add another line.
        EXPECT_EQ(log.lines(), QStringList({"[ERROR] Service registration check failed for: " + c.named}));
    }
}

// Reads the set-up's log as a record of what was registered and built, and in which order, then
// runs the set-up again on the same registry.
TEST(ServiceRegistry, SetupRegistersOnceKeepsEarlierEntriesAndCreatesOnDemand)
{
    StartupBackend b;
    BackendClient* ours = b.client;
    LogCapture log;
    b.setup();
    // A copy is taken because the capture is cleared later, while the order checks need the lines
    // of the first set-up.
    const QStringList first = log.lines();
    // Gives the position of the first line equal to the whole text, or -1 when there is none.
    auto at = [&](const QString& line) { return first.indexOf(line); };
    const QStringList checklist{
        "[INFO] Setting up service locator - SECURE MODE (no service keys)",
        "[INFO] Registered Supabase URL in service locator",
        "[INFO] Registered Supabase Anon Key in service locator",
        "[INFO] Registered EdgeFunctionService in service locator",
        "[INFO] Registered MediaStoreService in service locator",
        "[INFO] PeriodicControlService registered",
        "[INFO] Registered CacheManagerService in service locator",
        "[INFO] Registered BackgroundDashboardService in service locator",
        "[INFO] Registered AppUpdateService in service locator",
        "[INFO] Registered SessionManagerService in service locator",
        "[INFO] Registered ContractExpiryService in service locator",
        "[INFO] Registered ElevatorPersistentIssueService in service locator",
        "[INFO] Registered ConnectivityHelperService in service locator",
        "[INFO] 🐌 Creating SupabaseAuthService - LAZY",
        "[INFO] Creating EdgeFunctionService - secure gateway for admin operations",
        "[INFO] 🐌 Creating SupabaseBlockService - LAZY",
        "[INFO] Critical services verified",
        "[INFO] ServiceLocator - SimplifiedDeviceTokenService is registered and available",
        "[INFO] All services registered successfully in service locator",
    };
    // Presence is asserted before order, because an absent line has position -1 and would pass as
    // earlier than everything. Other lines may stand between two entries: positions 4 and 9 pass,
    // 9 and 4 fail.
    for (qsizetype i = 0; i < checklist.size(); ++i) {
        ASSERT_GE(at(checklist[i]), 0) << checklist[i].toStdString() << "\n" << first.join('\n').toStdString();
        if (i > 0) {
            EXPECT_LT(at(checklist[i - 1]), at(checklist[i])) << checklist[i].toStdString();
        }
    }
    // Entries put in place before stay: the test's client, cache, preloader and key.
    for (const char* kept : {"Registered Supabase client", "Registered DataCacheService",
                             "Registered DataPreloaderService", "Registered EncryptionService",
                             "Registered StorageService"})
        EXPECT_FALSE(log.contains(QLatin1String(kept))) << kept;
    // Compares addresses, so an equal but newly made client would not pass.
    EXPECT_EQ(&b.registry.get<BackendClient>(), ours);
    EXPECT_EQ(b.registry.get<QString>(QStringLiteral("supabaseUrl")), b.server.baseUrl());
    EXPECT_NE(dynamic_cast<SupabaseAuthService*>(&b.registry.get<IAuthService>()), nullptr);

    // Only what the set-up needs is built; the rest at its first request. The
    // dashboard figures wait too: built before a sign-in, their streams fail.
    EXPECT_FALSE(b.registry.isCreated<BackgroundDashboardService>());
    EXPECT_FALSE(b.registry.isCreated<MaintenanceService>());
    EXPECT_FALSE(b.registry.isCreated<IIssueService>());
    // Emptied first, so the creation line found below can only come from this request and not from
    // the set-up.
    log.clear();
    EXPECT_NE(dynamic_cast<SupabaseIssueService*>(&b.registry.get<IIssueService>()), nullptr);
    EXPECT_TRUE(log.contains("🐌 Creating SupabaseIssueService - LAZY"));

    // A second set-up changes nothing and repeats no registration.
    log.clear();
    b.setup();
    // The match is case-sensitive, which lets the closing line "All services registered
    // successfully" through while catching a repeated "Registered ...".
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains("Registered")) << line.toStdString();
        EXPECT_FALSE(line.contains("Creating")) << line.toStdString();
    }
    EXPECT_TRUE(log.contains("Critical services verified"));
    EXPECT_EQ(log.lines().last(), "[INFO] All services registered successfully in service locator");
}

TEST(ServiceRegistry, SharedFacadesAreOneInstanceEachAndWorkOverTheRegistrysServices)
{
    StartupBackend b;
    b.setup();
    ServiceLocator& r = b.registry;
    // Each shared facade is made at its first request and handed out again after.
    const std::pair<const char*, std::function<const void*()>> shared[] = {
        {"UserService", [&] { return &r.get<UserService>(); }},
        {"UserSettingsService", [&] { return &r.get<UserSettingsService>(); }},
        {"BlockService", [&] { return &r.get<BlockService>(); }},
        {"BuildingService", [&] { return &r.get<BuildingService>(); }},
        {"ContactService", [&] { return &r.get<ContactService>(); }},
        {"ElevatorPhotoService", [&] { return &r.get<ElevatorPhotoService>(); }},
        {"ContractService", [&] { return &r.get<ContractService>(); }},
        {"ContractChangeService", [&] { return &r.get<ContractChangeService>(); }},
        {"ContractExpiryService", [&] { return &r.get<ContractExpiryService>(); }},
        {"MaintenanceService", [&] { return &r.get<MaintenanceService>(); }},
        {"ManagerService", [&] { return &r.get<ManagerService>(); }},
        {"BackgroundDashboardService", [&] { return &r.get<BackgroundDashboardService>(); }},
    };
    // Returning plain addresses gives unrelated service types one common signature, so a single
    // loop can check them all.
    for (const auto& [name, get] : shared) {
        SCOPED_TRACE(name);
        const void* first = get();
        EXPECT_EQ(get(), first);
    }

    // The settings read through the customer facade the entry keeps for them.
    const TestUser customer = b.server.createUser(
        "buildingManager", "musteri@test.local", {}, "Ayşe Müşteri",
        {{"phone", "05321112233"}, {"sms_notification", false}, {"email_notification", true}});
    // Signs in on the client that the registry kept from the test, so the settings are then read
    // as this customer.
    test::waitFor(b.client->auth().signInWithPassword(customer.email, customer.password));
    const UserSettings settings = test::waitFor(r.get<UserSettingsService>().getUserSettings(customer.id));
    EXPECT_EQ(settings.phoneNumber, "05321112233");
    // The two switches were stored with opposite values; a mix-up of the fields would fail both
    // checks.
    EXPECT_FALSE(settings.smsNotificationsEnabled);
    EXPECT_TRUE(settings.emailNotificationsEnabled);
}

// Checks that the photo and SMS entries are wired to the registry's own services, then that the
// SMS entry still yields a usable object when its gateway cannot be built.
TEST(ServiceRegistry, TheMediaRowsAndTheSmsRowWithItsFallBack)
{
    {
        StartupBackend b;
        b.setup();
        ServiceLocator& r = b.registry;
        EXPECT_FALSE(r.isCreated<PhotoUploadService>());
        PhotoUploadService& photos = r.get<PhotoUploadService>();
        // Matching addresses show that the service was built from the registry's entries and not
        // from private copies.
        EXPECT_EQ(&photos.client(), &r.get<BackendClient>());
        EXPECT_EQ(&photos.history(), &r.get<MaintenanceHistoryService>());
        EXPECT_EQ(&r.get<PhotoUploadService>(), &photos);
        // This entry hands out the process-wide instance, so code reaching it either way shares
        // one object.
        EXPECT_EQ(&r.get<MediaStoreService>(), &MediaStoreService::instance());

        LogCapture log;
        ISmsService& sms = r.get<ISmsService>();
        auto* gateway = dynamic_cast<EdgeFunctionSmsService*>(&sms);
        // Stops the test here on a wrong type, since the gateway pointer is dereferenced below.
        ASSERT_NE(gateway, nullptr);
        EXPECT_TRUE(sms.sends());
        EXPECT_EQ(&gateway->configuration(), &r.get<ISystemConfigurationService>());
        // The exact comparison works because the capture was opened after the set-up. It also
        // shows that requesting the configuration service just above added no line.
        EXPECT_EQ(log.lines(), (QStringList{"[INFO] Creating EdgeFunctionSmsService - secure SMS gateway",
                                            "[INFO] EdgeFunctionSmsService created successfully"}));
        EXPECT_EQ(&r.get<ISmsService>(), &sms);
    }
    {
        // without the edge-function client the entry degrades to the mock
        // (the set-up's check then fails, after every row is in place)
        StartupBackend b;
        // Must come before setup(), which keeps entries already in place; the throwing one
        // therefore stays.
        registryUnbuildable<EdgeFunctionService>(b.registry);
        const QString failure = registryFailureOf([&] { b.setup(); });
        EXPECT_TRUE(failure.contains("Failed to setup service locator: ")) << failure.toStdString();
        // Opened only after the failed set-up, so the fall-back lines belong to the request below.
        LogCapture log;
        ISmsService& sms = b.registry.get<ISmsService>();
        EXPECT_NE(dynamic_cast<MockSmsService*>(&sms), nullptr);
        EXPECT_FALSE(sms.sends());
        EXPECT_TRUE(log.contains("[ERROR] Error while creating EdgeFunctionSmsService, falling back to mock"));
        EXPECT_TRUE(log.contains("[INFO] Using MockSmsService - SMS will be disabled"));
    }
}

// A broken critical service must stop the set-up with the root cause still readable in the final
// message.
TEST(ServiceRegistry, AFailureEndsTheSetupWithItsCauseInside)
{
    StartupBackend b;
    b.registry.registerLazySingleton<IAuthService>(
        []() -> std::shared_ptr<IAuthService> { throw AppException(QStringLiteral("auth service broken")); });
    LogCapture log;
    const QString failure = registryFailureOf([&] { b.setup(); });
    // Each layer puts its own text before the one it caught: "auth service broken" is wrapped
    // first by the verification and then by the set-up, which gives three "Exception: " prefixes.
    EXPECT_EQ(failure, "Exception: Failed to setup service locator: Exception: Service registration verification "
                       "failed: Exception: auth service broken");
    EXPECT_TRUE(log.contains("[ERROR] Failed to resolve critical services during verification"));
    const qsizetype error = log.lines().indexOf("[ERROR] Error setting up service locator");
    ASSERT_GE(error, 0);
    ASSERT_LT(error + 2, log.lines().size());
    EXPECT_EQ(log.lines()[error + 2], "[ERROR] Stack trace:");
    // Entries registered before the failure stay.
    EXPECT_TRUE(b.registry.isRegistered<IUserService>());
}

// Crosses the caller's flag with the real state of the shared client, because either can be absent
// without the other.
TEST(ServiceRegistry, BackendClientIsTheSharedOneOnlyWhenTheLibraryStarted)
{
    struct Case {
        const char* name;
        bool flag;
        bool initialize;
        bool shared;
        QStringList lines;
    };
    const Case cases[] = {
        {"library started", true, true, true, {"[INFO] Using initialized Supabases instance"}},
        {"library failed", false, true, false,
         {"[INFO] Supabase not initialized, creating direct client", "[INFO] Creating direct Supabasses client"}},
        {"flag set but no shared client", true, false, false,
         {"[ERROR] Supabase is not initialized yet", "[INFO] Supabase not initialized, creating direct client",
          "[INFO] Creating direct Supabasses client"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared client is process-wide and would carry over from the case before; the third
        // case depends on there being none.
        BackendClient::resetShared();
        if (c.initialize)
            BackendClient::initialize(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), {},
                                      std::make_shared<MemorySessionStorage>());
        LogCapture log;
        const std::shared_ptr<BackendClient> client =
            getOrCreateSupabaseClient(c.flag, QStringLiteral("direct-key"), QStringLiteral("http://direct.example"));
        // Keeps only information and error lines, so output at other levels does not affect the
        // exact comparison.
        QStringList lines;
        for (const QString& line : log.lines())
            if (line.startsWith("[INFO]") || line.startsWith("[ERROR]"))
                lines.append(line);
        EXPECT_EQ(lines, c.lines);
        if (c.shared) {
            EXPECT_EQ(client.get(), &BackendClient::shared());
        } else {
            // The direct client must carry the arguments of the call. In the second case a shared
            // client with another address and key exists too, so these values show that it was
            // passed over.
            EXPECT_EQ(client->url(), "http://direct.example");
            EXPECT_EQ(client->anonKey(), "direct-key");
        }
    }
    // Leaves no shared client behind for tests that run later in the same process.
    BackendClient::resetShared();
}
