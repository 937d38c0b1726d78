#pragma once

#include "models/manager_route.h"
#include "navigation/navigation_entry.h"

#include <QList>
#include <QString>

class RouteProvider;

// The page header of the manager desktop for the current route and entry.
struct DesktopHeaderState {
    enum class Action { issuePdf, maintenancePdf, chatCall };
    QString title;
    QString icon; // Material icon name
    bool showBack = false;
    bool showRefresh = false;
    QList<Action> actions;
};

DesktopHeaderState resolveDesktopHeader(ManagerRoute route, const NavigationEntry* entry, int currentIndex,
                                        const RouteProvider& routes);
