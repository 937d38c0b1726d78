#pragma once

class ElevatorApp;
class ServiceLocator;

// The renewal page that the contract details page pushes.
void registerContractRenewalPages(ElevatorApp& app, ServiceLocator& registry);
