#pragma once

class ScreenPages;

// The reports hub and the technician report, desktop bodies and small-screen
// pages, once each in the page table.
void registerReportScreens(ScreenPages& pages);
