#pragma once

class ElevatorApp;
class ServiceLocator;

// The wizard's elevator and review steps, and the pages that open the wizard
// for an existing customer.
void registerContractElevatorReviewPages(ElevatorApp& app, ServiceLocator& registry);
