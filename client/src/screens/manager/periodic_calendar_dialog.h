#pragma once

#include "screens/manager/building_detail_rules.h"

#include <QList>

class AppDialog;
class QWidget;

// The building's periodic maintenance calendar: a month a row, its status
// chip and its "done/counted", or the note that there is no periodic record;
// "Kapat" closes it.
AppDialog* periodicCalendarDialog(const QList<PeriodicCalendarMonth>& months, bool desktop, QWidget* parent);
