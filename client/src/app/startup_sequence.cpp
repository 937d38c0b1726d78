#include "app/startup_sequence.h"

#include "app/environment_file.h"
#include "app/error_app.h"
#include "app/program_window.h"
#include "firebase/firebase_init.h"
#include "navigation/screen_state_registry.h"
#include "services/app_update_service.h"
#include "services/connectivity_service.h"
#include "services/core/backend_client.h"
#include "services/security/encryption_service.h"
#include "services/supabase/supabase_user_service.h"
#include "utils/app_exception.h"
#include "utils/date_formatter.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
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

QString startupStackTrace(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        const QString trace = e.stackTrace();
        if (!trace.isEmpty())
            return trace;
    } catch (...) {
    }
    return QStringLiteral("(not recorded for this error)");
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
    return options;
}

StartupSequence::StartupSequence(ProgramWindow& window, StartupOptions options, QObject* parent)
    : QObject(parent), m_window(&window), m_options(std::move(options))
{
}

QCoro::Task<StartupSequence::Outcome> StartupSequence::run()
{
    std::exception_ptr failure;
    try {
        co_await initializeApp();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        Logger::info(QStringLiteral("Start-up ends after the backend client: the service registry and the root view "
                                    "are not part of this build"));
        co_return Outcome::Completed;
    }

    Logger::error(QStringLiteral("❌ CRITICAL ERROR: App initialization failed"), failure);
    Logger::error(QStringLiteral("Stack trace: ") + startupStackTrace(failure));
    if (m_window) {
        m_window->runView(new ErrorApp(Logger::errorText(failure)));
        // Start-up may have failed before the window was configured.
        if (!m_window->isVisible())
            m_window->show();
    }
    co_return Outcome::Failed;
}

QCoro::Task<StartupState> StartupSequence::initializeApp()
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
    SupabaseUserService::setFallbackInitialPassword(
        state.environment.value(QString::fromLatin1(SupabaseUserService::fallbackPasswordSetting)));

    const bool pushReady = m_options.initializePush ? co_await m_options.initializePush() : false;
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
    if (!m_options.initializeBackendClient) {
        Logger::info(QStringLiteral("The backend client library is not part of this build; nothing to initialize"));
        co_return state;
    }
    QString clientFailure;
    try {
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

void StartupSequence::configureWindow()
{
    // Applied once the event loop runs, as the native window becomes ready;
    // start-up does not wait for it.
    QTimer::singleShot(0, m_window.data(), [window = m_window] {
        if (!window)
            return;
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
