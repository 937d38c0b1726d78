#include "screens/status_changes/status_change_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "screens/status_changes/entity_status_detail_screen.h"
#include "screens/status_changes/status_changes_dashboard.h"

#include <QJsonObject>

void registerStatusChangeDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("StatusChangesDashboard"),
                 [](const ScreenBuild& b) -> QWidget* { return new StatusChangesDashboard(b.context); });
    builders.add(QStringLiteral("EntityStatusDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        const std::optional<QVariantMap> row = b.args.map(QStringLiteral("statusChange"));
        if (!row)
            throw ScreenArgumentError(QStringLiteral("Ekran argümanı \"statusChange\" bir kayıt değil"));
        return new EntityStatusDetailScreen(QJsonObject::fromVariantMap(*row),
                                            b.args.flag(QStringLiteral("isActivation")).value_or(false), b.context);
    });
}

void registerStatusChangePages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("StatusChangesDashboard"), [r](const QVariantMap&) -> QWidget* {
        return new StatusChangesDashboard(ScreenContext::page(r));
    });
}
