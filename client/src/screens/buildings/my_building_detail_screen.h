#pragma once

#include "components/detail_sections.h"
#include "layouts/screen.h"
#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "screens/buildings/building_view_rules.h"
#include "screens/buildings/my_buildings_screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class BlockService;
class BuildingService;
class DataCacheService;
class ElevatorService;
class IElevatorService;
class IIssueService;
class MaintenanceService;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class AppBarWithActions;
class TechnicianProvider;

struct MyBuildingDetailDeps {
    BuildingService* buildings = nullptr;
    BlockService* blocks = nullptr;
    IElevatorService* elevators = nullptr;
    DataCacheService* cache = nullptr;
    MaintenanceService* maintenances = nullptr;
    IIssueService* issues = nullptr;
    AuthProvider* auth = nullptr;
    // the building manager's: the technicians his page names
    TechnicianProvider* technicians = nullptr;
    // Pages pushed over the detail, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
};

// One of the signed-in user's buildings. As a technician sees it: its
// record, this month's periodic maintenance counted from the elevators, its
// building manager, the five latest completed maintenances and resolved
// issues and its elevators by block; the primary technician adds an elevator
// outside the contract and hands the building to another building manager.
// As its building manager sees it, read only: its record, this month's
// periodic maintenance, its technician and its elevators by block.
class MyBuildingDetailScreen : public Screen {
    Q_OBJECT
public:
    // The technician's page reads the building of the given id; the building
    // manager's shows the given one until then.
    MyBuildingDetailScreen(MyBuildingsOf of, Building building, MyBuildingDetailDeps deps, QWidget* parent = nullptr);
    ~MyBuildingDetailScreen() override;

    OwnedTask<void> loadBuilding();
    OwnedTask<void> loadRecentHistory();

    // The signed-in user is the building's primary technician.
    bool isPrimaryTechnician() const;
    BuildingViewRules::PeriodicView periodic() const;
    // The building manager's technician card.
    std::optional<BuildingViewRules::TechnicianContact> technician() const;

    void navigateToEditBuilding();
    void reassignBuildingManager();
    void addElevator();
    void openHistory(const QString& screen);

    const std::optional<Building>& building() const { return m_building; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    const QString& errorMessage() const { return m_errorMessage; }
    const std::optional<QList<Elevator>>& elevators() const { return m_elevators; }
    const std::optional<QList<BuildingViewRules::ElevatorGroup>>& groups() const { return m_groups; }
    // "Blok Sayısı": the loaded blocks; before they are, the building manager's
    // recorded number, the technician's 0.
    int blockCount() const;
    const std::optional<QList<Maintenance>>& recentMaintenances() const { return m_recentMaintenances; }
    const std::optional<QList<Issue>>& recentIssues() const { return m_recentIssues; }
    bool isLoadingHistory() const { return m_historyLoading; }
    int historyLoads() const { return m_historyLoads; }
    // The shown page's texts (tests and screenshots read them).
    QStringList shownTexts() const;
    QWidget* content() const { return m_content; }
    AppBarWithActions* appBar() const { return m_appBar; }
    QPushButton* button(const QString& objectName) const;

protected:
    void onFirstFrame() override;

private:
    bool forTechnician() const { return m_of == MyBuildingsOf::technician; }
    void build();
    QWidget* buildTechnicianParts();
    void redraw();
    void fillContent();
    QWidget* buildingCard();
    QWidget* periodicCard();
    QWidget* managerCard();
    // The recent maintenances' and issues' cards: their texts, names and rows.
    struct RecentCard {
        QString title;
        QString icon;
        QString name;
        QString allName;
        QString history; // the page of all of them
        QList<DetailRelatedRow> rows;
        QString emptyIcon;
        QString emptyText;
    };
    QWidget* recentCard(RecentCard card);
    QWidget* maintenancesCard();
    QWidget* issuesCard();
    QWidget* elevatorSection();
    QWidget* elevatorCard(const Elevator& elevator);
    QWidget* ownerBuildingCard();
    QWidget* technicianCard();
    QWidget* ownerElevatorSection();
    QWidget* ownerElevatorRow(const Elevator& elevator);
    void push(const QString& screen, const QVariantMap& args, std::function<void(const QVariant&)> onResult = {});

    MyBuildingsOf m_of;
    QString m_names; // the prefix of the widgets' names
    QString m_buildingId;
    MyBuildingDetailDeps m_deps;
    std::unique_ptr<ElevatorService> m_elevatorService;
    std::optional<Building> m_building;
    bool m_loading = true;
    bool m_error = false;
    QString m_errorMessage;
    std::optional<QList<Elevator>> m_elevators;
    std::optional<QList<Block>> m_blocks;
    std::optional<QList<BuildingViewRules::ElevatorGroup>> m_groups;
    std::optional<QList<Maintenance>> m_recentMaintenances;
    std::optional<QList<Issue>> m_recentIssues;
    bool m_historyLoading = false;
    int m_historyLoads = 0;

    AppBarWithActions* m_appBar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
};
