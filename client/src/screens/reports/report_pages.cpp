/*
 * Enters two screens in the page table as factories, which build a new widget on each call. The
 * hub needs separate desktop and page factories because its page form must be able to open further
 * pages.
 */
#include "screens/reports/report_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "screens/reports/reports_modules_screen.h"
#include "screens/reports/technician_report_screen.h"

void registerReportScreens(ScreenPages& pages)
{
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("ReportsModulesScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* { return new ReportsModulesScreen(b.context); },
        .page = [](const ScreenBuild& b) -> QWidget* {
            ScreenHost* root = ScreenPages::hostOf(b);
            // The host is captured as a raw pointer and used at each tap, so it must outlive the
            // screen.
            return new ReportsModulesScreen(b.context, [root](const QString& screen) { return root->createPage(screen); });
        }});
    pages.addBoth(QStringLiteral("TechnicianReportScreen"),
                  [](const ScreenBuild& b) -> QWidget* { return new TechnicianReportScreen(b.context); });
}
