#pragma once

#include "layouts/desktop_body.h"
#include "layouts/screen_builders.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopPageHeader;
class IssueService;
class DesktopSidebar;
class QStackedLayout;
class RouteProvider;

// The frame of every manager screen on the desktop: the sidebar on the left,
// and to its right the page header over the body. The body is chosen anew at
// every notification of the RouteProvider, from the current route and entry
// (layouts/desktop_body.h), and built by the screen builders; a screen with
// the same name and identity as the one shown is kept.
class MasterDesktopLayout : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> userName;
        std::optional<QString> userEmail;
        std::function<void()> logout;
        // The header's refresh button on the dashboard.
        std::function<void()> refresh;
        // Inputs of the body table (signed-in user, UUIDs).
        DesktopBodyInputs bodyInputs;
        // Null: ScreenBuilders::desktop().
        const ScreenBuilders* builders = nullptr;
        // The registry handed to the screens; null: the builders' own.
        ServiceLocator* services = nullptr;
        // The contract form state of the import stepper, made anew for each
        // build of it and held as long as the screen; none: the screen gets none.
        std::function<QObject*()> makeContractForm;
    };

    // The layout keeps the dashboard content for the dashboard route.
    MasterDesktopLayout(RouteProvider* routes, QWidget* dashboardContent, Options options, QWidget* parent = nullptr);
    // The dashboard content made by `makeDashboard` under the body it goes in
    // (so that it is styled once, in place).
    using DashboardMaker = std::function<QWidget*(QWidget* body)>;
    MasterDesktopLayout(RouteProvider* routes, const DashboardMaker& makeDashboard, Options options,
                        QWidget* parent = nullptr);
    ~MasterDesktopLayout() override;

    DesktopSidebar* sidebar() const { return m_sidebar; }
    DesktopPageHeader* header() const { return m_header; }
    // What the body shows now: the dashboard content, a screen, a placeholder
    // for a screen not built yet, or the progress indicator of a fall-back.
    QWidget* body() const;
    const DesktopBody& bodyRequest() const { return m_request; }

private:
    void rebuild();
    void updateHeader();
    void updateBody();
    void removeScreen();
    QWidget* makeScreen(const DesktopBody& request);
    bool keepsScreen(const DesktopBody& request) const;
    void goBack();

    QPointer<RouteProvider> m_routes;
    Options m_options;
    DesktopSidebar* m_sidebar = nullptr;
    DesktopPageHeader* m_header = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_dashboard = nullptr;
    QWidget* m_fallback = nullptr;
    QPointer<QWidget> m_screen;
    // The issue facade of the shown screen's build, when it asked for one.
    std::shared_ptr<IssueService> m_screenIssues;
    std::shared_ptr<QObject> m_screenForm;
    DesktopBody m_request;
    DesktopBody m_screenRequest;
    bool m_fallbackPending = false;
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
};

// What a route shows until its screen exists: the route's title over an
// empty body; with an error, the reason its screen could not be built.
class PendingScreen : public QWidget {
    Q_OBJECT
public:
    PendingScreen(const QString& screen, const QString& title, const QVariantMap& args, const QString& error = {},
                  QWidget* parent = nullptr);
    const QString& screenName() const { return m_screen; }
    const QString& error() const { return m_error; }
    const QVariantMap& args() const { return m_args; }

private:
    QString m_screen;
    QVariantMap m_args;
    QString m_error;
};
