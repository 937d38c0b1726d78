#pragma once

// The issue detail as its sections: each card built from what the detail's
// store holds, its buttons running the screen's actions.

#include "models/checklist_item.h"
#include "utils/owned_task.h"

#include <QString>

#include <functional>

class DetailCard;
class IssueDetailStore;
class Screen;
class QWidget;

// What the sections' buttons run.
struct IssueDetailActions {
    std::function<OwnedTask<void>()> retry;
    std::function<OwnedTask<void>()> startRepair;
    std::function<OwnedTask<void>()> updateCosts;
    std::function<void()> openMaintenance;
};

class IssueDetailSections {
public:
    struct Options {
        bool desktop = true;
        // A building manager opened the screen: no end time in the summary.
        bool openedByBuildingManager = false;
        bool mayEditCosts = false;
        bool updatingCosts = false;
    };
    IssueDetailSections(const IssueDetailStore& store, Screen* screen, const IssueDetailActions& actions,
                        Options options);

    DetailCard* summaryCard() const;
    DetailCard* elevatorCard() const; // none without the elevator
    DetailCard* checklistCard() const; // none without items
    DetailCard* notesCard() const;
    DetailCard* costCard() const; // none where the issue shows no costs
    DetailCard* mobilePhotosCard() const;
    DetailCard* desktopPhotosCard() const;
    DetailCard* maintenanceCard() const; // none without the source maintenance
    DetailCard* customerCard() const;
    // The small screen's failed load, and the repair's start at the elevator.
    QWidget* errorView() const;
    QWidget* repairBar() const;

    // The technician's name, or what stands in for it.
    static QString technicianText(const IssueDetailStore& store);

private:
    // Over the screen: the tile that opens it lives longer than the sections.
    static void showChecklistItemDetails(Screen* screen, const ChecklistItem& item);

    const IssueDetailStore& m_store;
    Screen* m_screen;
    const IssueDetailActions& m_actions;
    Options m_options;
};
