#include "providers/technician_provider.h"

#include "services/interfaces/i_user_service.h"
#include "utils/logger.h"

#include <QPointer>
#include <QTimer>

TechnicianProvider::TechnicianProvider(IUserService& users, QObject* parent) : QObject(parent), m_users(users) {}

QList<Technician> TechnicianProvider::activeTechnicians() const
{
    QList<Technician> active;
    for (const Technician& t : m_technicians)
        if (t.isActive)
            active.append(t);
    return active;
}

QCoro::Task<bool> TechnicianProvider::loadTechnicians(bool silent)
{
    if (!silent && m_loaded && m_loadedAt.secsTo(QDateTime::currentDateTime()) < 600)
        co_return true;
    QPointer<TechnicianProvider> self(this);
    const auto notifyLater = [self] {
        QTimer::singleShot(0, self.data(), [self] {
            if (self)
                emit self->changed();
        });
    };
    if (!silent) {
        m_loading = true;
        notifyLater();
    }
    bool ok = false;
    try {
        const QList<User> users = co_await m_users.getTechnicians();
        if (!self)
            co_return false;
        QList<Technician> list;
        for (const User& u : users) {
            Technician t;
            t.id = u.id;
            t.name = u.name;
            t.phone = u.phone;
            t.email = u.email;
            t.isActive = u.isActive;
            list.append(t);
        }
        m_technicians = list;
        m_loaded = true;
        m_loadedAt = QDateTime::currentDateTime();
        ok = true;
    } catch (...) {
        if (!self)
            co_return false;
        Logger::error(QStringLiteral("TechnicianProvider - Error loading technicians"), std::current_exception());
    }
    if (!silent) {
        m_loading = false;
        notifyLater();
    } else if (ok) {
        emit changed();
    }
    co_return ok;
}

QCoro::Task<void> TechnicianProvider::removeFromBuilding(QString technicianId, QString buildingId)
{
    QPointer<TechnicianProvider> self(this);
    m_loading = true;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await m_users.removeFromBuilding(technicianId, buildingId);
    } catch (...) {
        failure = std::current_exception();
        Logger::error(QStringLiteral("TechnicianProvider - Error removing technician from building"), failure);
    }
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (!failure) {
        try {
            for (Technician& t : m_technicians)
                if (t.id == technicianId)
                    t.primaryBuildingIds.removeAll(buildingId);
        } catch (...) {
            Logger::error(QStringLiteral("TechnicianProvider - Error updating local technician state after removal"),
                          std::current_exception());
        }
    }
    m_loading = false;
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}
