/*
 * Fills a service registry with factories for the program's services and checks that the critical
 * ones can be had. setupServiceLocator runs registryFill, which puts in the connection strings,
 * the backend client and the edge function gateway, then the realtime, backend, further, facade
 * and chat rows, and verifies them at the end. A lazy factory looks its dependencies up when it
 * runs, so its row may name a type registered further down. Immediate rows run during setup and
 * need their dependencies in place before them. A failure is logged, wrapped and thrown to the
 * caller.
 */
#include "app/service_locator_setup.h"

#include "firebase/firebase_messaging_service.h"
#include "services/app_update_service.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/issue_service.h"
#include "services/maintenance_history_service.h"
#include "services/maintenance_service.h"
#include "services/manager_notification_service.h"
#include "services/manager_service.h"
#include "services/message_template_service.h"
#include "services/media_upload_service.h"
#include "services/photo_upload_service.h"
#include "services/sms_services.h"
#include "services/notification_helper_service.h"
#include "services/notification_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/realtime_connection_manager.h"
#include "services/storage_service.h"
#include "services/supabase/supabase_maintenance_service.h"
#include "services/supabase/supabase_manager_notification_service.h"
#include "services/supabase/supabase_notification_service.h"
#include "services/supabase/supabase_periodic_maintenance_service.h"
#include "services/supabase/supabase_technician_note_service.h"
#include "services/system_integration_service.h"
#include "services/supabase/supabase_technician_report_service.h"
#include "services/technician_note_service.h"
#include "services/technician_report_service.h"
#include "services/background_dashboard_service.h"
#include "services/block_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_storage_service.h"
#include "services/chat/presence_service.h"
#include "services/building_service.h"
#include "services/bulk_import_service.h"
#include "services/cache/cache_manager_service.h"
#include "services/cache/data_cache_service.h"
#include "services/connectivity_helper_service.h"
#include "services/contact_service.h"
#include "services/contract_change_service.h"
#include "services/contract_expiry_service.h"
#include "services/contract_service.h"
#include "services/customer_service.h"
#include "services/core/backend_client.h"
#include "services/core/realtime_change_channels.h"
#include "services/core/realtime_client.h"
#include "services/core/realtime_table_streams.h"
#include "services/core/service_locator.h"
#include "services/data_preloader_service.h"
#include "services/device_token_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_persistent_issue_service.h"
#include "services/elevator_photo_service.h"
#include "services/security/encryption_service.h"
#include "services/session_manager_service.h"
#include "services/simplified_device_token_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "services/supabase/supabase_block_service.h"
#include "services/supabase/supabase_building_service.h"
#include "services/supabase/supabase_contract_service.h"
#include "services/supabase/supabase_customer_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "services/supabase/supabase_entity_status_service.h"
#include "services/supabase/supabase_issue_service.h"
#include "services/supabase/supabase_system_configuration_service.h"
#include "services/supabase/supabase_user_service.h"
#include "services/qr_service.h"
#include "providers/qr_session_provider.h"
#include "services/google_maps_service.h"
#include "services/technician_location_service.h"
#include "services/user_service.h"
#include "services/user_settings_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QFileDialog>

#include <functional>

namespace {

// The rows of the registry, one call each. Every row is skipped when its type
// is registered already, and then writes no log line. Factories capture only
// the registry, which outlives them.
class RegistryRows {
public:
    // The rows object may die with the coroutine that made it: the factories bind to the registry
    // behind this reference and not to the object itself.
    explicit RegistryRows(ServiceLocator& registry) : r(registry) {}

    // A backend implementation under its interface, lazily; with creationLog
    // its first creation is announced.
    template <typename I>
    void backendService(const QString& implementation, bool creationLog, std::function<std::shared_ptr<I>()> make)
    {
        // The check comes first, so an entry registered before setup wins, for example a
        // substitute implementation, and the factory passed in is dropped without being run.
        if (r.isRegistered<I>())
            return;
        // The closure keeps its own name and factory, since it runs after this call has returned.
        // The log line is written before make() is tried, so it also appears for a creation that
        // then fails. There is no handler here: the exception leaves the factory as it came.
        r.registerLazySingleton<I>([implementation, creationLog, make = std::move(make)]() -> std::shared_ptr<I> {
            if (creationLog)
                Logger::info(QStringLiteral("🐌 Creating ") + implementation + QStringLiteral(" - LAZY"));
            return make();
        });
    }

    // A further service, lazily: a failing creation is logged as "Error while
    // creating <name>" and passed on. logLine: written after registration.
    template <typename T>
    void lazy(const QString& name, const QString& logLine, std::function<std::shared_ptr<T>()> make)
    {
        // Builds the failure line and nothing more: the name "ChatService" gives "Error while
        // creating ChatService". The name is plain text that is not checked against T, so the two
        // have to be changed together.
        lazyLogging<T>(QStringLiteral("Error while creating ") + name, logLine, std::move(make));
    }

    // The same with a failure line of its own.
    template <typename T>
    void lazyLogging(const QString& failureLine, const QString& logLine, std::function<std::shared_ptr<T>()> make)
    {
        if (r.isRegistered<T>())
            return;
        r.registerLazySingleton<T>([failureLine, make = std::move(make)]() -> std::shared_ptr<T> {
            try {
                // A dependency that fails inside make() surfaces here as well. If
                // PeriodicMaintenanceService is wanted and IPeriodicMaintenanceService cannot be
                // made, the inner row logs its line first and the outer row then adds its own, so
                // the earliest of these lines is nearest to the cause.
                return make();
            } catch (const std::exception& e) {
                Logger::error(failureLine, e);
                // A bare throw passes on the same exception with its real type; throwing e would
                // slice it down to std::exception.
                throw;
            }
        });
        if (!logLine.isEmpty())
            Logger::info(logLine);
    }

    // A helper without a log line of its own (facades, the realtime side).
    template <typename T>
    void quiet(std::function<std::shared_ptr<T>()> make)
    {
        if (!r.isRegistered<T>())
            r.registerLazySingleton<T>(std::move(make));
    }

    // A process-wide instance, registered (and so created) now.
    template <typename T>
    void immediate(const std::function<std::shared_ptr<T>()>& make, const QString& logLine)
    {
        if (r.isRegistered<T>())
            return;
        // make() runs within this call, so an exception from it ends the setup, whereas a failing
        // lazy factory shows up at first use. It stands after the check, so a skipped row does not
        // touch the instance.
        r.registerOwned<T>(make());
        Logger::info(logLine);
    }

    ServiceLocator& r;
};

// The realtime side of the backend client and the supervisor of its channels,
// which the backend services open their streams with.
void registerRealtime(RegistryRows& rows)
{
    // An init capture of the form [&r = r] binds to the registry itself and not to this local
    // name, so the factories stay valid after the function has returned. The functions below rely
    // on the same pattern.
    ServiceLocator& r = rows.r;
    // This row and the next give two interfaces onto what the client's realtime() returns. The
    // pointers do not own it, so the client has to outlive whatever holds them.
    rows.quiet<IRealtimeTableStreams>(
        [&r = r] { return std::shared_ptr<IRealtimeTableStreams>(ServiceLocator::notOwned(r.get<BackendClient>().realtime())); });
    rows.quiet<IRealtimeChangeChannels>(
        [&r = r] { return std::shared_ptr<IRealtimeChangeChannels>(ServiceLocator::notOwned(r.get<BackendClient>().realtime())); });
    rows.quiet<IRealtimeChannelSupervisor>([] {
        return std::shared_ptr<IRealtimeChannelSupervisor>(ServiceLocator::notOwned(RealtimeConnectionManager::instance()));
    });
}

void registerBackendInterfaces(RegistryRows& rows)
{
    ServiceLocator& r = rows.r;
    // Creating this service also creates the client, the gateway and the data cache if they do not
    // exist yet. The cache, messaging and device token rows are added later, by
    // registerFurtherServices, so this factory must not run before that has finished.
    rows.backendService<IAuthService>(QStringLiteral("SupabaseAuthService"), true, [&r = r] {
        return std::make_shared<SupabaseAuthService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.get<DataCacheService>(),
                                                     r.tryGet<FirebaseMessagingService>(), r.tryGet<DeviceTokenService>());
    });
    rows.backendService<IUserService>(QStringLiteral("SupabaseUserService"), true, [&r = r] {
        return std::make_shared<SupabaseUserService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    rows.backendService<ICustomerService>(QStringLiteral("SupabaseCustomerService"), true, [&r = r] {
        return std::make_shared<SupabaseCustomerService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.get<DataCacheService>(),
                                                         r.tryGet<IRealtimeChangeChannels>(),
                                                         r.tryGet<IRealtimeChannelSupervisor>(),
                                                         r.tryGet<SessionManagerService>());
    });
    rows.backendService<IBuildingService>(QStringLiteral("SupabaseBuildingService"), true, [&r = r] {
        return std::make_shared<SupabaseBuildingService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.get<IElevatorService>(),
                                                         r.tryGet<IRealtimeChangeChannels>(),
                                                         r.tryGet<IRealtimeChannelSupervisor>());
    });
    // ContractChangeService takes just the backend client, so this lookup closes no circle. Giving
    // that service an IElevatorService argument would make each of the two factories ask for the
    // other.
    rows.backendService<IElevatorService>(QStringLiteral("SupabaseElevatorService"), true, [&r = r] {
        return std::make_shared<SupabaseElevatorService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.tryGet<ContractChangeService>());
    });
    rows.backendService<INotificationService>(QStringLiteral("SupabaseNotificationService"), true, [&r = r] {
        return std::make_shared<SupabaseNotificationService>(r.get<BackendClient>(), r.tryGet<IRealtimeTableStreams>(),
                                                             r.tryGet<IRealtimeChannelSupervisor>());
    });
    rows.backendService<IIssueService>(QStringLiteral("SupabaseIssueService"), true, [&r = r] {
        return std::make_shared<SupabaseIssueService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.tryGet<IElevatorService>(),
                                                      r.tryGet<IRealtimeTableStreams>());
    });
    rows.backendService<IMaintenanceService>(QStringLiteral("SupabaseMaintenanceService"), true, [&r = r] {
        return std::make_shared<SupabaseMaintenanceService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(),
                                                            r.tryGet<IRealtimeTableStreams>(),
                                                            r.tryGet<IRealtimeChannelSupervisor>());
    });
    rows.backendService<IBlockService>(QStringLiteral("SupabaseBlockService"), true, [&r = r] {
        return std::make_shared<SupabaseBlockService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    rows.backendService<IEntityStatusService>(QStringLiteral("SupabaseEntityStatusService"), true, [&r = r] {
        return std::make_shared<SupabaseEntityStatusService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    rows.backendService<ISystemConfigurationService>(QStringLiteral("SupabaseSystemConfigurationService"), false,
                                                     [&r = r] {
        return std::make_shared<SupabaseSystemConfigurationService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    rows.backendService<IManagerNotificationService>(QStringLiteral("SupabaseManagerNotificationService"), false,
                                                     [&r = r] {
        // The returned client is not used. The call makes sure that it can be created, and its
        // exception stops the factory before the service is built.
        r.get<BackendClient>();
        return std::make_shared<SupabaseManagerNotificationService>(r.get<EdgeFunctionService>());
    });
    rows.backendService<IContractService>(QStringLiteral("SupabaseContractService"), false, [&r = r] {
        return std::make_shared<SupabaseContractService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.get<IElevatorService>());
    });
    rows.backendService<ITechnicianReportService>(QStringLiteral("SupabaseTechnicianReportService"), false, [&r = r] {
        return std::make_shared<SupabaseTechnicianReportService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    rows.backendService<ITechnicianNoteService>(QStringLiteral("SupabaseTechnicianNoteService"), true, [&r = r] {
        return std::make_shared<SupabaseTechnicianNoteService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(),
                                                               r.tryGet<IRealtimeTableStreams>(),
                                                               r.tryGet<IRealtimeChannelSupervisor>());
    });
}

// A coroutine because of the one co_await at the encryption key. rows is held by reference and
// lives in the frame of registryFill, which awaits this task; without that await the reference
// could outlast the object.
QCoro::Task<void> registerFurtherServices(RegistryRows& rows)
{
    ServiceLocator& r = rows.r;
    rows.lazyLogging<IssueService>(QStringLiteral("IssueService oluşturulurken hata"), {}, [&r = r] {
        return std::make_shared<IssueService>(r.get<IIssueService>(), r.tryGet<ISystemIntegrationHooks>());
    });
    rows.lazy<MaintenanceHistoryService>(QStringLiteral("MaintenanceHistoryService"), {}, [&r = r] {
        return std::make_shared<MaintenanceHistoryService>(r.get<IMaintenanceService>(), r.get<IUserService>(),
                                                           r.tryGet<IIssueService>());
    });
    // The interface and the facade with nearly the same name are two separate registry types. The
    // facade in the next row is built over whatever is registered under this interface, so another
    // implementation means changing this row alone.
    rows.lazy<IPeriodicMaintenanceService>(QStringLiteral("IPeriodicMaintenanceService"), {}, [&r = r] {
        return std::make_shared<SupabasePeriodicMaintenanceService>(r.get<BackendClient>());
    });
    rows.lazy<PeriodicMaintenanceService>(QStringLiteral("PeriodicMaintenanceService"), {}, [&r = r] {
        return std::make_shared<PeriodicMaintenanceService>(r.get<IPeriodicMaintenanceService>());
    });
    rows.lazy<PhotoUploadService>(QStringLiteral("PhotoUploadService"), {}, [&r = r] {
        return std::make_shared<PhotoUploadService>(r.get<BackendClient>(), r.get<MaintenanceHistoryService>());
    });
    rows.lazy<MediaUploadService>(QStringLiteral("MediaUploadService"), {}, [&r = r] {
        return std::make_shared<MediaUploadService>(r.get<EdgeFunctionService>());
    });
    rows.lazy<MessageTemplateService>(QStringLiteral("MessageTemplateService"), {}, [&r = r] {
        return std::make_shared<MessageTemplateService>(r.get<EdgeFunctionService>());
    });
    rows.lazy<MediaStoreService>(QStringLiteral("MediaStoreService"),
                                 QStringLiteral("Registered MediaStoreService in service locator"),
                                 [] { return ServiceLocator::notOwned(MediaStoreService::instance()); });
    // never fails: without the gateway the program gets the mock, which sends nothing
    rows.quiet<ISmsService>([&r = r]() -> std::shared_ptr<ISmsService> {
        // The handler covers creation alone; a message that fails later is not caught here. The
        // mock is chosen when the gateway, the system configuration service or the SMS service
        // itself cannot be built.
        try {
            Logger::info(QStringLiteral("Creating EdgeFunctionSmsService - secure SMS gateway"));
            // The reference is not kept: a gateway that cannot be created throws at this point,
            // which leads to the mock.
            r.get<EdgeFunctionService>();
            auto sms = std::make_shared<EdgeFunctionSmsService>(r.get<ISystemConfigurationService>());
            Logger::info(QStringLiteral("EdgeFunctionSmsService created successfully"));
            return sms;
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error while creating EdgeFunctionSmsService, falling back to mock"), e);
            Logger::info(QStringLiteral("Using MockSmsService - SMS will be disabled"));
            return std::make_shared<MockSmsService>();
        }
    });
    rows.lazy<NotificationHelperService>(QStringLiteral("NotificationHelperService"), {}, [&r = r] {
        // Both callbacks look the token service up when they are called, so creating the helper
        // does not create it. They hold the registry by reference and need it to be there still at
        // that moment.
        PushSenderAccess push;
        push.find = [&r] { return r.tryGet<SimplifiedDeviceTokenService>(); };
        push.registerShared = [&r]() -> SimplifiedDeviceTokenService& { return r.get<SimplifiedDeviceTokenService>(); };
        return std::make_shared<NotificationHelperService>(r.get<NotificationService>(),
                                                           r.get<NotificationPreferencesService>(),
                                                           r.get<BackendClient>(), push);
    });
    rows.lazy<BulkImportService>(QStringLiteral("BulkImportService"), {}, [&r = r] {
        return std::make_shared<BulkImportService>(r.get<BackendClient>(), r.tryGet<CacheManagerService>());
    });
    rows.lazy<ContractChangeService>(QStringLiteral("ContractChangeService"), {}, [&r = r] {
        return std::make_shared<ContractChangeService>(r.get<BackendClient>());
    });
    rows.lazy<TechnicianReportService>(QStringLiteral("TechnicianReportService"), {}, [&r = r] {
        return std::make_shared<TechnicianReportService>(r.get<ITechnicianReportService>());
    });
    rows.lazy<FirebaseMessagingService>(QStringLiteral("FirebaseMessagingService"), {}, [&r = r] {
        return std::make_shared<FirebaseMessagingService>(r.tryGet<DeviceTokenService>());
    });
    rows.lazy<DeviceTokenService>(QStringLiteral("DeviceTokenService"), {}, [&r = r] {
        return std::make_shared<DeviceTokenService>(r.get<BackendClient>());
    });
    rows.lazy<SimplifiedDeviceTokenService>(QStringLiteral("SimplifiedDeviceTokenService"), {}, [&r = r] {
        return std::make_shared<SimplifiedDeviceTokenService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    // Written out instead of using rows.lazy because the exception is replaced and not passed on:
    // if the error text is "timeout", the caller gets an AppException reading
    // "PeriodicControlService oluşturulamadı: timeout". verifyServiceRegistration creates this
    // service, so such a failure already ends the setup.
    if (!r.isRegistered<PeriodicControlService>()) {
        r.registerLazySingleton<PeriodicControlService>([&r = r]() -> std::shared_ptr<PeriodicControlService> {
            try {
                return std::make_shared<PeriodicControlService>(r.get<EdgeFunctionService>());
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("PeriodicControlService oluşturulurken hata"), e);
                throw AppException(QStringLiteral("PeriodicControlService oluşturulamadı: ") + Logger::errorText(e));
            }
        });
        Logger::info(QStringLiteral("PeriodicControlService registered"));
    }
    rows.immediate<DataCacheService>([] { return ServiceLocator::notOwned(DataCacheService::instance()); },
                                     QStringLiteral("Registered DataCacheService in service locator"));
    rows.immediate<DataPreloaderService>([] { return ServiceLocator::notOwned(DataPreloaderService::instance()); },
                                         QStringLiteral("Registered DataPreloaderService in service locator"));
    // Has to stay below the two rows above, as the lambda runs at once and asks for both. It takes
    // them from the registry and not from their instance() functions, so it follows entries that
    // were registered before setup.
    rows.immediate<CacheManagerService>(
        [&r = r] { return std::make_shared<CacheManagerService>(r.get<DataCacheService>(), &r.get<DataPreloaderService>()); },
        QStringLiteral("Registered CacheManagerService in service locator"));
    // Made at its first use rather than here: the figures it reads build the
    // maintenance facade, whose list is loaded once at creation, and open the
    // issue and maintenance streams, which before a sign-in only fail.
    rows.lazy<BackgroundDashboardService>(
        QStringLiteral("BackgroundDashboardService"), QStringLiteral("Registered BackgroundDashboardService in service locator"),
        [&r = r] {
            // Both sources are registered by registerFacades, which runs after this function, so
            // an immediate row at this place could not resolve them.
            return std::make_shared<BackgroundDashboardService>(
                DashboardSources::of(r.get<ManagerService>(), r.get<ManagerNotificationService>()));
        });
    // The outer check repeats the one in immediate, so that an existing entry also spares the key
    // initialisation.
    if (!r.isRegistered<EncryptionService>()) {
        // Loads or makes the key of remembered sessions; never fails.
        co_await EncryptionService::instance().initializeAsync();
        // Registered after the await, so whoever gets the service from the registry finds its
        // initialisation finished. immediate checks once more, which covers an entry added while
        // the task was suspended.
        rows.immediate<EncryptionService>([] { return ServiceLocator::notOwned(EncryptionService::instance()); },
                                          QStringLiteral("Registered EncryptionService in service locator"));
    }
    rows.lazy<AppUpdateService>(QStringLiteral("AppUpdateService"),
                                QStringLiteral("Registered AppUpdateService in service locator"),
                                [&r = r] { return std::make_shared<AppUpdateService>(r.get<BackendClient>()); });
    rows.lazy<SessionManagerService>(QStringLiteral("SessionManagerService"),
                                     QStringLiteral("Registered SessionManagerService in service locator"),
                                     [&r = r] { return std::make_shared<SessionManagerService>(r.get<BackendClient>()); });
    rows.lazy<ContractService>(QStringLiteral("ContractService"), {}, [&r = r] {
        return std::make_shared<ContractService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(), r.get<IContractService>(), r.get<DataCacheService>());
    });
    rows.lazy<ContractExpiryService>(QStringLiteral("ContractExpiryService"),
                                     QStringLiteral("Registered ContractExpiryService in service locator"),
                                     [&r = r] { return std::make_shared<ContractExpiryService>(r.get<BackendClient>()); });
    rows.lazy<ElevatorPersistentIssueService>(
        QStringLiteral("ElevatorPersistentIssueService"),
        QStringLiteral("Registered ElevatorPersistentIssueService in service locator"),
        [&r = r] { return std::make_shared<ElevatorPersistentIssueService>(r.get<EdgeFunctionService>()); });
    // The one QR session; the sign-in and sign-out reach it as IQrSessionControl.
    rows.lazy<QrSessionProvider>(QStringLiteral("QrSessionProvider"),
                                 QStringLiteral("Registered QrSessionProvider in service locator"), [&r = r] {
                                     // The maintenance backend is looked up with tryGet, the
                                     // gateway with get: a gateway that cannot be made stops the
                                     // creation. get yields a reference, whose address goes into
                                     // the dependencies.
                                     QrSessionProvider::Deps deps;
                                     deps.maintenances = r.tryGet<IMaintenanceService>();
                                     deps.functions = &r.get<EdgeFunctionService>();
                                     return std::make_shared<QrSessionProvider>(deps);
                                 });
    // Resolves to the same object as the provider's own row, seen through the interface. A
    // make_shared here would give users of the interface a second session with a state of its own.
    // Asking for the interface first creates the provider.
    rows.quiet<IQrSessionControl>([&r = r] {
        return std::shared_ptr<IQrSessionControl>(ServiceLocator::notOwned<QrSessionProvider>(r.get<QrSessionProvider>()));
    });
    rows.lazy<TechnicianLocationService>(
        QStringLiteral("TechnicianLocationService"), QStringLiteral("Registered TechnicianLocationService in service locator"),
        [&r = r] { return std::make_shared<TechnicianLocationService>(r.get<EdgeFunctionService>()); });
    rows.immediate<ConnectivityHelperService>(
        [] { return ServiceLocator::notOwned(ConnectivityHelperService::instance()); },
        QStringLiteral("Registered ConnectivityHelperService in service locator"));
    // Over the client library's shared client: fails when the library did not start.
    rows.immediate<StorageService>([] { return ServiceLocator::notOwned(StorageService::instance()); },
                                   QStringLiteral("Registered StorageService in service locator"));
}

// The chat's PDF choice: one file of the given extensions.
QCoro::Task<std::optional<QString>> pickChatFile(QStringList extensions)
{
    // Extensions are expected without their dot: pdf and PDF become the patterns *.pdf and *.PDF
    // and the filter "PDF (*.pdf *.PDF)", one Qt filter entry with patterns separated by spaces.
    // An extension given as .pdf would turn into *..pdf.
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    // Blocks until the dialog is closed. The function has no co_await; co_return alone makes it
    // the task that pickFile takes.
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Dosya Seçin"), QString(),
                                                      QStringLiteral("PDF (%1)").arg(patterns.join(QLatin1Char(' '))));
    // Qt returns an empty string when the user cancels. That becomes nullopt, so the receiver need
    // not test for an empty path.
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

void registerChat(RegistryRows& rows)
{
    ServiceLocator& r = rows.r;
    rows.lazy<ChatService>(QStringLiteral("ChatService"), QStringLiteral("Registered ChatService in service locator"),
                           [&r = r] {
                               ChatServiceOptions options;
                               options.streams = r.tryGet<IRealtimeTableStreams>();
                               options.supervisor = r.tryGet<IRealtimeChannelSupervisor>();
                               return std::make_shared<ChatService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(),
                                                                    options);
                           });
    rows.lazy<ChatStorageService>(QStringLiteral("ChatStorageService"),
                                  QStringLiteral("Registered ChatStorageService in service locator"), [&r = r] {
                                      ChatFilePickers pickers;
                                      pickers.pickFile = pickChatFile;
                                      return std::make_shared<ChatStorageService>(r.get<EdgeFunctionService>(), pickers);
                                  });
    rows.lazy<PresenceService>(QStringLiteral("PresenceService"),
                               QStringLiteral("Registered PresenceService in service locator"), [&r = r] {
                                   // Gets the supervisor but, unlike ChatService, no table
                                   // streams.
                                   PresenceServiceOptions options;
                                   options.supervisor = r.tryGet<IRealtimeChannelSupervisor>();
                                   return std::make_shared<PresenceService>(r.get<BackendClient>(),
                                                                            r.get<EdgeFunctionService>(), options);
                               });
}

// The shared facades, created on first use.
void registerFacades(RegistryRows& rows)
{
    // The facades sit over the backend interfaces: UserService, for instance, combines the data
    // cache with whatever is registered as IUserService. Code that asks for IUserService gets the
    // backend directly and goes past the facade.
    ServiceLocator& r = rows.r;
    rows.lazy<UserService>(QStringLiteral("UserService"), {}, [&r = r] {
        return std::make_shared<UserService>(r.get<DataCacheService>(), r.get<IUserService>());
    });
    rows.lazy<BlockService>(QStringLiteral("BlockService"), {}, [&r = r] {
        return std::make_shared<BlockService>(r.get<DataCacheService>(), r.get<IBlockService>());
    });
    rows.lazy<BuildingService>(QStringLiteral("BuildingService"), {}, [&r = r] {
        return std::make_shared<BuildingService>(r.get<DataCacheService>(), r.get<IBuildingService>(), r.get<BlockService>(),
                                                 r.get<IElevatorService>(), r.get<EdgeFunctionService>());
    });
    rows.lazy<ContactService>(QStringLiteral("ContactService"), {}, [&r = r] {
        return std::make_shared<ContactService>(r.get<BackendClient>(), r.get<EdgeFunctionService>());
    });
    // The URL is found by type and name together, so the name must match the one used in
    // registryFill letter for letter. A mismatch shows when the service is created and not when
    // the program is compiled.
    rows.lazy<GoogleMapsService>(QStringLiteral("GoogleMapsService"), {}, [&r = r] {
        return std::make_shared<GoogleMapsService>(r.get<BackendClient>(), r.get<QString>(QStringLiteral("supabaseUrl")));
    });
    // The sources are raw pointers to registry entries, so this service must not outlive them.
    // Creating it also creates the maps service, the elevator and configuration backends and the
    // gateway if they are not there yet.
    rows.lazy<QRService>(QStringLiteral("QRService"), {}, [&r = r] {
        return std::make_shared<QRService>(r.get<BackendClient>(), QRServiceSources{&r.get<GoogleMapsService>(),
                                                                                    &r.get<IElevatorService>(),
                                                                                    &r.get<ISystemConfigurationService>(),
                                                                                    &r.get<EdgeFunctionService>()});
    });
    rows.lazy<ElevatorPhotoService>(QStringLiteral("ElevatorPhotoService"), {}, [&r = r] {
        return std::make_shared<ElevatorPhotoService>(r.get<BackendClient>());
    });
    rows.quiet<NotificationService>([&r = r] { return std::make_shared<NotificationService>(r.get<INotificationService>()); });
    rows.quiet<NotificationPreferencesService>(
        [&r = r] { return std::make_shared<NotificationPreferencesService>(r.get<BackendClient>()); });
    rows.quiet<ManagerNotificationService>([&r = r] {
        return std::make_shared<ManagerNotificationService>(r.get<IManagerNotificationService>(), r.get<DataCacheService>());
    });
    rows.quiet<TechnicianNoteService>(
        [&r = r] { return std::make_shared<TechnicianNoteService>(r.get<ITechnicianNoteService>()); });
    // the assignment bridge behind the issue and maintenance facades' hooks
    rows.quiet<ISystemIntegrationHooks>([&r = r]() -> std::shared_ptr<ISystemIntegrationHooks> {
        // The notification helper is passed as a callback and not as a reference, so it is looked
        // up when the hooks call for it. The other sources are resolved now, while the aggregate
        // is filled.
        return std::make_shared<SystemIntegrationService>(SystemIntegrationService::Sources{
            r.get<EdgeFunctionService>(), r.get<TechnicianNoteService>(), r.get<IBuildingService>(),
            r.get<IElevatorService>(), r.get<IUserService>(),
            [&r]() -> NotificationHelperService& { return r.get<NotificationHelperService>(); }});
    });
    rows.lazy<UserSettingsService>(QStringLiteral("UserSettingsService"), {}, [&r = r] {
        // The settings keep a customer facade of their own; the entry owns both.
        struct Held {
            // Sets customers; settings follows through its member initialiser, which needs
            // customers to be constructed already. Members are built in declaration order and
            // destroyed in reverse, so settings has to stay below customers.
            Held(ICustomerService& c, EdgeFunctionService& f, DataCacheService& d) : customers(c, f, d) {}
            // A copied settings object could still refer to the customers of the original.
            // Deleting the copy constructor also keeps the compiler from generating a move
            // constructor.
            Held(const Held&) = delete;
            CustomerService customers;
            UserSettingsService settings{customers};
        };
        auto held = std::make_shared<Held>(r.get<ICustomerService>(), r.get<EdgeFunctionService>(), r.get<DataCacheService>());
        // The aliasing constructor: the pointer shows settings but shares the reference count of
        // held, so the customer facade lives until the last holder of the settings service lets
        // go.
        return std::shared_ptr<UserSettingsService>(held, &held->settings);
    });
    rows.lazy<MaintenanceService>(QStringLiteral("MaintenanceService"), {}, [&r = r] {
        // No first load of every maintenance: the facade's stream carries the
        // creations made through it, which is all its listener reads.
        return std::make_shared<MaintenanceService>(r.get<IMaintenanceService>(), r.get<IElevatorService>(),
                                                    r.get<EdgeFunctionService>(), r.get<BackendClient>(),
                                                    r.tryGet<ISystemIntegrationHooks>(), false);
    });
    // The widest of the factories: it resolves twelve entries, among them the facades
    // MaintenanceService and BuildingService, which resolve their own in turn. None of these may
    // come to need ManagerService at creation, since it would then be asking for itself.
    rows.lazy<ManagerService>(QStringLiteral("ManagerService"), {}, [&r = r] {
        return std::make_shared<ManagerService>(ManagerServiceSources{
            r.get<IElevatorService>(), r.get<ICustomerService>(), r.get<IIssueService>(), r.get<MaintenanceService>(),
            r.get<BuildingService>(), r.get<IContractService>(), r.get<IPeriodicMaintenanceService>(),
            r.get<IEntityStatusService>(), r.get<IUserService>(), r.get<EdgeFunctionService>(),
            r.get<DataCacheService>(), r.get<BackendClient>()});
    });
}

// The critical services in the order they are checked, with the names the
// failure gives.
struct RegistryCriticalService {
    // Points at a string literal, which lives as long as the program. It is the name the error
    // shows and need not equal the type: BackendClient is listed as "SupabaseClient".
    const char* name;
    // Hides the service type behind one signature, so that entries for different types fit in a
    // single vector.
    std::function<bool(ServiceLocator&)> registered;
};

template <typename T>
RegistryCriticalService registryCritical(const char* name)
{
    return {name, [](ServiceLocator& r) { return r.isRegistered<T>(); }};
}

const std::vector<RegistryCriticalService>& registryCriticalServices()
{
    // Built at the first call and kept. The order decides which name is reported when more than
    // one is missing: without IUserService and IBlockService the error names IUserService.
    static const std::vector<RegistryCriticalService> list{
        registryCritical<BackendClient>("SupabaseClient"),
        registryCritical<IAuthService>("IAuthService"),
        registryCritical<IUserService>("IUserService"),
        registryCritical<IBuildingService>("IBuildingService"),
        registryCritical<IElevatorService>("IElevatorService"),
        registryCritical<IIssueService>("IIssueService"),
        registryCritical<IBlockService>("IBlockService"),
        registryCritical<IEntityStatusService>("IEntityStatusService"),
        registryCritical<ISystemConfigurationService>("ISystemConfigurationService"),
        registryCritical<PeriodicControlService>("PeriodicControlService"),
    };
    return list;
}

} // namespace

// Works in two steps. First it asks whether each entry of the critical list is registered and
// stops at the first gap. Then it creates five of the ten for real, since a registered factory can
// still fail. The other five, such as IUserService, are not resolved by name here, so a fault in
// their factories may show up at first use.
void verifyServiceRegistration(ServiceLocator& r)
{
    for (const RegistryCriticalService& service : registryCriticalServices()) {
        if (!service.registered(r)) {
            const QString name = QString::fromLatin1(service.name);
            Logger::error(QStringLiteral("Service registration check failed for: ") + name);
            throw AppException(QStringLiteral("One or more critical services failed to register: ") + name);
        }
    }
    // Carries the error text out of the handler, so the new AppException is thrown after the first
    // exception has been dealt with.
    QString failure;
    try {
        r.get<BackendClient>();
        r.get<IAuthService>();
        r.get<IBlockService>();
        r.get<ISystemConfigurationService>();
        r.get<PeriodicControlService>();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to resolve critical services during verification"), e);
        failure = Logger::errorText(e);
    }
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("Service registration verification failed: ") + failure);
    Logger::info(QStringLiteral("Critical services verified"));
}

namespace {

// The strings are taken by value, since references to a caller's temporaries could dangle once the
// task is suspended. The registry is a reference: the caller keeps it alive while the task runs
// and for as long as a factory may still be called.
QCoro::Task<void> registryFill(ServiceLocator& r, bool initializedSupabase, QString anonKey, QString url)
{
    Logger::info(QStringLiteral("Setting up service locator - SECURE MODE (no service keys)"));
    RegistryRows rows(r);
    // Both strings have the type QString, so the name is what keeps their entries apart.
    if (!r.isRegistered<QString>(QStringLiteral("supabaseUrl"))) {
        r.registerOwned<QString>(std::make_shared<QString>(url), QStringLiteral("supabaseUrl"));
        Logger::info(QStringLiteral("Registered Supabase URL in service locator"));
    }
    if (!r.isRegistered<QString>(QStringLiteral("supabaseAnonKey"))) {
        r.registerOwned<QString>(std::make_shared<QString>(anonKey), QStringLiteral("supabaseAnonKey"));
        Logger::info(QStringLiteral("Registered Supabase Anon Key in service locator"));
    }
    if (!r.isRegistered<BackendClient>()) {
        // The closure copies its arguments because it outlives this coroutine. The client is built
        // from these arguments and not from the two string entries above, so entries registered
        // earlier under those names do not change it.
        r.registerLazySingleton<BackendClient>([initializedSupabase, anonKey, url]() -> std::shared_ptr<BackendClient> {
            try {
                return getOrCreateSupabaseClient(initializedSupabase, anonKey, url);
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("Error creating Supabase client"), e);
                throw AppException(QStringLiteral("Failed to create Supabase client: ") + Logger::errorText(e));
            }
        });
        Logger::info(QStringLiteral("Registered Supabase client in service locator"));
    }
    if (!r.isRegistered<EdgeFunctionService>()) {
        r.registerLazySingleton<EdgeFunctionService>([&r = r]() -> std::shared_ptr<EdgeFunctionService> {
            Logger::info(QStringLiteral("Creating EdgeFunctionService - secure gateway for admin operations"));
            try {
                return std::make_shared<EdgeFunctionService>(r.get<BackendClient>());
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("Error creating EdgeFunctionService"), e);
                throw AppException(QStringLiteral("Failed to create EdgeFunctionService: ") + Logger::errorText(e));
            }
        });
        Logger::info(QStringLiteral("Registered EdgeFunctionService in service locator"));
    }

    // The five registration calls have to be done before the verification, which creates
    // IAuthService, whose factory reads entries that registerFurtherServices adds. That task may
    // be suspended while the encryption key is prepared, so it has to be awaited before going on.
    registerRealtime(rows);
    registerBackendInterfaces(rows);
    co_await registerFurtherServices(rows);
    registerFacades(rows);
    registerChat(rows);

    verifyServiceRegistration(r);
    // Reports and nothing more: a missing token service is logged as an error but does not end the
    // setup, unlike a gap in the critical list.
    if (r.isRegistered<SimplifiedDeviceTokenService>())
        Logger::info(QStringLiteral("ServiceLocator - SimplifiedDeviceTokenService is registered and available"));
    else
        Logger::error(QStringLiteral("ServiceLocator - SimplifiedDeviceTokenService is NOT registered!"));
    Logger::info(QStringLiteral("All services registered successfully in service locator"));
}

} // namespace

QCoro::Task<void> setupServiceLocator(ServiceLocator& registry, bool initializedSupabase, QString anonKey, QString url)
{
    // Keeps the exception itself, so its text and trace can still be read after the handler has
    // ended. The catch-all also takes exceptions not derived from std::exception, which the
    // handlers in the factories let pass. Rows added before the failure stay registered; a further
    // call skips them and adds those still missing.
    std::exception_ptr failure;
    try {
        co_await registryFill(registry, initializedSupabase, anonKey, url);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    Logger::error(QStringLiteral("Error setting up service locator"), failure);
    Logger::error(QStringLiteral("Stack trace:"), AppException::stackTraceOf(failure));
    // Prefixes pile up from the inside: the text of a failed verification follows this one, and
    // behind it stands the text of the factory that failed.
    throw AppException(QStringLiteral("Failed to setup service locator: ") + Logger::errorText(failure));
}

bool isSupabaseInitialized()
{
    try {
        // Probes by exception: the answer is no when shared() throws, and the returned client is
        // not used. Each no also writes an error line to the log.
        BackendClient::shared();
        return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Supabase is not initialized yet"), e);
        return false;
    }
}

std::shared_ptr<BackendClient> createDirectSupabaseClient(const QString& url, const QString& anonKey)
{
    Logger::info(QStringLiteral("Creating direct Supabasses client"));
    try {
        // Each call makes a new client that belongs to the returned pointer, separate from the
        // shared one.
        return std::make_shared<BackendClient>(url, anonKey);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to create direct Supabase client"), e);
        throw AppException(QStringLiteral("Failed to create Supabase client: ") + Logger::errorText(e));
    }
}

std::shared_ptr<BackendClient> getOrCreateSupabaseClient(bool initializedSupabase, const QString& anonKey,
                                                         const QString& url)
{
    try {
        // The flag is tested first, so with false the shared client is not probed and no error
        // line is written. With true and a failing probe, control goes on to the direct client.
        if (initializedSupabase && isSupabaseInitialized()) {
            Logger::info(QStringLiteral("Using initialized Supabases instance"));
            // The shared client does not belong to the registry, so the pointer handed out must
            // not delete it when the last copy goes.
            return ServiceLocator::notOwned(BackendClient::shared());
        }
        Logger::info(QStringLiteral("Supabase not initialized, creating direct client"));
        return createDirectSupabaseClient(url, anonKey);
    } catch (const std::exception& e) {
        // Not rethrown: one more direct attempt follows, and its exception does reach the caller.
        // If the direct client was what failed, that is a second try with the same values; if
        // taking the shared one failed, it is the first.
        Logger::error(QStringLiteral("Error getting or creating SupaSbase client"), e);
    }
    return createDirectSupabaseClient(url, anonKey);
}
