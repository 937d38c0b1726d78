#pragma once

#include "screens/issues/issue_detail_screen.h"

class ScreenPages;
class ServiceLocator;

// The services, state holders and pages the issue detail takes from the registry.
IssueDetailDeps issueDetailDeps(ServiceLocator& registry);

// The issue detail, desktop body ("IssueDetailScreen": issueId) and page
// (issueId, onSite, isDesktop), in the page table.
void registerIssueDetailScreens(ScreenPages& pages);
