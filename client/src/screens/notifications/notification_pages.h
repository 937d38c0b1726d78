#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The notification pages: the user's list, sending to technicians with its
// log, and the SMS and e-mail settings.
void registerNotificationPages(ElevatorApp& app, ServiceLocator& registry);
// The managers' notification and messaging screens in the desktop frame.
void registerNotificationDesktopScreens(ScreenBuilders& builders);
