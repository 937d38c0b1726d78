#pragma once

#include <memory>

class ScreenBuilders;
class ScreenPages;
class ServiceLocator;

// The role homes and the pages they push (the small screen's), the full feed
// and the module overview (the desktop's), once each in the page table.
void registerHomeScreens(ScreenPages& pages);

// The program's desktop screens, taking their services from `registry`.
std::shared_ptr<ScreenBuilders> homeDesktopScreens(ServiceLocator& registry);
