#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The issue creation wizard, the report at the elevator and the issue hub in
// the desktop builder table.
void registerIssueCreateDesktopScreens(ScreenBuilders& builders);

// The same screens as pages.
void registerIssueCreatePages(ElevatorApp& app, ServiceLocator& registry);
