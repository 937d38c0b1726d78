#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The reports hub and the technician report in the desktop builder table.
void registerReportDesktopScreens(ScreenBuilders& builders);

// The same two as small-screen pages.
void registerReportPages(ElevatorApp& app, ServiceLocator& registry);
