#pragma once

#include "models/technician.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class IUserService;
struct NewAccount;

// The firm's technicians in memory, deactivated ones too (the technician
// list shows them), and the operations on their accounts and buildings.
// Whoever offers technicians for new work takes activeTechnicians. A load
// within 600 s of the last successful one is served from memory unless it is
// silent.
class TechnicianProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kCacheSeconds = 600;

    explicit TechnicianProvider(IUserService& users, QObject* parent = nullptr);

    const QList<Technician>& technicians() const { return m_technicians; }
    QList<Technician> activeTechnicians() const;
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }
    bool isCacheValid() const;
    // True when the list is there; false (logged) when the load failed.
    OwnedTask<bool> loadTechnicians(bool silent = false);
    // The technician of the list, at once; on an empty list a silent load starts.
    std::optional<Technician> getTechnicianById(const QString& id);

    // A new account with a random initial password; the answer says where
    // that password went. The list entry takes the id the backend gave the
    // account.
    OwnedTask<NewAccount> addTechnician(Technician technician);
    OwnedTask<void> updateTechnician(Technician technician);
    // The technician is no longer the building's: his building list and the
    // building's primary technician in the backend, then the cached list. A
    // backend failure is logged and passed on.
    OwnedTask<void> removeFromBuilding(QString technicianId, QString buildingId);
    OwnedTask<void> assignToBuildingAsPrimary(QString technicianId, QString buildingId);
    // The service's result map; never fails.
    OwnedTask<QJsonObject> transferBuildingsBulk(QStringList buildingIds, QString fromTechnicianId,
                                                   QString toTechnicianId);
    void clearCache();

    static Technician userToTechnician(const User& user);
    static User technicianToUser(const Technician& technician);

    // Tests: moves the last load back in time.
    void ageCache(int seconds);

signals:
    void changed();

private:
    void setLoading(bool loading);
    Technician findTechnicianById(const QString& id) const;
    int indexOf(const QString& id) const;

    IUserService& m_users;
    QList<Technician> m_technicians;
    bool m_loaded = false;
    bool m_loading = false;
    QDateTime m_loadedAt;
};
