#pragma once

// A screen's dependencies read from the registry by the type each pointer
// already names: the type is written once, where the dependency is declared.
//
//   takeServices(registry, deps.issues, deps.elevators);   // IIssueService*, IElevatorService*
//   takeOptionalServices(registry, deps.hooks);            // none where nothing is registered

#include "services/core/service_locator.h"

// Each pointer set, in order, to the registry's service of its own type; a
// type without an entry throws ServiceNotRegistered, as get() does.
template <typename... Service>
void takeServices(ServiceLocator& registry, Service*&... services)
{
    ((services = &registry.get<Service>()), ...);
}

// Each pointer set, in order, to the registry's service of its own type, or
// to none where the type has no entry.
template <typename... Service>
void takeOptionalServices(ServiceLocator& registry, Service*&... services)
{
    ((services = registry.tryGet<Service>()), ...);
}
