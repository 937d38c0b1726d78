/*
 * Fills the page table with the approval list and the two approval screens, each built from the
 * services and arguments in a ScreenBuild. Opening an issue from the list goes back through the
 * same table: the list's callback wraps the issue as a record under "issue" and asks the host for
 * a page by name, and that page's builder unwraps it. The screen names and the "issue" key used
 * here therefore have to match on both sides.
 */
#include "screens/issues/approval/approval_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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
    // The host is looked up once, while the list is being built; without one, approvalPage keeps
    // its default. The lambda holds the raw host pointer, so it may run only while that host
    // exists.
    if (ScreenHost* app = ScreenHost::current())
        deps.approvalPage = [app](const Issue& issue) {
            // An issue whose detectedDuringMaintenanceId is "m1" opens the maintenance screen; one
            // where it is unset or empty opens the plain one.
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

// args: issue (record); the desktop frame shows a missing one as its
// argument error, a page as a short text.
template <typename ApprovalScreen>
ScreenPages::Plain approvalEntry(const QString& name)
{
    return {.name = name,
            .desktop = [](const ScreenBuild& b) -> QWidget* {
                return new ApprovalScreen(b.args.requireRecord<Issue>(QStringLiteral("issue")),
                                  ApprovalDeps::fromRegistry(*b.context.services), b.context);
            },
            .page = [](const ScreenBuild& b) -> QWidget* {
                const std::optional<Issue> issue =
                    NavigationRecords::unwrap<Issue>(b.args.values().value(QStringLiteral("issue")));
                // The screen's constructor takes an issue, not an optional, so a missing record
                // has to be caught before construction.
                if (!issue)
                    return approvalMissingPage();
                return new ApprovalScreen(*issue, ApprovalDeps::fromRegistry(*b.context.services), b.context);
            }};
}

} // namespace

void registerIssueApprovalScreens(ScreenPages& pages)
{
    // args: hideAppBar (false on the small screen)
    pages.addBoth(QStringLiteral("PendingApprovalScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new PendingApprovalScreen(pendingApprovalDeps(*b.context.services), b.context);
    });
    pages.add(approvalEntry<ApproveIssueScreen>(QStringLiteral("ApproveIssueScreen")));
    pages.add(approvalEntry<ApproveMaintenanceIssueScreen>(QStringLiteral("ApproveMaintenanceIssueScreen")));
}
