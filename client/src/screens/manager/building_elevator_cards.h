#pragma once

// The manager's building detail's "Asansörler" section: the building's
// elevators in their block groups, on the desktop as a grid of tiles, on the
// small screen as a column of cards; a tap opens the elevator.

#include "screens/buildings/building_view_rules.h"

#include <QList>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;
struct Elevator;

struct BuildingElevatorSection {
    const std::optional<QList<Elevator>>& elevators;
    const QList<BuildingViewRules::ElevatorGroup>& groups;
    bool desktop = true;
    int gridColumns = 3;         // the desktop grid's tiles in a row
    QPushButton* add = nullptr;  // the header's add button; none: not offered
    std::function<void(const Elevator&)> open;
};
QWidget* buildingElevatorSection(const BuildingElevatorSection& section);
