#pragma once

#include "components/expandable_card.h"
#include "models/building.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QUrl>

#include <functional>
#include <optional>

class IBuildingService;
class QLabel;
class QPushButton;

struct ExpandableElevatorCardDeps : CardPlaceLinks {
    // Loads the building when the list has not supplied it.
    IBuildingService* buildings = nullptr;
    // The small-screen map focused on a building; none: the map can't open.
    std::function<QWidget*(const QString& buildingId)> mapPage;
};

// One elevator of the technician's list: folded, the label colour, the name
// and the building; unfolded, this month's periodic maintenance state, the
// main data, the building manager and the "Detay", "Harita" and "Rota" actions.
class ExpandableElevatorCard : public ExpandableCard {
    Q_OBJECT
public:
    ExpandableElevatorCard(Elevator elevator, std::function<void()> onTap, std::optional<Building> building,
                           ExpandableElevatorCardDeps deps, QWidget* parent = nullptr);
    ~ExpandableElevatorCard() override;

    struct Status {
        QString text;
        QColor color;
    };
    // This month's maintenance state of an elevator at the given local time.
    static Status maintenanceStatus(const Elevator& elevator, const QDateTime& now);
    static QString elevatorName(const Elevator& elevator);
    static QColor labelColor(LabelColor label);
    static QString typeText(ElevatorType type);

    const Elevator& elevator() const { return m_elevator; }
    const std::optional<Building>& building() const { return m_building; }
    bool isLoadingBuilding() const { return m_loadingBuilding; }
    // The list rebuilt with a building: taken when the card holds none.
    void offerBuilding(const std::optional<Building>& building);
    OwnedTask<void> loadBuilding();
    void showOnMap();
    void openRoute();
    QList<QUrl> routeLinks() const;

    QLabel* statusLabel() const { return m_status; }
    QList<std::pair<QString, QString>> detailRows() const { return m_rows; }

protected:
    void expansionToggled(bool open) override;

private:
    void build();

    Elevator m_elevator;
    std::function<void()> m_onTap;
    std::optional<Building> m_building;
    ExpandableElevatorCardDeps m_deps;
    bool m_loadingBuilding = false;
    QList<std::pair<QString, QString>> m_rows;

    QLabel* m_status = nullptr;
};
