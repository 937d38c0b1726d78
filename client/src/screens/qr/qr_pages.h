#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The QR label screen and the QR location log in the desktop builder table.
void registerQrDesktopScreens(ScreenBuilders& builders);

// The same two as pages of their own (small screen, or pushed from a page).
void registerQrPages(ElevatorApp& app, ServiceLocator& registry);
