#pragma once

#include "screens/issues/issue_detail_screen.h"

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The services, state holders and pages the issue detail takes from the registry.
IssueDetailDeps issueDetailDeps(ServiceLocator& registry);

// The issue detail in the desktop builder table ("IssueDetailScreen": issueId).
void registerIssueDetailDesktopScreens(ScreenBuilders& builders);

// The issue detail page ("IssueDetailScreen": issueId, onSite, isDesktop).
void registerIssueDetailPages(ElevatorApp& app, ServiceLocator& registry);
