#include "screens/issues/issue_create_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "providers/auth_provider.h"
#include "screens/issues/issue_create_screen.h"
#include "screens/issues/issue_modules_screen.h"
#include "screens/issues/issue_report_screen.h"
#include "services/core/service_locator.h"

namespace {

std::function<std::optional<User>()> issueHubSignedInUser()
{
    ElevatorApp* app = ElevatorApp::instance();
    if (!app)
        return {};
    return [app] { return app->authProvider().currentUser(); };
}

IssueModulesScreen::PageFactory issueHubPages()
{
    ElevatorApp* app = ElevatorApp::instance();
    if (!app)
        return {};
    return [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
}

} // namespace

void registerIssueCreateDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("CreateIssueScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CreateIssueScreen(CreateIssueDeps::fromRegistry(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("IssueModulesScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new IssueModulesScreen(b.context, issueHubPages(), issueHubSignedInUser());
    });
}

void registerIssueCreatePages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    // pushed by the issue hub on small screens: its own app bar, no saved state
    app.setPageFactory(QStringLiteral("CreateIssueScreen"), [r](const QVariantMap&) -> QWidget* {
        return new CreateIssueScreen(CreateIssueDeps::fromRegistry(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("IssueModulesScreen"), [r](const QVariantMap&) -> QWidget* {
        return new IssueModulesScreen(ScreenContext::page(r), issueHubPages(), issueHubSignedInUser());
    });
    // args: elevatorId, elevatorName (may be empty), buildingName, reporterType (does not enter the issue)
    app.setPageFactory(QStringLiteral("ReportIssueScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader in(args);
        return new ReportIssueScreen(in.text(QStringLiteral("elevatorId")).value_or(QString()),
                                     in.text(QStringLiteral("elevatorName")).value_or(QString()),
                                     in.text(QStringLiteral("buildingName")).value_or(QString()),
                                     ReportIssueDeps::fromRegistry(*r), ScreenContext::page(r));
    });
}
