#include "screens/import/import_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "screens/import/excel_bulk_import_screen.h"
#include "screens/import/excel_multi_import_screen.h"
#include "screens/import/system_tools_modules_screen.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"

namespace {

SystemToolsModulesScreen::SessionUser importSessionUser(ServiceLocator* registry)
{
    return [registry]() -> std::optional<QString> {
        BackendClient* client = registry ? registry->tryGet<BackendClient>() : nullptr;
        if (!client)
            return std::nullopt;
        const std::optional<BackendUser> user = client->auth().currentUser();
        if (!client->auth().currentSession() || !user)
            return std::nullopt;
        return user->id;
    };
}

SystemToolsModulesScreen::PageFactory importPageFactory()
{
    return [](const QString& screen, const QVariantMap& args) -> QWidget* {
        ElevatorApp* app = ElevatorApp::instance();
        return app ? app->createPage(screen, args) : nullptr;
    };
}

} // namespace

void registerImportDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ExcelBulkImportScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new ExcelBulkImportScreen(b.context); });
    builders.add(QStringLiteral("ExcelMultiImportScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new ExcelMultiImportScreen(b.context); });
    builders.add(QStringLiteral("SystemToolsModulesScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SystemToolsModulesScreen(b.context, importPageFactory(), importSessionUser(b.context.services));
    });
}

void registerImportPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ExcelBulkImportScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ExcelBulkImportScreen(ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ExcelMultiImportScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ExcelMultiImportScreen(ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("SystemToolsModulesScreen"), [r](const QVariantMap&) -> QWidget* {
        return new SystemToolsModulesScreen(ScreenContext::page(r), importPageFactory(), importSessionUser(r));
    });
}
