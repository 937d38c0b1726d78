#pragma once

// The manager's building detail as its sections: each card built from what
// the detail's store holds, its buttons running the screen's actions.

#include "utils/owned_task.h"

#include <QDate>

#include <functional>

class BuildingDetailStore;
class QObject;
class QWidget;

// What the sections' buttons and rows run.
struct BuildingDetailActions {
    std::function<OwnedTask<void>()> deactivate;
    std::function<void()> edit;
    std::function<void()> openAddress;
    std::function<void()> showCalendar;
    std::function<void()> reassignManager;
    std::function<void()> openManager;
    std::function<void()> assignTechnician;
    std::function<OwnedTask<void>()> removeTechnician;
    std::function<void()> openMaintenanceHistory;
    std::function<void()> openIssueHistory;
};

class BuildingDetailSections {
public:
    struct Options {
        bool desktop = true;
        bool manager = false;
        QDate today;
    };
    // `context`: what the buttons' clicks are heard under (the screen).
    BuildingDetailSections(const BuildingDetailStore& store, QObject* context, const BuildingDetailActions& actions,
                           Options options);

    QWidget* buildingInfoCard() const;
    QWidget* periodicCard() const;
    QWidget* managerCard() const;
    QWidget* technicianSection() const;
    // The latest completed maintenances, or the latest resolved issues.
    QWidget* historyCard(bool maintenances) const;

private:
    const BuildingDetailStore& m_store;
    QObject* m_context;
    const BuildingDetailActions& m_actions;
    Options m_options;
};
