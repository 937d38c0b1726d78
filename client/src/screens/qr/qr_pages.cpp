/*
 * Enters the two QR screens in the page table by name, with a lambda for each that builds the
 * widget from a ScreenBuild.
 */
#include "screens/qr/qr_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/state_reader.h"
#include "screens/qr/qr_location_intelligence_screen.h"
#include "screens/qr/qr_print_screen.h"

void registerQrScreens(ScreenPages& pages)
{
    // as pages both run in their small-screen form with an app bar
    pages.addBoth(QStringLiteral("QRPrintScreen"), [](const ScreenBuild& b) -> QWidget* {
        // The arguments must hold an Elevator under the key "elevator"; QRPrintService wraps it
        // that way.
        return new QRPrintScreen(b.args.requireRecord<Elevator>(QStringLiteral("elevator")), b.context);
    });
    pages.addBoth(QStringLiteral("QRLocationIntelligenceScreen"),
                  [](const ScreenBuild& b) -> QWidget* { return new QRLocationIntelligenceScreen(b.context); });
}
