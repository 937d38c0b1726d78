#pragma once

class ScreenPages;

// The wizard's elevator and review steps, and the pages that open the wizard
// for an existing customer, in the page table.
void registerContractElevatorReviewScreens(ScreenPages& pages);
