#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "providers/lists/list_store.h"
#include "providers/lists/maintenance_history_store.h"
#include "providers/lists/maintenance_elevators.h"

#include <QDateTime>
#include <QHash>

#include <optional>

// One building's completed maintenances as the backend filters them (the
// technician, the dates, the type, the parts), the technicians to choose
// from, and the names of the rows' elevators.
class BuildingMaintenanceHistoryStore : public ListStore {
    Q_OBJECT
public:
    // The history's own services.
    using Deps = MaintenanceHistoryStore::Deps;
    // What the backend filters by.
    struct Query {
        std::optional<QString> technicianId;
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
        std::optional<QString> maintenanceType; // "periodic", "repair"; anything else: every type
        std::optional<QString> partsReplaced;   // "with_parts", "without_parts"; anything else: all
    };

    BuildingMaintenanceHistoryStore(QString buildingId, Deps deps, QObject* parent = nullptr);

    const QList<User>& technicians() const { return m_technicians; }
    const QHash<QString, Elevator>& elevators() const { return m_names->elevators(); }
    // The elevator's name, "Yükleniyor..." until its lookup answers.
    QString elevatorName(const QString& elevatorId) const;
    // Reads sent to the backend for the list.
    int loads() const { return m_loads; }

    // The technicians; a failure is logged and leaves none.
    OwnedTask<void> loadTechnicians();
    // The building's maintenances the query lets through (the whole last day);
    // their elevators' names are asked after.
    OwnedTask<QList<Maintenance>> read(Query query);
    // The names of every elevator of `rows`, read before an export.
    OwnedTask<void> completeNames(QList<Maintenance> rows);

private:
    QString m_buildingId;
    Deps m_deps;
    QList<User> m_technicians;
    MaintenanceElevators* m_names = nullptr;
    int m_loads = 0;
};
