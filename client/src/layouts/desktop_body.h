#pragma once

#include "models/manager_route.h"
#include "navigation/navigation_entry.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// What the master layout shows as its body for a route and its current
// navigation entry: the body table of the manager desktop. The screen is
// named by its class; its arguments are named as the screen takes them.
struct DesktopBody {
    enum class Kind {
        dashboard, // the dashboard content the manager home handed in
        screen,    // the named screen
        fallback,  // a record is missing: a progress indicator, then navigate
    };
    Kind kind = Kind::dashboard;
    QString screen;
    // Screens with the same name and identity are one screen; empty: none.
    QString identity;
    QVariantMap args;
    // The screen looks up a new IssueService made for this build.
    bool withIssueService = false;
    // Created inside a new ContractFormProvider that lives as long as it.
    bool withContractFormProvider = false;
    std::optional<ManagerRoute> fallbackRoute;
};

struct DesktopBodyInputs {
    // Id of the user the backend client reports as signed in (empty: none).
    std::function<QString()> signedInUserId;
    // A new random version-4 UUID (the new maintenance's id, at every build).
    std::function<QString()> newUuid;
};

DesktopBody resolveDesktopBody(ManagerRoute route, const NavigationEntry* entry, const DesktopBodyInputs& inputs);
