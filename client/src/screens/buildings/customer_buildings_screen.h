/*
 * Declares the list page and the services it works with. The three filter methods each store their
 * value and redraw, after which the resulting buildings, the visible view and the technician lines
 * can be read back.
 */
#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "screens/buildings/building_view_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class CommonFilterDropdown;
class CustomSearchBar;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class TechnicianProvider;

// The screen uses these pointers without deleting them, so they have to outlive it. The first
// three are needed together to load anything; technicians may be null.
struct CustomerBuildingsDeps {
    ICustomerService* customers = nullptr;
    EdgeFunctionService* functions = nullptr;
    DataCacheService* cache = nullptr;
    TechnicianProvider* technicians = nullptr;
    // The building manager's building detail; none: nothing opens.
    std::function<QWidget*(const Building& building)> detailPage;
};

// The building manager's own buildings: searched, narrowed to a district and
// sorted, each a card with its elevator count, place, address and technician.
class CustomerBuildingsScreen : public Screen {
    Q_OBJECT
public:
    CustomerBuildingsScreen(QString customerId, CustomerBuildingsDeps deps, QWidget* parent = nullptr);
    ~CustomerBuildingsScreen() override;

    OwnedTask<void> loadBuildings();
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseSort(BuildingViewRules::BuildingSort sort);
    void openDetail(const Building& building);

    const QList<Building>& buildings() const { return m_buildings; }
    QList<Building> shownBuildings() const;
    const QStringList& districts() const { return m_districts; }
    bool isLoading() const { return m_loading; }
    QWidget* shownBody() const;
    // The technician lines of the shown cards, in order.
    QStringList technicianLines() const;

protected:
    void onFirstFrame() override;

private:
    void build();
    void redraw();
    void updateTechnicianLines();
    QWidget* buildingCard(const Building& building);

    QString m_customerId;
    CustomerBuildingsDeps m_deps;
    std::shared_ptr<CustomerService> m_service;
    // The full list from the last successful load, before filtering.
    QList<Building> m_buildings;
    bool m_loading = false;
    // Not reset by a reload, so search text, district and sort order apply to the new list too.
    BuildingViewRules::ListFilters m_filters;
    QStringList m_districts;

    // Set once by build, which has to run before a filter method or a load is called.
    CommonFilterDropdown* m_districtChoice = nullptr;
    CommonFilterDropdown* m_sortChoice = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_emptyView = nullptr;
    QWidget* m_listView = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    // One entry for each card in the list, in display order. The labels belong to the cards, so
    // the entries must be cleared when the cards are removed, or updateTechnicianLines would write
    // to deleted labels.
    QList<std::pair<Building, QLabel*>> m_lines;
};
