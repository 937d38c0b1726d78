/*
 * Reads a maintenance with its elevator, building, media and last checklist into the run state,
 * and writes the start, the running state and corrections back. readRecords() has to succeed
 * first, since start(), saveCorrections() and handOver() dereference the records it fills without
 * testing them. The writes of a start and of a correction run in coroutines that receive copies of
 * what they need, so their later steps do not read the store's members. m_claim goes along with
 * each state write and is cleared once a write has succeeded.
 */
#include "screens/maintenance_run/maintenance_run_store.h"

#include "components/work_media.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/media_upload_service.h"
#include "services/notification_helper_service.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>

// Only keeps its arguments; nothing is read until readRecords() is awaited.
MaintenanceRunStore::MaintenanceRunStore(QString maintenanceId, bool isEditMode, MaintenanceRunDeps deps,
                                         QObject* parent)
    : QObject(parent), m_maintenanceId(std::move(maintenanceId)), m_isEditMode(isEditMode), m_deps(std::move(deps))
{
}

QStringList MaintenanceRunStore::mediaUrls() const
{
    return WorkMedia::urlsOf(m_media);
}

// The user, maintenance, elevator and building are required, so an exception from reading them
// reaches the caller. The last checklist and the media are extras whose failures are logged and
// passed over. The result tells whether a saved running state was found.
OwnedTask<bool> MaintenanceRunStore::readRecords()
{
    m_currentUser = co_await m_deps.auth->getCurrentUser();
    if (!m_currentUser)
        throw AppException(QStringLiteral("Kullanıcı bulunamadı"));
    // These reads depend on each other: the elevator's id comes from the maintenance and the
    // building's id from the elevator, so they cannot run side by side.
    Maintenance maintenance = co_await m_deps.maintenances->getMaintenance(m_maintenanceId);
    m_maintenance = maintenance;
    Elevator elevator = co_await m_deps.elevators->getElevator(maintenance.elevatorId);
    m_elevator = elevator;
    Building building = co_await m_deps.buildings->getBuilding(elevator.buildingId);
    m_building = building;

    bool restored = false;
    // Any other status leaves restored false and the clock without a start, because
    // restoreSavedState() is what sets it here.
    const MaintenanceStatus status = maintenance.status;
    if (status == MaintenanceStatus::IN_PROGRESS || status == MaintenanceStatus::PAUSED)
        restored = m_state.restoreSavedState(maintenance);
    // Has to come before takeOverLastCompleted(), which looks at the marks set here to decide
    // whether the maintenance is still fresh.
    m_state.initialize(maintenance, restored);

    try {
        const std::optional<QJsonObject> last =
            co_await m_deps.maintenances->getLastCompletedChecklist(maintenance.elevatorId);
        if (last && !last->isEmpty()) {
            // A missing member and one that is not a string both give no value, which keeps them
            // apart from an empty note.
            const auto text = [&](const char* key) -> std::optional<QString> {
                const QJsonValue v = last->value(QLatin1String(key));
                return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
            };
            // The notes of the previous visit are taken for a correction too; only its marks are
            // held back there.
            m_previousNotes = text("notes");
            m_previousNextNotes = text("nextMaintenanceNotes");
            // a correction of a completed maintenance keeps its own marks
            if (!m_isEditMode)
                m_state.takeOverLastCompleted(*last, restored);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Son bakım bilgileri yüklenirken hata"), e);
    }
    // The record's own notes come first as the fallback; a restored running state may replace the
    // visit's note further down.
    m_notesText = maintenance.notes.value_or(QString());
    m_nextNotesText = maintenance.nextMaintenanceNotes.value_or(QString());

    try {
        QList<MaintenanceMedia> media = co_await m_deps.media->getMaintenanceMedia(m_maintenanceId);
        m_media = media;
    } catch (const std::exception& e) {
        // A failed read leaves no list from an earlier load behind.
        m_media.clear();
        Logger::error(QStringLiteral("Error loading maintenance media"), e);
    }
    // The order matters: the record's parts are set first, and a saved state that holds the parts
    // key then replaces them. The other way round, the record would overwrite parts entered during
    // the run.
    m_state.setPartsFromMaintenance(maintenance.replacedParts);
    if (restored) {
        // A saved note replaces the record's even when it is empty, so a note deleted during the
        // run stays deleted. The notes for the next visit have no saved counterpart here and keep
        // the record's text.
        if (maintenance.currentNotes)
            m_notesText = *maintenance.currentNotes;
        if (maintenance.currentChecklistState)
            m_state.restoreParts(*maintenance.currentChecklistState);
    }
    co_return restored;
}

OwnedTask<void> MaintenanceRunStore::readPersistentIssues()
{
    // The maintenance must have been read, as its elevator id is what the call asks for; without
    // the function service the checklist simply stays as it is.
    if (!m_maintenance || !m_deps.functions)
        co_return;
    try {
        QJsonObject data;
        data.insert(QStringLiteral("elevatorId"), m_maintenance->elevatorId);
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("loadMaintenanceWithPersistentIssues"));
        body.insert(QStringLiteral("data"), data);
        const QJsonObject reply = co_await m_deps.functions->callFunction(QStringLiteral("maintenance-operations"), body);
        // Both the success flag and the member are required, so a refused call changes no marks.
        if (reply.value(QStringLiteral("success")).toBool() && reply.contains(QStringLiteral("persistentChecklistItems"))) {
            QList<ChecklistItem> items;
            for (const QJsonValue& v : reply.value(QStringLiteral("persistentChecklistItems")).toArray())
                items.append(ChecklistItem::fromJson(v.toObject()));
            // Overrides marks and descriptions already set, and would itself be undone by a later
            // readRecords(), which rebuilds the titles.
            m_state.applyPersistentIssues(items);
            Logger::info(QStringLiteral("Loaded %1 persistent issues for elevator %2")
                             .arg(items.size())
                             .arg(m_maintenance->elevatorId));
        }
    } catch (const std::exception& e) {
        // The recurring problems are an addition: a failure is logged and the maintenance goes on
        // with the checklist already loaded.
        Logger::warning(QStringLiteral("Could not load persistent issues: ") + Logger::errorText(e));
    }
}

// Everything arrives by value, so the three steps can finish on their own copies. They run in
// order, and an exception from the state update skips the columns and the notice.
QCoro::Task<void> MaintenanceRunStore::writeStart(MaintenanceRunDeps deps, QString maintenanceId, Maintenance started,
                                                  Elevator elevator, Building building)
{
    try {
        MaintenanceStateValues start;
        start.claim = true;
        co_await deps.maintenances->updateMaintenanceState(maintenanceId, std::nullopt, MaintenanceStatus::IN_PROGRESS,
                                                           start);
        QueryBuilder update = deps.client->from(QStringLiteral("maintenances"));
        QJsonObject startColumns;
        startColumns.insert(QStringLiteral("technician_id"), started.technicianId.value_or(QString()));
        startColumns.insert(QStringLiteral("technician_name"), started.technicianName.value_or(QString()));
        // start() has set the start time just before, so the optional is never empty on that path.
        startColumns.insert(QStringLiteral("start_time"), DateTimeUtils::toIso(*started.startTime));
        startColumns.insert(QStringLiteral("date"), DateTimeUtils::toIso(started.date));
        update.update(startColumns).eq(QStringLiteral("id"), maintenanceId);
        co_await update.execute();
        co_await deps.notifications->notifyMaintenanceStarted(started, elevator, building);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error starting maintenance process"), e);
        // Passed on so that start() ends with the exception too and does not reach the line that
        // clears m_claim.
        throw;
    }
}

// Needs the maintenance, user, elevator and building from readRecords(). The record and the clock
// in memory are set before anything is sent, so time is counted from `now` and not from the moment
// the reply arrives.
OwnedTask<void> MaintenanceRunStore::start(QDateTime now)
{
    Maintenance started = *m_maintenance;
    started.status = MaintenanceStatus::IN_PROGRESS;
    started.startTime = now;
    started.updatedAt = now;
    // a planned maintenance is dated the day it is done
    started.date = now;
    started.technicianId = m_currentUser->id;
    started.technicianName = m_currentUser->name;
    // Seconds already stored are kept: with 120 on the record the base becomes 120 and the clock
    // goes on from 00:02:00. Giving the field a value here also makes the dereference two lines
    // below valid.
    started.elapsedTimeSeconds = m_maintenance->elapsedTimeSeconds.value_or(0);
    m_maintenance = started;
    m_state.baseElapsedSeconds = *started.elapsedTimeSeconds;
    m_state.clockStart = now;
    // the start is written whole (state, technician and time, the notice) when the page goes meanwhile
    auto writing = writeStart(m_deps, m_maintenanceId, started, *m_elevator, *m_building);
    co_await std::move(writing);
    // the start took the maintenance: a later save must not take it back
    // from a device that took it over since
    m_claim = false;
}

// Saves the running state under the given status. The map, notes and seconds come from the caller,
// while the media addresses are taken from the store at the time of the call; m_maintenance is not
// changed.
OwnedTask<void> MaintenanceRunStore::writeState(MaintenanceStatus status, std::optional<QDateTime> pausedAt,
                                                qint64 totalSeconds, QJsonObject map, QString notes)
{
    MaintenanceStateValues values;
    values.currentChecklistState = map;
    values.currentNotes = notes;
    values.currentPhotos = mediaUrls();
    values.elapsedTimeSeconds = int(totalSeconds);
    values.claim = m_claim;
    co_await m_deps.maintenances->updateMaintenanceState(m_maintenanceId, pausedAt, status, values);
    // Cleared only after the write has returned. If it throws, this line is skipped and the next
    // save carries the same claim again.
    m_claim = false;
}

QCoro::Task<void> MaintenanceRunStore::writeCorrections(MaintenanceRunDeps deps, Maintenance updated,
                                                        std::optional<NewNotification> managerNotice)
{
    try {
        co_await deps.maintenances->updateMaintenance(updated);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving completed maintenance edits"), e);
        // A record that could not be saved ends the work here, so the manager is not told of a
        // correction that did not happen.
        throw;
    }
    if (managerNotice) {
        try {
            co_await deps.notifications->sendCustomNotification(*managerNotice);
        } catch (const std::exception& e) {
            // The record is already saved at this point, so a failed notice is only logged and the
            // correction still counts as done.
            Logger::warning(QStringLiteral("Manager notification could not be sent: ") + Logger::errorText(e));
        }
    }
}

std::optional<NewNotification> MaintenanceRunStore::correctionNotice() const
{
    // Without a manager there is nobody to address, and without the service nothing to send with.
    // writeCorrections() relies on this test: a notice that exists implies that the service is
    // there.
    if (!m_building || !m_building->manager || !m_deps.notifications)
        return std::nullopt;
    // A missing or empty name is replaced by a general word, so the message has no gap in it.
    const QString elevatorName =
        m_elevator && !m_elevator->name.isEmpty() ? m_elevator->name : QStringLiteral("Asansör");
    const QString userName =
        m_currentUser && !m_currentUser->name.isEmpty() ? m_currentUser->name : QStringLiteral("Teknisyen");
    NewNotification n;
    n.userId = m_building->manager->id;
    n.category = QStringLiteral("maintenance");
    // Both names go into one arg() call, which fills the places together; with two chained calls,
    // an elevator name containing "%2" would itself be filled with the user's name.
    n.message = QStringLiteral("%1 periyodik bakım kaydı %2 tarafından güncellendi. Arıza kayıtları "
                               "otomatik değişmez.")
                    .arg(elevatorName, userName);
    n.priority = QStringLiteral("medium");
    n.title = QStringLiteral("Periyodik bakım güncellendi");
    n.type = NotificationType::systemUpdate;
    n.relatedId = m_maintenanceId;
    return n;
}

OwnedTask<void> MaintenanceRunStore::saveCorrections(QString notes, QString nextNotes)
{
    // Works on a copy and replaces only the checklist, both notes, the photos and the parts, so
    // the record's status, times and technician go back as they were read.
    Maintenance updated = *m_maintenance;
    updated.checklist = m_state.buildChecklist();
    updated.notes = notes;
    updated.nextMaintenanceNotes = nextNotes;
    updated.photos = mediaUrls();
    updated.replacedParts = m_state.partsJson();
    // the record and the manager's notice go out whether or not the page stays
    auto writing = writeCorrections(m_deps, updated, correctionNotice());
    co_await std::move(writing);
    // Reached only when the record was saved; after an exception the store still holds the record
    // as it was before.
    m_maintenance = updated;
}

// Gathers the run's result without writing anything. The elevator and the building must have been
// read. The notes come from the caller rather than from the texts loaded at the start, and the
// parts are handed over as a list, not as the JSON used for saving.
MaintenanceHandOver MaintenanceRunStore::handOver(const QString& notes, const QString& nextNotes) const
{
    return {.maintenanceId = m_maintenanceId,
            .elevatorId = m_elevator->id,
            .elevatorName = m_elevator->name,
            .buildingName = m_building->name,
            .checklist = m_state.buildChecklist(),
            .notes = notes,
            .nextMaintenanceNotes = nextNotes,
            .mediaUrls = mediaUrls(),
            .replacedParts = m_state.parts()};
}
