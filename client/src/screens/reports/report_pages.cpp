#include "screens/reports/report_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "screens/reports/reports_modules_screen.h"
#include "screens/reports/technician_report_screen.h"

void registerReportDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ReportsModulesScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new ReportsModulesScreen(b.context); });
    builders.add(QStringLiteral("TechnicianReportScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new TechnicianReportScreen(b.context); });
}

void registerReportPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ElevatorApp* root = &app;
    app.setPageFactory(QStringLiteral("ReportsModulesScreen"), [r, root](const QVariantMap&) -> QWidget* {
        return new ReportsModulesScreen(ScreenContext::page(r),
                                        [root](const QString& screen) { return root->createPage(screen); });
    });
    app.setPageFactory(QStringLiteral("TechnicianReportScreen"), [r](const QVariantMap&) -> QWidget* {
        return new TechnicianReportScreen(ScreenContext::page(r));
    });
}
