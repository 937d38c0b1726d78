#pragma once

class ScreenPages;

// The notes and agenda: the technician's list, detail, editor and agenda
// (pages), and the managers' launcher, view and assignment (desktop bodies
// and pages), once each in the page table.
void registerNoteScreens(ScreenPages& pages);
