#pragma once

class ScreenPages;

// The issue creation wizard, the report at the elevator and the issue hub,
// desktop bodies and pages, once each in the page table.
void registerIssueCreateScreens(ScreenPages& pages);
