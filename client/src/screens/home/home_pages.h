#pragma once

#include <memory>

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;

// The desktop frame's screens with the homes' own: the full feed and the
// module overview.
std::shared_ptr<ScreenBuilders> homeDesktopScreens(ServiceLocator& registry);

// The role homes and the pages they push, in the root view's page table.
void registerHomePages(ElevatorApp& app, ServiceLocator& registry);
