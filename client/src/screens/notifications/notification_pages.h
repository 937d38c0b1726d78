#pragma once

class ScreenPages;

// The notification screens: the user's list, sending to technicians with its
// log, and the SMS and e-mail settings, desktop bodies and pages, once each in
// the page table.
void registerNotificationScreens(ScreenPages& pages);
