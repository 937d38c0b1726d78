#pragma once

class ScreenPages;

// The field building views' pages (the technician's buildings and building
// detail, the building manager's buildings and building detail) and the
// add-elevator screen, once each in the page table.
void registerBuildingViewScreens(ScreenPages& pages);
