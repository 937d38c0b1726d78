/*
 * Holds the technicians in memory and sends edits through the user service, where a technician is
 * a User with the technician role; two converters translate between the shapes. A load replaces
 * the list and stamps it for the cache check. The editing coroutines wait for the service first,
 * announce the change to the rest of the program, and then bring the list in line, either in place
 * or by reading it again. They hold a QPointer to the provider because it may be destroyed while
 * they are suspended.
 */
#include "providers/technician_provider.h"

#include "services/cache/record_changes.h"
#include "services/interfaces/i_user_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPointer>
#include <QTimer>

// Only stores the service; the list stays empty until something loads it.
TechnicianProvider::TechnicianProvider(IUserService& users, QObject* parent) : QObject(parent), m_users(users) {}

// Builds a new list on each call, in the order of the full one. The caller's copy does not follow
// later changes, so ask again after changed().
QList<Technician> TechnicianProvider::activeTechnicians() const
{
    QList<Technician> active;
    for (const Technician& t : m_technicians)
        if (t.isActive)
            active.append(t);
    return active;
}

// The age is compared in milliseconds and the limit is exclusive: with a limit of 300 seconds,
// 299999 ms is still valid and 300000 ms is not. Without a successful, non-empty load there is no
// stamp and the answer is false.
bool TechnicianProvider::isCacheValid() const
{
    return m_loaded && m_loadedAt.isValid() && m_loadedAt.msecsTo(FirmTime::now()) < kCacheSeconds * 1000;
}

// Moves the stamp back instead of touching a clock: a list loaded at 10:00:00 and aged by 60
// counts as loaded at 09:59:00. Without a stamp it does nothing.
void TechnicianProvider::ageCache(int seconds)
{
    if (m_loadedAt.isValid())
        m_loadedAt = m_loadedAt.addSecs(-seconds);
}

// Drops the validity but not the technicians: lookups go on answering from the old list until a
// load replaces it. No signal is sent.
void TechnicianProvider::clearCache()
{
    m_loaded = false;
    m_loadedAt = QDateTime();
}

// Emits even when the flag does not change. The editing methods rely on this: they alter the list
// first and then call setLoading(false), so one signal publishes both.
void TechnicianProvider::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

Technician TechnicianProvider::userToTechnician(const User& u)
{
    Technician t;
    t.id = u.id;
    t.name = u.name;
    t.phone = u.phone;
    t.email = u.email;
    t.isActive = u.isActive;
    t.primaryBuildingIds = u.buildingIds;
    t.createdAt = u.createdAt;
    t.updatedAt = u.updatedAt;
    t.certificateNumber = u.certificateNumber;
    t.identifyNumber = u.identityNumber;
    return t;
}

// Inverse of userToTechnician(), with the role fixed to technician, so a record written through it
// is stored with that role. buildingIds and identityNumber have other names on the technician's
// side; a field added to one converter usually belongs in the other too.
User TechnicianProvider::technicianToUser(const Technician& t)
{
    User u;
    u.id = t.id;
    u.email = t.email;
    u.name = t.name;
    // Restores a missing leading zero: "5551112233" becomes "05551112233". A number that already
    // starts with 0 is kept, and an empty one stays empty instead of turning into "0".
    u.phone = (!t.phone.isEmpty() && !t.phone.startsWith(QLatin1Char('0'))) ? QStringLiteral("0") + t.phone : t.phone;
    u.role = UserRole::technician;
    u.buildingIds = t.primaryBuildingIds;
    u.isActive = t.isActive;
    u.createdAt = t.createdAt;
    u.updatedAt = t.updatedAt;
    // no password of the program's choosing: the backend sends a new account a random one by SMS
    u.password = QString();
    u.identityNumber = t.identifyNumber;
    u.certificateNumber = t.certificateNumber;
    return u;
}

// The index holds only until the list is changed or replaced. After a co_await it has to be looked
// up again.
int TechnicianProvider::indexOf(const QString& id) const
{
    for (int i = 0; i < m_technicians.size(); ++i)
        if (m_technicians[i].id == id)
            return i;
    return -1;
}

// For callers that need the technician to be there: a miss is logged with the id and thrown with a
// message for the user. getTechnicianById() is the variant that tolerates a miss.
Technician TechnicianProvider::findTechnicianById(const QString& id) const
{
    const int i = indexOf(id);
    if (i >= 0)
        return m_technicians[i];
    Logger::error(QStringLiteral("TechnicianProvider - Error finding technician with ID: ") + id,
                  QStringLiteral("Exception: Teknisyen bulunamadı: ID=") + id);
    throw AppException(QStringLiteral("Teknisyen bulunamadı veya işlem sırasında hata oluştu."));
}

// A normal load may be answered from the cache and shows the loading flag; a silent one skips both
// and always asks the service. Errors are logged and reported as false, not thrown, so callers can
// await it without a try block. False also means the provider went away meanwhile.
OwnedTask<bool> TechnicianProvider::loadTechnicians(bool silent)
{
    if (!silent && isCacheValid())
        co_return true;
    QPointer<TechnicianProvider> self(this);
    // Sends the signal from the event loop instead of from inside the call, so listeners do not
    // run in the middle of the code that asked for the load. The provider is the timer's context
    // object, so the call is dropped if it is destroyed first.
    const auto notifyLater = [self] {
        QTimer::singleShot(0, self.data(), [self] {
            if (self)
                emit self->changed();
        });
    };
    // The flag is set directly because setLoading() would emit at once.
    if (!silent) {
        m_loading = true;
        notifyLater();
    }
    bool ok = false;
    try {
        const QList<User> users = co_await m_users.getUsersByRole(UserRole::technician);
        // The provider may have been deleted during the wait; past this point members are touched.
        if (!self)
            co_return false;
        QList<Technician> list;
        for (const User& u : users)
            list.append(userToTechnician(u));
        m_technicians = list;
        Logger::info(QStringLiteral("TechnicianProvider - Successfully loaded %1 technicians").arg(list.size()));
        // The user service answers an empty list for a failure too: nothing is
        // kept as valid that may be one, so the next load asks again.
        if (list.isEmpty()) {
            clearCache();
        } else {
            m_loaded = true;
            m_loadedAt = FirmTime::now();
        }
        ok = true;
    } catch (...) {
        if (!self)
            co_return false;
        Logger::error(QStringLiteral("TechnicianProvider - Error loading technicians"), std::current_exception());
    }
    // The flag has to be cleared after a failure too, or listeners would stay in the loading
    // state. A silent load never set it, and signals only when it has replaced the list.
    if (!silent) {
        m_loading = false;
        notifyLater();
    } else if (ok) {
        // Whoever asked for a technician the list did not hold yet is told.
        emit changed();
    }
    co_return ok;
}

// Never waits: a miss returns nullopt at once. If the list is empty a silent load is started as
// well, and its changed() tells the caller to ask again.
std::optional<Technician> TechnicianProvider::getTechnicianById(const QString& id)
{
    const int i = indexOf(id);
    if (i >= 0)
        return m_technicians[i];
    // A filled list that lacks the id is not reloaded, so asking for an unknown id does not cost a
    // request per lookup. The empty callback is enough because the load itself emits changed().
    if (m_technicians.isEmpty())
        QCoro::connect(loadTechnicians(true), this, [](bool) {});
    return std::nullopt;
}

// The parameter is taken by value because the coroutine goes on after the caller's statement has
// ended; a reference could dangle by then.
OwnedTask<NewAccount> TechnicianProvider::addTechnician(Technician technician)
{
    QPointer<TechnicianProvider> self(this);
    m_loading = true;
    // The exception is kept instead of leaving the catch block with it, so that the steps below
    // run for both outcomes and the loading flag is cleared before the caller sees the error.
    std::exception_ptr failure;
    // Starts as what the form supplied; only the id and the two timestamps are replaced by the
    // backend's values.
    Technician entry = technician;
    NewAccount account;
    try {
        Logger::info(QStringLiteral("TechnicianProvider - Converting technician to user"));
        const User user = technicianToUser(technician);
        Logger::info(QStringLiteral("TechnicianProvider - Calling _userService.addUser for ") + user.email);
        account = co_await m_users.addUser(user);
        if (!self)
            co_return account;
        Logger::info(QStringLiteral("TechnicianProvider - User created successfully, adding to local list"));
        // The account's id is the backend's own: read it back by the e-mail.
        const QList<User> users = co_await m_users.getUsersByRole(UserRole::technician);
        bool found = false;
        // The form's e-mail is trimmed and case is ignored, so a trailing space or a capital
        // letter does not prevent the match.
        for (const User& u : users)
            if (u.email.compare(technician.email.trimmed(), Qt::CaseInsensitive) == 0) {
                entry.id = u.id;
                entry.createdAt = u.createdAt;
                entry.updatedAt = u.updatedAt;
                found = true;
                break;
            }
        if (!found)
            Logger::warning(QStringLiteral("TechnicianProvider - New account not found in the technician list: ") +
                            technician.email);
    } catch (...) {
        failure = std::current_exception();
        Logger::error(QStringLiteral("TechnicianProvider - Error adding technician"), failure);
    }
    // Comes before the check on self: the account exists now, and other holders of technician
    // records need to know even if this provider is gone.
    if (!failure)
        RecordChanges::announce(RecordChanges::technicians);
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return account;
    }
    if (!failure)
        m_technicians.append(entry);
    setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return account;
}

OwnedTask<void> TechnicianProvider::updateTechnician(Technician technician)
{
    QPointer<TechnicianProvider> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("TechnicianProvider - Converting updated technician to user"));
        // An id the local list does not hold is refused before any request is sent.
        if (indexOf(technician.id) < 0)
            throw AppException(QStringLiteral("Güncellenecek teknisyen bulunamadı"));
        // Every field the form edits is stored, the name and identity number too.
        const User user = technicianToUser(technician);
        Logger::info(QStringLiteral("TechnicianProvider - Calling _userService.updateUser"));
        co_await m_users.updateUser(user);
        // his buildings' lists name him (and mark a deactivation)
        RecordChanges::announce(RecordChanges::technicians | RecordChanges::buildings);
        if (!self)
            co_return;
        // Looked up again because a load may have replaced the list during the wait. That is how
        // the append branch can be reached although the check above found the id.
        const int i = indexOf(technician.id);
        if (i < 0) {
            Logger::info(QStringLiteral("TechnicianProvider - Technician not found in local list, adding it"));
            m_technicians.append(technician);
        } else {
            m_technicians[i] = technician;
            Logger::info(QStringLiteral("TechnicianProvider - Technician updated in local list: ") + technician.name);
        }
        // Has to be silent: a normal load could return at once from a valid cache. A failed reload
        // is only logged there, so the update still counts as done and the local edit stands.
        co_await loadTechnicians(true);
    } catch (...) {
        failure = std::current_exception();
        Logger::error(QStringLiteral("TechnicianProvider - Error updating technician"), failure);
    }
    if (self)
        setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
}

OwnedTask<void> TechnicianProvider::removeFromBuilding(QString technicianId, QString buildingId)
{
    QPointer<TechnicianProvider> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        co_await m_users.removeFromBuilding(technicianId, buildingId);
        // Elevators are announced as well, unlike in updateTechnician().
        RecordChanges::announce(RecordChanges::technicians | RecordChanges::buildings | RecordChanges::elevators);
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
        // The service has already removed the assignment, so a problem with the local copy is only
        // logged. findTechnicianById() throws when the list lacks the technician, and the caller
        // must not take that for a failed removal.
        try {
            Technician t = findTechnicianById(technicianId);
            t.primaryBuildingIds.removeAll(buildingId);
            if (const int i = indexOf(technicianId); i >= 0)
                m_technicians[i] = t;
        } catch (...) {
            Logger::error(QStringLiteral("TechnicianProvider - Error updating local technician state after removal"),
                          std::current_exception());
        }
    }
    setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
}

OwnedTask<void> TechnicianProvider::assignToBuildingAsPrimary(QString technicianId, QString buildingId)
{
    QPointer<TechnicianProvider> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        co_await m_users.assignToBuildingAsPrimary(technicianId, buildingId);
        RecordChanges::announce(RecordChanges::technicians | RecordChanges::buildings | RecordChanges::elevators);
        const QList<User> users = co_await m_users.getUsersByRole(UserRole::technician);
        if (!self)
            co_return;
        QList<Technician> list;
        for (const User& u : users)
            list.append(userToTechnician(u));
        // The whole list is taken from the service, so changes it made to other technicians show
        // up too. The cache stamp is not renewed here.
        m_technicians = list;
        const int i = indexOf(technicianId);
        // A technician missing from the fresh list fails the call, whereas a missing building on a
        // technician that was found is only logged.
        if (i < 0)
            throw AppException(QStringLiteral("Assigned technician not found in refreshed list"));
        if (!m_technicians[i].primaryBuildingIds.contains(buildingId))
            Logger::error(QStringLiteral("TechnicianProvider - Building ") + buildingId +
                          QStringLiteral(" not found in technician's building IDs after assignment"));
    } catch (...) {
        failure = std::current_exception();
        Logger::error(QStringLiteral("TechnicianProvider - Error assigning technician as primary"), failure);
    }
    if (self)
        setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
}

// Reports failure in the returned object instead of throwing: callers have to test "success" and
// can read "error".
OwnedTask<QJsonObject> TechnicianProvider::transferBuildingsBulk(QStringList buildingIds, QString fromTechnicianId,
                                                                    QString toTechnicianId)
{
    QPointer<TechnicianProvider> self(this);
    setLoading(true);
    QJsonObject result;
    try {
        result = co_await m_users.transferTechnicianBuildingsBulk(buildingIds, fromTechnicianId, toTechnicianId);
        // A missing or non-boolean "success" reads as false, so an unexpected answer is treated as
        // a failed transfer and nothing is announced.
        if (result.value(QStringLiteral("success")).toBool())
            RecordChanges::announce(RecordChanges::technicians | RecordChanges::buildings | RecordChanges::elevators);
        if (!self)
            co_return result;
        if (result.value(QStringLiteral("success")).toBool()) {
            // Goes through QVariant because QJsonValue::toString() gives an empty text for a
            // number; this way a count of 3 is logged as "3".
            Logger::info(QStringLiteral("TechnicianProvider - Successfully transferred %1 buildings")
                             .arg(result.value(QStringLiteral("transferred_count")).toVariant().toString()));
            Logger::info(QStringLiteral("TechnicianProvider - %1 elevators updated")
                             .arg(result.value(QStringLiteral("total_elevators_updated")).toVariant().toString()));
            co_await loadTechnicians(true);
            Logger::info(QStringLiteral("TechnicianProvider - Transfer completed and data refreshed"));
        } else {
            Logger::error(QStringLiteral("TechnicianProvider - Transfer failed: ") +
                          result.value(QStringLiteral("error")).toString());
        }
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianProvider - Error transferring buildings"), std::current_exception());
        // Gives an exception the same shape as a refusal by the service, so callers need one check
        // for both.
        result = QJsonObject{{QStringLiteral("success"), false},
                             {QStringLiteral("error"), Logger::errorText(std::current_exception())}};
    }
    if (self)
        setLoading(false);
    co_return result;
}
