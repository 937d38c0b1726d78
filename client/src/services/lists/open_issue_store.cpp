/*
 * Reads the open issues through an issue facade, drops answers that a newer read has overtaken,
 * and asks for a reload when the facade reports a change. follow() subscribes to the change stream
 * and remove() mutes that subscription while it deletes, using a shared flag. The subscription is
 * cancelled on a new follow() and on destruction.
 */
#include "services/lists/open_issue_store.h"

#include "services/issue_service.h"
#include "services/lists/issue_building_names.h"
#include "utils/logger.h"

#include <QPointer>

#include <algorithm>

OpenIssueStore::OpenIssueStore(Deps deps, QObject* parent)
    : ListStore(parent), m_names(new IssueBuildingNames(deps.elevators, this)), m_service(std::move(deps.issues))
{
    // Without a facade and a backend m_service stays null; read(), follow() and remove() use it
    // unchecked, so they need one of the two.
    if (!m_service && deps.backend)
        m_service = std::make_shared<IssueService>(*deps.backend);
}

OpenIssueStore::~OpenIssueStore()
{
    // An exception leaving a destructor would end the program, so a failed cancel is only logged.
    try {
        unfollow();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error cancelling subscription: ") + Logger::errorText(e));
    }
}

void OpenIssueStore::unfollow()
{
    // The flag makes a repeated call harmless: a cancelled subscription is not cancelled twice.
    if (m_subscribed && m_service)
        m_service->changeStream()->cancel(m_subscription);
    m_subscribed = false;
}

OwnedTask<std::optional<IssueListRead>> OpenIssueStore::read()
{
    // the facade outlives the store while it reads
    std::shared_ptr<IssueService> service = m_service;
    const int seq = ++m_readSeq;
    IssueListRead answer = co_await service->getOpenIssues();
    // If read 2 answers before read 1, m_appliedSeq is 2, and read 1 ends with none instead of
    // putting older rows back.
    if (seq < m_appliedSeq)
        co_return std::nullopt; // a newer read is shown already
    m_appliedSeq = seq;
    co_return answer;
}

void OpenIssueStore::follow()
{
    // Drops an earlier subscription first, so calling follow() again does not bring two reloads
    // per change.
    unfollow();
    // A change made through the facade reads the open issues again: its
    // copy, if it has one, holds every issue.
    QPointer<OpenIssueStore> self(this);
    m_subscription = m_service->changeStream()->listen(
        this,
        [self](const QList<Issue>&) {
            // a deletion is taken into the list by its deleter
            if (self && !self->m_deleting)
                emit self->reloadWanted();
        },
        [](const QString& error) { Logger::error(QStringLiteral("ActiveIssuesScreen - Stream error: ") + error); });
    m_subscribed = true;
}

OwnedTask<void> OpenIssueStore::remove(QString issueId, QString managerUserId)
{
    std::shared_ptr<IssueService> service = m_service;
    m_deleting = true;
    try {
        co_await service->deleteIssueWithCascade(issueId, managerUserId);
    } catch (...) {
        // Reset on failure too, or follow()'s listener would stay mute after a failed deletion.
        m_deleting = false;
        throw;
    }
    m_deleting = false;
}

bool OpenIssueStore::fillNames(QList<Issue>& rows, const QList<Issue>& asked, const QHash<QString, QString>& found)
{
    bool updated = false;
    for (const Issue& issue : asked) {
        if (!issue.buildingName.isEmpty() || !found.contains(issue.elevatorId))
            continue;
        // `rows` may have changed since the names were asked for, so an issue no longer in it is
        // skipped.
        const auto at = std::find_if(rows.begin(), rows.end(), [&issue](const Issue& i) { return i.id == issue.id; });
        if (at != rows.end()) {
            *at = issue.copyWith({.buildingName = found.value(issue.elevatorId)});
            updated = true;
        }
    }
    return updated;
}
