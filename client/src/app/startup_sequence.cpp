#include "app/startup_sequence.h"

#include "app/edge_function_probe.h"
#include "components/brand_logo.h"
#include "services/maps/map_tile_settings.h"
#include "services/maps/map_utils.h"
#include "app/elevator_app.h"
#include "app/environment_file.h"
#include "app/error_app.h"
#include "app/program_window.h"
#include "app/service_locator_setup.h"
#include "documents/pdf_export.h"
#include "documents/service_form_frame.h"
#include "layouts/app_form.h"
#include "firebase/firebase_init.h"
#include "navigation/screen_state_registry.h"
#include "services/app_update_service.h"
#include "services/connectivity_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/security/encryption_service.h"
#include "utils/app_exception.h"
#include "utils/date_formatter.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QScreen>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>

#include <clocale>

namespace {

QCoro::Task<void> startupBackendClient(QString url, QString anonKey)
{
    BackendClient::initialize(std::move(url), std::move(anonKey));
    co_return;
}

int startupDefaultScreenStates()
{
    ScreenStateRegistry& registry = ScreenStateRegistry::instance();
    registry.initializeDefaultFactories();
    return registry.factoryCount();
}

QWidget* startupRootView(ServiceLocator& registry)
{
    ElevatorAppOptions options;
    options.form = AppForms::current();
    return new ElevatorApp(registry, std::move(options));
}

// The probe runs beside the rest of start-up; what it finds is only logged.
QCoro::Task<void> startupProbe(ServiceLocator* registry)
{
    std::exception_ptr failure;
    try {
        co_await EdgeFunctionProbe::checkEdgeFunctionsAvailability(*registry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        Logger::error(QStringLiteral("Edge function availability check failed: ") + Logger::errorText(failure));
}

} // namespace

StartupOptions StartupOptions::defaults()
{
    StartupOptions options;
    options.programFolder = QCoreApplication::applicationDirPath();
    options.workingFolder = QDir::currentPath();
    options.initializeScreenStates = &startupDefaultScreenStates;
    options.initializePush = &FirebaseInit::initializeFirebase;
    options.initializeDateFormatting = &DateFormatter::initialize;
    options.initializeBackendClient = &startupBackendClient;
    options.makeRootView = &startupRootView;
    return options;
}

StartupSequence::StartupSequence(ProgramWindow& window, StartupOptions options, QObject* parent)
    : QObject(parent), m_window(&window), m_options(std::move(options))
{
}

OwnedTask<StartupSequence::Outcome> StartupSequence::run()
{
    // What the first screens need of the system is made ready on pool threads
    // while the start sets up: the system's fonts (read at the first text, by
    // the theme), the TLS library (at the realtime client's socket) and the
    // splash's logo.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); });
    BrandLogo::preload();
    std::exception_ptr failure;
    try {
        co_await initializeApp();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return Outcome::Completed;

    Logger::error(QStringLiteral("❌ CRITICAL ERROR: App initialization failed"), failure);
    Logger::error(QStringLiteral("Stack trace: ") + AppException::stackTraceOf(failure));
    if (m_window) {
        m_window->runView(new ErrorApp(Logger::errorText(failure)));
        // Start-up may have failed before the window was configured.
        if (!m_window->isVisible())
            m_window->show();
    }
    co_return Outcome::Failed;
}

OwnedTask<StartupState> StartupSequence::initializeApp()
{
    StartupState state = co_await prepareBackend();

    ServiceLocator& services = registry();
    co_await setupServiceLocator(services, state.initializedSupabase, state.supabaseAnonKey, state.supabaseUrl);

    // Not waited for.
    startupProbe(&services);

    // The system overlay style (status and navigation bars) is for phones.

    if (m_window && m_options.makeRootView)
        m_window->runView(m_options.makeRootView(services));
    co_return state;
}

OwnedTask<StartupState> StartupSequence::prepareBackend()
{
    // 1. The view toolkit is bound once the application object exists.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("start-up needs the application object"));

    Logger::info(QStringLiteral("🚀 Initializing Navigation State Registry..."));
    const int factories = m_options.initializeScreenStates ? m_options.initializeScreenStates() : 0;
    Logger::info(QStringLiteral("✅ Navigation State Registry initialized with %1 route factories").arg(factories));

    // Portrait lock is for phones; the desktop keeps any orientation.

    // The video library (libmpv) refuses to start unless numbers are read
    // the C way; the application object has just set the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    configureWindow();

    Logger::info(QStringLiteral("Starting application..."));
    StartupState state;
    state.environment = loadEnvironment();
    const QString phrase = state.environment.value(QStringLiteral("ENCRYPTION_FALLBACK_PHRASE"));
    if (!phrase.isEmpty())
        EncryptionService::setFallbackPhrase(phrase);
    ConnectivityService::setConfiguredLookupHost(
        state.environment.value(QString::fromLatin1(ConnectivityService::lookupHostSetting)));
    AppUpdateService::setConfiguredReleaseUrl(
        state.environment.value(QString::fromLatin1(AppUpdateService::releaseUrlSetting)));
    PhoneAuthHelper::setSignInDomain(state.environment.value(QString::fromLatin1(PhoneAuthHelper::signInDomainSetting)));
    PhoneAuthHelper::setDisplayDomain(
        state.environment.value(QString::fromLatin1(PhoneAuthHelper::displayDomainSetting)));
    MapUtils::setWebHosts(state.environment.value(QString::fromLatin1(MapUtils::webHostSetting)),
                          state.environment.value(QString::fromLatin1(MapUtils::secondWebHostSetting)));
    MapTiles::setTileHost(MapTiles::tileHostFromEnvironment(state.environment.value(QString::fromLatin1(MapTiles::hostSetting))));
    PdfExport::setContactEmail(state.environment.value(QString::fromLatin1(PdfExport::contactEmailSetting)));
    CompanyIdentity::setCurrent(CompanyIdentity::fromEnvironment(state.environment));

    // Awaited outside ?: : GCC 12 mishandles temporaries of a co_await inside a conditional.
    bool pushReady = false;
    if (m_options.initializePush)
        pushReady = co_await m_options.initializePush();
    Logger::info(QStringLiteral("Firebase initialization attempted: ") +
                 (pushReady ? QStringLiteral("true") : QStringLiteral("false")));

    QString dateFailure;
    try {
        if (m_options.initializeDateFormatting)
            co_await m_options.initializeDateFormatting();
        Logger::info(QStringLiteral("Date formatting initialized"));
    } catch (const std::exception& e) {
        dateFailure = Logger::errorText(e);
    }
    if (!dateFailure.isEmpty())
        Logger::error(QStringLiteral("Failed to initialize date formatting: ") + dateFailure);

    state.supabaseUrl = state.environment.value(QStringLiteral("SUPABASE_URL"));
    state.supabaseAnonKey = state.environment.value(QStringLiteral("SUPABASE_ANON_KEY"));
    Logger::info(QStringLiteral("Using credentials from .env file (Desktop/Mobile)"));
    if (state.supabaseUrl.isEmpty())
        throw AppException(QStringLiteral("❌ ERROR: SUPABASE_URL not found in configuration"));
    if (state.supabaseAnonKey.isEmpty())
        throw AppException(QStringLiteral("❌ ERROR: SUPABASE_ANON_KEY not found in configuration"));

    // The anonymous key's value stays out of the log.
    Logger::info(QStringLiteral("Using Supabase URL: ") + state.supabaseUrl);
    Logger::info(QStringLiteral("🔒 Service Key is NEVER available in client - only in Edge Functions"));

    state.initializedSupabase = false;
    Logger::info(QStringLiteral("Initializing Supabase..."));
    QString clientFailure;
    try {
        if (!m_options.initializeBackendClient)
            throw AppException(QStringLiteral("no backend client library in this build"));
        co_await m_options.initializeBackendClient(state.supabaseUrl, state.supabaseAnonKey);
        state.initializedSupabase = true;
        Logger::info(QStringLiteral("Supabase initialized successfully"));
    } catch (const std::exception& e) {
        clientFailure = Logger::errorText(e);
    }
    if (!clientFailure.isEmpty()) {
        Logger::error(QStringLiteral("Failed to initialize Supabase: ") + clientFailure);
        Logger::info(QStringLiteral("Will use service locator direct initialization"));
    }
    co_return state;
}

ServiceLocator& StartupSequence::registry() const
{
    return m_options.registry ? *m_options.registry : ServiceLocator::instance();
}

void StartupSequence::configureWindow()
{
    // Applied once the event loop runs, as the native window becomes ready;
    // start-up does not wait for it.
    QTimer::singleShot(0, m_window.data(), [window = m_window] {
        if (!window)
            return;
        if (AppForms::current() == AppForm::smallScreen) {
            // The small-screen form: a phone-sized window of fixed size.
            window->setFixedSize(AppForms::windowSize(AppForm::smallScreen));
            window->show();
            window->raise();
            window->activateWindow();
            Logger::info(QStringLiteral("Small-screen window configured: fixed size 412x880"));
            return;
        }
        window->resize(1600, 900);
        if (const QScreen* screen = window->screen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        window->setMinimumSize(1600, 900);
        window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        window->showMaximized();
        window->raise();
        window->activateWindow();
        Logger::info(QStringLiteral("Desktop window configured: Maximized window mode, minimum size 1600x900, resizable"));
    });
}

QHash<QString, QString> StartupSequence::loadEnvironment()
{
    // The asset beside the binary first, then ".env" in the working folder.
    const QString assetsFile = QDir(m_options.programFolder).filePath(QString::fromLatin1(assetsEnvironmentFile));
    try {
        auto values = EnvironmentFile::load(assetsFile);
        Logger::info(QStringLiteral("Desktop/Mobile: .env file loaded successfully"));
        return values;
    } catch (const EnvironmentFileError&) {
        // Nothing written: the second file is tried.
    }
    const QString rootFile = QDir(m_options.workingFolder).filePath(QString::fromLatin1(rootEnvironmentFile));
    try {
        auto values = EnvironmentFile::load(rootFile);
        Logger::info(QStringLiteral("Desktop/Mobile: .env file loaded from root"));
        return values;
    } catch (const EnvironmentFileError& e) {
        Logger::error(QStringLiteral("Failed to load .env file: ") + Logger::errorText(e));
    }
    throw AppException(QStringLiteral("❌ PRODUCTION ERROR: .env file is required for credentials."));
}
