/*
 * Enters the import screens and the system-tools menu in the page table under their string names.
 * The menu screen also receives two callbacks, which look up the host and the signed-in user when
 * called, not at registration.
 */
#include "screens/import/import_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "screens/import/excel_bulk_import_screen.h"
#include "screens/import/excel_multi_import_screen.h"
#include "screens/import/system_tools_modules_screen.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"

namespace {

SystemToolsModulesScreen::SessionUser importSessionUser(ServiceLocator* registry)
{
    // Captures the bare pointer, so the registry must outlive the returned function. The client is
    // fetched anew on each call, which lets a later sign-in or sign-out show.
    return [registry]() -> std::optional<QString> {
        BackendClient* client = registry ? registry->tryGet<BackendClient>() : nullptr;
        if (!client)
            return std::nullopt;
        const std::optional<BackendUser> user = client->auth().currentUser();
        // Both a session and a user are needed; with either one lacking, the answer is no user.
        if (!client->auth().currentSession() || !user)
            return std::nullopt;
        return user->id;
    };
}

SystemToolsModulesScreen::PageFactory importPageFactory()
{
    return [](const QString& screen, const QVariantMap& args) -> QWidget* {
        // Without a current host the factory yields null, so the caller has to expect that.
        ScreenHost* app = ScreenHost::current();
        return app ? app->createPage(screen, args) : nullptr;
    };
}

} // namespace

void registerImportScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("ExcelBulkImportScreen"),
                  [](const ScreenBuild& b) -> QWidget* { return new ExcelBulkImportScreen(b.context); });
    pages.addBoth(QStringLiteral("ExcelMultiImportScreen"),
                  [](const ScreenBuild& b) -> QWidget* { return new ExcelMultiImportScreen(b.context); });
    pages.addBoth(QStringLiteral("SystemToolsModulesScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SystemToolsModulesScreen(b.context, importPageFactory(), importSessionUser(b.context.services));
    });
}
