#pragma once

#include "models/technician.h"
#include "services/maps/building_map_rules.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class BackendClient;
class IRealtimeChangeChannels;
class QJsonObject;
class RealtimeConnectionManager;
class RealtimeSubscription;

// The technicians' last positions a manager's map shows: read once, then
// each position's change while the map is open, under a channel the
// connection supervisor joins again after a lost connection. The desktop
// names them from the active technicians it is given; the small screen asks
// the profiles for each name it does not know.
class TechnicianPositionStore : public QObject {
    Q_OBJECT
public:
    struct Deps {
        BackendClient* client = nullptr;
        IRealtimeChangeChannels* realtime = nullptr;
        RealtimeConnectionManager* supervisor = nullptr;
    };

    TechnicianPositionStore(Deps deps, bool desktop, QObject* parent = nullptr);
    ~TechnicianPositionStore() override;

    QString channelName() const;
    // The active technicians the desktop's positions are named from.
    void setKnownTechnicians(const QList<Technician>& technicians) { m_known = technicians; }
    // The changes followed (again, if they were) and the positions read.
    void startTracking();
    // A change's new row: its technician's position replaced.
    void takeUpdate(const QJsonObject& row);

    bool isSubscribed() const { return m_channel != nullptr; }
    const QList<TechnicianLocationMarker>& markers() const { return m_markers; }

signals:
    void changed();

private:
    OwnedTask<void> load();
    OwnedTask<void> lookUpName(QString technicianId);

    Deps m_deps;
    bool m_desktop = true;
    QList<Technician> m_known;
    QList<TechnicianLocationMarker> m_markers;
    QHash<QString, QString> m_names;
    std::unique_ptr<RealtimeSubscription> m_channel;
};
