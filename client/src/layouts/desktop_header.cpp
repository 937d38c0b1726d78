/*
 * Works out the page header's title, icon, buttons and actions without touching a widget. The
 * route's own title and icon are set first; the entry may then add an export action on a detail
 * screen, or replace title and icon in a conversation.
 */
#include "layouts/desktop_header.h"

#include "navigation/navigation_record.h"
#include "providers/route_provider.h"

DesktopHeaderState resolveDesktopHeader(ManagerRoute route, const NavigationEntry* entry, int currentIndex,
                                        const RouteProvider& routes)
{
    DesktopHeaderState header;
    header.title = ManagerRoutes::title(route);
    header.icon = ManagerRoutes::icon(route);
    // Index 0 has nothing before it to go back to.
    header.showBack = currentIndex > 0;
    header.showRefresh = route == ManagerRoute::dashboard;
    if (!entry)
        return header;

    if (entry->screenType() == ScreenTypes::detail) {
        if (route == ManagerRoute::issues && routes.hasIssuePdfExport())
            header.actions.append(DesktopHeaderState::Action::issuePdf);
        if (route == ManagerRoute::maintenance && routes.hasMaintenancePdfExport())
            header.actions.append(DesktopHeaderState::Action::maintenancePdf);
    }
    if (route == ManagerRoute::chat && entry->screenType() == ScreenTypes::conversation) {
        const QVariant title = entry->screenData().value(QStringLiteral("conversationTitle"));
        const QVariant group = entry->screenData().value(QStringLiteral("isGroup"));
        // A missing flag counts as a one-to-one chat, which gets the call action and, if the title
        // is not empty, the person icon.
        const bool isGroup = NavigationRecords::isPresent(group) && group.toBool();
        if (NavigationRecords::isPresent(title) && !title.toString().isEmpty()) {
            header.title = title.toString();
            header.icon = isGroup ? QStringLiteral("group") : QStringLiteral("person");
        }
        // Shown even while the conversation has registered no call action.
        if (!isGroup)
            header.actions.append(DesktopHeaderState::Action::chatCall);
    }
    return header;
}
