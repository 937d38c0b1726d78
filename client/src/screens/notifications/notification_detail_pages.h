#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The notification detail: a pushed page of the small-screen form and the
// body of the desktop frame (and of the feed's detail dialog).
void registerNotificationDetailPages(ElevatorApp& app, ServiceLocator& registry);
void registerNotificationDetailDesktopScreens(ScreenBuilders& builders);
