#pragma once

// Fills the layouts' page table (ScreenPages::program) with every screen
// area's pages; the program calls it once at start, before any page or
// desktop body is built (a second call does nothing). The layouts know no
// screen: the table is all they read.
void registerScreenAreas();
