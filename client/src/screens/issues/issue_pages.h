#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The issue list screens in the desktop builder table.
void registerIssueDesktopScreens(ScreenBuilders& builders);

// The issue list pages other screens push.
void registerIssuePages(ElevatorApp& app, ServiceLocator& registry);
