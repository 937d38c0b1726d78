#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The pending-approval list and the two approval screens in the desktop
// builder table.
void registerIssueApprovalDesktopScreens(ScreenBuilders& builders);

// The same screens as pages of the small-screen form.
void registerIssueApprovalPages(ElevatorApp& app, ServiceLocator& registry);
