#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct ContractDetailsDeps;

// The contract details in the desktop builder table.
void registerContractDetailDesktopScreens(ScreenBuilders& builders);

// The contract details page that the contract lists and notifications push.
void registerContractDetailPages(ElevatorApp& app, ServiceLocator& registry);

// What the screen takes from the root view.
ContractDetailsDeps contractDetailsDeps();
