/*
 * Loads one issue and what hangs on it: elevator, customer, linked maintenance, media and the
 * technician's name. load is the main path; it awaits issue, elevator and customer in that order,
 * since each read needs an id from the one before, and starts the other loads without waiting for
 * them. Those store their own results and emit `changed` when they end. Counters of running work
 * feed isSettled. The remaining methods serve single actions: they read a profile or media for the
 * caller, or write a status or costs.
 */
#include "services/details/issue_detail_store.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/customer_service.h"
#include "services/elevator_service.h"
#include "services/issue_service.h"
#include "services/maintenance_service.h"
#include "services/media_upload_service.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"

#include <QJsonArray>
#include <QSet>

IssueDetailStore::IssueDetailStore(QString issueId, Sources sources, QObject* parent)
    : QObject(parent), m_issueId(std::move(issueId)), m_sources(sources)
{
    // the placeholder until the first load
    m_issue = Issue{.id = m_issueId, .title = QStringLiteral("Yükleniyor...")};
    // the detail's own facades
    if (m_sources.issues)
        m_issueService = keptByItsTasks<IssueService>(*m_sources.issues, m_sources.hooks);
    // A facade is built only when all its sources are given; otherwise its pointer stays null and
    // the methods check for that. Without the issue service load fails with a message, without the
    // elevator service the issue is shown without its elevator, and without the customer service
    // the customer is skipped.
    if (m_sources.cache && m_sources.elevators)
        m_elevatorService = std::make_unique<ElevatorService>(*m_sources.cache, *m_sources.elevators);
    if (m_sources.customers && m_sources.functions && m_sources.cache)
        m_customerService =
            keptByItsTasks<CustomerService>(*m_sources.customers, *m_sources.functions, *m_sources.cache);
}

IssueDetailStore::~IssueDetailStore() = default;

// The counters are zero before anything has started, so m_loadedOnce is needed to tell "not begun"
// from "finished". A failed load sets it too, so an error also counts as settled.
bool IssueDetailStore::isSettled() const
{
    return m_loads == 0 && m_linkLoads == 0 && m_mediaLoads == 0 && m_nameLookups == 0 && m_loadedOnce;
}

// Three answers: nullopt when no lookup for this id has ended, an empty text when one ended
// without a name, otherwise the name.
std::optional<QString> IssueDetailStore::lookedUpName(const QString& technicianId) const
{
    const auto found = m_technicianNames.constFind(technicianId);
    if (found == m_technicianNames.constEnd())
        return std::nullopt;
    return *found;
}

OwnedTask<void> IssueDetailStore::load(bool lookups)
{
    ++m_loads;
    m_errorMessage.reset();
    // Elevator and customer are cleared at once so that old ones are not shown during the read;
    // the issue itself stays until its replacement has arrived.
    m_elevator.reset();
    m_customer.reset();
    emit changed();
    const QString id = m_issueId;
    Logger::info(QStringLiteral("IssueDetailScreen - Loading data for issue ID: ") + id);
    if (lookups)
        QCoro::connect(loadMedia(), this, [] {});
    try {
        if (!m_issueService)
            throw MessageError(QStringLiteral("Arıza bilgileri getirilirken bir hata oluştu"));
        Issue issue = co_await m_issueService->getIssueById(id);
        Logger::info(QStringLiteral("IssueDetailScreen - Issue data loaded successfully."));
        std::optional<Elevator> elevator;
        if (!issue.elevatorId.isEmpty()) {
            // An own try block, because an issue is still worth showing without its elevator: the
            // error is logged and the load goes on.
            try {
                if (!m_elevatorService)
                    throw MessageError(QStringLiteral("Asansör detayı getirilirken bir hata oluştu"));
                elevator = co_await m_elevatorService->getElevatorById(issue.elevatorId);
                Logger::info(QStringLiteral("IssueDetailScreen - Elevator loaded successfully"));
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("IssueDetailScreen - Failed to load elevator"), e);
            }
        } else {
            Logger::warning(QStringLiteral("IssueDetailScreen - Issue %1 does not have an associated elevator ID.").arg(id));
        }
        std::optional<Customer> customer;
        if (elevator && m_customerService) {
            // Not guarded like the elevator: an exception here goes to the outer handler, and the
            // issue just read is not stored.
            customer = co_await m_customerService->getCustomerByBuildingId(elevator->buildingId);
            if (customer)
                Logger::info(QStringLiteral("IssueDetailScreen - Customer data loaded via fallback"));
        }
        // An issue without a building name takes it from its elevator. The page uses the local
        // copy at once, while the write to the backend runs on its own and is not waited for.
        if (elevator && issue.buildingName.isEmpty() && !elevator->buildingName.isEmpty()) {
            issue = issue.copyWith({.buildingName = elevator->buildingName});
            QCoro::connect(m_issueService->updateIssueBuildingName(id, elevator->buildingName), this, [] {});
        }
        // a name looked up earlier in this opening stays
        if (issue.technicianName.value_or(QString()).isEmpty() && issue.technicianId &&
            !m_technicianNames.value(*issue.technicianId).isEmpty())
            issue.technicianName = m_technicianNames.value(*issue.technicianId);
        // The three results are stored together after the last co_await, so a reader between the
        // awaits never sees a new issue beside an old elevator.
        m_issue = issue;
        m_elevator = std::move(elevator);
        m_customer = std::move(customer);
        // Read before the flag is set on the next line; the other way round it would be false each
        // time, and a first load called with lookups off would not look up the technician's name.
        const bool first = !m_loadedOnce;
        m_loadedOnce = true;
        // Gets its own copy of the issue, as a later load may replace m_issue while the links are
        // still being read.
        QCoro::connect(loadMaintenanceLinks(m_issue), this, [] {});
        // Counted down before the signal, so a slot that asks isSettled does not see this load as
        // still running.
        --m_loads;
        emit changed();
        // Has to come after m_issue is stored, because startLookups takes the technician's id and
        // name from there.
        if (lookups || first)
            startLookups();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueDetailScreen - Error loading issue data for ID: ") + id, e);
        m_loadedOnce = true;
        --m_loads;
        m_errorMessage = Logger::errorText(e);
        emit changed();
        emit failed(*m_errorMessage);
    }
}

// Collects maintenances and their links in two lists that grow in step, so the first entries of
// both belong together. The maintenance during which the issue was detected goes in first and
// therefore wins over stored links. Returning early leaves the pair held before.
OwnedTask<void> IssueDetailStore::loadMaintenanceLinks(Issue issue)
{
    if (!issue.id || issue.id->isEmpty() || !m_sources.maintenances || !m_issueService)
        co_return;
    ++m_linkLoads;
    MaintenanceService* maintenances = m_sources.maintenances;
    QList<Maintenance> found;
    QList<IssueMaintenanceLink> links;
    const QString detected = issue.detectedDuringMaintenanceId.value_or(QString());
    if (!detected.isEmpty()) {
        try {
            Maintenance m = co_await maintenances->getMaintenance(detected);
            found.append(m);
            // The issue holds only the maintenance's id, so a link is made up here with a new
            // random id; it is used for display and is not written to the backend.
            links.append(IssueMaintenanceLink(*issue.id, detected, LinkType::issueDetected,
                                              {.id = Uuid::v4(),
                                               .createdAt = issue.createdAt.value_or(FirmTime::now()),
                                               .status = LinkStatus::completed}));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error loading maintenance from detected_during_maintenance_id: ") +
                          Logger::errorText(e));
        }
    }
    try {
        const QList<IssueMaintenanceLink> stored = co_await m_issueService->getMaintenanceLinks(*issue.id);
        // Example: the detected maintenance is A and the stored links name A and B. A is skipped
        // as known, B is read, and A is shown. If reading A failed above, the set is empty and the
        // stored link to A gets another try.
        QSet<QString> known;
        for (const Maintenance& m : found)
            known.insert(m.id);
        for (const IssueMaintenanceLink& link : stored) {
            if (known.contains(link.maintenanceId))
                continue;
            // Guarded for each link, so one unreadable maintenance does not lose the links after
            // it.
            try {
                Maintenance m = co_await maintenances->getMaintenance(link.maintenanceId);
                found.append(m);
                links.append(link);
            } catch (const std::exception& e) {
                Logger::print(QStringLiteral("[ERROR] ") + QStringLiteral("Error loading maintenance %1: %2")
                                                               .arg(link.maintenanceId, Logger::errorText(e)));
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading additional maintenance links: ") + Logger::errorText(e));
    }
    --m_linkLoads;
    if (!found.isEmpty() && !links.isEmpty()) {
        m_maintenanceLink = links.first();
        m_linkedMaintenance = found.first();
    } else {
        // Clears a pair left from an earlier load when nothing was found this time.
        m_maintenanceLink.reset();
        m_linkedMaintenance.reset();
    }
    emit changed();
}

// One request of the issue's media; only the newest answer is shown.
OwnedTask<void> IssueDetailStore::loadMedia()
{
    // Example: two requests take tickets 1 and 2, and the second answers first. Its media is
    // stored; when the first answers, 1 no longer equals 2 and its list is dropped. The count of
    // running loads still falls for both.
    const quint64 ticket = ++m_mediaTicket;
    ++m_mediaLoads;
    ++m_mediaRequests;
    emit changed();
    QList<MaintenanceMedia> media;
    if (m_sources.media && !m_issueId.isEmpty())
        media = co_await m_sources.media->getIssueMedia(m_issueId);
    --m_mediaLoads;
    if (ticket == m_mediaTicket)
        m_media = media;
    emit changed();
}

// Starts a lookup only when the issue has a technician id but no name. An id whose earlier lookup
// ended empty is asked again, so a failure is not final.
void IssueDetailStore::startLookups()
{
    const QString id = m_issue.technicianId.value_or(QString());
    if (!m_issue.technicianName.value_or(QString()).isEmpty() || id.isEmpty())
        return;
    if (m_technicianNames.contains(id) && !m_technicianNames.value(id).isEmpty())
        return;
    QCoro::connect(lookUpTechnicianName(id), this, [] {});
}

OwnedTask<void> IssueDetailStore::lookUpTechnicianName(QString technicianId)
{
    // m_nameLookups falls again when the lookup ends and counts for isSettled; m_technicianLookups
    // only rises here.
    ++m_nameLookups;
    ++m_technicianLookups;
    QString name;
    try {
        if (!m_sources.client)
            throw MessageError(QStringLiteral("Sunucu bağlantısı yok"));
        const QJsonObject row = co_await m_sources.client->from(QStringLiteral("profiles"))
                                    .select(QStringLiteral("name"))
                                    .eq(QStringLiteral("id"), technicianId)
                                    .single();
        name = row.value(QLatin1String("name")).toString();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting technician name from ID: ") + technicianId, e);
    }
    --m_nameLookups;
    // Stored even when empty after a failure, which is how lookedUpName can report a lookup that
    // ended without a name.
    m_technicianNames.insert(technicianId, name);
    // A load may have replaced the issue during the wait, so the name is set only if the issue
    // still has this technician.
    if (!name.isEmpty() && m_issue.technicianId == technicianId)
        m_issue.technicianName = name;
    emit changed();
}

// Hands the media to the caller and leaves m_media, the ticket and the counters alone, so it can
// be asked for an issue other than the one shown.
OwnedTask<QList<MaintenanceMedia>> IssueDetailStore::storedMedia(QString issueId)
{
    if (!m_sources.media)
        co_return QList<MaintenanceMedia>();
    co_return co_await m_sources.media->getIssueMedia(issueId);
}

// Reads a profile row and fills its gaps before User::fromJson sees it. An empty id, no client or
// any standard exception, also one from the conversion, gives nullopt.
OwnedTask<std::optional<User>> IssueDetailStore::technicianProfile(QString technicianId)
{
    if (technicianId.isEmpty() || !m_sources.client)
        co_return std::nullopt;
    try {
        const QJsonObject row =
            co_await m_sources.client->from(QStringLiteral("profiles"))
                .select(QStringLiteral("id,name,phone,email,role,building_ids,is_active,created_at,updated_at,"
                                       "identity_number,certificate_number"))
                .eq(QStringLiteral("id"), technicianId)
                .single();
        // Replaces whatever is not a text, such as null or a missing column, by the fallback; an
        // empty text counts as a text and is kept.
        const auto textOr = [&row](const char* key, const QString& fallback) {
            const QJsonValue v = row.value(QLatin1String(key));
            return v.isString() ? v : QJsonValue(fallback);
        };
        const QString now = DateTimeUtils::toIso(FirmTime::now());
        const QJsonValue ids = row.value(QLatin1String("building_ids"));
        const QJsonValue active = row.value(QLatin1String("is_active"));
        // The token is set to null since the query does not select one. For is_active only a real
        // boolean counts: false stays false, while null or a missing value becomes true.
        const QJsonObject user{{QStringLiteral("id"), row.value(QLatin1String("id"))},
                               {QStringLiteral("email"), textOr("email", QString())},
                               {QStringLiteral("name"), textOr("name", QString())},
                               {QStringLiteral("phone"), textOr("phone", QString())},
                               {QStringLiteral("role"), textOr("role", QStringLiteral("technician"))},
                               {QStringLiteral("building_ids"), ids.isArray() ? ids : QJsonValue(QJsonArray())},
                               {QStringLiteral("token"), QJsonValue()},
                               {QStringLiteral("is_active"), active.isBool() ? active : QJsonValue(true)},
                               {QStringLiteral("created_at"), textOr("created_at", now)},
                               {QStringLiteral("updated_at"), textOr("updated_at", now)},
                               {QStringLiteral("identity_number"), textOr("identity_number", QString())},
                               {QStringLiteral("certificate_number"), textOr("certificate_number", QString())}};
        co_return User::fromJson(user);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting technician from ID: ") + technicianId, e);
        co_return std::nullopt;
    }
}

OwnedTask<void> IssueDetailStore::startResolution()
{
    if (!m_issueService)
        throw MessageError(QStringLiteral("Arıza durumu güncellenirken bir hata oluştu"));
    // Awaited before the local copy changes, so a failed write leaves the shown issue as it was.
    // The start time set next is this client's own reading, held until a load brings the stored
    // one.
    co_await m_issueService->updateStatus(m_issueId);
    m_issue = m_issue.copyWith({.startTime = FirmTime::now(), .status = IssueStatus::inProgress});
    emit changed();
}

// Only writes: the held issue keeps its old costs and no signal is sent, so the caller has to load
// again to show the new ones. A failure is thrown to the caller.
OwnedTask<void> IssueDetailStore::saveApprovedCosts(std::optional<QString> managerRemarks,
                                                    std::optional<PaymentStatus> paymentStatus,
                                                    QString replacedPartsNotes, double laborCost, double partsCost,
                                                    std::optional<QDateTime> readAt)
{
    if (!m_issueService)
        throw MessageError(QStringLiteral("Arıza bilgileri getirilirken bir hata oluştu"));
    // the version the dialog was filled from: costs another manager saved
    // while it was open are not written over
    co_await m_issueService->updateApprovedIssueCosts(m_issueId, managerRemarks, paymentStatus, replacedPartsNotes,
                                                      laborCost, partsCost, readAt);
}
