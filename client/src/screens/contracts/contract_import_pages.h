#pragma once

class ScreenPages;

// The paper-contract import: the customer choice and the import stepper, as
// pushed pages (small screen) and as desktop screens of the import route,
// once each in the page table.
void registerContractImportScreens(ScreenPages& pages);
