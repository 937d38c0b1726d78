#pragma once

class ScreenPages;

// The issue list screens and the issue list pages other screens push, once
// each in the page table.
void registerIssueScreens(ScreenPages& pages);
