/*
 * Enters the three issue creation screens in the page table, each with a builder that makes a new
 * widget from the ScreenBuild it is given. The builders dereference the services of the context,
 * so these must be set by then.
 */
#include "screens/issues/issue_create_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/state_reader.h"
#include "providers/auth_provider.h"
#include "screens/issues/issue_create_screen.h"
#include "screens/issues/issue_modules_screen.h"
#include "screens/issues/issue_report_screen.h"
#include "services/core/service_locator.h"

namespace {

// Without a ScreenHost an empty function comes back, so test it before calling. Otherwise the user
// is looked up at each call, and a later sign-in is seen.
std::function<std::optional<User>()> issueHubSignedInUser()
{
    ScreenHost* app = ScreenHost::current();
    if (!app)
        return {};
    return [app] { return app->authProvider().currentUser(); };
}

// Lets the hub create its pages by name; empty as well when there is no ScreenHost.
IssueModulesScreen::PageFactory issueHubPages()
{
    ScreenHost* app = ScreenHost::current();
    if (!app)
        return {};
    return [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
}

} // namespace

void registerIssueCreateScreens(ScreenPages& pages)
{
    // pushed by the issue hub on small screens: its own app bar, no saved state
    pages.addBoth(QStringLiteral("CreateIssueScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CreateIssueScreen(CreateIssueDeps::fromRegistry(*b.context.services), b.context);
    });
    pages.addBoth(QStringLiteral("IssueModulesScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new IssueModulesScreen(b.context, issueHubPages(), issueHubSignedInUser());
    });
    // args: elevatorId, elevatorName (may be empty), buildingName, reporterType (does not enter the issue)
    pages.addPage(QStringLiteral("ReportIssueScreen"), [](const ScreenBuild& b) -> QWidget* {
        // A missing argument becomes an empty text, and the page is built all the same.
        return new ReportIssueScreen(b.args.text(QStringLiteral("elevatorId")).value_or(QString()),
                                     b.args.text(QStringLiteral("elevatorName")).value_or(QString()),
                                     b.args.text(QStringLiteral("buildingName")).value_or(QString()),
                                     ReportIssueDeps::fromRegistry(*b.context.services), b.context);
    });
}
