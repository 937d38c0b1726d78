#pragma once

class ScreenPages;

// The Excel imports and the system-tools menu, desktop bodies and pages, once
// each in the page table.
void registerImportScreens(ScreenPages& pages);
