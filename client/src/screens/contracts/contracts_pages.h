#pragma once

class ScreenPages;
class ServiceLocator;
struct ContractsListDeps;

// The contract list screens, once each: the list (a desktop body and a
// page), the technician's hub and a building manager's contracts (pages).
void registerContractListScreens(ScreenPages& pages);

// The contract list screens' services from the registry and the program's root view (ScreenHost).
ContractsListDeps contractsListDeps(ServiceLocator& registry);
