#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The paper-contract import: the customer choice and the import stepper, as
// pushed pages (small screen) and as desktop screens of the import route.
void registerContractImportPages(ElevatorApp& app, ServiceLocator& registry);
void registerContractImportDesktopScreens(ScreenBuilders& builders);
