#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The Excel imports and the system-tools menu: desktop screens and pages.
void registerImportDesktopScreens(ScreenBuilders& builders);
void registerImportPages(ElevatorApp& app, ServiceLocator& registry);
