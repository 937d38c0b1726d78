#pragma once

class ScreenPages;

// The pending-approval list and the two approval screens, desktop bodies and
// small-screen pages, once each in the page table.
void registerIssueApprovalScreens(ScreenPages& pages);
