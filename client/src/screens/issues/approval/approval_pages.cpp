#include "screens/issues/approval/approval_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/navigation_record.h"
#include "screens/issues/approval/approval_rules.h"
#include "screens/issues/approval/approve_issue_screen.h"
#include "screens/issues/approval/approve_maintenance_issue_screen.h"
#include "screens/issues/approval/pending_approval_screen.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"

#include <QLabel>

namespace {

PendingApprovalDeps pendingApprovalDeps(ServiceLocator& r)
{
    PendingApprovalDeps deps;
    deps.issues = &r.get<IIssueService>();
    deps.card = {r.tryGet<IElevatorService>(), r.tryGet<ICustomerService>(), r.tryGet<IBuildingService>()};
    if (ElevatorApp* app = ElevatorApp::instance())
        deps.approvalPage = [app](const Issue& issue) {
            return app->createPage(ApprovalRules::isMaintenanceIssue(issue) ? QStringLiteral("ApproveMaintenanceIssueScreen")
                                                                            : QStringLiteral("ApproveIssueScreen"),
                                   {{QStringLiteral("issue"), NavigationRecords::wrap(issue)}});
        };
    return deps;
}

QWidget* approvalMissingPage()
{
    auto* missing = new QLabel(QStringLiteral("Arıza bulunamadı"));
    missing->setAlignment(Qt::AlignCenter);
    return missing;
}

} // namespace

void registerIssueApprovalDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("PendingApprovalScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new PendingApprovalScreen(pendingApprovalDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("ApproveIssueScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ApproveIssueScreen(b.args.requireRecord<Issue>(QStringLiteral("issue")),
                                      ApprovalDeps::fromRegistry(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("ApproveMaintenanceIssueScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ApproveMaintenanceIssueScreen(b.args.requireRecord<Issue>(QStringLiteral("issue")),
                                                 ApprovalDeps::fromRegistry(*b.context.services), b.context);
    });
}

void registerIssueApprovalPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    // args: hideAppBar (false on the small screen)
    app.setPageFactory(QStringLiteral("PendingApprovalScreen"), [r](const QVariantMap&) -> QWidget* {
        return new PendingApprovalScreen(pendingApprovalDeps(*r), ScreenContext::page(r));
    });
    // args: issue (record)
    app.setPageFactory(QStringLiteral("ApproveIssueScreen"), [r](const QVariantMap& args) -> QWidget* {
        const std::optional<Issue> issue = NavigationRecords::unwrap<Issue>(args.value(QStringLiteral("issue")));
        if (!issue)
            return approvalMissingPage();
        return new ApproveIssueScreen(*issue, ApprovalDeps::fromRegistry(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ApproveMaintenanceIssueScreen"), [r](const QVariantMap& args) -> QWidget* {
        const std::optional<Issue> issue = NavigationRecords::unwrap<Issue>(args.value(QStringLiteral("issue")));
        if (!issue)
            return approvalMissingPage();
        return new ApproveMaintenanceIssueScreen(*issue, ApprovalDeps::fromRegistry(*r), ScreenContext::page(r));
    });
}
