#pragma once

class ScreenPages;
class ServiceLocator;
struct ElevatorListDeps;

// The managers' registry screens and the pages the homes push (the elevator
// list of the launchers), once each in the page table.
void registerManagerScreens(ScreenPages& pages);

// The elevator list's services from the registry and the root view (ScreenHost).
ElevatorListDeps elevatorListDeps(ServiceLocator& registry);
