/*
 * Connects the screen areas to the layouts by letting each area add its pages to one program-wide
 * table. registerScreenAreas is the entry: on its first call it hands the table to registerAreas,
 * and the areas' register functions do the rest. A new area needs its header included here and a
 * call in registerAreas; without the call its screens are missing from the table, and nothing in
 * this code reports it.
 */
#include "app/screen_areas.h"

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
#include "screens/contracts/contract_renewal_pages.h"
#include "screens/contracts/new_contract/contract_elevator_review_pages.h"
#include "screens/contracts/new_contract/contract_form_steps_pages.h"
#include "screens/contracts/new_contract/contract_stepper_pages.h"
#include "screens/issue_resolution/resolution_pages.h"
#include "screens/maintenance_run/maintenance_run_pages.h"
#include "screens/onsite/onsite_pages.h"

namespace {
// Every screen area registers each of its screens once in the page table
// (layouts/screen_pages.h), for the desktop body and the small-screen page
// alike. The name is the one the body table (layouts/desktop_body.cpp) gives
// the screen, and b.args holds the arguments it names there. A route whose
// screen has no desktop body shows its title over an empty body.
void registerAreas(ScreenPages& pages)
{
    // Plain calls tie each area in by name. Registering through static objects in the areas' own
    // sources would instead depend on an initialisation order that C++ leaves open between
    // translation units.
    registerTechnicianScreens(pages);
    registerContractListScreens(pages);
    registerCustomerScreens(pages);
    registerAuthScreens(pages);
    registerHomeScreens(pages);
    registerManagerScreens(pages);
    registerBuildingScreens(pages);
    registerBuildingViewScreens(pages);
    registerChatScreens(pages);
    registerReportScreens(pages);
    registerStatusChangeScreens(pages);
    registerMapScreens(pages);
    registerMaintenanceScreens(pages);
    registerMaintenanceRunScreens(pages);
    registerIssueScreens(pages);
    registerIssueResolutionScreens(pages);
    registerIssueApprovalScreens(pages);
    registerIssueCreateScreens(pages);
    registerIssueDetailScreens(pages);
    registerContractDetailScreens(pages);
    registerContractRenewalScreens(pages);
    registerContractElevatorReviewScreens(pages);
    registerContractImportScreens(pages);
    registerContractFormStepScreens(pages);
    registerContractStepperScreens(pages);
    registerQrScreens(pages);
    registerOnSiteScreens(pages);
    registerNoteScreens(pages);
    registerNotificationDetailScreens(pages);
    registerImportScreens(pages);
    registerNotificationScreens(pages);
}
} // namespace

void registerScreenAreas()
{
    // A function-local static is initialised once, even when two threads arrive together: the
    // second waits until the table is filled. If an area's registration throws, the static counts
    // as not initialised, and the next call runs the areas again from the first, on the partly
    // filled table.
    [[maybe_unused]] static const bool registered = [] {
        registerAreas(ScreenPages::program());
        return true;
    }();
}
