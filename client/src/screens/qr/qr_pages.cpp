#include "screens/qr/qr_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "screens/qr/qr_location_intelligence_screen.h"
#include "screens/qr/qr_print_screen.h"

void registerQrDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("QRPrintScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new QRPrintScreen(b.args.requireRecord<Elevator>(QStringLiteral("elevator")), b.context);
    });
    builders.add(QStringLiteral("QRLocationIntelligenceScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new QRLocationIntelligenceScreen(b.context); });
}

void registerQrPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    // as pages both run in their small-screen form with an app bar
    app.setPageFactory(QStringLiteral("QRPrintScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new QRPrintScreen(StateReader(args).requireRecord<Elevator>(QStringLiteral("elevator")),
                                 ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("QRLocationIntelligenceScreen"), [r](const QVariantMap&) -> QWidget* {
        return new QRLocationIntelligenceScreen(ScreenContext::page(r));
    });
}
