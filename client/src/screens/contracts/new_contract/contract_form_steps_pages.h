#pragma once

class ElevatorApp;
class ServiceLocator;

// The customer and building steps of the contract wizard, built by name with
// the page's contract form in the arguments ("contractForm").
void registerContractFormStepPages(ElevatorApp& app, ServiceLocator& registry);
