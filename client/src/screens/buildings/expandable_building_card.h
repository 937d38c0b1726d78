#pragma once

#include "components/expandable_card.h"
#include "models/building.h"
#include "screens/buildings/building_view_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

class QLabel;

struct ExpandableBuildingCardDeps : CardPlaceLinks {
    // The small-screen map focused on a building; none: the map can't open.
    std::function<QWidget*(const QString& buildingId)> mapPage;
};

// One building of a technician's list: collapsed, the name, the place with
// the state of its coordinates and the chip of this period's periodic
// maintenance; opened, the address, the technician and the building manager
// with the buttons "Detay", "Harita" and "Rota".
class ExpandableBuildingCard : public ExpandableCard {
    Q_OBJECT
public:
    struct Texts {
        QString name;
        QString address;
        QString district;
        QString province;
    };
    // No summary: this period's count could not be read.
    ExpandableBuildingCard(Building building, Texts texts, std::optional<BuildingViewRules::PeriodicSummary> summary,
                           bool excluded,
                           std::optional<QString> technicianName, std::function<void()> onDetail,
                           ExpandableBuildingCardDeps deps, QWidget* parent = nullptr);
    ~ExpandableBuildingCard() override;

    const Building& building() const { return m_building; }
    bool coordinatesConfirmed() const;
    void showOnMap();
    OwnedTask<void> openRoute();
    QList<QUrl> routeLinks() const;

    // Views (tests).
    QLabel* placeLabel() const { return m_place; }
    QLabel* chipLabel() const { return m_chip; }
    // The detail rows' captions and values, in order.
    QList<std::pair<QString, QString>> detailRows() const;

private:
    void build(const Texts& texts, const std::optional<BuildingViewRules::PeriodicSummary>& summary, bool excluded);

    Building m_building;
    std::optional<QString> m_technicianName;
    std::function<void()> m_onDetail;
    ExpandableBuildingCardDeps m_deps;
    QList<std::pair<QString, QString>> m_rows;

    QLabel* m_place = nullptr;
    QLabel* m_chip = nullptr;
};
