#include "screens/issue_resolution/resolution_pages.h"

#include "app/elevator_app.h"
#include "navigation/navigation_record.h"
#include "screens/issue_resolution/resolve_issue_screen.h"
#include "services/core/service_locator.h"

#include <QLabel>

void registerIssueResolutionPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ResolveIssueScreen"), [r](const QVariantMap& args) -> QWidget* {
        const std::optional<Issue> issue = NavigationRecords::unwrap<Issue>(args.value(QStringLiteral("issue")));
        if (!issue) {
            auto* missing = new QLabel(QStringLiteral("Arıza bulunamadı"));
            missing->setAlignment(Qt::AlignCenter);
            return missing;
        }
        return new ResolveIssueScreen(*issue, ResolveIssueDeps::fromRegistry(*r), ScreenContext::page(r));
    });
}
