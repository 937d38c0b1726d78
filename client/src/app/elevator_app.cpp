#include "app/elevator_app.h"

#include "app/connectivity_binding.h"
#include "app/deep_link_source.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"
#include "services/cache/cache_manager_service.h"
#include "services/connectivity_helper_service.h"
#include "services/contract_expiry_service.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_issue_service.h"
#include "theme/app_theme.h"
#include "utils/logger.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

QPointer<ElevatorApp>& runningRootView()
{
    static QPointer<ElevatorApp> root;
    return root;
}

// A query value of a QR link: present, not blank, of printable characters and
// of a reasonable length.
bool qrLinkValueAcceptable(const QString& value)
{
    if (value.trimmed().isEmpty() || value.size() > 256)
        return false;
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

ElevatorApp::ElevatorApp(ServiceLocator& registry, Options options, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_options(std::move(options))
{
    setObjectName(QStringLiteral("elevatorApp"));
    setWindowTitle(QStringLiteral("Elevator App"));
    runningRootView() = this;

    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        AppTheme::install(*application, assetsFolder() + QStringLiteral("/fonts"));

    // The route holder exists at once; the authentication holder too, since
    // every notification of it is watched from the first page on.
    m_routes = new RouteProvider(this);
    AuthProviderOptions authOptions = m_options.auth;
    if (!authOptions.preferences)
        authOptions.preferences = m_options.preferences;
    m_auth = std::make_unique<AuthProvider>(m_registry, authOptions);
    connect(m_auth.get(), &AuthProvider::changed, this, &ElevatorApp::onAuthChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_navigator = new PageNavigator(this);
    m_navigator->setObjectName(QStringLiteral("rootNavigator"));
    layout->addWidget(m_navigator);
    connect(m_navigator, &PageNavigator::pagesChanged, this, &ElevatorApp::frameChanged);

    registerStartPages();
    m_navigator->push(createRoutePage(routes().first()));
    frameChanged();

    initializeServices();
    initializeDeepLinks();
    // The visible update check, 3 s after the first frame.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(m_options.updateCheckDelay, this, [this] {
            if (m_options.visibleUpdateCheck)
                m_options.visibleUpdateCheck(this);
        });
    });
}

ElevatorApp::~ElevatorApp()
{
    if (m_options.deepLinks)
        disconnect(m_options.deepLinks, nullptr, this, nullptr);
    // The pages go before the holders they read.
    delete m_navigator;
    m_navigator = nullptr;
    m_auth.reset();
}

ElevatorApp* ElevatorApp::instance()
{
    return runningRootView().data();
}

const QStringList& ElevatorApp::routes()
{
    static const QStringList list{QStringLiteral("/"), QStringLiteral("/login"), QStringLiteral("/onboarding"),
                                  QStringLiteral("/manager/home"), QStringLiteral("/admin/session-debug")};
    return list;
}

QString ElevatorApp::screenForRoute(const QString& route)
{
    static const QHash<QString, QString> screens{
        {QStringLiteral("/"), QStringLiteral("SplashScreen")},
        {QStringLiteral("/login"), QString::fromLatin1(SplashScreen::loginScreen)},
        {QStringLiteral("/onboarding"), QString::fromLatin1(SplashScreen::onboardingScreen)},
        {QStringLiteral("/manager/home"), QString::fromLatin1(SplashScreen::managerHomeScreen)},
        {QStringLiteral("/admin/session-debug"), QStringLiteral("SessionDebugScreen")},
    };
    return screens.value(route);
}

QString ElevatorApp::assetsFolder() const
{
    if (!m_options.assetsFolder.isEmpty())
        return m_options.assetsFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
}

IIssueService& ElevatorApp::issueService()
{
    return m_registry.get<IIssueService>();
}

void ElevatorApp::registerStartPages()
{
    setPageFactory(QStringLiteral("SplashScreen"), [this](const QVariantMap&) -> QWidget* {
        SplashScreen::Options splash;
        splash.auth = m_auth.get();
        splash.preferences = m_options.preferences;
        splash.form = m_options.form;
        splash.open = [this](const StartTarget& target) { openStartTarget(target); };
        splash.silentUpdateCheck = m_options.silentUpdateCheck;
        splash.firstWait = m_options.splashWait;
        splash.sessionCheckLimit = m_options.splashSessionLimit;
        splash.logoPath = assetsFolder() + QStringLiteral("/images/logo.png");
        return new SplashScreen(std::move(splash));
    });
    // The login, onboarding, home and diagnostics screens add their builders
    // with setPageFactory as they come.
}

void ElevatorApp::setPageFactory(const QString& screen, PageFactory factory)
{
    m_pages.insert(screen, std::move(factory));
}

QWidget* ElevatorApp::createPage(const QString& screen, const QVariantMap& args)
{
    if (const auto it = m_pages.constFind(screen); it != m_pages.constEnd())
        return it.value()(args);
    return new PendingScreen(screen, screen, args);
}

QWidget* ElevatorApp::createRoutePage(const QString& route, const QVariantMap& args)
{
    return createPage(screenForRoute(route), args);
}

void ElevatorApp::openStartTarget(const StartTarget& target)
{
    m_navigator->replace(createPage(target.screen, target.args));
}

ConnectivityBanner* ElevatorApp::connectivityBanner(QWidget* child)
{
    return bindConnectivityBanner(child, m_registry.get<ConnectivityHelperService>());
}

void ElevatorApp::frameChanged()
{
    // After the frame is drawn: the overlay goes over the page now shown.
    QTimer::singleShot(0, this, [this] {
        QWidget* top = m_navigator ? m_navigator->top() : nullptr;
        m_overlayContext = top ? top : this;
        connectRealtimeSupervisor();
    });
}

void ElevatorApp::connectRealtimeSupervisor()
{
    // The realtime supervisor's links to the root view: the cache manager it
    // works with, and overlayContext(), the view its error overlay is shown
    // over (renewed after every page change). The supervisor comes with the
    // realtime client; it is linked here once the registry holds it.
}

void ElevatorApp::onAuthChanged()
{
    if (const std::optional<QString>& error = m_auth->errorMessage())
        Logger::warning(QStringLiteral("Main - Auth error: ") + *error);
}

QCoro::Task<void> ElevatorApp::initializeServices()
{
    QPointer<ElevatorApp> self(this);
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Web or desktop platform detected, skipping Firebase Messaging initialization"));
        ContractExpiryService& expiry = m_registry.get<ContractExpiryService>();
        ConnectivityHelperService& connectivity = m_registry.get<ConnectivityHelperService>();
        co_await expiry.initialize();
        Logger::info(QStringLiteral("ContractExpiryService initialized"));
        co_await connectivity.initialize();
        Logger::info(QStringLiteral("ConnectivityHelperService initialized"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        Logger::error(QStringLiteral("Error initializing services"), failure);
    if (self)
        connectRealtimeSupervisor();
}

void ElevatorApp::initializeDeepLinks()
{
    DeepLinkSource* source = m_options.deepLinks;
    if (!source)
        return;
    try {
        connect(source, &DeepLinkSource::linkReceived, this, [this](const QString& link) {
            Logger::info(QStringLiteral("Deep link received: ") + link);
            handleDeepLink(link);
        });
        connect(source, &DeepLinkSource::linkError, this,
                [](const QString& error) { Logger::error(QStringLiteral("Deep link error: ") + error); });
        if (const std::optional<QString>& initial = source->initialLink()) {
            const QString link = *initial;
            // After the root view is in place, as a link that arrives later.
            QTimer::singleShot(0, this, [this, link] {
                Logger::info(QStringLiteral("App opened via deep link: ") + link);
                handleDeepLink(link);
            });
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to initialize deep links: ") + Logger::errorText(e));
    }
}

void ElevatorApp::handleDeepLink(const QString& link)
{
    try {
        const QUrl url(link);
        if (url.path() != QLatin1String(qrLinkPath))
            return;
        const QUrlQuery query(url);
        const QString elevatorId = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        const QString verification = query.queryItemValue(QStringLiteral("verify"), QUrl::FullyDecoded);
        if (!query.hasQueryItem(QStringLiteral("id")) || !query.hasQueryItem(QStringLiteral("verify")) ||
            elevatorId.isEmpty() || verification.isEmpty()) {
            Logger::warning(QStringLiteral("QR deep link missing required parameters"));
            return;
        }
        if (!qrLinkValueAcceptable(elevatorId) || !qrLinkValueAcceptable(verification)) {
            Logger::warning(QStringLiteral("QR deep link has malformed parameters"));
            return;
        }
        Logger::info(QStringLiteral("QR deep link detected: elevatorId=") + elevatorId);
        QTimer::singleShot(m_options.deepLinkDelay, this, [this, elevatorId, verification] {
            navigateToElevatorFromDeepLink(elevatorId, verification);
        });
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error handling deep link: ") + Logger::errorText(e));
    }
}

void ElevatorApp::navigateToElevatorFromDeepLink(const QString& elevatorId, const QString& verificationCode)
{
    try {
        const std::optional<User>& user = m_auth->currentUser();
        if (!user) {
            Logger::warning(QStringLiteral("User not authenticated, cannot handle deep link"));
            return;
        }
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), elevatorId);
        query.addQueryItem(QStringLiteral("verify"), verificationCode);
        QUrl rebuilt;
        rebuilt.setScheme(QStringLiteral("https"));
        rebuilt.setHost(m_options.qrLinkHost);
        rebuilt.setPath(QString::fromLatin1(qrLinkPath));
        rebuilt.setQuery(query);
        const QString qrLink = rebuilt.toString(QUrl::FullyEncoded);
        if (m_options.openQrLink) {
            m_options.openQrLink(qrLink, elevatorId);
            return;
        }
        Logger::info(QStringLiteral("QR deep link for elevator ") + elevatorId +
                     QStringLiteral(" checked; this build has no QR session screens to open it"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating from deep link: ") + Logger::errorText(e));
    }
}
