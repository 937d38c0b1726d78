/*
 * Registers the factories that build the status-change dashboard and the entity status detail. The
 * dashboard needs only the screen context, while the detail takes its row from the page arguments
 * and throws when that row is absent.
 */
#include "screens/status_changes/status_change_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "screens/status_changes/entity_status_detail_screen.h"
#include "screens/status_changes/status_changes_dashboard.h"

#include <QJsonObject>

void registerStatusChangeScreens(ScreenPages& pages)
{
    // The dashboard is also the small-screen page the reports hub pushes.
    pages.addBoth(QStringLiteral("StatusChangesDashboard"),
                  [](const ScreenBuild& b) -> QWidget* { return new StatusChangesDashboard(b.context); });
    pages.addDesktop(QStringLiteral("EntityStatusDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        const std::optional<QVariantMap> row = b.args.map(QStringLiteral("statusChange"));
        if (!row)
            throw ScreenArgumentError(QStringLiteral("Ekran argümanı \"statusChange\" bir kayıt değil"));
        // Without an isActivation flag the row is shown as a deactivation.
        return new EntityStatusDetailScreen(QJsonObject::fromVariantMap(*row),
                                            b.args.flag(QStringLiteral("isActivation")).value_or(false), b.context);
    });
}
