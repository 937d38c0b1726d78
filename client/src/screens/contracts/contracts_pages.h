#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
struct ContractsListDeps;

// The contracts list in the desktop builder table.
void registerContractListDesktopScreens(ScreenBuilders& builders);

// The contract list pages other screens push: the list, the technician's
// hub and a building manager's contracts.
void registerContractListPages(ElevatorApp& app, ServiceLocator& registry);

// The contract list screens' services from the registry and the root view.
ContractsListDeps contractsListDeps(ServiceLocator& registry);
