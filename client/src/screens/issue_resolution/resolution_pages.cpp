/*
 * Puts one builder into the page table: it unwraps the issue from the page arguments and makes the
 * page from it, the registry's services and the build context.
 */
#include "screens/issue_resolution/resolution_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/navigation_record.h"
#include "screens/issue_resolution/resolve_issue_screen.h"
#include "services/core/service_locator.h"

#include <QLabel>

void registerIssueResolutionScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("ResolveIssueScreen"), [](const ScreenBuild& b) -> QWidget* {
        const std::optional<Issue> issue = NavigationRecords::unwrap<Issue>(b.args.values().value(QStringLiteral("issue")));
        // No issue came out of the arguments: a centred label takes the page's place.
        if (!issue) {
            auto* missing = new QLabel(QStringLiteral("Arıza bulunamadı"));
            missing->setAlignment(Qt::AlignCenter);
            return missing;
        }
        return new ResolveIssueScreen(*issue, ResolveIssueDeps::fromRegistry(*b.context.services), b.context);
    });
}
