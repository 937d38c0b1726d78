/*
 * Sets up the root widget and steers the start: it installs locale and theme, makes the state
 * holders and the page stack, pushes the splash, then starts the background services and deep-link
 * handling. Pages are looked up by name: a route gives a screen name, and the name gives a
 * factory, a page-table entry or a placeholder. The splash calls back to have its next page
 * prepared hidden and later opened. Much of the work is put off with timers or waits, so it is
 * bound to the widget's lifetime, and teardown removes hooks placed in longer-lived objects before
 * the state the pages read.
 */
#include "app/elevator_app.h"
#include "app/qt_translations.h"

#include "providers/qr_session_provider.h"

#include "app/pending_page.h"
#include "screens/onsite/onsite_pages.h"

#include "components/connectivity_binding.h"
#include "app/deep_link_source.h"
#include "components/realtime_error_presenter.h"
#include "layouts/page_routes.h"
#include "platform/core/preferences.h"
#include "screens/auth/onboarding_screen.h"
#include "screens/update/app_update_helper.h"
#include "screens/update/update_dialog.h"
#include "services/app_update_service.h"
#include "services/core/backend_client.h"
#include "services/realtime_connection_manager.h"
#include "utils/async_sleep.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "layouts/screen.h"
#include "layouts/screen_pages.h"
#include "providers/building_provider.h"
#include "providers/elevator_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/cache/cache_manager_service.h"
#include "services/connectivity_helper_service.h"
#include "services/google_maps_service.h"
#include "services/maps/map_utils.h"
#include "services/contract_expiry_service.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_issue_service.h"
#include "theme/app_theme.h"
#include "utils/logger.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// The splash's update check: a prompt shown over the splash holds it; an
// optional prompt closed with "Daha Sonra" lets the start go on once no
// update dialog is open over it any more (a mandatory one ends the run).
QCoro::Task<bool> rootSilentUpdateCheck(QWidget* view, AppUpdateService* service)
{
    // The coroutine may still be waiting when the view is destroyed, so after each sleep the view
    // is reached only through this guarded pointer.
    QPointer<QWidget> context(view);
    if (!co_await AppUpdateHelper::checkForUpdatesOnStartup(view, *service))
        co_return false;
    // Two looks in a row without a visible dialog are needed, so a short gap between one dialog
    // closing and the next one opening does not end the hold.
    int quietLooks = 0;
    while (context && quietLooks < 2) {
        co_await Async::sleep(std::chrono::milliseconds(250));
        if (!context)
            break;
        bool open = false;
        for (const UpdateDialog* dialog : context->findChildren<UpdateDialog*>())
            open = open || dialog->isVisible();
        // With a dialog visible at the first look and none after it, the count goes 0, 1, 2 and
        // the loop ends at the third look, about 750 ms in. A dialog seen at the third look would
        // set it back to 0.
        quietLooks = open ? 0 : quietLooks + 1;
    }
    // With the view alive the loop ends only at two quiet looks, which gives false and lets the
    // start go on; true from here means the view has gone.
    co_return !context || quietLooks < 2;
}

QPointer<ElevatorApp>& runningRootView()
{
    // A guarded pointer reads as null once the widget is destroyed, so instance() does not hand
    // out a dangling address.
    static QPointer<ElevatorApp> root;
    return root;
}

// A query value of a QR link: present, not blank, of printable characters and
// of a reasonable length.
bool qrLinkValueAcceptable(const QString& value)
{
    // The length is counted in UTF-16 units: 256 passes, 257 does not. Trimming serves only this
    // test; an accepted value keeps its outer blanks.
    if (value.trimmed().isEmpty() || value.size() > 256)
        return false;
    // The control category takes in tab, line feed and carriage return, which can arrive
    // percent-encoded and are real characters by the time they get here.
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The small-screen homes the sign-in page opens by name.
const QList<std::pair<QString, QString>>& homePages()
{
    // Pairs of route and screen name. Registration and teardown both walk this list, so a home
    // added here is also removed again.
    static const QList<std::pair<QString, QString>> pages{
        {QString::fromLatin1(PageRoutes::technicianHome), QString::fromLatin1(SplashScreen::technicianHomeScreen)},
        {QString::fromLatin1(PageRoutes::buildingManagerHome),
         QString::fromLatin1(SplashScreen::buildingManagerHomeScreen)},
    };
    return pages;
}

} // namespace

ElevatorApp::ElevatorApp(ServiceLocator& registry, Options options, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_options(std::move(options))
{
    setObjectName(QStringLiteral("elevatorApp"));
    setWindowTitle(QStringLiteral("Elevator App"));
    // Set before any page is built, so code that runs during a page's construction already finds
    // the root through instance().
    runningRootView() = this;
    ScreenHost::setCurrent(this);
    // A QLocale made without arguments takes the default of that moment, so this comes before the
    // first page.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    installQtTranslations();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        AppTheme::install(*application, m_options.fontFolder);

    // The route holder exists at once; the authentication holder too, since
    // every notification of it is watched from the first page on.
    m_routes = new RouteProvider(this);
    // Preferences given inside the auth options win over the general ones. If neither is set, the
    // holder is given null.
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

    // A map search that can't be opened falls back to the maps edge client's
    // route link; the source goes with this view.
    MapUtils::setNavigationLinkSource([&registry = m_registry](QString address, QString city)
                                          -> QCoro::Task<std::optional<MapUtils::NavigationLinks>> {
        // The address and city are parameters by value, so they live in the coroutine's frame
        // across this wait. The registry is held by reference and has to outlive the source, which
        // the destructor clears.
        const std::optional<NavigationUrls> urls =
            co_await registry.get<GoogleMapsService>().getNavigationUrls(address, city);
        if (!urls)
            co_return std::nullopt;
        const MapUtils::NavigationLinks links{urls->web};
        co_return links;
    });

    // Both calls must come before the first push: the splash's factory copies the silent check out
    // of the options as it builds the page, and "/" leads to that factory only once it is
    // registered.
    chooseUpdateChecks();
    registerStartPages();
    m_navigator->push(createRoutePage(routes().first()));
    frameChanged();

    initializeServices();
    initializeDeepLinks();
    // The visible update check, 3 s after the first frame.
    QTimer::singleShot(0, this, [this] {
        // Nested so that the delay counts from the event loop's first turn and not from
        // construction, which may take a while. The check is tested for emptiness when the timer
        // fires.
        QTimer::singleShot(m_options.updateCheckDelay, this, [this] {
            if (m_options.visibleUpdateCheck)
                m_options.visibleUpdateCheck(this);
        });
    });
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete below the pages would still exist when the authentication holder is gone. The route,
// elevator, technician and building holders are children of this view and go later, with the base.
ElevatorApp::~ElevatorApp()
{
    MapUtils::setNavigationLinkSource({});
    if (m_deepLinks)
        disconnect(m_deepLinks, nullptr, this, nullptr);
    // The registered builders capture this view, and the table may be the shared one that outlives
    // it; an entry left behind would call into a destroyed object.
    for (const QString& route : routes())
        m_pageRoutes->remove(route);
    for (const auto& [route, screen] : homePages())
        m_pageRoutes->remove(route);
    // The presenter exists only after the first queued frame change, so a view destroyed earlier
    // has nothing to take back.
    if (m_overlayPresenter)
        RealtimeConnectionManager::instance().setViewContext(nullptr);
    // The pages go before the holders they read.
    delete m_navigator;
    // Nulled so that navigator() gives null, not a deleted widget, during the rest of the
    // teardown.
    m_navigator = nullptr;
    m_auth.reset();
}

// Null before a root view is made and after it is destroyed; with several, the one constructed
// last is returned.
ElevatorApp* ElevatorApp::instance()
{
    return runningRootView().data();
}

// The order matters: the constructor opens the first entry as the start page.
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
    // An unlisted route gives an empty screen name, which buildPage then looks up like any other.
    return screens.value(route);
}

IIssueService& ElevatorApp::issueService()
{
    return m_registry.get<IIssueService>();
}

QrSessionProvider& ElevatorApp::qrSessionProvider() { return m_registry.get<QrSessionProvider>(); }

ElevatorProvider& ElevatorApp::elevatorProvider()
{
    // Made once and then shared, so every caller works on the same list. The view is its parent
    // and deletes it; the plain pointer does not own it.
    if (!m_elevators)
        m_elevators = new ElevatorProvider(m_registry.get<IElevatorService>(), true, this);
    return *m_elevators;
}

TechnicianProvider& ElevatorApp::technicianProvider()
{
    if (!m_technicians)
        m_technicians = new TechnicianProvider(m_registry.get<IUserService>(), this);
    return *m_technicians;
}

BuildingProvider& ElevatorApp::buildingProvider()
{
    if (!m_buildings)
        m_buildings = new BuildingProvider(m_registry.get<IBuildingService>(), this);
    return *m_buildings;
}

// With updateChecks off, no defaults are filled in, but checks supplied in the options stay and
// still run. With it on, only the empty ones are filled.
void ElevatorApp::chooseUpdateChecks()
{
    if (!m_options.updateChecks)
        return;
    if (!m_options.silentUpdateCheck)
        m_options.silentUpdateCheck = [this](QWidget* view) -> QCoro::Task<bool> {
            // The service is fetched when the check runs, not when the options are completed, so
            // the constructor does not request it here.
            return rootSilentUpdateCheck(view, &m_registry.get<AppUpdateService>());
        };
    if (!m_options.visibleUpdateCheck)
        m_options.visibleUpdateCheck = [this](QWidget* view) {
            // The outcome is not waited for, since the caller is a plain timer callback.
            [[maybe_unused]] auto check = AppUpdateHelper::runVisibleCheck(view, m_registry.get<AppUpdateService>());
        };
}

void ElevatorApp::registerStartPages()
{
    // The options are read when the page is built, not at registration, so each splash gets their
    // current values. The two callbacks lead back to openStartTarget and prepareStartTarget of
    // this view.
    setPageFactory(QStringLiteral("SplashScreen"), [this](const QVariantMap&) -> QWidget* {
        SplashScreen::Options splash;
        splash.auth = m_auth.get();
        splash.preferences = m_options.preferences;
        splash.form = m_options.form;
        splash.open = [this](const StartTarget& target) { openStartTarget(target); };
        splash.prepare = [this](const StartTarget& target) { prepareStartTarget(target); };
        splash.silentUpdateCheck = m_options.silentUpdateCheck;
        splash.firstWait = m_options.splashWait;
        splash.sessionCheckLimit = m_options.splashSessionLimit;
        return new SplashScreen(std::move(splash));
    });
    setPageFactory(QString::fromLatin1(SplashScreen::onboardingScreen), [this](const QVariantMap&) -> QWidget* {
        return new OnboardingScreen(m_options.preferences ? *m_options.preferences : Preferences::instance());
    });

    // Pages that hand over by name find the root view's pages.
    m_pageRoutes = m_options.pageRoutes ? m_options.pageRoutes : &PageRoutes::shared();
    // The route is captured by value because the builder runs long after the loop. The page is
    // made only when the route is opened.
    for (const QString& route : routes())
        m_pageRoutes->add(route, [this, route] { return createRoutePage(route); });
    // These homes carry their screen name with them, so they go straight to createPage without the
    // lookup in screenForRoute.
    for (const auto& [route, screen] : homePages())
        m_pageRoutes->add(route, [this, screen] { return createPage(screen); });
}

Preferences& ElevatorApp::preferences()
{
    return m_options.preferences ? *m_options.preferences : Preferences::instance();
}

// Factory names come first, in the hash's unspecified order, then the table's names that have a
// page. A name known to both is listed once.
QStringList ElevatorApp::pageNames() const
{
    QStringList names = m_pages.keys();
    const ScreenPages& table = ScreenPages::program();
    for (const QString& name : table.names())
        if (table.hasPage(name) && !m_pages.contains(name))
            names.append(name);
    return names;
}

// A second factory for the same name replaces the first, for pages built from then on. Factories
// are asked before the page table, so one set here also overrides a table entry.
void ElevatorApp::setPageFactory(const QString& screen, PageFactory factory)
{
    m_pages.insert(screen, std::move(factory));
}

QWidget* ElevatorApp::createPage(const QString& screen, const QVariantMap& args)
{
    return buildPage(screen, args, nullptr);
}

// Looks for a factory, then a table entry, then falls back to a placeholder. Only the table's
// builder is given the parent; factories and placeholders do not receive it, so the caller must
// place the page.
QWidget* ElevatorApp::buildPage(const QString& screen, const QVariantMap& args, QWidget* parent)
{
    if (const auto it = m_pages.constFind(screen); it != m_pages.constEnd())
        return it.value()(args);
    if (const ScreenPages& table = ScreenPages::program(); table.hasPage(screen))
        return table.page(screen, ScreenBuild{.args = StateReader(args), .context = ScreenContext::page(&m_registry),
                                              .host = this, .parent = parent});
    if (m_options.form == AppForm::smallScreen)
        return new PendingPage(screen, args);
    return new PendingScreen(screen, screen, args);
}

QWidget* ElevatorApp::createRoutePage(const QString& route, const QVariantMap& args)
{
    return createPage(screenForRoute(route), args);
}

void ElevatorApp::prepareStartTarget(const StartTarget& target)
{
    // One prepared page at a time: a further request is ignored, even for another target, until
    // openStartTarget takes the page or it is destroyed.
    if (m_preparedStart)
        return;
    m_preparedTarget = target;
    // made in the stack, so that its widgets are styled once, where they stay
    m_preparedStart = buildPage(target.screen, target.args, m_navigator);
    // In the stack but not shown (no first frame, so its loads wait for it),
    // laid out at the size it will be shown in.
    m_navigator->addWidget(m_preparedStart);
    // The size is set and the layout activated by hand, because a page that is not shown would
    // otherwise not have its final geometry when it is drawn below.
    m_preparedStart->setGeometry(m_navigator->contentsRect());
    m_preparedStart->ensurePolished();
    if (QLayout* layout = m_preparedStart->layout())
        layout->activate();
    // Drawn once where nobody sees it, so that its first frames on screen
    // find its fonts, glyphs and shadows made and do not hold the slide back.
    {
        const qreal ratio = m_navigator->devicePixelRatioF();
        // The image is sized in device pixels: a page of 1280 x 800 at ratio 1.5 needs 1920 x
        // 1200. Setting the same ratio on the image lets the page paint in its own 1280 x 800
        // coordinates.
        QImage warm((QSizeF(m_preparedStart->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        warm.setDevicePixelRatio(ratio);
        warm.fill(Qt::transparent);
        // The picture itself is dropped at the end of the block; only what drawing it has loaded
        // and cached is of use.
        m_preparedStart->render(&warm);
    }
}

void ElevatorApp::openStartTarget(const StartTarget& target)
{
    QWidget* page = m_preparedStart;
    // Cleared at once, so the page cannot be taken twice and a new one may be prepared.
    m_preparedStart = nullptr;
    // A page prepared for one target is not shown for another: if the manager's home was prepared
    // and the sign-in page is now wanted, the first is taken out and dropped and the second built
    // fresh.
    if (page && !(m_preparedTarget == target)) {
        m_navigator->removeWidget(page);
        // A Screen is told to leave before it goes; other widgets have no such step. The deletion
        // itself waits for the event loop.
        if (auto* screen = qobject_cast<Screen*>(page))
            screen->leave();
        page->deleteLater();
        page = nullptr;
    }
    if (!page)
        page = buildPage(target.screen, target.args, m_navigator);
    m_navigator->replace(page);
    if (target.slideIn)
        m_navigator->slideIn(page);
}

ConnectivityBanner* ElevatorApp::connectivityBanner(QWidget* child)
{
    return bindConnectivityBanner(child, m_registry.get<ConnectivityHelperService>());
}

void ElevatorApp::frameChanged()
{
    // After the frame is drawn: the overlay goes over the page now shown.
    QTimer::singleShot(0, this, [this] {
        // The top page is read when the timer fires, so after several changes in one turn each run
        // sees the final page. An empty stack falls back to this view.
        QWidget* top = m_navigator ? m_navigator->top() : nullptr;
        m_overlayContext = top ? top : this;
        connectRealtimeSupervisor();
    });
}

void ElevatorApp::connectRealtimeSupervisor()
{
    // The view the supervisor's error overlay is shown over.
    if (!m_overlayPresenter) {
        // Made once and shared with the supervisor; later page changes only move its context, so
        // the supervisor keeps the same presenter.
        m_overlayPresenter = std::make_shared<RealtimeErrorOverlayPresenter>();
        RealtimeConnectionManager::instance().setViewContext(m_overlayPresenter);
    }
    m_overlayPresenter->setContext(m_overlayContext);
}

void ElevatorApp::onAuthChanged()
{
    if (const std::optional<QString>& error = m_auth->errorMessage())
        Logger::warning(QStringLiteral("Main - Auth error: ") + *error);
    // A sign-out leaves nothing of this user's navigation to the next one
    // (a shared computer): the next home starts on its dashboard with the
    // screens' default filters.
    const bool signedIn = m_auth->currentUser().has_value();
    // Only the change from signed in to signed out resets. For notifications reading no, yes, yes,
    // no, the reset happens once, at the last; a failed sign-in, no after no, leaves the routes
    // alone.
    if (m_wasSignedIn && !signedIn && m_routes)
        m_routes->resetForNextUser();
    m_wasSignedIn = signedIn;
}

OwnedTask<void> ElevatorApp::initializeServices()
{
    // The view may be destroyed during either wait, so members are touched again only after this
    // pointer is checked. The log lines in between use no member and may come first.
    QPointer<ElevatorApp> self(this);
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Web or desktop platform detected, skipping Firebase Messaging initialization"));
        ContractExpiryService& expiry = m_registry.get<ContractExpiryService>();
        ConnectivityHelperService& connectivity = m_registry.get<ConnectivityHelperService>();
        co_await expiry.initialize();
        Logger::info(QStringLiteral("ContractExpiryService initialized"));
        if (!self)
            co_return;
        // the backend's answers count too: a lost backend reads as offline
        connectivity.watchBackend(m_registry.get<BackendClient>().reachability());
        co_await connectivity.initialize();
        Logger::info(QStringLiteral("ConnectivityHelperService initialized"));
        if (!self)
            co_return;
        RealtimeConnectionManager& realtime = RealtimeConnectionManager::instance();
        realtime.watchBackend(m_registry.get<BackendClient>().reachability());
        Logger::info(QStringLiteral("RealtimeConnectionManager initialized"));
        // A std::exception while linking the cache is logged here by itself and does not count as
        // a failed start of the services.
        try {
            realtime.setCacheManager(&m_registry.get<CacheManagerService>());
            Logger::info(QStringLiteral("Cache manager connected to RealtimeConnectionManager"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error connecting cache manager to realtime"), e);
        }
    } catch (...) {
        // A failure in an earlier step skips the later ones: if the expiry service throws,
        // connectivity and the realtime supervisor are not set up by this run. The root view
        // itself stays up, since the failure is only logged.
        failure = std::current_exception();
    }
    if (failure)
        Logger::error(QStringLiteral("Error initializing services"), failure);
}

void ElevatorApp::initializeDeepLinks()
{
    DeepLinkSource* source = m_options.deepLinks;
    if (!source)
        return;
    // Kept as a guarded pointer so the destructor can disconnect from the source if it still
    // exists.
    m_deepLinks = source;
    try {
        connect(source, &DeepLinkSource::linkReceived, this, [this](const QString& link) {
            Logger::info(QStringLiteral("Deep link received: ") + link);
            handleDeepLink(link);
        });
        connect(source, &DeepLinkSource::linkError, this,
                [](const QString& error) { Logger::error(QStringLiteral("Deep link error: ") + error); });
        // Read after the signals are connected, and copied because the handler runs later, when
        // the source may have changed or gone.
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
        // The path must match exactly; scheme and host are not compared here. Links with another
        // path are passed over without a log entry.
        if (url.path() != QLatin1String(qrLinkPath))
            return;
        const QUrlQuery query(url);
        // Decoded first, so the checks below see the real characters: "%0A" is tested as a line
        // feed. If a name occurs twice, the first value counts.
        const QString elevatorId = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        const QString verification = query.queryItemValue(QStringLiteral("verify"), QUrl::FullyDecoded);
        if (!query.hasQueryItem(QStringLiteral("id")) || !query.hasQueryItem(QStringLiteral("verify")) ||
            elevatorId.isEmpty() || verification.isEmpty()) {
            Logger::warning(QStringLiteral("QR deep link missing required parameters"));
            return;
        }
        // Blank values end here and not above: a verification of "%20" decodes to one space, which
        // is not empty but is refused as malformed.
        if (!qrLinkValueAcceptable(elevatorId) || !qrLinkValueAcceptable(verification)) {
            Logger::warning(QStringLiteral("QR deep link has malformed parameters"));
            return;
        }
        Logger::info(QStringLiteral("QR deep link detected: elevatorId=") + elevatorId);
        // The values are copied into the timer's callback. Whether someone is signed in is asked
        // only when it fires, so a session restored within the delay still counts.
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
        // Without a user the link is dropped; it is not kept for a later sign-in.
        if (!user) {
            Logger::warning(QStringLiteral("User not authenticated, cannot handle deep link"));
            return;
        }
        // The link is built anew from the two checked values and the configured host, so nothing
        // else of the incoming one is passed on: "id=E1&verify=V2&z=3" becomes "id=E1&verify=V2".
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), elevatorId);
        query.addQueryItem(QStringLiteral("verify"), verificationCode);
        QUrl rebuilt;
        rebuilt.setScheme(QStringLiteral("https"));
        rebuilt.setHost(m_options.qrLinkHost);
        rebuilt.setPath(QString::fromLatin1(qrLinkPath));
        rebuilt.setQuery(query);
        const QString qrLink = rebuilt.toString(QUrl::FullyEncoded);
        // A handler given in the options replaces the built-in on-site opening below.
        if (m_options.openQrLink) {
            m_options.openQrLink(qrLink, elevatorId);
            return;
        }
        QCoro::connect(openOnSiteFromLink(this, qrLink), this, [] {});
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating from deep link: ") + Logger::errorText(e));
    }
}
