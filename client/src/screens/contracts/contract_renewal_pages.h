#pragma once

class ScreenPages;

// The renewal page that the contract details page pushes, in the page table.
void registerContractRenewalScreens(ScreenPages& pages);
