/*
 * Declares the building page and the set of services it is given. The private methods build the
 * page once and refill it after a change, while the public accessors expose the loaded state and
 * the content widget. Elevators, groups and block count are written by loadBuilding alone.
 */
#pragma once

#include "layouts/screen.h"
#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "screens/buildings/building_view_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class BlockService;
class BuildingService;
class DataCacheService;
class ElevatorService;
class IElevatorService;
class QStackedLayout;
class QVBoxLayout;
class TechnicianProvider;

// The screen uses these pointers without deleting them, so they have to outlive it. A load needs
// the first four; technicians may stay null, and the technician lookup then gets an empty list.
struct CustomerBuildingDetailDeps {
    BuildingService* buildings = nullptr;
    BlockService* blocks = nullptr;
    IElevatorService* elevators = nullptr;
    DataCacheService* cache = nullptr;
    TechnicianProvider* technicians = nullptr;
    // Makes a page from a screen name and its arguments. When unset, clicking an elevator opens
    // nothing.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
};

// A building manager's read-only page of one of his buildings: its record,
// this month's periodic maintenance, its technician and its elevators by block.
class CustomerBuildingDetailScreen : public Screen {
    Q_OBJECT
public:
    CustomerBuildingDetailScreen(Building building, CustomerBuildingDetailDeps deps, QWidget* parent = nullptr);
    ~CustomerBuildingDetailScreen() override;

    OwnedTask<void> loadBuilding();
    BuildingViewRules::PeriodicView periodic() const;
    std::optional<BuildingViewRules::TechnicianContact> technician() const;
    // "Blok Sayısı": the groups once loaded, else the recorded number.
    int blockCount() const;

    const Building& building() const { return m_building; }
    bool isLoading() const { return m_loading; }
    const std::optional<QList<Elevator>>& elevators() const { return m_elevators; }
    const std::optional<QList<BuildingViewRules::ElevatorGroup>>& groups() const { return m_groups; }
    QStringList shownTexts() const;
    QWidget* content() const { return m_content; }

protected:
    void onFirstFrame() override;

private:
    void build();
    void redraw();
    QWidget* buildingCard();
    QWidget* technicianCard();
    QWidget* elevatorSection();
    QWidget* elevatorRow(const Elevator& elevator);

    // Starts as the building handed in and is replaced by the loaded record.
    Building m_building;
    CustomerBuildingDetailDeps m_deps;
    std::unique_ptr<ElevatorService> m_elevatorService;
    bool m_loading = false;
    // Has no value until a load has succeeded, which differs from holding an empty list.
    std::optional<QList<Elevator>> m_elevators;
    std::optional<QList<BuildingViewRules::ElevatorGroup>> m_groups;
    std::optional<int> m_loadedBlocks;

    // Set once by build; redraw uses them without null checks.
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
};
