#pragma once

class ScreenPages;

// The QR label screen and the QR location log, desktop bodies and pages of
// their own (small screen, or pushed from a page), in the page table.
void registerQrScreens(ScreenPages& pages);
