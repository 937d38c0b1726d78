#pragma once

// The twelve months as a wrapping row of chips ("Ocak" ... "Aralık"), each
// named month1 ... month12; the chosen ones in the brand colour (property
// "chosen"), the others grey. A row that wraps: a fixed grid cut the longer
// names in a narrow dialog.

#include <QList>

class QWidget;

QWidget* monthChips(const QList<int>& chosen);
