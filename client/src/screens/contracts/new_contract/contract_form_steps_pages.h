#pragma once

class ScreenPages;

// The customer and building steps of the contract wizard, built by name with
// the page's contract form in the arguments ("contractForm"), in the page table.
void registerContractFormStepScreens(ScreenPages& pages);
