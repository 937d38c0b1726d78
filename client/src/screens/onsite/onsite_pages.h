#pragma once

#include "screens/qr/qr_scanner_service.h"

#include <QCoroTask>

class ScreenHost;
class ScreenPages;
struct ElevatorActionsDeps;
class ServiceLocator;

// The pages of the work at an elevator: the on-site elevator page, its
// maintenance and issue pages, and the read-only elevator detail, in the page table.
void registerOnSiteScreens(ScreenPages& pages);

// The on-site page's coordinate check and correction: the backend's answer
// for the building, and the correction dialog.
void setOnSiteCoordinateHooks(ElevatorActionsDeps& deps, ServiceLocator* registry);

// What a scan (or an opened label link) needs, up to the on-site page.
QRScanDeps onSiteScanDeps(ScreenHost& host, ServiceLocator& registry);
// The label link "/asansor-qr": validated like a scan, the session started,
// the on-site page opened above the first page.
QCoro::Task<void> openOnSiteFromLink(ScreenHost* app, QString link);
