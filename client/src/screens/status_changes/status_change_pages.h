#pragma once

class ScreenPages;

// The status-change dashboard (desktop body and the page the reports hub
// pushes) and the entity status detail, once each in the page table.
void registerStatusChangeScreens(ScreenPages& pages);
