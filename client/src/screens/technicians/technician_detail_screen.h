#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/manager_activity_item.h"
#include "models/technician.h"
#include "screens/technicians/technician_detail_sections.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class DetailPage;
class TechnicianDetailStore;

// One technician for a manager: the data, the figures of the current month,
// performance figures, the buildings of which he is the primary technician
// and his latest activities; the edit and the bulk transfer start here.
class TechnicianDetailScreen : public Screen {
    Q_OBJECT
public:
    TechnicianDetailScreen(TechnicianScreenDeps deps, QString technicianId, std::optional<Technician> technician,
                           const ScreenContext& context, QWidget* parent = nullptr);
    ~TechnicianDetailScreen() override;

    const QString& technicianId() const { return m_technicianId; }
    // The input record, else the provider's record of that id.
    std::optional<Technician> shownTechnician() const;
    bool isLoading() const { return m_isLoading; }
    bool isLoadingActivities() const;
    bool isLoadingFigures() const;
    const std::optional<QString>& activitiesError() const;
    const QList<ManagerActivityItem>& recentActivities() const;
    int resolvedIssueCount() const;
    int newBuildingsThisMonth() const;
    int removedBuildingsThisMonth() const;
    int periodicMaintenanceTotal() const;
    int periodicMaintenanceCompleted() const;
    int completedMaintenances() const;
    const QList<Building>& technicianBuildings() const;

    OwnedTask<void> loadData();
    OwnedTask<void> loadTechnicianRecentActivities();
    OwnedTask<void> loadMonthlyStatistics();
    OwnedTask<void> loadPeriodicMaintenanceStatistics();
    OwnedTask<double> calculateBuildingTotalFee(Building building);
    void editTechnician();
    OwnedTask<void> transferBuildings();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    QDateTime now() const;
    void restoreState();
    void redraw();
    TechnicianDetailSections sections() const;
    QWidget* buildDesktopContent();
    QWidget* buildMobileContent();
    QString monthTitle() const;

    TechnicianScreenDeps m_deps;
    QString m_technicianId;
    std::optional<Technician> m_technician;
    TechnicianDetailStore* m_store = nullptr;
    TechnicianDetailActions m_actions;
    bool m_isLoading = true;

    DetailPage* m_page = nullptr;
};
