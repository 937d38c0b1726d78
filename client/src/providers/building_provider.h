#pragma once

#include "models/building.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

class IBuildingService;

// Every building of the firm, for the technician screens (a technician's
// buildings, the building assignment). Listeners hear `changed` whenever the
// loading flag turns; each successful load replaces the list.
class BuildingProvider : public QObject {
    Q_OBJECT
public:
    explicit BuildingProvider(IBuildingService& buildings, QObject* parent = nullptr);

    const QList<Building>& buildings() const { return m_buildings; }
    bool isLoading() const { return m_loading; }

    // Ends when the load has; a failure is logged and keeps the list.
    OwnedTask<void> loadBuildings();
    // Sets the building's technician and loads the list again; a failure
    // throws "Failed to update building technician: <error>".
    OwnedTask<void> updateBuildingTechnician(QString buildingId, std::optional<QString> technicianId);

signals:
    void changed();

private:
    void setLoading(bool loading);
    static void logError(const QString& message, const QString& error);

    IBuildingService& m_service;
    QList<Building> m_buildings;
    bool m_loading = false;
};
