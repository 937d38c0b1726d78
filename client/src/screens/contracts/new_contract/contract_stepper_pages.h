#pragma once

class ElevatorApp;
class ServiceLocator;

// The new-contract wizard's pages: "ContractStepperScreen" and its own step
// "ContractPdfStep".
void registerContractStepperPages(ElevatorApp& app, ServiceLocator& registry);
