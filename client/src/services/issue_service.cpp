/*
 * Passes issue operations on to the backend and keeps a local list of issues in step with them.
 * The list is first read when a listener arrives on the stream and no list is held yet. Later
 * changes are patched into it, either from the backend's answer or by reading the one issue again,
 * and then sent to the stream and to the change stream. Most methods are coroutines, so the object
 * may be destroyed while one waits, and members are meant to be touched after a wait only behind a
 * check of a QPointer. Note hooks run last, after the backend has stored the change.
 */
#include "services/issue_service.h"

#include "enums/enum_names.h"
#include "services/facade_failure.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"

#include <QPointer>

// Nothing is read from the backend here; the channels are only wired up. The backend is held by
// reference and the hooks by plain pointer, neither of them owned, so both must outlive this
// object.
IssueService::IssueService(IIssueService& backend, ISystemIntegrationHooks* hooks, QObject* parent)
    : QObject(parent), m_backend(backend), m_hooks(hooks)
{
    initStream();
}

IssueService::~IssueService() = default;

// The stream ------------------------------------------------------------------------

void IssueService::initStream()
{
    // The old channel is closed before it is replaced, so that its done handler can close the
    // stream fed by it. Listeners of that stream must ask for the new one through issueStream.
    if (m_channel)
        m_channel->close();
    m_channel = std::make_shared<IssueListChannel>();
    // With no list held, the listener starts the first read, and the result comes later through
    // fetchInitialIssues. With a list held, it is sent at once without asking the backend. An
    // empty list counts as held, so a firm with no issues is not read again here.
    m_channel->setOnListen([this] {
        if (!m_copy)
            fetchInitialIssues();
        else if (!m_channel->isClosed())
            m_channel->add(*m_copy);
    });
    // listeners get lists only: errors end in the log. The stream listens to
    // the channel once, from its first listener on, and stays.
    auto stream = std::make_shared<IssueListChannel>();
    // The handlers hold weak pointers because they are stored inside the channels themselves: a
    // strong pointer to the stream in its own handler would form a cycle and never be freed. The
    // weak channel also ties this stream to the channel made with it, not to whichever one
    // m_channel points at later.
    const std::weak_ptr<IssueListChannel> weakStream = stream;
    const std::weak_ptr<IssueListChannel> weakChannel = m_channel;
    // Shared by pointer so that the flag lives as long as the handler that uses it. It keeps a
    // second listener from subscribing to the channel again, which would deliver each list twice.
    auto subscribed = std::make_shared<bool>(false);
    stream->setOnListen([this, weakStream, weakChannel, subscribed] {
        const auto channel = weakChannel.lock();
        if (*subscribed || !channel)
            return;
        *subscribed = true;
        channel->listen(
            this,
            [weakStream](const QList<Issue>& issues) {
                if (const auto s = weakStream.lock())
                    s->add(issues);
            },
            [](const QString& error) {
                // The error stops here and is not passed to the stream, which is why a failed
                // first read leaves the listeners without a list and without an error.
                Logger::error(QStringLiteral("IssueService - Stream controller error: ") + error);
                Logger::error(QStringLiteral("IssueService - Stack trace: (not recorded)"));
            },
            [weakStream] {
                if (const auto s = weakStream.lock())
                    s->close();
            });
    });
    m_stream = stream;
}

void IssueService::ensureStreamActive()
{
    // A closed channel can deliver nothing more, so both channel and stream are built anew. An
    // open pair is reused, and callers then share the same stream.
    if (!m_stream || !m_channel || m_channel->isClosed())
        initStream();
}

std::shared_ptr<IssueListChannel> IssueService::issueStream()
{
    ensureStreamActive();
    return m_stream;
}

void IssueService::refreshStream()
{
    try {
        // Only the channels are renewed and m_copy is kept. If a list is held, the next listener
        // therefore gets that list, not a fresh read from the backend.
        initStream();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error forcing stream refresh"), e);
    }
}

OwnedTask<void> IssueService::fetchInitialIssues()
{
    QPointer<IssueService> self(this);
    // The channel is remembered before the wait. If initStream replaces it meanwhile, this read
    // finds it closed or gone and sends nothing, rather than answering on a channel that did not
    // ask.
    const std::weak_ptr<IssueListChannel> channel = m_channel;
    try {
        const QList<Issue> issues = co_await getAllIssues();
        if (!self)
            co_return;
        // The list is stored even when the asking channel has been replaced, so the next listener
        // can be served from it without another read.
        m_copy = issues;
        if (const auto c = channel.lock(); c && !c->isClosed())
            c->add(issues);
    } catch (const std::exception& e) {
        // The check is repeated here because the wait can also end in an exception, after the
        // object is gone. m_copy stays unset on failure, so a later first listener triggers
        // another read.
        if (!self)
            co_return;
        Logger::error(QStringLiteral("IssueService - Error fetching initial issues: ") + Logger::errorText(e));
        if (const auto c = channel.lock(); c && !c->isClosed())
            c->addError(Logger::errorText(e));
    }
}

void IssueService::emitOnChannel(const QList<Issue>& issues)
{
    // The channel may be closed, and is then skipped, while the change stream is never closed in
    // this class and gets the list in either case.
    if (m_channel && !m_channel->isClosed())
        m_channel->add(issues);
    m_changes->add(issues);
}

bool IssueService::replaceInCopy(const Issue& issue, WhenMissing whenMissing)
{
    // Without a list nothing is added, even for Append: a list started from a single issue would
    // look like the complete one and keep the first read from ever running.
    if (!m_copy)
        return false;
    bool found = false;
    for (Issue& entry : *m_copy) {
        if (entry.id == issue.id) {
            entry = issue;
            found = true;
        }
    }
    // An appended issue still gives false, since the result tells only whether the id was there
    // before. With ids 1 and 2 held, issue 3 makes the list 1, 2, 3 and returns false.
    if (!found && whenMissing == WhenMissing::Append)
        m_copy->append(issue);
    return found;
}

OwnedTask<void> IssueService::refreshOne(QString issueId, WhenMissing whenMissing, QString failureLog)
{
    QPointer<IssueService> self(this);
    try {
        // The backend is asked directly, not through this class's getIssueById, so a failure is
        // logged once under the caller's own text and no user message is built for it.
        const Issue issue = co_await m_backend.getIssueById(issueId);
        // m_copy is tested after the wait, because it may have been filled while the issue was
        // being read. Without a list there is nothing to bring up to date and nothing is sent.
        if (!self || !m_copy)
            co_return;
        // Append has to be tested separately, because replaceInCopy returns false for an issue it
        // has just added. With Ignore, an unknown id changes nothing, so nothing is sent.
        if (replaceInCopy(issue, whenMissing) || whenMissing == WhenMissing::Append)
            emitOnChannel(*m_copy);
    } catch (const std::exception& e) {
        Logger::error(failureLog, e);
    }
}

// Reads -------------------------------------------------------------------------------

OwnedTask<QList<Issue>> IssueService::getAllIssues()
{
    // The result goes to the caller only; m_copy is not updated by this read. fetchInitialIssues
    // is the one that stores it.
    co_return co_await withFailureMessage(m_backend.getAllIssues(), QStringLiteral("Arızalar getirilirken hata"),
                              QStringLiteral("Arızalar getirilirken bir hata oluştu"));
}

OwnedTask<IssueListRead> IssueService::getOpenIssues(OpenIssuePageQuery query)
{
    co_return co_await withFailureMessage(m_backend.getOpenIssues(std::move(query)), QStringLiteral("Arızalar getirilirken hata"),
                                          QStringLiteral("Arızalar getirilirken bir hata oluştu"));
}

OwnedTask<Issue> IssueService::getIssueById(QString issueId)
{
    co_return co_await withFailureMessage(m_backend.getIssueById(std::move(issueId)),
                              QStringLiteral("IssueService - Error getting issue by ID"),
                              QStringLiteral("Arıza bilgileri getirilirken bir hata oluştu"));
}

OwnedTask<int> IssueService::getActiveIssueCount()
{
    co_return co_await withFailureMessage(m_backend.getActiveIssueCount(), QStringLiteral("Aktif arıza sayısı alınırken hata"),
                              QStringLiteral("Aktif arıza sayısı alınırken bir hata oluştu"));
}

OwnedTask<QList<Issue>> IssueService::getIssuesLinkedToMaintenance(QString maintenanceId)
{
    co_return co_await withFailureMessage(m_backend.getIssuesLinkedToMaintenance(std::move(maintenanceId)),
                              QStringLiteral("IssueService - Error getting issues linked to maintenance"),
                              QStringLiteral("Bakıma bağlı arızalar alınırken bir hata oluştu"));
}

OwnedTask<QList<IssueMaintenanceLink>> IssueService::getMaintenanceLinks(QString issueId)
{
    co_return co_await withFailureMessage(m_backend.getMaintenanceLinks(std::move(issueId)),
                              QStringLiteral("IssueService - Error getting maintenance links"),
                              QStringLiteral("Arızanın bakım ilişkileri alınırken bir hata oluştu"));
}

OwnedTask<int> IssueService::getResolvedTechnicianIssueCount(QString technicianId)
{
    try {
        const QList<Issue> issues = co_await getAllIssues();
        int count = 0;
        // Counted here from the full list, so the cost grows with the number of issues. An issue
        // without a technician matches no id. For example, two resolved issues and one in progress
        // for the same technician give 2.
        for (const Issue& issue : issues)
            if (issue.technicianId == technicianId && issue.status == IssueStatus::resolved)
                ++count;
        co_return count;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Teknisyen çözülen arıza sayısı alınırken hata"), e);
    }
    // Reached only after a failure, so a caller cannot tell from the number alone whether the read
    // failed or there were no resolved issues.
    co_return 0;
}

// Creation ----------------------------------------------------------------------------

// The copy that is stored and handed back carries the id it is stored under.
OwnedTask<Issue> IssueService::createWith(Issue issue, std::optional<QString> managerUserId)
{
    QPointer<IssueService> self(this);
    const QDateTime now = FirmTime::now();
    // The id is settled before the backend call so that the stored issue, the local list, the
    // hooks and the caller all use the same one. An id given by the caller is kept; a missing or
    // empty one is replaced by a new UUID. Both times come from one reading of the clock and are
    // therefore equal.
    Issue::Changes changes{
        .id = issue.id && !issue.id->isEmpty() ? *issue.id : Uuid::v4(), .createdAt = now, .updatedAt = now};
    if (managerUserId)
        changes.detectedBy = *managerUserId;
    const Issue created = issue.copyWith(changes);
    // A failure here leaves the coroutine at once, so an issue that was not stored never enters
    // the list and runs no hook.
    co_await m_backend.addIssue(created);
    if (!self)
        co_return Issue(created);
    if (m_copy) {
        m_copy->append(created);
        emitOnChannel(*m_copy);
    } else {
        // With no list held, an empty one is sent as a bare signal that something changed. The new
        // issue is not used to start a list, which would then pass for the complete one.
        emitOnChannel({});
    }
    // One hook at most is run: the manager's when a manager id was given, otherwise the assignment
    // hook. Without a technician there is nobody to notify. Hook failures are caught inside the
    // wrappers, so they cannot make a stored issue look like a failed creation.
    if (created.technicianId) {
        if (managerUserId)
            co_await onManagerCreatedIssue(created, *managerUserId);
        else
            co_await onIssueAssigned(created);
    }
    co_return Issue(created);
}

OwnedTask<Issue> IssueService::createIssue(Issue issue)
{
    // Passing no manager id leaves detectedBy out of the changes and selects the assignment hook
    // in createWith.
    co_return co_await withFailureText(createWith(std::move(issue), std::nullopt),
                           QStringLiteral("IssueService - Error creating issue"),
                           QStringLiteral("Arıza oluşturulurken bir hata oluştu: "));
}

OwnedTask<Issue> IssueService::createIssueByManager(Issue issue, QString managerUserId)
{
    co_return co_await withFailureText(createWith(std::move(issue), std::move(managerUserId)),
                           QStringLiteral("IssueService - Error creating manager issue"),
                           QStringLiteral("Manager arızası oluşturulurken bir hata oluştu: "));
}

OwnedTask<Issue> IssueService::createIssueFromMaintenance(Issue issue, QString maintenanceId)
{
    QPointer<IssueService> self(this);
    try {
        const QDateTime now = FirmTime::now();
        // The caller's status and times are overridden: an issue found during maintenance starts
        // as faulty, with both times set to now. The id is not set here; the issue returned is the
        // one the backend answers with.
        const Issue copy = issue.copyWith({.status = IssueStatus::faulty, .createdAt = now, .updatedAt = now});
        const Issue created =
            co_await m_backend.createIssueFromMaintenance(copy, maintenanceId, LinkType::issueDetected);
        if (self) {
            initStream();
            m_changes->add(m_copy.value_or(QList<Issue>()));
        }
        co_return Issue(created);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error creating issue from maintenance"), e);
        throw MessageError(QStringLiteral("Bakım sırasında arıza oluştururken bir hata oluştu: ") +
                           Logger::errorText(e));
    }
}

// Changes ------------------------------------------------------------------------------

OwnedTask<Issue> IssueService::updateIssue(QString issueId, QJsonObject changes)
{
    QPointer<IssueService> self(this);
    try {
        // The earlier state must be taken before the update, because replaceInCopy overwrites the
        // entry, and the choice of hook below depends on the technician it had. The loop ends
        // before any wait, so the list cannot change under it.
        std::optional<Issue> before;
        if (m_copy)
            for (const Issue& entry : *m_copy)
                if (!before && entry.id == issueId)
                    before = entry;
        if (!before) {
            try {
                const QList<Issue> all = co_await m_backend.getAllIssues();
                for (const Issue& entry : all)
                    if (!before && entry.id == issueId)
                        before = entry;
            } catch (const std::exception& e) {
                // Not knowing the earlier state does not stop the update. It only means that the
                // change is later treated as a new assignment.
                Logger::error(QStringLiteral("IssueService - Error getting issue by ID"), e);
            }
        }
        const Issue updated = co_await m_backend.updateIssue(issueId, changes);
        if (!self)
            co_return Issue(updated);
        if (replaceInCopy(updated, WhenMissing::Ignore))
            emitOnChannel(*m_copy);
        if (updated.technicianId) {
            // Same technician before and after means an update; a different one, or an unknown
            // earlier state, means an assignment. From A to A runs onIssueUpdated, from A to B
            // runs onIssueAssigned, and an update that leaves no technician runs neither.
            if (before && before->technicianId == updated.technicianId)
                co_await onIssueUpdated(updated);
            else
                co_await onIssueAssigned(updated);
        }
        co_return Issue(updated);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error updating issue"), e);
        throw MessageError(QStringLiteral("Arıza güncellenirken bir hata oluştu: ") + Logger::errorText(e));
    }
}

OwnedTask<void> IssueService::updateIssueBuildingName(QString issueId, QString buildingName)
{
    // An empty name would wipe the stored one, so it is refused with a warning and the caller sees
    // a normal return.
    if (buildingName.isEmpty()) {
        Logger::warning(QStringLiteral("IssueService - Attempted to update issue %1 with empty building name, skipping "
                                       "update")
                            .arg(issueId));
        co_return;
    }
    try {
        const QJsonObject change{{QStringLiteral("building_name"), buildingName}};
        // Going through updateIssue keeps the local list and the hooks in play. That method throws
        // a MessageError on failure, which is caught here so that callers need no handling of
        // their own.
        co_await updateIssue(issueId, change);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error updating building name for issue"), e);
    }
}

OwnedTask<void> IssueService::updateStatus(QString issueId)
{
    try {
        // The new status is fixed to inProgress; the caller chooses only the issue.
        co_await m_backend.updateStatus(issueId, IssueStatus::inProgress);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arıza durumu güncellenirken hata"), e);
        throw MessageError(facadeMessage(QStringLiteral("Arıza durumu güncellenirken bir hata oluştu"), e));
    }
    // The read comes after the try block on purpose: the status is already stored, so a failed
    // read must not be reported as a failed change. Append adds the issue if the list lacks it.
    co_await refreshOne(issueId, WhenMissing::Append,
                        QStringLiteral("IssueService - Error fetching issue after status update"));
}

OwnedTask<void> IssueService::pauseIssue(QString issueId, QString checklistState)
{
    try {
        co_await m_backend.pauseIssue(issueId, checklistState);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arıza duraklatılırken hata: "), e);
        throw MessageError(facadeMessage(QStringLiteral("Arıza duraklatılırken bir hata oluştu"), e));
    }
    // With Ignore, an issue that is not in the list stays out of it and the listeners are not
    // told. If the read fails, the list keeps the state from before the pause.
    co_await refreshOne(issueId, WhenMissing::Ignore,
                        QStringLiteral("IssueService - Error fetching issue after pause"));
}

OwnedTask<void> IssueService::resumeIssue(QString issueId)
{
    try {
        co_await m_backend.resumeIssue(issueId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arıza devam ettirilirken hata: "), e);
        throw MessageError(facadeMessage(QStringLiteral("Arıza devam ettirilirken bir hata oluştu"), e));
    }
    co_await refreshOne(issueId, WhenMissing::Ignore,
                        QStringLiteral("IssueService - Error fetching issue after resume"));
}

OwnedTask<void> IssueService::approveIssue(QString issueId, std::optional<double> laborCost,
                                             std::optional<double> partsCost, std::optional<QString> managerRemarks,
                                             std::optional<PaymentStatus> paymentStatus,
                                             std::optional<QString> replacedPartsNotes)
{
    try {
        try {
            // Read only for the log line. Its own try block lets the approval go ahead when this
            // read fails, and the status found is not used to allow or refuse anything.
            const Issue current = co_await m_backend.getIssueById(issueId);
            Logger::info(QStringLiteral("IssueService - Issue %1 status before approval: %2")
                             .arg(issueId, toWire(current.status)));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error fetching current issue state before approval: "), e);
        }
        // a free repair is stored without costs on every path
        if (paymentStatus == PaymentStatus::free) {
            // Only a cost that was given becomes 0; one left out stays left out, so the backend
            // can still tell the two apart. Free with labor 150 and no parts cost is sent as labor
            // 0 and parts none.
            if (laborCost)
                laborCost = 0;
            if (partsCost)
                partsCost = 0;
        }
        const IssueApproval approval{.laborCost = laborCost,
                                     .managerRemarks = managerRemarks,
                                     .partsCost = partsCost,
                                     .paymentStatus = paymentStatus,
                                     .replacedPartsNotes = replacedPartsNotes};
        co_await m_backend.approveIssue(issueId, approval);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arıza onaylanırken hata: "), e);
        throw MessageError(facadeMessage(QStringLiteral("Arıza onaylanırken bir hata oluştu"), e));
    }
    co_await refreshOne(issueId, WhenMissing::Ignore, QStringLiteral("Error refreshing issue after approval: "));
    Logger::info(QStringLiteral("Arıza onaylama başarılı - Issue: %1 (SMS dahil)").arg(issueId));
}

OwnedTask<void> IssueService::updateApprovedIssueCosts(QString issueId, std::optional<QString> managerRemarks,
                                                         std::optional<PaymentStatus> paymentStatus,
                                                         QString replacedPartsNotes, double laborCost, double partsCost,
                                                         std::optional<QDateTime> readAt)
{
    try {
        // Unlike in an approval, both costs and the parts notes are plain values here, so they are
        // part of each change and cannot be left out. readAt is handed on as given.
        const IssueCostChange change{.managerRemarks = managerRemarks,
                                     .paymentStatus = paymentStatus,
                                     .replacedPartsNotes = replacedPartsNotes,
                                     .laborCost = laborCost,
                                     .partsCost = partsCost,
                                     .readAt = readAt};
        co_await m_backend.updateApprovedIssueCosts(issueId, change);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Approved issue cost update failed: "), e);
        throw MessageError(facadeMessage(QStringLiteral("Arıza maliyeti güncellenirken bir hata oluştu"), e));
    }
    co_await refreshOne(issueId, WhenMissing::Append, QStringLiteral("Error refreshing issue after cost update: "));
}

OwnedTask<void> IssueService::deleteIssueWithCascade(QString issueId, QString managerUserId)
{
    QPointer<IssueService> self(this);
    try {
        // managerUserId serves this log line only; the backend call gets just the issue id.
        Logger::info(QStringLiteral("IssueService - Deleting issue %1 by manager %2").arg(issueId, managerUserId));
        co_await m_backend.deleteIssueWithCascade(issueId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error deleting issue with cascade: "), e);
        throw MessageError(QStringLiteral("Arıza silinirken bir hata oluştu: ") + Logger::errorText(e));
    }
    if (self && m_copy) {
        // The entry goes only after the backend has confirmed the deletion, so a failed one leaves
        // the list as it was. The list is sent even if the id was not in it.
        m_copy->removeIf([&](const Issue& entry) { return entry.id == issueId; });
        emitOnChannel(*m_copy);
    }
}

// Hooks ----------------------------------------------------------------------------------

OwnedTask<void> IssueService::onIssueUpdated(Issue issue)
{
    // Hooks are optional, and without them this is a quiet no-op. The catch below matters to
    // updateIssue, which would otherwise report a stored change as failed.
    if (!m_hooks)
        co_return;
    try {
        co_await m_hooks->onIssueUpdated(issue);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error in onIssueUpdated"), e);
    }
}

OwnedTask<void> IssueService::onIssueAssigned(Issue issue)
{
    // The technician is checked here as well as by the callers, since this method is public and
    // can be called with an unassigned issue.
    if (!m_hooks || !issue.technicianId)
        co_return;
    try {
        co_await m_hooks->onIssueAssigned(issue);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error in onIssueAssigned"), e);
    }
}

OwnedTask<void> IssueService::onManagerCreatedIssue(Issue issue, QString managerUserId)
{
    if (!m_hooks)
        co_return;
    try {
        // Called by createWith after the issue is stored. The wait means that the creation is not
        // reported as finished until the hook is done.
        co_await m_hooks->onManagerCreatedIssue(issue, managerUserId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueService - Error in onManagerCreatedIssue"), e);
    }
}
