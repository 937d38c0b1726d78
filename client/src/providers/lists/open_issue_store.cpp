#include "providers/lists/open_issue_store.h"

#include "services/issue_service.h"
#include "providers/lists/issue_building_names.h"
#include "utils/logger.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

OpenIssueStore::OpenIssueStore(Deps deps, QObject* parent)
    : ListStore(parent), m_names(new IssueBuildingNames(deps.elevators, this)), m_service(std::move(deps.issues))
{
    if (!m_service && deps.backend)
        m_service = std::make_shared<IssueService>(*deps.backend);
}

OpenIssueStore::~OpenIssueStore()
{
    try {
        unfollow();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error cancelling subscription: ") + Logger::errorText(e));
    }
}

void OpenIssueStore::unfollow()
{
    if (m_subscribed && m_service)
        m_service->changeStream()->cancel(m_subscription);
    m_subscribed = false;
}

OwnedTask<void> OpenIssueStore::load(bool showsLoading)
{
    if (showsLoading)
        setLoading(true);
    // the facade outlives the store while it reads
    std::shared_ptr<IssueService> service = m_service;
    const int seq = ++m_readSeq;
    try {
        IssueListRead read = co_await service->getOpenIssues();
        if (seq < m_appliedSeq)
            co_return; // a newer read is shown already
        m_appliedSeq = seq;
        m_rows = std::move(read.issues);
        m_choiceRows = std::move(read.choiceRows);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error in immediate fetch: ") + Logger::errorText(e));
        setLoading(false);
        emit failed(QStringLiteral("Veri yüklenirken hata: ") + Logger::errorText(e));
        co_return;
    }
    setLoading(false);
    emit changed();
    // after the frame that shows the rows
    QTimer::singleShot(0, this, [this, issues = m_rows] { QCoro::connect(lookUpNames(issues), this, [] {}); });
}

OwnedTask<void> OpenIssueStore::lookUpNames(QList<Issue> issues)
{
    const std::optional<QHash<QString, QString>> found = co_await m_names->lookUp(issues);
    if (!found)
        co_return;
    for (const Issue& issue : std::as_const(issues)) {
        if (!issue.buildingName.isEmpty() || !found->contains(issue.elevatorId))
            continue;
        const auto at = std::find_if(m_rows.begin(), m_rows.end(), [&issue](const Issue& i) { return i.id == issue.id; });
        if (at != m_rows.end())
            *at = issue.copyWith({.buildingName = found->value(issue.elevatorId)});
    }
    emit changed();
}

void OpenIssueStore::follow()
{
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
    setLoading(true);
    m_deleting = true;
    try {
        co_await service->deleteIssueWithCascade(issueId, managerUserId);
    } catch (...) {
        m_deleting = false;
        setLoading(false);
        throw;
    }
    m_deleting = false;
    // the rest and the looked-up building names stay
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&issueId](const Issue& i) { return i.id == issueId; }),
                 m_rows.end());
    setLoading(false);
    emit changed();
}
