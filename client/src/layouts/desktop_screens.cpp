#include "layouts/screen_builders.h"
#include "layouts/screen_pages.h"
#include "screens/auth/auth_pages.h"
#include "screens/buildings/building_view_pages.h"
#include "screens/chat/chat_pages.h"
#include "screens/contracts/contracts_pages.h"
#include "screens/contracts/contract_details_pages.h"
#include "screens/contracts/contract_import_pages.h"
#include "screens/customers/customer_pages.h"
#include "screens/home/home_pages.h"
#include "screens/import/import_pages.h"
#include "screens/maintenance/maintenance_pages.h"
#include "screens/issues/issue_detail_pages.h"
#include "screens/issues/issue_pages.h"
#include "screens/issues/approval/approval_pages.h"
#include "screens/issues/issue_create_pages.h"
#include "screens/manager/building_pages.h"
#include "screens/manager/manager_pages.h"
#include "screens/qr/qr_pages.h"
#include "screens/maps/map_pages.h"
#include "screens/notifications/notification_pages.h"
#include "screens/notes/notes_pages.h"
#include "screens/notifications/notification_detail_pages.h"
#include "screens/reports/report_pages.h"
#include "screens/status_changes/status_change_pages.h"
#include "screens/technicians/technicians_pages.h"

// One line per desktop screen, added by the change that builds the screen.
// The name is the one the body table (layouts/desktop_body.cpp) gives the
// screen, and b.args holds the arguments it names there, for example:
//
//   builders.add("ElevatorDetailScreen", [](const ScreenBuild& b) -> QWidget* {
//       return new ElevatorDetailScreen(b.args.requireRecord<Elevator>("elevator"),
//                                       b.context.service<ElevatorService>(), b.context);
//   });
//
// A route whose screen is not listed shows its title over an empty body.
// An area on the page table (layouts/screen_pages.h) registers each screen
// once there, for the desktop body and the small-screen page alike.
void registerScreenPages(ScreenPages& pages)
{
    registerTechnicianScreens(pages);
    registerContractListScreens(pages);
    registerCustomerScreens(pages);
}

ScreenPages& ScreenPages::program()
{
    static ScreenPages* table = [] {
        auto* t = new ScreenPages;
        registerScreenPages(*t);
        return t;
    }();
    return *table;
}

void registerDesktopScreens(ScreenBuilders& builders)
{
    ScreenPages::program().addDesktopBuilders(builders);
    registerAuthDesktopScreens(builders);
    registerHomeDesktopScreens(builders);
    registerManagerDesktopScreens(builders);
    registerBuildingDesktopScreens(builders);
    registerBuildingViewDesktopScreens(builders);
    registerChatDesktopScreens(builders);
    registerReportDesktopScreens(builders);
    registerStatusChangeDesktopScreens(builders);
    registerMapDesktopScreens(builders);
    registerMaintenanceDesktopScreens(builders);
    registerIssueDesktopScreens(builders);
    registerIssueApprovalDesktopScreens(builders);
    registerIssueCreateDesktopScreens(builders);
    registerIssueDetailDesktopScreens(builders);
    registerContractDetailDesktopScreens(builders);
    registerContractImportDesktopScreens(builders);
    registerQrDesktopScreens(builders);
    registerNoteDesktopScreens(builders);
    registerNotificationDetailDesktopScreens(builders);
    registerImportDesktopScreens(builders);
    registerNotificationDesktopScreens(builders);
}
