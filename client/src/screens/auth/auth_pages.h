#pragma once

class CustomerService;
class ScreenPages;
class ServiceLocator;

// The customer facade of the profile pages, one for the registry; the entry
// is added at the first use when start-up has not made it.
CustomerService& profileCustomerService(ServiceLocator& registry);

// The sign-in, diagnostics, profile and contact pages (the start pages open
// them by name, the homes push them by name), the managers' profile and the
// contact editor of the desktop frame, once each in the page table.
void registerAuthScreens(ScreenPages& pages);
