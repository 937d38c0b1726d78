#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The pages of the notes and agenda: the technician's list, detail, editor
// and agenda, and the managers' launcher, view and assignment.
void registerNotePages(ElevatorApp& app, ServiceLocator& registry);
// The managers' note screens in the desktop frame.
void registerNoteDesktopScreens(ScreenBuilders& builders);
