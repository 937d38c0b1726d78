/*
 * Opens the label screen as the desktop route or as a pushed page, and turns a failure of either
 * way into a log entry and a message at the caller.
 */
#include "screens/qr/qr_print_service.h"

#include "layouts/screen_host.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "utils/logger.h"

#include <QPointer>

QRPrintService& QRPrintService::instance()
{
    static QRPrintService service;
    return service;
}

void QRPrintService::printQRCode(QWidget* context, const Elevator& elevator, bool isDesktop)
{
    // Navigation may destroy the calling widget, so the handler below asks this pointer before it
    // shows a message there.
    QPointer<QWidget> caller(context);
    try {
        Logger::info(QStringLiteral("QR kod ekranı açılıyor..."));
        ScreenHost* app = ScreenHost::current();
        if (!app)
            throw std::runtime_error("no root view");
        if (isDesktop) {
            app->routeProvider().navigateToQRPrint(elevator);
        } else {
            // A page needs a stack around the caller; without one the throw leads to the same
            // message as other failures.
            PageNavigator* pages = PageNavigator::of(context);
            if (!pages)
                throw std::runtime_error("no page stack");
            // The builder in registerQrScreens reads the record under "elevator", so the key must
            // stay the same in both places.
            pages->push(app->createPage(QStringLiteral("QRPrintScreen"),
                                        {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)},
                                         {QStringLiteral("isDesktop"), false}}));
        }
        Logger::info(QStringLiteral("QR kod ekranı başarıyla açıldı"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR kod ekranı açma hatası"), e);
        if (caller)
            SnackBar::info(caller, QStringLiteral("QR kod ekranı açılırken bir hata oluştu"));
    }
}
