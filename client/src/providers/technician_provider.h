#pragma once

#include "models/technician.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

class IUserService;

// The cached technicians of the firm, read by the lists' technician filters.
// A load within 600 s of the last successful one is served from memory unless
// it is silent.
class TechnicianProvider : public QObject {
    Q_OBJECT
public:
    explicit TechnicianProvider(IUserService& users, QObject* parent = nullptr);

    const QList<Technician>& technicians() const { return m_technicians; }
    QList<Technician> activeTechnicians() const;
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }
    // True when the list is there; false (logged) when the load failed.
    QCoro::Task<bool> loadTechnicians(bool silent = false);
    // The technician is no longer the building's: his building list and the
    // building's primary technician in the backend, then the cached list. A
    // backend failure is logged and passed on.
    QCoro::Task<void> removeFromBuilding(QString technicianId, QString buildingId);

signals:
    void changed();

private:
    IUserService& m_users;
    QList<Technician> m_technicians;
    bool m_loaded = false;
    bool m_loading = false;
    QDateTime m_loadedAt;
};
