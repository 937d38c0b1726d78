#pragma once

class QLayout;

// Empties a layout whose rows are redrawn: each widget leaves at once (hidden
// and without a parent, so nothing shows or lays it out again) and is deleted
// in a later turn of the event loop, as one may be the button whose click
// asked for the redraw.
void clearAtOnce(QLayout* layout);
