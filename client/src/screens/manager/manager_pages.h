#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct ElevatorListDeps;

// The managers' registry screens in the desktop builder table.
void registerManagerDesktopScreens(ScreenBuilders& builders);

// The pages the homes push (the elevator list of the launchers).
void registerManagerPages(ElevatorApp& app, ServiceLocator& registry);

// The elevator list's services from the registry and the root view.
ElevatorListDeps elevatorListDeps(ServiceLocator& registry);
