#pragma once

class CustomerService;
class ElevatorApp;
class Preferences;
class ScreenBuilders;
class ServiceLocator;
class UserSettingsService;

// The registry's user settings and the customer facade of the profile pages;
// the entries are added when start-up has not made them.
UserSettingsService& profileSettingsService(ServiceLocator& registry);
CustomerService& profileCustomerService(ServiceLocator& registry);

// The sign-in, diagnostics, profile and contact pages in the root view's page
// table (the start pages open them by name, the homes push them by name).
void registerAuthPages(ElevatorApp& app, ServiceLocator& registry, Preferences& preferences);

// The managers' profile and the contact editor in the desktop frame; they
// reach the running root view's registry and holder when they are built.
void registerAuthDesktopScreens(ScreenBuilders& builders);
