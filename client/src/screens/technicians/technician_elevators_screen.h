/*
 * Declares a list page that keeps the loaded elevators and the chosen filters as separate state.
 * The selection to show is worked out from those two by filteredElevators on each call, not stored
 * as a third list that could fall out of step. The filtering itself is static and gets both as
 * arguments, so it can run without a widget.
 */
#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "screens/technicians/expandable_elevator_card.h"
#include "screens/technicians/technician_page_parts.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>

#include <optional>

class CommonFilterDropdown;
class CustomSearchBar;

// The elevators given to the signed-in technician, searched, narrowed to a
// district or a label colour and sorted, each an expandable card; their
// buildings are fetched in one request so the cards can offer map and route.
class TechnicianElevatorsScreen : public Screen {
    Q_OBJECT
public:
    enum class ElevatorSort { nameAsc, nameDesc, buildingAsc, buildingDesc, dateAsc, dateDesc };
    static QList<std::pair<ElevatorSort, QString>> sortLabels();
    static QList<std::pair<LabelColor, QString>> labelTexts();

    // A default value has no search text, no district, no label and ascending name order. An unset
    // optional is a different state from a chosen empty text.
    struct Filters {
        QString search;
        std::optional<QString> district;
        std::optional<LabelColor> label;
        ElevatorSort sort = ElevatorSort::nameAsc;
    };
    // The elevators that pass the filters, in the chosen order.
    static QList<Elevator> filterElevators(const QList<Elevator>& elevators, const Filters& filters);

    explicit TechnicianElevatorsScreen(TechnicianScreenDeps deps, QWidget* parent = nullptr);
    ~TechnicianElevatorsScreen() override;

    OwnedTask<void> loadElevators();
    OwnedTask<void> prefetchBuildings();
    // Filters and sorts afresh on each call, so keep the result in a local where it is needed more
    // than once.
    QList<Elevator> filteredElevators() const { return filterElevators(m_elevators, m_filters); }
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseLabel(const std::optional<LabelColor>& label);
    void chooseSort(ElevatorSort sort);
    void resetFilters();
    void chooseMenuEntry(const QString& key);

    bool isBusy() const { return m_busy; }
    // This getter and the next three return references to members: they show later changes and end
    // with the screen.
    const QList<Elevator>& elevators() const { return m_elevators; }
    const QStringList& districts() const { return m_districts; }
    const QHash<QString, Building>& buildingCache() const { return m_cache; }
    const Filters& filters() const { return m_filters; }
    // The list is a copy, but its pointers lead to the same widgets as m_cards.
    QList<ExpandableElevatorCard*> cards() const { return m_cards; }
    CustomSearchBar* searchBar() const { return m_search; }
    CommonFilterDropdown* districtChoice() const { return m_districtChoice; }
    CommonFilterDropdown* labelChoice() const { return m_labelChoice; }
    CommonFilterDropdown* sortChoice() const { return m_sortChoice; }
    QWidget* shownBody() const;
    QString emptyText() const;

private:
    void build();
    void updateDistricts();
    void redraw();
    ExpandableElevatorCardDeps cardDeps() const;

    TechnicianScreenDeps m_deps;
    bool m_busy = false;
    int m_loads = 0;
    QList<Elevator> m_elevators;
    Filters m_filters;
    QStringList m_districts;
    QHash<QString, Building> m_cache;

    // Null until assigned, and the accessors above pass that null on.
    CustomSearchBar* m_search = nullptr;
    CommonFilterDropdown* m_districtChoice = nullptr;
    CommonFilterDropdown* m_labelChoice = nullptr;
    CommonFilterDropdown* m_sortChoice = nullptr;
    TechnicianPageParts::ListPage m_page;
    QList<ExpandableElevatorCard*> m_cards;
};

// Lets a QVariant carry the sort order. The macro has to stand at global scope, after the class
// that holds the enum.
Q_DECLARE_METATYPE(TechnicianElevatorsScreen::ElevatorSort)
