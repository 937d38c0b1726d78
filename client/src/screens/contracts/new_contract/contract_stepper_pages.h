#pragma once

class ScreenPages;

// The new-contract wizard's pages: "ContractStepperScreen" and its own step
// "ContractPdfStep", in the page table.
void registerContractStepperScreens(ScreenPages& pages);
