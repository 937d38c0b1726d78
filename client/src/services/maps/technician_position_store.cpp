/*
 * Keeps one list of technician markers, filled by a full read and then changed row by row from
 * realtime events. startTracking() subscribes, registers itself with the supervisor as the way to
 * reconnect, and starts load(). Both load() and takeUpdate() name their markers through m_names,
 * which outlives reloads. The desktop fills it from the technicians it was given, the small form
 * from the profiles table. changed() tells the views to read markers() again.
 */
#include "services/maps/technician_position_store.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/realtime_change_channels.h"
#include "services/realtime_connection_manager.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <exception>

namespace Rules = BuildingMapRules;

namespace {

const QString kTpsFallbackName = QStringLiteral("Teknisyen");

QString tpsPrefix(bool desktop)
{
    return desktop ? QStringLiteral("Bina haritası: ") : QStringLiteral("Bina haritası (Mobile): ");
}

} // namespace

TechnicianPositionStore::TechnicianPositionStore(Deps deps, bool desktop, QObject* parent)
    : QObject(parent), m_deps(deps), m_desktop(desktop)
{
}

TechnicianPositionStore::~TechnicianPositionStore()
{
    if (m_channel) {
        m_channel->unsubscribe();
        m_channel.reset();
    }
    // also without a channel of its own (a technician's map): a name not
    // registered is ignored, and the other form's name stays
    if (m_deps.supervisor)
        m_deps.supervisor->unregisterChannel(channelName());
}

QString TechnicianPositionStore::channelName() const
{
    return m_desktop ? QStringLiteral("technician_locations") : QStringLiteral("technician_locations_mobile");
}

// Also runs as the supervisor's reconnect step, so it must bear being called repeatedly. Without a
// realtime service it returns before the read too, and the list stays empty.
void TechnicianPositionStore::startTracking()
{
    if (!m_deps.realtime)
        return;
    PostgresChangesFilter changes;
    changes.table = QStringLiteral("technician_locations");
    // The callbacks below can outlive this store; the guarded pointer turns null when it is
    // destroyed, where a plain this would dangle.
    QPointer<TechnicianPositionStore> self(this);
    // The old subscription is ended before a new one is made under the same channel name.
    if (m_channel)
        m_channel->unsubscribe();
    m_channel = m_deps.realtime->subscribeToChanges(channelName(), changes, [self](const QJsonObject& payload) {
        if (!self)
            return;
        // Other events, a deletion among them, change nothing here: that marker stays until the
        // next load().
        const QString event = payload.value("eventType").toString();
        if (event == QLatin1String("INSERT") || event == QLatin1String("UPDATE"))
            self->takeUpdate(payload.value("new").toObject());
    });
    if (m_deps.supervisor) {
        // Copied, because the log text is chosen by it when the store itself is already gone.
        const bool desktop = m_desktop;
        m_deps.supervisor->registerChannel(channelName(), [self, desktop] {
            if (!self) {
                Logger::warning(desktop ? QStringLiteral("ElevatorMapScreen: Widget unmounted, skipping technician "
                                                         "locations reconnection")
                                        : QStringLiteral("ElevatorMapScreenMobile: Widget unmounted, skipping technician "
                                                         "locations reconnection"));
                return;
            }
            Logger::info(desktop ? QStringLiteral("Reinitializing technician locations realtime subscription")
                                 : QStringLiteral("Reinitializing technician locations realtime subscription (mobile)"));
            // The whole start is repeated, not just the subscription: the new read brings in
            // positions that changed while the connection was down.
            self->startTracking();
        });
    }
    QCoro::connect(load(), this, [] {});
}

OwnedTask<void> TechnicianPositionStore::load()
{
    try {
        const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("technician_locations")).select().rows();
        // An empty table is a valid answer: old markers go, and the profiles are not asked with an
        // empty id list.
        if (rows.isEmpty()) {
            m_markers.clear();
            emit changed();
            co_return;
        }
        if (m_desktop) {
            QHash<QString, QString> known;
            for (const Technician& t : m_known)
                known.insert(t.id, t.name);
            // A technician missing from the known list gets no entry in m_names; the marker is
            // still made below, under the fallback name.
            for (const QJsonValue& row : rows) {
                const QString id = row.toObject().value("technician_id").toString();
                if (known.contains(id))
                    m_names.insert(id, known.value(id));
                else
                    Logger::warning(QStringLiteral("Bina haritası: Teknisyen bulunamadı - ") + id);
            }
        } else {
            QJsonArray ids;
            // Each technician is asked for once: five rows of two technicians give two ids.
            QSet<QString> seen;
            for (const QJsonValue& row : rows) {
                const QString id = row.toObject().value("technician_id").toString();
                if (!seen.contains(id)) {
                    seen.insert(id);
                    ids.append(id);
                }
            }
            const QJsonArray profiles = co_await m_deps.client->from(QStringLiteral("profiles"))
                                            .select(QStringLiteral("id, name"))
                                            .inList(QStringLiteral("id"), ids)
                                            .rows();
            // The fallback goes in for all ids first and the profiles found then overwrite it. An
            // id without a profile thus counts as named, and takeUpdate() does not look it up
            // again.
            for (const QString& id : seen)
                m_names.insert(id, kTpsFallbackName);
            for (const QJsonValue& p : profiles) {
                const QString name = p.toObject().value("name").toString();
                m_names.insert(p.toObject().value("id").toString(), name.isEmpty() ? kTpsFallbackName : name);
            }
        }
        // Built apart from m_markers, so the shown list changes in one step after all rows were
        // read.
        QList<TechnicianLocationMarker> markers;
        for (const QJsonValue& row : rows) {
            const QString id = row.toObject().value("technician_id").toString();
            const auto m = Rules::locationFromRow(row.toObject(), m_names.value(id, kTpsFallbackName));
            // One unreadable row fails the whole load: the handler below empties the list. A live
            // update with such a row is just skipped.
            if (!m)
                throw std::runtime_error("Geçersiz konum satırı: " + id.toStdString());
            markers.append(*m);
        }
        m_markers = markers;
    } catch (...) {
        Logger::error(tpsPrefix(m_desktop) + QStringLiteral("Teknisyen konumları yüklenirken hata"),
                      std::current_exception());
        Logger::error(tpsPrefix(m_desktop) + QStringLiteral("Stack trace"));
        m_markers.clear();
    }
    emit changed();
}

// Puts one technician's new position into the list, finding the name first. A row without a
// technician id is dropped, as it could not be matched to a marker.
void TechnicianPositionStore::takeUpdate(const QJsonObject& row)
{
    const QString id = row.value("technician_id").toString();
    if (id.isEmpty())
        return;
    QString name = m_names.value(id, kTpsFallbackName);
    // Tested apart from the value above, because a stored name can itself be the fallback.
    if (!m_names.contains(id)) {
        if (m_desktop) {
            for (const Technician& t : m_known)
                if (t.id == id) {
                    name = t.name;
                    m_names.insert(id, name);
                    break;
                }
        } else {
            // The update does not wait for the answer: the marker can go in under the fallback
            // name, and lookUpName() renames it later.
            QCoro::connect(lookUpName(id), this, [] {});
        }
    }
    // A row without readable coordinates or time leaves the list as it was.
    std::optional<TechnicianLocationMarker> marker = Rules::locationFromRow(row, name);
    if (!marker) {
        Logger::warning(QStringLiteral("ElevatorMapScreen: Unreadable technician location update for ") + id);
        return;
    }
    if (!m_desktop)
        marker->accuracy.reset();
    // Leaves one marker per technician, the changed one last: A, B, C with an update for A becomes
    // B, C, A.
    QList<TechnicianLocationMarker> next;
    for (const TechnicianLocationMarker& m : m_markers)
        if (m.technicianId != id)
            next.append(m);
    next.append(*marker);
    m_markers = next;
    emit changed();
}

OwnedTask<void> TechnicianPositionStore::lookUpName(QString technicianId)
{
    try {
        const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("profiles"))
                                    .select(QStringLiteral("name"))
                                    .eq(QStringLiteral("id"), technicianId)
                                    .rows();
        // Nothing is stored in this case, so the technician's next update asks again.
        if (rows.isEmpty())
            co_return;
        const QString name = rows.first().toObject().value("name").toString();
        m_names.insert(technicianId, name.isEmpty() ? kTpsFallbackName : name);
        // The marker may already be in the list under the fallback name; it is renamed in place
        // and keeps its position.
        for (TechnicianLocationMarker& m : m_markers)
            if (m.technicianId == technicianId)
                m.name = m_names.value(technicianId);
        emit changed();
    } catch (...) {
        // A failed lookup costs just the name: the marker stays as it is and nothing reaches the
        // caller.
        Logger::warning(QStringLiteral("ElevatorMapScreenMobile: Error fetching technician name for realtime update: ") +
                        Logger::errorText(std::current_exception()));
    }
}
