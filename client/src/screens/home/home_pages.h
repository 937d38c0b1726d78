#pragma once

#include <memory>

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The homes' desktop screens: the full feed and the module overview.
void registerHomeDesktopScreens(ScreenBuilders& builders);

// The program's desktop screens, taking their services from `registry`.
std::shared_ptr<ScreenBuilders> homeDesktopScreens(ServiceLocator& registry);

// The role homes and the pages they push, in the root view's page table.
void registerHomePages(ElevatorApp& app, ServiceLocator& registry);
