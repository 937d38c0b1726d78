#pragma once

class ScreenPages;
struct ContractDetailsDeps;

// The contract details, the desktop body and the page that the contract lists
// and notifications push, in the page table.
void registerContractDetailScreens(ScreenPages& pages);

// What the screen takes from the root view (ScreenHost).
ContractDetailsDeps contractDetailsDeps();
