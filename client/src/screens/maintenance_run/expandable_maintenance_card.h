#pragma once

#include "components/expandable_card.h"
#include "enums/label_color.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class IBuildingService;
class ServiceLocator;
class IElevatorService;
class QLabel;

struct ExpandableMaintenanceCardDeps : CardPlaceLinks {
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    // Pages pushed over the list ("MaintenanceDetailScreen",
    // "elevator/ElevatorDetailScreen", "ElevatorMapScreenMobile"); none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;

    static ExpandableMaintenanceCardDeps fromRegistry(ServiceLocator& registry);
};

// What the list gives each card.
struct ExpandableMaintenanceCardEntry {
    Maintenance maintenance;
    QString buildingName;
    QString elevatorName;
    QString address;
    QString district;
    QString serialNumber;
    std::optional<LabelColor> labelColor;
    bool isOffSeason = false;      // placeholder whose elevator needs no visit this month
    std::optional<int> sequenceNumber; // periodic visits: number in the list from 1
    // "Detay"; none: the maintenance detail, or the elevator's read-only
    // detail for a placeholder.
    std::function<void(const Maintenance&)> onTap;
};

// One entry of the technician's month: a stored visit or a placeholder
// ("pending_" id) of an elevator still to be done. Collapsed: status icon,
// title, date, status chip and, for placeholders, why it is left out; opened:
// the elevator and building, the building's manager (the building is read at
// the first opening), the period, the notes and "Detay", "Harita", "Rota".
class ExpandableMaintenanceCard : public ExpandableCard {
    Q_OBJECT
public:
    ExpandableMaintenanceCard(ExpandableMaintenanceCardEntry entry, ExpandableMaintenanceCardDeps deps,
                              QWidget* parent = nullptr);
    ~ExpandableMaintenanceCard() override;

    const Maintenance& maintenance() const { return m_entry.maintenance; }
    bool isVirtual() const;
    bool isLoadingBuilding() const { return m_loadingBuilding; }
    const std::optional<Building>& building() const { return m_building; }
    int buildingLoads() const { return m_buildingLoads; }

    QString statusText() const;
    QColor statusColor() const;
    QString statusIcon() const;
    QString titleText() const;
    static QString monthName(int month);

    OwnedTask<void> loadBuilding();
    void showOnMap();
    void openRoute();
    QList<QUrl> routeLinks() const;
    // "Detay" without a list callback.
    OwnedTask<void> openDetail();

    // Views (tests).
    QLabel* titleLabel() const { return m_title; }
    QLabel* statusChip() const { return m_chip; }
    QLabel* labelLine() const { return m_labelLine; }
    QLabel* offSeasonLine() const { return m_offSeasonLine; }
    QLabel* numberBadge() const { return m_number; }
    QLabel* buildingRow() const { return m_buildingRow; }
    QLabel* periodRow() const { return m_periodRow; }
    QWidget* notesBox() const { return m_notesBox; }

protected:
    void expansionToggled(bool open) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void update();
    void detail();

    ExpandableMaintenanceCardEntry m_entry;
    ExpandableMaintenanceCardDeps m_deps;
    std::optional<Elevator> m_elevator;
    std::optional<Building> m_building;
    bool m_loadingBuilding = false;
    int m_buildingLoads = 0;

    QLabel* m_icon = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_chip = nullptr;
    QLabel* m_labelLine = nullptr;
    QLabel* m_offSeasonLine = nullptr;
    QLabel* m_buildingRow = nullptr;
    QLabel* m_periodRow = nullptr;
    QWidget* m_notesBox = nullptr;
};
