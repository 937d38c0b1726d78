#pragma once

class ScreenPages;

// The issue resolution as a page: "ResolveIssueScreen" with {"issue": the
// wrapped Issue record}, in the page table.
void registerIssueResolutionScreens(ScreenPages& pages);
