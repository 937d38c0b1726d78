#pragma once

#include "layouts/screen.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class IElevatorService;
class IMaintenanceService;
class IUserService;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

struct MaintenanceAssignmentDeps {
    IMaintenanceService* maintenances = nullptr;
    IUserService* users = nullptr;
    IElevatorService* elevators = nullptr;
};

// A manager hands one waiting maintenance to a technician: a summary of the
// maintenance, the technicians to pick from (the one who holds it already
// can't be picked again) and "Bakımı Ata". The page closes with true once
// the assignment is written.
class MaintenanceAssignmentScreen : public Screen {
    Q_OBJECT
public:
    MaintenanceAssignmentScreen(QString maintenanceId, MaintenanceAssignmentDeps deps, const ScreenContext& context,
                                QWidget* parent = nullptr);

    OwnedTask<void> loadData();
    OwnedTask<void> assignMaintenance();
    void selectTechnician(const QString& userId);
    bool isAlreadyAssigned(const User& user) const;

    const std::optional<Maintenance>& maintenance() const { return m_maintenance; }
    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const QList<User>& technicians() const { return m_technicians; }
    const std::optional<User>& selectedTechnician() const { return m_selected; }
    bool isLoading() const { return m_isLoading; }
    QPushButton* assignButton() const { return m_assign; }
    // The summary's rows, label -> value, in order (tests).
    QList<QPair<QString, QString>> summaryRows() const;

private:
    void rebuild();
    QWidget* buildSummary();
    QWidget* buildTechnicians();
    void close(bool result);

    QString m_maintenanceId;
    MaintenanceAssignmentDeps m_deps;
    std::optional<Maintenance> m_maintenance;
    std::optional<Elevator> m_elevator;
    QList<User> m_technicians;
    std::optional<User> m_selected;
    bool m_isLoading = true;
    QList<QPair<QString, QString>> m_rows;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_notFound = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    QPushButton* m_assign = nullptr;
};
