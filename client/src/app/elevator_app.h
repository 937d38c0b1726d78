#pragma once

#include "layouts/screen_host.h"

#include "layouts/app_form.h"
#include "providers/auth_provider.h"
#include "screens/auth/splash_screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class ConnectivityBanner;
class PageRoutes;
class RealtimeErrorOverlayPresenter;
class DeepLinkSource;
class ElevatorProvider;
class TechnicianProvider;
class BuildingProvider;
class IIssueService;
class QrSessionProvider;
class PageNavigator;
class RouteProvider;
class ServiceLocator;

struct ElevatorAppOptions {
    AppForm form = AppForm::desktop;
    // Null: the program's preferences.
    Preferences* preferences = nullptr;
    AuthProviderOptions auth;
    // The program's link source (main makes it); none: no links.
    DeepLinkSource* deepLinks = nullptr;
    // The host of the firm's QR links; a link is checked by its path and query only.
    QString qrLinkHost = QStringLiteral("qr.qorinasansor.app");
    // Opens the elevator of a QR link for the signed-in user (the QR session
    // and the elevator's on-site page). Empty: the link is checked and
    // logged, and nothing opens.
    std::function<void(QString qrLink, QString elevatorId)> openQrLink;
    // The splash's silent update check, and the visible one 3 s after the
    // first frame; with updateChecks and none given, those of the update
    // service in the registry.
    bool updateChecks = true;
    std::function<QCoro::Task<bool>(QWidget* context)> silentUpdateCheck;
    std::function<void(QWidget* context)> visibleUpdateCheck;
    // The named pages' table; null: the program's.
    PageRoutes* pageRoutes = nullptr;
    std::chrono::milliseconds updateCheckDelay{3000};
    std::chrono::milliseconds deepLinkDelay{500};
    std::chrono::milliseconds splashWait{300};
    std::chrono::milliseconds splashSessionLimit{8000};
    // The theme's fonts; empty: the program's assets beside it.
    QString fontFolder;
};

// The root view: it makes the shared state holders available to every page
// (through instance()), installs the theme and the Turkish locale, holds the
// page stack with its named routes (the splash first), starts the
// contract-expiry check, connectivity watching and the realtime supervisor's
// links, and takes the program's deep links.
class ElevatorApp : public QWidget, public ScreenHost {
    Q_OBJECT
public:
    using Options = ElevatorAppOptions;
    using PageFactory = std::function<QWidget*(const QVariantMap& args)>;

    static constexpr const char* qrLinkPath = "/asansor-qr";

    ElevatorApp(ServiceLocator& registry, Options options = {}, QWidget* parent = nullptr);
    ~ElevatorApp() override;

    // The running root view, for code without a view of its own (the deep
    // links, list holders): its navigator and its state holders.
    static ElevatorApp* instance();

    // The named routes, "/" first, and the screen each opens.
    static const QStringList& routes();
    static QString screenForRoute(const QString& route);

    AuthProvider& authProvider() override { return *m_auth; }
    ServiceLocator& registry() override { return m_registry; }
    RouteProvider& routeProvider() override { return *m_routes; }
    // The firm's elevator list and the technician cache, made at the first
    // request (the elevator list starts a silent load then).
    ElevatorProvider& elevatorProvider() override;
    TechnicianProvider& technicianProvider() override;
    // The firm's building list for the technician screens, made at the first request.
    BuildingProvider& buildingProvider() override;
    // The registry's one QR session, made at the first request.
    QrSessionProvider& qrSessionProvider() override;
    // The registry's issue service, made at the first request.
    IIssueService& issueService() override;
    PageNavigator* navigator() const override { return m_navigator; }
    AppForm form() const override { return m_options.form; }
    Preferences& preferences() override;

    // A new page for a screen by class name (its factory, else the page
    // table's entry); a screen that is not part of this build shows as an
    // empty page with its name.
    QWidget* createPage(const QString& screen, const QVariantMap& args = {}) override;
    // The page made under `parent` where its builder allows.
    QWidget* buildPage(const QString& screen, const QVariantMap& args, QWidget* parent);
    QWidget* createRoutePage(const QString& route, const QVariantMap& args = {});
    // The screen's page builder; later screens add theirs here.
    void setPageFactory(const QString& screen, PageFactory factory);
    // The screens that have a page: their own builder or the page table's entry.
    QStringList pageNames() const;
    // Replaces the top page by a start page (the one prepared for it, if any).
    void openStartTarget(const StartTarget& target);
    // Builds a start page now, hidden, for openStartTarget to show later.
    void prepareStartTarget(const StartTarget& target);

    // A connectivity banner over a page's content, following the program's flag.
    ConnectivityBanner* connectivityBanner(QWidget* child);

    // One incoming link.
    void handleDeepLink(const QString& link);
    // The view the realtime supervisor's error overlay is shown over.
    QWidget* overlayContext() const { return m_overlayContext; }

private:
    OwnedTask<void> initializeServices();
    void initializeDeepLinks();
    void navigateToElevatorFromDeepLink(const QString& elevatorId, const QString& verificationCode);
    void connectRealtimeSupervisor();
    void frameChanged();
    void onAuthChanged();
    void registerStartPages();
    void chooseUpdateChecks();

    ServiceLocator& m_registry;
    Options m_options;
    RouteProvider* m_routes = nullptr;
    std::unique_ptr<AuthProvider> m_auth;
    ElevatorProvider* m_elevators = nullptr;
    TechnicianProvider* m_technicians = nullptr;
    BuildingProvider* m_buildings = nullptr;
    // Someone was signed in at the holder's last notification.
    bool m_wasSignedIn = false;
    PageNavigator* m_navigator = nullptr;
    QHash<QString, PageFactory> m_pages;
    QPointer<QWidget> m_overlayContext;
    // The link source may end before the program does.
    QPointer<DeepLinkSource> m_deepLinks;
    std::shared_ptr<RealtimeErrorOverlayPresenter> m_overlayPresenter;
    PageRoutes* m_pageRoutes = nullptr;
    // The start page built while the splash waits, and what it was built for.
    QPointer<QWidget> m_preparedStart;
    StartTarget m_preparedTarget;
};
